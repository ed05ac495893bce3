// The token doctor: when a token log-in fails, why, as far as the token itself can tell. A JWT's
// claims are read (never its signature checked, never the token shown); an opaque token tells
// nothing, and only the server's answer can.
#pragma once

#include <vector>

#include "classlib/SysUtils.h"

// What the log-in expected of its token.
struct TTokenExpectation {
    String Issuer;    // the host's provider; "" when not known
    String Audience;  // "" when the settings name none
    String Scope;     // the scopes asked for; those that grant mail must be in the token
    String UserName;
    long long Now = 0;  // the local clock, seconds since 1970
};

// The JWT's claims the doctor reads; Strings() of "aud", and of "scope" or "scp".
struct TTokenClaims {
    String Issuer;
    std::vector<String> Audiences;
    std::vector<String> Scopes;
    String Subject;
    std::vector<String> UserNames;  // preferred_username, email, upn, unique_name
    long long ExpiresAt = 0;        // 0: no "exp"
};

// False unless Token is a JWT (three base64url parts, a JSON header and a JSON object of claims).
bool ReadTokenClaims(const String& Token, TTokenClaims& Claims);

// The doctor's findings, each a line for the transcript: the claims, then each problem
// (expired, another audience, a scope missing, another user, another issuer).
std::vector<String> DiagnoseToken(const String& Token, const TTokenExpectation& Expected);
