#include <gtest/gtest.h>

#include <sstream>

#include "classlib/DescriptionReader.h"
#include "classlib/DescriptionWriter.h"
#include "classlib/Gadgets.h"

namespace {

const char* const kDescription = R"(object GadgetForm1: TGadgetForm
  Tag = 3
  object Gadget1: TGadget
    Tag = 7
    Count = -42
    Interval = 65535
    Active = True
    Mask = '*'
    Caption = 'it''s'#13#10'done'
    Shade = shDark
    Parts = [ptTop, ptBottom]
    Hue = hSystem
    Trim.Name = 'Courier'
    Trim.Width = 3
    Lines = (
      'one'
      ''
      'three')
    Partner = Gadget2
    OnChange = GadgetChange
    OnCount = GadgetCount
    object Gadget3: TGadget
      Hue = 1234
      Parts = []
      Partner = Gadget1
    end
  end
  object Gadget2: TGadget
    Partner = nil
    OnChange = nil
  end
end
)";

class DescriptionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterGadgets();
        loadedJournal.clear();
    }

    static TGadget* Gadget(TComponent& root, const char* name) { return static_cast<TGadget*>(root.FindComponent(name)); }
};

}  // namespace

TEST_F(DescriptionTest, CreatesEachComponentInOrderAndSetsItsProperties)
{
    TGadgetForm form(nullptr);
    ReadComponent(kDescription, &form);

    EXPECT_EQ("GadgetForm1", form.Name());
    EXPECT_EQ(3, form.Tag());
    ASSERT_EQ(3, form.ComponentCount());
    EXPECT_EQ("Gadget1", form.Components(0)->Name());
    EXPECT_EQ("Gadget3", form.Components(1)->Name());
    EXPECT_EQ("Gadget2", form.Components(2)->Name());

    TGadget* gadget = form.Gadget1;
    ASSERT_EQ(Gadget(form, "Gadget1"), gadget);
    EXPECT_EQ(7, gadget->Tag());
    EXPECT_EQ(-42, gadget->Count());
    EXPECT_EQ(65535, gadget->Interval());
    EXPECT_TRUE(gadget->Active);
    EXPECT_EQ('*', gadget->Mask);
    EXPECT_EQ("it's\r\ndone", gadget->Caption());
    EXPECT_EQ(shDark, gadget->Shade);
    EXPECT_EQ((TParts{ptTop, ptBottom}), gadget->Parts);
    EXPECT_EQ(hSystem, gadget->Hue);
    EXPECT_EQ("Courier", gadget->Trim()->Name);
    EXPECT_EQ(3, gadget->Trim()->Width);
    EXPECT_EQ("one\r\n\r\nthree\r\n", gadget->Lines()->Text());
    EXPECT_EQ(1234, Gadget(form, "Gadget3")->Hue);

    EXPECT_EQ(&form, gadget->GetParentComponent());
    EXPECT_EQ(gadget, Gadget(form, "Gadget3")->GetParentComponent());
    EXPECT_EQ(&form, Gadget(form, "Gadget2")->GetParentComponent());
    EXPECT_FALSE(gadget->IsLoading());
    EXPECT_FALSE(form.IsLoading());
}

TEST_F(DescriptionTest, ResolvesReferencesBeforeLoadedAndBindsEvents)
{
    TGadgetForm form(nullptr);
    ReadComponent(kDescription, &form);

    EXPECT_EQ(Gadget(form, "Gadget2"), form.Gadget1->Partner());
    EXPECT_EQ(form.Gadget1, Gadget(form, "Gadget3")->Partner());
    EXPECT_EQ((std::vector<String>{"Gadget1 with Gadget2", "Gadget3 with Gadget1", "Gadget2", "GadgetForm1"}),
              loadedJournal);

    form.Gadget1->OnChange(form.Gadget1);
    form.Gadget1->OnCount(form.Gadget1, 60);
    EXPECT_EQ(std::vector<TObject*>{form.Gadget1}, form.changed);
    EXPECT_EQ(std::vector<int>{60}, form.counts);
    EXPECT_FALSE(Gadget(form, "Gadget2")->OnChange.Assigned());
}

TEST_F(DescriptionTest, WritesEveryStoredPropertyInPublishedOrder)
{
    TGadgetForm form(nullptr);
    ReadComponent(kDescription, &form);
    std::istringstream text(WriteComponent(&form));

    // The lines of Gadget2, which sits at the second level and has no nested object.
    std::vector<String> written;
    String line;
    bool inside = false;
    while (std::getline(text, line)) {
        if (line == "  object Gadget2: TGadget") inside = true;
        else if (inside && line == "  end") break;
        else if (inside && line.compare(0, 4, "    ") == 0 && line[4] != ' ') written.push_back(line.substr(4, line.find(" = ") - 4));
    }
    std::vector<String> expected;
    for (const TPropInfo& info : TGadget::Published()) {
        if (!info.Stored() || info.Name == "Name") continue;
        if (info.Kind != TPropKind::Object) expected.push_back(info.Name);
        else
            for (const TPropInfo& part : info.Properties()) expected.push_back(info.Name + "." + part.Name);
    }
    EXPECT_EQ(expected, written);
}

