// TPop3Client on the same job as the floor: List, Top or Retr with a line handler that only
// counts. With "tls" after the job, the same over pop3s (bench/pop3s/run); the job "handshake"
// times Connect, to the greeting over pop3s, 20 times and prints the median; the job "login"
// times connect to logged in, SCRAM-SHA-256 against USER and PASS, and prints their ratio.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "classlib/Application.h"
#include "pop3/BenchRun.h"
#include "pop3/PassGap.h"
#include "support/BenchClient.h"
#include "pop3/Pop3Cli.h"

namespace {

struct Counter {
    TPop3Client* client = nullptr;
    HWND probe = nullptr;  // the pass-gap probe's messages are the benchmark's own
    long long lines = 0;
    long long bytes = 0;
    long long messages = 0;

    void Line(TObject*)
    {
        ++lines;
        bytes += static_cast<long long>(client->LastResponse().size());
    }
    // Messages handled by the client's own passes of message processing (those inside its waits
    // go through the wait control's filter instead and are not counted).
    void Message(MSG& msg, bool&)
    {
        if (msg.hwnd != probe) ++messages;
    }
};

}  // namespace

// Milliseconds from Connect to the greeting, the median of 20.
double HandshakeMs(TPop3Client* client)
{
    std::vector<double> times;
    for (int i = 0; i < 20; ++i) {
        const double start = WallSeconds();
        if (!client->Connect()) return -1;
        times.push_back((WallSeconds() - start) * 1e3);
        client->Quit();
    }
    std::sort(times.begin(), times.end());
    return (times[9] + times[10]) / 2;
}

// Seconds from Connect to the log-in's "+OK" with the method, or -1 when it failed.
double LogInSeconds(TPop3Client* client, TPop3LogInMethod method)
{
    client->SetLogInMethod(method);
    const double start = WallSeconds();
    const bool ok = client->Connect() && (method == pop3UserPass ? client->Pass() : client->Auth());
    const double seconds = WallSeconds() - start;
    client->Quit();
    return ok ? seconds : -1;
}

// SCRAM-SHA-256 over USER and PASS, the medians of 41 log-ins each taken in turns, so that both
// see the same machine; -1 when a log-in failed.
double LogInRatio(TPop3Client* client)
{
    std::vector<double> user, scram;
    for (int i = 0; i < 41; ++i) {
        user.push_back(LogInSeconds(client, pop3UserPass));
        scram.push_back(LogInSeconds(client, pop3SaslScramSha256));
        if (user.back() < 0 || scram.back() < 0) return -1;
    }
    std::sort(user.begin(), user.end());
    std::sort(scram.begin(), scram.end());
    std::printf("connect to logged in, median of 41: USER/PASS %.1f ms, SCRAM-SHA-256 %.1f ms\n", user[20] * 1e3,
                scram[20] * 1e3);
    return scram[20] / user[20];
}

int main(int argc, char** argv)
{
    const bool handshake = argc >= 2 && std::strcmp(argv[1], "handshake") == 0;
    const bool login = argc >= 2 && std::strcmp(argv[1], "login") == 0;
    const bool tls = handshake || (argc >= 3 && std::strcmp(argv[2], "tls") == 0);
    BenchJob job{true, kPop3Big.user, kPop3Big.pass, "LIST"};
    if (login) job = {false, kPop3Small.user, kPop3Small.pass, ""};
    if (!handshake && !login && !ParseJob(argc, argv, job)) return 2;
    TComponent owner(nullptr);
    TPop3Client* client = NewBenchClient(owner, job.user, job.pass, tls);
    if (!client) return 1;
    if (handshake) {
        const double ms = HandshakeMs(client);
        if (ms < 0) {
            std::fprintf(stderr, "connect failed: %s\n", client->ErrorMessage().c_str());
            return 1;
        }
        std::printf("HANDSHAKE %.1f\n", ms);
        return 0;
    }
    if (login) {
        const double ratio = LogInRatio(client);
        if (ratio < 0) {
            std::fprintf(stderr, "log-in failed: %s %s\n", client->ErrorMessage().c_str(), client->LastResponse().c_str());
            return 1;
        }
        std::printf("BENCH pop3_login_scram_vs_user %.2f\n", ratio);
        return 0;
    }
    client->SetMsgNum(job.list ? 0 : 1);
    client->SetMsgLines(kAllLines);
    TPassGapProbe probe;
    Counter counter{client, probe.Window()};
    client->OnListLine = TNotifyEvent::Of<&Counter::Line>(&counter);
    client->OnMessageLine = TNotifyEvent::Of<&Counter::Line>(&counter);
    Application->OnMessage = TMessageEvent::Of<&Counter::Message>(&counter);

    const double start = WallSeconds();
    const bool retr = job.command == "RETR 1";
    const bool ok = (job.list ? client->List() : retr ? client->Retr() : client->Top()) && client->Quit();
    const double seconds = WallSeconds() - start;
    std::printf("GAP %.1f\n", probe.MaxGapMs());
    if (!ok) {
        std::fprintf(stderr, "the POP3 session failed: %s %s\n", client->ErrorMessage().c_str(),
                     client->LastResponse().c_str());
        return 1;
    }
    PrintResult(seconds, counter.lines, counter.bytes, counter.messages);
    return 0;
}
