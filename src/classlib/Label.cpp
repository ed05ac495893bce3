#include "classlib/Label.h"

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
