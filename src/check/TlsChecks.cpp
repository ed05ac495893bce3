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

}  // namespace

void TPop3Check::CheckTls()
{
    if (FSecurity == pop3Tls) {
        Add(Checks::StlsOffered, TCheckVerdict::Skip, "pop3s: TLS from the first byte", Mark());
        Add(Checks::PlainPassword, TCheckVerdict::Skip, "pop3s: nothing in plain text", Mark());
        return;
    }
    Add(Checks::Pop3sReachable, TCheckVerdict::Skip, "not asked for", Mark());
    // What the server offers before any TLS: the first session's CAPA, or that of a plain one.
    size_t mark = Mark();
    std::vector<String> plain = FFacts.Capabilities;
    bool answered = FFacts.CapaAnswered;
    if (FSecurity == pop3StartTls) {
        std::unique_ptr<TPop3Client> probe = NewSession(pop3Plain);
        answered = probe->Capa();
        plain.clear();
        for (int i = 0; i < probe->Capabilities().Count(); ++i) plain.push_back(probe->Capabilities()[i]);
        probe->Quit();
    }
    const bool stls = std::any_of(plain.begin(), plain.end(),
                                  [](const String& line) { return CheckText::CapabilityTag(line) == "STLS"; });
    if (!answered)
        Add(Checks::PlainPassword, TCheckVerdict::Skip, "CAPA not answered in plain text", mark);
    else if (OffersPasswordInPlainText(plain))
        Add(Checks::PlainPassword, TCheckVerdict::Warn, "a password log-in is offered before STLS", mark);
    else
        Add(Checks::PlainPassword, TCheckVerdict::Pass, "no password log-in before STLS", mark);

    if (FSecurity == pop3StartTls) {
        Add(Checks::StlsOffered, TCheckVerdict::Pass, stls ? "offered and working" : "working, though CAPA does not list it",
            mark);
        return;
    }
    if (!stls) {
        Add(Checks::StlsOffered, TCheckVerdict::Warn, "not offered: everything travels in plain text", mark);
        return;
    }
    mark = Mark();
    std::unique_ptr<TPop3Client> upgraded = NewSession(pop3StartTls);
    const bool works = upgraded->Connect();
    Add(Checks::StlsOffered, works ? TCheckVerdict::Pass : TCheckVerdict::Fail,
        works ? String("offered and working") : "offered, but: " + FailureOf(*upgraded), mark);
    if (works) upgraded->Quit();
}
