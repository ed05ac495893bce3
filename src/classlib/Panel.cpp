#include "classlib/Panel.h"

#include "classlib/Published.h"

namespace {

void PaintBevel(TCanvas& canvas, RECT& rect, TPanelBevel bevel, int width)
{
    if (bevel == bvNone) return;
    bool raised = bevel == bvRaised;
    Frame3D(canvas, rect, raised ? clBtnHighlight : clBtnShadow, raised ? clBtnShadow : clBtnHighlight, width);
}

}  // namespace

const TPropList& TPanel::Published()
{
    static const TIdentMap bevelNames{"bvNone", "bvLowered", "bvRaised"};
    static const TPropList list(TCustomControl::Published(), {
        Property("Align", &TPanel::Align, &TPanel::SetAlign, AlignNames),
        Property("BevelInner", &TPanel::BevelInner, &TPanel::SetBevelInner, bevelNames),
        Property("BevelOuter", &TPanel::BevelOuter, &TPanel::SetBevelOuter, bevelNames),
        Property("BevelWidth", &TPanel::BevelWidth, &TPanel::SetBevelWidth),
        Property("Caption", &TPanel::Caption, &TPanel::SetCaption),
        Property("Color", &TPanel::Color, &TPanel::SetColor, ColorNames),
        Property("Enabled", &TPanel::Enabled, &TPanel::SetEnabled),
        Property("Font", &TPanel::Font),
        Property("ParentFont", &TPanel::ParentFont, &TPanel::SetParentFont),
        Property("TabOrder", &TPanel::TabOrder, &TPanel::SetTabOrder),
        Property("TabStop", &TPanel::TabStop, &TPanel::SetTabStop),
        Property("Visible", &TPanel::Visible, &TPanel::SetVisible),
    });
    return list;
}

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
