// One session of a load run: a small state machine driven by its socket's events on the run's
// one thread, never waiting. It connects (over TLS from the first byte for pop3s), reads the
// greeting, takes STLS when asked, logs in as the client does (USER and PASS, APOP, or a SASL mechanism), runs the
// profile's steps and reports each reply's latency, every error by kind and the mailbox as it
// saw it to the recorder.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "classlib/Stopwatch.h"
#include "net/WSocket.h"
#include "pop3/Pop3Account.h"
#include "pop3/Pop3Limits.h"
#include "pop3load/LoadProfile.h"
#include "pop3load/LoadRecorder.h"
#include "sasl/SaslMechanism.h"

// Where every session goes and what it does.
struct TLoadTarget {
    String Host;
    String Port;
    bool Tls = false;       // pop3s: TLS from the first byte
    bool StartTls = false;  // STLS right after the greeting
    String CAFile;
    TPop3LogInMethod LogInMethod = pop3UserPass;
    String AuthorizationId;
    std::vector<TLoadStep> Steps;
    int32_t TimeOut = 15;  // seconds for a connection, and for each reply
    TPop3Limits Limits;
};

// Where the run's host name led: looked up once for the run, so that no session holds the run's
// one thread in the resolver. No address: Error says why.
struct TLoadAddresses {
    std::vector<TSocketAddress> Addresses;
    String Error;
};

// As whom a session logs in: a password, or a token for XOAUTH2 and OAUTHBEARER.
struct TLoadAccount {
    String UserName;
    TPop3Secret Secret;
};

class TLoadSession {
public:
    using TEnded = std::function<void(TLoadSession&)>;
    TLoadSession(const TLoadTarget& Target, const TLoadAddresses& Addresses, TLoadRecorder& Recorder, TEnded Ended);
    ~TLoadSession();
    TLoadSession(const TLoadSession&) = delete;
    TLoadSession& operator=(const TLoadSession&) = delete;

    void Start(uint64_t Number, const TLoadAccount& Account);
    bool Running() const { return FAwait != TAwait::None; }
    // Ends a running session where it is, counted as cancelled, not as an error.
    void Cancel();
    // Fails a session whose connection or reply is overdue at Now (GetTickCount64).
    void CheckTime(uint64_t Now);

    // The most listing lines a session records; a longer listing is an error past its bound.
    static const size_t ListingBound = 1000000;

private:
    enum class TAwait : uint8_t { None, Connect, Greeting, Stls, Tls, Capa, User, Pass, Apop, Auth, Step, Quit };

    void Connected(TObject* Sender, WORD Error);
    void DataAvailable(TObject* Sender, WORD Error);
    void Closed(TObject* Sender, WORD Error);
    void SocketError(TObject* Sender);
    void TlsEstablished(TObject* Sender);

    void TakeLines();
    void HandleLine(String Line);
    void DataLine(const String& Line);
    void ReplyDone(bool Positive, const String& Reply);
    void NextStep();
    void BeginHandshake();
    void BeginLogIn();
    void BeginSasl(const String& Mechanism);
    void AnswerChallenge(const String& Reply);
    void LoggedIn();
    void StepDone(bool Positive, const String& Reply);
    void Send(const String& Line, TAwait Await, const String& Name);
    void SendQuit();
    void CompareStatWithListing();

    void Fail(TLoadError Kind, const String& Why);
    void End(TSessionEnd How);
    String Evidence(const String& Text) const;
    uint64_t ReplyMicros() const { return static_cast<uint64_t>(FReplyClock.ElapsedMs() * 1000); }

    const TLoadTarget& FTarget;
    const TLoadAddresses& FAddresses;
    TLoadRecorder& FRecorder;
    TEnded FEnded;
    TComponent FOwner{nullptr};
    TWSocket* FSocket;

    TAwait FAwait = TAwait::None;
    uint64_t FNumber = 0;
    TLoadAccount FAccount;
    bool FFailed = false;
    size_t FStep = 0;
    String FName;  // the command awaiting its reply, as the latencies name it
    bool FMultiLine = false;
    bool FInData = false;
    String FReply;
    uint64_t FDataOctets = 0;
    size_t FDataLines = 0;
    String FInput;
    TStopwatch FSessionClock;
    TStopwatch FReplyClock;
    TStopwatch FLogInClock;
    uint64_t FDeadline = 0;
    String FTimeStamp;
    std::vector<String> FOffered;  // the SASL mechanisms of CAPA, for Automatic
    std::unique_ptr<TSaslMechanism> FSasl;
    TSaslMessage FInitial;
    bool FInitialPending = false;

    // The mailbox as this session saw it: each message's size and unique id, STAT, and how
    // many messages it had marked when it read each.
    std::map<int32_t, int64_t> FSizes;
    std::map<int32_t, String> FIds;
    int FDeleted = 0;
    bool FHaveStat = false, FHaveListing = false;
    int FStatDeleted = 0, FListingDeleted = 0;
    int64_t FStatCount = 0, FStatOctets = 0;
    String FStatReply;
};
