#include "pop3/Pop3Cli.h"

#include "classlib/Application.h"
#include "classlib/Published.h"
#include "net/WSocket.h"
#include "pop3/Pop3ResponseCode.h"
#include "pop3/Pop3Text.h"
#include "wait/Wait.h"

namespace {

// A transfer keeps the window live with a pass of message processing every few milliseconds:
// a pass costs far more than a line, and the clock itself is not free, so it is read only
// every few lines.
class TPassPacer {
public:
    TPassPacer()
    {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        FInterval = frequency.QuadPart * IntervalMs / 1000;
        FLast = Now();
    }
    // Whether a pass is due after one more line.
    bool Due()
    {
        if (++FLines % LinesPerLook != 0) return false;
        const LONGLONG now = Now();
        if (now - FLast < FInterval) return false;
        FLast = now;
        return true;
    }

private:
    static const int IntervalMs = 8;
    static const unsigned LinesPerLook = 32;
    static LONGLONG Now()
    {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return now.QuadPart;
    }

    LONGLONG FInterval = 0;
    LONGLONG FLast = 0;
    unsigned FLines = 0;
};

const char* const LostConnection = "-ERR Disconneced unexpectedly";

String Count(size_t n, const char* unit)
{
    return IntToStr(static_cast<long long>(n)) + " " + unit;
}

}  // namespace

const TIdentMap Pop3StateNames{"pop3Disconnected", "pop3WaitingUser", "pop3WaitingPass", "pop3Transaction",
                               "pop3Update"};
const TIdentMap Pop3SecurityNames{"pop3Plain", "pop3Tls", "pop3StartTls"};

const TPropList& TPop3Client::Published()
{
    using C = TPop3Client;
    // Tag stays where TComponent publishes it, after Name.
    static const TPropList list(TComponent::Published(), {
        Property("Host", &C::Host, &C::SetHost),
        Property("Port", &C::Port, &C::SetPort),
        Property("UserName", &C::UserName, &C::SetUserName),
        // Published for the application, but never written into a stored form in the clear.
        NotStored(Property("PassWord", &C::PassWord, &C::SetPassWord)),
        Property("Wait", &C::Wait, &C::SetWait),
        Property("TimeOut", &C::TimeOut, &C::SetTimeOut),
        Property("ErrorMessage", &C::ErrorMessage),
        Property("LastResponse", &C::LastResponse),
        Property("ProtocolState", &C::ProtocolState, Pop3StateNames),
        Property("MsgCount", &C::MsgCount),
        Property("MsgSize", &C::MsgSize),
        Property("MsgLines", &C::MsgLines, &C::SetMsgLines),
        Property("MsgNum", &C::MsgNum, &C::SetMsgNum),
        Property("MsgUidl", &C::MsgUidl),
        Property("OnDisplay", &C::OnDisplay),
        Property("OnMessageBegin", &C::OnMessageBegin),
        Property("OnMessageEnd", &C::OnMessageEnd),
        Property("OnMessageLine", &C::OnMessageLine),
        Property("OnListBegin", &C::OnListBegin),
        Property("OnListEnd", &C::OnListEnd),
        Property("OnListLine", &C::OnListLine),
        Property("OnUidlBegin", &C::OnUidlBegin),
        Property("OnUidlEnd", &C::OnUidlEnd),
        Property("OnUidlLine", &C::OnUidlLine),
        // After the older list, so that descriptions without them read as before.
        Property("Security", &C::Security, &C::SetSecurity, Pop3SecurityNames),
        Property("CAFile", &C::CAFile, &C::SetCAFile),
    });
    return list;
}

void RegisterPop3Components()
{
    RegisterComponentClass<TPop3Client>("TPop3Client");
}

TPop3Client::TPop3Client(TComponent* AOwner) : TComponent(AOwner)
{
    FWSocket = new TWSocket(nullptr);
    FWSocket->OnSessionClosed = TSessionClosed::Of<&TPop3Client::WSocketSessionClosed>(this);
    FWSocket->OnLineTooLong = TNotifyEvent::Of<&TPop3Client::WSocketLineTooLong>(this);
    FTimeOut = 15;
    SetProtocolState(pop3Disconnected);
    FPort = "pop3";
}

