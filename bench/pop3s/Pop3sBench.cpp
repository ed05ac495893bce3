// TPop3Client over TLS (pop3s) against the loopback Dovecot: the jobs of bench/pop3 ("list",
// "top"), and "handshake": connect to greeting, 20 times, its median.
#include <algorithm>
#include <functional>
#include <cstdlib>
#include <vector>

#include "classlib/Application.h"
#include "pop3/BenchRun.h"
#include "pop3/Pop3Cli.h"
#include "wait/Wait.h"

int main(int argc, char** argv)
{
    const bool handshake = argc >= 2 && std::string(argv[1]) == "handshake";
    BenchJob job{true, kPop3Big.user, kPop3Big.pass, "LIST"};
    if (!handshake && !ParseJob(argc, argv, job)) return 2;
    std::string why;
    const int port = Pop3ServerPort(&why, true);
    if (port == 0) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    TComponent owner(nullptr);
    TWait* wait = new TWait(&owner);
    TPop3Client* client = new TPop3Client(&owner);
    client->SetWait(wait);
    client->SetHost("localhost");  // the name the test certificate carries
    client->SetPort(std::to_string(port));
    client->SetSecurity(pop3Tls);
    client->SetCAFile(Pop3ServerFile(std::getenv("POP3_SERVER_DIR"), "pki\\ca.pem"));
    client->SetUserName(job.user);
    client->SetPassWord(job.pass);

    if (handshake) {
        std::vector<double> times;
        for (int i = 0; i < 20; ++i) {
            const double start = WallSeconds();
            if (!client->Connect()) {
                std::fprintf(stderr, "connect failed: %s\n", client->ErrorMessage().c_str());
                return 1;
            }
            times.push_back((WallSeconds() - start) * 1e3);
            client->Quit();
        }
        std::sort(times.begin(), times.end());
        std::printf("HANDSHAKE %.1f\n", (times[9] + times[10]) / 2);
        return 0;
    }

    long long lines = 0;
    std::function<void(TObject*)> count = [&](TObject*) { ++lines; };
    client->OnListLine = TNotifyEvent::Of(count);
    client->OnMessageLine = TNotifyEvent::Of(count);
    client->SetMsgNum(job.list ? 0 : 1);
    client->SetMsgLines(kAllLines);
    const double start = WallSeconds();
    const bool ok = (job.list ? client->List() : client->Top()) && client->Quit();
    const double seconds = WallSeconds() - start;
    if (!ok) {
        std::fprintf(stderr, "the POP3 session failed: %s\n", client->ErrorMessage().c_str());
        return 1;
    }
    PrintResult(seconds, lines, 0, 0);
    return 0;
}
