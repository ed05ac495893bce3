// The mailbox (RFC 1939): STAT against the listing, LIST n, UIDL, TOP n 0, and a second session.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

#include "check/MailboxScan.h"
#include "check/Pop3Check.h"
#include "pop3/Pop3Text.h"

namespace {

// Which of the listing's messages LIST n is asked about: the first, the middle and the last.
std::vector<TListedMessage> Probes(const TListing& Listing)
{
    if (Listing.empty()) return {};
    std::vector<TListedMessage> probes{Listing.front()};
    if (Listing.size() > 2) probes.push_back(Listing[Listing.size() / 2]);
    if (Listing.size() > 1) probes.push_back(Listing.back());
    return probes;
}

}  // namespace

bool TPop3Check::Listing(TPop3Client& Session, const String& Command, std::vector<String>& Lines, String& Problem)
{
    const bool uidl = Command == "UIDL";
    TNotifyEvent& onLine = uidl ? Session.OnUidlLine : Session.OnListLine;
    auto take = [&](TObject*) { Lines.push_back(Session.LastResponse()); };
    onLine = TNotifyEvent::Of(take);
    Session.SetMsgNum(0);
    const bool read = uidl ? Session.Uidl() : Session.List();
    onLine = nullptr;
    if (read) return true;
    if (Session.Failure() == TPop3Failure::OverBound)
        Problem = Command + "'s listing passed " + IntToStr(static_cast<long long>(Session.Limits().DataLines)) +
                  " lines; " + IntToStr(static_cast<long long>(Lines.size())) + " received";
    else
        Problem = FailureOf(Session);
    return false;
}

void TPop3Check::CheckStat(TPop3Client& Session)
{
    const size_t mark = Mark();
    const TStopwatch clock;
    const bool answered = Session.Stat();
    const double elapsed = clock.ElapsedMs();
    if (!answered) {
        Add(Checks::StatAnswered, TCheckVerdict::Fail, FailureOf(Session), mark);
        return Skip({&Checks::TotalTime}, "STAT failed");
    }
    FFacts.StatCount = Session.MsgCount();
    FFacts.StatSize = Session.MsgSize();
    FReport.Phases.Stat = elapsed / 1000;
    FReport.Phases.Total = FFacts.FirstSession.ElapsedMs() / 1000;
    Add(Checks::StatAnswered, TCheckVerdict::Pass,
        IntToStr(FFacts.StatCount) + " messages, " + IntToStr(FFacts.StatSize) + " octets", mark);
    const double total = FReport.Phases.Total;
    String limits;
    if (FThresholds.TotalWarn > 0) limits += "warning over " + Pop3Text::DurationText(FThresholds.TotalWarn * 1000);
    if (FThresholds.TotalCrit > 0)
        limits += (limits.empty() ? "" : ", ") + String("critical over ") +
                  Pop3Text::DurationText(FThresholds.TotalCrit * 1000);
    Add(Checks::TotalTime, JudgeTotalTime(total, FThresholds),
        Pop3Text::DurationText(total * 1000) + (limits.empty() ? "" : " (" + limits + ")"), mark);
}

String TPop3Check::NoMessages() const
{
    if (!FFacts.ListingRead) return "LIST failed";
    return FFacts.Listing.empty() ? "the mailbox is empty" : "";
}

void TPop3Check::CheckMailbox(TPop3Client& Session)
{
    size_t mark = Mark();
    std::vector<String> lines;
    CheckStat(Session);
    const String stat = FFacts.StatCount >= 0
                            ? "STAT " + IntToStr(FFacts.StatCount) + " " + IntToStr(FFacts.StatSize)
                            : "STAT failed";
    String problem;
    const bool answered = Listing(Session, "LIST", lines, problem);
    FFacts.ListingRead = answered && CheckText::ParseListing(lines, FFacts.Listing);
    String listing;
    if (!FFacts.ListingRead) {
        listing = "LIST failed: " + (answered ? "not a listing line: '" + lines[FFacts.Listing.size()] + "'" : problem);
        FFacts.Listing.clear();
    }
    // A server's sizes may add up past what 64 bits hold: that sum agrees with no STAT.
    int64_t sum = 0;
    bool past = false;
    for (const TListedMessage& message : FFacts.Listing) {
        past = past || message.Size < 0 || message.Size > INT64_MAX - sum;
        if (!past) sum += message.Size;
    }
    const int64_t count = static_cast<int64_t>(FFacts.Listing.size());
    if (FFacts.ListingRead)
        listing = "the listing " + IntToStr(count) +
                  (past ? " messages whose sizes add up past " + IntToStr(INT64_MAX) : " " + IntToStr(sum));
    const bool agrees = FFacts.ListingRead && !past && count == FFacts.StatCount && sum == FFacts.StatSize;
    // A STAT refused is STAT answered's failure: nothing to compare.
    if (FFacts.StatCount < 0) Add(Checks::StatAgrees, TCheckVerdict::Skip, stat + ", " + listing, mark);
    else Add(Checks::StatAgrees, agrees ? TCheckVerdict::Pass : TCheckVerdict::Fail, stat + ", " + listing, mark);

    mark = Mark();
    if (!NoMessages().empty()) {
        Add(Checks::ListAgrees, TCheckVerdict::Skip, NoMessages(), mark);
    } else {
        String differs;
        for (const TListedMessage& message : Probes(FFacts.Listing)) {
            Session.SetMsgNum(message.Number);
            if (!Session.List() || Session.MsgSize() != message.Size)
                differs = "LIST " + IntToStr(message.Number) + " answered '" + Session.LastResponse() +
                          "', the listing " + IntToStr(message.Size);
        }
        Add(Checks::ListAgrees, differs.empty() ? TCheckVerdict::Pass : TCheckVerdict::Fail,
            differs.empty() ? String("first, middle and last as listed") : differs, mark);
    }

    CheckUidl(Session);
    CheckTop(Session);
}

