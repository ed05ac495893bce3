// The event-driven socket component: one Windows Sockets socket (TCP over IPv6 or IPv4, UDP over
// IPv4) in asynchronous mode. The platform posts readiness notifications to a hidden window owned by the
// component, which turns them into state changes and events on the thread that created it.
// Bounded waits (for a state, a line, the send queue) run a nested message loop: the wait
// control in WaitCtrl, or in MultiThreaded mode the component's own loop.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <vector>

#include "classlib/Classes.h"
#include "classlib/Stopwatch.h"
#include "classlib/UtilWindow.h"
#include "net/Buffer.h"
#include "net/HostLookup.h"
#include "net/ReceiveBuffer.h"
#include "net/SocketAddress.h"
#include "net/TlsCertificate.h"
#include "net/TlsFacts.h"
#include "net/TlsSession.h"

class TCustomWait;

enum TSocketState : uint8_t {
    wsInvalidState,  // never held; as an awaited state: no wait is running
    wsOpened,
    wsBound,
    wsConnecting,
    wsConnected,
    wsAccepting,  // declared, never entered
    wsListening,
    wsClosed,
};

enum TSocketSendFlags { wsSendNormal, wsSendUrgent };

// The TLS side of a connection. A failure stays until the next connection, for TlsError.
enum TSocketTlsState : uint8_t { wsTlsNone, wsTlsHandshaking, wsTlsEstablished, wsTlsFailed };

// Error is the WinSock error number that came with the notification, 0 for success.
using TDataAvailable = TMethod<void(TObject* Sender, WORD Error)>;
using TDataSent = TMethod<void(TObject* Sender, WORD Error)>;
using TSessionClosed = TMethod<void(TObject* Sender, WORD Error)>;
using TSessionAvailable = TMethod<void(TObject* Sender, WORD Error)>;
using TSessionConnected = TMethod<void(TObject* Sender, WORD Error)>;
using TDnsLookupDone = TMethod<void(TObject* Sender, WORD Error)>;
using TChangeState = TMethod<void(TObject* Sender, TSocketState OldState, TSocketState NewState)>;

class ESocketException : public Exception {
    using Exception::Exception;
};

// Messages of the hidden window: the platform's readiness notifications (wParam the socket,
// lParam the event bits and the error) and the answer of an asynchronous host look-up.
const UINT WM_SOCKET_EVENT = WM_USER + 1;
const UINT WM_LOOKUP_DONE = WM_USER + 2;

// The English text of a WinSock error number; "Not a WinSock error" for any other number.
String WinSockErrorText(int Error);

// Starts WinSock 2.2 once per process; raises ESocketException "%s: WSAStartup error #%d".
bool StartWinSock(const String& LibraryName);
// Process-wide: WinSock has been started and not cleaned up since; live socket components.
bool WinSockStarted();
int SocketInstanceCount();
// Every address of a host as Addr takes it (a dotted IPv4 address as it is, otherwise the
// resolver's, of either family, in its order); ESocketException "SetAddr: Cannot convert host
// address '...'" when there is none.
std::vector<TSocketAddress> ResolveHost(const String& Text);

class TCustomWSocket : public TComponent {
public:
    explicit TCustomWSocket(TComponent* AOwner);
    ~TCustomWSocket() override;
    String ClassName() const override { return "TCustomWSocket"; }

    // The longest line ReadLine gives: a longer one ends there, with OnLineTooLong, and its
    // rest begins the next line.
    static const int MaxLineLength = 254;
    // The longest line ReadRawLine gives, LF included: far above any line a mail server sends
    // (RFC 5322 allows 1000 octets), yet a peer cannot make the reader hold more.
    static const int MaxRawLineLength = 1048576;