TPop3Client::~TPop3Client()
{
    // The socket's last close must not call out of a client that is going.
    OnStateChange = nullptr;
    UnbindWait();
    delete FWSocket;
    FWSocket = nullptr;
}

void TPop3Client::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FWait)
        FWait = nullptr;
    else if (AComponent == FWSocket)
        FWSocket = nullptr;
}

void TPop3Client::SetWait(TWait* value)
{
    UnbindWait();
    if (FWait) RemoveFreeNotification(FWait);
    FWait = value;
    // Told when it goes, whoever owns it, so a freed wait control is never touched.
    if (FWait) FreeNotification(FWait);
    FWSocket->SetWaitCtrl(value);
}

void TPop3Client::Display(const String& Msg)
{
    if (OnDisplay) OnDisplay(this, Msg);
}

bool TPop3Client::Fail(TPop3Failure Kind, const String& Message)
{
    FFailure = Kind;
    FErrorMessage = Message;
    Display(FErrorMessage);
    return false;
}

bool TPop3Client::SetProtocolState(TPop3State NewState)
{
    const bool connected = NewState == pop3Disconnected || FWSocket->State() == wsConnected;
    if (!connected) NewState = pop3Disconnected;
    const bool changed = NewState != FProtocolState;
    FProtocolState = NewState;
    if (!connected) Fail(TPop3Failure::Lost, LostConnection);
    if (changed && OnStateChange) OnStateChange(this);
    return connected;
}

bool TPop3Client::SendLine(const String& Command, const String& Echo)
{
    return SendLines({{Command, Echo}});
}

bool TPop3Client::SendLines(const std::vector<TOutgoing>& Lines)
{
    String text;
    for (const TOutgoing& line : Lines) {
        if (!Pop3Text::IsSingleLine(line.Line))
            return Fail(TPop3Failure::Local, "-ERR " + Pop3Text::ShownCommandWord(line.Line) +
                                                 " not sent: its text holds a line break or a NUL character");
        text += WireText(line.Line) + "\r\n";
    }
    for (const TOutgoing& line : Lines) Display(WireText(line.Echo));
    Application->ProcessMessages();  // show the echo before blocking
    // The server may have closed meanwhile, right after its last reply.
    if (FWSocket->State() != wsConnected) return Fail(TPop3Failure::Lost, LostConnection);
    FSentClock.Start();
    FWSocket->SendStr(text);
    return true;
}

bool TPop3Client::GetResponse()
{
    ReadResponse();
    return ShowResponse();
}

void TPop3Client::ReadResponse()
{
    BeginReply();
    // A status line longer than the socket's line limit comes in pieces, all of this reply.
    FLastResponse.clear();
    do {
        FLineTooLong = false;
        String piece;
        if (!WaitForLine(piece)) break;
        FLastResponse += piece;
        if (FLastResponse.size() > FLimits.StatusLine) FUnfinished = TPop3Failure::OverBound;
    } while (FLineTooLong && FUnfinished == TPop3Failure::None);
    const bool answered = !FLastResponse.empty() || FWSocket->State() == wsConnected;
    FLastRoundTrip = FUnfinished != TPop3Failure::None || !answered ? -1 : FSentClock.ElapsedMs();
}

bool TPop3Client::ShowResponse()
{
    // A reply lost with the connection is no reply: the user is told so, not shown "< " alone.
    if (FLastResponse.empty() && FWSocket->State() != wsConnected) return FailLost();
    Display("< " + FLastResponse + (FShowTimings ? Pop3Text::TimingSuffix(FLastRoundTrip) : ""));
    if (FWSocket->State() != wsConnected && FWSocket->TlsState() == wsTlsFailed) return FailLost();
    const bool positive = Pop3Text::IsPositive(FLastResponse);
    FFailure = positive ? TPop3Failure::None : TPop3Failure::ErrReply;
    FLastResponseCode = positive ? "" : Pop3Text::ResponseCode(FLastResponse);
    const String explanation = Pop3Text::ResponseCodeExplanation(FLastResponseCode);
    if (!explanation.empty()) Display("Response code [" + FLastResponseCode + "]: " + explanation);
    return positive;
}

