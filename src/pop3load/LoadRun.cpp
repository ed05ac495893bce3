#include "pop3load/LoadRun.h"

#include <algorithm>

namespace {

const UINT WM_START_DUE = WM_USER + 1;
const UINT_PTR TickTimer = 1;
// Often enough for deadlines, the rate and the ramp-up, rarely enough to cost nothing.
const UINT TickMs = 20;

}  // namespace

TLoadRun::TLoadRun(const TLoadTarget& Target, std::vector<TLoadAccount> Accounts, const TLoadPlan& Plan,
                   TLoadRecorder& Recorder)
    : FTarget(Target), FAccounts(std::move(Accounts)), FPlan(Plan), FRecorder(Recorder),
      FWindow(new TUtilWindow(&FSender, TWndMethod::Of<&TLoadRun::WndProc>(this), "TLoadRun"))
{
}

TLoadRun::~TLoadRun()
{
    KillTimer(FWindow->Handle(), TickTimer);
}

void TLoadRun::Run()
{
    try {
        FAddresses.Addresses = ResolveHost(FTarget.Host);
    } catch (const ESocketException& e) {
        FAddresses.Error = e.Message();
    }
    FClock.Start();
    SetTimer(FWindow->Handle(), TickTimer, TickMs, nullptr);
    StartDue();
    MSG msg;
    while (!FDone && GetMessage(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    KillTimer(FWindow->Handle(), TickTimer);
    FRecorder.Stats().Seconds = FClock.ElapsedMs() / 1000;
    FRecorder.EndSecond();
}

void TLoadRun::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    // The platform makes WM_TIMER only when no other message waits, which under load may be
    // seconds: every session's end also does the timer's work.
    case WM_TIMER: return Tick();
    case WM_START_DUE:
        FStartPosted = false;
        return Tick();
    default: Message.Result = FWindow->Default(Message);
    }
}

void TLoadRun::Tick()
{
    if (FStopAsked && !FDone) {
        FRecorder.Stats().Interrupted = true;
        for (auto& session : FSessions) session->Cancel();
        FDone = true;
        return;
    }
    const uint64_t now = GetTickCount64();
    if (now - FLastCheck >= TickMs) {
        FLastCheck = now;
        for (auto& session : FSessions) session->CheckTime(now);
    }
    const double elapsed = FClock.ElapsedMs() / 1000;
    while (elapsed >= static_cast<double>(FNextSecond)) {
        if (OnSecond) OnSecond(FRecorder, elapsed);
        FRecorder.EndSecond();
        ++FNextSecond;
    }
    StartDue();
}

bool TLoadRun::Due() const
{
    const double elapsed = FClock.ElapsedMs() / 1000;
    return !FDone && (FPlan.Duration <= 0 || elapsed < FPlan.Duration) &&
           (FPlan.Count == 0 || FNextNumber <= FPlan.Count) && FRecorder.Open() < AllowedOpen(elapsed) &&
           (FPlan.Rate <= 0 || static_cast<double>(FNextNumber - 1) < FPlan.Rate * elapsed + 1);
}

uint64_t TLoadRun::AllowedOpen(double Elapsed) const
{
    if (FPlan.RampUp <= 0 || Elapsed >= FPlan.RampUp) return FPlan.Sessions;
    return std::max<uint64_t>(1, static_cast<uint64_t>(FPlan.Sessions * Elapsed / FPlan.RampUp));
}

void TLoadRun::StartDue()
{
    // At most one round of sessions a call: sessions that fail at once (no socket left) give
    // the message loop its turn, for the timer and Ctrl+C.
    for (uint32_t started = 0; started < FPlan.Sessions && Due(); ++started) {
        if (FIdle.empty()) {
            FSessions.emplace_back(new TLoadSession(
                FTarget, FAddresses, FRecorder, [this](TLoadSession& session) { SessionEnded(session); }));
            FIdle.push_back(FSessions.back().get());
        }
        TLoadSession* session = FIdle.back();
        FIdle.pop_back();
        const uint64_t number = FNextNumber++;
        session->Start(number, FAccounts[(number - 1) % FAccounts.size()]);
    }
    if (Finished()) FDone = true;
}

bool TLoadRun::Finished() const
{
    if (FRecorder.Open() > 0) return false;
    const bool countDone = FPlan.Count != 0 && FNextNumber > FPlan.Count;
    const bool timeDone = FPlan.Duration > 0 && FClock.ElapsedMs() / 1000 >= FPlan.Duration;
    return countDone || timeDone;
}

void TLoadRun::SessionEnded(TLoadSession& Session)
{
    FIdle.push_back(&Session);
    // The next session starts once this one's events are over, not inside them.
    if (!FStartPosted) FStartPosted = PostMessage(FWindow->Handle(), WM_START_DUE, 0, 0) != 0;
}
