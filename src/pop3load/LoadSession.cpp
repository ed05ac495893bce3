#include "pop3load/LoadSession.h"

#include "crypto/Encoding.h"
#include "pop3/Pop3Commands.h"
#include "pop3/Pop3Text.h"

namespace {

// Octets taken from the socket per receive.
const int ReceiveChunk = 16384;

String AwaitedName(const String& Name)
{
    if (Name == "greeting") return "the greeting";
    return Name == "tls" ? String("the TLS handshake") : Name;
}

}  // namespace

TLoadSession::TLoadSession(const TLoadTarget& Target, const TLoadAddresses& Addresses, TLoadRecorder& Recorder,
                           TEnded Ended)
    : FTarget(Target), FAddresses(Addresses), FRecorder(Recorder), FEnded(std::move(Ended)), FSocket(new TWSocket(&FOwner))
{
    FSocket->SetUseTls(Target.Tls);
    FSocket->SetTlsCAFile(Target.CAFile);
    FSocket->SetConnectTimeout(Target.TimeOut);
    FSocket->OnSessionConnected = TSessionConnected::Of<&TLoadSession::Connected>(this);
    FSocket->OnDataAvailable = TDataAvailable::Of<&TLoadSession::DataAvailable>(this);
    FSocket->OnSessionClosed = TSessionClosed::Of<&TLoadSession::Closed>(this);
    FSocket->OnError = TNotifyEvent::Of<&TLoadSession::SocketError>(this);
    FSocket->OnTlsEstablished = TNotifyEvent::Of<&TLoadSession::TlsEstablished>(this);
}

TLoadSession::~TLoadSession()
{
    // A socket that goes with the session tells it nothing more.
    FSocket->OnSessionClosed = nullptr;
    FSocket->OnError = nullptr;
}

void TLoadSession::Start(uint64_t Number, const TLoadAccount& Account)
{
    FNumber = Number;
    FAccount = Account;
    FFailed = false;
    FStep = 0;
    FInData = false;
    FInput.clear();
    FTimeStamp.clear();
    FOffered.clear();
    FSasl.reset();
    FSizes.clear();
    FIds.clear();
    FDeleted = 0;
    FHaveStat = FHaveListing = false;
    FAwait = TAwait::Connect;
    FDeadline = GetTickCount64() + static_cast<uint64_t>(FTarget.TimeOut) * 1000;
    FRecorder.SessionStarted();
    FSessionClock.Start();
    // A close forgets where the socket went.
    FSocket->SetProto("tcp");
    FSocket->SetPort(FTarget.Port);
    if (FAddresses.Addresses.empty()) return Fail(TLoadError::Local, FAddresses.Error);
    FSocket->SetResolvedAddr(FTarget.Host, FAddresses.Addresses);
    if (FAwait == TAwait::Connect) FSocket->Connect();
}

void TLoadSession::Connected(TObject*, WORD Error)
{
    if (FAwait != TAwait::Connect) return;
    if (Error != 0) {
        Fail(Error == WSAETIMEDOUT ? TLoadError::TimeOut : TLoadError::Refused, "connect: " + WinSockErrorText(Error));
        return;
    }
    FRecorder.SessionConnected();
    const double all = FSessionClock.ElapsedMs();
    const double tls = FSocket->TlsActive() ? FSocket->TlsHandshakeTime() : 0;
    FRecorder.Latency("connect", static_cast<uint64_t>((all - tls) * 1000));
    if (FSocket->TlsActive()) FRecorder.Latency("tls", static_cast<uint64_t>(tls * 1000));
    FName = "greeting";
    FMultiLine = false;
    FAwait = TAwait::Greeting;
    FReplyClock.Start();
    FDeadline = GetTickCount64() + static_cast<uint64_t>(FTarget.TimeOut) * 1000;
}

void TLoadSession::DataAvailable(TObject*, WORD)
{
    char chunk[ReceiveChunk];
    for (;;) {
        const int received = FSocket->ReceiveData(chunk, sizeof chunk);
        // A reset shows here, as the receive's error; the close that follows may not carry it.
        if (received < 0 && FSocket->LastError() == WSAECONNRESET) return Closed(FSocket, WSAECONNRESET);
        if (received <= 0) return;
        FRecorder.Octets(static_cast<uint64_t>(received));
        if (FAwait == TAwait::None || FAwait == TAwait::Connect) continue;  // nothing of it is awaited
        FInput.append(chunk, static_cast<size_t>(received));
        TakeLines();
        // A short receive took all there was; the platform tells of more. What comes after
        // STLS's go-ahead is the handshake's.
        if (received < ReceiveChunk || FAwait == TAwait::Tls) return;
    }
}

