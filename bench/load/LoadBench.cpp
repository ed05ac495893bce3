// pop3load's engine against the floor of this platform, on the loopback Dovecot server:
//   load_bench floor PORT    100 sessions at once, each the default profile, from the engine and
//                            from a bare program (a blocking thread per session, plain Winsock,
//                            no measuring): "BENCH load_sessions_vs_floor <engine/floor>"
//   load_bench peak PORT     1,000 sessions opened at once and held through log-in, STAT and
//                            NOOP: "BENCH load_1000_sessions_peak_mb <MB>", the process's peak
//                            working set
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pop3load/LoadRun.h"
#include "support/BareSession.h"
#include "support/Clock.h"
#include "support/PeakMemory.h"

namespace {

const int FloorSessions = 100;
const uint64_t FloorCount = 400;

// The default profile, as plain Winsock does it: each reply read whole, nothing measured.
bool BareProfile(int Port)
{
    const SOCKET s = BareConnection(Port);
    if (s == INVALID_SOCKET) return false;
    auto session = std::make_unique<TBareSession>(s);
    std::string line;
    bool ok = session->ReadLine(line) && session->Command("USER small", line) && session->Command("PASS small-pw", line) &&
              session->Command("STAT", line);
    for (const char* multi : {"LIST", "UIDL", "RETR 2", "TOP 1 10"}) {
        ok = ok && session->Command(multi, line);
        while (ok && session->ReadLine(line) && line != ".") {
        }
    }
    ok = ok && session->Command("NOOP", line) && session->Command("QUIT", line);
    closesocket(s);
    return ok;
}

double FloorSessionsPerSecond(int Port)
{
    std::atomic<uint64_t> next{0}, failed{0};
    const double start = WallSeconds();
    std::vector<std::thread> threads;
    for (int t = 0; t < FloorSessions; ++t)
        threads.emplace_back([&] {
            while (next++ < FloorCount)
                if (!BareProfile(Port)) ++failed;
        });
    for (std::thread& t : threads) t.join();
    if (failed) std::fprintf(stderr, "floor: %llu sessions failed\n", static_cast<unsigned long long>(failed.load()));
    return static_cast<double>(FloorCount) / (WallSeconds() - start);
}

TLoadStats Engine(int Port, uint32_t Sessions, uint64_t Count, const char* Profile)
{
    TLoadTarget target;
    target.Host = kPop3Host;
    target.Port = std::to_string(Port);
    target.TimeOut = 120;
    ParseLoadProfile(Profile, false, target.Steps);
    TLoadPlan plan;
    plan.Sessions = Sessions;
    plan.Count = Count;
    TLoadRecorder recorder;
    TLoadRun run(target, {{kPop3Small.user, TPop3Secret(kPop3Small.pass)}}, plan, recorder);
    run.Run();
    const TLoadStats& stats = recorder.Stats();
    if (stats.ErrorCount() != 0) std::fprintf(stderr, "engine: %llu errors\n", static_cast<unsigned long long>(stats.ErrorCount()));
    return stats;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    const std::string mode = argv[1];
    const int port = std::atoi(argv[2]);
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    if (mode == "floor") {
        const double floor = FloorSessionsPerSecond(port);
        const TLoadStats stats = Engine(port, FloorSessions, FloorCount, DefaultLoadProfile);
        const double engine = static_cast<double>(stats.Completed + stats.Failed) / stats.Seconds;
        std::printf("floor %.1f sessions/s, pop3load %.1f sessions/s\n", floor, engine);
        std::printf("BENCH load_sessions_vs_floor %.2f\n", engine / floor);
        return 0;
    }
    const TLoadStats stats = Engine(port, 1000, 1000, "login,stat,noop,quit");
    std::printf("1000 sessions: concurrency reached %llu, %llu completed\n",
                static_cast<unsigned long long>(stats.Concurrency), static_cast<unsigned long long>(stats.Completed));
    std::printf("BENCH load_1000_sessions_peak_mb %.1f\n", PeakMegabytes());
    return 0;
}
