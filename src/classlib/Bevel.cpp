#include "classlib/Bevel.h"

#include "classlib/Published.h"

const TPropList& TBevel::Published()
{
    static const TPropList list(TGraphicControl::Published(), {
        Property("Align", &TBevel::Align, &TBevel::SetAlign, AlignNames),
        Property("Shape", &TBevel::Shape, &TBevel::SetShape, {"bsBox", "bsFrame"}),
        Property("Style", &TBevel::Style, &TBevel::SetStyle, {"bsLowered", "bsRaised"}),
        Property("Visible", &TBevel::Visible, &TBevel::SetVisible),
    });
    return list;
}

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner)
{
    FCaptureMouse = false;
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape value)
{
    FShape = value;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle value)
{
    FStyle = value;
    Invalidate();
}

void TBevel::Paint()
{
    TColor dark = FStyle == bsLowered ? clBtnShadow : clBtnHighlight;
    TColor light = FStyle == bsLowered ? clBtnHighlight : clBtnShadow;
    TCanvas& canvas = *Canvas();
    RECT r = ClientRect();
    if (FShape == bsBox) {
        Frame3D(canvas, r, dark, light, 1);
        return;
    }
    // A frame is a groove (or a ridge): two outlines, one pixel apart.
    RECT outer = {r.left + 1, r.top + 1, r.right, r.bottom};
    Frame3D(canvas, outer, light, light, 1);
    RECT inner = {r.left, r.top, r.right - 1, r.bottom - 1};
    Frame3D(canvas, inner, dark, dark, 1);
}