void TLoadSession::TakeLines()
{
    size_t taken = 0;
    while (FAwait != TAwait::None && FAwait != TAwait::Tls) {
        const size_t lf = FInput.find('\n', taken);
        if (lf == String::npos) {
            const size_t bound = FInData ? TCustomWSocket::MaxRawLineLength : FTarget.Limits.StatusLine;
            if (FInput.size() - taken > bound)
                Fail(TLoadError::OverBound, "a line of the reply to " + AwaitedName(FName) + " is longer than " +
                                                IntToStr(static_cast<long long>(bound)) + " octets");
            break;
        }
        const size_t end = lf > taken && FInput[lf - 1] == '\r' ? lf - 1 : lf;
        String line = FInput.substr(taken, end - taken);
        taken = lf + 1;
        HandleLine(std::move(line));
    }
    // A session ended meanwhile has nothing left here; one running keeps the rest of a line.
    if (FAwait == TAwait::None) FInput.clear();
    else FInput.erase(0, taken);
    if (FAwait == TAwait::Tls) BeginHandshake();
}

void TLoadSession::HandleLine(String Line)
{
    if (FInData) {
        if (Pop3Text::IsTerminator(Line)) {
            FInData = false;
            ReplyDone(true, FReply);
            return;
        }
        Pop3Text::Unstuff(Line);
        FDataOctets += Line.size() + 2;
        if (FDataOctets > FTarget.Limits.Octets || ++FDataLines > ListingBound) {
            Fail(TLoadError::OverBound, FName + "'s reply passes " + IntToStr(FDataLines) + " lines or " +
                                            IntToStr(static_cast<long long>(FDataOctets)) + " octets");
            return;
        }
        DataLine(Line);
        return;
    }
    if (FAwait == TAwait::Auth && Pop3Text::IsContinuation(Line)) {
        AnswerChallenge(Line);
        return;
    }
    const bool positive = Pop3Text::IsPositive(Line);
    if (positive && FMultiLine) {
        FReply = Line;
        FInData = true;
        FDataOctets = 0;
        FDataLines = 0;
        return;
    }
    ReplyDone(positive, Line);
}

void TLoadSession::DataLine(const String& Line)
{
    if (FAwait == TAwait::Capa) {
        for (const String& mechanism : Pop3Text::SaslMechanisms(Line)) FOffered.push_back(mechanism);
        return;
    }
    if (FName != "LIST" && FName != "UIDL") return;
    if (FName == "LIST") {
        int64_t number = 0, size = 0;
        if (Pop3Text::ExtractNumbers(Line, number, size)) FSizes[static_cast<int32_t>(number)] = size;
        return;
    }
    int32_t number = 0;
    String id;
    if (Pop3Text::ExtractUidl(Line, number, id)) FIds[number] = id;
}

void TLoadSession::ReplyDone(bool Positive, const String& Reply)
{
    switch (FAwait) {
    case TAwait::Greeting:
        if (!Positive) return Fail(LoadErrorOfReply(Reply), Reply);
        FRecorder.Latency("greeting", ReplyMicros());
        FTimeStamp = Pop3Text::TimeStamp(Reply);
        if (FTarget.StartTls) return Send("STLS", TAwait::Stls, "STLS");
        return NextStep();
    case TAwait::Stls:
        if (!Positive) {
            // Nothing of the log-in goes over plain text.
            FRecorder.Error(TLoadError::Tls, "STLS refused: " + Reply);
            FFailed = true;
            return SendQuit();
        }
        FRecorder.Latency("STLS", ReplyMicros());
        FAwait = TAwait::Tls;  // begun once the reply's line has been taken
        return;
    case TAwait::Capa: {
        String offered;
        for (const String& mechanism : FOffered) offered += (offered.empty() ? "" : " ") + mechanism;
        if (!Positive || offered.empty()) return Send("USER " + FAccount.UserName, TAwait::User, "login");
        // The one secret a session has is a password: the token mechanisms are never chosen.
        const String chosen = ChooseSaslMechanism(offered, false, FSocket->TlsActive());
        if (chosen.empty()) return Fail(TLoadError::Local, "none of the server's SASL mechanisms (" + offered +
                                                              ") is chosen automatically here");
        return BeginSasl(chosen);
    }
    case TAwait::User:
        if (!Positive) break;
        return Send("PASS " + FAccount.Secret.Reveal(), TAwait::Pass, "login");
    case TAwait::Pass:
    case TAwait::Apop:
        if (!Positive) break;
        return LoggedIn();
    case TAwait::Auth:
        if (!Positive) break;
        if (!FSasl->AcceptSuccess()) return Fail(TLoadError::Protocol, FSasl->Error());
        return LoggedIn();
    case TAwait::Step: return StepDone(Positive, Reply);
    case TAwait::Quit:
        if (Positive) FRecorder.Latency("QUIT", ReplyMicros());
        else FRecorder.Error(LoadErrorOfReply(Reply), Reply);
        return End(FFailed ? TSessionEnd::Failed : TSessionEnd::Completed);
    case TAwait::None:
    case TAwait::Connect:
    case TAwait::Tls: return;
    }
    // The log-in was refused: the session says goodbye.
    FRecorder.Error(LoadErrorOfReply(Reply), Reply);
    FFailed = true;
    SendQuit();
}

