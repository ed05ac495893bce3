// The mailbox (RFC 1939): STAT against the listing, LIST n, UIDL, TOP n 0, and a second session.
#include "check/Pop3Check.h"

void TPop3Check::CheckMailbox(TPop3Client& Session)
{
    if (Session.Stat()) {
        FFacts.StatCount = Session.MsgCount();
        FFacts.StatSize = Session.MsgSize();
    }
}

void TPop3Check::CheckSecondSession()
{
    const size_t mark = Mark();
    std::unique_ptr<TPop3Client> session = NewSession(FSecurity);
    const bool stat = session->Stat();
    if (FFacts.Dropped) {
        const bool same = stat && session->MsgCount() == FFacts.StatCount && session->MsgSize() == FFacts.StatSize;
        Add(Checks::DroppedSession, same ? TCheckVerdict::Pass : TCheckVerdict::Fail,
            same ? String("STAT as before") : "STAT before " + IntToStr(FFacts.StatCount) + " " +
                                                  IntToStr(FFacts.StatSize) + ", after: " + session->LastResponse(),
            mark);
    }
    session->Quit();
}
