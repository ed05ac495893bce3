#include "app/TokenLogIn.h"

#include "app/Transcript.h"
#include "oauth/StoredToken.h"
#include "oauth/TokenDoctor.h"
#include "sasl/SaslMechanism.h"

String TakeKeptToken(TFieldsSession& Session, long long Now)
{
    TPop3Account& account = Session.Account;
    String token, why;
    if (!TokenForLogIn(*Session.KeptToken, {SettingsFolder(), account.Host, account.UserName}, Now, token, why))
        return Transcript::NoToken(why);
    account.Token = TPop3Secret(token);
    return "";
}

std::vector<String> TokenFindings(const TFieldsSession& Session, long long Now)
{
    const TPop3Account& account = Session.Account;
    if (account.Token.Empty() || !SaslNeedsToken(Pop3LogInMethodText(account.LogInMethod))) return {};
    TTokenExpectation expected;
    if (Session.KeptToken) {
        expected.Issuer = Session.KeptToken->Issuer;
        expected.Audience = Session.KeptToken->Audience;
        expected.Scope = Session.KeptToken->Scope;
    }
    expected.UserName = account.UserName;
    expected.Now = Now;
    return DiagnoseToken(account.Token.Reveal(), expected);
}

std::vector<String> RefusedTokenLines(const TFieldsSession& Session, const TPop3Client& Client, long long Now)
{
    if (Client.Failure() != TPop3Failure::ErrReply || Client.ProtocolState() == pop3Transaction) return {};
    return TokenFindings(Session, Now);
}
