// The countdown control: shows the seconds left as a number and a bar, and runs the bounded
// modal waits of the network components while swallowing the user's clicks and key presses.
#pragma once

#include <cstdint>
#include <memory>

#include "classlib/Application.h"
#include "classlib/CustomControl.h"
#include "classlib/Timer.h"

using TWaitEvent = TMethod<void(TObject* Sender, int Count)>;

using TModalResult = int32_t;
const TModalResult mrNone = 0;
const TModalResult mrOk = 1;
const TModalResult mrCancel = 2;

class TCustomWait : public TCustomControl {
public:
    explicit TCustomWait(TComponent* AOwner);
    ~TCustomWait() override;
    String ClassName() const override { return "TCustomWait"; }

    // Counts down from the number in Caption (15 when it holds none); returns at once.
    virtual void Start();
    // Ends a countdown with mrOk; harmless when none runs.
    virtual void Stop();
    // Counts down and returns when Stop or the timeout ended it, as ModalResult tells.
    virtual void StartModal();
    virtual void ResetCaption();
    // The bar's margins and the count's font follow the control's size.
    void ChangeScale(int M, int D) override;

    // The count shown; the countdown reads its count from here and writes each new one back.
    const String& Caption() const { return FCaption; }
    void SetCaption(const String& caption) { FCaption = caption; }
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult modalResult) { FModalResult = modalResult; }
    // Milliseconds per tick; at 0 the count never advances.
    uint16_t Interval() const;
    void SetInterval(uint16_t interval);
    bool Running() const;

    TWaitEvent OnWait;        // each tick, with the new count
    TNotifyEvent OnWaiting;   // each pass of the modal loop
    TNotifyEvent OnWaitStart;
    TNotifyEvent OnWaitStop;
    TNotifyEvent OnTimeout;

protected:
    void WndProc(TMessage& Message) override;
    void Paint() override;

private:
    void TimerTick(TObject* Sender);
    void AppMessage(MSG& Msg, bool& Handled);
    void WMGetObject(TMessage& m);
    int Scaled(int pixels) const { return MulDiv(pixels, FScaleM, FScaleD); }

    std::unique_ptr<TPen> FOutlinePen;
    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TBrush> FBrush;
    String FCaption;
    TTimer* FTimer;
    TModalResult FModalResult = mrNone;
    int32_t FStartCount;
    int FScaleM = 1, FScaleD = 1;  // the scale since construction
};

class TWait : public TCustomWait {
public:
    using TCustomWait::TCustomWait;
    String ClassName() const override { return "TWait"; }
    static const TPropList& Published();
};

// Makes TWait known to stored descriptions.
void RegisterWaitComponents();
