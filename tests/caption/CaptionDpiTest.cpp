// The title bar at another display scale: its height and buttons from the window metrics at the
// window's pixels per inch, its margins scaled with them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "caption/CaptionLayout.h"

namespace {

bool Same(const RECT& a, const RECT& b)
{
    return EqualRect(&a, &b) != 0;
}

const TBorderIcons SysMinMax{biSystemMenu, biMinimize, biMaximize};

// The metrics a platform gives at 150%: the virtual desktop's, one and a half times.
TEST(CaptionAtAScale, MarginsGrowWithThePixelsPerInch)
{
    const TCaptionMetrics at144 = {28, 4, 4, 27, 27, 6, 6, 24, 22, 144};
    const TCaptionLayout l = LayoutCaption(675, bsSingle, SysMinMax, false, at144);
    EXPECT_EQ(l.CaptionHeight, 27);
    EXPECT_TRUE(Same(l.CaptionRect, {4, 4, 671, 31}));
    EXPECT_TRUE(Same(l.IconRect, {4, 4, 31, 31}));
    EXPECT_TRUE(Same(l.ButtonsRect, {596, 7, 671, 28}));
    EXPECT_TRUE(Same(l.TextRect, {34, 7, 593, 28}));
    const TButtonPlacements p = PlaceCaptionButtons(l, SysMinMax, at144);
    EXPECT_TRUE(Same(p[cbClose].Frame, {644, 7, 668, 28}));
    EXPECT_TRUE(Same(p[cbMaximize].Frame, {617, 7, 641, 28}));
    EXPECT_TRUE(Same(p[cbMinimize].Frame, {593, 7, 617, 28}));
}

// Asked of the platform: at 144 the title bar and its buttons are one and a half times those at
// 96, within the pixel the platform rounds.
TEST(CaptionAtAScale, TheLiveMetricsAreThoseAtTheWindowsPixelsPerInch)
{
    const TCaptionMetrics at96 = TCaptionMetrics::Live(96), at144 = TCaptionMetrics::Live(144);
    EXPECT_EQ(at144.PixelsPerInch, 144);
    EXPECT_LE(std::abs(2 * at144.CyCaption - 3 * at96.CyCaption), 2);
    EXPECT_LE(std::abs(2 * at144.CxSize - 3 * at96.CxSize), 2);
    EXPECT_LE(std::abs(2 * at144.CySize - 3 * at96.CySize), 2);

    const TCaptionLayout l = LayoutCaption(663, bsSingle, SysMinMax, false, at144);
    EXPECT_EQ(l.CaptionHeight, at144.CyCaption - 1);
    const RECT close = PlaceCaptionButtons(l, SysMinMax, at144)[cbClose].Frame;
    EXPECT_EQ(close.right - close.left, at144.CxSize - 3);
    EXPECT_EQ(close.bottom - close.top, at144.CySize - 6);
}

}  // namespace
