// What every Windows-side POP3 benchmark program shares: which job to run against the loopback
// Dovecot server, and how one run is reported to bench/pop3/run.
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "support/Clock.h"
#include "support/PeakMemory.h"
#include "support/Pop3Server.h"

// "list": LIST of the 100,000-message mailbox; "top": TOP of the 10 MB message with all its
// lines; "retr": RETR of the same message.
struct BenchJob {
    bool list;
    const char* user;
    const char* pass;
    std::string command;
};

// More lines than the 10 MB message has: TOP then sends all of them.
inline constexpr int kAllLines = 1000000;

inline bool ParseJob(int argc, char** argv, BenchJob& job)
{
    if (argc >= 2 && std::strcmp(argv[1], "list") == 0) {
        job = {true, kPop3Big.user, kPop3Big.pass, "LIST"};
        return true;
    }
    if (argc >= 2 && std::strcmp(argv[1], "top") == 0) {
        job = {false, kPop3Huge.user, kPop3Huge.pass, "TOP 1 " + std::to_string(kAllLines)};
        return true;
    }
    if (argc >= 2 && std::strcmp(argv[1], "retr") == 0) {
        job = {false, kPop3Huge.user, kPop3Huge.pass, "RETR 1"};
        return true;
    }
    std::fprintf(stderr, "usage: %s list|top|retr\n", argv[0]);
    return false;
}

// One line for bench/pop3/run: seconds of the session, peak working set, data lines, their
// bytes, and the window messages the program handled on the way.
inline void PrintResult(double seconds, long long lines, long long bytes, long long messages)
{
    std::printf("RESULT %.3f %.1f %lld %lld %lld\n", seconds, PeakMegabytes(), lines, bytes, messages);
    std::fflush(stdout);
}
