#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "classlib/Published.h"
#include "classlib/Gadgets.h"

namespace {

std::vector<String> NamesOf(const TPropList& list)
{
    std::vector<String> names;
    for (const TPropInfo& info : list) names.push_back(info.Name);
    return names;
}

const TPropInfo& Find(const TPropList& list, const String& name)
{
    const TPropInfo* info = list.Find(name);
    if (!info) throw std::logic_error("not published: " + name);
    return *info;
}

}  // namespace

TEST(Published, ListsInheritedPropertiesFirstAndKeepsThePlaceOfARedeclaredOne)
{
    std::vector<String> expected{"Name", "Tag", "Count", "Interval", "Active", "Mask", "Caption", "Shade", "Parts",
                                 "Hue", "Trim", "Lines", "Partner", "OnChange", "OnCount", "Running", "Extra"};
    EXPECT_EQ(expected, NamesOf(TBigGadget::Published()));

    TBigGadget gadget(nullptr);
    Find(TBigGadget::Published(), "tag").Set(&gadget, TPropValue::OfOrdinal(70));
    EXPECT_EQ(7, gadget.Tag());
}

TEST(Published, TakesEachKindFromTheCppType)
{
    struct Case {
        const char* name;
        TPropKind kind;
        bool stored;
    };
    const Case cases[] = {
        {"Name", TPropKind::String, true},       {"Tag", TPropKind::Integer, true},
        {"Count", TPropKind::Integer, true},     {"Interval", TPropKind::Integer, true},
        {"Active", TPropKind::Boolean, true},    {"Caption", TPropKind::String, true},
        {"Mask", TPropKind::Char, true},
        {"Shade", TPropKind::Enumeration, true}, {"Parts", TPropKind::Set, true},
        {"Hue", TPropKind::Integer, true},       {"Trim", TPropKind::Object, true},
        {"Lines", TPropKind::Strings, true},     {"Partner", TPropKind::Component, true},
        {"OnChange", TPropKind::Event, true},    {"OnCount", TPropKind::Event, true},
        {"Running", TPropKind::Boolean, false},
    };
    for (const Case& c : cases) {
        const TPropInfo& info = Find(TGadget::Published(), c.name);
        EXPECT_EQ(c.kind, info.Kind) << c.name;
        EXPECT_EQ(c.stored, info.Stored()) << c.name;
    }
    EXPECT_EQ(INT32_MIN, Find(TGadget::Published(), "Count").Min);
    EXPECT_EQ(INT32_MAX, Find(TGadget::Published(), "Count").Max);
    EXPECT_EQ(0, Find(TGadget::Published(), "Interval").Min);
    EXPECT_EQ(65535, Find(TGadget::Published(), "Interval").Max);
    EXPECT_EQ(INT32_MIN, Find(TGadget::Published(), "Hue").Min);
    EXPECT_EQ(&TTrim::Published, Find(TGadget::Published(), "Trim").Properties);
}

TEST(Published, WritesAndReadsBackThroughTheTable)
{
    TGadget gadget(nullptr);
    const TPropList& props = TGadget::Published();
    auto set = [&](const char* name, TPropValue value) { EXPECT_TRUE(Find(props, name).Set(&gadget, value)) << name; };
    set("Count", TPropValue::OfOrdinal(-42));
    set("Interval", TPropValue::OfOrdinal(1000));
    set("Active", TPropValue::OfOrdinal(1));
    set("Caption", TPropValue::OfText("Varnel Mail"));
    set("Shade", TPropValue::OfOrdinal(shDark));
    set("Parts", TPropValue::OfOrdinal(1 << ptTop | 1 << ptBottom));
    set("Hue", TPropValue::OfOrdinal(-5));

    EXPECT_EQ(-42, gadget.Count());
    EXPECT_EQ(1000, gadget.Interval());
    EXPECT_TRUE(gadget.Active);
    EXPECT_EQ("Varnel Mail", gadget.Caption());
    EXPECT_EQ(shDark, gadget.Shade);
    EXPECT_EQ((TParts{ptTop, ptBottom}), gadget.Parts);
    EXPECT_EQ(hSystem, gadget.Hue);

    EXPECT_EQ(-42, Find(props, "Count").Get(&gadget).Ordinal);
    EXPECT_EQ("Varnel Mail", Find(props, "Caption").Get(&gadget).Text);
    EXPECT_EQ(1 << ptTop | 1 << ptBottom, Find(props, "Parts").Get(&gadget).Ordinal);
    EXPECT_EQ(gadget.Trim(), Find(props, "Trim").Get(&gadget).Object);
    EXPECT_EQ(gadget.Lines(), Find(props, "Lines").Get(&gadget).Object);
    EXPECT_FALSE(Find(props, "Running").Set);
}