void TPop3Check::CheckUidl(TPop3Client& Session)
{
    const size_t mark = Mark();
    const auto dependent = {&Checks::UidlUnique, &Checks::UidlWellFormed, &Checks::UidlSecondSession};
    std::vector<String> lines;
    String problem;
    if (!Listing(Session, "UIDL", lines, problem)) {
        // A listing past the bound is a fault whether CAPA lists UIDL or not.
        const bool fault = Listed("UIDL") || Session.Failure() == TPop3Failure::OverBound;
        Add(Checks::UidlClaim, fault ? TCheckVerdict::Fail : TCheckVerdict::Skip, "UIDL failed: " + problem, mark);
        return Skip(dependent, "UIDL failed");
    }
    const bool parsed = CheckText::ParseUidls(lines, FFacts.Uidls);
    Add(Checks::UidlClaim, parsed ? TCheckVerdict::Pass : TCheckVerdict::Fail,
        parsed ? String(Listed("UIDL") ? "answered" : "answered, though CAPA does not list it")
               : "not a UIDL line: '" + lines[FFacts.Uidls.size()] + "'",
        mark);
    FFacts.UidlsRead = parsed && !FFacts.Uidls.empty();
    if (!FFacts.UidlsRead) {
        FFacts.Uidls.clear();
        return Skip(dependent, parsed ? "UIDL listed no message" : "UIDL's listing is not well formed");
    }
    std::set<String> seen;
    String duplicate, malformed;
    for (const TUidlEntry& entry : FFacts.Uidls) {
        if (!seen.insert(entry.Id).second && duplicate.empty())
            duplicate = "'" + entry.Id + "' again for message " + IntToStr(entry.Number);
        if (!CheckText::IsWellFormedUid(entry.Id) && malformed.empty())
            malformed = "message " + IntToStr(entry.Number) + ": '" + entry.Id + "'";
    }
    const String count = IntToStr(static_cast<long long>(FFacts.Uidls.size())) + " ids";
    Add(Checks::UidlUnique, duplicate.empty() ? TCheckVerdict::Pass : TCheckVerdict::Fail,
        duplicate.empty() ? count : duplicate, mark);
    Add(Checks::UidlWellFormed, malformed.empty() ? TCheckVerdict::Pass : TCheckVerdict::Fail,
        malformed.empty() ? count : malformed, mark);
}

void TPop3Check::CheckTop(TPop3Client& Session)
{
    if (!NoMessages().empty()) return Skip({&Checks::TopClaim, &Checks::TopHeaderOnly}, NoMessages());
    const String number = IntToStr(FFacts.Listing.front().Number);
    const size_t bound = RetrBound(FFacts.Listing.front().Size, Session.Limits().Octets);
    const size_t mark = Mark();
    String top, whole;
    if (!Session.MultiLineOctets("TOP " + number + " 0", top, bound)) {
        Add(Checks::TopClaim, Listed("TOP") ? TCheckVerdict::Fail : TCheckVerdict::Skip,
            "TOP refused: " + FailureOf(Session), mark);
        return Skip({&Checks::TopHeaderOnly}, "TOP refused");
    }
    Add(Checks::TopClaim, TCheckVerdict::Pass,
        Listed("TOP") ? "answered" : "answered, though CAPA does not list it", mark);
    if (!Session.MultiLineOctets("RETR " + number, whole, bound)) {
        Add(Checks::TopHeaderOnly, TCheckVerdict::Fail, "RETR " + number + ": " + FailureOf(Session), mark);
        return;
    }
    const String header = CheckText::HeaderOf(whole);
    const bool same = top == header;
    Add(Checks::TopHeaderOnly, same ? TCheckVerdict::Pass : TCheckVerdict::Fail,
        "TOP " + number + " 0 gave " + IntToStr(static_cast<long long>(top.size())) + " octets, the header is " +
            IntToStr(static_cast<long long>(header.size())),
        mark);
}

