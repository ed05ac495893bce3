// What the OAuth subsystem reads from a provider, by tables and without a network: JSON, the
// token endpoint's answers, the provider's errors in words, and the token doctor's findings.
#include <gtest/gtest.h>

#include "crypto/Encoding.h"
#include "oauth/CodeFlow.h"
#include "classlib/Json.h"
#include "oauth/OAuthProvider.h"
#include "oauth/TokenDoctor.h"

namespace {

String Jwt(const String& Claims) { return Crypto::Base64UrlEncode(R"({"alg":"RS256","typ":"JWT"})") + "." + Crypto::Base64UrlEncode(Claims) + ".c2ln"; }

THttpsReply Answer(unsigned long Status, const String& Body)
{
    THttpsReply reply;
    reply.Status = Status;
    reply.Body = Body;
    return reply;
}

}  // namespace

TEST(Json, ReadsWhatProvidersSend)
{
    TJson value;
    String why;
    ASSERT_TRUE(TJson::Parse(R"( {"a":"x\"y\\u00e9\u00e9\ud83d\ude00","n":3600,"t":true,"f":false,"z":null,
                                  "aud":["one","two"],"o":{"in":-1.5e2}} )",
                             value, why))
        << why;
    EXPECT_EQ(value["a"].Text(), "x\"y\\u00e9\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(value["n"].Integer(), 3600);
    EXPECT_TRUE(value["t"].IsTrue());
    EXPECT_FALSE(value["f"].IsTrue());
    EXPECT_EQ(value["z"].Kind(), TJson::jsonNull);
    EXPECT_EQ(value["aud"].Strings(), (std::vector<String>{"one", "two"}));
    EXPECT_EQ(value["o"]["in"].Integer(), -150);
    EXPECT_EQ(value["missing"]["deeper"].Kind(), TJson::jsonNull);
    EXPECT_EQ(value["a"].Strings(), std::vector<String>{value["a"].Text()});
}

TEST(Json, RefusesWhatIsNotJson)
{
    const char* cases[] = {"", "{", "{\"a\":}", "{\"a\" 1}", "[1,]", "{\"a\":1}x", "\"\x01\"", "\"\\q\"", "tru", "1e",
                           "{\"a\":\"\\u12\"}"};
    for (const char* text : cases) {
        TJson value;
        String why;
        EXPECT_FALSE(TJson::Parse(text, value, why)) << text;
        EXPECT_NE(why, "") << text;
    }
}

TEST(Json, BoundsItsNesting)
{
    TJson value;
    String why;
    EXPECT_TRUE(TJson::Parse(String(30, '[') + String(30, ']'), value, why)) << why;
    EXPECT_FALSE(TJson::Parse(String(100000, '['), value, why));
}

