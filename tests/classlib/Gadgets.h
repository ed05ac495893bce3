// Small non-visual components that publish one property of every kind, and a form-like root
// that publishes a field for one of them and methods for their events.
#pragma once

#include <vector>

#include "classlib/Published.h"

// What the gadgets' Loaded saw, in order.
inline std::vector<String> loadedJournal;

enum TShade { shLight, shDark };
inline const TIdentMap ShadeNames{"shLight", "shDark"};
enum TPart { ptTop, ptMiddle, ptBottom };
inline const TIdentMap PartNames{"ptTop", "ptMiddle", "ptBottom"};
using TParts = TSet<TPart>;
// A number with some named values, as colours are.
enum THue : int32_t { hRed = 0xFF, hSystem = -5 };
inline const TIdentMap HueNames{{hRed, "hRed"}, {hSystem, "hSystem"}};
using TCountEvent = TMethod<void(TObject* Sender, int Count)>;

// A sub-object stored in place, as a font is.
class TTrim : public TObject {
public:
    static const TPropList& Published()
    {
        static const TPropList list({Property("Name", &TTrim::Name), Property("Width", &TTrim::Width)});
        return list;
    }
    String Name;
    int Width = 0;
};

class TGadget : public TComponent {
public:
    using TComponent::TComponent;
    String ClassName() const override { return "TGadget"; }
    static const TPropList& Published();

    int32_t Count() const { return FCount; }
    void SetCount(int32_t count) { FCount = count; }
    uint16_t Interval() const { return FInterval; }
    void SetInterval(uint16_t interval) { FInterval = interval; }
    const String& Caption() const { return FCaption; }
    void SetCaption(const String& caption) { FCaption = caption; }
    TGadget* Partner() const { return FPartner; }
    void SetPartner(TGadget* partner) { FPartner = partner; }
    TTrim* Trim() { return &FTrim; }
    TStringList* Lines() { return &FLines; }
    bool Running() const { return true; }

    TComponent* GetParentComponent() const override { return FParent; }
    void SetParentComponent(TComponent* parent) override { FParent = parent; }
    void Loaded() override
    {
        TComponent::Loaded();
        loadedJournal.push_back(Name() + (FPartner ? " with " + FPartner->Name() : String()));
    }

    bool Active = false;
    char Mask = 0;
    TShade Shade = shLight;
    TParts Parts;
    THue Hue = hRed;
    TNotifyEvent OnChange;
    TCountEvent OnCount;

private:
    int32_t FCount = 0;
    uint16_t FInterval = 0;
    String FCaption;
    TGadget* FPartner = nullptr;
    TComponent* FParent = nullptr;
    TTrim FTrim;
    TStringList FLines;
};

inline const TPropList& TGadget::Published()
{
    static const TPropList list(TComponent::Published(), {
        Property("Count", &TGadget::Count, &TGadget::SetCount),
        Property("Interval", &TGadget::Interval, &TGadget::SetInterval),
        Property("Active", &TGadget::Active),
        Property("Mask", &TGadget::Mask),
        Property("Caption", &TGadget::Caption, &TGadget::SetCaption),
        Property("Shade", &TGadget::Shade, ShadeNames),
        Property("Parts", &TGadget::Parts, PartNames),
        Property("Hue", &TGadget::Hue, HueNames),
        Property("Trim", &TGadget::Trim),
        Property("Lines", &TGadget::Lines),
        Property("Partner", &TGadget::Partner, &TGadget::SetPartner),
        Property("OnChange", &TGadget::OnChange),
        Property("OnCount", &TGadget::OnCount),
        Property("Running", &TGadget::Running),
    });
    return list;
}

// Adds one property and publishes Tag anew through an accessor of its own.
class TBigGadget : public TGadget {
public:
    using TGadget::TGadget;
    String ClassName() const override { return "TBigGadget"; }
    static const TPropList& Published()
    {
        static const TPropList list(TGadget::Published(), {
            Property("Tag", &TBigGadget::BigTag, &TBigGadget::SetBigTag),
            Property("Extra", &TBigGadget::Extra),
        });
        return list;
    }
    int BigTag() const { return Tag() * 10; }
    void SetBigTag(int tag) { SetTag(tag / 10); }
    int Extra = 0;
};

// A form-like root: fields for two of its components and methods for events.
class TGadgetForm : public TComponent {
public:
    using TComponent::TComponent;
    String ClassName() const override { return "TGadgetForm"; }
    static const TPropList& Published()
    {
        static const TPropList list(TComponent::Published(), {
            Field("Gadget1", &TGadgetForm::Gadget1),
            Field("Big1", &TGadgetForm::Big1),
            Method<&TGadgetForm::GadgetChange>("GadgetChange"),
            Method<&TGadgetForm::GadgetCount>("GadgetCount"),
        });
        return list;
    }
    void GadgetChange(TObject* Sender) { changed.push_back(Sender); }
    void GadgetCount(TObject*, int count) { counts.push_back(count); }

    void Loaded() override
    {
        TComponent::Loaded();
        loadedJournal.push_back(Name());
    }

    TGadget* Gadget1 = nullptr;
    TBigGadget* Big1 = nullptr;
    std::vector<TObject*> changed;
    std::vector<int> counts;
};


inline void RegisterGadgets()
{
    RegisterComponentClass<TGadget>("TGadget");
    RegisterComponentClass<TBigGadget>("TBigGadget");
    RegisterComponentClass<TGadgetForm>("TGadgetForm");
}
