// STLS's posture: plain text sent with STLS, the capabilities on each side of the handshake,
// and the STLS port against the pop3s port.
#include <algorithm>

#include "check/Pop3Check.h"
#include "check/RawSession.h"
#include "check/StlsVerdicts.h"
#include "pop3/Pop3Text.h"
#include "wait/Wait.h"

namespace {

// Side by side, the left column is at most this wide and the rows at most this many: a server's
// long line or thousand capabilities say nothing more there.
const size_t ColumnWidth = 40;
const size_t RowsShown = 40;

bool ListsWord(const std::vector<String>& Capabilities, const String& Word)
{
    return std::any_of(Capabilities.begin(), Capabilities.end(),
                       [&](const String& line) { return Pop3Text::CommandWord(line) == Word; });
}

String Joined(const std::vector<String>& Words, const char* Separator)
{
    String text;
    for (const String& word : Words) text += (text.empty() ? "" : Separator) + word;
    return text;
}

// What Tls lists that Plain does not: whole capabilities by their word, and SASL mechanisms.
String AddedByTls(const std::vector<String>& Plain, const std::vector<String>& Tls)
{
    std::vector<String> added;
    for (const String& line : Tls) {
        const String word = Pop3Text::CommandWord(line);
        if (word != "SASL" && !ListsWord(Plain, word)) added.push_back(word);
    }
    const std::vector<String> before = CheckText::SaslMechanisms(Plain);
    std::vector<String> mechanisms;
    for (const String& mechanism : CheckText::SaslMechanisms(Tls))
        if (std::find(before.begin(), before.end(), mechanism) == before.end()) mechanisms.push_back(mechanism);
    if (!mechanisms.empty()) added.push_back("SASL " + Joined(mechanisms, " "));
    return Joined(added, ", ");
}

// The first octets of a fingerprint, enough to tell two apart in a detail.
String FingerprintHead(const String& Fingerprint)
{
    return Fingerprint.size() > 23 ? Fingerprint.substr(0, 23) + "..." : Fingerprint;
}

}  // namespace

TTlsVerdict JudgeCapaAfterStls(const std::vector<String>& Plain, const std::vector<String>& Tls)
{
    // RFC 2595 section 4 lets a server list other capabilities after STLS, and no RFC says MUST
    // about either fault below: both are WARN. STLS listed again offers a command the same
    // section shows refused once TLS is on; a password log-in offered only before TLS leads a
    // client to send the password in plain text, or to find no log-in once protected.
    std::vector<String> faults;
    if (ListsWord(Tls, "STLS")) faults.push_back("STLS listed again after TLS");
    const std::vector<String> protectedLogIns = CheckText::PasswordLogIns(Tls);
    std::vector<String> onlyPlain;
    for (const String& logIn : CheckText::PasswordLogIns(Plain))
        if (std::find(protectedLogIns.begin(), protectedLogIns.end(), logIn) == protectedLogIns.end())
            onlyPlain.push_back(logIn);
    if (!onlyPlain.empty()) faults.push_back("a password log-in offered only before TLS: " + Joined(onlyPlain, ", "));
    const String added = AddedByTls(Plain, Tls);
    std::vector<String> detail = faults;
    detail.push_back(added.empty() ? String("TLS adds nothing") : "TLS adds " + added);
    return {&Checks::CapaAfterStls, faults.empty() ? TCheckVerdict::Pass : TCheckVerdict::Warn, Joined(detail, "; ")};
}

std::vector<String> CapabilitiesSideBySide(const std::vector<String>& Plain, const std::vector<String>& Tls)
{
    size_t width = String("before TLS").size();
    for (const String& line : Plain) width = std::min(std::max(width, line.size()), ColumnWidth);
    auto row = [&](const String& left, const String& right) {
        return left + String(width - std::min(width, left.size()), ' ') + " | " + right;
    };
    std::vector<String> rows{row("before TLS", "after TLS")};
    // Each capability of either list once, in the order the plain list and then the TLS list
    // name them, beside the line of the same word on the other side.
    std::vector<String> words;
    for (const std::vector<String>* list : {&Plain, &Tls})
        for (const String& line : *list)
            if (std::find(words.begin(), words.end(), Pop3Text::CommandWord(line)) == words.end())
                words.push_back(Pop3Text::CommandWord(line));
    auto lineOf = [](const std::vector<String>& list, const String& word) {
        const auto found = std::find_if(list.begin(), list.end(),
                                        [&](const String& line) { return Pop3Text::CommandWord(line) == word; });
        return found == list.end() ? String("-") : *found;
    };
    for (size_t i = 0; i < words.size() && i < RowsShown; ++i)
        rows.push_back(row(lineOf(Plain, words[i]), lineOf(Tls, words[i])));
    if (words.size() > RowsShown)
        rows.push_back("... " + IntToStr(static_cast<long long>(words.size() - RowsShown)) + " more capabilities");
    return rows;
}

