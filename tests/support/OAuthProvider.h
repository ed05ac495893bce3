// The tests' OAuth provider (tests/support/oauth-provider), which scripts/pop3-server runs beside
// Dovecot: its issuer, its test hooks, and tokens minted without a flow.
#pragma once

#include <gtest/gtest.h>

#include "oauth/Json.h"
#include "oauth/OAuthProvider.h"
#include "support/Pop3Server.h"

// The provider's public client, and the scope and audience the test Dovecot wants.
inline constexpr const char* kOAuthClient = "varnel-test";
inline constexpr const char* kOAuthPop3Scope = "pop3";
inline constexpr const char* kOAuthAudience = "varnel-pop3";

// "https://localhost:PORT", or "" with the reason in *why.
inline std::string OAuthIssuer(std::string* why)
{
    const int port = Pop3ServerPortIn("oauth-port", why);
    return port == 0 ? "" : "https://localhost:" + std::to_string(port);
}

inline TOAuthProvider TestProvider(const std::string& issuer)
{
    TOAuthProvider provider;
    provider.Issuer = issuer;
    provider.ClientId = kOAuthClient;
    provider.Scope = kOAuthPop3Scope;
    return provider;
}

// Runs the hook /test/<name>; its JSON answer.
inline TJson OAuthHook(const std::string& issuer, const std::string& name, const TFormFields& fields)
{
    const THttpsReply reply = HttpsPostForm(issuer + "/test/" + name, fields);
    EXPECT_EQ(reply.Failure, "");
    EXPECT_EQ(reply.Status, 200u) << reply.Body;
    TJson answer;
    String why;
    EXPECT_TRUE(TJson::Parse(reply.Body, answer, why)) << why;
    return answer;
}

// Tokens for user as the token endpoint gives them, with the fields given (aud, scope,
// expires_in, opaque) changed.
inline TOAuthTokens MintTokens(const std::string& issuer, const std::string& user, TFormFields fields = {}, long long now = 0)
{
    fields.emplace_back("user", user);
    const TJson answer = OAuthHook(issuer, "mint", fields);
    TOAuthTokens tokens;
    tokens.AccessToken = answer["access_token"].Text();
    tokens.RefreshToken = answer["refresh_token"].Text();
    tokens.Scope = answer["scope"].Text();
    tokens.ExpiresAt = now + answer["expires_in"].Integer();
    return tokens;
}
