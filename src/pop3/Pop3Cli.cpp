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

// Over TLS only the server's close_notify tells a finished reply from one cut short.
String LostConnectionText(const TCustomWSocket& Socket)
{
    if (Socket.TlsState() != wsTlsFailed) return LostConnection;
    return "-ERR " + Socket.TlsError() + ": the reply may be incomplete";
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

bool TPop3Client::Fail(const String& Message)
{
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
    if (!connected) Fail(LostConnection);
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
            return Fail("-ERR " + Pop3Text::ShownCommandWord(line.Line) +
                        " not sent: its text holds a line break or a NUL character");
        text += line.Line + "\r\n";
    }
    for (const TOutgoing& line : Lines) Display(line.Echo);
    Application->ProcessMessages();  // show the echo before blocking
    // The server may have closed meanwhile, right after its last reply.
    if (FWSocket->State() != wsConnected) return Fail(LostConnection);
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
    // A status line longer than the socket's line limit comes in pieces, all of this reply.
    FLastResponse.clear();
    do {
        FLineTooLong = false;
        String piece;
        FWSocket->ReadLine(FTimeOut, piece);
        FLastResponse += piece;
    } while (FLineTooLong);
    const bool answered = !FLastResponse.empty() || FWSocket->State() == wsConnected;
    FLastRoundTrip = FTimedOut || !answered ? -1 : FSentClock.ElapsedMs();
}

bool TPop3Client::ShowResponse()
{
    // A reply lost with the connection is no reply: the user is told so, not shown "< " alone.
    if (FLastResponse.empty() && FWSocket->State() != wsConnected) return Fail(LostConnection);
    Display("< " + FLastResponse + (FShowTimings ? Pop3Text::TimingSuffix(FLastRoundTrip) : ""));
    if (FWSocket->State() != wsConnected && FWSocket->TlsState() == wsTlsFailed)
        return Fail(LostConnectionText(*FWSocket));
    const bool positive = !FLastResponse.empty() && FLastResponse[0] == '+';
    FLastResponseCode = positive ? "" : Pop3Text::ResponseCode(FLastResponse);
    const String explanation = Pop3Text::ResponseCodeExplanation(FLastResponseCode);
    if (!explanation.empty()) Display("Response code [" + FLastResponseCode + "]: " + explanation);
    return positive;
}

bool TPop3Client::Exchange(const String& Command, TSaslExchange* Sasl)
{
    if (!SendLine(Command, Sasl ? Sasl->Echo : Pop3Text::CommandEcho(Command))) return false;
    ReadResponse();
    while (Sasl && !FTimedOut && Pop3Text::IsContinuation(FLastResponse)) {
        if (!AnswerChallenge(*Sasl)) return false;
        ReadResponse();
    }
    const bool positive = ShowResponse();
    if (FTimedOut) return FailReceiveTimeout();
    if (positive && Sasl && !Sasl->Mechanism.AcceptSuccess())
        return RefuseServer("-ERR " + Sasl->Mechanism.Error() + ": session closed", false);
    return positive;
}

