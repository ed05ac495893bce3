// The whole chain on loopback: the test provider over HTTPS (its root trusted in the test prefix),
// its tokens obtained by the flows, kept, refreshed and diagnosed, and Dovecot asking the provider
// about each token at log-in (RFC 7662).
#include <gtest/gtest.h>

#include <windows.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <thread>

#include "crypto/Encoding.h"
#include "classlib/Application.h"
#include "oauth/CodeFlow.h"
#include "oauth/DeviceFlow.h"
#include "oauth/TokenDoctor.h"
#include "oauth/TokenStore.h"
#include "pop3/Pop3Account.h"
#include "support/OAuthProvider.h"
#include "support/Pop3ClientTest.h"
#include "support/TlsServer.h"

namespace {

long long Now() { return static_cast<long long>(std::time(nullptr)); }

class OAuthProviderTest : public Pop3ClientTest {
protected:
    void SetUp() override
    {
        FindOAuthServers(issuer, port);
    }
    void TearDown() override
    {
        for (const String& line : transcript)
            for (const String& secret : secrets) EXPECT_EQ(line.find(secret), String::npos) << line;
    }

    // Logs in as user with token by method, and ends the session; whether the server took it.
    bool LogIn(const char* user, const String& token, TPop3LogInMethod method = pop3SaslXOAuth2)
    {
        secrets.push_back(token);
        TPop3Account account;
        account.Host = kPop3Host;
        account.Port = std::to_string(port);
        account.UserName = user;
        account.LogInMethod = method;
        account.Token = TPop3Secret(token);
        // The fixture checks that the password, of which a token log-in has none, is never shown.
        account.PassWord = TPop3Secret("no-password-for-a-token");
        client->SetAccount(account);
        const bool ok = client->Connect() && client->LogIn();
        client->Quit();
        return ok;
    }

    // A device flow whose user does what Act says at each wait (the provider does not hold the
    // client to its interval, so no wait really waits); the intervals it was asked to wait.
    TTokenAnswer DeviceFlow(std::function<void(const String& userCode, int waitNumber)> Act, std::vector<long long>& Waits)
    {
        TDeviceCode shown;
        long long clock = Now();
        TDeviceFlowHost host;
        host.Show = [&](const TDeviceCode& code) { shown = code; };
        host.Wait = [&](long long seconds) {
            Waits.push_back(seconds);
            clock += seconds;
            Act(shown.UserCode, static_cast<int>(Waits.size()));
            return true;
        };
        host.Now = [&] { return clock; };
        TTokenAnswer answer = RunDeviceFlow(TestProvider(issuer), host);
        EXPECT_EQ(shown.VerificationUri, issuer + "/device-login");
        EXPECT_NE(shown.UserCode, "");
        if (answer.Granted) secrets.insert(secrets.end(), {answer.Tokens.AccessToken, answer.Tokens.RefreshToken});
        return answer;
    }

    void Approve(const String& userCode, const char* user) { OAuthHook(issuer, "approve", {{"user_code", userCode}, {"user", user}}); }

