#include <gtest/gtest.h>

#include "classlib/Canvas.h"

namespace {

// A 40 x 30 memory bitmap, painted grey, for a canvas to draw on.
class TBitmapCanvas : public ::testing::Test {
protected:
    void SetUp() override
    {
        HDC screen = GetDC(nullptr);
        FDC = CreateCompatibleDC(screen);
        FBitmap = CreateCompatibleBitmap(screen, 40, 30);
        ReleaseDC(nullptr, screen);
        FOldBitmap = SelectObject(FDC, FBitmap);
        RECT all = {0, 0, 40, 30};
        HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
        FillRect(FDC, &all, grey);
        DeleteObject(grey);
        Canvas.SetHandle(FDC);
    }
    void TearDown() override
    {
        Canvas.SetHandle(nullptr);
        SelectObject(FDC, FOldBitmap);
        DeleteObject(FBitmap);
        DeleteDC(FDC);
    }
    COLORREF Pixel(int x, int y) const { return GetPixel(FDC, x, y); }

    TCanvas Canvas;
    HDC FDC = nullptr;
    HBITMAP FBitmap = nullptr;
    HGDIOBJ FOldBitmap = nullptr;
};

const COLORREF Grey = RGB(128, 128, 128);

TEST_F(TBitmapCanvas, RectangleOutlinesWithThePenFillsWithTheBrushAndExcludesRightAndBottom)
{
    Canvas.Brush()->SetColor(clWhite);
    Canvas.Rectangle(2, 3, 12, 10);
    struct {
        int x, y;
        COLORREF expected;
    } cases[] = {
        {2, 3, RGB(0, 0, 0)},        // top-left corner: pen
        {11, 9, RGB(0, 0, 0)},       // last column and row inside: pen
        {6, 3, RGB(0, 0, 0)},        // top edge
        {2, 6, RGB(0, 0, 0)},        // left edge
        {6, 6, RGB(255, 255, 255)},  // inside: brush
        {12, 6, Grey},               // right coordinate is outside
        {6, 10, Grey},               // bottom coordinate is outside
        {1, 3, Grey},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, Pixel(c.x, c.y)) << c.x << "," << c.y;
}

TEST_F(TBitmapCanvas, AssignedPenAndBrushAreCopiedAndSystemColoursResolvedAtUse)
{
    TPen pen;
    pen.SetColor(clRed);
    TBrush brush;
    brush.SetColor(clHighlight);
    Canvas.SetPen(&pen);
    Canvas.SetBrush(&brush);
    pen.SetColor(clBlue);  // the canvas keeps its own copy
    Canvas.Rectangle(0, 0, 10, 10);
    EXPECT_EQ(RGB(255, 0, 0), Pixel(0, 0));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), Pixel(5, 5));
}

TEST_F(TBitmapCanvas, TextOutDrawsInTheFontColourOnTheSolidBrushColour)
{
    Canvas.Font()->SetColor(clBlack);
    Canvas.Brush()->SetColor(clLime);
    Canvas.TextOut(2, 2, "W");
    SIZE cell = Canvas.TextExtent("W");
    ASSERT_GT(cell.cx, 2);
    int black = 0, lime = 0, other = 0;
    for (int y = 2; y < 2 + cell.cy; ++y)
        for (int x = 2; x < 2 + cell.cx; ++x) {
            COLORREF p = Pixel(x, y);
            if (p == RGB(0, 0, 0)) ++black;
            else if (p == RGB(0, 255, 0)) ++lime;
            else ++other;
        }
    EXPECT_GT(black, 0);
    EXPECT_GT(lime, 0);
    EXPECT_EQ(0, other);
    EXPECT_EQ(Grey, Pixel(2 + cell.cx, 2));  // nothing beyond the text cell
}

