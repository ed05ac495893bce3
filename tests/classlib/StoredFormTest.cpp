#include <gtest/gtest.h>

#include <vector>

#include "classlib/Application.h"
#include "classlib/Bevel.h"
#include "classlib/Button.h"
#include "classlib/DescriptionWriter.h"
#include "classlib/Edit.h"
#include "classlib/Forms.h"
#include "classlib/Label.h"
#include "classlib/Memo.h"
#include "classlib/Panel.h"
#include "classlib/Published.h"
#include "classlib/Registration.h"

namespace {

// Built from TestForm.form, compiled into this program.
class TTestForm : public TForm {
public:
    using TForm::TForm;
    String ClassName() const override { return "TTestForm"; }
    static const TPropList& Published()
    {
        static const TPropList list(TForm::Published(), {
            Field("Panel1", &TTestForm::Panel1),
            Field("Bevel1", &TTestForm::Bevel1),
            Field("Label1", &TTestForm::Label1),
            Field("Button1", &TTestForm::Button1),
            Field("HostEdit", &TTestForm::HostEdit),
            Field("PassWordEdit", &TTestForm::PassWordEdit),
            Field("DisplayMemo", &TTestForm::DisplayMemo),
            Method<&TTestForm::FormCreate>("FormCreate"),
            Method<&TTestForm::Button1Click>("Button1Click"),
        });
        return list;
    }

    void FormCreate(TObject*)
    {
        ++Creations;
        CreatedAsMainForm = Application->MainForm() == this;
        CreatedComplete = !IsLoading() && PassWordEdit && PassWordEdit->Text() == "secret";
    }
    void Button1Click(TObject* Sender) { Clicks.push_back(Sender); }

    TPanel* Panel1 = nullptr;
    TBevel* Bevel1 = nullptr;
    TLabel* Label1 = nullptr;
    TButton* Button1 = nullptr;
    TEdit* HostEdit = nullptr;
    TEdit* PassWordEdit = nullptr;
    TMemo* DisplayMemo = nullptr;
    int Creations = 0;
    bool CreatedAsMainForm = false;
    bool CreatedComplete = false;
    std::vector<TObject*> Clicks;
};

// BrokenForm.form names a handler this class does not publish, after creating controls.
class TBrokenForm : public TForm {
public:
    using TForm::TForm;
    String ClassName() const override { return "TBrokenForm"; }
    static const TPropList& Published()
    {
        static const TPropList list(TForm::Published(), {Field("Button1", &TBrokenForm::Button1)});
        return list;
    }
    TButton* Button1 = nullptr;
};

class StoredFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterClasslibComponents();
        RegisterComponentClass<TTestForm>("TTestForm");
        RegisterComponentClass<TBrokenForm>("TBrokenForm");
    }
    void TearDown() override
    {
        while (Application->FormCount() > 0) delete Application->Forms(0);
    }
};

std::vector<String> ComponentNames(const TComponent& owner)
{
    std::vector<String> names;
    for (int i = 0; i < owner.ComponentCount(); ++i) names.push_back(owner.Components(i)->Name());
    return names;
}

}  // namespace