    // The virtual operations, in the order descendants know them.
protected:
    virtual void ReportErrorFmt(const String& Fmt, std::initializer_list<TFormatArg> Args);
    virtual void ReportError(const String& Msg);
    // Returns whether OnDataAvailable is assigned.
    virtual bool FireDataAvailable(WORD Error);
    virtual void FireSessionAvailable(WORD Error);
    virtual void FireSessionConnected(WORD Error);
    virtual void FireSessionClosed(WORD Error);
    virtual void FireDataSent(WORD Error);
    virtual void FireChangeState(TSocketState OldState, TSocketState NewState);
    virtual void FireDnsLookupDone(WORD Error);
    virtual void FireError();

public:
    virtual void Connect();
    virtual void Close();
    virtual void Abort();
    virtual void FlushSend();
    virtual void WaitUntilClosed();
    virtual int Listen();
    virtual SOCKET Accept();
    virtual int ReceiveData(void* Buffer, int BufferSize);
    virtual int ReceiveDataFrom(void* Buffer, int BufferSize, sockaddr_in& From, int& FromLen);
    // Returns the number of bytes taken into the send queue, or -1.
    virtual int Send(const void* Data, int Len);
    virtual int SendStr(const String& Str);
    virtual void LookupHost(const String& HostName);
    virtual void CancelLookup();
    virtual String GetPeerName();
    virtual int GetPeerSockAddr(sockaddr_in& Name, int NameLen);
    virtual String GetLocalPort();
    virtual bool TimevalIsSet(timeval& T);
    virtual void TimevalClear(timeval& T);
    virtual bool TimevalCompare(timeval& A, timeval& B, bool IsEqual);
    virtual bool Wait(int Timeout, TSocketState WantedState);
    virtual void ReadLine(int Timeout, String& Line);
    // One line exactly as it came: its CR LF (or lone LF) and any bare CR kept, never cut at
    // MaxLineLength. True when the line ends with LF; false when Timeout seconds passed or the
    // connection ended first (Line holds what came), or when the line would pass
    // MaxRawLineLength: then Line holds that much, OnLineTooLong is called, and the rest begins
    // the next line.
    virtual bool ReadRawLine(int Timeout, String& Line);
    virtual int GetLocalSockAddr(sockaddr_in& Name, int& NameLen);
    virtual void Dup(SOCKET NewHandle);
    virtual void ShutdownSocket(int How);
    virtual int PauseNotifications();
    virtual int ResumeNotifications();

    // TLS, client side. With UseTls the connection runs over TLS from its first byte: Connect's
    // wsConnected comes once the handshake is done and the certificate checked out. StartTls
    // upgrades a connected socket and waits up to Timeout seconds; false, with TlsError, when
    // the handshake or the certificate fails (the connection is then closed). BeginStartTls
    // upgrades without waiting: false when the handshake cannot begin; otherwise
    // OnTlsEstablished follows, or a failure closes the connection. Until the handshake is
    // over, ReceiveData gives nothing.
    bool UseTls() const { return FUseTls; }
    void SetUseTls(bool Value) { FUseTls = Value; }
    bool StartTls(int Timeout);
    bool BeginStartTls();
    // The root certificates (a PEM file) that replace the machine's for the check; "" for the
    // machine's own.
    void SetTlsCAFile(const String& Value) { FTlsCAFile = Value; }
    // The versions the next handshake offers (TTlsVersions::Current unless set).
    void SetTlsVersions(TTlsVersions Value) { FTlsVersions = Value; }
    // A certificate with exactly this SHA-256 fingerprint is accepted whatever its checks say.
    void SetTlsTrustedFingerprint(const String& Value) { FTlsTrustedFingerprint = Value; }
    TSocketTlsState TlsState() const { return FTlsState; }
    // Whether the connection runs over TLS now.
    bool TlsActive() const { return FTlsState == wsTlsEstablished; }
    // Protocol, cipher and the server's certificate, once TlsActive.
    String TlsDescription() const;
    // The last handshake's facts on this connection (see TlsFacts.h).
    const TTlsFacts& TlsFacts() const { return FTlsFacts; }
    // Protocol, cipher and key exchange ("TLS 1.2, AES 256 GCM, ECDHE"), once TlsActive.
    String TlsConnectionText() const;
    // Milliseconds the last TLS handshake took, from its hello to the certificate checked; -1
    // before a handshake has completed.
    double TlsHandshakeTime() const { return FTlsHandshakeTime; }
    // Why TLS failed (wsTlsFailed): the handshake, the certificate, or a session the server
    // ended without close_notify; "" otherwise.
    const String& TlsError() const { return FTlsError; }

    // Connect tries Addr's addresses in turn. With a ConnectTimeout (seconds), each one that
    // does not answer within its share of what is left of it gives way to the next; 0 leaves
    // each to the platform's own limit.
    void SetConnectTimeout(int32_t Value) { FConnectTimeout = Value; }
    // How many addresses Addr stands for.
    size_t AddressCount() const { return FAddresses.size(); }
    // Each address the last Connect gave up, and why ("::1: Connection refused; ..."); the one
    // still being tried counts as not answering.
    String ConnectFailures() const;

    // Handles every message waiting in the thread's queue; never waits. Stops at a quit
    // request, which it leaves in the queue for the application, and then returns false.
    bool PumpMessages();

