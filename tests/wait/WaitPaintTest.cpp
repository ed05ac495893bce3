#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "wait/Wait.h"

namespace {

// A colour no part of the control paints: what the control leaves alone keeps it.
const COLORREF Untouched = RGB(0x5A, 0xA5, 0x3C);

// A 32-bit memory bitmap selected into a memory device context.
class TMemoryBitmap {
public:
    TMemoryBitmap(int width, int height) : Width(width), Height(height), FDC(CreateCompatibleDC(nullptr))
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        FBitmap = CreateDIBSection(FDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        FOriginal = SelectObject(FDC, FBitmap);
        HBRUSH fill = CreateSolidBrush(Untouched);
        RECT all = {0, 0, width, height};
        FillRect(FDC, &all, fill);
        DeleteObject(fill);
    }
    ~TMemoryBitmap()
    {
        SelectObject(FDC, FOriginal);
        DeleteObject(FBitmap);
        DeleteDC(FDC);
    }
    TMemoryBitmap(const TMemoryBitmap&) = delete;
    TMemoryBitmap& operator=(const TMemoryBitmap&) = delete;

    HDC DC() const { return FDC; }
    COLORREF Pixel(int x, int y) const { return GetPixel(FDC, x, y); }

    const int Width, Height;

private:
    HDC FDC;
    HBITMAP FBitmap;
    HGDIOBJ FOriginal;
};

// What the picture should be, pixel by pixel, built from rectangles (right and bottom exclusive).
class TExpectedPicture {
public:
    TExpectedPicture(int width, int height) : FWidth(width), FHeight(height), FPixels(width * height, Untouched) {}

    // A one-pixel outline in `line` around a `fill` inside.
    void Rectangle(const RECT& r, COLORREF line, COLORREF fill)
    {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                bool edge = x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1;
                Set(x, y, edge ? line : fill);
            }
    }
    void Paste(const TMemoryBitmap& picture, POINT at)
    {
        for (int y = 0; y < picture.Height; ++y)
            for (int x = 0; x < picture.Width; ++x) Set(at.x + x, at.y + y, picture.Pixel(x, y));
    }
    COLORREF Pixel(int x, int y) const { return FPixels[y * FWidth + x]; }

private:
    void Set(int x, int y, COLORREF c)
    {
        if (x >= 0 && x < FWidth && y >= 0 && y < FHeight) FPixels[y * FWidth + x] = c;
    }

    int FWidth, FHeight;
    std::vector<COLORREF> FPixels;
};

// A wait control that paints on any device context, as its window would have it.
class TPaintableWait : public TWait {
public:
    using TWait::TWait;
    void PaintOn(HDC dc) { PaintWindow(dc); }
};

// The count text as the control's font draws it on the bar: "Courrier", 8 points, fixed pitch,
// in the window text colour on the highlight colour.
std::unique_ptr<TMemoryBitmap> TextPicture(const String& text)
{
    TFont font;
    font.SetSize(8);
    font.SetName("Courrier");
    font.SetPitch(fpFixed);
    TCanvas measure;
    TMemoryBitmap scratch(1, 1);
    SIZE extent;
    {
        TCanvasLease lease(measure, scratch.DC());
        measure.SetFont(&font);
        extent = measure.TextExtent(text);
    }
    auto picture = std::make_unique<TMemoryBitmap>(extent.cx, extent.cy);
    TCanvas canvas;
    TCanvasLease lease(canvas, picture->DC());
    canvas.SetFont(&font);
    canvas.Brush()->SetColor(clHighlight);
    canvas.TextOut(0, 0, text);
    return picture;
}

struct TPaintCase {
    int width, height;
    const char* caption;
    RECT field, bar;
    POINT text;
    const char* startCaption = nullptr;  // a countdown started from it before; else the start count stays 60
};

const TPaintCase PaintCases[] = {
    {25, 25, "60", {0, 0, 24, 24}, {3, 3, 21, 21}, {4, 4}},
    {25, 25, "30", {0, 0, 24, 24}, {3, 3, 12, 21}, {4, 4}},
    {192, 32, "45", {0, 0, 191, 31}, {3, 3, 141, 28}, {4, 8}},
    // A count above the start count paints a bar longer than the field.
    {25, 25, "120", {0, 0, 24, 24}, {3, 3, 39, 21}, {4, 4}},
    // Counts that wrapped round: start -1, count the lowest 32-bit number, product that same number.
    {24, 24, "2147483648", {0, 0, 23, 23}, {3, 3, 25, 20}, {4, 4}, "4294967295"},
};

TEST(WaitPaint, FieldBarAndCountLandOnThePixelsTheArithmeticGives)
{
    const COLORREF black = RGB(0, 0, 0);
    const COLORREF white = RGB(255, 255, 255);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    for (const TPaintCase& c : PaintCases) {
        SCOPED_TRACE(IntToStr(c.width) + " x " + IntToStr(c.height) + ", count " + c.caption);
        TPaintableWait wait(nullptr);
        wait.SetWidth(c.width);
        wait.SetHeight(c.height);
        if (c.startCaption) {
            wait.SetCaption(c.startCaption);
            wait.Start();
            wait.Stop();
        }
        wait.SetCaption(c.caption);
        TMemoryBitmap painted(c.width, c.height);
        wait.PaintOn(painted.DC());

        TExpectedPicture expected(c.width, c.height);
        expected.Rectangle(c.field, black, white);
        expected.Rectangle(c.bar, black, highlight);
        expected.Paste(*TextPicture(c.caption), c.text);

        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if (painted.Pixel(x, y) != expected.Pixel(x, y) && ++wrong <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << painted.Pixel(x, y)
                                  << ", expected " << expected.Pixel(x, y);
        EXPECT_EQ(0, wrong);
    }
}

}  // namespace
