// Old TLS versions (RFC 8996): whether the server still completes a handshake at TLS 1.0 or
// TLS 1.1. Each version is offered alone, in a session of its own that ends with the greeting:
// nothing of the log-in is sent. A version the platform's TLS cannot offer alone is not probed.
#include "check/Pop3Check.h"
#include "net/TlsSession.h"

void TPop3Check::CheckOldTls()
{
    const auto checks = {&Checks::OldTls10, &Checks::OldTls11};
    if (FAccount.Security == pop3Plain && !Listed("STLS")) return Skip(checks, "no TLS: STLS is not offered");
    const TPop3Security security = FAccount.Security == pop3Tls ? pop3Tls : pop3StartTls;
    CheckOldTlsVersion(Checks::OldTls10, TTlsVersions::Tls10, security);
    CheckOldTlsVersion(Checks::OldTls11, TTlsVersions::Tls11, security);
}

void TPop3Check::CheckOldTlsVersion(const TCheckDef& Check, TTlsVersions Versions, TPop3Security Security)
{
    if (OutOfTime()) return;
    const String version = TlsVersionsText(Versions);
    // The platform's answer before any connection: a hello it refuses to make offers nothing.
    TTlsSession platform(FAccount.Host, Versions);
    String hello;
    if (!platform.Start(hello))
        return Add(Check, TCheckVerdict::Skip, "the platform's TLS cannot offer " + version + " alone: " + platform.ErrorText(),
                   Mark());
    const size_t mark = Mark();
    std::unique_ptr<TPop3Client> session = NewSession(Security);
    session->SetTlsVersions(Versions);
    const bool greeted = session->Connect();
    const TTlsFacts tls = session->TlsFacts();
    if (greeted) session->Quit();
    if (tls.Established && tls.Protocol != version)
        Add(Check, TCheckVerdict::Skip,
            "asked for " + version + " alone, the platform's TLS negotiated " + tls.Protocol + ": nothing learnt", mark);
    else if (tls.Established)
        Add(Check, TCheckVerdict::Warn, version + " accepted: " + tls.Protocol + ", " + tls.Cipher, mark);
    else if (session->Failure() == TPop3Failure::Tls)
        Add(Check, TCheckVerdict::Pass, "the handshake offering " + version + " alone failed: " + FailureOf(*session), mark);
    else
        Add(Check, TCheckVerdict::Skip, "no handshake was reached: " + FailureOf(*session), mark);
}