TEST(Published, NamesValuesOfEnumerationsAndIntegers)
{
    long long value = 0;
    EXPECT_TRUE(PartNames.ValueOf("PTMIDDLE", value));
    EXPECT_EQ(ptMiddle, value);
    EXPECT_FALSE(PartNames.ValueOf("ptLeft", value));
    ASSERT_NE(nullptr, HueNames.NameOf(0xFF));
    EXPECT_EQ("hRed", *HueNames.NameOf(0xFF));
    EXPECT_EQ(nullptr, HueNames.NameOf(0xFE));
    EXPECT_THROW(Property("Shade", &TGadget::Shade), std::logic_error);
}

TEST(Published, AcceptsOnlyAComponentOfTheDeclaredClass)
{
    TComponent owner(nullptr);
    auto* gadget = new TGadget(&owner);
    auto* partner = new TGadget(&owner);
    auto* plain = new TComponent(&owner);
    const TPropInfo& info = Find(TGadget::Published(), "Partner");

    EXPECT_TRUE(info.Set(gadget, TPropValue::OfObject(partner)));
    EXPECT_EQ(partner, gadget->Partner());
    EXPECT_FALSE(info.Set(gadget, TPropValue::OfObject(plain)));
    EXPECT_EQ(partner, gadget->Partner());
    EXPECT_TRUE(info.Set(gadget, TPropValue{}));
    EXPECT_EQ(nullptr, gadget->Partner());
}

TEST(Published, BindsAnEventToAFormMethodOfTheSameSignature)
{
    TGadgetForm form(nullptr);
    auto* gadget = new TGadget(&form);
    const TPropInfo& change = Find(TGadgetForm::Published(), "GadgetChange");
    const TPropInfo& count = Find(TGadgetForm::Published(), "GadgetCount");
    const TPropInfo& onChange = Find(TGadget::Published(), "OnChange");
    const TPropInfo& onCount = Find(TGadget::Published(), "OnCount");
    EXPECT_EQ(*onChange.Signature, *change.Signature);
    EXPECT_EQ(*onCount.Signature, *count.Signature);
    EXPECT_NE(*onChange.Signature, *count.Signature);

    TPropValue bound = change.Get(&form);
    ASSERT_TRUE(onChange.Set(gadget, bound));
    ASSERT_TRUE(onCount.Set(gadget, count.Get(&form)));
    gadget->OnChange(gadget);
    gadget->OnCount(gadget, 60);

    EXPECT_EQ(std::vector<TObject*>{gadget}, form.changed);
    EXPECT_EQ(std::vector<int>{60}, form.counts);
    EXPECT_EQ(bound.Method, onChange.Get(gadget).Method);
}

TEST(Published, PutsAComponentIntoTheFormFieldOfItsName)
{
    TGadgetForm form(nullptr);
    auto* gadget = new TGadget(&form);
    const TPropInfo& field = Find(TGadgetForm::Published(), "Gadget1");
    EXPECT_EQ(TPropKind::Field, field.Kind);
    EXPECT_FALSE(field.Stored());
    EXPECT_FALSE(field.Set(&form, TPropValue::OfObject(&form)));
    EXPECT_TRUE(field.Set(&form, TPropValue::OfObject(gadget)));
    EXPECT_EQ(gadget, form.Gadget1);
}

TEST(Published, RegistryCarriesTheClassTable)
{
    RegisterComponentClass<TBigGadget>("TBigGadget");
    const TComponentClass* bigGadget = FindComponentClass("TBigGadget");
    ASSERT_NE(nullptr, bigGadget);
    EXPECT_EQ(&TBigGadget::Published(), &bigGadget->Published());
    TComponent owner(nullptr);
    EXPECT_EQ("TBigGadget", bigGadget->Create(&owner)->ClassName());
}
