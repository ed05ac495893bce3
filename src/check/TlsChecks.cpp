// TLS: STLS before log-in, a password log-in offered in plain text, and what the handshake gave.
#include <algorithm>

#include "check/Pop3Check.h"

namespace {

// Log-ins that show the password to whoever reads the connection.
bool OffersPasswordInPlainText(const std::vector<String>& Capabilities)
{
    const bool user = std::any_of(Capabilities.begin(), Capabilities.end(),
                                  [](const String& line) { return CheckText::CapabilityTag(line) == "USER"; });
    const std::vector<String> sasl = CheckText::SaslMechanisms(Capabilities);
    return user || std::find(sasl.begin(), sasl.end(), "PLAIN") != sasl.end() ||
           std::find(sasl.begin(), sasl.end(), "LOGIN") != sasl.end();
}

// Time enough to renew a certificate before clients refuse it.
const int ExpiryWarningDays = 21;

}  // namespace

void TPop3Check::CheckTls()
{
    if (FAccount.Security == pop3Tls) {
        Add(Checks::StlsOffered, TCheckVerdict::Skip, "pop3s: TLS from the first byte", Mark());
        Add(Checks::PlainPassword, TCheckVerdict::Skip, "pop3s: nothing in plain text", Mark());
        return CheckTlsFacts();
    }
    Add(Checks::Pop3sReachable, TCheckVerdict::Skip, "not asked for", Mark());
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
    const bool stls = std::any_of(plain.begin(), plain.end(),
                                  [](const String& line) { return CheckText::CapabilityTag(line) == "STLS"; });
    if (!answered)
        Add(Checks::PlainPassword, TCheckVerdict::Skip, "CAPA not answered in plain text", evidence);
    else if (OffersPasswordInPlainText(plain))
        Add(Checks::PlainPassword, TCheckVerdict::Warn, "a password log-in is offered before STLS", evidence);
    else
        Add(Checks::PlainPassword, TCheckVerdict::Pass, "no password log-in before STLS", evidence);

    if (FAccount.Security == pop3StartTls) {
        Add(Checks::StlsOffered, TCheckVerdict::Pass, stls ? "offered and working" : "working, though CAPA does not list it",
            mark);
        return CheckTlsFacts();
    }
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
    if (connected) upgraded->Quit();
    CheckTlsFacts();
}

void TPop3Check::CheckTlsFacts()
{
    const TTlsFacts& tls = FFacts.Tls;
    const auto facts = {&Checks::Protocol, &Checks::CertificateName, &Checks::Chain, &Checks::Expiry,
                        &Checks::KeyAndSignature};
    if (!tls.Established) return Skip(facts, "no TLS session");
    // The evidence of them all: the lines of the connection that made the handshake.
    const std::vector<String>& evidence = FFacts.TlsEvidence;
    const String& error = tls.CertificateError;
    const bool old = tls.Protocol.find("1.0") != String::npos || tls.Protocol.find("1.1") != String::npos ||
                     tls.Protocol.find("SSL") != String::npos;
    Add(Checks::Protocol, old ? TCheckVerdict::Warn : TCheckVerdict::Pass, tls.Protocol + ", " + tls.Cipher, evidence);
    const bool name = error.find("not for the name") == String::npos;
    Add(Checks::CertificateName, name ? TCheckVerdict::Pass : TCheckVerdict::Fail, name ? tls.Subject : error, evidence);
    // A refusal for the name or the date is judged by the checks of those.
    const bool trusted = error.empty() || !name || error.find("expired") != String::npos;
    Add(Checks::Chain, !trusted ? TCheckVerdict::Fail : tls.ChainComplete ? TCheckVerdict::Pass : TCheckVerdict::Warn,
        !trusted ? error : "issued by " + tls.Issuer + (tls.ChainComplete ? "" : ": the chain is incomplete"), evidence);
    const TCheckVerdict expiry = tls.DaysToExpiry < 0 ? TCheckVerdict::Fail
                                 : tls.DaysToExpiry < ExpiryWarningDays ? TCheckVerdict::Warn
                                                                        : TCheckVerdict::Pass;
    Add(Checks::Expiry, expiry, IntToStr(tls.DaysToExpiry) + " days", evidence);
    const bool weak = (tls.KeyAlgorithm == "RSA" && tls.KeyBits < 2048) ||
                      tls.SignatureAlgorithm.find("sha1") != String::npos ||
                      tls.SignatureAlgorithm.find("md5") != String::npos;
    Add(Checks::KeyAndSignature, weak ? TCheckVerdict::Warn : TCheckVerdict::Pass,
        tls.KeyAlgorithm + " " + IntToStr(tls.KeyBits) + " bits, " + tls.SignatureAlgorithm, evidence);
}
