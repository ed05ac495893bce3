#include <gtest/gtest.h>

#include <vector>

#include "classlib/Published.h"
#include "wait/Wait.h"

namespace {

TEST(WaitPublished, ListsTheBaseControlsPropertiesThenItsOwnInOrder)
{
    std::vector<String> names;
    for (const TPropInfo& info : TWait::Published()) names.push_back(info.Name);
    const std::vector<String> expected = {
        "Name", "Tag", "Left", "Top", "Width", "Height", "Cursor", "Hint", "HelpContext",
        "Caption", "ModalResult", "Interval", "OnWait", "OnWaiting", "OnWaitStart", "OnWaitStop", "OnTimeout",
        "Running", "Visible", "IsControl",
    };
    EXPECT_EQ(expected, names);
}

TEST(WaitPublished, StoresEverythingButRunningAndReadsItBack)
{
    TWait wait(nullptr);
    wait.SetCaption("7");
    wait.SetModalResult(mrCancel);
    wait.SetInterval(250);
    wait.SetVisible(false);
    TWait copy(nullptr);
    for (const TPropInfo& info : TWait::Published()) {
        SCOPED_TRACE(info.Name);
        EXPECT_EQ(info.Name != "Running", info.Stored());
        if (info.Stored()) {
            EXPECT_TRUE(info.Set(&copy, info.Get(&wait)));
        }
    }
    EXPECT_EQ("7", copy.Caption());
    EXPECT_EQ(mrCancel, copy.ModalResult());
    EXPECT_EQ(250, copy.Interval());
    EXPECT_FALSE(copy.Visible());
    EXPECT_TRUE(copy.IsControl());
    EXPECT_EQ(192, copy.Width());
}

TEST(WaitPublished, StoredDescriptionsCanCreateIt)
{
    RegisterWaitComponents();
    const TComponentClass* waitClass = FindComponentClass("TWait");
    ASSERT_NE(nullptr, waitClass);
    EXPECT_EQ(&TWait::Published, waitClass->Published);
    std::unique_ptr<TComponent> wait(waitClass->Create(nullptr));
    EXPECT_EQ("TWait", wait->ClassName());
}

}  // namespace
