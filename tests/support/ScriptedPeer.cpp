#include "support/ScriptedPeer.h"

#include <windows.h>
#include <winsock.h>

#include <stdexcept>

#include "support/PumpUntil.h"

using namespace PeerScript;

namespace {

// How often blocked calls look at the stop flag.
const long PollMs = 20;

sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = inet_addr("127.0.0.1");
    address.sin_port = htons(port);
    return address;
}

// Whether `s` becomes readable (or writable) within one poll.
bool Ready(SOCKET s, bool write)
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval limit = {0, PollMs * 1000};
    return select(0, write ? nullptr : &set, write ? &set : nullptr, nullptr, &limit) > 0;
}

void StartWinSockForThisModule()
{
    WSADATA data;
    if (WSAStartup(0x0101, &data) != 0) throw std::runtime_error("TScriptedPeer: WSAStartup failed");
}

}  // namespace

TScriptedPeer::TScriptedPeer(std::vector<TStep> script, unsigned connections)
    : FScript(std::move(script)), FConnections(connections), FListener(INVALID_SOCKET), FConnection(INVALID_SOCKET)
{
    StartWinSockForThisModule();
    FListener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(0);
    int length = sizeof address;
    if (FListener == INVALID_SOCKET || bind(FListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || listen(FListener, 1) != 0 || getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (FListener != INVALID_SOCKET) closesocket(FListener);
        WSACleanup();
        throw std::runtime_error("TScriptedPeer: cannot listen on 127.0.0.1");
    }
    FPort = ntohs(address.sin_port);
    FThread = std::thread(&TScriptedPeer::Run, this);
}

TScriptedPeer::~TScriptedPeer()
{
    FStop = true;
    FThread.join();
    if (FConnection != INVALID_SOCKET) closesocket(FConnection);
    closesocket(FListener);
    WSACleanup();
}

bool TScriptedPeer::WaitDone(unsigned ms) const
{
    return PumpUntil([this] { return Done(); }, ms);
}

std::vector<std::string> TScriptedPeer::Received() const
{
    std::lock_guard<std::mutex> hold(FLock);
    return FReceived;
}

std::string TScriptedPeer::ReceivedBytes() const
{
    std::lock_guard<std::mutex> hold(FLock);
    return FReceivedBytes;
}

std::vector<std::string> TScriptedPeer::Failures() const
{
    std::lock_guard<std::mutex> hold(FLock);
    return FFailures;
}

void TScriptedPeer::Fail(const std::string& why)
{
    std::lock_guard<std::mutex> hold(FLock);
    FFailures.push_back(why);
}

void TScriptedPeer::Run()
{
    if (!FScript.empty() && FScript.front().Kind == TStep::kServeEach) {
        ServeEach(FScript.front().Sessions);
        FDone = true;
        return;
    }
    for (unsigned played = 1;; ++played) {
        if (!Accept()) break;
        for (const TStep& step : FScript)
            if (!Play(step)) break;
        if (played == FConnections) break;
        TakeRest();
        if (FConnection != INVALID_SOCKET) closesocket(FConnection);
        FConnection = INVALID_SOCKET;
    }
    FDone = true;
    TakeRest();
}

bool TScriptedPeer::Accept()
{
    while (!FStop) {
        if (!Ready(FListener, false)) continue;
        FConnection = accept(FListener, nullptr, nullptr);
        FAccepted = FConnection != INVALID_SOCKET;
        // Never blocked in a call, so that a stop is seen within a poll.
        u_long nonBlocking = 1;
        if (FAccepted) ioctlsocket(FConnection, FIONBIO, &nonBlocking);
        return FAccepted;
    }
    return false;
}

bool TScriptedPeer::Play(const TStep& step)
{
    switch (step.Kind) {
    case TStep::kSend:
        return SendAll(step.Text);
    case TStep::kPause:
        for (DWORD start = GetTickCount(); !FStop && GetTickCount() - start < static_cast<DWORD>(step.Count);)
            Sleep(5);
        return !FStop;
    case TStep::kHold:
        while (!FStop && !FReleased) Sleep(5);
        return !FStop;
    case TStep::kExpect: {
        std::string line;
        if (!TakeLine("'" + step.Text + "'", line)) return false;
        if (line == step.Text) return true;
        Fail("expected '" + step.Text + "', got '" + line + "'");
        return false;
    }
    case TStep::kAnswer: {
        std::string line;
        return TakeLine("a line to answer", line) && SendAll(step.Answer(line));
    }
    case TStep::kReceive:
        while (FPending.size() < static_cast<size_t>(step.Count)) {
            if (!ReceiveSome()) {
                Fail("the connection ended after " + std::to_string(FPending.size()) + " of "
                     + std::to_string(step.Count) + " bytes");
                return false;
            }
        }
        {
            std::lock_guard<std::mutex> hold(FLock);
            FReceivedBytes += FPending.substr(0, step.Count);
        }
        FPending.erase(0, step.Count);
        return true;
    case TStep::kServe:
        return ServeBatches(step.Batch);
    case TStep::kServeEach:  // Run serves it, as the whole script
        Fail("ServeEach is a script of its own");
        return false;
    case TStep::kReceiveOnce: {
        if (!FPending.empty()) {
            Fail("expected one receive of '" + step.Text + "', but '" + FPending + "' came before it");
            return false;
        }
        if (!ReceiveSome()) {
            Fail("the connection ended while expecting one receive of '" + step.Text + "'");
            return false;
        }
        const std::string got = std::move(FPending);
        FPending.clear();
        {
            std::lock_guard<std::mutex> hold(FLock);
            FReceivedBytes += got;
        }
        if (got == step.Text) return true;
        Fail("expected one receive of '" + step.Text + "', got '" + got + "'");
        return false;
    }
    case TStep::kClose:
        shutdown(FConnection, 1);  // FIN
        TakeRest();
        closesocket(FConnection);
        FConnection = INVALID_SOCKET;
        return true;
    case TStep::kReset: {
        linger abortive = {1, 0};
        setsockopt(FConnection, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abortive), sizeof abortive);
        closesocket(FConnection);
        FConnection = INVALID_SOCKET;
        return true;
    }
    }
    return false;
}

