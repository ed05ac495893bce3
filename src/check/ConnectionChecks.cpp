// The connection: the greeting, its time stamp, and why a session could not start.
#include <algorithm>

#include "check/Pop3Check.h"
#include "pop3/Pop3Text.h"

void TPop3Check::CheckConnection(TPop3Client& Session)
{
    const size_t mark = Mark();
    FFacts.FirstSession.Start();
    FFacts.Greeted = Session.Connect();
    const double elapsed = FFacts.FirstSession.ElapsedMs();
    FFacts.ConnectTime = Session.ConnectTime();
    FFacts.HandshakeTime = Session.TlsHandshakeTime();
    FFacts.Tls = Session.TlsFacts();
    FFacts.TlsEvidence = EvidenceSince(mark);
    if (FFacts.Greeted) {
        FReport.Reachable = true;
        // pop3s counts its handshake into the connection's time, STLS into the session's start.
        const double handshake = std::max(FFacts.HandshakeTime, 0.0);
        const double tcp = FFacts.ConnectTime - (FAccount.Security == pop3Tls ? handshake : 0);
        FReport.Phases.Connect = tcp / 1000;
        if (FFacts.HandshakeTime >= 0) FReport.Phases.Tls = handshake / 1000;
        FReport.Phases.Greeting = (elapsed - tcp - handshake) / 1000;
        Add(Checks::Greeting, TCheckVerdict::Pass, Session.LastResponse().substr(0, 3) + " after " +
                                                       Pop3Text::DurationText(elapsed), mark);
        // APOP is optional (RFC 1939 section 7: a server MAY offer it): its absence lacks nothing.
        const bool stamp = !Session.TimeStamp().empty();
        Add(Checks::TimeStamp, stamp ? TCheckVerdict::Pass : TCheckVerdict::Skip,
            stamp ? Session.TimeStamp() : String("no time stamp: the server offers no APOP"), mark);
        if (FAccount.Security == pop3Tls) Add(Checks::Pop3sReachable, TCheckVerdict::Pass, "TLS from the first byte", mark);
        Add(Checks::ConnectTime, TCheckVerdict::Pass, Pop3Text::DurationText(FFacts.ConnectTime), mark);
        if (FFacts.HandshakeTime < 0)
            Add(Checks::HandshakeTime, TCheckVerdict::Skip, "no TLS", mark);
        else
            Add(Checks::HandshakeTime, TCheckVerdict::Pass, Pop3Text::DurationText(FFacts.HandshakeTime), mark);
        return;
    }
    const String error = FailureOf(Session);
    FSkipWhy = "no session: " + error;
    if (FFacts.Tls.Established) {
        // The server was reached and showed its certificate: the certificate is what failed.
        FReport.Reachable = true;
        CheckTlsFacts();
        if (FAccount.Security == pop3Tls) Add(Checks::Pop3sReachable, TCheckVerdict::Pass, "its certificate was refused", mark);
        return;
    }
    // The server greeted; STLS did not protect the session, so nothing of the log-in was sent.
    const bool refused = Session.Failure() == TPop3Failure::StlsRefused;
    if (refused || (Session.Security() == pop3StartTls && Session.Failure() == TPop3Failure::Tls)) {
        FReport.Reachable = true;
        Add(Checks::StlsOffered, TCheckVerdict::Fail,
            refused ? "STLS refused: " + Session.LastResponse() : "offered, but: " + error, mark);
        return;
    }
    FReport.Reachable = Session.LastResponse().rfind("-ERR", 0) == 0;
    Add(Checks::Greeting, TCheckVerdict::Fail, error, mark);
    if (FAccount.Security == pop3Tls && !FReport.Reachable) Add(Checks::Pop3sReachable, TCheckVerdict::Fail, error, mark);
}