    std::string issuer;
    int port = 0;
    std::vector<String> secrets;
};

TEST_F(OAuthProviderTest, HttpsChecksTheCertificateWithTheMachinesRoots)
{
    EXPECT_EQ(HttpsGet(issuer + "/jwks").Status, 200u);
    // The test TLS server's "unknown" certificate comes from a root nobody trusts.
    const THttpsReply untrusted = HttpsGet("https://localhost:" + TlsServerPort("unknown") + "/");
    EXPECT_EQ(untrusted.Status, 0u);
    EXPECT_NE(untrusted.Failure.find("not trusted"), String::npos) << untrusted.Failure;
    EXPECT_NE(HttpsGet("http://localhost:" + std::to_string(port) + "/").Failure.find("not an https:// address"), String::npos);
}

TEST_F(OAuthProviderTest, DiscoveryFindsTheEndpoints)
{
    TOAuthProvider provider = TestProvider(issuer + "/");
    EXPECT_EQ(DiscoverEndpoints(provider), "");
    EXPECT_EQ(provider.TokenEndpoint, issuer + "/token");
    EXPECT_EQ(provider.DeviceEndpoint, issuer + "/device");
    EXPECT_EQ(provider.AuthorizationEndpoint, issuer + "/authorize");

    TOAuthProvider elsewhere = TestProvider(issuer + "/tenant");
    const String why = DiscoverEndpoints(elsewhere);
    EXPECT_NE(why.find("cannot find the provider's endpoints"), String::npos) << why;
    EXPECT_EQ(elsewhere.TokenEndpoint, "");
}

TEST_F(OAuthProviderTest, ADeviceFlowApprovedByTheUserLogsInByBothTokenMechanisms)
{
    std::vector<long long> waits;
    const TTokenAnswer answer = DeviceFlow([&](const String& code, int) { Approve(code, kPop3Small.user); }, waits);
    ASSERT_TRUE(answer.Granted) << answer.Explanation;
    EXPECT_EQ(waits, std::vector<long long>{1});
    EXPECT_NE(answer.Tokens.RefreshToken, "");
    EXPECT_GT(answer.Tokens.ExpiresAt, Now());
    EXPECT_TRUE(LogIn(kPop3Small.user, answer.Tokens.AccessToken, pop3SaslXOAuth2)) << client->LastResponse();
    EXPECT_TRUE(LogIn(kPop3Small.user, answer.Tokens.AccessToken, pop3SaslOAuthBearer)) << client->LastResponse();
    // The token is small's, not anyone's.
    EXPECT_FALSE(LogIn(kPop3Dots.user, answer.Tokens.AccessToken));
}

TEST_F(OAuthProviderTest, EachAnswerOfTheProviderDuringADeviceFlow)
{
    struct Case {
        const char* hook;  // what the user (or the provider) does at the first wait
        bool granted;
        const char* error;
        const char* words;
        std::vector<long long> waits;
    };
    const Case cases[] = {
        // Not yet approved at the first question: asked again at the same interval.
        {"pending", true, "", "", {1, 1}},
        // slow_down: every later question 5 s later.
        {"slow-down", true, "", "", {1, 6}},
        {"deny", false, "access_denied", "the sign-in was refused", {1}},
        {"expire", false, "expired_token", "the code expired before it was approved", {1}},
    };
    for (const Case& c : cases) {
        std::vector<long long> waits;
        const TTokenAnswer answer = DeviceFlow(
            [&](const String& code, int wait) {
                const String hook = c.hook;
                if (wait > 1) Approve(code, kPop3Small.user);
                else if (hook != "pending") OAuthHook(issuer, hook, {{"user_code", code}});
            },
            waits);
        EXPECT_EQ(answer.Granted, c.granted) << c.hook << ": " << answer.Explanation;
        EXPECT_EQ(answer.Error, c.error) << c.hook;
        EXPECT_NE(answer.Explanation.find(c.words), String::npos) << answer.Explanation;
        EXPECT_EQ(waits, c.waits) << c.hook;
    }
}

// The browser flow with the test as the browser (Browse).
class CodeFlowTest : public OAuthProviderTest {
protected:
    TTokenAnswer CodeFlow(std::function<std::string(std::string)> Tamper)
    {
        std::thread browser;
        TCodeFlowHost host;
        std::string location;
        host.OpenBrowser = [&](const String& url) {
            opened = url;
            browser = Browse(url, kPop3Small.user, Tamper, &location);
        };
        host.Wait = [](long long seconds) {
            Application->ProcessMessagesOrIdle(static_cast<DWORD>(seconds * 1000));
            return true;
        };
        host.Now = Now;
        TTokenAnswer answer = RunCodeFlow(TestProvider(issuer), host);
        if (browser.joinable()) browser.join();
        EXPECT_EQ(location.rfind("http://127.0.0.1:", 0), 0u) << location;
        if (answer.Granted) secrets.insert(secrets.end(), {answer.Tokens.AccessToken, answer.Tokens.RefreshToken});
        return answer;
    }

