// A windowed control that paints itself: its Canvas draws on the window during Paint.
#pragma once

#include "classlib/WinControl.h"

class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}
    String ClassName() const override { return "TCustomControl"; }

    // Valid during Paint, with the control's font and a brush of its colour.
    TCanvas* Canvas() { return &FCanvas; }

protected:
    virtual void Paint() {}
    void PaintWindow(HDC dc) override;

private:
    TCanvas FCanvas;
};
