// TPop3Client: one POP3 session (RFC 1939: USER, PASS, LIST, TOP, DELE, QUIT) offered as
// synchronous operations. Each operation sends a command through the client's own socket,
// waits for the reply through the wait control, reports every step on OnDisplay and returns
// true or false; an operation that needs an earlier step (connecting, logging in) runs it first.
#pragma once

#include <cstdint>
#include <vector>

#include "classlib/Classes.h"
#include "classlib/Stopwatch.h"
#include "net/TlsFacts.h"
#include "net/TlsVersions.h"
#include "pop3/Pop3Commands.h"
#include "pop3/Pop3Limits.h"
#include "sasl/SaslMechanism.h"

class TWSocket;
class TWait;
struct TPop3Account;

// How a session is protected: plain text, TLS from the first byte (pop3s), or plain text
// upgraded by STLS right after the greeting (RFC 2595).
enum TPop3Security : uint8_t { pop3Plain, pop3Tls, pop3StartTls };

// The log-in that commands run by themselves: USER and PASS, APOP, AUTH with one SASL
// mechanism (RFC 5034), or Automatic: AUTH with the strongest mechanism that CAPA lists and the
// client may choose by itself, or USER and PASS when CAPA lists none.
enum TPop3LogInMethod : uint8_t {
    pop3UserPass,
    pop3Apop,
    pop3SaslPlain,
    pop3SaslLogin,
    pop3SaslCramMd5,
    pop3SaslScramSha1,
    pop3SaslScramSha256,
    pop3SaslXOAuth2,
    pop3SaslOAuthBearer,
    pop3Automatic,
};
// How a method is called where users see it: "USER/PASS", "APOP", the mechanism's name, "Automatic".
String Pop3LogInMethodText(TPop3LogInMethod Method);
// The method a name stands for, as Pop3LogInMethodText names it in any case, or "USER" for
// USER/PASS; false when it names none.
bool Pop3LogInMethodByName(const String& Name, TPop3LogInMethod& Method);
// What a SASL mechanism logs in with, each field trimmed as typed: the names and the password in
// UTF-8 (RFC 4616, RFC 5802), the bearer token as it is.
TSaslCredentials Pop3SaslCredentials(const String& UserName, const String& PassWord, const String& Token,
                                     const String& AuthorizationId);

// Whether AUTH carries the client's first response itself (RFC 5034): when the command line
// stays within 255 octets, never (the response follows the server's "+"), or always.
enum TPop3InitialResponse : uint8_t { pop3InitialResponseIfFits, pop3InitialResponseNever, pop3InitialResponseAlways };

class TIdentMap;
extern const TIdentMap Pop3StateNames;     // for the published ProtocolState
extern const TIdentMap Pop3SecurityNames;  // for the published Security

using TPop3Display = TMethod<void(TObject* Sender, const String& Msg)>;

// Why the last operation failed, as a value: judges never read an error's text.
enum class TPop3Failure : uint8_t {
    None,
    ErrReply,     // the server answered "-ERR"
    Unreachable,  // the connection could not be made
    Lost,         // the connection ended before the reply was whole
    TimedOut,     // a wait passed TimeOut, or a reply its deadline
    CutOff,       // the moment set by SetCutOff passed
    OverBound,    // a reply passed a bound of Limits()
    StlsRefused,  // STLS was answered "-ERR": nothing of the log-in was sent
    Tls,          // the TLS handshake, or the server's certificate, failed
    Local,        // refused by the client itself (a command holding a line break, no token, ...)
};

// Where the data lines of a multi-line reply go (see TPop3Client::MultiLineResponse); with
// Octets, the data is read as octets into it instead (see TPop3Client::MultiLineOctets).
struct TPop3DataLines {
    TNotifyEvent OnBegin, OnLine, OnEnd, Parser;
    String* Octets = nullptr;
    // The most lines (with Octets: octets) taken; 0: Limits().DataLines (Limits().Octets). A line
    // longer than the socket's line limit counts once for each piece the socket gives.
    size_t Bound = 0;
};

class TPop3Client : public TComponent {
public:
    explicit TPop3Client(TComponent* AOwner);
    ~TPop3Client() override;
    String ClassName() const override { return "TPop3Client"; }
    static const TPropList& Published();

