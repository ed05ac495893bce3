// The component's core: WinSock start and stop, the hidden window and the dispatch of its
// notifications, the state machine, the events and the reporting of failures.
#include "net/WSocket.h"

#include "classlib/Application.h"
#include "classlib/Published.h"
#include "wait/Wait.h"

namespace {

// Windows Sockets 2.2: the first with IPv6 and getaddrinfo.
const WORD WinSockVersion = 0x0202;
const char* const SocketWindowClass = "XSocketWindowClass";

bool WinSockIsStarted = false;
int InstanceCount = 0;
WSADATA WinSockData;

}  // namespace

bool StartWinSock(const String& LibraryName)
{
    if (WinSockIsStarted) return true;
    int error = WSAStartup(WinSockVersion, &WinSockData);
    if (error != 0) throw ESocketException(Format("%s: WSAStartup error #%d", {LibraryName, error}));
    WinSockIsStarted = true;
    return true;
}

bool WinSockStarted()
{
    return WinSockIsStarted;
}

int SocketInstanceCount()
{
    return InstanceCount;
}

const TPropList& TWSocket::Published()
{
    static const TIdentMap stateNames{"wsInvalidState", "wsOpened",    "wsBound",     "wsConnecting",
                                      "wsConnected",    "wsAccepting", "wsListening", "wsClosed"};
    static const TPropList list(TCustomWSocket::Published(), {
        Property("Addr", &TWSocket::Addr, &TWSocket::SetAddr),
        Property("Port", &TWSocket::Port, &TWSocket::SetPort),
        Property("Proto", &TWSocket::Proto, &TWSocket::SetProto),
        Property("DnsResult", &TWSocket::DnsResult),
        Property("DnsResultList", &TWSocket::DnsResultList),
        Property("State", &TWSocket::State, stateNames),
        Property("ReadCount", &TWSocket::ReadCount),
        Property("RcvdCount", &TWSocket::RcvdCount),
        Property("LastError", &TWSocket::LastError),
        Property("MultiThreaded", &TWSocket::MultiThreaded, &TWSocket::SetMultiThreaded),
        Property("OnDataAvailable", &TWSocket::OnDataAvailable),
        Property("OnDataSent", &TWSocket::OnDataSent),
        Property("OnSessionClosed", &TWSocket::OnSessionClosed),
        Property("OnSessionAvailable", &TWSocket::OnSessionAvailable),
        Property("OnSessionConnected", &TWSocket::OnSessionConnected),
        Property("OnChangeState", &TWSocket::OnChangeState),
        Property("OnLineTooLong", &TWSocket::OnLineTooLong),
        Property("OnDnsLookupDone", &TWSocket::OnDnsLookupDone),
        Property("OnError", &TWSocket::OnError),
        Property("WaitCtrl", &TWSocket::WaitCtrl, &TWSocket::SetWaitCtrl),
        Property("FlushTimeout", &TWSocket::FlushTimeout, &TWSocket::SetFlushTimeout),
        Property("SendFlags", &TWSocket::SendFlags, &TWSocket::SetSendFlags, {"wsSendNormal", "wsSendUrgent"}),
    });
    return list;
}

void RegisterNetComponents()
{
    RegisterComponentClass<TWSocket>("TWSocket");
}

TCustomWSocket::TCustomWSocket(TComponent* AOwner)
    : TComponent(AOwner), FDnsResultList(new TStringList)
{
    try {
        FWindow.reset(new TUtilWindow(this, TWndMethod::Of<&TCustomWSocket::DispatchSocketMessage>(this),
                                      SocketWindowClass));
    } catch (const EOutOfResources&) {
        throw ESocketException("Cannot create the socket's hidden window");
    }
    ResetDefaults();
    if (!IsDesigning()) StartWinSock("wsock32.dll");
    ++InstanceCount;
}