    // Properties.
    const String& Addr() const { return FHostText; }
    void SetAddr(const String& Value);
    // Addr without a look-up: Name, and the addresses a look-up of it gave (ResolveHost).
    void SetResolvedAddr(const String& Name, const std::vector<TSocketAddress>& Addresses);
    const String& Port() const { return FServiceText; }
    void SetPort(const String& Value);
    const String& Proto() const { return FTransportText; }
    void SetProto(const String& Value);
    const String& DnsResult() const { return FDnsResult; }
    TStrings* DnsResultList() const { return FDnsResultList.get(); }
    TSocketState State() const { return FState; }
    int32_t ReadCount() const { return FReadCount; }
    // Bytes that a receive could take now; -1 (and a report) when the platform cannot tell.
    int32_t RcvdCount();
    int32_t LastError() const { return FLastError; }
    bool MultiThreaded() const { return FMultiThreaded; }
    void SetMultiThreaded(bool Value) { FMultiThreaded = Value; }
    TCustomWait* WaitCtrl() const { return FWaitCtrl; }
    void SetWaitCtrl(TCustomWait* Value);
    int32_t FlushTimeout() const { return FFlushTimeout; }
    void SetFlushTimeout(int32_t Value) { FFlushTimeout = Value; }
    TSocketSendFlags SendFlags();
    void SetSendFlags(TSocketSendFlags Value);

    TSessionAvailable OnSessionAvailable;
    TSessionConnected OnSessionConnected;
    TSessionClosed OnSessionClosed;
    TChangeState OnChangeState;
    TDataAvailable OnDataAvailable;
    TDataSent OnDataSent;
    TNotifyEvent OnLineTooLong;
    TDnsLookupDone OnDnsLookupDone;
    TNotifyEvent OnError;
    // A TLS handshake is done and the certificate checked out (before OnSessionConnected when
    // the connection runs over TLS from its first byte).
    TNotifyEvent OnTlsEstablished;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

    // Core.
    void ReportSocketError(const String& OperationName);
    void MoveToState(TSocketState NewState);
    void ResetDefaults();
    void DispatchSocketMessage(TMessage& Record);
    void HandleSelectEvent(TMessage& Record);
    void HandleLookupDone(TMessage& Record);
    void HandleRead(WORD Error);
    bool CheckWaitCtrl();

    // Connection, reading and closing.
    void BeginLine(bool Raw);
    void CollectLine();
    void TearDown(bool Graceful);
    void BindAnyLocal();

    // Send queue.
    void QueueData(const void* Data, int Len);
    // Bytes as they go on the wire, after any encryption.
    void SendBytes(const char* Data, int Len);
    void TryToSend();
    // One pass of FlushSend: the queue offered to the platform, then the thread's messages.
    void FlushPass();

    SOCKET FSocketHandle = INVALID_SOCKET;
    bool FHavePort = false;
    bool FHaveAddr = false;
    bool FHaveProto = false;
    String FTransportText;
    String FHostText;
    String FServiceText;
    int32_t FTransportNumber = 0;
    int32_t FSocketType = 0;
    String FDnsResult;
    std::unique_ptr<TStringList> FDnsResultList;
    int32_t FAddressFamily = AF_INET;
    SOCKET FAcceptedHandle = INVALID_SOCKET;
    TSocketState FState = wsClosed;
    int32_t FFlushTimeout = DefaultFlushTimeout;
    std::deque<std::unique_ptr<TBuffer>> FBufferList;
    int32_t FBufferSize = SendBlockSize;
    int32_t FSendFlags = 0;
    bool FMultiThreaded = false;
    TCustomWait* FWaitCtrl = nullptr;
    TSocketState FAwaitedState = wsInvalidState;
    bool FAwaitOver = false;  // the state a running Wait awaits has come, or can no longer come
    int32_t FLastError = 0;
    bool FNotifyPaused = false;
    bool FAllSent = true;
    char FLine[MaxLineLength] = {};  // the line being assembled: FLineCount characters
    int32_t FLineCount = 0;
    bool FLineMode = false;
    bool FLineReady = false;  // a finished line waits in FLine for the next ReadLine
    // ReadRawLine's line: assembled in FRawLine instead of FLine, by the same steps.
    bool FRawLineMode = false;
    String FRawLine;
    int32_t FReadCount = 0;
    bool FCloseReported = false;
    uint32_t FConnectionsEnded = 0;  // tells a notification whether its connection is still there
    // Receives the platform's notifications; the one way in for every event of the component.
    std::unique_ptr<TUtilWindow> FWindow;
    // The pending look-up: its task number (0: none) and the answer its thread fills in.
    uintptr_t FLookupTask = 0;
    std::shared_ptr<THostLookupAnswer> FLookupAnswer;
    // The IPv4 address and the port; with FAddresses, every address Addr stands for, of either
    // family, and the one Connect is trying.
    sockaddr_in FSockAddr = {};
    std::vector<TSocketAddress> FAddresses;
    size_t FAttempt = 0;
    int32_t FConnectTimeout = 0;
    DWORD FConnectDeadline = 0;
    std::vector<String> FConnectFailures;

