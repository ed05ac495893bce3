// A load run: up to Sessions sessions open at once on this one thread, started as the ramp-up
// and the rate allow, until Count sessions have run or Duration seconds have passed, or Stop.
// The run's own message loop drives every socket; a timer checks deadlines, starts what is due
// and closes each second.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "classlib/Stopwatch.h"
#include "classlib/UtilWindow.h"
#include "pop3load/LoadSession.h"

struct TLoadPlan {
    uint32_t Sessions = 1;   // at once
    double Rate = 0;         // sessions started per second at most; 0: as fast as they end
    double Duration = 0;     // seconds; 0: until Count have run
    uint64_t Count = 0;      // sessions in all; 0: until Duration has passed
    double RampUp = 0;       // seconds over which the sessions open grow to Sessions
};

class TLoadRun {
public:
    TLoadRun(const TLoadTarget& Target, std::vector<TLoadAccount> Accounts, const TLoadPlan& Plan,
             TLoadRecorder& Recorder);
    ~TLoadRun();
    TLoadRun(const TLoadRun&) = delete;
    TLoadRun& operator=(const TLoadRun&) = delete;

    // Runs until the plan is done or Stop is asked; the sessions still open then are cancelled.
    void Run();
    // Safe from any thread (a console control handler): the run ends at its next tick.
    void Stop() { FStopAsked = true; }
    // Called at the end of each second, with the recorder's second still under way.
    std::function<void(const TLoadRecorder&, double Seconds)> OnSecond;

private:
    void WndProc(TMessage& Message);
    void Tick();
    void StartDue();
    // Whether the plan lets another session start now.
    bool Due() const;
    void SessionEnded(TLoadSession& Session);
    bool Finished() const;
    uint64_t AllowedOpen(double Elapsed) const;

    const TLoadTarget& FTarget;
    TLoadAddresses FAddresses;
    std::vector<TLoadAccount> FAccounts;
    TLoadPlan FPlan;
    TLoadRecorder& FRecorder;
    std::vector<std::unique_ptr<TLoadSession>> FSessions;
    std::vector<TLoadSession*> FIdle;
    TObject FSender;
    std::unique_ptr<TUtilWindow> FWindow;
    TStopwatch FClock;
    uint64_t FNextNumber = 1;
    uint64_t FNextSecond = 1;
    uint64_t FLastCheck = 0;  // when the sessions' deadlines were last checked
    bool FStartPosted = false;
    bool FDone = false;
    std::atomic<bool> FStopAsked{false};
};
