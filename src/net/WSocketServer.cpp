// The server side (Listen, Accept, Dup), and the address and time-value queries.
#include "net/WSocket.h"

#include <cstring>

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
    // A name with an IPv4 address listens there, as it always did; an IPv6 address or a name
    // for IPv6 alone listens on IPv6.
    const bool v6 = FSocketType == SOCK_STREAM && FSockAddr.sin_addr.s_addr == INADDR_ANY
                    && FAddresses.front().Family() == AF_INET6;
    if (v6) FAddressFamily = AF_INET6;
    FSocketHandle = socket(FAddressFamily, FSocketType, FTransportNumber);
    if (FSocketHandle == INVALID_SOCKET) {
        ReportSocketError("socket");
        return -1;
    }
    TSocketAddress local;
    if (v6) {
        local = FAddresses.front();
        local.SetPort(FSockAddr.sin_port);
        // "::" listens on both families; any other IPv6 address on IPv6 alone.
        DWORD v6Only = IN6_IS_ADDR_UNSPECIFIED(&reinterpret_cast<const sockaddr_in6&>(local.Storage).sin6_addr) ? 0 : 1;
        setsockopt(FSocketHandle, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&v6Only), sizeof v6Only);
    } else {
        std::memcpy(&local.Storage, &FSockAddr, sizeof FSockAddr);
        local.Length = sizeof FSockAddr;
    }
    if (bind(FSocketHandle, local.Get(), local.Length) != 0) {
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
    TSocketAddress peer;
    peer.Length = sizeof peer.Storage;
    FAcceptedHandle = accept(FSocketHandle, peer.Get(), &peer.Length);
    if (FAcceptedHandle == INVALID_SOCKET) {
        ReportSocketError("Accept");
        return INVALID_SOCKET;
    }
    if (peer.Family() == AF_INET) FSockAddr = reinterpret_cast<const sockaddr_in&>(peer.Storage);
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
    TSocketAddress peer;
    peer.Length = sizeof peer.Storage;
    if (getpeername(FSocketHandle, peer.Get(), &peer.Length) != 0) {
        ReportSocketError("GetPeerName");
        return "error";
    }
    return peer.Text();
}

int TCustomWSocket::GetPeerSockAddr(sockaddr_in& Name, int NameLen)
{
    if (FState != wsConnected) return -1;
    return getpeername(FSocketHandle, reinterpret_cast<sockaddr*>(&Name), &NameLen);
}

String TCustomWSocket::GetLocalPort()
{
    if (FState != wsBound && FState != wsConnected && FState != wsListening) return "error";
    // Both families keep the port in the same place.
    TSocketAddress local;
    local.Length = sizeof local.Storage;
    if (getsockname(FSocketHandle, local.Get(), &local.Length) != 0) return "error";
    return Format("%d", {ntohs(reinterpret_cast<const sockaddr_in&>(local.Storage).sin_port)});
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
