// The mailbox lock (RFC 1939 section 8) and LOGIN-DELAY (RFC 2449 section 6.5), as a second
// log-in while the first session holds the mailbox shows them. The second session only reads
// (STAT, UIDL), then ends with QUIT.
#include "check/Pop3Check.h"

void TPop3Check::CheckMailboxLock(TPop3Client& First)
{
    if (Ended(First, {&Checks::MailboxLock, &Checks::LoginDelay})) return;
    const size_t mark = Mark();
    std::unique_ptr<TPop3Client> second = NewSession(FAccount.Security);
    const bool in = second->LogIn();
    if (!in) NoteRefusal(*second);
    CheckLoginDelay(*second, in, mark);
    const String status = second->LastResponse();
    if (!in && second->Failure() != TPop3Failure::ErrReply)
        return Add(Checks::MailboxLock, TCheckVerdict::Skip, "the second session failed: " + FailureOf(*second), mark);
    if (!in && second->LastResponseCode() == "LOGIN-DELAY")
        return Add(Checks::MailboxLock, TCheckVerdict::Skip, "the second log-in was refused for LOGIN-DELAY: " + status,
                   mark);
    if (!in) {
        // A server that lists RESP-CODES says why it refuses: [IN-USE] for the lock (RFC 2449 section 8.1.1).
        const bool said = second->LastResponseCode() == "IN-USE" || !Listed("RESP-CODES");
        return Add(Checks::MailboxLock, said ? TCheckVerdict::Pass : TCheckVerdict::Warn,
                   said ? "the second log-in was refused: " + status
                        : "the second log-in was refused without [IN-USE], though RESP-CODES is listed: " + status,
                   mark);
    }
    // Admitted: it must see the mailbox the first one sees, or each would undo the other's
    // deletions.
    const String first = IntToStr(FFacts.StatCount) + " " + IntToStr(FFacts.StatSize);
    String differs;
    bool compared = FFacts.StatCount >= 0 && second->Stat();
    if (compared && (second->MsgCount() != FFacts.StatCount || second->MsgSize() != FFacts.StatSize))
        differs = "the second session sees STAT " + IntToStr(second->MsgCount()) + " " + IntToStr(second->MsgSize()) +
                  ", the first STAT " + first;
    else if (compared && FFacts.UidlsRead && !SameUidls(*second, differs))
        compared = second->Failure() == TPop3Failure::None;  // ids that differ, not a UIDL that failed
    if (!compared)
        Add(Checks::MailboxLock, TCheckVerdict::Skip, "both admitted; the second session's STAT or UIDL failed: " +
                                                          FailureOf(*second), mark);
    else
        Add(Checks::MailboxLock, differs.empty() ? TCheckVerdict::Pass : TCheckVerdict::Fail,
            differs.empty() ? "both admitted, seeing the same mailbox: STAT " + first +
                                  (FFacts.UidlsRead ? ", the same ids" : "")
                            : "a mailbox without a lock: " + differs,
            mark);
    second->Quit();
}

void TPop3Check::CheckLoginDelay(const TPop3Client& Second, bool Admitted, size_t EvidenceFrom)
{
    const String delay = CapabilityLine(Checks::LoginDelay.Name);
    if (delay.empty()) return Add(Checks::LoginDelay, TCheckVerdict::Skip, "not listed", EvidenceFrom);
    // The delay is the server's to keep or not (RFC 2449 section 6.5): either answer is shown.
    if (Admitted)
        Add(Checks::LoginDelay, TCheckVerdict::Pass, delay + ": a second log-in inside the delay was accepted",
            EvidenceFrom);
    else if (Second.LastResponseCode() == "LOGIN-DELAY")
        Add(Checks::LoginDelay, TCheckVerdict::Pass,
            delay + ": a second log-in inside the delay was refused: " + Second.LastResponse(), EvidenceFrom);
    else
        Add(Checks::LoginDelay, TCheckVerdict::Skip,
            delay + ": the second log-in was refused for another reason: " + FailureOf(Second), EvidenceFrom);
}
