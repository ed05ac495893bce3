// MDI frames and children: where their windows go, which child is active, the children's order,
// and what cannot be.
#include <gtest/gtest.h>

#include "classlib/Application.h"
#include "classlib/Forms.h"

namespace {

TForm* NewChild()
{
    auto* child = new TForm(nullptr);
    child->SetFormStyle(fsMDIChild);
    child->SetBounds(10, 10, 200, 120);
    child->Show();
    return child;
}

TEST(MDIForm, TheFrameKeepsItsChildrenInItsClientWindowTopmostFirst)
{
    TForm frame(nullptr);
    frame.SetFormStyle(fsMDIForm);
    frame.SetBounds(100, 60, 500, 360);
    Application->SetMainForm(&frame);
    frame.Show();
    ASSERT_TRUE(frame.ClientHandle());
    char className[32] = {};
    GetClassNameA(frame.ClientHandle(), className, sizeof className);
    EXPECT_EQ(lstrcmpiA(className, "MDICLIENT"), 0);
    EXPECT_EQ(frame.ActiveMDIChild(), nullptr);

    TForm* first = NewChild();
    TForm* second = NewChild();
    EXPECT_EQ(GetParent(first->Handle()), frame.ClientHandle());
    EXPECT_TRUE(GetWindowLongA(first->Handle(), GWL_EXSTYLE) & WS_EX_MDICHILD);
    EXPECT_EQ(frame.ActiveMDIChild(), second);
    ASSERT_EQ(frame.MDIChildCount(), 2);
    EXPECT_EQ(frame.MDIChildren(0), second);
    EXPECT_EQ(frame.MDIChildren(1), first);

    first->BringToFront();
    EXPECT_EQ(frame.ActiveMDIChild(), first);
    EXPECT_EQ(frame.MDIChildren(0), first);

    // A new frame style keeps the child where it is.
    first->SetBorderIcons({biSystemMenu});
    EXPECT_EQ(GetParent(first->Handle()), frame.ClientHandle());
    EXPECT_TRUE(GetWindowLongA(first->Handle(), GWL_STYLE) & WS_CHILD);
    EXPECT_THROW(first->SetFormStyle(fsNormal), Exception);
    EXPECT_THROW(frame.SetFormStyle(fsStayOnTop), Exception);

    delete first;
    EXPECT_EQ(frame.ActiveMDIChild(), second);
    EXPECT_EQ(frame.MDIChildCount(), 1);
    delete second;
    EXPECT_EQ(frame.MDIChildCount(), 0);
}

TEST(MDIForm, AChildNeedsAFrameAsTheMainForm)
{
    TForm plain(nullptr);
    Application->SetMainForm(&plain);
    TForm child(nullptr);
    child.SetFormStyle(fsMDIChild);
    EXPECT_THROW(child.HandleNeeded(), Exception);
    EXPECT_FALSE(child.HandleAllocated());
    Application->SetMainForm(nullptr);
}

}  // namespace
