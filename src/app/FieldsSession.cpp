#include "app/FieldsSession.h"

#include "pop3/ServerAddress.h"
#include "sasl/SaslMechanism.h"

TFieldsSession SessionOf(const TFields& Fields, const TSettings& Settings, const String& ServicePort)
{
    TFieldsSession session;
    TPop3Account& account = session.Account;
    const TServerAddress address = ParseServerAddress(Fields.Server);
    const THostOptions options = Settings.OptionsFor(address.Host);
    account.Host = address.Host;
    account.UserName = Fields.UserName;
    account.LogInMethod = Settings.LogInFor(address.Host);
    account.InitialResponse = options.InitialResponse.value_or(pop3InitialResponseIfFits);
    account.AuthorizationId = options.AuthorizationId;
    if (address.Url) {
        account.Port = address.Port;
        account.Security = address.Security == pop3Plain && options.StartTls ? pop3StartTls : address.Security;
        account.CAFile = options.CAFile;
        account.TrustedCertificate = options.TrustedCertificate;
    } else {
        account.Port = ServicePort;
    }
    session.CheckCAFile = options.CAFile;
    const TOAuthProvider provider = options.Provider();
    if (options.TokenFile.empty() && provider.Configured() && SaslNeedsToken(Pop3LogInMethodText(account.LogInMethod))) {
        session.KeptToken = provider;
        account.PassWord = TPop3Secret(Fields.PassWord);
        return session;
    }
    if (options.TokenFile.empty()) {
        account.TakeTyped(Fields.PassWord);
        return session;
    }
    String token;
    if (ReadToken(options.TokenFile, token))
        account.Token = TPop3Secret(token);
    else
        session.UnreadableTokenFile = options.TokenFile;
    account.PassWord = TPop3Secret(Fields.PassWord);
    return session;
}

bool IsSessionOf(const TPop3Account& Open, const TPop3Account& Wanted)
{
    return Open.Host == Wanted.Host && Open.Port == Wanted.Port && Open.Security == Wanted.Security &&
           Open.UserName == Wanted.UserName && Open.AuthorizationId == Wanted.AuthorizationId;
}

String Describe(const TPop3Account& Account)
{
    static const char* const protection[] = {"plain text", "TLS", "STLS"};
    const String as = Account.AuthorizationId.empty() ? "" : " for " + Account.AuthorizationId;
    return Account.UserName + as + " at " + Account.Host + ":" + Account.Port + " (" + protection[Account.Security] + ")";
}
