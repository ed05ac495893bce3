// A button without a window: drawn and hit on its parent's surface. A left press pushes it,
// the look follows the mouse while the button is held, and a release over it clicks it.
#pragma once

#include "classlib/Controls.h"

class TSpeedButton : public TGraphicControl {
public:
    explicit TSpeedButton(TComponent* AOwner);
    String ClassName() const override { return "TSpeedButton"; }

    String Caption() const { return GetText(); }
    void SetCaption(const String& value) { SetText(value); }
    // Drawn pushed: held down with the mouse over it.
    bool Down() const { return FDown; }

    using TGraphicControl::Click;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Paint() override;
    void MouseCaptureLost() override;

private:
    bool Over(int x, int y) const;
    void SetDown(bool value);

    bool FDown = false;
    bool FTracking = false;
};
