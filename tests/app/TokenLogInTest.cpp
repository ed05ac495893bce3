// The window's token log-ins against the tests' provider and Dovecot: the kept token taken (and
// refreshed) as a log-in starts, and the doctor's lines when the server refuses a token.
#include <gtest/gtest.h>

#include <windows.h>

#include <ctime>

#include "app/GetTokenDialog.h"
#include "app/PopTst1.h"
#include "app/TokenLogIn.h"
#include "classlib/Memo.h"
#include "oauth/TokenStore.h"
#include "support/OAuthProvider.h"
#include "support/Pop3ClientTest.h"
#include "support/PumpUntil.h"

namespace {

long long Now() { return static_cast<long long>(std::time(nullptr)); }

class TokenLogInTest : public Pop3ClientTest {
protected:
    void SetUp() override
    {
        FindOAuthServers(issuer, port);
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

    void Approve(const String& UserCode)
    {
        OAuthHook(issuer, "approve", {{"user_code", UserCode}, {"user", kPop3Small.user}});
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

// "Get Token..." in the window: the code and its address in a window of their own with the wait
// control counting down the code's lifetime; the user approves (or cancels) meanwhile.
class GetTokenTest : public TokenLogInTest {
protected:
    static void SetUpTestSuite()
    {
        Application->Initialize();
        RegisterExerciserComponents();
    }
    void SetUp() override
    {
        TokenLogInTest::SetUp();
        Application->CreateForm(form);
        form->Show();
        form->HostEdit->SetText("pop3://127.0.0.1:" + std::to_string(port));
        form->UserNameEdit->SetText(kPop3Small.user);
    }
    void TearDown() override
    {
        delete form;
        DeleteFileA(SettingsFileName().c_str());
        TokenLogInTest::TearDown();
    }

    void NameTheProvider()
    {
        TSettings settings;
        settings.Hosts[kPop3Host].OAuth = TestProvider(issuer);
        settings.Save(SettingsFileName());
    }

    String LastLine() const
    {
        TStrings* lines = form->DisplayMemo->Lines();
        return lines->Count() ? lines->Get(lines->Count() - 1) : "";
    }

    TPOP3ExcercizerForm* form = nullptr;
};

TEST_F(GetTokenTest, TheCodeIsShownCountedDownAndApproved)
{
    NameTheProvider();
    TGetTokenDialog dialog;
    TDeviceFlowHost host = dialog.DeviceHost();
    TDeviceCode shown;
    const auto show = host.Show;
    host.Show = [&](const TDeviceCode& code) {
        shown = code;
        show(code);
    };
    const auto wait = host.Wait;
    bool seen = false;
    host.Wait = [&](long long seconds) {
        // What the user sees while the program waits.
        EXPECT_TRUE(dialog.Form()->Visible());
        EXPECT_EQ(dialog.Code()->Text(), shown.UserCode);
        EXPECT_EQ(dialog.Address()->Caption(), issuer + "/device-login");
        EXPECT_TRUE(dialog.Countdown()->Running());
        const long long left = StrToInt(dialog.Countdown()->Caption());
        EXPECT_GT(left, 500);  // the provider's codes live 600 s
        EXPECT_LE(left, 600);
        EXPECT_FALSE(IsWindowEnabled(form->Handle())) << "the main window takes no input meanwhile";
        seen = true;
        Approve(shown.UserCode);
        return wait(seconds);
    };
    EXPECT_TRUE(form->GetToken(host, dialog.BrowserHost())) << LastLine();
    EXPECT_TRUE(seen);
    EXPECT_EQ(LastLine(), "*** Token kept for small at 127.0.0.1 ***");
    EXPECT_TRUE(IsWindowEnabled(form->Handle()));
    EXPECT_EQ(form->StatusLabel->Caption().rfind("Get Token ok", 0), 0u) << form->StatusLabel->Caption();
    TOAuthTokens kept;
    String why;
    EXPECT_TRUE(LoadTokens(SettingsFolder(), kPop3Host, kPop3Small.user, kept, why)) << why;
}

TEST_F(GetTokenTest, TheBrowserFlowWhenTheSettingsSaySo)
{
    TSettings settings;
    settings.Hosts[kPop3Host].OAuth = TestProvider(issuer);
    settings.Hosts[kPop3Host].OAuth.Flow = "Browser";
    settings.Save(SettingsFileName());
    TGetTokenDialog dialog;
    std::thread browsing;
    std::string location;
    // The test's browser stands in for the platform's.
    TCodeFlowHost browser = dialog.BrowserHost([&](const String& url) {
        EXPECT_TRUE(dialog.Form()->Visible());
        EXPECT_EQ(dialog.Address()->Caption(), issuer + "/authorize");
        EXPECT_EQ(dialog.Code()->Text(), url);
        EXPECT_EQ(dialog.Countdown()->Caption(), std::to_string(kCodeFlowSeconds));
        browsing = Browse(url, kPop3Small.user, [](std::string u) { return u; }, &location);
    });
    TDeviceFlowHost device = dialog.DeviceHost();
    device.Show = [](const TDeviceCode&) { ADD_FAILURE() << "the device flow ran"; };
    const bool got = form->GetToken(device, browser);
    if (browsing.joinable()) browsing.join();
    EXPECT_TRUE(got) << LastLine();
    EXPECT_EQ(LastLine(), "*** Token kept for small at 127.0.0.1 ***");
}

TEST_F(GetTokenTest, CancelEndsTheWait)
{
    NameTheProvider();
    TGetTokenDialog dialog;
    TDeviceFlowHost host = dialog.DeviceHost();
    const auto wait = host.Wait;
    int waits = 0;
    host.Wait = [&](long long seconds) {
        ++waits;
        PostMessageA(dialog.Cancel()->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessageA(dialog.Cancel()->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        // Longer than any test may wait: only Cancel ends it.
        return wait(seconds + 3600);
    };
    EXPECT_FALSE(form->GetToken(host, dialog.BrowserHost()));
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(LastLine(), "*** No token: cancelled ***");
    TOAuthTokens kept;
    String why;
    EXPECT_FALSE(LoadTokens(SettingsFolder(), kPop3Host, kPop3Small.user, kept, why));
}

TEST_F(GetTokenTest, AHostWithoutAProviderSaysWhatToWrite)
{
    TGetTokenDialog dialog;
    EXPECT_FALSE(form->GetToken(dialog.DeviceHost(), dialog.BrowserHost()));
    EXPECT_EQ(LastLine(), "*** The settings name no token provider for 127.0.0.1: OAuthPreset= or OAuthIssuer=, and "
                          "OAuthClientId= in its section ***");
    EXPECT_FALSE(dialog.Form()->Visible());
}

}  // namespace
