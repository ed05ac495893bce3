// Error handling (RFC 1939): what must be refused, RSET, a dropped connection, and QUIT.
#include <algorithm>
#include <cstdint>
#include <string>

#include "check/Pop3Check.h"

void TPop3Check::ExpectError(TPop3Client& Session, const TCheckDef& Check, const String& Line)
{
    if (Ended(Session, {&Check})) return;
    const size_t mark = Mark();
    const bool positive = Session.SendRaw(Line);
    NoteRefusal(Session);
    const bool refused = !positive && Session.LastResponse().rfind("-ERR", 0) == 0;
    if (refused)
        Add(Check, TCheckVerdict::Pass, Session.LastResponse(), mark);
    else
        Add(Check, TCheckVerdict::Fail, positive ? "answered " + Session.LastResponse() : FailureOf(Session), mark);
}

void TPop3Check::CheckErrorsInSession(TPop3Client& Session)
{
    // Never the password again: any second PASS must be refused, right or wrong.
    ExpectError(Session, Checks::SecondPass, "PASS not-the-password");
    // The message after the last one that STAT or LIST knows of: a count may be as large as 64
    // bits hold, and one more is counted without overflow.
    const int64_t last = std::max<int64_t>(FFacts.StatCount, FFacts.Listing.empty() ? 0 : FFacts.Listing.back().Number);
    if (FFacts.StatCount < 0 && !FFacts.ListingRead)
        return Skip({&Checks::ListMissing}, "neither STAT nor LIST answered: no number is known to be past the last");
    ExpectError(Session, Checks::ListMissing, "LIST " + std::to_string(static_cast<uint64_t>(last) + 1));
}

void TPop3Check::CheckQuit(TPop3Client& Session)
{
    if (Ended(Session, {&Checks::QuitCloses})) return;
    const size_t mark = Mark();
    const bool answered = Session.Quit();
    Add(Checks::QuitCloses, answered ? TCheckVerdict::Pass : TCheckVerdict::Fail,
        answered ? Session.LastResponse() : FailureOf(Session), mark);
}

void TPop3Check::CheckDroppedSession()
{
    const auto checks = {&Checks::RetrDeleted, &Checks::StatAfterDele, &Checks::RsetRestores, &Checks::DroppedSession};
    if (!NoMessages().empty()) {
        Skip({&Checks::ReadOnlyUnchanged}, NoMessages());
        return Skip(checks, NoMessages());
    }
    const int32_t first = FFacts.Listing.front().Number;
    const String number = IntToStr(first);
    std::unique_ptr<TPop3Client> session = NewSession(FAccount.Security);
    CheckReadOnlyUnchanged(*session);
    // The mailbox as this session finds it is what it must be left as: a server may have
    // changed it since the first session (status headers written at its QUIT).
    size_t mark = Mark();
    if (session->Stat()) {
        FFacts.DropStatCount = session->MsgCount();
        FFacts.DropStatSize = session->MsgSize();
    }
    session->SetMsgNum(first);
    const bool listed = session->List();
    const int64_t size = session->MsgSize();
    session->SetMsgNum(first);
    if (!session->Dele()) return Skip(checks, "DELE " + number + " refused: " + FailureOf(*session));
    ExpectError(*session, Checks::RetrDeleted, "RETR " + number);
    CheckStatAfterDele(*session, listed ? size : -1);
    mark = Mark();
    const bool reset = session->Rset();
    session->SetMsgNum(first);
    const bool back = reset && session->List();
    Add(Checks::RsetRestores, back ? TCheckVerdict::Pass : TCheckVerdict::Fail,
        back ? "LIST " + number + " answers again" : "after RSET: " + FailureOf(*session), mark);
    // Marked again, then dropped: the next session must find the mailbox as it was.
    mark = Mark();
    FFacts.Dropped = session->Dele();
    if (!FFacts.Dropped)
        Add(Checks::DroppedSession, TCheckVerdict::Skip, "DELE " + number + " after RSET: " + FailureOf(*session), mark);
}

void TPop3Check::CheckStatAfterDele(TPop3Client& Session, int64_t MarkedSize)
{
    if (Ended(Session, {&Checks::StatAfterDele})) return;
    const size_t mark = Mark();
    if (FFacts.DropStatCount < 0 || MarkedSize < 0)
        return Add(Checks::StatAfterDele, TCheckVerdict::Skip, "STAT or LIST failed before DELE", mark);
    // Messages marked as deleted are counted in neither total (RFC 1939 section 5).
    const int64_t count = FFacts.DropStatCount - 1, size = FFacts.DropStatSize - MarkedSize;
    if (!Session.Stat()) return Add(Checks::StatAfterDele, TCheckVerdict::Fail, FailureOf(Session), mark);
    const bool left = Session.MsgCount() == count && Session.MsgSize() == size;
    const String before = IntToStr(FFacts.DropStatCount) + " " + IntToStr(FFacts.DropStatSize) + " less its " +
                          IntToStr(MarkedSize) + " octets";
    Add(Checks::StatAfterDele, left ? TCheckVerdict::Pass : TCheckVerdict::Fail,
        "STAT " + IntToStr(Session.MsgCount()) + " " + IntToStr(Session.MsgSize()) + " with the message marked" +
            (left ? ": " : ", not " + IntToStr(count) + " " + IntToStr(size) + ": ") + before,
        mark);
}
