// The token a log-in uses: the one kept for the user at the host, refreshed first when it has
// expired or is about to; and a new one got by the device flow and kept.
#pragma once

#include "oauth/CodeFlow.h"
#include "oauth/DeviceFlow.h"
#include "oauth/TokenStore.h"

// The place a token is kept, and whose it is.
struct TTokenOwner {
    String Folder;
    String Host;
    String UserName;
};

// False, with why in words and what to do, when there is no token kept or it cannot be refreshed.
bool TokenForLogIn(TOAuthProvider Provider, const TTokenOwner& Owner, long long Now, String& Token, String& Why,
                   const THttpsLimits& Limits = {});

// The device flow run for Owner, its tokens kept when granted. A refusal's Explanation says why.
TTokenAnswer GetTokenByDevice(const TOAuthProvider& Provider, const TTokenOwner& Owner, const TDeviceFlowHost& Host,
                              const THttpsLimits& Limits = {});
// The same by the browser flow.
TTokenAnswer GetTokenByBrowser(const TOAuthProvider& Provider, const TTokenOwner& Owner, const TCodeFlowHost& Host,
                               const THttpsLimits& Limits = {});
