#include "oauth/OAuthProvider.h"

#include "classlib/Json.h"

namespace {

// A token that lasts less than this is refreshed first: a log-in takes a few seconds.
constexpr long long kRefreshMargin = 60;

// The error codes of RFC 6749 section 5.2 and RFC 8628 section 3.5, as a user reads them.
struct TErrorWords {
    const char* Code;
    const char* Words;
};
const TErrorWords kErrorWords[] = {
    {"authorization_pending", "waiting for you to sign in and approve the code"},
    {"slow_down", "the provider asks to be asked less often: waiting 5 s longer between questions"},
    {"access_denied", "the sign-in was refused (you, or the provider, said no): Get Token... again to retry"},
    {"expired_token", "the code expired before it was approved: Get Token... again for a new one"},
    {"invalid_grant", "the provider no longer accepts the refresh token (revoked, expired or the password changed): "
                      "sign in again: Get Token..."},
    {"invalid_client", "the provider does not know the client ID: check OAuthClientId= for this host"},
    {"unauthorized_client", "the client ID may not use this way of signing in: check its registration"},
    {"invalid_scope", "the provider refuses the scope: check OAuthScope= for this host"},
    {"invalid_request", "the provider refused the request as malformed"},
    {"unsupported_grant_type", "the provider does not offer this way of signing in"},
};

// What each big provider documents for POP3; the README shows the same table.
struct TPreset {
    const char* Name;
    TOAuthProvider Provider;
};
const TPreset kPresets[] = {
    {"Google",
     // Google's device flow does not grant the mail scope: its users sign in in the browser.
     {"", "https://accounts.google.com/o/oauth2/v2/auth", "https://oauth2.googleapis.com/device/code",
      "https://oauth2.googleapis.com/token", "", "https://mail.google.com/", "", "browser"}},
    {"Microsoft",
     {"", "https://login.microsoftonline.com/common/oauth2/v2.0/authorize",
      "https://login.microsoftonline.com/common/oauth2/v2.0/devicecode",
      "https://login.microsoftonline.com/common/oauth2/v2.0/token", "",
      "https://outlook.office.com/POP.AccessAsUser.All offline_access", "https://outlook.office.com", "device"}},
};

void FillIn(String& Field, const String& Preset)
{
    if (Field.empty()) Field = Preset;
}

}  // namespace

bool ApplyOAuthPreset(const String& Name, TOAuthProvider& Provider)
{
    for (const TPreset& preset : kPresets) {
        if (!SameText(Name, preset.Name)) continue;
        FillIn(Provider.AuthorizationEndpoint, preset.Provider.AuthorizationEndpoint);
        FillIn(Provider.DeviceEndpoint, preset.Provider.DeviceEndpoint);
        FillIn(Provider.TokenEndpoint, preset.Provider.TokenEndpoint);
        FillIn(Provider.Scope, preset.Provider.Scope);
        FillIn(Provider.Audience, preset.Provider.Audience);
        FillIn(Provider.Flow, preset.Provider.Flow);
        return true;
    }
    return false;
}

bool TOAuthProvider::UsesBrowser() const
{
    return SameText(Flow, "browser") || (Flow.empty() && DeviceEndpoint.empty() && !AuthorizationEndpoint.empty());
}

String ExplainProviderError(const String& Error)
{
    for (const TErrorWords& words : kErrorWords)
        if (Error == words.Code) return words.Words;
    return "the provider refused (" + Error + ")";
}

