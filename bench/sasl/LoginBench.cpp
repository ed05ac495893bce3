// From connecting to logged in on the loopback Dovecot: SCRAM-SHA-256 against USER and PASS,
// the median of many sessions each, taken in turns so that both see the same machine.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "pop3/Pop3Cli.h"
#include "support/Clock.h"
#include "support/Pop3Server.h"
#include "wait/Wait.h"

namespace {

const int kSessions = 41;

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Seconds from Connect to the log-in's "+OK", or a negative number when it failed.
double LogInSeconds(TPop3Client& client, TPop3LogInMethod method)
{
    client.SetLogInMethod(method);
    const double start = WallSeconds();
    const bool ok = client.Connect() && (method == pop3UserPass ? client.Pass() : client.Auth());
    const double seconds = WallSeconds() - start;
    client.Quit();
    return ok ? seconds : -1;
}

}  // namespace

int main()
{
    std::string why;
    const int port = Pop3ServerPort(&why);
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
    client->SetUserName(kPop3Small.user);
    client->SetPassWord(kPop3Small.pass);

    std::vector<double> user, scram;
    for (int i = 0; i < kSessions; ++i) {
        user.push_back(LogInSeconds(*client, pop3UserPass));
        scram.push_back(LogInSeconds(*client, pop3SaslScramSha256));
        if (user.back() < 0 || scram.back() < 0) {
            std::fprintf(stderr, "log-in failed: %s %s\n", client->ErrorMessage().c_str(), client->LastResponse().c_str());
            return 1;
        }
    }
    std::printf("connect to logged in, median of %d: USER/PASS %.2f ms, SCRAM-SHA-256 %.2f ms\n", kSessions,
                Median(user) * 1e3, Median(scram) * 1e3);
    std::printf("BENCH pop3_login_scram_vs_user %.2f\n", Median(scram) / Median(user));
    return 0;
}
