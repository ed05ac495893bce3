// Where a host's tokens come from: the provider's endpoints, the user's own client registration
// and the scope, and what the provider's token endpoint answers.
#pragma once

#include "classlib/SysUtils.h"
#include "oauth/Https.h"

struct TOAuthProvider {
    String Issuer;  // its endpoints found by discovery (RFC 8414, OpenID Connect) when not given
    String AuthorizationEndpoint;
    String DeviceEndpoint;
    String TokenEndpoint;
    String ClientId;  // the user's own registration: none ships with the program
    String Scope;
    String Audience;  // what the mail server's tokens are issued for, when known: the doctor compares
    // How a person signs in: "browser" (the code flow), "device"; "": the device flow when the
    // provider has a device endpoint, the browser otherwise.
    String Flow;

    bool UsesBrowser() const;

    // Whether it names a client and a token endpoint, or an issuer to find one at.
    bool Configured() const { return !ClientId.empty() && (!Issuer.empty() || !TokenEndpoint.empty()); }
};

// The big providers' endpoints and POP3 scopes by name ("Google", "Microsoft", in any case): what
// Provider does not say already is filled in. False for another name.
bool ApplyOAuthPreset(const String& Name, TOAuthProvider& Provider);

// The provider with the endpoints it lacks filled in from its issuer's metadata; "" or why not.
String DiscoverEndpoints(TOAuthProvider& Provider, const THttpsLimits& Limits = {});

// What a token endpoint gave: tokens, or a refusal with the provider's error code.
struct TOAuthTokens {
    String AccessToken;
    String RefreshToken;
    long long ExpiresAt = 0;  // seconds since 1970 by the local clock; 0: the provider did not say
    String Scope;
};

struct TTokenAnswer {
    bool Granted = false;
    TOAuthTokens Tokens;
    String Error;        // the provider's error code (RFC 6749 section 5.2, RFC 8628 section 3.5)
    String Explanation;  // what went wrong, in plain words; never a token
};

// No tokens: Error (the provider's code, or "") and why in words.
TTokenAnswer TokenRefusal(const String& Error, const String& Explanation);

// Reads a token endpoint's answer. Now is the local clock's time, for the expiry.
TTokenAnswer ReadTokenAnswer(const THttpsReply& Reply, long long Now);

// A provider's error code in plain words, with what to do.
String ExplainProviderError(const String& Error);

// A new access token for Tokens' refresh token (RFC 6749 section 6); the refresh token stays when
// the provider sends no new one.
TTokenAnswer RefreshTokens(const TOAuthProvider& Provider, const TOAuthTokens& Tokens, long long Now,
                           const THttpsLimits& Limits = {});

// Whether the access token needs refreshing before a log-in: expired, or expiring within a minute.
bool NeedsRefresh(const TOAuthTokens& Tokens, long long Now);
