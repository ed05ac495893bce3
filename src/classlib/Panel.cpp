#include "classlib/Panel.h"

namespace {

void PaintBevel(TCanvas& canvas, RECT& rect, TPanelBevel bevel, int width)
{
    if (bevel == bvNone) return;
    bool raised = bevel == bvRaised;
    Frame3D(canvas, rect, raised ? clBtnHighlight : clBtnShadow, raised ? clBtnShadow : clBtnHighlight, width);
}

}  // namespace

TPanel::TPanel(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetBounds(0, 0, 185, 41);
}

void TPanel::CreateParams(TCreateParams& p)
{
    TCustomControl::CreateParams(p);
    p.ExStyle |= WS_EX_CONTROLPARENT;
}

void TPanel::SetBevelOuter(TPanelBevel value)
{
    FBevelOuter = value;
    Invalidate();
}

void TPanel::SetBevelInner(TPanelBevel value)
{
    FBevelInner = value;
    Invalidate();
}

void TPanel::SetBevelWidth(int value)
{
    FBevelWidth = value;
    Invalidate();
}

void TPanel::Paint()
{
    TCanvas& canvas = *Canvas();
    RECT r = ClientRect();
    PaintBevel(canvas, r, FBevelOuter, FBevelWidth);
    PaintBevel(canvas, r, FBevelInner, FBevelWidth);
    canvas.Brush()->SetStyle(bsClear);
    canvas.TextRect(r, Caption(), DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_EXPANDTABS);
}
