#include "classlib/Button.h"

#include "classlib/Published.h"

const TPropList& TButton::Published()
{
    static const TPropList list(TWinControl::Published(), {
        Property("Caption", &TButton::Caption, &TButton::SetCaption),
        Property("Enabled", &TButton::Enabled, &TButton::SetEnabled),
        Property("Font", &TButton::Font),
        Property("ParentFont", &TButton::ParentFont, &TButton::SetParentFont),
        Property("TabOrder", &TButton::TabOrder, &TButton::SetTabOrder),
        Property("TabStop", &TButton::TabStop, &TButton::SetTabStop),
        Property("Visible", &TButton::Visible, &TButton::SetVisible),
        Property("OnClick", &TButton::OnClick),
    });
    return list;
}

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(0, 0, 75, 25);
    SetTabStop(true);
}

void TButton::CreateParams(TCreateParams& p)
{
    TWinControl::CreateParams(p);
    p.WinClassName = "BUTTON";
    p.Style |= BS_PUSHBUTTON;
}

void TButton::WndProc(TMessage& m)
{
    switch (m.Msg) {
    case CN_COMMAND: return CNCommand(m);
    default: return TWinControl::WndProc(m);
    }
}

void TButton::CNCommand(TMessage& m)
{
    if (HIWORD(m.WParam) == BN_CLICKED) Click();
}
