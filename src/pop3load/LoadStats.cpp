#include "pop3load/LoadStats.h"

#include <algorithm>

#include "pop3/Pop3ResponseCode.h"

namespace {

const char* const ErrorNames[LoadErrorKinds] = {
    "refused", "reset", "closed", "time-out", "TLS", "IN-USE", "LOGIN-DELAY",
    "SYS/TEMP", "SYS/PERM", "AUTH", "-ERR", "protocol", "over bound", "local",
};

const char* const Order[] = {"connect", "tls",  "greeting", "STLS", "login", "STAT", "LIST",
                             "UIDL",    "RETR", "TOP",      "NOOP", "DELE",  "RSET", "QUIT"};

}  // namespace

const char* LoadErrorName(TLoadError Kind)
{
    return ErrorNames[static_cast<size_t>(Kind)];
}

TLoadError LoadErrorOfReply(const String& Reply)
{
    const String code = Pop3Text::ResponseCode(Reply);
    for (TLoadError kind : {TLoadError::InUse, TLoadError::LoginDelay, TLoadError::SysTemp, TLoadError::SysPerm,
                            TLoadError::Auth})
        if (SameText(code, LoadErrorName(kind))) return kind;
    return TLoadError::OtherErr;
}

uint64_t TLoadStats::ErrorCount() const
{
    uint64_t count = 0;
    for (const TErrorTally& tally : Errors) count += tally.Count;
    return count;
}

int TLoadStats::ExitCode() const
{
    if (Started > 0 && Connected == 0 && !Interrupted) return 3;
    if (ConsistencyCount > 0) return 2;
    return ErrorCount() > 0 ? 1 : 0;
}

void TLoadStats::Merge(const TLoadStats& Other)
{
    Seconds = std::max(Seconds, Other.Seconds);
    Target += Other.Target;
    Started += Other.Started;
    Connected += Other.Connected;
    Completed += Other.Completed;
    Failed += Other.Failed;
    Cancelled += Other.Cancelled;
    Commands += Other.Commands;
    Octets += Other.Octets;
    Concurrency += Other.Concurrency;
    Interrupted = Interrupted || Other.Interrupted;
    Runs += Other.Runs;
    for (const auto& latency : Other.Latency) Latency[latency.first].Merge(latency.second);
    for (size_t kind = 0; kind < LoadErrorKinds; ++kind) {
        Errors[kind].Count += Other.Errors[kind].Count;
        if (Errors[kind].Example.empty()) Errors[kind].Example = Other.Errors[kind].Example;
    }
    ConsistencyCount += Other.ConsistencyCount;
    for (const TConsistencyError& error : Other.Consistency)
        if (Consistency.size() < ConsistencyKept) Consistency.push_back(error);
    if (Timeline.size() < Other.Timeline.size()) Timeline.resize(Other.Timeline.size());
    for (size_t at = 0; at < Other.Timeline.size(); ++at) {
        TLoadSecond& mine = Timeline[at];
        const TLoadSecond& theirs = Other.Timeline[at];
        mine.Started += theirs.Started;
        mine.Ended += theirs.Ended;
        mine.Errors += theirs.Errors;
        mine.Open += theirs.Open;
        mine.P50 = std::max(mine.P50, theirs.P50);
        mine.P90 = std::max(mine.P90, theirs.P90);
        mine.P99 = std::max(mine.P99, theirs.P99);
    }
}

std::vector<String> LatencyOrder(const TLoadStats& Stats)
{
    std::vector<String> names;
    for (const char* name : Order)
        if (Stats.Latency.count(name)) names.push_back(name);
    for (const auto& latency : Stats.Latency)
        if (std::find(names.begin(), names.end(), latency.first) == names.end()) names.push_back(latency.first);
    return names;
}
