// The device authorization grant (RFC 8628): the provider gives a code that the user enters at
// an address in any browser; meanwhile the program asks the token endpoint, at the provider's
// interval, whether the user has approved.
#pragma once

#include <functional>

#include "oauth/OAuthProvider.h"

struct TDeviceCode {
    String DeviceCode;  // a secret: never shown
    String UserCode;
    String VerificationUri;
    String VerificationUriComplete;  // with the code in it, where the provider gives one
    long long ExpiresAt = 0;         // local clock
    long long Interval = 5;          // seconds between questions
};

// The code, or false with why in Why.
bool StartDeviceAuthorization(const TOAuthProvider& Provider, long long Now, TDeviceCode& Code, String& Why,
                              const THttpsLimits& Limits = {});

// One question to the token endpoint. authorization_pending and slow_down leave Granted false and
// name themselves in Error; slow_down adds 5 s to Code's interval for every later question.
TTokenAnswer PollDeviceToken(const TOAuthProvider& Provider, TDeviceCode& Code, long long Now,
                             const THttpsLimits& Limits = {});

// What the flow needs from whoever runs it: show the code, wait, tell the time.
struct TDeviceFlowHost {
    std::function<void(const TDeviceCode&)> Show;
    // Waits Seconds; false when the user cancelled.
    std::function<bool(long long Seconds)> Wait;
    std::function<long long()> Now;
};

// The whole flow: discovery when needed, the code shown, questions until the user approves, the
// provider refuses, the code expires or the user cancels. A refusal's Explanation says which.
TTokenAnswer RunDeviceFlow(TOAuthProvider Provider, const TDeviceFlowHost& Host, const THttpsLimits& Limits = {});
