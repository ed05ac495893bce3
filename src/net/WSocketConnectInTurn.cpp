// Connecting to a name's addresses in turn, as dual-stack clients do: an address that refuses,
// or does not answer within its share of the time, gives way to the next one.
#include "net/WSocket.h"

#include <algorithm>

namespace {

const UINT_PTR AttemptTimer = 2;

}  // namespace

bool TCustomWSocket::PrepareSocket()
{
    auto setOption = [this](int option, const void* value, int size, const char* name) {
        if (setsockopt(FSocketHandle, SOL_SOCKET, option, static_cast<const char*>(value), size) == 0) return true;
        ReportSocketError(name);
        return false;
    };
    if (FSocketType == SOCK_STREAM) {
        linger hardClose = {1, 0};
        int32_t on = -1;
        if (!setOption(SO_LINGER, &hardClose, sizeof hardClose, "setsockopt(SO_LINGER)")) return false;
        if (!setOption(SO_KEEPALIVE, &on, sizeof on, "setsockopt(SO_KEEPALIVE)")) return false;
        if (!setOption(SO_REUSEADDR, &on, sizeof on, "setsockopt(SO_REUSEADDR)")) return false;
    }
    if (WSAAsyncSelect(FSocketHandle, FWindow->Handle(), WM_SOCKET_EVENT,
                       FD_READ | FD_WRITE | FD_ACCEPT | FD_CONNECT | FD_CLOSE)
        != 0) {
        ReportSocketError("WSAAsyncSelect");
        return false;
    }
    return true;
}

void TCustomWSocket::ConnectAttempt()
{
    KillTimer(FWindow->Handle(), AttemptTimer);
    TSocketAddress to = FAddresses[FAttempt];
    to.SetPort(FSockAddr.sin_port);
    if (connect(FSocketHandle, to.Get(), to.Length) == 0 || WSAGetLastError() == WSAEWOULDBLOCK) {
        if (FState != wsConnecting) MoveToState(wsConnecting);
        const size_t left = FAddresses.size() - FAttempt;
        if (FConnectTimeout > 0 && left > 1) {
            const long rest = static_cast<long>(FConnectDeadline - GetTickCount());
            SetTimer(FWindow->Handle(), AttemptTimer, static_cast<UINT>(std::max(rest, 0L) / left + 1), nullptr);
        }
        return;
    }
    const int error = WSAGetLastError();
    if (TryNextAddress(WinSockErrorText(error))) return;
    FLastError = error;
    WSASetLastError(error);
    ReportSocketError("Connect");
}

bool TCustomWSocket::TryNextAddress(const String& Why)
{
    KillTimer(FWindow->Handle(), AttemptTimer);
    FConnectFailures.push_back(FAddresses[FAttempt].Text() + ": " + Why);
    if (FAttempt + 1 >= FAddresses.size()) return false;
    // The new socket is made before the old one goes, so that it cannot get the old handle
    // value and with it the old socket's notifications still queued.
    SOCKET next = socket(FAddresses[FAttempt + 1].Family(), FSocketType, FTransportNumber);
    if (next == INVALID_SOCKET) return false;
    closesocket(FSocketHandle);
    FSocketHandle = next;
    FReadBeforeConnect = false;
    ++FAttempt;
    if (PrepareSocket()) ConnectAttempt();
    return true;
}

void TCustomWSocket::HandleTimer(WPARAM Timer)
{
    if (Timer != AttemptTimer) {
        HandleReadNotice();
        return;
    }
    KillTimer(FWindow->Handle(), AttemptTimer);
    if (FState == wsConnecting && FTlsState != wsTlsHandshaking) TryNextAddress("no answer in its share of the time");
}

String TCustomWSocket::ConnectFailures() const
{
    String text;
    for (const String& failure : FConnectFailures) text += (text.empty() ? "" : "; ") + failure;
    if (FState == wsConnecting && FAttempt < FAddresses.size())
        text += (text.empty() ? "" : "; ") + FAddresses[FAttempt].Text() + ": no answer";
    return text;
}