    // The bytes received ahead of the readers, and what the socket owes them: the
    // notifications the platform would have posted had those bytes stayed in the socket.
    TReceiveBuffer FReceived;
    bool FReadNoticeDue = false;
    bool FReadBeforeConnect = false;  // a read notice held until the connection is reported
    bool FWriteNoticePosted = false;
    bool FSendBlocked = false;  // the last send would have blocked; an FD_WRITE will follow
    bool FCloseHeld = false;
    // Copies of the queue's first waiting bytes, offered to the platform in one call; those
    // from FStagePos to FStageEnd are not sent yet.
    std::vector<char> FSendStage;
    int FStagePos = 0;
    int FStageEnd = 0;
    // TLS: the session of the connection, if any, and its records received but not read yet.
    bool FUseTls = false;
    String FTlsCAFile;
    TTlsVersions FTlsVersions = TTlsVersions::Current;
    String FTlsTrustedFingerprint;
    std::unique_ptr<TTlsSession> FTls;
    TSocketTlsState FTlsState = wsTlsNone;
    String FTlsError;
    TTlsFacts FTlsFacts;
    std::vector<char> FCipherSpace;
    TStopwatch FTlsHandshakeClock;
    double FTlsHandshakeTime = -1;

private:
    static const int DefaultFlushTimeout = 60;  // seconds
    static const int SendBlockSize = 1514;      // an Ethernet frame
    // The longest rest of a nested loop between passes that found nothing to do.
    static const DWORD IdleMs = 5;
    static bool Before(DWORD Deadline);

    // The bounded waits: runs the thread's messages until Done holds or Seconds pass, in the
    // component's own loop when MultiThreaded, otherwise in the wait control's. Returns Done.
    using TWaitDone = bool (TCustomWSocket::*)() const;
    bool WaitUntil(int Seconds, TWaitDone Done);
    // Ends the wait control's run once what the running wait awaits has come.
    void EndWaitIfDone();
    bool AwaitOver() const { return FAwaitOver; }
    bool LineOver() const { return !FLineMode; }
    bool HandshakeOver() const { return FTlsState != wsTlsHandshaking; }
    bool SendOver() const { return FAllSent || FSocketHandle == INVALID_SOCKET; }
    TWaitDone FWaitDone = nullptr;  // what the running wait awaits

    void PostSelectEvent(WORD Event, WORD Error);
    // Connecting to the addresses in turn (WSocketConnectInTurn.cpp).
    bool PrepareSocket();
    void ConnectAttempt();
    bool TryNextAddress(const String& Why);
    void HandleTimer(WPARAM Timer);
    void RunWaitCtrl(int Seconds);
    void HandleClose(WORD Error);
    // The peer ended the connection: told once, with the close's error, then closed, whether
    // the close notification or a reader found the end.
    void PeerClosed(WORD Error);
    bool CountWaiting(u_long& Count);
    void DropConnectionData();

    bool ReceiveMore();
    bool TakeLine();
    bool TakeRawLine();
    // The wait both line readers share: false without a wait control; Ended when the line
    // ended (by its LF, its limit or the connection's end) rather than the time.
    bool WaitForLine(int Timeout, bool Raw, bool& Ended);
    // TLS (WSocketTls.cpp).
    bool BeginTls();
    void ContinueTlsHandshake();
    void TlsEstablished();
    void FailTls(const String& Why);
    // The one writer of FTlsState; only a failure carries a reason.
    void SetTlsState(TSocketTlsState NewState, const String& Why = "");
    bool ReceiveTls();
    void EndLine();
    int Received(int Result);
    int TakeReceived(void* Buffer, int BufferSize);
    void AnnounceReceived();
    void HandleReadNotice();

    int Transmit(const char* Data, int Len);
    bool NothingQueued();
    const char* NextToSend(int& Len);
    void ConsumeSent(int Sent);
};

// Publishes the component's properties for stored descriptions; no behaviour of its own.
class TWSocket : public TCustomWSocket {
public:
    using TCustomWSocket::TCustomWSocket;
    String ClassName() const override { return "TWSocket"; }
    static const TPropList& Published();
};

// Makes TWSocket known to the stored-description reader.
void RegisterNetComponents();
