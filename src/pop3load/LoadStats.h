// What a load run measured, as one value: the latencies of each phase and command, the errors
// by kind, the consistency errors with their evidence, the counts and the run's seconds one by
// one. Reports are written from it, and runs from several machines merge into one.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "classlib/SysUtils.h"
#include "pop3load/LatencyHistogram.h"

enum class TLoadError : uint8_t {
    Refused,     // the connection was refused
    Reset,       // the server reset the connection
    Closed,      // the server closed the connection in the middle of the dialogue
    TimeOut,     // no reply (or no connection) within the time limit
    Tls,         // the TLS handshake or the certificate failed, or TLS ended badly
    InUse,       // "-ERR [IN-USE]"
    LoginDelay,  // "-ERR [LOGIN-DELAY]"
    SysTemp,     // "-ERR [SYS/TEMP]"
    SysPerm,     // "-ERR [SYS/PERM]"
    Auth,        // "-ERR [AUTH]"
    OtherErr,    // any other "-ERR"
    Protocol,    // a reply that breaks the protocol (a challenge that is no base64, a success not proven)
    OverBound,   // a reply past what the client takes
    Local,       // this side could not go on (no socket left, no random nonce)
};
const size_t LoadErrorKinds = static_cast<size_t>(TLoadError::Local) + 1;

// How reports name a kind: "refused", "reset", ..., "IN-USE", "SYS/TEMP", "-ERR".
const char* LoadErrorName(TLoadError Kind);
// The kind an "-ERR" reply's response code makes it.
TLoadError LoadErrorOfReply(const String& Reply);

struct TErrorTally {
    uint64_t Count = 0;
    String Example;  // the first one's text
};

// The same message with two sizes, or a STAT that disagrees with its session's listing.
struct TConsistencyError {
    String What;
    std::vector<String> Evidence;  // each session's own lines
};

// One second of the run.
struct TLoadSecond {
    uint64_t Started = 0;
    uint64_t Ended = 0;
    uint64_t Errors = 0;
    uint64_t Open = 0;  // sessions open at its end
    // Percentiles of every reply in that second, in microseconds.
    uint64_t P50 = 0;
    uint64_t P90 = 0;
    uint64_t P99 = 0;
};

struct TLoadStats {
    String Server;
    String StartedAt;
    String Profile;
    double Seconds = 0;
    uint64_t Target = 0;  // concurrent sessions asked for
    uint64_t Started = 0;
    uint64_t Connected = 0;
    uint64_t Completed = 0;  // ran their profile without an error
    uint64_t Failed = 0;
    uint64_t Cancelled = 0;  // ended by the user (Ctrl+C)
    uint64_t Commands = 0;
    uint64_t Octets = 0;
    uint64_t Concurrency = 0;  // the most sessions open at once
    bool Interrupted = false;
    // "connect", "tls", "greeting", "login", then each command's word.
    std::map<String, TLatencyHistogram> Latency;
    std::array<TErrorTally, LoadErrorKinds> Errors{};
    uint64_t ConsistencyCount = 0;
    std::vector<TConsistencyError> Consistency;  // the first ones, with their evidence
    std::vector<TLoadSecond> Timeline;
    int Runs = 1;  // how many runs were merged into this one

    uint64_t ErrorCount() const;
    // 0 no error, 1 errors, 2 consistency errors, 3 the server could not be reached at all.
    int ExitCode() const;
    // Another run's, side by side with this one: counts and histograms add up, the seconds are
    // the longer run's, each second's percentiles the higher of the two.
    void Merge(const TLoadStats& Other);
};

// The consistency errors a report keeps with their evidence; the others are only counted.
const size_t ConsistencyKept = 100;
// The phases first, then the commands in the order of the table (the order reports show them).
std::vector<String> LatencyOrder(const TLoadStats& Stats);
