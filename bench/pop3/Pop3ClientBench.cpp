// TPop3Client on the same job as the floor: List, Top or Retr with a line handler that only
// counts. With "tls" after the job, the same over pop3s (bench/pop3s/run); the job "handshake"
// times Connect, to the greeting over pop3s, 20 times and prints the median.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "classlib/Application.h"
#include "pop3/BenchRun.h"
#include "pop3/PassGap.h"
#include "pop3/Pop3Cli.h"
#include "wait/Wait.h"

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

int main(int argc, char** argv)
{
    const bool handshake = argc >= 2 && std::strcmp(argv[1], "handshake") == 0;
    const bool tls = handshake || (argc >= 3 && std::strcmp(argv[2], "tls") == 0);
    BenchJob job{true, kPop3Big.user, kPop3Big.pass, "LIST"};
    if (!handshake && !ParseJob(argc, argv, job)) return 2;
    std::string why;
    const int port = Pop3ServerPort(&why, tls);
    if (port == 0) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    TComponent owner(nullptr);
    TWait* wait = new TWait(&owner);
    TPop3Client* client = new TPop3Client(&owner);
    client->SetWait(wait);
    client->SetHost(kPop3Host);
    client->SetPort(std::to_string(port));
    client->SetUserName(job.user);
    client->SetPassWord(job.pass);
    if (tls) {
        client->SetHost("localhost");  // the name the test certificate carries
        client->SetSecurity(pop3Tls);
        client->SetCAFile(Pop3ServerFile(std::getenv("POP3_SERVER_DIR"), "pki\\ca.pem"));
    }
    if (handshake) {
        const double ms = HandshakeMs(client);
        if (ms < 0) {
            std::fprintf(stderr, "connect failed: %s\n", client->ErrorMessage().c_str());
            return 1;
        }
        std::printf("HANDSHAKE %.1f\n", ms);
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
