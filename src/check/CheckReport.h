// What a server check found: one result per check, each with its verdict, the RFC section it
// rests on and the lines exchanged as its evidence, and the report's text, JSON and HTML forms.
#pragma once

#include <cstdint>
#include <vector>

#include "classlib/SysUtils.h"

// In rising order of gravity: a report is as grave as its gravest result, Skip aside.
enum class TCheckVerdict : uint8_t { Skip, Pass, Warn, Fail };

// "PASS", "WARN", "FAIL" or "SKIP".
String CheckVerdictText(TCheckVerdict Verdict);

struct TCheckResult {
    String Group;    // "Connection", "TLS", "CAPA", "Mailbox", "Errors", "Timings"
    String Name;     // what was checked, as a short sentence: "Greeting in time and positive"
    TCheckVerdict Verdict = TCheckVerdict::Skip;
    String Detail;   // what was found, one line: "+OK in 1.2 ms", "STAT says 5 messages, LIST 4"
    String Rfc;      // "RFC 1939 section 4", "RFC 2449 section 6.6"; "" when none applies
    std::vector<String> Evidence;  // the transcript lines behind the verdict, secrets masked
};

// How long each step of the first session took, in seconds; below 0: not reached (Tls: no TLS).
struct TCheckPhases {
    double Connect = -1;   // the TCP connection
    double Tls = -1;       // the TLS handshake, pop3s or after STLS
    double Greeting = -1;  // from the connection to the session ready: the greeting (and STLS)
    double LogIn = -1;
    double Stat = -1;
    double Total = -1;     // from the connect's start to STAT answered
};

// Where a result turns WARN and FAIL; the report keeps those it was judged by.
struct TCheckThresholds {
    double TotalWarn = 0, TotalCrit = 0;       // seconds of Phases.Total; 0: none
    int CertificateWarnDays = 21, CertificateCritDays = 7;  // days to the certificate's expiry
};

// FAIL over TotalCrit, WARN over TotalWarn, else PASS.
TCheckVerdict JudgeTotalTime(double Seconds, const TCheckThresholds& Thresholds);

struct TCheckReport {
    String Server;        // as given: "pop3s://mail.example.org:995"
    String StartedAt;     // local time the check began, "2026-12-16 10:42:07"
    bool Reachable = false;  // a connection was made and a greeting read
    bool CutShort = false;   // the check's time budget ran out before every check was made
    bool Quick = false;      // made by the quick profile: one session, no more
    std::vector<TCheckResult> Results;
    TCheckPhases Phases;
    TCheckThresholds Thresholds;
    // The first TLS session's handshake, when there was one.
    bool Tls = false;
    String TlsProtocol, TlsCipher;
    int CertificateDays = 0;       // whole days to the certificate's expiry
    int64_t CertificateExpiry = 0; // its end, seconds since 1970
    double RetrBytesPerSecond = -1;  // of the largest message; below 0: not measured

    TCheckVerdict Worst() const;
    // Adds Lines to the evidence of a failed log-in check (the token doctor's findings); a log-in
    // that passed, or none made, takes nothing.
    void ExplainFailedLogIn(const std::vector<String>& Lines);
    // The console program's exit code: 0 all passed, 1 warnings (or the check cut short), 2
    // failures, 3 not reachable.
    int ExitCode() const;
};
