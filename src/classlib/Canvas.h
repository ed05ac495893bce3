// Drawing on a device context with a pen, a brush and a font. The canvas selects its objects
// into the context when a drawing operation needs them, and hands the context back clean.
#pragma once

#include <windows.h>

#include "classlib/Graphics.h"

class TCanvas : public TObject {
public:
    TCanvas();
    ~TCanvas() override;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;
    String ClassName() const override { return "TCanvas"; }

    HDC Handle() const { return FHandle; }
    // Lets go of the previous context (its own objects selected back) and draws on `dc` from now on.
    void SetHandle(HDC dc);

    TPen* Pen() { return &FPen; }
    TBrush* Brush() { return &FBrush; }
    TFont* Font() { return &FFont; }
    // Assignment copies the attributes.
    void SetPen(const TPen* pen) { FPen.Assign(*pen); }
    void SetBrush(const TBrush* brush) { FBrush.Assign(*brush); }
    void SetFont(const TFont* font) { FFont.Assign(*font); }

    // Outlined with the pen and filled with the brush; right and bottom are exclusive.
    void Rectangle(int left, int top, int right, int bottom);
    // Filled with the brush, no outline.
    void FillRect(const RECT& rect);
    // In the font's colour, on the brush colour when the brush is solid, else on what is there.
    void TextOut(int x, int y, const String& text);
    // Like TextOut, clipped to `rect`.
    void TextRect(const RECT& rect, int x, int y, const String& text);
    // Placed in `rect` by DT_ format flags ("&" underlines the next letter unless DT_NOPREFIX).
    void TextRect(RECT& rect, const String& text, UINT format);
    SIZE TextExtent(const String& text);
    int TextWidth(const String& text) { return TextExtent(text).cx; }
    int TextHeight(const String& text) { return TextExtent(text).cy; }
    void MoveTo(int x, int y);
    void LineTo(int x, int y);

private:
    // One object slot of the context: what was there before ours, and whether ours is in.
    struct TSlot {
        HGDIOBJ Original = nullptr;
        bool Selected = false;
    };

    void Require(TSlot& slot, HGDIOBJ object);
    void Release(TSlot& slot);
    void RequireText();
    void PenChanged(TObject*) { Release(FPenSlot); }
    void BrushChanged(TObject*) { Release(FBrushSlot); }
    void FontChanged(TObject*) { Release(FFontSlot); }

    HDC FHandle = nullptr;
    TPen FPen;
    TBrush FBrush;
    TFont FFont;
    TSlot FPenSlot, FBrushSlot, FFontSlot;
};

// A raised or sunken edge `width` pixels wide just inside `rect`, which shrinks by the width.
void Frame3D(TCanvas& canvas, RECT& rect, TColor topLeft, TColor bottomRight, int width);

// Lends a device context to a canvas for one scope.
class TCanvasLease {
public:
    TCanvasLease(TCanvas& canvas, HDC dc) : FCanvas(canvas) { FCanvas.SetHandle(dc); }
    ~TCanvasLease() { FCanvas.SetHandle(nullptr); }
    TCanvasLease(const TCanvasLease&) = delete;
    TCanvasLease& operator=(const TCanvasLease&) = delete;

private:
    TCanvas& FCanvas;
};