    std::string opened;
};

TEST_F(CodeFlowTest, TheBrowserComesBackWithACodeThatGivesATokenForTheUser)
{
    const TTokenAnswer answer = CodeFlow([](std::string url) { return url; });
    ASSERT_TRUE(answer.Granted) << answer.Explanation;
    EXPECT_EQ(opened.rfind(issuer + "/authorize?response_type=code&client_id=varnel-test&redirect_uri=http%3A%2F%2F127.0.0.1%3A", 0), 0u)
        << opened;
    EXPECT_NE(opened.find("&code_challenge_method=S256"), std::string::npos);
    EXPECT_NE(answer.Tokens.RefreshToken, "");
    EXPECT_TRUE(LogIn(kPop3Small.user, answer.Tokens.AccessToken, pop3SaslOAuthBearer)) << client->LastResponse();
}

TEST_F(CodeFlowTest, AnAnswerWithoutThisSignInsStateOrWithAnErrorIsRefused)
{
    struct Case {
        std::function<std::string(std::string)> tamper;
        const char* error;
        const char* words;
    };
    const auto replace = [](std::string url, const std::string& name, const std::string& value) {
        const auto at = url.find("&" + name + "=") + name.size() + 2;
        return url.replace(at, url.find('&', at) - at, value);
    };
    const Case cases[] = {
        {[&](std::string url) { return replace(url, "state", "forged"); }, "", "without this sign-in's state"},
        // Without a challenge the provider refuses: PKCE is not optional there.
        {[&](std::string url) { return replace(url, "code_challenge", ""); }, "invalid_request", "malformed"},
    };
    for (const Case& c : cases) {
        const TTokenAnswer answer = CodeFlow(c.tamper);
        EXPECT_FALSE(answer.Granted);
        EXPECT_EQ(answer.Error, c.error);
        EXPECT_NE(answer.Explanation.find(c.words), String::npos) << answer.Explanation;
    }
}

TEST_F(OAuthProviderTest, AnExpiredTokenIsExplainedThenRefreshed)
{
    TOAuthProvider provider = TestProvider(issuer);
    ASSERT_EQ(DiscoverEndpoints(provider), "");
    const TOAuthTokens expired = MintTokens(issuer, kPop3Small.user, {{"expires_in", "-120"}}, Now());
    secrets.insert(secrets.end(), {expired.AccessToken, expired.RefreshToken});
    ASSERT_TRUE(NeedsRefresh(expired, Now()));
    EXPECT_FALSE(LogIn(kPop3Small.user, expired.AccessToken));

    TTokenExpectation expected{issuer, kOAuthAudience, kOAuthPop3Scope, kPop3Small.user, Now()};
    const std::vector<String> findings = DiagnoseToken(expired.AccessToken, expected);
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[1].find("Token: expired 2 min ago"), 0u) << findings[1];

    const TTokenAnswer refreshed = RefreshTokens(provider, expired, Now());
    ASSERT_TRUE(refreshed.Granted) << refreshed.Explanation;
    secrets.insert(secrets.end(), {refreshed.Tokens.AccessToken, refreshed.Tokens.RefreshToken});
    EXPECT_FALSE(NeedsRefresh(refreshed.Tokens, Now()));
    EXPECT_TRUE(LogIn(kPop3Small.user, refreshed.Tokens.AccessToken)) << client->LastResponse();
    EXPECT_EQ(DiagnoseToken(refreshed.Tokens.AccessToken, expected).size(), 1u);
}

TEST_F(OAuthProviderTest, ARevokedRefreshTokenSaysSignInAgain)
{
    TOAuthProvider provider = TestProvider(issuer);
    ASSERT_EQ(DiscoverEndpoints(provider), "");
    const TOAuthTokens tokens = MintTokens(issuer, kPop3Small.user, {{"expires_in", "-1"}}, Now());
    secrets.insert(secrets.end(), {tokens.AccessToken, tokens.RefreshToken});
    const THttpsReply revoked = HttpsPostForm(issuer + "/revoke", {{"token", tokens.RefreshToken}, {"client_id", kOAuthClient}});
    ASSERT_EQ(revoked.Status, 200u) << revoked.Failure << revoked.Body;
    const TTokenAnswer answer = RefreshTokens(provider, tokens, Now());
    EXPECT_FALSE(answer.Granted);
    EXPECT_EQ(answer.Error, "invalid_grant");
    EXPECT_NE(answer.Explanation.find("sign in again: Get Token..."), String::npos) << answer.Explanation;
    for (const String& secret : secrets) EXPECT_EQ(answer.Explanation.find(secret), String::npos);
}

