#include "pop3load/LoadRecorder.h"

#include <algorithm>

void TLoadRecorder::SessionStarted()
{
    ++FStats.Started;
    ++FCurrent.Started;
    ++FOpen;
    FStats.Concurrency = std::max(FStats.Concurrency, FOpen);
}

void TLoadRecorder::SessionConnected()
{
    ++FStats.Connected;
}

void TLoadRecorder::SessionEnded(TSessionEnd End)
{
    --FOpen;
    ++FCurrent.Ended;
    switch (End) {
    case TSessionEnd::Completed: ++FStats.Completed; break;
    case TSessionEnd::Failed: ++FStats.Failed; break;
    case TSessionEnd::Cancelled: ++FStats.Cancelled; break;
    }
}

void TLoadRecorder::Latency(const String& Name, uint64_t Micros)
{
    FStats.Latency[Name].Add(Micros);
    FSecond.Add(Micros);
}

void TLoadRecorder::Error(TLoadError Kind, const String& Example)
{
    TErrorTally& tally = FStats.Errors[static_cast<size_t>(Kind)];
    if (tally.Count++ == 0) tally.Example = Example;
    ++FCurrent.Errors;
}

void TLoadRecorder::Inconsistent(const String& What, std::vector<String> Evidence)
{
    if (FStats.ConsistencyCount++ < ConsistencyKept) FStats.Consistency.push_back({What, std::move(Evidence)});
}

void TLoadRecorder::Message(const String& Mailbox, const String& Id, int64_t Size, const String& Evidence)
{
    const String key = Mailbox + '\n' + Id;
    const auto found = FLedger.find(key);
    if (found == FLedger.end()) {
        if (FLedger.size() < LedgerBound) FLedger.emplace(key, TLedgerEntry{Size, Evidence});
        return;
    }
    if (found->second.Size != Size)
        Inconsistent("the message " + Id + " of " + Mailbox + " has two sizes: " + IntToStr(found->second.Size) +
                         " and " + IntToStr(Size) + " octets",
                     {found->second.Evidence, Evidence});
}

void TLoadRecorder::EndSecond()
{
    FCurrent.Open = FOpen;
    FCurrent.P50 = FSecond.Percentile(0.5);
    FCurrent.P90 = FSecond.Percentile(0.9);
    FCurrent.P99 = FSecond.Percentile(0.99);
    FStats.Timeline.push_back(FCurrent);
    FCurrent = TLoadSecond();
    FSecond = TLatencyHistogram();
}
