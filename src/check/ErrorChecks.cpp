// Error handling (RFC 1939): what must be refused, RSET, a dropped connection, and QUIT.
#include "check/Pop3Check.h"

void TPop3Check::ExpectError(TPop3Client& Session, const TCheckDef& Check, const String& Line)
{
    const size_t mark = Mark();
    const bool positive = Session.SendRaw(Line);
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
    ExpectError(Session, Checks::ListMissing, "LIST " + IntToStr(FFacts.StatCount + 1));
}

void TPop3Check::CheckQuit(TPop3Client& Session)
{
    const size_t mark = Mark();
    const bool answered = Session.Quit();
    Add(Checks::QuitCloses, answered ? TCheckVerdict::Pass : TCheckVerdict::Fail,
        answered ? Session.LastResponse() : FailureOf(Session), mark);
}

void TPop3Check::CheckDroppedSession()
{
    const auto checks = {&Checks::RetrDeleted, &Checks::RsetRestores, &Checks::DroppedSession};
    if (FFacts.StatCount <= 0) return Skip(checks, "the mailbox is empty");
    std::unique_ptr<TPop3Client> session = NewSession(FAccount.Security);
    size_t mark = Mark();
    session->SetMsgNum(1);
    if (!session->Dele()) return Skip(checks, "DELE 1 refused: " + FailureOf(*session));
    ExpectError(*session, Checks::RetrDeleted, "RETR 1");
    mark = Mark();
    const bool reset = session->Rset();
    session->SetMsgNum(1);
    const bool back = reset && session->List();
    Add(Checks::RsetRestores, back ? TCheckVerdict::Pass : TCheckVerdict::Fail,
        back ? String("LIST 1 answers again") : "after RSET: " + FailureOf(*session), mark);
    // Marked again, then dropped: the next session must find the mailbox as it was.
    session->Dele();
    session.reset();
    FFacts.Dropped = true;
}
