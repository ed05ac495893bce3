#include "classlib/Canvas.h"

TCanvas::TCanvas()
{
    FPen.OnChange = TNotifyEvent::Of<&TCanvas::PenChanged>(this);
    FBrush.OnChange = TNotifyEvent::Of<&TCanvas::BrushChanged>(this);
    FFont.OnChange = TNotifyEvent::Of<&TCanvas::FontChanged>(this);
}

TCanvas::~TCanvas()
{
    SetHandle(nullptr);
}

void TCanvas::SetHandle(HDC dc)
{
    if (dc == FHandle) return;
    Release(FPenSlot);
    Release(FBrushSlot);
    Release(FFontSlot);
    FHandle = dc;
}

void TCanvas::Require(TSlot& slot, HGDIOBJ object)
{
    if (slot.Selected) return;
    slot.Original = SelectObject(FHandle, object);
    slot.Selected = true;
}

void TCanvas::Release(TSlot& slot)
{
    if (!slot.Selected) return;
    SelectObject(FHandle, slot.Original);
    slot.Selected = false;
}

void TCanvas::RequireText()
{
    Require(FFontSlot, FFont.Handle());
    SetTextColor(FHandle, ColorToRGB(FFont.Color()));
    if (FBrush.Style() == bsSolid) {
        SetBkColor(FHandle, ColorToRGB(FBrush.Color()));
        SetBkMode(FHandle, OPAQUE);
    } else {
        SetBkMode(FHandle, TRANSPARENT);
    }
}

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    Require(FPenSlot, FPen.Handle());
    Require(FBrushSlot, FBrush.Handle());
    ::Rectangle(FHandle, left, top, right, bottom);
}

void TCanvas::FillRect(const RECT& rect)
{
    ::FillRect(FHandle, &rect, FBrush.Handle());
}

void TCanvas::TextOut(int x, int y, const String& text)
{
    RequireText();
    ::TextOutA(FHandle, x, y, text.data(), static_cast<int>(text.size()));
}

void TCanvas::TextRect(const RECT& rect, int x, int y, const String& text)
{
    RequireText();
    UINT options = ETO_CLIPPED | (FBrush.Style() == bsSolid ? ETO_OPAQUE : 0);
    ::ExtTextOutA(FHandle, x, y, options, &rect, text.data(), static_cast<UINT>(text.size()), nullptr);
}

void TCanvas::TextRect(RECT& rect, const String& text, UINT format)
{
    RequireText();
    ::DrawTextA(FHandle, text.data(), static_cast<int>(text.size()), &rect, format);
}

SIZE TCanvas::TextExtent(const String& text)
{
    Require(FFontSlot, FFont.Handle());
    SIZE size = {};
    ::GetTextExtentPoint32A(FHandle, text.data(), static_cast<int>(text.size()), &size);
    return size;
}

void TCanvas::MoveTo(int x, int y)
{
    ::MoveToEx(FHandle, x, y, nullptr);
}

void TCanvas::LineTo(int x, int y)
{
    Require(FPenSlot, FPen.Handle());
    ::LineTo(FHandle, x, y);
}

void Frame3D(TCanvas& canvas, RECT& rect, TColor topLeft, TColor bottomRight, int width)
{
    canvas.Pen()->SetWidth(1);
    for (int i = 0; i < width; ++i) {
        int l = rect.left, t = rect.top, r = rect.right - 1, b = rect.bottom - 1;
        canvas.Pen()->SetColor(topLeft);
        canvas.MoveTo(l, b);
        canvas.LineTo(l, t);
        canvas.LineTo(r, t);
        canvas.Pen()->SetColor(bottomRight);
        canvas.LineTo(r, b);
        canvas.LineTo(l - 1, b);
        InflateRect(&rect, -1, -1);
    }
}