TEST_F(TBitmapCanvas, TextOutWithAClearBrushLeavesTheBackground)
{
    Canvas.Font()->SetColor(clBlack);
    Canvas.Brush()->SetStyle(bsClear);
    Canvas.TextOut(2, 2, "W");
    SIZE cell = Canvas.TextExtent("W");
    int black = 0, grey = 0;
    for (int y = 2; y < 2 + cell.cy; ++y)
        for (int x = 2; x < 2 + cell.cx; ++x) {
            if (Pixel(x, y) == RGB(0, 0, 0)) ++black;
            if (Pixel(x, y) == Grey) ++grey;
        }
    EXPECT_GT(black, 0);
    EXPECT_EQ(cell.cx * cell.cy, black + grey);
}

TEST_F(TBitmapCanvas, ChangingTheFontWhileSelectedTakesEffectAtTheNextText)
{
    Canvas.Font()->SetHeight(-8);
    SIZE small = Canvas.TextExtent("WWWW");
    Canvas.Font()->SetHeight(-24);
    SIZE large = Canvas.TextExtent("WWWW");
    EXPECT_GT(large.cx, small.cx);
    EXPECT_GT(large.cy, small.cy);
}

TEST(Font, SizeAndHeightConvertAtTheScreenResolutionAndAssignCopiesEveryAttribute)
{
    TFont font;
    EXPECT_EQ("MS Sans Serif", font.Name());
    EXPECT_EQ(clWindowText, font.Color());
    EXPECT_EQ(DEFAULT_CHARSET, font.Charset());
    font.SetSize(8);
    EXPECT_EQ(-MulDiv(8, TFont::PixelsPerInch(), 72), font.Height());
    EXPECT_EQ(8, font.Size());

    TFont copy;
    font.SetName("Courier New");
    font.SetStyle({fsBold, fsItalic});
    font.SetPitch(fpFixed);
    font.SetColor(clNavy);
    font.SetCharset(ANSI_CHARSET);
    copy.Assign(font);
    EXPECT_EQ("Courier New", copy.Name());
    EXPECT_EQ(font.Height(), copy.Height());
    EXPECT_EQ((TFontStyles{fsBold, fsItalic}), copy.Style());
    EXPECT_EQ(fpFixed, copy.Pitch());
    EXPECT_EQ(clNavy, copy.Color());
    EXPECT_EQ(ANSI_CHARSET, copy.Charset());

    LOGFONTA lf = {};
    ASSERT_NE(0, GetObjectA(copy.Handle(), sizeof lf, &lf));
    EXPECT_STREQ("Courier New", lf.lfFaceName);
    EXPECT_EQ(FW_BOLD, lf.lfWeight);
    EXPECT_TRUE(lf.lfItalic);
    EXPECT_EQ(FIXED_PITCH, lf.lfPitchAndFamily & 3);
}

TEST(Color, NamedColoursAndSystemColours)
{
    struct {
        TColor color;
        COLORREF rgb;
        const char* name;
    } cases[] = {
        {clNavy, RGB(0, 0, 128), "clNavy"},
        {clBlue, RGB(0, 0, 255), "clBlue"},
        {clWhite, RGB(255, 255, 255), "clWhite"},
        {clGray, RGB(128, 128, 128), "clGray"},
        {clSilver, RGB(192, 192, 192), "clSilver"},
        {clBtnFace, GetSysColor(COLOR_BTNFACE), "clBtnFace"},
        {clHighlight, GetSysColor(COLOR_HIGHLIGHT), "clHighlight"},
        {clWindowText, GetSysColor(COLOR_WINDOWTEXT), "clWindowText"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.rgb, ColorToRGB(c.color)) << c.name;
        String ident;
        EXPECT_TRUE(ColorToIdent(c.color, ident));
        EXPECT_EQ(c.name, ident);
        TColor back = clBlack;
        EXPECT_TRUE(IdentToColor(c.name, back));
        EXPECT_EQ(c.color, back);
    }
    EXPECT_LT(clWindowText, 0);
    String ident;
    EXPECT_FALSE(ColorToIdent(static_cast<TColor>(0x123456), ident));
}

}  // namespace
