// HTTPS requests to an OAuth provider through the platform's HTTP client (WinHTTP), its
// certificate checks on: the machine's trusted roots decide, as for any program of the user's.
// Measured under Wine 8: WinHTTP refuses a loopback server whose root is not trusted
// (ERROR_WINHTTP_SECURE_CHANNEL_ERROR) and accepts it once the root is in the machine's "Root"
// store; a server named by its address is refused, as Wine matches DNS names only.
#pragma once

#include <utility>
#include <vector>

#include "classlib/SysUtils.h"

// What the provider answered: its status and body, or why there is no answer.
struct THttpsReply {
    unsigned long Status = 0;
    String Body;
    String Failure;  // "" when an answer came
};

// What an answer may take at most: a provider's reply is a few kilobytes.
struct THttpsLimits {
    size_t MaxBody = 256 * 1024;
    unsigned long StepMs = 15000;   // each step: look-up, connect, send, each wait for data
    unsigned long TotalMs = 30000;  // the whole answer, so that a server that drips cannot hold us
};

using TFormFields = std::vector<std::pair<String, String>>;

// "a=b&c=d", each part percent-encoded as application/x-www-form-urlencoded wants.
String FormEncode(const TFormFields& Fields);
String PercentEncode(const String& Text);
// "%41" and "+" back to "A" and " "; anything else as it is.
String PercentDecode(const String& Text);

// Only https:// URLs; redirects are not followed (a token request is never sent elsewhere).
THttpsReply HttpsGet(const String& Url, const THttpsLimits& Limits = {});
THttpsReply HttpsPostForm(const String& Url, const TFormFields& Fields, const THttpsLimits& Limits = {});
