// The authorization code grant with PKCE (RFC 7636, S256) and a loopback redirect (RFC 8252),
// for providers that refuse the device flow for mail scopes: the platform's browser opens the
// provider's sign-in page; the provider sends the browser back to http://127.0.0.1:PORT/ on a
// free port where the socket component listens; the code that comes with the right state is
// exchanged for tokens with the verifier only this program knows.
#pragma once

#include <functional>

#include "oauth/OAuthProvider.h"

struct TCodeFlowHost {
    // Opens the address in the user's browser (the platform's: ShellExecute by default).
    std::function<void(const String& Url)> OpenBrowser;
    // Waits about Seconds with the messages flowing; false when the user cancelled.
    std::function<bool(long long Seconds)> Wait;
    std::function<long long()> Now;
};

// How long the user may take to sign in.
constexpr long long kCodeFlowSeconds = 300;

// Opens Url with the platform's handler for it: the user's browser.
void OpenInBrowser(const String& Url);

// The whole flow; a refusal's Explanation says why (the provider's error, another state, the
// time out, a cancel).
TTokenAnswer RunCodeFlow(TOAuthProvider Provider, const TCodeFlowHost& Host, const THttpsLimits& Limits = {});

// "S256" of RFC 7636 section 4.2: base64url of the verifier's SHA-256, without padding.
String CodeChallengeS256(const String& Verifier);
