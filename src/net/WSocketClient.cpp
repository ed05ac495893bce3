// The client side: the conversions of Proto, Port and Addr, Connect, waiting for a state, and
// closing.
#include "net/WSocket.h"

#include <algorithm>
#include <cstring>

#include "classlib/Application.h"

namespace {

// The longest names the platform's databases are asked for. A longer one fails like an
// unknown one: cutting it down could make it a different name.
const size_t MaxNameLength = 31;
const size_t MaxHostLength = 256;

// Both directions, as Windows Sockets 2 names it SD_BOTH.
const int ShutdownBoth = 2;

bool BeginsWithDigit(const String& Text)
{
    return !Text.empty() && Text[0] >= '0' && Text[0] <= '9';
}

bool FitsName(const String& Name, size_t MaxLength)
{
    if (!Name.empty() && Name.size() <= MaxLength) return true;
    WSASetLastError(WSANO_DATA);  // what the platform answers for a name it does not know
    return false;
}

const protoent* FindProtocol(const String& Name)
{
    StartWinSock("wsock32.dll");
    return FitsName(Name, MaxNameLength) ? getprotobyname(Name.c_str()) : nullptr;
}

const servent* FindService(const String& Name, const String& Protocol)
{
    StartWinSock("wsock32.dll");
    if (!FitsName(Name, MaxNameLength)) return nullptr;
    if (Protocol.empty()) return getservbyname(Name.c_str(), nullptr);
    return FitsName(Protocol, MaxNameLength) ? getservbyname(Name.c_str(), Protocol.c_str()) : nullptr;
}

TSocketAddress IPv4Address(u_long Address)
{
    TSocketAddress a;
    auto& in = reinterpret_cast<sockaddr_in&>(a.Storage);
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = Address;
    a.Length = sizeof in;
    return a;
}

}  // namespace

std::vector<TSocketAddress> ResolveHost(const String& Text)
{
    String s = Trim(Text);
    StartWinSock("wsock32.dll");
    if (!s.empty() && s.size() <= MaxHostLength) {
        u_long address = inet_addr(s.c_str());
        if (address != INADDR_NONE || s == "255.255.255.255") return {IPv4Address(address)};
        std::vector<TSocketAddress> found;
        if (ResolveAddresses(s, found) == 0) return found;
    }
    throw ESocketException(Format("SetAddr: Cannot convert host address '%s'", {Text}));
}

void TCustomWSocket::SetProto(const String& Value)
{
    if (FHaveProto && Value == FTransportText) return;
    if (IsDesigning()) {
        FTransportText = Value;
        return;
    }
    if (FState != wsClosed) {
        ReportError("Cannot change Proto if not closed");
        return;
    }
    FTransportText = Value;
    String s = Trim(Value);
    if (s == "not found") return;
    FHaveProto = true;
    if (BeginsWithDigit(s)) {
        FTransportNumber = LeadingNumber(s);
    } else {
        const protoent* entry = FindProtocol(s);
        if (!entry) {
            FHaveProto = false;
            ReportSocketError("SetProto: Cannot convert protocol '" + s + "'");
            return;
        }
        FTransportNumber = entry->p_proto;
    }
    FSocketType = FTransportNumber == IPPROTO_UDP ? SOCK_DGRAM : SOCK_STREAM;
}

void TCustomWSocket::SetPort(const String& Value)
{
    if (FHavePort && Value == FServiceText) return;
    if (IsDesigning()) {
        FServiceText = Value;
        return;
    }
    if (FState != wsClosed) {
        ReportError("Cannot change Port if not closed");
        return;
    }
    FServiceText = Value;
    FHavePort = true;
    String s = Trim(Value);
    if (BeginsWithDigit(s)) {
        FSockAddr.sin_port = htons(static_cast<u_short>(LeadingNumber(s)));
        return;
    }
    const servent* entry = FindService(s, FTransportText);
    if (!entry) {
        FHavePort = false;
        ReportSocketError("SetPort: Cannot convert port '" + s + "'");
        return;
    }
    FSockAddr.sin_port = entry->s_port;
}

void TCustomWSocket::SetAddr(const String& Value)
{
    if (FHaveAddr && Value == FHostText) return;
    if (IsDesigning()) {
        FHostText = Value;
        return;
    }
    if (FState != wsClosed) {
        ReportError("Cannot change Addr if not closed");
        return;
    }
    FHostText = Value;
    FHaveAddr = false;
    SetResolvedAddr(Value, ResolveHost(Value));
}

void TCustomWSocket::SetResolvedAddr(const String& Name, const std::vector<TSocketAddress>& Addresses)
{
    if (FState != wsClosed) {
        ReportError("Cannot change Addr if not closed");
        return;
    }
    FHostText = Name;
    FAddresses = Addresses;
    // The IPv4 side (UDP, and the address as IPv4 programs read it) takes the first IPv4 one.
    FSockAddr.sin_addr.s_addr = INADDR_ANY;
    for (const TSocketAddress& a : FAddresses) {
        if (a.Family() != AF_INET) continue;
        FSockAddr.sin_addr = reinterpret_cast<const sockaddr_in&>(a.Storage).sin_addr;
        break;
    }
    FHaveAddr = !FAddresses.empty();
}

