// The server side (Listen, Accept, Dup), and the address and time-value queries.
#include "net/WSocket.h"

namespace {

// Connections the platform holds for Accept.
const int ListenBacklog = 5;

}  // namespace

int TCustomWSocket::Listen()
{
    auto refuse = [this](const char* what) {
        WSASetLastError(WSAEINVAL);
        ReportSocketError(what);
        return -1;
    };
    // A second handle would overwrite the one held, which nobody could close any more.
    if (FSocketHandle != INVALID_SOCKET) return refuse("listen: socket already in use");
    if (!FHavePort) return refuse("listen: port not assigned");
    if (!FHaveProto) return refuse("listen: protocol not assigned");
    if (!FHaveAddr) return refuse("listen: address not assigned");
    FSocketHandle = socket(FAddressFamily, FSocketType, FTransportNumber);
    if (FSocketHandle == INVALID_SOCKET) {
        ReportSocketError("socket");
        return -1;
    }
    if (bind(FSocketHandle, reinterpret_cast<const sockaddr*>(&FSockAddr), sizeof FSockAddr) != 0) {
        // The handle goes before the report, which may raise.
        int error = WSAGetLastError();
        closesocket(FSocketHandle);
        FSocketHandle = INVALID_SOCKET;
        WSASetLastError(error);
        ReportSocketError("Bind");
        return -1;
    }
    MoveToState(wsBound);
    if (FSocketType == SOCK_DGRAM) {
        MoveToState(wsListening);
        MoveToState(wsConnected);
        FireSessionConnected(0);
    } else if (listen(FSocketHandle, ListenBacklog) == 0) {
        MoveToState(wsListening);
    } else {
        ReportSocketError("Listen");
        return -1;
    }
    if (WSAAsyncSelect(FSocketHandle, FWindow->Handle(), WM_SOCKET_EVENT, FD_READ | FD_WRITE | FD_ACCEPT | FD_CLOSE) == 0)
        return 0;
    ReportSocketError("WSAASyncSelect");
    return -1;
}

SOCKET TCustomWSocket::Accept()
{
    if (FState != wsListening) {
        WSASetLastError(WSAEINVAL);
        ReportSocketError("not a listening socket");
        return INVALID_SOCKET;
    }
    int length = sizeof FSockAddr;
    FAcceptedHandle = accept(FSocketHandle, reinterpret_cast<sockaddr*>(&FSockAddr), &length);
    if (FAcceptedHandle == INVALID_SOCKET) {
        ReportSocketError("Accept");
        return INVALID_SOCKET;
    }
    return FAcceptedHandle;
}

void TCustomWSocket::Dup(SOCKET NewHandle)
{
    if (NewHandle == 0 || NewHandle == INVALID_SOCKET) {
        WSASetLastError(WSAEINVAL);
        ReportSocketError("Dup");
        return;
    }
    if (FState != wsClosed) {
        int result = closesocket(FSocketHandle);
        FSocketHandle = INVALID_SOCKET;
        DropConnectionData();
        if (result == SOCKET_ERROR) {
            ReportSocketError("Dup (closesocket)");
            return;
        }
        MoveToState(wsClosed);
    }
    FSocketHandle = NewHandle;
    if (WSAAsyncSelect(NewHandle, FWindow->Handle(), WM_SOCKET_EVENT, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE) != 0) {
        ReportSocketError("WSAAsyncSelect");
        return;
    }
    MoveToState(wsConnected);
}

String TCustomWSocket::GetPeerName()
{
    if (FState != wsConnected) return "error";
    sockaddr_in peer = {};
    int length = sizeof peer;
    if (getpeername(FSocketHandle, reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
        ReportSocketError("GetPeerName");
        return "error";
    }
    return inet_ntoa(peer.sin_addr);
}

int TCustomWSocket::GetPeerSockAddr(sockaddr_in& Name, int NameLen)
{
    if (FState != wsConnected) return -1;
    return getpeername(FSocketHandle, reinterpret_cast<sockaddr*>(&Name), &NameLen);
}

String TCustomWSocket::GetLocalPort()
{
    if (FState != wsBound && FState != wsConnected && FState != wsListening) return "error";
    sockaddr_in local = {};
    int length = sizeof local;
    if (getsockname(FSocketHandle, reinterpret_cast<sockaddr*>(&local), &length) != 0) return "error";
    return Format("%d", {ntohs(local.sin_port)});
}

int TCustomWSocket::GetLocalSockAddr(sockaddr_in& Name, int& NameLen)
{
    return getsockname(FSocketHandle, reinterpret_cast<sockaddr*>(&Name), &NameLen);
}

bool TCustomWSocket::TimevalIsSet(timeval& T)
{
    return T.tv_sec != 0 || T.tv_usec != 0;
}

void TCustomWSocket::TimevalClear(timeval& T)
{
    T.tv_sec = 0;
    T.tv_usec = 0;
}

bool TCustomWSocket::TimevalCompare(timeval& A, timeval& B, bool IsEqual)
{
    bool equal = A.tv_sec == B.tv_sec && A.tv_usec == B.tv_usec;
    return IsEqual ? equal : !equal;
}
