// The connection: the greeting, its time stamp, and why a session could not start.
#include "check/CheckClock.h"
#include "check/Pop3Check.h"

void TPop3Check::CheckConnection(TPop3Client& Session)
{
    const size_t mark = Mark();
    const double start = CheckClockMs();
    FFacts.Greeted = Session.Connect();
    const double elapsed = CheckClockMs() - start;
    FFacts.ConnectTime = Session.ConnectTime();
    FFacts.HandshakeTime = Session.TlsHandshakeTime();
    FFacts.Tls = Session.TlsFacts();
    FFacts.TlsEvidence = EvidenceSince(mark);
    if (FFacts.Greeted) {
        FReport.Reachable = true;
        Add(Checks::Greeting, TCheckVerdict::Pass, Session.LastResponse().substr(0, 3) + " after " +
                                                       CheckText::Milliseconds(elapsed), mark);
        const bool stamp = !Session.TimeStamp().empty();
        Add(Checks::TimeStamp, stamp ? TCheckVerdict::Pass : TCheckVerdict::Warn,
            stamp ? Session.TimeStamp() : String("no time stamp: APOP cannot be used"), mark);
        if (FSecurity == pop3Tls) Add(Checks::Pop3sReachable, TCheckVerdict::Pass, "TLS from the first byte", mark);
        Add(Checks::ConnectTime, TCheckVerdict::Pass, CheckText::Milliseconds(FFacts.ConnectTime), mark);
        if (FFacts.HandshakeTime < 0)
            Add(Checks::HandshakeTime, TCheckVerdict::Skip, "no TLS", mark);
        else
            Add(Checks::HandshakeTime, TCheckVerdict::Pass, CheckText::Milliseconds(FFacts.HandshakeTime), mark);
        return;
    }
    const String error = FailureOf(Session);
    FSkipWhy = "no session: " + error;
    if (FFacts.Tls.Established) {
        // The server was reached and showed its certificate: the certificate is what failed.
        FReport.Reachable = true;
        CheckTlsFacts();
        if (FSecurity == pop3Tls) Add(Checks::Pop3sReachable, TCheckVerdict::Pass, "its certificate was refused", mark);
        return;
    }
    if (error.find("does not offer STLS") != String::npos) {
        FReport.Reachable = true;
        Add(Checks::StlsOffered, TCheckVerdict::Fail, "STLS refused: " + Session.LastResponse(), mark);
        return;
    }
    FReport.Reachable = Session.LastResponse().rfind("-ERR", 0) == 0;
    Add(Checks::Greeting, TCheckVerdict::Fail, error, mark);
    if (FSecurity == pop3Tls && !FReport.Reachable) Add(Checks::Pop3sReachable, TCheckVerdict::Fail, error, mark);
}
