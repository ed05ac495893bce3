// CAPA (RFC 2449): its form, the capabilities that are only shown, and each log-in it claims.
#include <algorithm>

#include "check/Pop3Check.h"

void TPop3Check::CheckCapa(TPop3Client& Session)
{
    const size_t mark = Mark();
    FFacts.CapaAnswered = Session.Capa();
    FFacts.Capabilities = TakeCapabilities(Session);
    FFacts.CapaEvidence = EvidenceSince(mark);
    const auto bad = std::find_if(FFacts.Capabilities.begin(), FFacts.Capabilities.end(),
                                  [](const String& line) { return !CheckText::IsWellFormedCapability(line); });
    if (!FFacts.CapaAnswered)
        Add(Checks::CapaWellFormed, TCheckVerdict::Warn, "CAPA not answered: no extension can be seen", mark);
    else if (FFacts.Capabilities.empty())
        Add(Checks::CapaWellFormed, TCheckVerdict::Fail, "CAPA lists nothing", mark);
    else if (bad != FFacts.Capabilities.end())
        Add(Checks::CapaWellFormed, TCheckVerdict::Fail, "not a capability: '" + *bad + "'", mark);
    else
        Add(Checks::CapaWellFormed, TCheckVerdict::Pass, IntToStr(FFacts.Capabilities.size()) + " capabilities", mark);
    for (const TCheckDef* shown : {&Checks::Expire, &Checks::LoginDelay}) {
        const auto line = std::find_if(FFacts.Capabilities.begin(), FFacts.Capabilities.end(),
                                       [&](const String& l) { return CheckText::CapabilityTag(l) == shown->Name; });
        if (line == FFacts.Capabilities.end())
            Add(*shown, TCheckVerdict::Skip, "not listed", mark);
        else
            Add(*shown, TCheckVerdict::Pass, *line, mark);
    }
}

void TPop3Check::CheckLogIns()
{
    struct TWay {
        String Capability;  // "USER", or the SASL mechanism
        TPop3LogInMethod Method;
    };
    static const TWay ways[] = {
        {"USER", pop3UserPass},
        {"PLAIN", pop3SaslPlain},
        {"LOGIN", pop3SaslLogin},
        {"CRAM-MD5", pop3SaslCramMd5},
        {"SCRAM-SHA-1", pop3SaslScramSha1},
        {"SCRAM-SHA-256", pop3SaslScramSha256},
        {"XOAUTH2", pop3SaslXOAuth2},
        {"OAUTHBEARER", pop3SaslOAuthBearer},
    };
    const std::vector<String> mechanisms = CheckText::SaslMechanisms(FFacts.Capabilities);
    if (mechanisms.empty()) Add(Checks::SaslClaim, TCheckVerdict::Skip, "CAPA lists no SASL mechanism", Mark());
    if (!Listed("USER")) Add(Checks::UserClaim, TCheckVerdict::Skip, "CAPA does not list USER", Mark());
    for (const TWay& way : ways) {
        const bool user = way.Method == pop3UserPass;
        if (user ? !Listed("USER")
                 : std::find(mechanisms.begin(), mechanisms.end(), way.Capability) == mechanisms.end())
            continue;
        const TCheckDef& check = user ? Checks::UserClaim : Checks::SaslClaim;
        const String suffix = user ? "" : way.Capability;
        const bool bearer = way.Method == pop3SaslXOAuth2 || way.Method == pop3SaslOAuthBearer;
        if (bearer && FAccount.Token.Empty()) {
            Add(check, TCheckVerdict::Skip, "no token given", Mark(), suffix);
            continue;
        }
        const size_t mark = Mark();
        std::unique_ptr<TPop3Client> session = NewSession(FAccount.Security);
        session->SetLogInMethod(way.Method);
        const bool in = session->LogIn();
        Add(check, in ? TCheckVerdict::Pass : TCheckVerdict::Fail, in ? "logged in" : FailureOf(*session), mark,
            suffix);
        if (in) session->Quit();
    }
}