bool TPop3Client::Exchange(const String& Command, const String& Echo, TSaslExchange* Sasl)
{
    if (!SendLine(Command, Sasl ? Sasl->Echo : Echo)) return false;
    ReadResponse();
    while (Sasl && FUnfinished == TPop3Failure::None && Pop3Text::IsContinuation(FLastResponse)) {
        if (!AnswerChallenge(*Sasl)) return false;
        ReadResponse();
    }
    const bool positive = ShowResponse();
    if (FUnfinished != TPop3Failure::None) return FailUnfinished();
    if (positive && Sasl && !Sasl->Mechanism.AcceptSuccess())
        return RefuseServer("-ERR " + Sasl->Mechanism.Error() + ": session closed", false);
    return positive;
}

bool TPop3Client::FailUnfinished()
{
    // The rest of the reply may still come, and would be taken for the next command's: the
    // session cannot go on in step.
    switch (FUnfinished) {
    case TPop3Failure::CutOff: Fail(FUnfinished, "-ERR The time given for the work ran out: session closed"); break;
    case TPop3Failure::OverBound:
        Fail(FUnfinished, "-ERR The server's line is longer than " + Count(FLimits.StatusLine, "octets") +
                              ": session closed");
        break;
    default: Fail(TPop3Failure::TimedOut, "-ERR Receive Timeout"); break;
    }
    FWSocket->Close();
    return false;
}

bool TPop3Client::FailOverBound(const String& Why)
{
    Fail(TPop3Failure::OverBound, Why);
    FWSocket->Close();
    return false;
}

bool TPop3Client::FailLost()
{
    // Over TLS only the server's close_notify tells a finished reply from one cut short.
    if (FWSocket->TlsState() != wsTlsFailed) return Fail(TPop3Failure::Lost, LostConnection);
    return Fail(TPop3Failure::Tls, "-ERR " + FWSocket->TlsError() + ": the reply may be incomplete");
}

void TPop3Client::BeginReply()
{
    FUnfinished = TPop3Failure::None;
    FReplyDeadline = GetTickCount64() + static_cast<uint64_t>(std::max(FLimits.ReplyTimeOuts, 1)) * TimeOutMs();
}

TPop3Failure TPop3Client::Overdue() const
{
    const uint64_t now = GetTickCount64();
    if (FCutOff != 0 && now >= FCutOff) return TPop3Failure::CutOff;
    if (FReplyDeadline != 0 && now >= FReplyDeadline) return TPop3Failure::TimedOut;
    return TPop3Failure::None;
}

int TPop3Client::NextWait()
{
    // Bound for each wait: another client may have used the same wait control since.
    if (FWait) {
        FWait->OnTimeout = TNotifyEvent::Of<&TPop3Client::WaitTimeout>(this);
        FWait->OnWaiting = TNotifyEvent::Of<&TPop3Client::WaitPass>(this);
    }
    FUnfinished = Overdue();
    if (FUnfinished != TPop3Failure::None) return 0;
    const uint64_t now = GetTickCount64();
    uint64_t leftMs = TimeOutMs();
    if (FCutOff != 0) leftMs = std::min(leftMs, FCutOff - now);
    if (FReplyDeadline != 0) leftMs = std::min(leftMs, FReplyDeadline - now);
    // The wait control counts whole seconds; WaitPass ends it at the very moment.
    return static_cast<int>((leftMs + 999) / 1000);
}

bool TPop3Client::WaitForLine(String& Line)
{
    const int seconds = NextWait();
    if (seconds == 0) return false;
    FWSocket->ReadLine(seconds, Line);
    return true;
}

void TPop3Client::WaitPass(TObject*)
{
    if (FUnfinished == TPop3Failure::None) FUnfinished = Overdue();
    if (FUnfinished != TPop3Failure::None && FWait) FWait->Stop();
}

void TPop3Client::UnbindWait()
{
    if (!FWait) return;
    if (FWait->OnTimeout == TNotifyEvent::Of<&TPop3Client::WaitTimeout>(this)) FWait->OnTimeout = nullptr;
    if (FWait->OnWaiting == TNotifyEvent::Of<&TPop3Client::WaitPass>(this)) FWait->OnWaiting = nullptr;
}

