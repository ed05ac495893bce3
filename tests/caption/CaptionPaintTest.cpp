// What the title bar shows, read back as pixels from the window, and that painting leaks nothing.
#include <gtest/gtest.h>

#include "CaptionTestKit.h"

namespace {

// The bottom row of the title bar: below the icon, the texts and the buttons, only bands.
std::vector<COLORREF> BottomRow(const TCaptionFixture& f)
{
    const RECT bar = f.Caption->CaptionRect();
    std::vector<COLORREF> row;
    HDC dc = GetWindowDC(f.Handle());
    for (int x = bar.left; x < bar.right; ++x) row.push_back(GetPixel(dc, x, bar.bottom - 1));
    ReleaseDC(f.Handle(), dc);
    return row;
}

std::vector<COLORREF> ExpectedBands(const TCaptionFixture& f, int n, COLORREF begin, COLORREF end)
{
    const RECT bar = f.Caption->CaptionRect();
    std::vector<COLORREF> row(bar.right - bar.left);
    for (int i = 0; i < n; ++i) {
        const TGradientBand band = GradientBand(i, n, begin, end, 0, bar.right - bar.left);
        for (int x = band.Left; x < band.Right; ++x) row[x] = band.Color;
    }
    return row;
}

TEST(CaptionPaint, ActiveGradientBandByBand)
{
    TCaptionFixture f;
    ASSERT_TRUE(f.Caption->IsActive());
    EXPECT_EQ(BottomRow(f), ExpectedBands(f, 64, RGB(0, 0, 128), RGB(0, 0, 255)));
}

TEST(CaptionPaint, InactiveColoursOnceAnotherWindowHasTheFocus)
{
    TCaptionFixture f;
    TForm other(nullptr);
    other.SetBounds(600, 400, 200, 150);
    other.Show();
    Pump();
    ASSERT_FALSE(f.Caption->IsActive());
    EXPECT_EQ(BottomRow(f), ExpectedBands(f, 64, RGB(128, 128, 128), RGB(192, 192, 192)));
    f.Form->BringToFront();
    Pump();
    EXPECT_EQ(BottomRow(f), ExpectedBands(f, 64, RGB(0, 0, 128), RGB(0, 0, 255)));
}

// A write repaints inside the setter: the new colours are there before any message is pumped.
TEST(CaptionPaint, NumberOfBandsAndSystemColours)
{
    TCaptionFixture f;
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const struct {
        const char* Name;
        int N;
        TColor Begin, End;
        std::vector<COLORREF> (*Expected)(const TCaptionFixture&, COLORREF);
    } cases[] = {
        {"one band: the begin colour", 1, clRed, clLime,
         [](const TCaptionFixture& f, COLORREF) { return ExpectedBands(f, 1, RGB(255, 0, 0), RGB(0, 255, 0)); }},
        {"three bands", 3, clRed, clBlue,
         [](const TCaptionFixture& f, COLORREF) { return ExpectedBands(f, 3, RGB(255, 0, 0), RGB(0, 0, 255)); }},
        {"more bands than pixels", 1000, clRed, clBlue,
         [](const TCaptionFixture& f, COLORREF) { return ExpectedBands(f, 1000, RGB(255, 0, 0), RGB(0, 0, 255)); }},
        {"system colours resolved at the paint", 64, clHighlight, clHighlight,
         [](const TCaptionFixture& f, COLORREF h) { return ExpectedBands(f, 64, h, h); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        f.Caption->SetActiveBeginColor(c.Begin);
        f.Caption->SetActiveEndColor(c.End);
        f.Caption->SetNumColors(c.N);
        EXPECT_EQ(BottomRow(f), c.Expected(f, highlight));
    }
}

TEST(CaptionPaint, NoBandsForZeroOrNegativeNumbers)
{
    TCaptionFixture f;
    f.Caption->SetActiveBeginColor(clRed);
    f.Caption->SetActiveEndColor(clLime);
    for (int n : {0, -5}) {
        f.Caption->SetNumColors(n);
        for (COLORREF c : BottomRow(f)) {
            EXPECT_NE(c, RGB(255, 0, 0)) << n;
            EXPECT_NE(c, RGB(0, 255, 0)) << n;
        }
    }
}

// The default processing of a new text or icon paints the platform's title bar at once.
TEST(CaptionPaint, ANewCaptionOrIconKeepsThePaintedTitleBar)
{
    TCaptionFixture f;
    f.Caption->SetActiveBeginColor(clRed);
    f.Caption->SetActiveEndColor(clRed);
    const std::vector<COLORREF> red(BottomRow(f).size(), RGB(255, 0, 0));
    f.Form->SetCaption("Another caption");
    EXPECT_EQ(BottomRow(f), red);
    f.Form->SetIcon(LoadIconA(nullptr, MAKEINTRESOURCEA(32516)));  // IDI_INFORMATION
    EXPECT_EQ(BottomRow(f), red);
}

// The columns of the text area holding pixels of the text colour.
struct TInk {
    int Left = -1, Right = -1;  // window x of the first and one past the last inked column
};

TInk TextInk(const TCaptionFixture& f, COLORREF ink)
{
    TInk result;
    const RECT t = f.Caption->TextRect();
    HDC dc = GetWindowDC(f.Handle());
    for (int x = t.left; x < t.right; ++x)
        for (int y = t.top; y < t.bottom; ++y)
            if (GetPixel(dc, x, y) == ink) {
                if (result.Left < 0) result.Left = x;
                result.Right = x + 1;
                break;
            }
    ReleaseDC(f.Handle(), dc);
    return result;
}

// The width the platform gives `text` in `font` with the same flags.
int TextWidth(TFont& font, const char* text, UINT flags)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font.Handle());
    RECT r = {0, 0, 0, 0};
    DrawTextA(dc, text, -1, &r, flags | DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, old);
    DeleteDC(dc);
    return r.right;
}

TEST(CaptionPaint, TextsInTheFontColourWithoutPrefixes)
{
    TCaptionFixture f;
    f.Caption->SetActiveBeginColor(clBlack);
    f.Caption->SetActiveEndColor(clBlack);
    f.Caption->SetActiveFontColor(clWhite);
    const RECT t = f.Caption->TextRect();
    // "&" is a character as in the platform's own captions, not the mark of an underline.
    f.Form->SetCaption("&&&&&&&&");
    TInk ink = TextInk(f, RGB(255, 255, 255));
    EXPECT_NEAR(ink.Left, t.left, 2);
    const int full = TextWidth(*f.Caption->CaptionFont(), "&&&&&&&&", DT_NOPREFIX);
    EXPECT_GT(ink.Right - ink.Left, full - 3);
    // The application name comes first; a name wider than the area leaves no room for the caption.
    f.Caption->SetApplicationName("Name - ");
    f.Form->SetCaption("V");
    const TInk both = TextInk(f, RGB(255, 255, 255));
    const int name = TextWidth(*f.Caption->ApplicationNameFont(), "Name - ", DT_NOPREFIX);
    EXPECT_GE(both.Right, t.left + name);
    EXPECT_LE(both.Right, t.left + name + TextWidth(*f.Caption->CaptionFont(), "V", 0) + 1);
    f.Caption->SetApplicationName(String(200, 'W'));
    const TInk cut = TextInk(f, RGB(255, 255, 255));
    EXPECT_LE(cut.Right, t.right);
    EXPECT_GE(cut.Right, t.right - 12);  // the ellipsis reaches the end of the area
    // Inactive: the inactive font colour.
    f.Caption->SetApplicationName("");
    f.Caption->SetInactiveBeginColor(clBlack);
    f.Caption->SetInactiveEndColor(clBlack);
    f.Caption->SetInactiveFontColor(clYellow);
    SendMessageA(f.Handle(), WM_NCACTIVATE, 0, 0);
    EXPECT_NEAR(TextInk(f, RGB(255, 255, 0)).Left, t.left, 2);
    EXPECT_EQ(TextInk(f, RGB(255, 255, 255)).Left, -1);
}

TEST(CaptionPaint, AutoSizeFollowsTheTitleBarHeight)
{
    TCaptionFixture f;
    f.Caption->SetActiveBeginColor(clBlack);
    f.Caption->SetActiveEndColor(clBlack);
    f.Caption->CaptionFont()->SetHeight(-30);  // far too big for the bar
    f.Form->SetCaption("MMMM");
    const int big = TextInk(f, RGB(255, 255, 255)).Right;
    f.Caption->SetAutoSize(true);
    const int fitted = TextInk(f, RGB(255, 255, 255)).Right;
    TFont font;
    font.Assign(*f.Caption->CaptionFont());
    const RECT t = f.Caption->TextRect();
    font.SetHeight(-(t.bottom - t.top - 5));
    EXPECT_LT(fitted, big);
    EXPECT_NEAR(fitted - t.left, TextWidth(font, "MMMM", 0), 1);
}

// The icon cell shows the form's icon at the size the metrics give it.
TEST(CaptionPaint, TheFormsIconInItsCell)
{
    TCaptionFixture f;
    const int size = 16;
    std::vector<BYTE> andMask(size * size / 8, 0), xorMask(size * size * 4);
    for (size_t i = 0; i < xorMask.size(); i += 4) {
        xorMask[i] = 0;         // blue
        xorMask[i + 1] = 0;     // green
        xorMask[i + 2] = 255;   // red
        xorMask[i + 3] = 255;
    }
    HICON red = CreateIcon(GetModuleHandleA(nullptr), size, size, 1, 32, andMask.data(), xorMask.data());
    ASSERT_NE(red, nullptr);
    f.Form->SetIcon(red);
    const RECT cell = f.Caption->IconRect();
    ASSERT_EQ(cell.right - cell.left, GetSystemMetrics(SM_CXSIZE));
    const int left = cell.left + 2, top = cell.top + 1;
    const int w = cell.right - left, h = cell.bottom - 1 - top;
    EXPECT_EQ(WindowPixel(f.Handle(), left, top), RGB(255, 0, 0));
    EXPECT_EQ(WindowPixel(f.Handle(), left + w - 1, top + h - 1), RGB(255, 0, 0));
    EXPECT_NE(WindowPixel(f.Handle(), left - 1, top), RGB(255, 0, 0));
    f.Form->SetIcon(nullptr);
    DestroyIcon(red);
}

TEST(CaptionPaint, ButtonGlyphsFollowTheWindowState)
{
    TCaptionFixture f;
    // The glyph drawn by the platform in the same rectangle is the reference.
    auto matches = [&](TCaptionButtonKind kind, UINT state) {
        const RECT frame = f.Caption->Button(kind)->FrameRect();
        const int w = frame.right - frame.left, h = frame.bottom - frame.top;
        HDC window = GetWindowDC(f.Handle());
        HDC mem = CreateCompatibleDC(window);
        HBITMAP bmp = CreateCompatibleBitmap(window, w, h);
        HGDIOBJ old = SelectObject(mem, bmp);
        RECT r = {0, 0, w, h};
        DrawFrameControl(mem, &r, DFC_CAPTION, state);
        bool same = true;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) same = same && GetPixel(mem, x, y) == GetPixel(window, frame.left + x, frame.top + y);
        SelectObject(mem, old);
        DeleteObject(bmp);
        DeleteDC(mem);
        ReleaseDC(f.Handle(), window);
        return same;
    };
    EXPECT_TRUE(matches(cbClose, DFCS_CAPTIONCLOSE));
    EXPECT_TRUE(matches(cbMaximize, DFCS_CAPTIONMAX));
    EXPECT_TRUE(matches(cbMinimize, DFCS_CAPTIONMIN));
    ShowWindow(f.Handle(), SW_MAXIMIZE);
    Pump();
    EXPECT_TRUE(matches(cbMaximize, DFCS_CAPTIONRESTORE));
    EXPECT_TRUE(matches(cbMinimize, DFCS_CAPTIONMIN));
}