TEST_F(DescriptionTest, ReadingWhatWasWrittenGivesTheSameValues)
{
    TGadgetForm form(nullptr);
    ReadComponent(kDescription, &form);
    form.Gadget1->SetCaption(String("quote ' tab \t high \xE9 end", 25));
    form.Gadget1->Lines()->Clear();
    String written = WriteComponent(&form);

    TGadgetForm copy(nullptr);
    ReadComponent(written, &copy);
    EXPECT_EQ(written, WriteComponent(&copy));
    EXPECT_EQ(form.Gadget1->Caption(), copy.Gadget1->Caption());
    EXPECT_EQ(0, copy.Gadget1->Lines()->Count());
    EXPECT_EQ(copy.Gadget1, Gadget(copy, "Gadget3")->Partner());
    EXPECT_EQ(Gadget(copy, "Gadget3")->GetParentComponent(), copy.Gadget1);
}

TEST_F(DescriptionTest, AnUnreadableDescriptionNamesTheLineAndLeavesNothingBehind)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"object F: TGadgetForm\n  object G: TWidget\n  end\nend", "line 2: the class TWidget is not registered"},
        {"object F: TGadgetForm\n  object Gadget1: TGadget\n    Captoin = 'x'\n  end\nend", "line 3: TGadget has no property Captoin"},
        {"object F: TGadgetForm\n  object Gadget1: TGadget\n    Trim.Colour = 1\n  end\nend", "line 3: Trim has no property Colour"},
        {"object F: TGadgetForm\n  object Gadget1: TGadget\n    Count = 'ten'\n  end\nend", "line 3: expected a number for Count, found a text"},
        {"object F: TGadgetForm\n  object Gadget1: TGadget\n    Mask = 'ab'\n  end\nend", "line 3: expected one character for Mask, found a text"},
        {"object F: TGadgetForm\n  object Gadget1: TGadget\n    Interval = 65536\n  end\nend", "line 3: Interval must lie from 0 to 65535"},
        {"object F: TGadgetForm\n  object Gadget1: TGadget\n    Shade = shPale\n  end\nend", "line 3: shPale is not a value of Shade"},
        {"object F: TGadgetForm\n  object Gadget1: TGadget\n    Parts = [ptTop ptBottom]\n  end\nend", "line 3: expected ',' or ']' for Parts, found ptBottom"},
        {"object F: TGadgetForm\n  object Gadget1: TGadget\n    Caption = 'open\n  end\nend", "line 3: the text is not closed with a quote on its line"},
        {"object F: TGadgetForm\n  object Gadget1: TGadget\n    Running = False\n  end\nend", "line 3: Running is read-only"},
        {"object F: TGadgetForm\n  object Gadget1: TGadget\n\n    Partner = Gadget9\n  end\nend", "line 4: there is no component named Gadget9"},
        {"object F: TGadgetForm\n  object Gadget1: TGadget\n    OnChange = GadgetCount\n  end\nend", "line 3: the method GadgetCount does not fit the event OnChange"},
        {"object F: TGadgetForm\n  object Gadget1: TGadget\n    OnChange = Close\n  end\nend", "line 3: TGadgetForm has no published method Close"},
        {"object F: TGadgetForm\n  object Gadget1: TGadget\n  end\n  object Gadget1: TGadget\n  end\nend", "line 4: there is already a component named Gadget1"},
        {"object F: TGadgetForm\n  object Big1: TGadget\n  end\nend", "line 2: Big1 is a TGadget, which does not fit the form's field Big1"},
        {"object F: TGadgetForm\n  object Gadget1: TGadget\n    Count = 1\n", "line 4: 'end' of Gadget1 is missing"},
        {"object F: TGadget\nend", "line 1: the description is of TGadget, not of TGadgetForm"},
        {"object F: TGadgetForm\n  Tag = 1 ;\nend", "line 2: unexpected character ';'"},
        {"\n; object F: TGadgetForm\nend", "line 2: unexpected character ';'"},
    };
    for (const Case& c : cases) {
        TGadgetForm form(nullptr);
        try {
            ReadComponent(c.text, &form);
            ADD_FAILURE() << "read without error: " << c.text;
        } catch (const EReadError& e) {
            EXPECT_EQ(String("Error reading TGadgetForm, ") + c.message, e.Message());
        }
        EXPECT_EQ(0, form.ComponentCount()) << c.text;
        EXPECT_EQ(nullptr, form.Gadget1) << c.text;
        EXPECT_FALSE(form.IsLoading()) << c.text;
    }
}

TEST_F(DescriptionTest, ReadsTheDescriptionCompiledIntoTheProgram)
{
    TGadgetForm form(nullptr);
    ReadComponentRes("TGadgetForm", &form);
    EXPECT_EQ(5, form.Tag());
    ASSERT_NE(nullptr, form.Gadget1);
    EXPECT_EQ("from the resource", form.Gadget1->Caption());
    EXPECT_EQ(2, form.Gadget1->Partner()->Count());

    TGadgetForm other(nullptr);
    EXPECT_THROW(ReadComponentRes("TNoSuchForm", &other), EReadError);
}