String PortTlsText(const TPortTls& Side)
{
    const TTlsFacts& tls = Side.Tls;
    return "port " + Side.Port + ": " + tls.Protocol + ", " + tls.Cipher + "; subject " + tls.Subject + ", issuer " +
           tls.Issuer + (tls.ChainComplete ? "" : " (chain incomplete)") + ", SHA-256 " + tls.Fingerprint;
}

TTlsVerdict JudgePortsAlike(const TPortTls& Stls, const TPortTls& Pop3s)
{
    const TTlsFacts& a = Stls.Tls;
    const TTlsFacts& b = Pop3s.Tls;
    const String on = " on " + Stls.Port + ", ";
    const String onOther = " on " + Pop3s.Port;
    std::vector<String> differences;
    if (a.Fingerprint != b.Fingerprint)
        differences.push_back("certificate " + FingerprintHead(a.Fingerprint) + on + FingerprintHead(b.Fingerprint) +
                              onOther);
    if (a.Issuer != b.Issuer || a.ChainComplete != b.ChainComplete)
        differences.push_back("chain " + a.Issuer + (a.ChainComplete ? "" : " (incomplete)") + on + b.Issuer +
                              (b.ChainComplete ? "" : " (incomplete)") + onOther);
    if (a.Protocol != b.Protocol) differences.push_back("protocol " + a.Protocol + on + b.Protocol + onOther);
    if (a.Cipher != b.Cipher) differences.push_back("cipher " + a.Cipher + on + b.Cipher + onOther);
    // RFC 8314 section 3.3 has both ports serve the same mail: a client that finds another
    // certificate or weaker TLS on one of them is told so, not refused.
    if (!differences.empty()) return {&Checks::PortsAlike, TCheckVerdict::Warn, Joined(differences, "; ")};
    return {&Checks::PortsAlike, TCheckVerdict::Pass,
            "the same certificate, " + a.Protocol + ", " + a.Cipher + " on " + Stls.Port + " and " + Pop3s.Port};
}

void TPop3Check::CheckStls()
{
    CheckStlsInjection();
    CheckCapaAfterStls();
    if (!OutOfTime()) CheckPortsAlike();
}

void TPop3Check::CheckStlsInjection()
{
    const size_t mark = Mark();
    if (FAccount.Security == pop3Tls)
        return Add(Checks::StlsInjection, TCheckVerdict::Skip, "pop3s: TLS from the first byte", mark);
    if (!FFacts.Tls.Established) return Add(Checks::StlsInjection, TCheckVerdict::Skip, "no TLS after STLS", mark);
    // A connection of its own, on which nothing of a log-in is ever sent.
    TRawSession session(FWait, FTimeOut, FCutOff, FLimits);
    session.OnDisplay = TPop3Display::Of<&TPop3Check::SessionDisplay>(this);
    if (!session.Connect(FAccount))
        return Add(Checks::StlsInjection, TCheckVerdict::Skip, "no session: " + session.Problem(), mark);
    // CAPA in the same write as STLS, as a man in the middle adds it to a client's STLS.
    session.Send({"STLS", "CAPA"});
    String reply;
    if (!session.ReadLine(reply))
        return Add(Checks::StlsInjection, TCheckVerdict::Skip, "STLS not answered: " + session.Problem(), mark);
    if (reply.rfind("+OK", 0) != 0)
        return Add(Checks::StlsInjection, TCheckVerdict::Pass, "STLS refused with another command after it: " + reply,
                   mark);
    if (!session.StartTls()) {
        // STLS alone leads to TLS here: a handshake that did not complete was broken by the plain
        // text before it, which no session then took as protected. One completed and ended by
        // its certificate tells nothing of what the server would have answered.
        if (session.HandshakeCompleted())
            return Add(Checks::StlsInjection, TCheckVerdict::Skip, "the handshake after STLS: " + session.Problem(),
                       mark);
        return Add(Checks::StlsInjection, TCheckVerdict::Pass,
                   "the plain text sent with STLS broke the handshake after it: " + session.Problem(), mark);
    }
    // QUIT's reply is the last the server sends, and replies come in order: any line before it
    // answers the CAPA sent in plain text. Whatever more comes is bounded as CAPA's listing is.
    session.Send({"QUIT"});
    std::vector<String> inside;
    String line;
    while (inside.size() <= FLimits.CapaLines + 1 && session.ReadLine(line)) inside.push_back(line);
    if (inside.empty())
        return Add(Checks::StlsInjection, TCheckVerdict::Skip, "nothing answered inside TLS: " + session.Problem(),
                   mark);
    if (inside.size() == 1)
        return Add(Checks::StlsInjection, TCheckVerdict::Pass, "the CAPA sent with STLS was discarded", mark);
    Add(Checks::StlsInjection, TCheckVerdict::Fail,
        "the CAPA sent in plain text with STLS was answered inside TLS: " + inside.front(), mark);
}