const TTlsFacts& TPop3Client::TlsFacts() const
{
    return FWSocket->TlsFacts();
}

String TPop3Client::AnsweringAddress() const
{
    if (FWSocket->AddressCount() < 2) return "";
    const String failures = FWSocket->ConnectFailures();
    return " " + FWSocket->GetPeerName() + (failures.empty() ? "" : " (" + failures + ")");
}

bool TPop3Client::Connect()
{
    if (!FWait) return Fail(TPop3Failure::Local, "-ERR No wait object");
    FFailure = FUnfinished = TPop3Failure::None;
    if (FProtocolState != pop3Disconnected) return true;
    FTimeStamp.clear();
    FLastRoundTrip = FConnectTime = FTlsHandshakeTime = -1;
    FTypedChallenge = false;
    FErrorMessage.clear();
    FCapabilities.Clear();  // a new session may offer other things
    FLanguages.Clear();
    FUtf8Mode = false;
    if (FHost.empty()) return Fail(TPop3Failure::Local, "-ERR No host specified");
    if (!Pop3Text::IsSingleLine(FHost))
        return Fail(TPop3Failure::Local, "-ERR Host name holds a line break or a NUL character");
    FReplyDeadline = 0;  // connecting has TimeOut and the cut-off alone
    const int seconds = NextWait();
    if (seconds == 0) return FailUnfinished();
    TStopwatch connecting;
    try {
        FWSocket->SetProto("tcp");
        FWSocket->SetPort(FPort);
        FWSocket->SetAddr(FHost);
        FWSocket->SetUseTls(FSecurity == pop3Tls);
        FWSocket->SetTlsCAFile(FCAFile);
        FWSocket->SetTlsVersions(FTlsVersions);
        FWSocket->SetTlsTrustedFingerprint(FTrustedCertificate);
        FWSocket->OnDataAvailable = nullptr;
        FWSocket->SetConnectTimeout(seconds);
        connecting.Start();
        FWSocket->Connect();
    } catch (const ESocketException& E) {
        // A connect() refused at once leaves the new socket open, which would refuse the next
        // Connect.
        FWSocket->Close();
        return Fail(TPop3Failure::Unreachable, "-ERR " + E.Message());
    }
    if (!FWSocket->Wait(seconds, wsConnected)) {
        if (FUnfinished == TPop3Failure::CutOff) return FailUnfinished();
        // A TLS failure says which check failed.
        const String& tls = FWSocket->TlsError();
        // A name with several addresses says what became of each.
        const String tried = FWSocket->AddressCount() > 1 ? " (" + FWSocket->ConnectFailures() + ")" : "";
        if (tls.empty()) Fail(TPop3Failure::Unreachable, "-ERR Can't connect to host '" + FHost + "'" + tried);
        else Fail(TPop3Failure::Tls, "-ERR " + tls);
        FWSocket->Close();
        return false;
    }
    FConnectTime = connecting.ElapsedMs();
    FSentClock.Start();  // the greeting's wait
    Display("Connected with POP3 server" + AnsweringAddress());
    if (FWSocket->TlsActive()) {
        FTlsHandshakeTime = FWSocket->TlsHandshakeTime();
        Display("TLS: " + FWSocket->TlsDescription());
    }
    const bool positive = GetResponse();
    if (FUnfinished == TPop3Failure::CutOff || FUnfinished == TPop3Failure::OverBound) return FailUnfinished();
    // A greeting cut short by the time limit is no greeting: its rest would answer USER.
    if (!positive || FUnfinished == TPop3Failure::TimedOut) {
        if (FUnfinished == TPop3Failure::TimedOut) FFailure = FUnfinished;
        if (FErrorMessage.empty()) FErrorMessage = FLastResponse;
        FWSocket->Close();
        return false;
    }
    FTimeStamp = Pop3Text::TimeStamp(FLastResponse);
    if (FSecurity == pop3StartTls && !StartTls()) return false;
    return SetProtocolState(pop3WaitingUser);
}