void TCustomWSocket::Connect()
{
    if (FSocketHandle != INVALID_SOCKET && FState != wsClosed) {
        ReportError("Connect: Socket already in use");
        return;
    }
    if (!FHavePort) {
        ReportError("Connect: No Port Specified");
        return;
    }
    if (!FHaveAddr) {
        ReportError("Connect: No IP Address Specified");
        return;
    }
    if (!FHaveProto) {
        ReportError("Connect: No Protocol Specified");
        return;
    }
    // UDP goes to the name's first IPv4 address (FSockAddr), wherever it stands among the others.
    const auto isIPv4 = [](const TSocketAddress& a) { return a.Family() == AF_INET; };
    if (FSocketType == SOCK_DGRAM && std::none_of(FAddresses.begin(), FAddresses.end(), isIPv4)) {
        ReportError("Connect: UDP takes IPv4 addresses only");
        return;
    }
    // Nothing of an earlier connection's TLS belongs to this one.
    SetTlsState(wsTlsNone);
    FTlsFacts = TTlsFacts();
    FConnectFailures.clear();
    FAttempt = 0;
    FConnectDeadline = GetTickCount() + static_cast<DWORD>(FConnectTimeout) * 1000;
    FAddressFamily = FSocketType == SOCK_STREAM ? FAddresses.front().Family() : AF_INET;
    FSocketHandle = socket(FAddressFamily, FSocketType, FTransportNumber);
    if (FSocketHandle == INVALID_SOCKET) {
        ReportSocketError("Connect (socket)");
        return;
    }
    MoveToState(wsOpened);
    if (FSocketType == SOCK_DGRAM) {
        BindAnyLocal();
        int32_t on = 1;
        if (FSockAddr.sin_addr.s_addr == INADDR_NONE
            && setsockopt(FSocketHandle, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on) != 0) {
            ReportSocketError("setsockopt(SO_BROADCAST)");
            return;
        }
    }
    if (!PrepareSocket()) return;
    if (FSocketType == SOCK_STREAM) {
        ConnectAttempt();
        return;
    }
    MoveToState(wsConnected);
    FireSessionConnected(0);
}

void TCustomWSocket::BindAnyLocal()
{
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    if (bind(FSocketHandle, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        ReportErrorFmt("winsock.bind failed, error #%d", {WSAGetLastError()});
        return;
    }
    int length = sizeof local;
    if (getsockname(FSocketHandle, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        ReportErrorFmt("winsock.getsockname failed, error #%d", {WSAGetLastError()});
}

bool TCustomWSocket::Wait(int Timeout, TSocketState WantedState)
{
    if (FState == WantedState) return true;
    if (!FMultiThreaded && !FWaitCtrl) {
        WSASetLastError(WSANO_DATA);
        ReportSocketError("TWSocket.Wait");
        return false;
    }
    FAwaitedState = WantedState;
    FAwaitOver = false;
    WaitUntil(Timeout, &TCustomWSocket::AwaitOver);
    FAwaitedState = wsInvalidState;
    return FState == WantedState;
}

void TCustomWSocket::Close()
{
    TearDown(true);
}

void TCustomWSocket::Abort()
{
    TearDown(false);
}

void TCustomWSocket::TearDown(bool Graceful)
{
    if (FSocketHandle == INVALID_SOCKET) {
        if (FState == wsClosed) return;
        ResetDefaults();
        MoveToState(wsClosed);
        return;
    }
    if (FState == wsClosed) return;
    if (Graceful && TlsActive()) {
        // The close_notify alert tells the server the session ended on purpose; best effort.
        const String notify = FTls->Shutdown();
        Transmit(notify.data(), static_cast<int>(notify.size()));
    }
    if (Graceful) ShutdownSocket(ShutdownBoth);
    int result = closesocket(FSocketHandle);
    while (result == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
        FLastError = WSAEWOULDBLOCK;
        Application->ProcessMessagesOrIdle(IdleMs, FMultiThreaded);
        result = closesocket(FSocketHandle);
    }
    int error = result == SOCKET_ERROR ? WSAGetLastError() : 0;
    FSocketHandle = INVALID_SOCKET;
    // Nothing of this connection may reach the next one.
    DropConnectionData();
    if (result == SOCKET_ERROR) {
        FLastError = error;
        WSASetLastError(error);
        ReportSocketError("Disconnect (closesocket)");
        return;
    }
    // Reset before the close is told: a handler that connects again keeps its new connection.
    const bool report = !IsDestroying() && !FCloseReported && OnSessionClosed;
    ResetDefaults();
    ++FConnectionsEnded;
    MoveToState(wsClosed);
    if (report) FireSessionClosed(0);
}

void TCustomWSocket::ShutdownSocket(int How)
{
    if (FSocketHandle != INVALID_SOCKET) shutdown(FSocketHandle, How);
}

void TCustomWSocket::WaitUntilClosed()
{
    while (FSocketHandle != INVALID_SOCKET && FState != wsClosed) {
        Application->ProcessMessages();
        u_long waiting = 0;
        if (!CountWaiting(waiting)) return;
        if (waiting > 0) {
            if (FLineMode) CollectLine();
            else FireDataAvailable(0);
        }
        // A receive of no bytes fails with "would block" on an open connection with nothing to
        // read, and with another error on a broken one. It succeeds when bytes have come since
        // the count or the peer has closed; the close notification then ends the loop.
        char none;
        if (recv(FSocketHandle, &none, 0, 0) == SOCKET_ERROR) {
            FLastError = WSAGetLastError();
            if (FLastError != WSAEWOULDBLOCK) return;
        }
        Application->ProcessMessagesOrIdle(IdleMs);
    }
}
