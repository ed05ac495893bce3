// The MDI example: a frame with two children, each title bar painted by its own caption
// component, the active child's in the active colours and the other's in the inactive ones.
#include <gtest/gtest.h>

#include "MdiCaptions.h"
#include "caption/VexaCap.h"
#include "classlib/Application.h"
#include "support/PumpUntil.h"

namespace {

TVexaCaption* CaptionOf(TForm* form)
{
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (auto* caption = dynamic_cast<TVexaCaption*>(form->Components(i))) return caption;
    return nullptr;
}

// The first gradient band, in the begin colour.
COLORREF BarStart(TVexaCaption* caption)
{
    HDC dc = GetWindowDC(caption->Form()->Handle());
    const COLORREF c = GetPixel(dc, caption->CaptionRect().left, caption->CaptionRect().top);
    ReleaseDC(caption->Form()->Handle(), dc);
    return c;
}

TEST(MdiCaptionsExample, AFrameWithTwoChildrenEachWithItsOwnTitleBar)
{
    TForm* frame = CreateMdiCaptionsFrame();
    PumpUntil([] { return false; }, 300);
    ASSERT_EQ(Application->MainForm(), frame);
    ASSERT_EQ(GetActiveWindow(), frame->Handle());
    ASSERT_NE(CaptionOf(frame), nullptr);
    EXPECT_EQ(BarStart(CaptionOf(frame)), RGB(0, 0, 128));
    ASSERT_EQ(frame->MDIChildCount(), 2);
    for (int i = 0; i < 2; ++i) {
        TForm* child = frame->MDIChildren(i);
        TVexaCaption* caption = CaptionOf(child);
        ASSERT_NE(caption, nullptr);
        const bool active = child == frame->ActiveMDIChild();
        EXPECT_EQ(active, i == 0);  // the topmost child
        EXPECT_EQ(BarStart(caption), active ? RGB(0, 0, 128) : RGB(128, 128, 128));
    }
    Application->DestroyComponents();
}

}  // namespace