std::vector<std::string> TScriptedPeer::TakeLines(std::string& Pending)
{
    std::vector<std::string> batch;
    for (size_t end; (end = Pending.find('\n')) != std::string::npos;) {
        batch.push_back(Pending.substr(0, end > 0 && Pending[end - 1] == '\r' ? end - 1 : end));
        Pending.erase(0, end + 1);
    }
    std::lock_guard<std::mutex> hold(FLock);
    FReceived.insert(FReceived.end(), batch.begin(), batch.end());
    return batch;
}

bool TScriptedPeer::ServeBatches(const TBatchAnswer& answer)
{
    if (!SendAll(answer({}))) return false;
    for (;;) {
        const std::vector<std::string> batch = TakeLines(FPending);
        if (batch.empty()) {
            if (!ReceiveSome()) return true;  // the client has closed
            continue;
        }
        if (!SendAll(answer(batch))) return false;
    }
}

void TScriptedPeer::ServeEach(const std::function<TBatchAnswer()>& session)
{
    struct TOpen {
        SOCKET Socket;
        std::string Pending;
        TBatchAnswer Answer;
    };
    std::vector<TOpen> open;
    while (!FStop) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(FListener, &readable);
        for (const TOpen& connection : open) FD_SET(connection.Socket, &readable);
        timeval limit = {0, PollMs * 1000};
        if (select(0, &readable, nullptr, nullptr, &limit) <= 0) continue;
        // The open connections first: a client that drops one and opens the next finds the
        // first one ended, as a server would.
        for (auto it = open.begin(); it != open.end();) {
            if (FD_ISSET(it->Socket, &readable)) {
                char buffer[65536];
                const int n = recv(it->Socket, buffer, sizeof buffer, 0);
                if (n == 0 || (n == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK)) {
                    closesocket(it->Socket);
                    it = open.erase(it);
                    continue;
                }
                if (n > 0) it->Pending.append(buffer, n);
                const std::vector<std::string> batch = TakeLines(it->Pending);
                if (!batch.empty()) SendAllOn(it->Socket, it->Answer(batch));
            }
            ++it;
        }
        if (!FD_ISSET(FListener, &readable)) continue;
        const SOCKET accepted = accept(FListener, nullptr, nullptr);
        if (accepted == INVALID_SOCKET) continue;
        FAccepted = true;
        u_long nonBlocking = 1;
        ioctlsocket(accepted, FIONBIO, &nonBlocking);
        open.push_back({accepted, "", session()});
        SendAllOn(accepted, open.back().Answer({}));
    }
    for (const TOpen& connection : open) closesocket(connection.Socket);
}

bool TScriptedPeer::SendAllOn(uintptr_t connection, const std::string& bytes)
{
    for (size_t sent = 0; sent < bytes.size();) {
        if (!WaitReadyOn(connection, true)) return false;
        int n = send(connection, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) continue;
        if (n <= 0) {
            Fail("send failed with error " + std::to_string(WSAGetLastError()));
            return false;
        }
        sent += n;
    }
    return true;
}

bool TScriptedPeer::TakeLine(const std::string& what, std::string& line)
{
    size_t end;
    while ((end = FPending.find('\n')) == std::string::npos) {
        if (!ReceiveSome()) {
            Fail("the connection ended while expecting " + what + "; got '" + FPending + "'");
            return false;
        }
    }
    line = FPending.substr(0, end > 0 && FPending[end - 1] == '\r' ? end - 1 : end);
    FPending.erase(0, end + 1);
    std::lock_guard<std::mutex> hold(FLock);
    FReceived.push_back(line);
    return true;
}

bool TScriptedPeer::WaitReadyOn(uintptr_t connection, bool write)
{
    while (!FStop)
        if (Ready(connection, write)) return true;
    return false;
}

bool TScriptedPeer::ReceiveSome()
{
    char buffer[65536];
    for (;;) {
        if (FConnection == INVALID_SOCKET || !WaitReady(false)) return false;
        int n = recv(FConnection, buffer, sizeof buffer, 0);
        if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) continue;
        if (n <= 0) return false;
        FPending.append(buffer, n);
        return true;
    }
}

void TScriptedPeer::TakeRest()
{
    while (ReceiveSome()) {
    }
    std::lock_guard<std::mutex> hold(FLock);
    FReceivedBytes += FPending;
    FPending.clear();
}

uint16_t UnusedLoopbackPort()
{
    StartWinSockForThisModule();
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(0);
    int length = sizeof address;
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    closesocket(s);
    WSACleanup();
    return ntohs(address.sin_port);
}