TCustomWSocket::~TCustomWSocket()
{
    Destroying();
    // A destructor cannot pass a failure on: it goes where every unhandled one goes.
    try {
        CancelLookup();
        if (FState != wsClosed) Close();
    } catch (...) {
        Application->HandleException(this);
    }
    --InstanceCount;
    if (!IsDesigning() && WinSockIsStarted && InstanceCount <= 0) {
        WSACleanup();
        WinSockIsStarted = false;
        InstanceCount = 0;
    }
    FBufferList.clear();
}

void TCustomWSocket::DispatchSocketMessage(TMessage& Record)
{
    switch (Record.Msg) {
    case WM_SOCKET_EVENT: HandleSelectEvent(Record); break;
    case WM_LOOKUP_DONE: HandleLookupDone(Record); break;
    case WM_TIMER: HandleTimer(Record.WParam); break;
    default: Record.Result = FWindow->Default(Record); return;
    }
    EndWaitIfDone();
}

void TCustomWSocket::HandleSelectEvent(TMessage& Record)
{
    if (static_cast<SOCKET>(Record.WParam) != FSocketHandle || FNotifyPaused) return;
    WORD events = WSAGETSELECTEVENT(Record.LParam);
    WORD error = WSAGETSELECTERROR(Record.LParam);
    // A refused address gives way to the next one, if there is one.
    if ((events & FD_CONNECT) && error != 0 && FState == wsConnecting && TryNextAddress(WinSockErrorText(error)))
        return;
    if (events & FD_CONNECT) {
        // Over TLS the connection is there once the handshake is done.
        if (error == 0 && FUseTls && FSocketType == SOCK_STREAM) {
            BeginTls();
        } else {
            MoveToState(wsConnected);
            FireSessionConnected(error);
            if (error != 0 && FState != wsClosed) Close();
        }
        if (FReadBeforeConnect && FSocketHandle != INVALID_SOCKET) PostSelectEvent(FD_READ, 0);
        FReadBeforeConnect = false;
    }
    // Under Wine a connection's first read notice can overtake its connect notice; its bytes
    // wait until the connection has been reported.
    if ((events & FD_READ) && FState == wsConnecting && FTlsState != wsTlsHandshaking) {
        FReadBeforeConnect = true;
        events &= ~FD_READ;
    }
    if (FTlsState == wsTlsHandshaking && (events & (FD_READ | FD_CLOSE))) {
        ContinueTlsHandshake();
        events &= ~(FD_READ | FD_CLOSE);
    }
    if (events & FD_READ) {
        FReadNoticeDue = false;
        HandleRead(error);
    }
    if (events & FD_WRITE) {
        FWriteNoticePosted = false;
        FSendBlocked = false;
        TryToSend();
        if (FAllSent && OnDataSent) FireDataSent(error);
    }
    if (events & FD_ACCEPT) FireSessionAvailable(error);
    if ((events & FD_CLOSE) && FState != wsConnecting) HandleClose(error);
}

void TCustomWSocket::HandleClose(WORD Error)
{
    const uint32_t ended = FConnectionsEnded;
    HandleRead(Error);
    // A reader that found the end of the connection has closed it, and reported that; a
    // handler may even have connected again since.
    if (FConnectionsEnded != ended || FState == wsClosed) return;
    // Like the platform, which holds a graceful close back until its unread bytes are taken,
    // the component holds it back while its own buffer or a finished line waits for a reader.
    if (Error == 0 && (!FReceived.Empty() || FLineReady)) {
        FCloseHeld = true;
        return;
    }
    PeerClosed(Error);
}

void TCustomWSocket::PeerClosed(WORD Error)
{
    const uint32_t ended = FConnectionsEnded;
    FCloseHeld = false;
    if (FLineMode) EndLine();
    if (OnSessionClosed && !FCloseReported) {
        FCloseReported = true;
        FireSessionClosed(Error);
    }
    if (FConnectionsEnded == ended && FState != wsClosed) Close();
}

