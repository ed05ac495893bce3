#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "classlib/Application.h"
#include "classlib/Timer.h"
#include "classlib/UtilWindow.h"

namespace {

const UINT WM_PROBE = WM_APP + 7;

// A hidden window that counts the probe messages dispatched to it.
struct TProbeWindow {
    int received = 0;
    void WndProc(TMessage& m)
    {
        if (m.Msg == WM_PROBE) ++received;
        else m.Result = window.Default(m);
    }
    TUtilWindow window{nullptr, TWndMethod::Of<&TProbeWindow::WndProc>(this)};
};

// Runs ProcessMessages until `done` or the deadline, without burning the core.
template <typename F>
void PumpUntil(F done, DWORD ms)
{
    DWORD start = GetTickCount();
    while (!done() && GetTickCount() - start < ms) {
        Application->ProcessMessages();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

TEST(Application, AHandledMessageIsDroppedAndNeverDispatched)
{
    TProbeWindow probe;
    int filtered = 0;
    auto filter = [&](MSG& msg, bool& handled) {
        if (msg.message == WM_PROBE && msg.wParam == 1) {
            ++filtered;
            handled = true;
        }
    };
    Application->OnMessage = TMessageEvent::Of(filter);
    PostMessageA(probe.window.Handle(), WM_PROBE, 1, 0);
    PostMessageA(probe.window.Handle(), WM_PROBE, 2, 0);
    Application->ProcessMessages();
    Application->OnMessage = nullptr;
    Application->ProcessMessages();
    EXPECT_EQ(1, filtered);
    EXPECT_EQ(1, probe.received);
}

TEST(Application, ProcessMessagesOrIdleHandlesWhatIsPendingAndWakesForWhatArrives)
{
    TProbeWindow probe;
    PostMessageA(probe.window.Handle(), WM_PROBE, 0, 0);
    PostMessageA(probe.window.Handle(), WM_PROBE, 0, 0);
    Application->ProcessMessagesOrIdle(INFINITE);
    EXPECT_EQ(2, probe.received);

    // An idle pass sleeps until a message arrives; the next pass handles it.
    std::thread poster([&] {
        Sleep(50);
        PostMessageA(probe.window.Handle(), WM_PROBE, 0, 0);
    });
    Application->ProcessMessagesOrIdle(INFINITE);
    poster.join();
    Application->ProcessMessagesOrIdle(0);
    EXPECT_EQ(3, probe.received);
}

struct TTickCounter {
    int ticks = 0;
    void Tick(TObject*) { ++ticks; }
    void Throw(TObject*) { ++ticks; throw Exception("tick failed"); }
};

TEST(Timer, TicksWhileEnabledAndStaysSilentAtIntervalZero)
{
    TTickCounter counter;
    TTimer timer(nullptr);
    timer.SetEnabled(false);
    timer.OnTimer = TNotifyEvent::Of<&TTickCounter::Tick>(&counter);
    timer.SetInterval(10);
    timer.SetEnabled(true);
    PumpUntil([&] { return counter.ticks >= 3; }, 3000);
    EXPECT_GE(counter.ticks, 3);

    timer.SetInterval(0);
    int before = counter.ticks;
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(before, counter.ticks);
}

TEST(Timer, AnExceptionFromOnTimerReachesHandleException)
{
    TTickCounter counter;
    std::vector<String> reported;
    TObject* reportedSender = nullptr;
    auto onException = [&](TObject* sender, const Exception& e) {
        reportedSender = sender;
        reported.push_back(e.Message());
    };
    Application->OnException = TExceptionEvent::Of(onException);
    {
        TTimer timer(nullptr);
        timer.OnTimer = TNotifyEvent::Of<&TTickCounter::Throw>(&counter);
        timer.SetInterval(10);
        PumpUntil([&] { return !reported.empty(); }, 3000);
        timer.SetEnabled(false);
        EXPECT_EQ(&timer, reportedSender);
    }
    Application->OnException = nullptr;
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ("tick failed", reported.front());
}

}  // namespace
