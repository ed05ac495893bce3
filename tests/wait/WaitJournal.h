// What the wait control's tests watch: every event in order, and a watchdog that ends a modal
// wait which would otherwise never return.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "classlib/Timer.h"
#include "wait/Wait.h"

// Each event of the control as a short text ("start", "wait 2", "stop", "timeout"); a test adds
// what a handler does on top through the hooks.
struct TWaitJournal {
    explicit TWaitJournal(TCustomWait& wait) : Wait(wait)
    {
        wait.OnWaitStart = TNotifyEvent::Of<&TWaitJournal::WaitStart>(this);
        wait.OnWait = TWaitEvent::Of<&TWaitJournal::WaitTick>(this);
        wait.OnWaitStop = TNotifyEvent::Of<&TWaitJournal::WaitStop>(this);
        wait.OnTimeout = TNotifyEvent::Of<&TWaitJournal::Timeout>(this);
        wait.OnWaiting = TNotifyEvent::Of<&TWaitJournal::Waiting>(this);
    }

    void WaitStart(TObject* sender) { Record(sender, "start", WhenStart); }
    void WaitStop(TObject* sender) { Record(sender, "stop", nullptr); }
    void Timeout(TObject* sender) { Record(sender, "timeout", nullptr); }
    void WaitTick(TObject* sender, int count)
    {
        Record(sender, "wait " + IntToStr(count), nullptr);
        if (WhenWait) WhenWait(count);
    }
    void Waiting(TObject* sender)
    {
        EXPECT_EQ(&Wait, sender);
        ++Passes;
        if (WhenWaiting) WhenWaiting();
    }

    TCustomWait& Wait;
    std::vector<String> Events;
    int Passes = 0;
    std::function<void()> WhenStart;
    std::function<void(int count)> WhenWait;
    std::function<void()> WhenWaiting;

private:
    void Record(TObject* sender, const String& event, const std::function<void()>& then)
    {
        EXPECT_EQ(&Wait, sender) << event;
        Events.push_back(event);
        if (then) then();
    }
};

// Stops a wait that has run far longer than any test needs, and fails the test.
class TWatchdog {
public:
    explicit TWatchdog(TCustomWait& wait) : FWait(wait), FTimer(nullptr)
    {
        FTimer.SetInterval(60000);
        FTimer.OnTimer = TNotifyEvent::Of<&TWatchdog::Bite>(this);
    }

private:
    void Bite(TObject*)
    {
        ADD_FAILURE() << "the wait did not end by itself";
        FTimer.SetEnabled(false);
        FWait.Stop();
    }

    TCustomWait& FWait;
    TTimer FTimer;
};

// Runs message passes until done() or about ms milliseconds have passed.
inline void PumpUntil(const std::function<bool()>& done, DWORD ms)
{
    DWORD start = GetTickCount();
    while (!done() && GetTickCount() - start < ms) Application->ProcessMessagesOrIdle(5);
}