void TCustomWSocket::HandleRead(WORD Error)
{
    for (;;) {
        FLastError = 0;
        try {
            if (FLineMode) CollectLine();
            else if (!FireDataAvailable(Error)) return;
            // A handler that began a TLS handshake leaves what follows to it.
            if (FLastError != 0 || FTlsState == wsTlsHandshaking) return;
            u_long waiting = 0;
            if (!CountWaiting(waiting)) {
                FLastError = WSAGetLastError();
                return;
            }
            if (waiting == 0) return;
        } catch (...) {
            return;
        }
    }
}

bool TCustomWSocket::CountWaiting(u_long& Count)
{
    if (!FReceived.Empty()) {
        Count = FReceived.Size();
        return true;
    }
    return ioctlsocket(FSocketHandle, FIONREAD, &Count) != SOCKET_ERROR;
}

void TCustomWSocket::PostSelectEvent(WORD Event, WORD Error)
{
    PostMessageA(FWindow->Handle(), WM_SOCKET_EVENT, FSocketHandle, WSAMAKESELECTREPLY(Event, Error));
}

void TCustomWSocket::MoveToState(TSocketState NewState)
{
    TSocketState oldState = FState;
    FState = NewState;
    // A wait for a connection also ends when the attempt fails.
    if (FAwaitedState == NewState || (FAwaitedState == wsConnected && NewState == wsClosed)) FAwaitOver = true;
    FireChangeState(oldState, NewState);
    EndWaitIfDone();
}

void TCustomWSocket::ResetDefaults()
{
    FSockAddr = {};
    FSockAddr.sin_family = AF_INET;
    FAddressFamily = AF_INET;
    FHavePort = false;
    FHaveAddr = false;
    FHaveProto = true;
    FTransportNumber = IPPROTO_TCP;
    FTransportText = "tcp";
    FSocketType = SOCK_STREAM;
    FSocketHandle = INVALID_SOCKET;
    FAllSent = true;
    FLineMode = false;
    FLineReady = false;
    FNotifyPaused = false;
    FReadCount = 0;
    FCloseReported = false;
    FFlushTimeout = DefaultFlushTimeout;
}

void TCustomWSocket::DropConnectionData()
{
    FBufferList.clear();
    FStagePos = FStageEnd = 0;
    FReceived.Clear();
    FTls.reset();
    // A failure stays to be read; the next connection starts afresh.
    if (FTlsState != wsTlsFailed) SetTlsState(wsTlsNone);
    FReadNoticeDue = false;
    FReadBeforeConnect = false;
    FWriteNoticePosted = false;
    FSendBlocked = false;
    FCloseHeld = false;
}

bool TCustomWSocket::FireDataAvailable(WORD Error)
{
    if (!OnDataAvailable) return false;
    OnDataAvailable(this, Error);
    return true;
}

void TCustomWSocket::FireSessionAvailable(WORD Error)
{
    if (OnSessionAvailable) OnSessionAvailable(this, Error);
}

void TCustomWSocket::FireSessionConnected(WORD Error)
{
    if (OnSessionConnected) OnSessionConnected(this, Error);
}

void TCustomWSocket::FireSessionClosed(WORD Error)
{
    if (OnSessionClosed) OnSessionClosed(this, Error);
}

void TCustomWSocket::FireDataSent(WORD Error)
{
    if (OnDataSent) OnDataSent(this, Error);
}

void TCustomWSocket::FireChangeState(TSocketState OldState, TSocketState NewState)
{
    if (OnChangeState) OnChangeState(this, OldState, NewState);
}

void TCustomWSocket::FireDnsLookupDone(WORD Error)
{
    if (OnDnsLookupDone) OnDnsLookupDone(this, Error);
}

void TCustomWSocket::FireError()
{
    if (OnError) OnError(this);
}

void TCustomWSocket::ReportError(const String& Msg)
{
    if (OnError) {
        FireError();
        return;
    }
    throw ESocketException(Msg);
}