void TLoadSession::NextStep()
{
    if (FStep == FTarget.Steps.size()) return End(FFailed ? TSessionEnd::Failed : TSessionEnd::Completed);
    const TLoadStep& step = FTarget.Steps[FStep++];
    if (step.Kind == TLoadStepKind::LogIn) return BeginLogIn();
    if (step.Kind == TLoadStepKind::Quit) return SendQuit();
    if (step.Kind == TLoadStepKind::Dele) ++FDeleted;
    if (step.Kind == TLoadStepKind::Rset) FDeleted = 0;
    const String command = LoadStepCommand(step);
    Send(command, TAwait::Step, Pop3Text::CommandWord(command));
}

void TLoadSession::BeginHandshake()
{
    // Plain text after the go-ahead would be read as if it came over TLS.
    if (!FInput.empty())
        return Fail(TLoadError::Tls, "plain text came after the go-ahead for TLS (" + IntToStr(FInput.size()) + " octets)");
    FName = "tls";
    FDeadline = GetTickCount64() + static_cast<uint64_t>(FTarget.TimeOut) * 1000;
    // A handshake that cannot begin, or fails at once, closes the connection: Closed tells.
    if (!FSocket->BeginStartTls() && FAwait == TAwait::Tls) Fail(TLoadError::Tls, FSocket->TlsError());
}

void TLoadSession::TlsEstablished(TObject*)
{
    if (FAwait != TAwait::Tls) return;
    FRecorder.Latency("tls", static_cast<uint64_t>(FSocket->TlsHandshakeTime() * 1000));
    NextStep();
}

void TLoadSession::BeginLogIn()
{
    FLogInClock.Start();
    switch (FTarget.LogInMethod) {
    case pop3UserPass: return Send("USER " + FAccount.UserName, TAwait::User, "login");
    case pop3Apop: {
        if (FTimeStamp.empty()) return Fail(TLoadError::Local, "the greeting has no time stamp: APOP cannot log in");
        const String digest = Pop3Text::ApopDigest(FTimeStamp, FAccount.Secret.Reveal());
        if (digest.empty()) return Fail(TLoadError::Local, "the platform cannot compute APOP's MD5 digest");
        return Send("APOP " + FAccount.UserName + " " + digest, TAwait::Apop, "login");
    }
    case pop3Automatic: return Send("CAPA", TAwait::Capa, "login");
    default: return BeginSasl(Pop3LogInMethodText(FTarget.LogInMethod));
    }
}

void TLoadSession::BeginSasl(const String& Mechanism)
{
    const bool token = SaslNeedsToken(Mechanism);
    const String secret = FAccount.Secret.Reveal();
    FSasl = CreateSaslMechanism(Mechanism, Pop3SaslCredentials(FAccount.UserName, token ? "" : secret, token ? secret : "",
                                                               FTarget.AuthorizationId));
    if (!FSasl) return Fail(TLoadError::Local, "the platform cannot give " + Mechanism + " a random nonce");
    const String command = "AUTH " + FSasl->Name();
    FInitialPending = false;
    if (!FSasl->HasInitialResponse()) return Send(command, TAwait::Auth, "login");
    FInitial = FSasl->InitialResponse();
    const String encoded = FInitial.Data.empty() ? "=" : Crypto::Base64Encode(FInitial.Data);
    if (Pop3Text::FitsCommandLine(command + " " + encoded)) return Send(command + " " + encoded, TAwait::Auth, "login");
    FInitialPending = true;
    Send(command, TAwait::Auth, "login");
}

void TLoadSession::AnswerChallenge(const String& Reply)
{
    String challenge;
    if (!Crypto::Base64Decode(Trim(Reply.substr(1)), challenge))
        return Fail(TLoadError::Protocol, "the server's challenge is not base64: " + Reply);
    TSaslMessage response;
    if (FInitialPending) {
        response = FInitial;  // the server asked for it with an empty challenge
        FInitialPending = false;
    } else if (!FSasl->Respond(challenge, response)) {
        return Fail(TLoadError::Protocol, FSasl->Error());
    }
    FSocket->SendStr(Crypto::Base64Encode(response.Data) + "\r\n");
}

