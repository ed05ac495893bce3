#include "classlib/Label.h"

#include "classlib/Published.h"

const TPropList& TLabel::Published()
{
    static const TPropList list(TGraphicControl::Published(), {
        Property("Align", &TLabel::Align, &TLabel::SetAlign, AlignNames),
        Property("Caption", &TLabel::Caption, &TLabel::SetCaption),
        Property("Color", &TLabel::Color, &TLabel::SetColor, ColorNames),
        Property("Enabled", &TLabel::Enabled, &TLabel::SetEnabled),
        Property("Font", &TLabel::Font),
        Property("ParentFont", &TLabel::ParentFont, &TLabel::SetParentFont),
        Property("Visible", &TLabel::Visible, &TLabel::SetVisible),
    });
    return list;
}

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetBounds(0, 0, 65, 17);
}

void TLabel::Paint()
{
    RECT r = ClientRect();
    Canvas()->Brush()->SetStyle(bsClear);
    if (!Enabled()) Canvas()->Font()->SetColor(clGrayText);
    Canvas()->TextRect(r, Caption(), DT_LEFT | DT_EXPANDTABS);
}
