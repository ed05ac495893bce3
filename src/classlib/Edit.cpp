#include "classlib/Edit.h"

#include "classlib/Published.h"

const TPropList& TEdit::Published()
{
    static const TPropList list(TWinControl::Published(), {
        Property("Color", &TEdit::Color, &TEdit::SetColor, ColorNames),
        Property("Enabled", &TEdit::Enabled, &TEdit::SetEnabled),
        Property("Font", &TEdit::Font),
        Property("ParentFont", &TEdit::ParentFont, &TEdit::SetParentFont),
        Property("PasswordChar", &TEdit::PasswordChar, &TEdit::SetPasswordChar),
        Property("TabOrder", &TEdit::TabOrder, &TEdit::SetTabOrder),
        Property("TabStop", &TEdit::TabStop, &TEdit::SetTabStop),
        Property("Text", &TEdit::Text, &TEdit::SetText),
        Property("Visible", &TEdit::Visible, &TEdit::SetVisible),
    });
    return list;
}

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(0, 0, 121, 21);
    SetTabStop(true);
    SetColor(clWindow);
}

void TEdit::CreateParams(TCreateParams& p)
{
    TWinControl::CreateParams(p);
    p.WinClassName = "EDIT";
    p.Style |= ES_LEFT | ES_AUTOHSCROLL;
    p.ExStyle |= WS_EX_CLIENTEDGE;
}

void TEdit::CreateWnd()
{
    TWinControl::CreateWnd();
    if (FPasswordChar) SendMessageA(Handle(), EM_SETPASSWORDCHAR, static_cast<unsigned char>(FPasswordChar), 0);
}

void TEdit::SetPasswordChar(char value)
{
    if (value == FPasswordChar) return;
    FPasswordChar = value;
    if (!HandleAllocated()) return;
    SendMessageA(Handle(), EM_SETPASSWORDCHAR, static_cast<unsigned char>(value), 0);
    Invalidate();
}
