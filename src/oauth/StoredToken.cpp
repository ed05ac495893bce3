#include "oauth/StoredToken.h"

bool TokenForLogIn(TOAuthProvider Provider, const TTokenOwner& Owner, long long Now, String& Token, String& Why,
                   const THttpsLimits& Limits)
{
    const String whose = Owner.UserName + " at " + Owner.Host;
    TOAuthTokens tokens;
    if (!LoadTokens(Owner.Folder, Owner.Host, Owner.UserName, tokens, Why)) {
        if (Why.empty()) Why = "no token kept for " + whose + ": Get Token...";
        return false;
    }
    if (NeedsRefresh(tokens, Now)) {
        Why = DiscoverEndpoints(Provider, Limits);
        const TTokenAnswer answer = Why.empty() ? RefreshTokens(Provider, tokens, Now, Limits) : TTokenAnswer{};
        if (!answer.Granted) {
            Why = "the token for " + whose + " has expired and was not refreshed: " + (Why.empty() ? answer.Explanation : Why);
            return false;
        }
        tokens = answer.Tokens;
        // A token that cannot be kept still serves this log-in; the next one refreshes again.
        String unkept;
        StoreTokens(Owner.Folder, Owner.Host, Owner.UserName, tokens, unkept);
    }
    Token = tokens.AccessToken;
    return true;
}

TTokenAnswer GetTokenByDevice(const TOAuthProvider& Provider, const TTokenOwner& Owner, const TDeviceFlowHost& Host,
                              const THttpsLimits& Limits)
{
    TTokenAnswer answer = RunDeviceFlow(Provider, Host, Limits);
    String why;
    if (answer.Granted && !StoreTokens(Owner.Folder, Owner.Host, Owner.UserName, answer.Tokens, why)) {
        answer.Granted = false;
        answer.Explanation = "the token was granted but cannot be kept: " + why;
    }
    return answer;
}