// RFC 7636 appendix B's example, and base64url both ways.
TEST(Pkce, TheChallengeIsTheVerifiersSha256InBase64Url)
{
    EXPECT_EQ(CodeChallengeS256("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    struct Case {
        String bytes;
        const char* text;
    };
    const Case cases[] = {{"", ""}, {"f", "Zg"}, {"fo", "Zm8"}, {"foo", "Zm9v"}, {"\xfb\xff", "-_8"}, {"\xfb\xef\xbe", "----"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Crypto::Base64UrlEncode(c.bytes), c.text);
        String back;
        EXPECT_TRUE(Crypto::Base64UrlDecode(c.text, back)) << c.text;
        EXPECT_EQ(back, c.bytes);
    }
    String untouched = "x";
    for (const char* text : {"Zg==", "+_8", "/_8", "Z", "Zm9v!"}) EXPECT_FALSE(Crypto::Base64UrlDecode(text, untouched)) << text;
}

TEST(Https, FormFieldsBothWays)
{
    EXPECT_EQ(FormEncode({{"a b", "c&d=e"}, {"scope", "https://mail.google.com/ x~y"}}),
              "a%20b=c%26d%3De&scope=https%3A%2F%2Fmail.google.com%2F%20x~y");
    EXPECT_EQ(PercentDecode("a%20b+c%26%3d%zz%4"), "a b c&=%zz%4");
}

TEST(Presets, FillInWhatTheHostDoesNotSay)
{
    struct Case {
        const char* preset;
        TOAuthProvider given;
        bool known;
        const char* tokenEndpoint;
        bool browser;
        const char* scope;
    };
    TOAuthProvider ownScope;
    ownScope.Scope = "mine";
    TOAuthProvider deviceForGoogle;
    deviceForGoogle.Flow = "device";
    const Case cases[] = {
        {"google", {}, true, "https://oauth2.googleapis.com/token", true, "https://mail.google.com/"},
        {"Google", deviceForGoogle, true, "https://oauth2.googleapis.com/token", false, "https://mail.google.com/"},
        {"MICROSOFT", ownScope, true, "https://login.microsoftonline.com/common/oauth2/v2.0/token", false, "mine"},
        {"yahoo", {}, false, "", false, ""},
    };
    for (const Case& c : cases) {
        TOAuthProvider provider = c.given;
        ASSERT_EQ(ApplyOAuthPreset(c.preset, provider), c.known) << c.preset;
        EXPECT_EQ(provider.TokenEndpoint, c.tokenEndpoint) << c.preset;
        EXPECT_EQ(provider.UsesBrowser(), c.browser) << c.preset;
        EXPECT_EQ(provider.Scope, c.scope) << c.preset;
    }
    // With no flow named: the browser only where the provider has no device endpoint.
    TOAuthProvider onlyBrowser;
    onlyBrowser.AuthorizationEndpoint = "https://id.example/authorize";
    EXPECT_TRUE(onlyBrowser.UsesBrowser());
    onlyBrowser.DeviceEndpoint = "https://id.example/device";
    EXPECT_FALSE(onlyBrowser.UsesBrowser());
}

TEST(TokenAnswer, ReadsTokensAndRefusals)
{
    struct Case {
        THttpsReply reply;
        bool granted;
        String error;
        String explanationHas;
    };
    THttpsReply failed;
    failed.Failure = "https://p/token: cannot connect to the provider";
    const Case cases[] = {
        {Answer(200, R"({"access_token":"at","refresh_token":"rt","expires_in":600,"scope":"pop3"})"), true, "", ""},
        {Answer(400, R"({"error":"authorization_pending"})"), false, "authorization_pending", "waiting for you"},
        {Answer(400, R"({"error":"slow_down"})"), false, "slow_down", "5 s longer"},
        {Answer(400, R"({"error":"access_denied"})"), false, "access_denied", "refused"},
        {Answer(400, R"({"error":"expired_token"})"), false, "expired_token", "expired"},
        {Answer(400, R"({"error":"invalid_grant","error_description":"revoked"})"), false, "invalid_grant",
         "sign in again: Get Token... (the provider says: revoked)"},
        {Answer(400, R"({"error":"something_new"})"), false, "something_new", "(something_new)"},
        {Answer(200, R"({"token_type":"Bearer"})"), false, "", "gave no token"},
        {Answer(502, "<html>bad gateway</html>"), false, "", "HTTP status 502"},
        {failed, false, "", "cannot connect"},
    };
    for (const Case& c : cases) {
        const TTokenAnswer answer = ReadTokenAnswer(c.reply, 1000);
        EXPECT_EQ(answer.Granted, c.granted) << c.reply.Body;
        EXPECT_EQ(answer.Error, c.error) << c.reply.Body;
        EXPECT_NE(answer.Explanation.find(c.explanationHas), String::npos) << answer.Explanation;
    }
    const TTokenAnswer granted = ReadTokenAnswer(cases[0].reply, 1000);
    EXPECT_EQ(granted.Tokens.AccessToken, "at");
    EXPECT_EQ(granted.Tokens.RefreshToken, "rt");
    EXPECT_EQ(granted.Tokens.ExpiresAt, 1600);
    EXPECT_EQ(granted.Tokens.Scope, "pop3");
}

TEST(TokenAnswer, RefreshesWhenExpiredOrAboutTo)
{
    TOAuthTokens tokens;
    tokens.ExpiresAt = 1000;
    EXPECT_TRUE(NeedsRefresh(tokens, 1000));
    EXPECT_TRUE(NeedsRefresh(tokens, 2000));
    EXPECT_TRUE(NeedsRefresh(tokens, 950));
    EXPECT_FALSE(NeedsRefresh(tokens, 900));
    tokens.ExpiresAt = 0;  // the provider did not say
    EXPECT_FALSE(NeedsRefresh(tokens, 5000));
}

TEST(TokenDoctor, NamesEachProblemOfAJwt)
{
    TTokenExpectation expected;
    expected.Issuer = "https://id.example";
    expected.Audience = "mail";
    expected.Scope = "openid offline_access https://mail.example/POP.Access";
    expected.UserName = "Alice@example.org";
    expected.Now = 1800000000;
    struct Case {
        String claims;
        std::vector<String> problems;  // the lines after the claims' line
    };
    const Case cases[] = {
        {R"({"iss":"https://id.example","aud":"mail","scp":"POP.Access","sub":"x1","upn":"alice@example.org","exp":1800003600})", {}},
        {R"({"iss":"https://id.example","aud":["mail"],"scope":"https://mail.example/POP.Access","sub":"alice@example.org","exp":1799999700})",
         {"Token: expired 5 min ago by the local clock: it needs refreshing, or Get Token... again"}},
        {R"({"iss":"https://id.example","aud":["other","graph"],"scp":["POP.Access"],"sub":"alice@example.org","exp":1800003600})",
         {"Token: issued for another audience (other graph), not mail"}},
        {R"({"iss":"https://id.example","aud":"mail","scope":"openid Mail.Read","sub":"alice@example.org","exp":1800003600})",
         {"Token: missing the mail scope https://mail.example/POP.Access"}},
        {R"({"iss":"https://id.example","aud":"mail","scp":"POP.Access","sub":"b2","email":"bob@example.org","exp":1800003600})",
         {"Token: issued for another user (bob@example.org b2) than the user name Alice@example.org"}},
        {R"({"iss":"https://evil.example","aud":"mail","scp":"POP.Access","sub":"alice@example.org","exp":1800003600})",
         {"Token: issued by https://evil.example, not by this host's provider https://id.example"}},
    };
    for (const Case& c : cases) {
        const String token = Jwt(c.claims);
        const std::vector<String> lines = DiagnoseToken(token, expected);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(std::vector<String>(lines.begin() + 1, lines.end()), c.problems) << c.claims;
        for (const String& line : lines) {
            EXPECT_EQ(line.find(token), String::npos) << line;
            EXPECT_EQ(line.find("c2ln"), String::npos) << "the signature: " << line;
        }
    }
    EXPECT_EQ(DiagnoseToken(Jwt(cases[0].claims), expected)[0],
              "Token: a JWT issued by https://id.example for mail, scopes POP.Access, subject x1, user alice@example.org, "
              "expires 2027-01-15 09:00:00 UTC");
}

TEST(TokenDoctor, AnOpaqueTokenTellsNothing)
{
    TTokenExpectation expected;
    expected.Now = 1800000000;
    const char* opaque[] = {"ya29.a0AfH6SMBx-opaque", "a.b", "a.b.c.d", "!!!.e30.x", "e30.bm90IGpzb24.x", "e30.e30.x",
                            ""};
    for (const char* token : opaque)
        EXPECT_EQ(DiagnoseToken(token, expected), std::vector<String>{"Token: not a JWT: only the server's answer can tell"})
            << token;
}
