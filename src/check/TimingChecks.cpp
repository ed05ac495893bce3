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
    if (retrieved && elapsed > 0) FReport.RetrBytesPerSecond = static_cast<double>(octets.size()) / (elapsed / 1000);
    Add(Checks::RetrThroughput, retrieved ? TCheckVerdict::Pass : TCheckVerdict::Fail,
        retrieved ? "message " + IntToStr(largest.Number) + ": " +
                        Throughput(static_cast<int64_t>(octets.size()), elapsed)
                  : FailureOf(Session),
        mark);
}