    bool Connect();
    bool User();
    bool Pass();
    bool Quit();
    // LIST for MsgNum when it is above 0, otherwise the listing of every message.
    bool List();
    // TOP MsgNum MsgLines: the header and the first MsgLines body lines.
    bool Top();
    // DELE MsgNum.
    bool Dele();
    // STAT: MsgCount and MsgSize of the mailbox.
    bool Stat();
    // UIDL MsgNum when it is above 0 (MsgNum and MsgUidl from the reply), otherwise the unique
    // id of every message through the Uidl events, each line in MsgNum and MsgUidl.
    bool Uidl();
    // RETR MsgNum: the whole message through the message events.
    bool Retr();
    bool Noop();
    // RSET: the messages marked for deletion are unmarked.
    bool Rset();
    // CAPA (RFC 2449): the capabilities into Capabilities; needs no log-in.
    bool Capa();
    // UTF8 (RFC 6856): once the server agrees, the session is in UTF-8 mode (Utf8Mode). Only
    // before the log-in begins; connects first when needed.
    bool Utf8();
    // LANG (RFC 6856) with a language tag (or range, or "*"): the server's text in that language
    // from its reply on. Without one: the listing of the server's languages, each line into
    // Languages and the transcript. Needs no log-in.
    bool Lang(const String& Tag);
    // APOP: the log-in with the digest of the greeting's time stamp and PassWord, in place of
    // USER and PASS.
    bool Apop();
    // AUTH (RFC 5034) with the SASL mechanism that LogInMethod names, or with the strongest
    // one that CAPA lists when it names none; the session is closed when the server's part of
    // the exchange does not check out.
    bool Auth();
    // The log-in that LogInMethod asks for, as every command that needs one runs it by itself.
    bool LogIn();
    // One command line as a user typed it, taken as the command table says, as the named
    // operations are (a typed QUIT is Quit); the reply's data lines, when the command has
    // them, go to OnDisplay as they are.
    bool SendRaw(const String& Line);

    // A transaction command with a multi-line reply (RETR 3, TOP 3 0, LIST, UIDL, ...), its data
    // as octets: after un-stuffing, whole lines (never cut), CR LF and any bare CR kept, the
    // terminating "." line not included. The command and the status line reach the transcript as
    // for the other commands; the data lines do not (one line "<n> octets" instead). Logs in first
    // when needed, as the transaction commands do. False on "-ERR", a lost connection or a timeout.
    // MaxOctets bounds this one reply (e.g. a message's listed size plus a margin); 0:
    // Limits().Octets. A reply past its bound ends the session (OverBound), with the octets
    // received so far left in Octets.
    bool MultiLineOctets(const String& Command, String& Octets, size_t MaxOctets = 0);
    // RETR MsgNum through MultiLineOctets.
    bool RetrOctets(String& Octets);

    // PIPELINING (RFC 2449): Commands sent in one batch (one send), their replies read in order.
    // Each reply goes to OnReply as soon as it is whole, so a scan need not hold a batch's messages.
    // Multi-line replies (as the command table says) are read as octets, as MultiLineOctets does.
    // Needs the transaction state (logs in first when needed). The transcript shows each command
    // and each status line. False when the connection is lost, a reply times out, or a line cannot
    // be sent; a "-ERR" reply is not a failure of the batch. A command that changes the session
    // (USER, PASS, APOP, AUTH, QUIT, UTF8, as the command table says) is refused with the batch,
    // before anything is sent.
    struct TPipelinedReply {
        String Status;         // the status line without CR LF
        bool Positive = false;
        String Octets;         // the data of a positive multi-line reply, else ""
        double RoundTrip = 0;  // ms from the batch's send to this status line
    };
    using TPipelinedReplyEvent = TMethod<void(TObject* Sender, size_t Index, const TPipelinedReply& Reply)>;
    bool Pipeline(const std::vector<String>& Commands, TPipelinedReplyEvent OnReply);

    // Timings in milliseconds (the performance counter); -1 when not measured in this session.
    // They stay after the session ends, until the next Connect.
    // The last command's round trip: from its send to its whole status line (after Connect, the
    // wait for the greeting from the connection made).
    double LastRoundTrip() const { return FLastRoundTrip; }
    // Connect: from its start to the connection made (for pop3s the TLS handshake included; the
    // greeting not).
    double ConnectTime() const { return FConnectTime; }
    // The TLS handshake alone, pop3s or after STLS.
    double TlsHandshakeTime() const { return FTlsHandshakeTime; }
    // When on, each status line in the transcript ends with its round trip: "< +OK 3 687   (0.4 ms)".
    bool ShowTimings() const { return FShowTimings; }
    void SetShowTimings(bool value) { FShowTimings = value; }
    // "plain", or the protection of the connection: "STLS, " or "TLS, " and the protocol and the
    // cipher ("TLS, TLS 1.2, AES 256 GCM, ECDHE"); "" when disconnected.
    String Protection() const;

