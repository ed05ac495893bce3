// Timings: connect, TLS handshake, log-in, each command's round trip, and RETR throughput.
#include <algorithm>
#include <cstdio>

#include "check/MailboxScan.h"
#include "check/Pop3Check.h"
#include "classlib/Stopwatch.h"
#include "pop3/Pop3Text.h"

namespace {

String Throughput(int64_t Octets, double Ms)
{
    char text[64];
    std::snprintf(text, sizeof text, "%lld octets in %.1f ms (%.0f KB/s)", static_cast<long long>(Octets), Ms,
                  Ms > 0 ? static_cast<double>(Octets) / Ms : 0.0);
    return text;
}

}  // namespace

void TPop3Check::CheckTimings(TPop3Client& Session)
{
    size_t mark = Mark();
    Add(Checks::LogInTime, TCheckVerdict::Pass, Pop3Text::DurationText(FFacts.LogInTime), mark);
    if (Ended(Session, {&Checks::RoundTrips, &Checks::RetrThroughput})) return;
    String trips, unanswered;
    for (const char* command : {"NOOP", "STAT", "LIST 1", "UIDL 1"}) {
        // "-ERR" is an answer too (an empty mailbox has no message 1).
        if (!Session.SendRaw(command) && Session.Failure() != TPop3Failure::ErrReply && unanswered.empty())
            unanswered = String(command) + ": " + FailureOf(Session);
        trips += (trips.empty() ? "" : ", ") + String(command) + " " + Pop3Text::DurationText(Session.LastRoundTrip());
    }
    Add(Checks::RoundTrips, unanswered.empty() ? TCheckVerdict::Pass : TCheckVerdict::Fail,
        unanswered.empty() ? trips : unanswered, mark);

    if (!NoMessages().empty()) return Skip({&Checks::RetrThroughput}, NoMessages());
    const TListedMessage largest = *std::max_element(
        FFacts.Listing.begin(), FFacts.Listing.end(),
        [](const TListedMessage& a, const TListedMessage& b) { return a.Size < b.Size; });
    mark = Mark();
    String octets;
    const TStopwatch clock;
    const bool retrieved = Session.MultiLineOctets("RETR " + IntToStr(largest.Number), octets,
                                                   RetrBound(largest.Size, Session.Limits().Octets));
    const double elapsed = clock.ElapsedMs();
    Add(Checks::RetrThroughput, retrieved ? TCheckVerdict::Pass : TCheckVerdict::Fail,
        retrieved ? "message " + IntToStr(largest.Number) + ": " +
                        Throughput(static_cast<int64_t>(octets.size()), elapsed)
                  : FailureOf(Session),
        mark);
}

void TPop3Check::CheckRespCodes()
{
    if (!Listed("RESP-CODES")) return Skip({&Checks::RespCodes}, "not listed");
    // Every "-ERR" of this run, from the first session's refusals to the log-ins'.
    size_t coded = 0;
    std::vector<String> failures;
    String malformed;
    for (const String& line : FLines) {
        if (line.rfind("< -ERR", 0) != 0) continue;
        failures.push_back(line);
        const String text = line.substr(line.size() > 7 ? 7 : line.size());
        if (text.rfind("[", 0) != 0) continue;
        ++coded;
        const size_t end = text.find(']');
        const String code = end == String::npos ? "" : text.substr(1, end - 1);
        const bool wellFormed = !code.empty() && std::all_of(code.begin(), code.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/';
        });
        if (!wellFormed && malformed.empty()) malformed = line.substr(2);
    }
    Add(Checks::RespCodes, malformed.empty() ? TCheckVerdict::Pass : TCheckVerdict::Fail,
        malformed.empty() ? IntToStr(static_cast<long long>(failures.size())) + " failures, " +
                                IntToStr(static_cast<long long>(coded)) + " with a response code"
                          : "not a response code: " + malformed,
        failures);
}