TEST_F(StoredFormTest, CreateFormBuildsTheFormOfItsStoredDescription)
{
    TTestForm* form = nullptr;
    Application->CreateForm(form);
    ASSERT_NE(nullptr, form);

    EXPECT_EQ((std::vector<String>{"Panel1", "Bevel1", "Label1", "Button1", "HostEdit", "PassWordEdit", "DisplayMemo"}),
              ComponentNames(*form));
    EXPECT_EQ("Stored Form", form->Caption());
    EXPECT_EQ(bsSingle, form->BorderStyle());
    EXPECT_EQ((TBorderIcons{biSystemMenu, biMinimize}), form->BorderIcons());
    EXPECT_EQ(300, form->ClientWidth());
    EXPECT_EQ(200, form->ClientHeight());

    struct Place {
        TControl* control;
        TWinControl* parent;
        RECT bounds;
    };
    const Place places[] = {
        {form->Panel1, form, {0, 0, 300, 100}},         {form->Bevel1, form->Panel1, {160, 8, 290, 92}},
        {form->Label1, form->Panel1, {8, 12, 64, 25}},  {form->Button1, form, {8, 72, 73, 89}},
        {form->HostEdit, form, {72, 8, 153, 29}},      {form->PassWordEdit, form, {72, 40, 153, 61}},
        {form->DisplayMemo, form, {0, 100, 300, 200}},
    };
    for (const Place& p : places) {
        ASSERT_NE(nullptr, p.control);
        EXPECT_EQ(p.parent, p.control->Parent()) << p.control->Name();
        RECT r = p.control->BoundsRect();
        EXPECT_EQ(p.bounds.left, r.left) << p.control->Name();
        EXPECT_EQ(p.bounds.top, r.top) << p.control->Name();
        EXPECT_EQ(p.bounds.right, r.right) << p.control->Name();
        EXPECT_EQ(p.bounds.bottom, r.bottom) << p.control->Name();
    }
    EXPECT_EQ(0, form->HostEdit->TabOrder());
    EXPECT_EQ(1, form->PassWordEdit->TabOrder());
    EXPECT_EQ(2, form->Button1->TabOrder());
    EXPECT_EQ(3, form->Panel1->TabOrder());
    EXPECT_EQ(4, form->DisplayMemo->TabOrder());
    EXPECT_FALSE(form->Panel1->TabStop());
    EXPECT_EQ("&Connect", form->Button1->Caption());
    EXPECT_EQ('*', form->PassWordEdit->PasswordChar());
    EXPECT_EQ("Mail Server ", form->Label1->Caption());
    EXPECT_EQ("MS Sans Serif", form->Label1->Font()->Name());
    EXPECT_EQ("Arial", form->DisplayMemo->Font()->Name());
    EXPECT_EQ(ANSI_CHARSET, form->DisplayMemo->Font()->Charset());
    EXPECT_EQ(ssVertical, form->DisplayMemo->ScrollBars());
    EXPECT_TRUE(form->DisplayMemo->ReadOnly());
    EXPECT_EQ("first line\r\nsecond line\r\n", form->DisplayMemo->Lines()->Text());

    EXPECT_EQ(1, form->Creations);
    EXPECT_TRUE(form->CreatedAsMainForm);
    EXPECT_TRUE(form->CreatedComplete);
    form->Button1->Click();
    EXPECT_EQ(std::vector<TObject*>{form->Button1}, form->Clicks);
}

TEST_F(StoredFormTest, OnlyTheFirstFormCreatedBecomesTheMainForm)
{
    TTestForm* first = nullptr;
    TTestForm* second = nullptr;
    Application->CreateForm(first);
    Application->CreateForm(second);
    EXPECT_EQ(first, Application->MainForm());
    EXPECT_TRUE(first->CreatedAsMainForm);
    EXPECT_FALSE(second->CreatedAsMainForm);
}

TEST_F(StoredFormTest, EveryControlKindRoundTripsThroughWriterAndReader)
{
    TTestForm* form = nullptr;
    Application->CreateForm(form);
    form->HostEdit->SetText("pop.example.org");
    form->Label1->Font()->SetStyle({fsBold});
    form->Label1->SetParentFont(false);
    String written = WriteComponent(form);

    auto* copy = new TTestForm(Application);
    ReadComponent(written, copy);
    EXPECT_EQ(written, WriteComponent(copy));
    EXPECT_EQ("pop.example.org", copy->HostEdit->Text());
    EXPECT_EQ(TFontStyles{fsBold}, copy->Label1->Font()->Style());
    EXPECT_EQ(copy->Panel1, copy->Label1->Parent());
}

TEST_F(StoredFormTest, AFormThatCannotBeReadLeavesNothingBehind)
{
    TBrokenForm* broken = nullptr;
    try {
        Application->CreateForm(broken);
        FAIL() << "the broken description was read";
    } catch (const EReadError& e) {
        EXPECT_EQ("Error reading TBrokenForm, line 10: TBrokenForm has no published method NoSuchHandler", e.Message());
    }
    EXPECT_EQ(nullptr, broken);
    EXPECT_EQ(0, Application->FormCount());
    EXPECT_EQ(nullptr, Application->MainForm());
    EXPECT_EQ(nullptr, FindWindowA(nullptr, "Never shown"));
}