    // The server and the log-in as one value (Pop3Account.h): each property below it names.
    void SetAccount(const TPop3Account& Account);
    TPop3Account Account() const;
    const String& Host() const { return FHost; }
    void SetHost(const String& value) { FHost = value; }
    const String& Port() const { return FPort; }
    void SetPort(const String& value) { FPort = value; }
    const String& UserName() const { return FUserName; }
    void SetUserName(const String& value) { FUserName = value; }
    const String& PassWord() const { return FPassWord; }
    void SetPassWord(const String& value) { FPassWord = value; }
    // Each change is announced on OnStateChange; Pop3StateNames names the states.
    TPop3State ProtocolState() const { return FProtocolState; }
    // The last line read from the server, without CR and LF.
    const String& LastResponse() const { return FLastResponse; }
    // The last failure the client found itself ("-ERR ..."), or a rejected greeting.
    const String& ErrorMessage() const { return FErrorMessage; }
    // Why the last operation failed; None after a success.
    TPop3Failure Failure() const { return FFailure; }
    // What the client takes from a server at most (see TPop3Limits).
    const TPop3Limits& Limits() const { return FLimits; }
    void SetLimits(const TPop3Limits& value) { FLimits = value; }
    // No wait of this client lasts past this GetTickCount64() moment (a caller's overall budget);
    // 0: none. A wait cut short by it fails with Failure() == CutOff, and the session is closed.
    void SetCutOff(uint64_t TickCount64) { FCutOff = TickCount64; }
    // Each wait binds the wait control's OnTimeout and OnWaiting to this client (another client
    // may share the control); the client lets go of them when it goes.
    TWait* Wait() const { return FWait; }
    void SetWait(TWait* value);
    // Seconds each single wait may last. A reply as a whole (the greeting, a status line or a
    // SASL challenge, a multi-line reply's data) may last Limits().ReplyTimeOuts times as long
    // from its start: a server that drips its reply cannot hold the client for ever. Passing
    // either ends the session with "-ERR Receive Timeout" (Failure() == TimedOut).
    int32_t TimeOut() const { return FTimeOut; }
    void SetTimeOut(int32_t value) { FTimeOut = value; }
    // 64 bits: a mailbox passes 2 GiB, a message 4 GiB.
    int64_t MsgCount() const { return FMsgCount; }
    int64_t MsgSize() const { return FMsgSize; }
    int32_t MsgNum() const { return FMsgNum; }
    void SetMsgNum(int32_t value) { FMsgNum = value; }
    const String& MsgUidl() const { return FMsgUidl; }
    int32_t MsgLines() const { return FMsgLines; }
    void SetMsgLines(int32_t value) { FMsgLines = value; }
    TPop3Security Security() const { return FSecurity; }
    void SetSecurity(TPop3Security value) { FSecurity = value; }
    // Root certificates (a PEM file) that this client's TLS checks trust instead of the
    // machine's; "" for the machine's own.
    const String& CAFile() const { return FCAFile; }
    void SetCAFile(const String& value) { FCAFile = value; }
    // The TLS versions the next connection offers: the current ones unless set (the server
    // check's probe of old versions sets one alone).
    void SetTlsVersions(TTlsVersions value) { FTlsVersions = value; }
    // The SHA-256 fingerprint of one certificate the user trusts for Host whatever its checks say.
    const String& TrustedCertificate() const { return FTrustedCertificate; }
    void SetTrustedCertificate(const String& value) { FTrustedCertificate = value; }
    TPop3LogInMethod LogInMethod() const { return FLogInMethod; }
    void SetLogInMethod(TPop3LogInMethod value) { FLogInMethod = value; }
    // The OAuth 2.0 bearer token for XOAUTH2 and OAUTHBEARER; a secret like PassWord.
    const String& Token() const { return FToken; }
    void SetToken(const String& value) { FToken = value; }
    TPop3InitialResponse InitialResponse() const { return FInitialResponse; }
    void SetInitialResponse(TPop3InitialResponse value) { FInitialResponse = value; }
    // The identity PLAIN asks to act as; "" for the user's own.
    const String& AuthorizationId() const { return FAuthorizationId; }
    void SetAuthorizationId(const String& value) { FAuthorizationId = value; }
    // The response code of the last status reply ("IN-USE" of "-ERR [IN-USE] ..."), or "".
    const String& LastResponseCode() const { return FLastResponseCode; }
    // The greeting's "<...>" part, for APOP.
    const String& TimeStamp() const { return FTimeStamp; }
    // What CAPA listed in this session, a capability a line.
    const TStringList& Capabilities() const { return FCapabilities; }
    // What the last LANG listing of this session gave, a language a line ("de Deutsch").
    const TStringList& Languages() const { return FLanguages; }
    // Whether the server agreed to UTF8 in this session: every line the client sends is then
    // turned from the system's code page into UTF-8 (the user name, the password, a typed line),
    // and its echo in the transcript shows it so. The server's lines are shown as they come.
    bool Utf8Mode() const { return FUtf8Mode; }
    // What the TLS handshake of this connection gave; Established false when it had none.
    const TTlsFacts& TlsFacts() const;

