// Periodic ticks delivered as window messages on the GUI thread.
#pragma once

#include <memory>

#include "classlib/Classes.h"
#include "classlib/UtilWindow.h"

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;
    String ClassName() const override { return "TTimer"; }

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);
    // Milliseconds between ticks; at 0 no ticks arrive.
    unsigned Interval() const { return FInterval; }
    void SetInterval(unsigned interval);

    // An exception raised here goes to Application->HandleException.
    TNotifyEvent OnTimer;

private:
    void UpdateTimer();
    void WndProc(TMessage& message);

    bool FEnabled = true;
    unsigned FInterval = 1000;
    std::unique_ptr<TUtilWindow> FWindow;
};