String DiscoverEndpoints(TOAuthProvider& Provider, const THttpsLimits& Limits)
{
    if (!Provider.TokenEndpoint.empty() || Provider.Issuer.empty()) return "";
    String issuer = Provider.Issuer;
    while (!issuer.empty() && issuer.back() == '/') issuer.pop_back();
    String why;
    for (const char* place : {"/.well-known/oauth-authorization-server", "/.well-known/openid-configuration"}) {
        const THttpsReply reply = HttpsGet(issuer + place, Limits);
        TJson meta;
        if (!reply.Failure.empty()) {
            why = reply.Failure;
        } else if (reply.Status != 200) {
            why = issuer + place + ": HTTP status " + std::to_string(reply.Status);
        } else if (!TJson::Parse(reply.Body, meta, why)) {
            why = issuer + place + ": " + why;
        } else if (meta["issuer"].Text() != issuer) {
            // RFC 8414 section 3.3: metadata naming another issuer is not this issuer's.
            why = issuer + place + ": the metadata names another issuer (" + meta["issuer"].Text() + ")";
        } else {
            Provider.AuthorizationEndpoint = meta["authorization_endpoint"].Text();
            Provider.DeviceEndpoint = meta["device_authorization_endpoint"].Text();
            Provider.TokenEndpoint = meta["token_endpoint"].Text();
            if (!Provider.TokenEndpoint.empty()) return "";
            why = issuer + place + ": the metadata names no token endpoint";
        }
    }
    return "cannot find the provider's endpoints: " + why;
}

TTokenAnswer TokenRefusal(const String& Error, const String& Explanation)
{
    TTokenAnswer answer;
    answer.Error = Error;
    answer.Explanation = Explanation;
    return answer;
}

TTokenAnswer ReadTokenAnswer(const THttpsReply& Reply, long long Now)
{
    TTokenAnswer answer;
    if (!Reply.Failure.empty()) {
        answer.Explanation = Reply.Failure;
        return answer;
    }
    TJson body;
    String why;
    if (!TJson::Parse(Reply.Body, body, why) || body.Kind() != TJson::jsonObject) {
        answer.Explanation = "the provider's answer (HTTP status " + std::to_string(Reply.Status) + ") is " +
                             (why.empty() ? "no JSON object" : why);
        return answer;
    }
    answer.Error = body["error"].Text();
    if (Reply.Status == 200 && answer.Error.empty() && !body["access_token"].Text().empty()) {
        answer.Granted = true;
        answer.Tokens.AccessToken = body["access_token"].Text();
        answer.Tokens.RefreshToken = body["refresh_token"].Text();
        answer.Tokens.Scope = body["scope"].Text();
        const long long lifetime = body["expires_in"].Integer(0);
        answer.Tokens.ExpiresAt = lifetime > 0 ? Now + lifetime : 0;
        return answer;
    }
    if (answer.Error.empty()) {
        answer.Explanation = "the provider gave no token (HTTP status " + std::to_string(Reply.Status) + ")";
        return answer;
    }
    answer.Explanation = ExplainProviderError(answer.Error);
    // The provider's own words help when its code is a general one; they never hold a token.
    const String& description = body["error_description"].Text();
    if (!description.empty()) answer.Explanation += " (the provider says: " + description.substr(0, 300) + ")";
    return answer;
}

TTokenAnswer RefreshTokens(const TOAuthProvider& Provider, const TOAuthTokens& Tokens, long long Now,
                           const THttpsLimits& Limits)
{
    TTokenAnswer answer;
    if (Tokens.RefreshToken.empty()) {
        answer.Error = "invalid_grant";
        answer.Explanation = "the provider gave no refresh token: sign in again: Get Token...";
        return answer;
    }
    TFormFields fields{{"grant_type", "refresh_token"}, {"refresh_token", Tokens.RefreshToken}, {"client_id", Provider.ClientId}};
    answer = ReadTokenAnswer(HttpsPostForm(Provider.TokenEndpoint, fields, Limits), Now);
    if (answer.Granted && answer.Tokens.RefreshToken.empty()) answer.Tokens.RefreshToken = Tokens.RefreshToken;
    return answer;
}

bool NeedsRefresh(const TOAuthTokens& Tokens, long long Now)
{
    return Tokens.ExpiresAt != 0 && Tokens.ExpiresAt - Now < kRefreshMargin;
}