    TPop3Display OnDisplay;
    TNotifyEvent OnMessageBegin;
    TNotifyEvent OnMessageEnd;
    TNotifyEvent OnMessageLine;
    TNotifyEvent OnListBegin;
    TNotifyEvent OnListEnd;
    TNotifyEvent OnListLine;
    TNotifyEvent OnUidlBegin;
    TNotifyEvent OnUidlEnd;
    TNotifyEvent OnUidlLine;
    TNotifyEvent OnStateChange;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

    // Hands one transcript line to OnDisplay.
    virtual void Display(const String& Msg);
    // Reads one reply line into LastResponse and shows it; true when it begins with "+".
    bool GetResponse();
    using TDataLines = TPop3DataLines;
    // The log-in gate and the command shared by the transaction commands.
    bool TransactionCommand(const String& Line, const TDataLines& Lines = {});
    // What AUTH adds to its exchange: the line as the transcript shows it, and the mechanism
    // that answers the server's challenges ("+ ..." before the status reply).
    struct TSaslExchange {
        TSaslMechanism& Mechanism;
        String Echo;
        TSaslMessage Initial;         // when not sent with the command line:
        bool InitialPending = false;  // it answers the server's first, empty challenge
    };
    // One command line, named or typed, as the command table says: its exchange, the state a
    // positive reply leads to, the end of the session, and its data lines through Lines.
    bool Command(const String& Line, const TDataLines& Lines = {}, TSaslExchange* Sasl = nullptr);
    // Reads the data lines after a positive status line up to the line ".", framed by OnBegin
    // and OnEnd; Parser, when given, looks at each line before OnLine. Command names the
    // command in an error.
    bool MultiLineResponse(const TDataLines& Lines, const String& Command);

private:
    // Sends one line, shown in the transcript as Echo; false, with nothing sent, when the text
    // would not stay one line.
    bool SendLine(const String& Line, const String& Echo);
    // Sends lines in one send, each shown as its echo; nothing is sent when one of them would
    // not stay one line. Round trips are timed from here.
    struct TOutgoing {
        String Line, Echo;
    };
    bool SendLines(const std::vector<TOutgoing>& Lines);
    // The two halves of GetResponse; ShowResponse also explains the reply's response code.
    void ReadResponse();
    bool ShowResponse();
    String AutomaticMechanism();
    bool AuthWith(const String& Mechanism);
    bool AuthExchange(TSaslMechanism& Mechanism);
    // Decodes the challenge in LastResponse and sends the mechanism's answer.
    bool AnswerChallenge(TSaslExchange& Sasl);
    // The user's typed answer to the server's challenge after a typed AUTH.
    bool AnswerTypedChallenge(const String& Line);
    // Refuses the server's part of a SASL exchange: the reason shown, the exchange cancelled
    // when it is still running, and the session closed.
    bool RefuseServer(const String& Why, bool Cancel);

    void WSocketSessionClosed(TObject* Sender, uint16_t Error);
    void WSocketLineTooLong(TObject* Sender);
    void WaitTimeout(TObject* Sender);
    // Each pass of the wait control's loop: ends the wait when the deadline or the cut-off passes.
    void WaitPass(TObject* Sender);
    // Lets go of the wait control's events when they are still this client's.
    void UnbindWait();
    void ListLineParser(TObject* Sender);
    // The message number and size of a listing line into MsgNum and MsgSize.
    bool ExtractListLine();
    void UidlLineParser(TObject* Sender);
    void CapabilityLine(TObject* Sender);
    void LanguageLine(TObject* Sender);
    // A text as this session sends it: in UTF-8 once in UTF-8 mode, else as it is.
    String WireText(const String& Text) const;
    void RawLine(TObject* Sender);