void TPop3Check::CheckCapaAfterStls()
{
    const size_t mark = Mark();
    if (FAccount.Security == pop3Tls)
        return Add(Checks::CapaAfterStls, TCheckVerdict::Skip, "pop3s: TLS from the first byte", mark);
    if (!FFacts.Tls.Established) return Add(Checks::CapaAfterStls, TCheckVerdict::Skip, "no TLS after STLS", mark);
    const TFacts::TCapaSeen& plain = FFacts.PlainCapa;
    const TFacts::TCapaSeen& tls = FFacts.StlsCapa;
    if (!plain.Answered || !tls.Answered)
        return Add(Checks::CapaAfterStls, TCheckVerdict::Skip,
                   !plain.Answered ? "CAPA not answered in plain text" : "no CAPA answered after STLS", mark);
    std::vector<String> evidence = CapabilitiesSideBySide(plain.Capabilities, tls.Capabilities);
    evidence.insert(evidence.end(), plain.Evidence.begin(), plain.Evidence.end());
    evidence.insert(evidence.end(), tls.Evidence.begin(), tls.Evidence.end());
    const TTlsVerdict judged = JudgeCapaAfterStls(plain.Capabilities, tls.Capabilities);
    Add(*judged.Check, judged.Verdict, judged.Detail, evidence);
}

String TPop3Check::PortToCompare() const
{
    if (!FOtherPort.empty()) return FOtherPort;
    const String& port = FAccount.Port;
    if (FAccount.Security == pop3Tls) return port == "995" || port == "pop3s" ? "110" : "";
    return port.empty() || port == "pop3" || port == "110" ? "995" : "";
}

void TPop3Check::CheckPortsAlike()
{
    const size_t mark = Mark();
    const bool pop3s = FAccount.Security == pop3Tls;
    const String other = PortToCompare();
    const String own = FAccount.Port == "pop3" || FAccount.Port.empty() ? String("110") : FAccount.Port;
    if (other.empty()) {
        const String why = "the other port was not named, and the server is not on " + String(pop3s ? "995" : "110");
        if (!pop3s) Add(Checks::Pop3sReachable, TCheckVerdict::Skip, why, mark);
        return Add(Checks::PortsAlike, TCheckVerdict::Skip, why, mark);
    }
    std::unique_ptr<TPop3Client> probe = NewSession(pop3s ? pop3StartTls : pop3Tls);
    probe->SetPort(other);
    const bool connected = probe->Connect();
    const TPortTls probed{other + (pop3s ? " (STLS)" : " (pop3s)"), probe->TlsFacts()};
    if (connected) probe->Quit();
    const String failure = FailureOf(*probe);
    probe.reset();
    if (!pop3s) {
        // pop3s is the probe's to find for a pop3:// server; a server without it is not at fault.
        if (probed.Tls.Established)
            Add(Checks::Pop3sReachable, TCheckVerdict::Pass,
                "port " + other + ": TLS from the first byte" + (connected ? "" : ", its certificate refused"), mark);
        else
            Add(Checks::Pop3sReachable, TCheckVerdict::Skip, "port " + other + ": " + failure, mark);
    }
    if (!probed.Tls.Established)
        return Add(Checks::PortsAlike, TCheckVerdict::Skip, "no TLS on port " + other + ": " + failure, mark);
    if (!FFacts.Tls.Established)
        return Add(Checks::PortsAlike, TCheckVerdict::Skip, "no TLS on port " + own, mark);
    const TPortTls mine{own + (pop3s ? " (pop3s)" : " (STLS)"), FFacts.Tls};
    const TTlsVerdict judged = pop3s ? JudgePortsAlike(probed, mine) : JudgePortsAlike(mine, probed);
    std::vector<String> evidence{PortTlsText(pop3s ? probed : mine), PortTlsText(pop3s ? mine : probed)};
    const std::vector<String> exchanged = EvidenceSince(mark);
    evidence.insert(evidence.end(), exchanged.begin(), exchanged.end());
    Add(*judged.Check, judged.Verdict, judged.Detail, evidence);
}