TEST_F(OAuthProviderTest, TheDoctorNamesWhyTheServerRefusedAToken)
{
    struct Case {
        TFormFields mint;
        const char* finding;
    };
    const Case cases[] = {
        {{{"aud", "another-service"}}, "Token: issued for another audience (another-service), not varnel-pop3"},
        {{{"scope", "openid"}}, "Token: missing the mail scope pop3"},
    };
    const TTokenExpectation expected{issuer, kOAuthAudience, kOAuthPop3Scope, kPop3Small.user, Now()};
    for (const Case& c : cases) {
        const TOAuthTokens tokens = MintTokens(issuer, kPop3Small.user, c.mint, Now());
        EXPECT_FALSE(LogIn(kPop3Small.user, tokens.AccessToken)) << c.finding;
        const std::vector<String> findings = DiagnoseToken(tokens.AccessToken, expected);
        EXPECT_EQ(std::vector<String>(findings.begin() + 1, findings.end()), std::vector<String>{c.finding});
    }
    const TOAuthTokens opaque = MintTokens(issuer, kPop3Small.user, {{"opaque", "1"}}, Now());
    EXPECT_TRUE(LogIn(kPop3Small.user, opaque.AccessToken)) << "Dovecot asks the provider, whatever the token's form";
    EXPECT_EQ(DiagnoseToken(opaque.AccessToken, expected),
              std::vector<String>{"Token: not a JWT: only the server's answer can tell"});
}

// Real providers' tokens run to well over 1,000 octets: with InitialResponse=WhenItFits the
// response goes after the server's "+", and the server takes it.
TEST_F(OAuthProviderTest, ARealSizedTokenGoesAfterThePlusSign)
{
    const TOAuthTokens tokens = MintTokens(issuer, kPop3Small.user, {{"padding", "900"}}, Now());
    ASSERT_GT(tokens.AccessToken.size(), 1000u);
    for (TPop3LogInMethod method : {pop3SaslXOAuth2, pop3SaslOAuthBearer}) {
        transcript.clear();
        EXPECT_TRUE(LogIn(kPop3Small.user, tokens.AccessToken, method)) << client->LastResponse();
        const String command = "> AUTH " + Pop3LogInMethodText(method);
        const auto sent = std::find(transcript.begin(), transcript.end(), command);
        ASSERT_NE(sent, transcript.end()) << "AUTH with no initial response";
        ASSERT_LT(sent + 2, transcript.end());
        EXPECT_EQ(sent[1].rfind("< +", 0), 0u) << sent[1];
        EXPECT_EQ(sent[2].rfind("> ****", 0), 0u) << sent[2];
    }
}

TEST_F(OAuthProviderTest, TheStoredTokensAreNeverInTheClear)
{
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const String folder = String(temp) + "varnel-oauth-store-" + std::to_string(GetCurrentProcessId());
    const TOAuthTokens tokens = MintTokens(issuer, kPop3Small.user, {}, Now());
    String why;
    ASSERT_TRUE(StoreTokens(folder, "Mail.Example", "small", tokens, why)) << why;

    const String file = TokenFileName(folder, "mail.example", "small");
    EXPECT_EQ(file, folder + "\\small@mail.example.token");
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    ASSERT_FALSE(bytes.empty());
    for (const String& secret : {tokens.AccessToken, tokens.RefreshToken}) {
        const String base64 = Crypto::Base64Encode(secret);
        for (const String& form : {secret, base64, base64.substr(4, base64.size() - 8), secret.substr(secret.size() / 2)})
            EXPECT_EQ(bytes.find(form), std::string::npos) << "the file shows a token";
    }

    TOAuthTokens back;
    ASSERT_TRUE(LoadTokens(folder, "MAIL.example", "small", back, why)) << why;
    EXPECT_EQ(back.AccessToken, tokens.AccessToken);
    EXPECT_EQ(back.RefreshToken, tokens.RefreshToken);
    EXPECT_EQ(back.ExpiresAt, tokens.ExpiresAt);
    EXPECT_EQ(back.Scope, tokens.Scope);

    // Another user has none; the file copied to another user's name does not read back.
    EXPECT_FALSE(LoadTokens(folder, "mail.example", "dots", back, why));
    EXPECT_EQ(why, "");
    ASSERT_TRUE(CopyFileA(file.c_str(), TokenFileName(folder, "mail.example", "dots").c_str(), FALSE));
    EXPECT_FALSE(LoadTokens(folder, "mail.example", "dots", back, why));
    EXPECT_NE(why.find("does not read back"), String::npos) << why;
    for (const char* name : {"small", "dots"}) DeleteFileA(TokenFileName(folder, "mail.example", name).c_str());
    RemoveDirectoryA(folder.c_str());
}

}  // namespace