void TPop3Check::CheckSecondSession()
{
    const size_t mark = Mark();
    std::unique_ptr<TPop3Client> session = NewSession(FAccount.Security);
    // The session just dropped may hold the mailbox's lock until its server notices the drop
    // (GNU Mailutils): a refusal for that, [IN-USE], is tried again for at most a second.
    bool in = session->LogIn();
    for (int tries = 0; !in && session->LastResponseCode() == "IN-USE" && tries < 10; ++tries) {
        Sleep(100);
        in = session->LogIn();
    }
    if (!in) {
        NoteRefusal(*session);
        const String why = "the next session's log-in failed: " + FailureOf(*session);
        if (FFacts.Dropped) Add(Checks::DroppedSession, TCheckVerdict::Skip, why, mark);
        if (FFacts.UidlsRead) Add(Checks::UidlSecondSession, TCheckVerdict::Skip, why, mark);
        return;
    }
    const bool stat = session->Stat();
    if (FFacts.Dropped && FFacts.DropStatCount < 0) {
        Add(Checks::DroppedSession, TCheckVerdict::Skip, "STAT failed before: nothing to compare with", mark);
    } else if (FFacts.Dropped) {
        const bool same =
            stat && session->MsgCount() == FFacts.DropStatCount && session->MsgSize() == FFacts.DropStatSize;
        Add(Checks::DroppedSession, same ? TCheckVerdict::Pass : TCheckVerdict::Fail,
            same ? String("STAT as before") : "STAT before " + IntToStr(FFacts.DropStatCount) + " " +
                                                  IntToStr(FFacts.DropStatSize) + ", after: " + session->LastResponse(),
            mark);
    }
    if (FFacts.UidlsRead) {
        String problem;
        const bool same = SameUidls(*session, problem);
        Add(Checks::UidlSecondSession, same ? TCheckVerdict::Pass : TCheckVerdict::Fail,
            same ? String("the same ids") : problem, mark);
    }
    session->Quit();
}

bool TPop3Check::SameUidls(TPop3Client& Session, String& Problem)
{
    std::vector<String> lines;
    TUidlListing again;
    if (!Listing(Session, "UIDL", lines, Problem)) {
        Problem = "UIDL failed: " + Problem;
        return false;
    }
    const bool same = CheckText::ParseUidls(lines, again) && again.size() == FFacts.Uidls.size() &&
                      std::equal(again.begin(), again.end(), FFacts.Uidls.begin(),
                                 [](const TUidlEntry& a, const TUidlEntry& b) { return a.Number == b.Number && a.Id == b.Id; });
    if (!same) Problem = "the ids differ";
    return same;
}

void TPop3Check::CheckReadOnlyUnchanged(TPop3Client& Session)
{
    const size_t mark = Mark();
    std::vector<String> lines;
    String problem;
    TListing now;
    if (!Listing(Session, "LIST", lines, problem) || !CheckText::ParseListing(lines, now))
        return Add(Checks::ReadOnlyUnchanged, TCheckVerdict::Skip,
                   "LIST failed" + (problem.empty() ? "" : ": " + problem), mark);
    // Mail that arrived since only adds messages; each one the first session listed must be as
    // it was. A server that changes what is read (status headers) is shown for what it does.
    std::map<int32_t, int64_t> sizes;
    for (const TListedMessage& message : now) sizes[message.Number] = message.Size;
    std::vector<String> changes;
    for (const TListedMessage& before : FFacts.Listing) {
        const auto after = sizes.find(before.Number);
        const String name = "message " + IntToStr(before.Number);
        if (after == sizes.end()) {
            changes.push_back(name + " is gone");
        } else if (after->second != before.Size) {
            const bool grew = after->second > before.Size;
            changes.push_back(name + (grew ? " grew by " : " shrank by ") +
                              IntToStr(grew ? after->second - before.Size : before.Size - after->second) + " octets (" +
                              IntToStr(before.Size) + " to " + IntToStr(after->second) + ")");
        }
    }
    const String count = IntToStr(static_cast<long long>(FFacts.Listing.size()));
    Add(Checks::ReadOnlyUnchanged, changes.empty() ? TCheckVerdict::Pass : TCheckVerdict::Warn,
        changes.empty() ? count + " messages listed as in the first session"
                        : "changed by the check's reading: " + CheckText::Findings(changes),
        mark);
}
