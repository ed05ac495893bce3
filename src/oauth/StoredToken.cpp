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

namespace {

// A granted answer's tokens kept for Owner; an answer that cannot be kept is no grant.
TTokenAnswer Kept(TTokenAnswer Answer, const TTokenOwner& Owner)
{
    String why;
    if (Answer.Granted && !StoreTokens(Owner.Folder, Owner.Host, Owner.UserName, Answer.Tokens, why)) {
        Answer.Granted = false;
        Answer.Explanation = "the token was granted but cannot be kept: " + why;
    }
    return Answer;
}

}  // namespace

TTokenAnswer GetTokenByDevice(const TOAuthProvider& Provider, const TTokenOwner& Owner, const TDeviceFlowHost& Host,
                              const THttpsLimits& Limits)
{
    return Kept(RunDeviceFlow(Provider, Host, Limits), Owner);
}

TTokenAnswer GetTokenByBrowser(const TOAuthProvider& Provider, const TTokenOwner& Owner, const TCodeFlowHost& Host,
                               const THttpsLimits& Limits)
{
    return Kept(RunCodeFlow(Provider, Host, Limits), Owner);
}
