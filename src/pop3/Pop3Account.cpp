#include "pop3/Pop3Account.h"

#include <windows.h>

TPop3Secret& TPop3Secret::operator=(const TPop3Secret& Other)
{
    if (this != &Other) {
        SecureZeroMemory(FText.data(), FText.size());
        FText = Other.FText;
    }
    return *this;
}

TPop3Secret::~TPop3Secret()
{
    SecureZeroMemory(FText.data(), FText.size());
}

void TPop3Account::TakeTyped(const String& Typed)
{
    if (SaslNeedsToken(Pop3LogInMethodText(LogInMethod)))
        Token = TPop3Secret(Typed);
    else
        PassWord = TPop3Secret(Typed);
}

void TPop3Client::SetAccount(const TPop3Account& Account)
{
    SetHost(Account.Host);
    SetPort(Account.Port);
    SetSecurity(Account.Security);
    SetCAFile(Account.CAFile);
    SetTrustedCertificate(Account.TrustedCertificate);
    SetUserName(Account.UserName);
    SetLogInMethod(Account.LogInMethod);
    SetInitialResponse(Account.InitialResponse);
    SetAuthorizationId(Account.AuthorizationId);
    SetPassWord(Account.PassWord.Reveal());
    SetToken(Account.Token.Reveal());
}

TPop3Account TPop3Client::Account() const
{
    TPop3Account account;
    account.Host = Host();
    account.Port = Port();
    account.Security = Security();
    account.CAFile = CAFile();
    account.TrustedCertificate = TrustedCertificate();
    account.UserName = UserName();
    account.LogInMethod = LogInMethod();
    account.InitialResponse = InitialResponse();
    account.AuthorizationId = AuthorizationId();
    account.PassWord = TPop3Secret(PassWord());
    account.Token = TPop3Secret(Token());
    return account;
}
