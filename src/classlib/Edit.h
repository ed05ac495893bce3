// The platform's single-line edit field.
#pragma once

#include "classlib/WinControl.h"

class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* AOwner);
    String ClassName() const override { return "TEdit"; }
    static const TPropList& Published();

    // What the field shows, typed or set.
    String Text() const { return GetText(); }
    using TWinControl::SetText;
    // Shown in place of every character when not 0.
    char PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(char value);

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;

private:
    char FPasswordChar = 0;
};
