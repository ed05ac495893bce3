// TLS: STLS before log-in, a password log-in offered in plain text, and what the handshake gave.
#include <algorithm>

#include "check/Pop3Check.h"
#include "check/TlsVerdicts.h"
#include "pop3/Pop3Text.h"

void TPop3Check::CheckTls()
{
    if (FAccount.Security == pop3Tls) {
        Add(Checks::StlsOffered, TCheckVerdict::Skip, "pop3s: TLS from the first byte", Mark());
        Add(Checks::PlainPassword, TCheckVerdict::Skip, "pop3s: nothing in plain text", Mark());
        return CheckTlsFacts();
    }
    // What the server offers before any TLS: the first session's CAPA, or that of a plain one.
    size_t mark = Mark();
    std::vector<String> plain = FFacts.Capabilities;
    bool answered = FFacts.CapaAnswered;
    std::vector<String> evidence = FFacts.CapaEvidence;
    if (FAccount.Security == pop3StartTls) {
        std::unique_ptr<TPop3Client> probe = NewSession(pop3Plain);
        answered = probe->Capa();
        plain = TakeCapabilities(*probe);
        probe->Quit();
        evidence = EvidenceSince(mark);
    }
    FFacts.PlainCapa = {answered, plain, evidence};
    const bool stls = std::any_of(plain.begin(), plain.end(),
                                  [](const String& line) { return Pop3Text::CommandWord(line) == "STLS"; });
    if (!answered)
        Add(Checks::PlainPassword, TCheckVerdict::Skip, "CAPA not answered in plain text", evidence);
    else if (!CheckText::PasswordLogIns(plain).empty())
        Add(Checks::PlainPassword, TCheckVerdict::Warn, "a password log-in is offered before STLS", evidence);
    else
        Add(Checks::PlainPassword, TCheckVerdict::Pass, "no password log-in before STLS", evidence);

    if (FAccount.Security == pop3StartTls) {
        Add(Checks::StlsOffered, TCheckVerdict::Pass, stls ? "offered and working" : "working, though CAPA does not list it",
            mark);
        FFacts.StlsCapa = {FFacts.CapaAnswered, FFacts.Capabilities, FFacts.CapaEvidence};
        return CheckTlsFacts();
    }
    // Not a missing option: RFC 8314 section 4.1 has mail access services leave plain text.
    if (!stls) {
        Add(Checks::StlsOffered, TCheckVerdict::Warn, "not offered: everything travels in plain text", mark);
        return CheckTlsFacts();
    }
    mark = Mark();
    std::unique_ptr<TPop3Client> upgraded = NewSession(pop3StartTls);
    const bool connected = upgraded->Connect();
    FFacts.Tls = upgraded->TlsFacts();
    FFacts.TlsEvidence = EvidenceSince(mark);
    // A certificate refused after the handshake is the certificate checks' to judge.
    const bool works = connected || FFacts.Tls.Established;
    Add(Checks::StlsOffered, works ? TCheckVerdict::Pass : TCheckVerdict::Fail,
        works ? String("offered and working") : "offered, but: " + FailureOf(*upgraded), mark);
    if (connected) {
        // What the server offers once TLS is on, for CAPA after STLS.
        mark = Mark();
        FFacts.StlsCapa.Answered = upgraded->Capa();
        FFacts.StlsCapa.Capabilities = TakeCapabilities(*upgraded);
        FFacts.StlsCapa.Evidence = EvidenceSince(mark);
        upgraded->Quit();
    }
    CheckTlsFacts();
}

void TPop3Check::CheckSessionStls(const TPop3Client& Session)
{
    if (Session.Security() == pop3Plain)
        Add(Checks::StlsOffered, TCheckVerdict::Skip, "plain text asked for", Mark());
    // A refusal is the connection's to report; a certificate refused after the handshake is the
    // certificate checks' to judge.
    else if (Session.Security() == pop3StartTls && (FFacts.Greeted || FFacts.Tls.Established))
        Add(Checks::StlsOffered, TCheckVerdict::Pass, "offered and working", FFacts.TlsEvidence);
}

void TPop3Check::CheckTlsFacts()
{
    if (!FFacts.Tls.Established)
        return Skip({&Checks::Protocol, &Checks::CertificateName, &Checks::Chain, &Checks::Expiry,
                     &Checks::KeyAndSignature},
                    "no TLS session");
    FReport.Tls = true;
    FReport.TlsProtocol = FFacts.Tls.Protocol;
    FReport.TlsCipher = FFacts.Tls.Cipher;
    FReport.CertificateDays = FFacts.Tls.DaysToExpiry;
    FReport.CertificateExpiry = FFacts.Tls.NotAfter;
    // The evidence of them all: the lines of the connection that made the handshake.
    for (const TTlsVerdict& judged : JudgeTls(FFacts.Tls, FThresholds))
        Add(*judged.Check, judged.Verdict, judged.Detail, FFacts.TlsEvidence);
}

std::vector<TTlsVerdict> JudgeTls(const TTlsFacts& Tls, const TCheckThresholds& Thresholds)
{
    using TProblem = TCertificateProblem;
    const TProblem problem = Tls.CertificateProblem;
    const bool old = Tls.Protocol.find("1.0") != String::npos || Tls.Protocol.find("1.1") != String::npos ||
                     Tls.Protocol.find("SSL") != String::npos;
    const bool name = problem != TProblem::NotForName;
    // A refusal for the name or for an expired date is judged by the checks of those.
    const bool chainRefused = problem != TProblem::None && problem != TProblem::NotForName && problem != TProblem::Expired;
    const int days = Tls.DaysToExpiry;
    const TCheckVerdict expiry = days < 0 || days < Thresholds.CertificateCritDays ? TCheckVerdict::Fail
                                 : days < Thresholds.CertificateWarnDays           ? TCheckVerdict::Warn
                                                                                   : TCheckVerdict::Pass;
    const bool weak = (Tls.KeyAlgorithm == "RSA" && Tls.KeyBits < 2048) ||
                      Tls.SignatureAlgorithm.find("sha1") != String::npos ||
                      Tls.SignatureAlgorithm.find("md5") != String::npos;
    return {
        {&Checks::Protocol, old ? TCheckVerdict::Warn : TCheckVerdict::Pass, Tls.Protocol + ", " + Tls.Cipher},
        {&Checks::CertificateName, name ? TCheckVerdict::Pass : TCheckVerdict::Fail,
         name ? Tls.Subject : Tls.CertificateError},
        {&Checks::Chain,
         chainRefused ? TCheckVerdict::Fail : Tls.ChainComplete ? TCheckVerdict::Pass : TCheckVerdict::Warn,
         chainRefused ? Tls.CertificateError
                      : "issued by " + Tls.Issuer + (Tls.ChainComplete ? "" : ": the chain is incomplete")},
        {&Checks::Expiry, expiry, IntToStr(Tls.DaysToExpiry) + " days"},
        {&Checks::KeyAndSignature, weak ? TCheckVerdict::Warn : TCheckVerdict::Pass,
         Tls.KeyAlgorithm + " " + IntToStr(Tls.KeyBits) + " bits, " + Tls.SignatureAlgorithm},
    };
}
