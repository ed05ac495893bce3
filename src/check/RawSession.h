// A POP3 connection for what the client never sends: several command lines in one write before
// a handshake (STLS and another command). Lines go out and come in as they are, over the socket
// component. Each wait is bounded by the time-out, the whole session by as many time-outs as a
// reply may last (Limits' ReplyTimeOuts) and by the check's cut-off, and each line read by the
// status line's bound. Every line goes to OnDisplay as the client shows its own.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pop3/Pop3Account.h"
#include "pop3/Pop3Limits.h"

class TWSocket;
class TCustomWait;

class TRawSession {
public:
    // CutOff: the GetTickCount64() moment after which nothing waits; 0: none.
    TRawSession(TCustomWait* Wait, int32_t TimeOut, uint64_t CutOff, const TPop3Limits& Limits);
    ~TRawSession();
    TRawSession(const TRawSession&) = delete;
    TRawSession& operator=(const TRawSession&) = delete;

    // A plain-text connection to the account's server and its greeting; false, with Problem,
    // unless the greeting is positive.
    bool Connect(const TPop3Account& Account);
    // The lines in one write, each shown as sent.
    void Send(const std::vector<String>& Lines);
    // The next line, without its CR LF; false, with Problem, when none came whole in time, the
    // connection ended, or it passed the status line's bound.
    bool ReadLine(String& Line);
    // The TLS handshake on the connection; false, with Problem, when it failed.
    bool StartTls();
    // The last handshake ran to its end, also when its certificate was then refused.
    bool HandshakeCompleted() const;
    const String& Problem() const { return FProblem; }

    TPop3Display OnDisplay;

private:
    // Seconds the next wait may last; 0, with Problem, when the session's time or the cut-off
    // has passed.
    int NextWait();
    bool Fail(const String& Why);
    void Display(const String& Line);

    std::unique_ptr<TWSocket> FSocket;
    int32_t FTimeOut;
    uint64_t FCutOff;
    uint64_t FDeadline;  // GetTickCount64() when the session's time has passed
    TPop3Limits FLimits;
    String FProblem;
};
