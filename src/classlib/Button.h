// The platform's push button.
#pragma once

#include "classlib/WinControl.h"

class TButton : public TWinControl {
public:
    explicit TButton(TComponent* AOwner);
    String ClassName() const override { return "TButton"; }
    static const TPropList& Published();

    // "&" underlines the letter after it, and Alt with that letter clicks the button.
    String Caption() const { return GetText(); }
    void SetCaption(const String& value) { SetText(value); }

    // Fires OnClick, as a press of the button does.
    using TWinControl::Click;
    void WndProc(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;

private:
    void CNCommand(TMessage& m);
};