// Counted with no component alive, after one has come and gone: the platform keeps caches of
// its own (fonts, icon images) filled by the first paint. A leak per paint or per component
// would show by the thousand.
int ThreadWindows()
{
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), [](HWND, LPARAM n) { ++*reinterpret_cast<int*>(n); return TRUE; },
                      reinterpret_cast<LPARAM>(&count));
    return count;
}

TEST(CaptionPaint, NoGdiObjectLeftByPaintsOrByComponents)
{
    TCaptionFixture f;
    delete f.Caption;
    const int windows = ThreadWindows();
    const RECT wr = f.Rect();
    HRGN region = CreateRectRgn(wr.left, wr.top, wr.left + 200, wr.top + 40);
    const int before = GdiHeadroom();
    auto* caption = new TVexaCaption(f.Form.get());
    const WPARAM regions[] = {reinterpret_cast<WPARAM>(region), 1, 0};
    for (int i = 0; i < 10000; ++i) SendMessageA(f.Handle(), WM_NCPAINT, regions[i % 3], 0);
    delete caption;
    for (int i = 0; i < 1000; ++i) delete new TVexaCaption(f.Form.get());
    EXPECT_EQ(GdiHeadroom(), before);
    EXPECT_EQ(ThreadWindows(), windows);
    DeleteObject(region);
}

}  // namespace
