// A raised (or sunken) area that holds other controls, with an optional centred caption.
#pragma once

#include "classlib/CustomControl.h"

enum TPanelBevel { bvNone, bvLowered, bvRaised };

class TPanel : public TCustomControl {
public:
    explicit TPanel(TComponent* AOwner);
    String ClassName() const override { return "TPanel"; }
    static const TPropList& Published();

    String Caption() const { return GetText(); }
    void SetCaption(const String& value) { SetText(value); }
    TPanelBevel BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TPanelBevel value);
    TPanelBevel BevelInner() const { return FBevelInner; }
    void SetBevelInner(TPanelBevel value);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int value);

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;

private:
    TPanelBevel FBevelOuter = bvRaised;
    TPanelBevel FBevelInner = bvNone;
    int FBevelWidth = 1;
};
