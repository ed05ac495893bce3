#include "classlib/Timer.h"

namespace {

const UINT_PTR TimerId = 1;

}  // namespace

TTimer::TTimer(TComponent* AOwner)
    : TComponent(AOwner), FWindow(std::make_unique<TUtilWindow>(this, TWndMethod::Of<&TTimer::WndProc>(this)))
{
    UpdateTimer();
}

TTimer::~TTimer()
{
    FEnabled = false;
    UpdateTimer();
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == FEnabled) return;
    FEnabled = enabled;
    UpdateTimer();
}

void TTimer::SetInterval(unsigned interval)
{
    if (interval == FInterval) return;
    FInterval = interval;
    UpdateTimer();
}

void TTimer::UpdateTimer()
{
    KillTimer(FWindow->Handle(), TimerId);
    if (!FEnabled || FInterval == 0) return;
    if (!SetTimer(FWindow->Handle(), TimerId, FInterval, nullptr)) {
        // A timer that cannot tick must not claim to run.
        FEnabled = false;
        throw EOutOfResources("Not enough timers available");
    }
}

void TTimer::WndProc(TMessage& message)
{
    if (message.Msg == WM_TIMER) {
        if (OnTimer) OnTimer(this);
        return;
    }
    message.Result = FWindow->Default(message);
}
