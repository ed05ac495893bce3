// The window's token log-ins against the tests' provider and Dovecot: the kept token taken (and
// refreshed) as a log-in starts, and the doctor's lines when the server refuses a token.
#include <gtest/gtest.h>

#include <windows.h>

#include <ctime>

#include "app/TokenLogIn.h"
#include "oauth/TokenStore.h"
#include "support/OAuthProvider.h"
#include "support/Pop3ClientTest.h"

namespace {

long long Now() { return static_cast<long long>(std::time(nullptr)); }

class TokenLogInTest : public Pop3ClientTest {
protected:
    void SetUp() override
    {
        std::string why;
        issuer = OAuthIssuer(&why);
        ASSERT_NE(issuer, "") << why;
        port = Pop3ServerPort(&why);
        ASSERT_NE(port, 0) << why;
        client->SetPassWord("no-password-for-a-token");
    }
    void TearDown() override
    {
        DeleteFileA(TokenFileName(SettingsFolder(), kPop3Host, kPop3Small.user).c_str());
        // The folder goes too when nothing else is in it, as the program's tests expect.
        RemoveDirectoryA(SettingsFolder().c_str());
    }

    // The fields' session for small at the test Dovecot, by Method, its host naming the provider.
    TFieldsSession Session(TPop3LogInMethod Method = pop3SaslXOAuth2)
    {
        TSettings settings;
        THostOptions& host = settings.Hosts[kPop3Host];
        host.LogIn = Method;
        host.OAuth = TestProvider(issuer);
        host.OAuth.Audience = kOAuthAudience;
        return SessionOf({"pop3://127.0.0.1:" + std::to_string(port), kPop3Small.user, "typed"}, settings, "pop3");
    }

    bool Keep(const TOAuthTokens& Tokens)
    {
        String why;
        EXPECT_TRUE(StoreTokens(SettingsFolder(), kPop3Host, kPop3Small.user, Tokens, why)) << why;
        return why.empty();
    }

    // Logs in with the session's account; whether the server took it. The transcript stays.
    bool LogIn(const TFieldsSession& Session)
    {
        client->SetAccount(Session.Account);
        const bool ok = client->Connect() && client->LogIn();
        return ok;
    }

    std::string issuer;
    int port = 0;
};

TEST_F(TokenLogInTest, NoKeptTokenSaysWhatToDo)
{
    TFieldsSession session = Session();
    ASSERT_TRUE(session.KeptToken);
    EXPECT_EQ(TakeKeptToken(session, Now()), "*** No token: no token kept for small at 127.0.0.1: Get Token... ***");
    EXPECT_TRUE(session.Account.Token.Empty());
}

TEST_F(TokenLogInTest, AnExpiredKeptTokenIsRefreshedAndKeptBeforeTheLogIn)
{
    const TOAuthTokens expired = MintTokens(issuer, kPop3Small.user, {{"expires_in", "-30"}}, Now());
    ASSERT_TRUE(Keep(expired));
    TFieldsSession session = Session();
    EXPECT_EQ(TakeKeptToken(session, Now()), "");
    ASSERT_FALSE(session.Account.Token.Empty());
    EXPECT_NE(session.Account.Token.Reveal(), expired.AccessToken);
    EXPECT_TRUE(LogIn(session)) << client->LastResponse();
    client->Quit();

    TOAuthTokens kept;
    String why;
    ASSERT_TRUE(LoadTokens(SettingsFolder(), kPop3Host, kPop3Small.user, kept, why)) << why;
    EXPECT_EQ(kept.AccessToken, session.Account.Token.Reveal());
    EXPECT_GT(kept.ExpiresAt, Now());
    for (const String& line : transcript) EXPECT_EQ(line.find(kept.AccessToken), String::npos) << line;
}

TEST_F(TokenLogInTest, ARevokedRefreshTokenSaysSignInAgain)
{
    const TOAuthTokens expired = MintTokens(issuer, kPop3Small.user, {{"expires_in", "-30"}}, Now());
    ASSERT_TRUE(Keep(expired));
    HttpsPostForm(issuer + "/revoke", {{"token", expired.RefreshToken}, {"client_id", kOAuthClient}});
    TFieldsSession session = Session();
    const String line = TakeKeptToken(session, Now());
    EXPECT_NE(line.find("has expired and was not refreshed"), String::npos) << line;
    EXPECT_NE(line.find("sign in again: Get Token..."), String::npos) << line;
    EXPECT_TRUE(session.Account.Token.Empty());
}

TEST_F(TokenLogInTest, TheDoctorSpeaksOnlyWhenTheServerRefusedAToken)
{
    ASSERT_TRUE(Keep(MintTokens(issuer, kPop3Small.user, {{"aud", "another-service"}}, Now())));
    TFieldsSession session = Session();
    ASSERT_EQ(TakeKeptToken(session, Now()), "");
    EXPECT_FALSE(LogIn(session));
    const std::vector<String> lines = RefusedTokenLines(session, *client, Now());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("Token: a JWT issued by " + issuer + " for another-service, scopes pop3, subject small", 0), 0u)
        << lines[0];
    EXPECT_EQ(lines[1], "Token: issued for another audience (another-service), not varnel-pop3");
    for (const String& line : lines) EXPECT_EQ(line.find(session.Account.Token.Reveal()), String::npos);
    client->Quit();

    ASSERT_TRUE(Keep(MintTokens(issuer, kPop3Small.user, {}, Now())));
    session = Session();
    ASSERT_EQ(TakeKeptToken(session, Now()), "");
    EXPECT_TRUE(LogIn(session)) << client->LastResponse();
    EXPECT_TRUE(RefusedTokenLines(session, *client, Now()).empty());
    client->Quit();

    // A password refused is no token's fault.
    TFieldsSession password = Session(pop3SaslPlain);
    password.Account.PassWord = TPop3Secret("not-the-password");
    EXPECT_FALSE(LogIn(password));
    EXPECT_TRUE(RefusedTokenLines(password, *client, Now()).empty());
    client->Quit();
}

}  // namespace
