// The title bar's geometry, its buttons' places and hit areas, the gradient bands and the
// window menu's item states: pure computations, checked as tables without a window.
#include <gtest/gtest.h>

#include <vector>

#include "ExpectMenuState.h"
#include "caption/CaptionLayout.h"

// Found by the assertions' printing, which looks for it beside RECT.
std::ostream& operator<<(std::ostream& os, const RECT& r)
{
    return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

// The virtual desktop's metrics, and a set whose x and y frame metrics differ, so a swap of
// the two shows.
const TCaptionMetrics Desktop = {19, 3, 3, 18, 18, 4, 4, 16, 15};
const TCaptionMetrics Uneven = {19, 3, 5, 18, 18, 6, 7, 16, 15};

const TBorderIcons SysMinMax{biSystemMenu, biMinimize, biMaximize};

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

struct TLayoutCase {
    const char* Name;
    TFormBorderStyle Style;
    TBorderIcons Icons;
    bool Iconic;
    int Width;
    TCaptionMetrics Metrics;
    int CaptionHeight;
    RECT Caption, Icon, Buttons, Text;
    TBorderIcons Shown;
};

TEST(CaptionLayout, FromStyleIconsStateAndMetrics)
{
    const TLayoutCase cases[] = {
        {"single, three icons", bsSingle, SysMinMax, false, 450, Desktop, 18,
         {3, 3, 447, 21}, {3, 3, 21, 21}, {397, 5, 447, 19}, {23, 5, 395, 19}, SysMinMax},
        {"sizeable: top inset from the x metric, sides from the y one", bsSizeable, SysMinMax, false, 450, Uneven, 18,
         {7, 6, 443, 24}, {7, 6, 25, 24}, {393, 8, 443, 22}, {27, 8, 391, 22}, SysMinMax},
        {"minimised: dialog-frame insets whatever the style", bsSizeable, SysMinMax, true, 160, Uneven, 18,
         {5, 3, 155, 21}, {5, 3, 23, 21}, {105, 5, 155, 19}, {25, 5, 103, 19}, SysMinMax},
        {"single with minimise alone shows maximise too", bsSingle, {biSystemMenu, biMinimize}, false, 450, Desktop,
         18, {3, 3, 447, 21}, {3, 3, 21, 21}, {397, 5, 447, 19}, {23, 5, 395, 19}, SysMinMax},
        {"single never shows help", bsSingle, {biSystemMenu, biHelp}, false, 450, Desktop, 18,
         {3, 3, 447, 21}, {3, 3, 21, 21}, {429, 5, 447, 19}, {23, 5, 427, 19}, {biSystemMenu}},
        {"without the system menu: no icon, no buttons", bsSingle, {biMinimize, biMaximize}, false, 450, Desktop, 18,
         {3, 3, 447, 21}, {3, 3, 3, 21}, {447, 5, 447, 19}, {5, 5, 445, 19}, {}},
        {"dialog with help: no icon cell, close and help", bsDialog, {biSystemMenu, biHelp}, false, 450, Desktop, 18,
         {3, 3, 447, 21}, {3, 3, 3, 21}, {413, 5, 447, 19}, {5, 5, 411, 19}, {biSystemMenu, biHelp}},
        {"dialog never minimises or maximises", bsDialog, SysMinMax, false, 450, Desktop, 18,
         {3, 3, 447, 21}, {3, 3, 3, 21}, {429, 5, 447, 19}, {5, 5, 427, 19}, {biSystemMenu}},
        {"tool window: small bar, close only", bsToolWindow, SysMinMax, false, 450, Desktop, 15,
         {3, 3, 447, 18}, {3, 3, 3, 18}, {430, 5, 447, 16}, {5, 5, 428, 16}, {biSystemMenu}},
        {"sizeable tool window", bsSizeToolWin, {biSystemMenu, biHelp}, false, 450, Desktop, 15,
         {4, 4, 446, 19}, {4, 4, 4, 19}, {429, 6, 446, 17}, {6, 6, 427, 17}, {biSystemMenu}},
        {"no border: no title bar", bsNone, SysMinMax, false, 450, Desktop, 0,
         {0, 0, 450, 0}, {0, 0, 0, 0}, {450, 2, 450, -2}, {2, 2, 448, -2}, {}},
    };
    for (const TLayoutCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TCaptionLayout l = LayoutCaption(c.Width, c.Style, c.Icons, c.Iconic, c.Metrics);
        EXPECT_EQ(l.CaptionHeight, c.CaptionHeight);
        EXPECT_PRED2(Same, l.CaptionRect, c.Caption);
        EXPECT_PRED2(Same, l.IconRect, c.Icon);
        EXPECT_PRED2(Same, l.ButtonsRect, c.Buttons);
        EXPECT_PRED2(Same, l.TextRect, c.Text);
        EXPECT_TRUE(l.ShownIcons == c.Shown);
    }
}

struct TPlacementCase {
    const char* Name;
    TFormBorderStyle Style;
    TBorderIcons Icons;
    TButtonPlacement Close, Minimize, Maximize, Help;
};

const TButtonPlacement Hidden = {TButtonPlacement::Hide, {}, false};
const TButtonPlacement Kept = {TButtonPlacement::Keep, {}, false};

TButtonPlacement Shown(RECT r, bool disabled = false)
{
    return {TButtonPlacement::Show, r, disabled};
}

TEST(CaptionLayout, ButtonsFromRightToLeft)
{
    const TPlacementCase cases[] = {
        {"close, a 2-pixel gap, maximise, minimise", bsSingle, SysMinMax,
         Shown({429, 5, 445, 19}), Shown({395, 5, 411, 19}), Shown({411, 5, 427, 19}), Hidden},
        {"maximise shown but disabled without its icon", bsSizeable, {biSystemMenu, biMinimize},
         Shown({428, 6, 444, 20}), Shown({394, 6, 410, 20}), Shown({410, 6, 426, 20}, true), Hidden},
        {"dialog: help after the gap", bsDialog, {biSystemMenu, biHelp},
         Shown({429, 5, 445, 19}), Hidden, Hidden, Shown({411, 5, 427, 19})},
        {"tool window: close from the area, the rest untouched", bsToolWindow, SysMinMax,
         Shown({432, 5, 445, 16}), Kept, Kept, Kept},
        {"no system menu: all hidden", bsSingle, {biMinimize}, Hidden, Hidden, Hidden, Hidden},
    };
    for (const TPlacementCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TCaptionLayout l = LayoutCaption(450, c.Style, c.Icons, false, Desktop);
        const TButtonPlacements p = PlaceCaptionButtons(l, c.Icons, Desktop);
        const TButtonPlacement* expected[] = {&c.Close, &c.Minimize, &c.Maximize, &c.Help};
        for (int kind = cbClose; kind <= cbHelp; ++kind) {
            SCOPED_TRACE(kind);
            EXPECT_EQ(p[kind].Action, expected[kind]->Action);
            if (p[kind].Action != TButtonPlacement::Show) continue;
            EXPECT_PRED2(Same, p[kind].Frame, expected[kind]->Frame);
            EXPECT_EQ(p[kind].Disable, expected[kind]->Disable);
        }
    }
}

TEST(CaptionLayout, HitMarginsAroundTheGlyphs)
{
    const RECT close = {429, 5, 445, 19}, maximize = {411, 5, 427, 19};
    const struct {
        RECT Frame;
        TCaptionButtonKind Kind;
        POINT Pt;
        bool Hit;
    } cases[] = {
        {close, cbClose, {429, 5}, true},   {close, cbClose, {446, 10}, true},  {close, cbClose, {447, 10}, false},
        {close, cbClose, {430, 3}, true},   {close, cbClose, {430, 2}, false},  {close, cbClose, {430, 20}, true},
        {close, cbClose, {430, 21}, false}, {close, cbClose, {428, 10}, false}, {maximize, cbMaximize, {427, 10}, false},
        {maximize, cbMaximize, {426, 20}, true}, {maximize, cbMaximize, {411, 3}, true},
        {maximize, cbMaximize, {410, 10}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Pt.x << "," << c.Pt.y);
        EXPECT_EQ(CaptionButtonHit(c.Frame, c.Kind, c.Pt), c.Hit);
    }
}

TEST(CaptionGradient, ChannelsRoundHalvesAwayFromZero)
{
    const struct {
        const char* Name;
        COLORREF Begin, End;
        std::vector<std::pair<int, COLORREF>> Bands;
    } cases[] = {
        {"navy to blue", RGB(0, 0, 128), RGB(0, 0, 255),
         {{0, RGB(0, 0, 128)}, {1, RGB(0, 0, 130)}, {2, RGB(0, 0, 132)}, {31, RGB(0, 0, 190)}, {32, RGB(0, 0, 193)},
          {62, RGB(0, 0, 253)}, {63, RGB(0, 0, 255)}}},
        {"grey to silver", RGB(128, 128, 128), RGB(192, 192, 192),
         {{0, RGB(128, 128, 128)}, {1, RGB(129, 129, 129)}, {31, RGB(159, 159, 159)}, {32, RGB(161, 161, 161)},
          {62, RGB(191, 191, 191)}, {63, RGB(192, 192, 192)}}},
        {"a falling channel steps down", RGB(255, 0, 0), RGB(128, 0, 0),
         {{0, RGB(255, 0, 0)}, {31, RGB(193, 0, 0)}, {32, RGB(190, 0, 0)}, {63, RGB(128, 0, 0)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (auto [i, color] : c.Bands) {
            SCOPED_TRACE(i);
            EXPECT_EQ(GradientBand(i, 64, c.Begin, c.End, 0, 320).Color, color);
        }
    }
}

TEST(CaptionGradient, BandsTileTheBarAtTheNearestPixel)
{
    const struct {
        int Width, N, Left;
        std::vector<int> FirstLefts;
        int LastLeft, LastRight;
    } cases[] = {
        {320, 64, 0, {0, 5, 10, 15}, 315, 320},
        {301, 64, 0, {0, 5, 9, 14, 19, 24}, 296, 301},
        {301, 64, 3, {3, 8, 12, 17, 22, 27}, 299, 304},
        {10, 64, 0, {0, 0, 0}, 10, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << " wide from " << c.Left);
        for (size_t i = 0; i < c.FirstLefts.size(); ++i)
            EXPECT_EQ(GradientBand(int(i), c.N, 0, 0, c.Left, c.Width).Left, c.FirstLefts[i]);
        const TGradientBand last = GradientBand(c.N - 1, c.N, 0, 0, c.Left, c.Width);
        EXPECT_EQ(last.Left, c.LastLeft);
        EXPECT_EQ(last.Right, c.LastRight);
        for (int i = 0; i + 1 < c.N; ++i)
            EXPECT_EQ(GradientBand(i, c.N, 0, 0, c.Left, c.Width).Right, GradientBand(i + 1, c.N, 0, 0, c.Left, c.Width).Left);
    }
}

TEST(CaptionGradient, OneBandHasTheBeginColourAcrossTheBar)
{
    const TGradientBand band = GradientBand(0, 1, RGB(1, 2, 3), RGB(200, 200, 200), 3, 444);
    EXPECT_EQ(band.Left, 3);
    EXPECT_EQ(band.Right, 447);
    EXPECT_EQ(band.Color, RGB(1, 2, 3));
}

TEST(WindowMenu, ItemStatesFollowTheWindowState)
{
    const struct {
        const char* Name;
        bool Zoomed, Iconic, MDIChild;
        TFormBorderStyle Style;
        bool CanMinimize, CanMaximize;
        TWindowMenuState Expected;  // Restore, Move, Size, Minimize, Maximize, default
    } cases[] = {
        {"normal, sizeable", false, false, false, bsSizeable, true, true, {false, true, true, true, true, SC_CLOSE}},
        {"normal, fixed size: Size grey", false, false, false, bsSingle, true, true,
         {false, true, false, true, true, SC_CLOSE}},
        {"normal, no maximise button", false, false, false, bsSizeable, true, false,
         {false, true, true, true, false, SC_CLOSE}},
        {"maximised", true, false, false, bsSizeable, true, true, {true, false, false, true, false, SC_RESTORE}},
        {"maximised MDI child keeps Close as default", true, false, true, bsSizeable, true, true,
         {true, false, false, true, false, SC_CLOSE}},
        {"minimised", false, true, false, bsSingle, true, true, {true, false, false, false, true, SC_RESTORE}},
        {"minimised MDI child", false, true, true, bsSizeable, true, false,
         {true, false, false, false, false, SC_RESTORE}},
        {"sizeable tool window", false, false, false, bsSizeToolWin, false, false,
         {false, true, true, false, false, SC_CLOSE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ExpectMenuState(WindowMenuState(c.Zoomed, c.Iconic, c.MDIChild, c.Style, c.CanMinimize, c.CanMaximize),
                        c.Expected);
    }
}

}  // namespace
