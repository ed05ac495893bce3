#include "oauth/CodeFlow.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "crypto/Digest.h"
#include "crypto/Encoding.h"
#include "net/WSocket.h"

namespace {

// A browser's request line and headers fit in far less; a bound on what a local peer may send.
constexpr size_t kMaxRequest = 16 * 1024;

// The query of a request line's target ("GET /?a=b&c=d HTTP/1.1") as names and values.
std::map<String, String> QueryOf(const String& RequestLine)
{
    std::map<String, String> fields;
    const auto start = RequestLine.find('?');
    const auto end = RequestLine.find(' ', start == String::npos ? 0 : start);
    if (start == String::npos || end == String::npos) return fields;
    const String query = RequestLine.substr(start + 1, end - start - 1);
    for (size_t at = 0; at <= query.size();) {
        const size_t amp = std::min(query.find('&', at), query.size());
        const String pair = query.substr(at, amp - at);
        const size_t equals = pair.find('=');
        if (equals != String::npos) fields[PercentDecode(pair.substr(0, equals))] = PercentDecode(pair.substr(equals + 1));
        at = amp + 1;
    }
    return fields;
}

// One connection to the redirect listener: collects the request head, answers with a page that
// tells the user to go back to the program, and hands over the request line.
class TRedirectConnection : public TWSocket {
public:
    using TWSocket::TWSocket;
    bool Done() const { return FDone; }
    const String& RequestLine() const { return FRequestLine; }

protected:
    bool FireDataAvailable(WORD) override
    {
        char buffer[4096];
        const int received = ReceiveData(buffer, sizeof buffer);
        if (received <= 0 || FDone) return true;
        FHead.append(buffer, received);
        const bool whole = FHead.find("\r\n\r\n") != String::npos;
        if (!whole && FHead.size() <= kMaxRequest) return true;
        FDone = true;
        FRequestLine = whole ? FHead.substr(0, FHead.find("\r\n")) : "";
        static const String page =
            "<!doctype html><title>Varnel Mail</title><p>Signed in: go back to Varnel Mail. This page may be closed.";
        SendStr("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\nContent-Length: " +
                std::to_string(page.size()) + "\r\n\r\n" + page);
        FlushSend();
        Close();
        return true;
    }

private:
    String FHead;
    String FRequestLine;
    bool FDone = false;
};

// Listens on 127.0.0.1 on a free port for the browser's return.
class TRedirectListener {
public:
    TRedirectListener()
    {
        FListener.SetProto("tcp");
        FListener.SetAddr("127.0.0.1");
        FListener.SetPort("0");
        FListener.OnSessionAvailable = TSessionAvailable::Of<&TRedirectListener::SessionAvailable>(this);
        FListener.Listen();
    }
    String RedirectUri() { return "http://127.0.0.1:" + FListener.GetLocalPort() + "/"; }
    // The first request line that came whole; "" while none.
    String RequestLine() const
    {
        for (const auto& connection : FConnections)
            if (connection->Done() && !connection->RequestLine().empty()) return connection->RequestLine();
        return "";
    }

private:
    void SessionAvailable(TObject*, WORD Error)
    {
        if (Error != 0) return;
        SOCKET accepted = FListener.Accept();
        if (accepted == INVALID_SOCKET) return;
        // A few at most: a browser may open a second connection for an icon.
        if (FConnections.size() >= 8) {
            closesocket(accepted);
            return;
        }
        FConnections.push_back(std::make_unique<TRedirectConnection>(nullptr));
        FConnections.back()->Dup(accepted);
    }

    TWSocket FListener{nullptr};
    std::vector<std::unique_ptr<TRedirectConnection>> FConnections;
};

}  // namespace

String CodeChallengeS256(const String& Verifier) { return Crypto::Base64UrlEncode(Crypto::Hash(Crypto::hashSha256, Verifier)); }

void OpenInBrowser(const String& Url)
{
    ShellExecuteA(nullptr, "open", Url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

TTokenAnswer RunCodeFlow(TOAuthProvider Provider, const TCodeFlowHost& Host, const THttpsLimits& Limits)
{
    String why = DiscoverEndpoints(Provider, Limits);
    if (!why.empty()) return TokenRefusal("", why);
    if (Provider.AuthorizationEndpoint.empty()) return TokenRefusal("", "the provider names no authorization endpoint");
    const String verifier = Crypto::Base64UrlEncode(Crypto::RandomBytes(32));
    const String state = Crypto::Base64UrlEncode(Crypto::RandomBytes(16));
    if (verifier.empty() || state.empty()) return TokenRefusal("", "the platform gave no random bytes");
    TRedirectListener listener;
    const String redirectUri = listener.RedirectUri();
    TFormFields query{{"response_type", "code"},        {"client_id", Provider.ClientId},
                      {"redirect_uri", redirectUri},     {"state", state},
                      {"code_challenge", CodeChallengeS256(verifier)}, {"code_challenge_method", "S256"}};
    if (!Provider.Scope.empty()) query.emplace_back("scope", Provider.Scope);
    const char joint = Provider.AuthorizationEndpoint.find('?') == String::npos ? '?' : '&';
    Host.OpenBrowser(Provider.AuthorizationEndpoint + joint + FormEncode(query));

    const long long until = Host.Now() + kCodeFlowSeconds;
    while (listener.RequestLine().empty()) {
        if (Host.Now() >= until) return TokenRefusal("", "no answer from the browser within " + std::to_string(kCodeFlowSeconds / 60) + " min");
        if (!Host.Wait(1)) return TokenRefusal("", "cancelled");
    }
    std::map<String, String> answer = QueryOf(listener.RequestLine());
    // Whatever a page other than the provider's sent there is refused: only our state is ours.
    if (answer["state"] != state) return TokenRefusal("", "the browser came back without this sign-in's state: refused");
    if (!answer["error"].empty()) return TokenRefusal(answer["error"], ExplainProviderError(answer["error"]));
    if (answer["code"].empty()) return TokenRefusal("", "the browser came back without a code");
    TFormFields exchange{{"grant_type", "authorization_code"}, {"code", answer["code"]}, {"redirect_uri", redirectUri},
                         {"client_id", Provider.ClientId},     {"code_verifier", verifier}};
    return ReadTokenAnswer(HttpsPostForm(Provider.TokenEndpoint, exchange, Limits), Host.Now());
}
