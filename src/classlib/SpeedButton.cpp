#include "classlib/SpeedButton.h"

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetBounds(0, 0, 23, 22);
}

bool TSpeedButton::Over(int x, int y) const
{
    RECT r = ClientRect();
    return PtInRect(&r, {x, y}) != 0;
}

void TSpeedButton::SetDown(bool value)
{
    if (value == FDown) return;
    FDown = value;
    Repaint();
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState, int, int)
{
    if (Button != mbLeft || !Enabled()) return;
    FTracking = true;
    SetDown(true);
}

void TSpeedButton::MouseMove(TShiftState, int X, int Y)
{
    if (FTracking) SetDown(Over(X, Y));
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState, int X, int Y)
{
    if (Button != mbLeft || !FTracking) return;
    FTracking = false;
    SetDown(false);
    if (Over(X, Y)) Click();
}

void TSpeedButton::MouseCaptureLost()
{
    FTracking = false;
    SetDown(false);
}

void TSpeedButton::Paint()
{
    TCanvas& canvas = *Canvas();
    RECT r = ClientRect();
    DrawFrameControl(canvas.Handle(), &r, DFC_BUTTON, DFCS_BUTTONPUSH | (FDown ? DFCS_PUSHED : 0));
    if (FDown) OffsetRect(&r, 1, 1);
    canvas.Brush()->SetStyle(bsClear);
    if (!Enabled()) canvas.Font()->SetColor(clGrayText);
    canvas.TextRect(r, Caption(), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}
