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

struct TCheckReport {
    String Server;        // as given: "pop3s://mail.example.org:995"
    String StartedAt;     // local time the check began, "2026-12-16 10:42:07"
    bool Reachable = false;  // a connection was made and a greeting read
    bool CutShort = false;   // the check's time budget ran out before every check was made
    std::vector<TCheckResult> Results;

    TCheckVerdict Worst() const;
    // The console program's exit code: 0 all passed, 1 warnings (or the check cut short), 2
    // failures, 3 not reachable.
    int ExitCode() const;
};
