#include "check/RawSession.h"

#include <windows.h>

#include <algorithm>

#include "net/WSocket.h"
#include "wait/Wait.h"

namespace {

bool Positive(const String& Reply)
{
    return Reply.rfind("+OK", 0) == 0;
}

}  // namespace

TRawSession::TRawSession(TCustomWait* Wait, int32_t TimeOut, uint64_t CutOff, const TPop3Limits& Limits)
    : FSocket(new TWSocket(nullptr)),
      FTimeOut(TimeOut > 0 ? TimeOut : 1),
      FCutOff(CutOff),
      FDeadline(GetTickCount64() + static_cast<uint64_t>(FTimeOut) * std::max(Limits.ReplyTimeOuts, 1) * 1000),
      FLimits(Limits)
{
    FSocket->SetWaitCtrl(Wait);
}

// Dropped without QUIT: nothing of a session was begun on it.
TRawSession::~TRawSession() = default;

bool TRawSession::Fail(const String& Why)
{
    FProblem = Why;
    Display(Why);
    FSocket->Abort();
    return false;
}

void TRawSession::Display(const String& Line)
{
    if (OnDisplay) OnDisplay(nullptr, Line);
}

int TRawSession::NextWait()
{
    const uint64_t now = GetTickCount64();
    if (FCutOff != 0 && now >= FCutOff) {
        Fail("-ERR the time budget ran out");
        return 0;
    }
    if (now >= FDeadline) {
        Fail("-ERR the session passed its " + IntToStr(FTimeOut * std::max(FLimits.ReplyTimeOuts, 1)) + " s");
        return 0;
    }
    uint64_t leftMs = std::min<uint64_t>(static_cast<uint64_t>(FTimeOut) * 1000, FDeadline - now);
    if (FCutOff != 0) leftMs = std::min(leftMs, FCutOff - now);
    // The wait control counts whole seconds. A client's handlers left on it are not this wait's.
    if (TCustomWait* wait = FSocket->WaitCtrl()) {
        wait->OnTimeout = nullptr;
        wait->OnWaiting = nullptr;
    }
    return static_cast<int>((leftMs + 999) / 1000);
}

bool TRawSession::Connect(const TPop3Account& Account)
{
    const int seconds = NextWait();
    if (seconds == 0) return false;
    try {
        FSocket->SetProto("tcp");
        FSocket->SetPort(Account.Port);
        FSocket->SetAddr(Account.Host);
        FSocket->SetTlsCAFile(Account.CAFile);
        FSocket->SetTlsTrustedFingerprint(Account.TrustedCertificate);
        FSocket->SetConnectTimeout(seconds);
        FSocket->Connect();
    } catch (const ESocketException& E) {
        return Fail("-ERR " + E.Message());
    }
    if (!FSocket->Wait(seconds, wsConnected)) return Fail("-ERR Can't connect to host '" + Account.Host + "'");
    Display("Connected with POP3 server");
    String greeting;
    if (!ReadLine(greeting)) return false;
    return Positive(greeting) || Fail("-ERR the greeting was not positive");
}

void TRawSession::Send(const std::vector<String>& Lines)
{
    String bytes;
    for (const String& line : Lines) {
        Display("> " + line);
        bytes += line + "\r\n";
    }
    FSocket->SendStr(bytes);
}

bool TRawSession::ReadLine(String& Line)
{
    const int seconds = NextWait();
    if (seconds == 0) return false;
    const bool whole = FSocket->ReadRawLine(seconds, Line);
    if (Line.size() > FLimits.StatusLine)
        return Fail("-ERR a line passed " + IntToStr(static_cast<long long>(FLimits.StatusLine)) + " octets");
    if (!whole)
        return Fail(FSocket->State() != wsConnected ? "-ERR the connection ended"
                                                    : "-ERR no whole line within " + IntToStr(seconds) + " s");
    while (!Line.empty() && (Line.back() == '\n' || Line.back() == '\r')) Line.pop_back();
    Display("< " + Line);
    return true;
}

bool TRawSession::StartTls()
{
    const int seconds = NextWait();
    if (seconds == 0) return false;
    if (!FSocket->StartTls(seconds)) return Fail("-ERR " + FSocket->TlsError());
    Display("TLS: " + FSocket->TlsDescription());
    return true;
}

bool TRawSession::HandshakeCompleted() const
{
    return FSocket->TlsFacts().Established;
}