    // The one way the protocol state changes. It follows the connection: once that is gone the
    // session is disconnected, whatever the last reply said, and the change fails.
    bool SetProtocolState(TPop3State NewState);
    // " <address> (<those tried before>)" for a host with several addresses, else "".
    String AnsweringAddress() const;
    // STLS and the handshake after it; false, with the connection closed, unless both succeed.
    bool StartTls();
    // One command and its status reply, through the challenges of an AUTH exchange.
    bool Exchange(const String& Command, const String& Echo, TSaslExchange* Sasl = nullptr);
    // QUIT or its like: the update state while the reply is awaited, and the connection closed
    // whatever the reply.
    bool EndSession(const String& Line, const String& Echo);
    // A reply cut short by a wait (Unfinished: TimedOut or CutOff) or a bound (OverBound):
    // reported, and the session closed, as the rest would be taken for the next reply.
    bool FailUnfinished();
    bool FailOverBound(const String& Why);
    // A connection lost in the middle of a reply: Lost, or Tls when TLS broke it.
    bool FailLost();
    // The deadline of a reply as a whole, from now.
    void BeginReply();
    uint64_t TimeOutMs() const { return static_cast<uint64_t>(FTimeOut > 0 ? FTimeOut : 1) * 1000; }
    // Whether the reply's deadline or the cut-off has passed: TimedOut, CutOff or None.
    TPop3Failure Overdue() const;
    // Binds the wait control to this client for one wait and gives the seconds it may last:
    // TimeOut, or less when the reply's deadline or the cut-off comes sooner; 0, with Unfinished
    // set, when no time is left.
    int NextWait();
    // One wait for a line, or the next piece of a long line; false when no time was left.
    bool WaitForLine(String& Line);
    bool ReadDataLines(const TDataLines& Lines, const String& Command);
    // The data after a positive status line as octets, up to the line ".", at most Bound octets
    // (0: Limits().Octets).
    bool ReadDataOctets(String& Octets, size_t Bound, const String& Command);
    // One reply of a batch: its status line, and its data when the command has any.
    bool PipelinedReply(const TPop3CommandLine& Command, TPipelinedReply& Reply);
    // Sets Failure and ErrorMessage, shows it, and gives the operation's false.
    bool Fail(TPop3Failure Kind, const String& Message);

    TWSocket* FWSocket = nullptr;
    String FHost;
    String FPort;
    String FUserName;
    String FPassWord;
    TPop3State FProtocolState = pop3Disconnected;
    String FLastResponse;
    String FErrorMessage;
    TPop3Failure FFailure = TPop3Failure::None;
    TPop3Limits FLimits;
    uint64_t FCutOff = 0;
    String FTimeStamp;
    TWait* FWait = nullptr;
    int32_t FTimeOut = 0;
    TPop3Failure FUnfinished = TPop3Failure::None;  // why the reply being read stopped short
    uint64_t FReplyDeadline = 0;                     // GetTickCount64(); 0: none (connecting)
    bool FTypedChallenge = false;  // a typed AUTH's challenge awaits the user's next line
    bool FLineTooLong = false;
    int64_t FMsgCount = 0;
    int64_t FMsgSize = 0;
    int32_t FMsgNum = 0;
    String FMsgUidl;
    int32_t FMsgLines = 0;
    TPop3Security FSecurity = pop3Plain;
    String FCAFile;
    TTlsVersions FTlsVersions = TTlsVersions::Current;
    String FTrustedCertificate;
    TStringList FCapabilities;
    TStringList FLanguages;
    bool FUtf8Mode = false;
    TPop3LogInMethod FLogInMethod = pop3UserPass;
    String FToken;
    TPop3InitialResponse FInitialResponse = pop3InitialResponseIfFits;
    String FAuthorizationId;
    String FLastResponseCode;
    TStopwatch FSentClock;  // since the last line sent, or since the connection was made
    double FLastRoundTrip = -1;
    double FConnectTime = -1;
    double FTlsHandshakeTime = -1;
    bool FShowTimings = false;
};

// Makes TPop3Client known to stored descriptions.
void RegisterPop3Components();