bool TPop3Client::StartTls()
{
    if (!Command("STLS")) {
        // Never a log-in in plain text when the session was to be protected.
        if (FWSocket->State() == wsConnected)
            Fail(TPop3Failure::StlsRefused, "-ERR The server does not offer STLS: nothing of the log-in was sent");
        FWSocket->Close();
        return false;
    }
    const int seconds = NextWait();
    if (seconds == 0) return FailUnfinished();
    if (!FWSocket->StartTls(seconds)) {
        if (FUnfinished == TPop3Failure::CutOff) return FailUnfinished();
        Fail(TPop3Failure::Tls, "-ERR " + FWSocket->TlsError());
        FWSocket->Close();
        return false;
    }
    FTlsHandshakeTime = FWSocket->TlsHandshakeTime();
    Display("TLS: " + FWSocket->TlsDescription());
    return true;
}

String TPop3Client::Protection() const
{
    if (FProtocolState == pop3Disconnected) return "";
    if (!FWSocket->TlsActive()) return "plain";
    return String(FWSocket->UseTls() ? "TLS, " : "STLS, ") + FWSocket->TlsConnectionText();
}

bool TPop3Client::User()
{
    if (FProtocolState >= pop3WaitingPass) return Fail(TPop3Failure::Local, "-ERR USER command invalid now");
    if (FProtocolState == pop3Disconnected && !Connect()) return false;
    return Command("USER " + Trim(FUserName));
}

bool TPop3Client::Pass()
{
    if (FProtocolState >= pop3Transaction) return Fail(TPop3Failure::Local, "-ERR PASS command invalid now");
    if (FProtocolState < pop3WaitingPass && !User()) return false;
    return Command("PASS " + Trim(FPassWord));
}

bool TPop3Client::Quit()
{
    if (FProtocolState != pop3Disconnected) return Command("QUIT");
    FFailure = TPop3Failure::None;
    return true;
}

bool TPop3Client::Command(const String& Line, const TDataLines& Lines, TSaslExchange* Sasl)
{
    const TPop3CommandLine line = LookUpPop3Command(Line);
    if (line.Command.EndsSession) return EndSession(Line, line.Echo);
    if (!Exchange(Line, line.Echo, Sasl)) return false;
    // A challenge to a typed AUTH: the user's next line answers it, and the state waits for the end.
    FTypedChallenge = line.Command.Challenges && Pop3Text::IsContinuation(FLastResponse);
    if (FTypedChallenge) return true;
    if (line.Command.StateAfter && !SetProtocolState(*line.Command.StateAfter)) return false;
    if (line.Command.EntersUtf8Mode) FUtf8Mode = true;
    if (!line.MultiLineReply) return true;
    if (Lines.Octets) return ReadDataOctets(*Lines.Octets, Lines.Bound, line.Shown);
    return MultiLineResponse(Lines, line.Shown);
}

bool TPop3Client::EndSession(const String& Line, const String& Echo)
{
    // The server deletes what was marked once it has this QUIT.
    if (FProtocolState == pop3Transaction && !SetProtocolState(pop3Update)) return false;
    bool result = false;
    try {
        result = Exchange(Line, Echo);
    } catch (...) {
        result = false;
    }
    SetProtocolState(pop3Disconnected);
    FWSocket->Close();
    return result;
}

void TPop3Client::WSocketSessionClosed(TObject*, uint16_t)
{
    if (FWait) FWait->Stop();
    SetProtocolState(pop3Disconnected);
}

void TPop3Client::WSocketLineTooLong(TObject*)
{
    FLineTooLong = true;
}

void TPop3Client::WaitTimeout(TObject*)
{
    FUnfinished = TPop3Failure::TimedOut;
}

bool TPop3Client::TransactionCommand(const String& Line, const TDataLines& Lines)
{
    if (FProtocolState < pop3Transaction && !LogIn()) return false;
    if (FProtocolState != pop3Transaction)
        return Fail(TPop3Failure::Local, "-ERR " + Pop3Text::ShownCommandWord(Line) + " command invalid now");
    return Command(Line, Lines);
}

bool TPop3Client::List()
{
    if (FMsgNum > 0) return TransactionCommand("LIST " + IntToStr(FMsgNum)) && ExtractListLine();
    const TNotifyEvent parser = TNotifyEvent::Of<&TPop3Client::ListLineParser>(this);
    return TransactionCommand("LIST", {OnListBegin, OnListLine, OnListEnd, parser});
}

