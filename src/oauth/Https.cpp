#include "oauth/Https.h"

#include <windows.h>
#include <winhttp.h>

#include <memory>

namespace {

struct TInternetCloser {
    void operator()(HINTERNET Handle) const { WinHttpCloseHandle(Handle); }
};
using TInternet = std::unique_ptr<void, TInternetCloser>;

std::wstring Wide(const String& Text)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0);
    std::wstring wide(length, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), wide.data(), length);
    return wide;
}

String Why(DWORD Error)
{
    switch (Error) {
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
        return "the provider's certificate is not trusted for its name, or TLS failed";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED: return "the provider's name is not known";
    case ERROR_WINHTTP_CANNOT_CONNECT: return "cannot connect to the provider";
    case ERROR_WINHTTP_TIMEOUT: return "the provider did not answer in time";
    case ERROR_WINHTTP_INVALID_URL:
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME: return "not an https:// address";
    default: return "the request failed (WinHTTP error " + std::to_string(Error) + ")";
    }
}

THttpsReply Failed(const String& Url, const String& Reason)
{
    THttpsReply reply;
    reply.Failure = Url + ": " + Reason;
    return reply;
}

THttpsReply Request(const String& Url, const wchar_t* Verb, const String& Body, const THttpsLimits& Limits)
{
    if (Url.compare(0, 8, "https://") != 0) return Failed(Url, Why(ERROR_WINHTTP_UNRECOGNIZED_SCHEME));
    std::wstring url = Wide(Url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) return Failed(Url, Why(ERROR_WINHTTP_INVALID_URL));
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    const std::wstring path = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                              std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);

    TInternet session(WinHttpOpen(L"Varnel Mail", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                  WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) return Failed(Url, Why(GetLastError()));
    const int step = static_cast<int>(Limits.StepMs);
    WinHttpSetTimeouts(session.get(), step, step, step, step);
    TInternet connection(WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
    if (!connection) return Failed(Url, Why(GetLastError()));
    TInternet request(WinHttpOpenRequest(connection.get(), Verb, path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                         WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
    if (!request) return Failed(Url, Why(GetLastError()));
    DWORD noRedirects = WINHTTP_DISABLE_REDIRECTS;
    WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &noRedirects, sizeof noRedirects);
    const wchar_t* headers = Body.empty() ? L"Accept: application/json\r\n"
                                          : L"Accept: application/json\r\nContent-Type: application/x-www-form-urlencoded\r\n";
    const ULONGLONG deadline = GetTickCount64() + Limits.TotalMs;
    if (!WinHttpSendRequest(request.get(), headers, static_cast<DWORD>(-1L), const_cast<char*>(Body.data()),
                            static_cast<DWORD>(Body.size()), static_cast<DWORD>(Body.size()), 0) ||
        !WinHttpReceiveResponse(request.get(), nullptr))
        return Failed(Url, Why(GetLastError()));

    THttpsReply reply;
    DWORD size = sizeof reply.Status;
    WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                        &reply.Status, &size, WINHTTP_NO_HEADER_INDEX);
    char buffer[16384];
    for (;;) {
        DWORD got = 0;
        if (!WinHttpReadData(request.get(), buffer, sizeof buffer, &got)) return Failed(Url, Why(GetLastError()));
        if (got == 0) break;
        if (reply.Body.size() + got > Limits.MaxBody)
            return Failed(Url, "the answer passes " + std::to_string(Limits.MaxBody) + " octets");
        reply.Body.append(buffer, got);
        if (GetTickCount64() > deadline)
            return Failed(Url, "the answer took longer than " + std::to_string(Limits.TotalMs / 1000) + " s");
    }
    return reply;
}

}  // namespace

String PercentEncode(const String& Text)
{
    static const char kHex[] = "0123456789ABCDEF";
    String out;
    for (unsigned char c : Text) {
        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                                c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

String PercentDecode(const String& Text)
{
    String out;
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == '+') {
            out += ' ';
        } else if (Text[i] == '%' && i + 2 < Text.size() && HexDigit(Text[i + 1]) >= 0 && HexDigit(Text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(Text[i + 1]) * 16 + HexDigit(Text[i + 2]));
            i += 2;
        } else {
            out += Text[i];
        }
    }
    return out;
}

String FormEncode(const TFormFields& Fields)
{
    String form;
    for (const auto& [name, value] : Fields) form += (form.empty() ? "" : "&") + PercentEncode(name) + "=" + PercentEncode(value);
    return form;
}

THttpsReply HttpsGet(const String& Url, const THttpsLimits& Limits) { return Request(Url, L"GET", "", Limits); }

THttpsReply HttpsPostForm(const String& Url, const TFormFields& Fields, const THttpsLimits& Limits)
{
    return Request(Url, L"POST", FormEncode(Fields), Limits);
}
