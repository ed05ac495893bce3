// The tests' OAuth provider (tests/support/oauth-provider), which scripts/pop3-server runs beside
// Dovecot: its issuer, its test hooks, and tokens minted without a flow.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>
#include <winhttp.h>

#include <functional>
#include <string>
#include <thread>

#include "classlib/Json.h"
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

// The provider's issuer and the test Dovecot's port; a fatal failure when either is missing.
inline void FindOAuthServers(std::string& issuer, int& port)
{
    std::string why;
    issuer = OAuthIssuer(&why);
    ASSERT_NE(issuer, "") << why;
    port = Pop3ServerPort(&why);
    ASSERT_NE(port, 0) << why;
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

inline std::wstring Wide(const std::string& Text) { return std::wstring(Text.begin(), Text.end()); }

// One GET as a browser makes it, redirects not followed: the status, and the Location header.
inline DWORD BrowserGet(const std::string& Url, std::string& Location)
{
    const std::wstring url = Wide(Url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) return 0;
    HINTERNET session = WinHttpOpen(L"test browser", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0);
    HINTERNET connection = WinHttpConnect(session, std::wstring(parts.lpszHostName, parts.dwHostNameLength).c_str(), parts.nPort, 0);
    const std::wstring path = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) + std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    HINTERNET request = WinHttpOpenRequest(connection, L"GET", path.c_str(), nullptr, nullptr, nullptr,
                                           parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0);
    DWORD noRedirects = WINHTTP_DISABLE_REDIRECTS, status = 0, size = sizeof status;
    WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &noRedirects, sizeof noRedirects);
    if (WinHttpSendRequest(request, nullptr, 0, nullptr, 0, 0, 0) && WinHttpReceiveResponse(request, nullptr)) {
        WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, nullptr, &status, &size, nullptr);
        wchar_t location[4096] = {};
        DWORD bytes = sizeof location;
        if (WinHttpQueryHeaders(request, WINHTTP_QUERY_LOCATION, nullptr, location, &bytes, nullptr))
            Location.assign(location, location + bytes / sizeof(wchar_t));
    }
    for (HINTERNET handle : {request, connection, session}) WinHttpCloseHandle(handle);
    return status;
}

// The browser of the browser flow, on a thread of its own: the provider's page signs the user
// in at once (login_hint) and sends it back to the program's loopback address, where it goes;
// Tamper may change the first address, as another page could. The address it was sent back to
// goes to *Location.
inline std::thread Browse(const std::string& Url, const char* User, std::function<std::string(std::string)> Tamper,
                          std::string* Location)
{
    return std::thread([=] {
        if (BrowserGet(Tamper(Url + "&login_hint=" + User), *Location) != 302) return;
        std::string ignored;
        BrowserGet(*Location, ignored);
    });
}