bool TPop3Client::Top()
{
    if (FMsgLines < 0) return false;
    return TransactionCommand("TOP " + IntToStr(FMsgNum) + " " + IntToStr(FMsgLines),
                              {OnMessageBegin, OnMessageLine, OnMessageEnd, nullptr});
}

bool TPop3Client::Dele()
{
    return TransactionCommand("DELE " + IntToStr(FMsgNum));
}

bool TPop3Client::Stat()
{
    return TransactionCommand("STAT") && Pop3Text::ExtractNumbers(FLastResponse, FMsgCount, FMsgSize);
}

bool TPop3Client::Uidl()
{
    if (FMsgNum > 0)
        return TransactionCommand("UIDL " + IntToStr(FMsgNum)) &&
               Pop3Text::ExtractUidl(FLastResponse, FMsgNum, FMsgUidl);
    const TNotifyEvent parser = TNotifyEvent::Of<&TPop3Client::UidlLineParser>(this);
    return TransactionCommand("UIDL", {OnUidlBegin, OnUidlLine, OnUidlEnd, parser});
}

bool TPop3Client::Retr()
{
    return TransactionCommand("RETR " + IntToStr(FMsgNum), {OnMessageBegin, OnMessageLine, OnMessageEnd, nullptr});
}

bool TPop3Client::Noop()
{
    return TransactionCommand("NOOP");
}

bool TPop3Client::Rset()
{
    return TransactionCommand("RSET");
}

bool TPop3Client::Capa()
{
    if (FProtocolState == pop3Disconnected && !Connect()) return false;
    FCapabilities.Clear();
    const TNotifyEvent line = TNotifyEvent::Of<&TPop3Client::CapabilityLine>(this);
    return Command("CAPA", {nullptr, line, nullptr, nullptr, nullptr, FLimits.CapaLines});
}

bool TPop3Client::Utf8()
{
    // Valid in the AUTHORIZATION state only; after USER, PASS or QUIT are all the server expects.
    if (FProtocolState >= pop3WaitingPass) return Fail(TPop3Failure::Local, "-ERR UTF8 command invalid now");
    if (FProtocolState == pop3Disconnected && !Connect()) return false;
    return Command("UTF8");
}

bool TPop3Client::Lang(const String& Tag)
{
    if (FProtocolState == pop3Disconnected && !Connect()) return false;
    const String tag = Trim(Tag);
    if (!tag.empty()) return Command("LANG " + tag);
    FLanguages.Clear();
    const TNotifyEvent line = TNotifyEvent::Of<&TPop3Client::LanguageLine>(this);
    return Command("LANG", {nullptr, line, nullptr, nullptr, nullptr, FLimits.LanguageLines});
}

String TPop3Client::WireText(const String& Text) const
{
    return FUtf8Mode ? Utf8Encode(Text) : Text;
}

bool TPop3Client::Apop()
{
    if (FProtocolState >= pop3WaitingPass) return Fail(TPop3Failure::Local, "-ERR APOP command invalid now");
    if (FProtocolState == pop3Disconnected && !Connect()) return false;
    if (FTimeStamp.empty())
        return Fail(TPop3Failure::Local, "-ERR The server's greeting has no time stamp: APOP cannot be used");
    // In UTF-8 mode the server digests the password's UTF-8 (RFC 6856 section 2).
    const String digest = Pop3Text::ApopDigest(FTimeStamp, WireText(Trim(FPassWord)));
    if (digest.empty()) return Fail(TPop3Failure::Local, "-ERR The platform cannot compute APOP's MD5 digest");
    return Command("APOP " + Trim(FUserName) + " " + digest);
}

bool TPop3Client::SendRaw(const String& Line)
{
    if (FProtocolState == pop3Disconnected && !Connect()) return false;
    if (FTypedChallenge) return AnswerTypedChallenge(Line);
    return Command(Line, {nullptr, TNotifyEvent::Of<&TPop3Client::RawLine>(this), nullptr, nullptr});
}

bool TPop3Client::AnswerTypedChallenge(const String& Line)
{
    // Base64 typed by hand may carry the password: it is sent, never shown.
    if (!SendLine(Line, "> ****")) return false;
    const bool positive = GetResponse();
    if (FUnfinished != TPop3Failure::None) return FailUnfinished();
    FTypedChallenge = positive && Pop3Text::IsContinuation(FLastResponse);
    if (positive && !FTypedChallenge) return SetProtocolState(pop3Transaction);
    return positive;
}