bool TPop3Client::FailReceiveTimeout()
{
    // The late reply may still come, and would be taken for the next command's: the session
    // cannot go on in step.
    Fail("-ERR Receive Timeout");
    FWSocket->Close();
    return false;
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
    FTimeStamp.clear();
    if (!FWait) return Fail("-ERR No wait object");
    FWait->OnTimeout = TNotifyEvent::Of<&TPop3Client::WaitTimeout>(this);
    FTimedOut = false;
    if (FProtocolState != pop3Disconnected) return true;
    FLastRoundTrip = FConnectTime = FTlsHandshakeTime = -1;
    FTypedChallenge = false;
    FErrorMessage.clear();
    FCapabilities.Clear();  // a new session may offer other things
    if (FHost.empty()) return Fail("-ERR No host specified");
    if (!Pop3Text::IsSingleLine(FHost)) return Fail("-ERR Host name holds a line break or a NUL character");
    TStopwatch connecting;
    try {
        FWSocket->SetProto("tcp");
        FWSocket->SetPort(FPort);
        FWSocket->SetAddr(FHost);
        FWSocket->SetUseTls(FSecurity == pop3Tls);
        FWSocket->SetTlsCAFile(FCAFile);
        FWSocket->SetTlsTrustedFingerprint(FTrustedCertificate);
        FWSocket->OnDataAvailable = nullptr;
        FWSocket->SetConnectTimeout(FTimeOut);
        connecting.Start();
        FWSocket->Connect();
    } catch (const ESocketException& E) {
        // A connect() refused at once leaves the new socket open, which would refuse the next
        // Connect.
        FWSocket->Close();
        return Fail("-ERR " + E.Message());
    }
    if (!FWSocket->Wait(FTimeOut, wsConnected)) {
        // A TLS failure says which check failed.
        const String& tls = FWSocket->TlsError();
        // A name with several addresses says what became of each.
        const String tried = FWSocket->AddressCount() > 1 ? " (" + FWSocket->ConnectFailures() + ")" : "";
        Fail(tls.empty() ? "-ERR Can't connect to host '" + FHost + "'" + tried : "-ERR " + tls);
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
    // A greeting cut short by the time limit is no greeting: its rest would answer USER.
    if (!GetResponse() || FTimedOut) {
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
            Fail("-ERR The server does not offer STLS: nothing of the log-in was sent");
        FWSocket->Close();
        return false;
    }
    if (!FWSocket->StartTls(FTimeOut)) {
        Fail("-ERR " + FWSocket->TlsError());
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
    if (FProtocolState >= pop3WaitingPass) return Fail("-ERR USER command invalid now");
    if (FProtocolState == pop3Disconnected && !Connect()) return false;
    return Command("USER " + Trim(FUserName));
}

bool TPop3Client::Pass()
{
    if (FProtocolState >= pop3Transaction) return Fail("-ERR PASS command invalid now");
    if (FProtocolState < pop3WaitingPass && !User()) return false;
    return Command("PASS " + Trim(FPassWord));
}

bool TPop3Client::Quit()
{
    if (FProtocolState == pop3Disconnected) return true;
    return Command("QUIT");
}

bool TPop3Client::Command(const String& Line, const TDataLines& Lines, TSaslExchange* Sasl)
{
    const TPop3Command& command = FindPop3Command(Line);
    if (command.EndsSession) return EndSession(Line);
    if (!Exchange(Line, Sasl)) return false;
    // A challenge to a typed AUTH: the user's next line answers it, and the state waits for the end.
    FTypedChallenge = Pop3Text::IsContinuation(FLastResponse);
    if (FTypedChallenge) return true;
    if (command.StateAfter && !SetProtocolState(*command.StateAfter)) return false;
    if (!HasMultiLineReply(Line)) return true;
    if (Lines.Octets) return ReadDataOctets(*Lines.Octets);
    return MultiLineResponse(Lines.OnBegin, Lines.OnLine, Lines.OnEnd, Lines.Parser);
}

bool TPop3Client::EndSession(const String& Line)
{
    // The server deletes what was marked once it has this QUIT.
    if (FProtocolState == pop3Transaction && !SetProtocolState(pop3Update)) return false;
    bool result = false;
    try {
        result = Exchange(Line);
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
    FTimedOut = true;
}

bool TPop3Client::TransactionCommand(const String& Line, const TDataLines& Lines)
{
    if (FProtocolState < pop3Transaction && !LogIn()) return false;
    if (FProtocolState != pop3Transaction)
        return Fail("-ERR " + Pop3Text::ShownCommandWord(Line) + " command invalid now");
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
    return Command("CAPA", {nullptr, TNotifyEvent::Of<&TPop3Client::CapabilityLine>(this), nullptr, nullptr});
}

bool TPop3Client::Apop()
{
    if (FProtocolState >= pop3WaitingPass) return Fail("-ERR APOP command invalid now");
    if (FProtocolState == pop3Disconnected && !Connect()) return false;
    if (FTimeStamp.empty()) return Fail("-ERR The server's greeting has no time stamp: APOP cannot be used");
    const String digest = Pop3Text::ApopDigest(FTimeStamp, Trim(FPassWord));
    if (digest.empty()) return Fail("-ERR The platform cannot compute APOP's MD5 digest");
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
    if (FTimedOut) return FailReceiveTimeout();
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

bool TPop3Client::MultiLineResponse(TNotifyEvent OnBegin, TNotifyEvent OnLine, TNotifyEvent OnEnd,
                                    TNotifyEvent Parser)
{
    if (OnBegin) OnBegin(this);
    bool complete = false;
    try {
        complete = ReadDataLines(OnLine, Parser);
    } catch (...) {
        if (OnEnd) OnEnd(this);
        throw;
    }
    if (OnEnd) OnEnd(this);
    return complete;
}

bool TPop3Client::ReadDataLines(TNotifyEvent OnLine, TNotifyEvent Parser)
{
    // A piece that continues a line the socket cut at its line limit is data, whatever it holds.
    bool previousPieceCut = false;
    TPassPacer pacer;
    for (;;) {
        FLineTooLong = false;
        if (FWSocket->State() == wsConnected) FWSocket->ReadLine(FTimeOut, FLastResponse);
        if (FWSocket->State() != wsConnected) return Fail(LostConnectionText(*FWSocket));
        if (FTimedOut) return FailReceiveTimeout();
        if (!previousPieceCut) {
            if (Pop3Text::IsTerminator(FLastResponse)) {
                FLastResponse.clear();
                Application->ProcessMessages();
                return true;
            }
            Pop3Text::Unstuff(FLastResponse);
        }
        if (Parser) Parser(this);
        if (OnLine) OnLine(this);
        previousPieceCut = FLineTooLong;
        if (pacer.Due()) Application->ProcessMessages();
    }
}

bool TPop3Client::ReadDataOctets(String& Octets)
{
    TPassPacer pacer;
    String line;
    for (;;) {
        FLineTooLong = false;
        const bool whole = FWSocket->State() == wsConnected && FWSocket->ReadRawLine(FTimeOut, line);
        if (FLineTooLong) {
            // Its rest cannot be told from the next line: the session cannot go on in step.
            Fail("-ERR A line of the reply is longer than " + IntToStr(TCustomWSocket::MaxRawLineLength) +
                 " octets: session closed");
            FWSocket->Close();
            return false;
        }
        if (FTimedOut) return FailReceiveTimeout();
        if (!whole) return Fail(LostConnectionText(*FWSocket));
        if (Pop3Text::IsTerminator(line)) break;
        Pop3Text::Unstuff(line);
        Octets += line;
        if (pacer.Due()) Application->ProcessMessages();
    }
    Display(IntToStr(static_cast<long long>(Octets.size())) + " octets");
    return true;
}
