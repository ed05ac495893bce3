// How much a modal wait costs while it waits: the processor time a 5-second wait uses, as a
// fraction of its wall time, and how often its loop still calls OnWaiting per tick.
#include <windows.h>

#include <cstdio>

#include "wait/Wait.h"
#include "support/Clock.h"

namespace {

// User plus kernel time of this process, in seconds.
double ProcessCpuSeconds()
{
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto seconds = [](const FILETIME& t) {
        ULARGE_INTEGER v;
        v.LowPart = t.dwLowDateTime;
        v.HighPart = t.dwHighDateTime;
        return static_cast<double>(v.QuadPart) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

struct TPassCounter {
    long passes = 0;
    int ticks = 0;
    void Waiting(TObject*) { ++passes; }
    void Wait(TObject*, int) { ++ticks; }
};

}  // namespace

int main()
{
    TWait wait(nullptr);
    TPassCounter counter;
    wait.OnWaiting = TNotifyEvent::Of<&TPassCounter::Waiting>(&counter);
    wait.OnWait = TWaitEvent::Of<&TPassCounter::Wait>(&counter);
    wait.SetInterval(1000);
    wait.SetCaption("5");

    double cpuBefore = ProcessCpuSeconds();
    double wallBefore = WallSeconds();
    wait.StartModal();
    double wall = WallSeconds() - wallBefore;
    double cpu = ProcessCpuSeconds() - cpuBefore;

    std::printf("BENCH wait_cpu_fraction %.4f\n", cpu / wall);
    std::printf("BENCH wait_onwaiting_per_tick %.0f\n", static_cast<double>(counter.passes) / counter.ticks);
    return 0;
}