void TLoadSession::LoggedIn()
{
    FRecorder.Latency("login", static_cast<uint64_t>(FLogInClock.ElapsedMs() * 1000));
    FSasl.reset();
    NextStep();
}

void TLoadSession::StepDone(bool Positive, const String& Reply)
{
    if (!Positive) {
        FRecorder.Error(LoadErrorOfReply(Reply), Reply);
        FFailed = true;
        return NextStep();
    }
    FRecorder.Latency(FName, ReplyMicros());
    if (FName == "STAT") {
        FHaveStat = Pop3Text::ExtractNumbers(Reply, FStatCount, FStatOctets);
        FStatDeleted = FDeleted;
        FStatReply = Reply;
    } else if (FName == "LIST") {
        FHaveListing = true;
        FListingDeleted = FDeleted;
    }
    if (FName == "STAT" || FName == "LIST") CompareStatWithListing();
    NextStep();
}

void TLoadSession::CompareStatWithListing()
{
    if (!FHaveStat || !FHaveListing || FStatDeleted != FListingDeleted) return;
    int64_t octets = 0;
    for (const auto& message : FSizes) octets += message.second;
    if (FStatCount == static_cast<int64_t>(FSizes.size()) && FStatOctets == octets) return;
    FRecorder.Inconsistent("STAT disagrees with its session's listing",
                           {Evidence("STAT: " + FStatReply),
                            Evidence("LIST: " + IntToStr(FSizes.size()) + " messages, " + IntToStr(octets) + " octets")});
    FHaveStat = false;  // told once
}

void TLoadSession::Send(const String& Line, TAwait Await, const String& Name)
{
    FAwait = Await;
    FName = Name;
    FMultiLine = LookUpPop3Command(Line).MultiLineReply;
    FReplyClock.Start();
    FDeadline = GetTickCount64() + static_cast<uint64_t>(FTarget.TimeOut) * 1000;
    FRecorder.Command();
    FSocket->SendStr(Line + "\r\n");
}

void TLoadSession::SendQuit()
{
    Send("QUIT", TAwait::Quit, "QUIT");
}

void TLoadSession::Closed(TObject*, WORD Error)
{
    if (FAwait == TAwait::None) return;
    // The server may close right after QUIT's reply, or instead of it, with close_notify or not.
    if (FAwait == TAwait::Quit) return End(FFailed ? TSessionEnd::Failed : TSessionEnd::Completed);
    const String during = FAwait == TAwait::Connect ? String("the connection") : AwaitedName(FName);
    if (FSocket->TlsState() == wsTlsFailed) return Fail(TLoadError::Tls, FSocket->TlsError());
    if (Error == WSAECONNRESET) return Fail(TLoadError::Reset, "the server reset the connection during " + during);
    Fail(TLoadError::Closed, "the server closed the connection during " + during);
}

void TLoadSession::SocketError(TObject*)
{
    if (FAwait == TAwait::None) return;
    Fail(TLoadError::Local, "socket: " + WinSockErrorText(FSocket->LastError()));
}

void TLoadSession::CheckTime(uint64_t Now)
{
    if (FAwait == TAwait::None || Now < FDeadline) return;
    const String what = FAwait == TAwait::Connect ? String("no connection") : "no reply to " + AwaitedName(FName);
    Fail(TLoadError::TimeOut, what + " within " + IntToStr(FTarget.TimeOut) + " s");
}

void TLoadSession::Cancel()
{
    if (FAwait != TAwait::None) End(TSessionEnd::Cancelled);
}

void TLoadSession::Fail(TLoadError Kind, const String& Why)
{
    FRecorder.Error(Kind, Why);
    End(TSessionEnd::Failed);
}

void TLoadSession::End(TSessionEnd How)
{
    FAwait = TAwait::None;
    for (const auto& id : FIds) {
        const auto size = FSizes.find(id.first);
        if (size == FSizes.end()) continue;
        FRecorder.Message(FTarget.AuthorizationId.empty() ? FAccount.UserName : FTarget.AuthorizationId, id.second, size->second,
                          Evidence("message " + IntToStr(id.first) + ", UIDL " + id.second + ", LIST " +
                                   IntToStr(size->second) + " octets"));
    }
    FRecorder.SessionEnded(How);
    if (FSocket->State() != wsClosed) {
        if (How == TSessionEnd::Completed) FSocket->Close();
        else FSocket->Abort();
    }
    FEnded(*this);
}

String TLoadSession::Evidence(const String& Text) const
{
    return "session " + IntToStr(static_cast<long long>(FNumber)) + " (" + FAccount.UserName + "): " + Text;
}
