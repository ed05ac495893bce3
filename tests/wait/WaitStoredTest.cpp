#include <gtest/gtest.h>

#include "classlib/DescriptionReader.h"
#include "classlib/DescriptionWriter.h"
#include "classlib/Published.h"
#include "wait/Wait.h"

namespace {

// A root that holds one wait control, as the main window holds Wait1.
class TWaitHolder : public TComponent {
public:
    using TComponent::TComponent;
    String ClassName() const override { return "TWaitHolder"; }
    static const TPropList& Published()
    {
        static const TPropList list(TComponent::Published(), {
            Field("Wait1", &TWaitHolder::Wait1),
            Method<&TWaitHolder::Wait1Timeout>("Wait1Timeout"),
        });
        return list;
    }
    void Wait1Timeout(TObject*) {}

    TWait* Wait1 = nullptr;
};

// Every published property, none left out for having its usual value, and the IsControl flag.
const char* const StoredHolder = R"(object Holder: TWaitHolder
  Tag = 0
  object Wait1: TWait
    Tag = 0
    Left = 312
    Top = 40
    Width = 25
    Height = 25
    Cursor = crDefault
    Hint = ''
    HelpContext = 0
    Caption = '60'
    ModalResult = 0
    Interval = 1000
    OnWait = nil
    OnWaiting = nil
    OnWaitStart = nil
    OnWaitStop = nil
    OnTimeout = Wait1Timeout
    Visible = True
    IsControl = True
  end
end
)";

TEST(WaitStored, TheMainWindowsWaitGoesOutAndComesBackWhole)
{
    RegisterWaitComponents();
    RegisterComponentClass<TWaitHolder>("TWaitHolder");
    TWaitHolder holder(nullptr);
    holder.SetName("Holder");
    auto* wait = new TWait(&holder);
    wait->SetName("Wait1");
    wait->SetBounds(312, 40, 25, 25);
    wait->OnTimeout = TNotifyEvent::Of<&TWaitHolder::Wait1Timeout>(&holder);
    EXPECT_EQ(StoredHolder, WriteComponent(&holder));

    TWaitHolder copy(nullptr);
    ReadComponent(StoredHolder, &copy);
    ASSERT_NE(nullptr, copy.Wait1);
    EXPECT_EQ(25, copy.Wait1->Width());
    EXPECT_EQ("60", copy.Wait1->Caption());
    EXPECT_EQ(1000, copy.Wait1->Interval());
    EXPECT_TRUE(copy.Wait1->OnTimeout == TNotifyEvent::Of<&TWaitHolder::Wait1Timeout>(&copy));
    EXPECT_EQ(StoredHolder, WriteComponent(&copy));
}

}  // namespace
