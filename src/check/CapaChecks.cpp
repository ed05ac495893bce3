// CAPA (RFC 2449): its form, the capabilities that are only shown, each log-in it claims, and
// the response codes of the refusals.
#include <algorithm>

#include "check/Pop3Check.h"
#include "pop3/Pop3Text.h"

void TPop3Check::CheckCapa(TPop3Client& Session)
{
    const size_t mark = Mark();
    FFacts.CapaAnswered = Session.Capa();
    FFacts.Capabilities = TakeCapabilities(Session);
    FFacts.CapaEvidence = EvidenceSince(mark);
    const auto bad = std::find_if(FFacts.Capabilities.begin(), FFacts.Capabilities.end(),
                                  [](const String& line) { return !CheckText::IsWellFormedCapability(line); });
    if (Session.Failure() == TPop3Failure::OverBound)
        Add(Checks::CapaWellFormed, TCheckVerdict::Fail,
            "CAPA's listing passed " + IntToStr(static_cast<long long>(Session.Limits().CapaLines)) + " lines; " +
                IntToStr(static_cast<long long>(FFacts.Capabilities.size())) + " received",
            mark);
    else if (!FFacts.CapaAnswered)  // CAPA is itself an extension: a server may have none
        Add(Checks::CapaWellFormed, TCheckVerdict::Skip, "CAPA not answered: the server lists no extension", mark);
    else if (FFacts.Capabilities.empty())
        Add(Checks::CapaWellFormed, TCheckVerdict::Fail, "CAPA lists nothing", mark);
    else if (bad != FFacts.Capabilities.end())
        Add(Checks::CapaWellFormed, TCheckVerdict::Fail, "not a capability: '" + *bad + "'", mark);
    else
        Add(Checks::CapaWellFormed, TCheckVerdict::Pass, IntToStr(FFacts.Capabilities.size()) + " capabilities", mark);
    // EXPIRE is only shown; LOGIN-DELAY is judged by a second log-in (LockChecks.cpp).
    const String expire = CapabilityLine(Checks::Expire.Name);
    Add(Checks::Expire, expire.empty() ? TCheckVerdict::Skip : TCheckVerdict::Pass,
        expire.empty() ? String("not listed") : expire, mark);
}

String TPop3Check::CapabilityLine(const String& Name) const
{
    const auto line = std::find_if(FFacts.Capabilities.begin(), FFacts.Capabilities.end(),
                                   [&](const String& l) { return Pop3Text::CommandWord(l) == Name; });
    return line == FFacts.Capabilities.end() ? String() : *line;
}

void TPop3Check::CheckLogIns()
{
    if (Listed("USER")) CheckClaimedLogIn(Checks::UserClaim, pop3UserPass, "");
    else Add(Checks::UserClaim, TCheckVerdict::Skip, "CAPA does not list USER", Mark());
    const std::vector<String> mechanisms = CheckText::SaslMechanisms(FFacts.Capabilities);
    if (mechanisms.empty()) Add(Checks::SaslClaim, TCheckVerdict::Skip, "CAPA lists no SASL mechanism", Mark());
    for (int m = pop3SaslPlain; m <= pop3SaslOAuthBearer; ++m) {
        const auto method = static_cast<TPop3LogInMethod>(m);
        const String name = Pop3LogInMethodText(method);
        if (std::find(mechanisms.begin(), mechanisms.end(), name) != mechanisms.end())
            CheckClaimedLogIn(Checks::SaslClaim, method, name);
    }
}

void TPop3Check::CheckClaimedLogIn(const TCheckDef& Check, TPop3LogInMethod Method, const String& Suffix)
{
    const String name = Pop3LogInMethodText(Method);
    const bool token = SaslNeedsToken(name);
    if (token && FAccount.Token.Empty()) return Add(Check, TCheckVerdict::Skip, "no token given", Mark(), Suffix);
    if (!token && FAccount.PassWord.Empty()) return Add(Check, TCheckVerdict::Skip, "no password given", Mark(), Suffix);
    // The user chose where the password goes; the check sends it nowhere else in plain text.
    const bool showsPassword = Method == pop3UserPass || SaslShowsPassword(name);
    if (showsPassword && FAccount.Security == pop3Plain && Method != FAccount.LogInMethod)
        return Add(Check, TCheckVerdict::Skip, "would send the password in plain text", Mark(), Suffix);
    const size_t mark = Mark();
    std::unique_ptr<TPop3Client> session = NewSession(FAccount.Security);
    session->SetLogInMethod(Method);
    const bool in = session->LogIn();
    if (!in) NoteRefusal(*session);
    Add(Check, in ? TCheckVerdict::Pass : TCheckVerdict::Fail, in ? "logged in" : FailureOf(*session), mark, Suffix);
    if (in) session->Quit();
}

void TPop3Check::CheckRespCodes()
{
    if (!Listed("RESP-CODES")) return Skip({&Checks::RespCodes}, "not listed");
    if (FFacts.Refusals.empty()) return Skip({&Checks::RespCodes}, "no \"-ERR\" was given");
    // The codes as the client reads them: capitals, digits, "-" and "/" (RFC 2449 section 8).
    size_t coded = 0;
    String malformed;
    std::vector<String> evidence;
    for (const TFacts::TRefusal& refusal : FFacts.Refusals) {
        evidence.push_back("< " + refusal.Status);
        if (refusal.Code.empty()) continue;
        ++coded;
        const bool wellFormed = std::all_of(refusal.Code.begin(), refusal.Code.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/';
        });
        if (!wellFormed && malformed.empty()) malformed = refusal.Status;
    }
    Add(Checks::RespCodes, malformed.empty() ? TCheckVerdict::Pass : TCheckVerdict::Fail,
        malformed.empty() ? IntToStr(static_cast<long long>(FFacts.Refusals.size())) + " failures, " +
                                IntToStr(static_cast<long long>(coded)) + " with a response code"
                          : "not a response code: " + malformed,
        evidence);
}
