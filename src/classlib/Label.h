// A text on its parent's surface: no window, painted by the parent and clipped by it.
#pragma once

#include "classlib/Controls.h"

class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* AOwner);
    String ClassName() const override { return "TLabel"; }
    static const TPropList& Published();

    // "&" underlines the letter after it; "&&" is a plain "&".
    String Caption() const { return GetText(); }
    void SetCaption(const String& value) { SetText(value); }

protected:
    void Paint() override;
};