void TCustomWSocket::ReportErrorFmt(const String& Fmt, std::initializer_list<TFormatArg> Args)
{
    if (OnError) {
        FireError();
        return;
    }
    throw ESocketException(Format(Fmt, Args));
}

void TCustomWSocket::ReportSocketError(const String& OperationName)
{
    int error = WSAGetLastError();
    String msg = Format("Error %d in function %s", {error, OperationName}) + "\r\n" + WinSockErrorText(error);
    if (error == WSAECONNRESET || error == WSAENOTCONN) {
        closesocket(FSocketHandle);
        FSocketHandle = INVALID_SOCKET;
        DropConnectionData();
        MoveToState(wsClosed);
    }
    ReportError(msg);
}

int TCustomWSocket::PauseNotifications()
{
    FNotifyPaused = true;
    return WSAAsyncSelect(FSocketHandle, FWindow->Handle(), 0, 0);
}

int TCustomWSocket::ResumeNotifications()
{
    FNotifyPaused = false;
    int result =
        WSAAsyncSelect(FSocketHandle, FWindow->Handle(), WM_SOCKET_EVENT, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE);
    // Re-arming makes the platform tell again of what the socket holds; what the paused
    // notifications told of the component's own buffer is told again here.
    FReadNoticeDue = false;
    FWriteNoticePosted = false;
    FSendBlocked = false;
    AnnounceReceived();
    return result;
}

bool TCustomWSocket::PumpMessages()
{
    return Application->ProcessMessages(true);
}

bool TCustomWSocket::CheckWaitCtrl()
{
    if (!FWaitCtrl) {
        ReportError("No wait object assigned");
        return false;
    }
    return true;
}

void TCustomWSocket::SetWaitCtrl(TCustomWait* Value)
{
    if (Value == FWaitCtrl) return;
    if (FWaitCtrl) RemoveFreeNotification(FWaitCtrl);
    FWaitCtrl = Value;
    // Told when it goes, whoever owns it, so a freed wait control is never run.
    if (FWaitCtrl) FreeNotification(FWaitCtrl);
}

void TCustomWSocket::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && FWaitCtrl && AComponent == FWaitCtrl) FWaitCtrl = nullptr;
}

bool TCustomWSocket::WaitUntil(int Seconds, TWaitDone Done)
{
    if ((this->*Done)()) return true;
    // A handler may run a wait of its own inside this one.
    const TWaitDone outer = FWaitDone;
    FWaitDone = Done;
    if (FMultiThreaded) {
        const DWORD deadline = GetTickCount() + Seconds * 1000;
        // A quit request is the application's: it stays queued for the application's loop.
        while (Before(deadline) && !(this->*Done)()) Application->ProcessMessagesOrIdle(IdleMs, true);
    } else {
        RunWaitCtrl(Seconds);
    }
    FWaitDone = outer;
    return (this->*Done)();
}

void TCustomWSocket::EndWaitIfDone()
{
    if (FWaitDone && (this->*FWaitDone)() && !FMultiThreaded && FWaitCtrl && FWaitCtrl->Running()) FWaitCtrl->Stop();
}

void TCustomWSocket::RunWaitCtrl(int Seconds)
{
    if (!FWaitCtrl) return;
    FWaitCtrl->SetCaption(IntToStr(Seconds));
    FWaitCtrl->SetVisible(true);
    try {
        FWaitCtrl->StartModal();
    } catch (...) {
        if (FWaitCtrl) FWaitCtrl->SetVisible(false);
        throw;
    }
    // A handler inside the wait may have freed it.
    if (FWaitCtrl) FWaitCtrl->SetVisible(false);
}

bool TCustomWSocket::Before(DWORD Deadline)
{
    // Tick counts wrap after 49 days; their difference does not.
    return static_cast<LONG>(GetTickCount() - Deadline) < 0;
}