void TPop3Client::UidlLineParser(TObject*)
{
    Pop3Text::ExtractUidl(FLastResponse, FMsgNum, FMsgUidl);
}

void TPop3Client::CapabilityLine(TObject*)
{
    FCapabilities.Add(FLastResponse);
}

void TPop3Client::LanguageLine(TObject*)
{
    FLanguages.Add(FLastResponse);
    Display(FLastResponse);
}

void TPop3Client::RawLine(TObject*)
{
    Display(FLastResponse);
}

void TPop3Client::ListLineParser(TObject*)
{
    // A listing line without two numbers is no failure: it is still handed on, with zeros.
    ExtractListLine();
}

bool TPop3Client::ExtractListLine()
{
    int64_t number = 0;
    const bool ok = Pop3Text::ExtractNumbers(FLastResponse, number, FMsgSize);
    FMsgNum = static_cast<int32_t>(number);
    return ok;
}

bool TPop3Client::MultiLineResponse(const TDataLines& Lines, const String& Command)
{
    if (Lines.OnBegin) Lines.OnBegin(this);
    bool complete = false;
    try {
        complete = ReadDataLines(Lines, Command);
    } catch (...) {
        if (Lines.OnEnd) Lines.OnEnd(this);
        throw;
    }
    if (Lines.OnEnd) Lines.OnEnd(this);
    return complete;
}

bool TPop3Client::ReadDataLines(const TDataLines& Lines, const String& Command)
{
    BeginReply();
    const size_t bound = Lines.Bound ? Lines.Bound : FLimits.DataLines;
    size_t taken = 0;
    // A piece that continues a line the socket cut at its line limit is data, whatever it holds.
    bool previousPieceCut = false;
    TPassPacer pacer;
    for (;;) {
        FLineTooLong = false;
        const bool waited = FWSocket->State() == wsConnected && WaitForLine(FLastResponse);
        if (FUnfinished != TPop3Failure::None) return FailUnfinished();
        if (!waited || FWSocket->State() != wsConnected) return FailLost();
        if (!previousPieceCut) {
            if (Pop3Text::IsTerminator(FLastResponse)) {
                FLastResponse.clear();
                Application->ProcessMessages();
                return true;
            }
            Pop3Text::Unstuff(FLastResponse);
        }
        if (bound != 0 && ++taken > bound)
            return FailOverBound("-ERR " + Command + "'s reply is longer than " + Count(bound, "lines") +
                                 ": session closed");
        if (Lines.Parser) Lines.Parser(this);
        if (Lines.OnLine) Lines.OnLine(this);
        previousPieceCut = FLineTooLong;
        if (pacer.Due()) Application->ProcessMessages();
    }
}

bool TPop3Client::ReadDataOctets(String& Octets, size_t Bound, const String& Command)
{
    BeginReply();
    const size_t bound = Bound ? Bound : FLimits.Octets;
    TPassPacer pacer;
    String line;
    for (;;) {
        FLineTooLong = false;
        const int seconds = FWSocket->State() == wsConnected ? NextWait() : 0;
        const bool whole = seconds != 0 && FWSocket->ReadRawLine(seconds, line);
        if (FLineTooLong) {
            // Its rest cannot be told from the next line: the session cannot go on in step.
            return FailOverBound("-ERR A line of the reply is longer than " +
                                 Count(TCustomWSocket::MaxRawLineLength, "octets") + ": session closed");
        }
        if (FUnfinished != TPop3Failure::None) return FailUnfinished();
        if (!whole) return FailLost();
        if (Pop3Text::IsTerminator(line)) break;
        Pop3Text::Unstuff(line);
        Octets += line;
        if (Octets.size() > bound)
            return FailOverBound("-ERR " + Command + "'s reply is longer than " + Count(bound, "octets") +
                                 ": session closed after " + Count(Octets.size(), "octets"));
        if (pacer.Due()) Application->ProcessMessages();
    }
    Display(Count(Octets.size(), "octets"));
    return true;
}
