// Laying out and painting the title bar.
#include "caption/VexaCap.h"

#include "classlib/Application.h"
#include "classlib/DeviceContexts.h"
#include "classlib/Dpi.h"

namespace {

// The text colour and background mode of a context, given back at the end of a scope.
class TTextAttributes {
public:
    TTextAttributes(HDC dc, COLORREF color) : FDC(dc), FColor(SetTextColor(dc, color)), FMode(SetBkMode(dc, TRANSPARENT)) {}
    ~TTextAttributes()
    {
        SetBkMode(FDC, FMode);
        SetTextColor(FDC, FColor);
    }
    TTextAttributes(const TTextAttributes&) = delete;
    TTextAttributes& operator=(const TTextAttributes&) = delete;

private:
    HDC FDC;
    COLORREF FColor;
    int FMode;
};

}  // namespace

void TVexaCaption::UpdateLayout()
{
    RECT wr;
    GetWindowRect(FHandle, &wr);
    const TCaptionMetrics metrics = TCaptionMetrics::Live(WindowPixelsPerInch(FHandle));
    const TCaptionLayout l = LayoutCaption(wr.right - wr.left, IsDesigning() ? bsSizeable : FForm->BorderStyle(),
                                           FBorderIcons, Iconic(), metrics);
    FBorderStyle = l.BorderStyle;
    FTopInset = l.TopInset;
    FSideInset = l.SideInset;
    FCaptionHeight = l.CaptionHeight;
    FCaptionRect = l.CaptionRect;
    FShownIcons = l.ShownIcons;
    FIconRect = l.IconRect;
    FButtonsRect = l.ButtonsRect;
    FTextRect = l.TextRect;
    FMetrics = metrics;
    PlaceButtons(l, metrics);
}

void TVexaCaption::PlaceButtons(const TCaptionLayout& layout, const TCaptionMetrics& metrics)
{
    if (!FCloseButton) return;
    const TButtonPlacements placements = PlaceCaptionButtons(layout, FBorderIcons, metrics);
    for (TCaptionButtonKind kind : {cbClose, cbMinimize, cbMaximize, cbHelp}) {
        const TButtonPlacement& p = placements[kind];
        TVexaCaptionSystemButton* button = ButtonField(kind);
        if (p.Action == TButtonPlacement::Keep) continue;
        if (p.Action == TButtonPlacement::Show) {
            button->SetFrameLeft(p.Frame.left);
            button->SetFrameTop(p.Frame.top);
            button->SetFrameWidth(p.Frame.right - p.Frame.left);
            button->SetFrameHeight(p.Frame.bottom - p.Frame.top);
            if (p.Disable) button->SetEnabled(false);
        }
        button->SetVisible(p.Action == TButtonPlacement::Show);
    }
}

void TVexaCaption::PaintCaption(bool Active)
{
    if (!FCloseButton) return;  // the window is being destroyed
    UpdateLayout();
    TWindowDC dc(FHandle, true);
    if (!dc.Handle()) return;
    TMemoryDC mem(dc.Handle());
    if (!mem.Handle()) return;
    // Reaches from the window's corner, so every part draws in window coordinates.
    TGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(dc.Handle(), FCaptionRect.right, FCaptionRect.bottom));
    if (!bitmap.Handle()) return;
    TSelection selected(mem.Handle(), bitmap.Handle());
    PaintGradient(mem.Handle(), Active);
    PaintIcon(mem.Handle());
    PaintTexts(mem.Handle(), Active);
    for (TCaptionButtonKind kind : {cbClose, cbMaximize, cbMinimize, cbHelp})
        if (ButtonField(kind)->Visible()) ButtonField(kind)->PaintTo(mem.Handle());
    BitBlt(dc.Handle(), FCaptionRect.left, FCaptionRect.top, FCaptionRect.right - FCaptionRect.left,
           FCaptionRect.bottom - FCaptionRect.top, mem.Handle(), FCaptionRect.left, FCaptionRect.top, SRCCOPY);
}

void TVexaCaption::PaintGradient(HDC DC, bool Active)
{
    const COLORREF begin = ColorToRGB(Active ? FActiveBeginColor : FInactiveBeginColor);
    const COLORREF end = ColorToRGB(Active ? FActiveEndColor : FInactiveEndColor);
    const int width = FCaptionRect.right - FCaptionRect.left, height = FCaptionRect.bottom - FCaptionRect.top;
    for (int i = 0; i < FNumColors; ++i) {
        const TGradientBand band = GradientBand(i, FNumColors, begin, end, FCaptionRect.left, width);
        TGdiObject<HBRUSH> brush(CreateSolidBrush(band.Color));
        TSelection selected(DC, brush.Handle());
        PatBlt(DC, band.Left, FCaptionRect.top, band.Right - band.Left, height, PATCOPY);
    }
}

void TVexaCaption::PaintIcon(HDC DC)
{
    if (FIconRect.right == FIconRect.left) return;
    const int x = FMetrics.Scaled(2), y = FMetrics.Scaled(1);
    const RECT r = {FIconRect.left + x, FIconRect.top + y, FIconRect.right, FIconRect.bottom - y};
    HICON icon = FForm->Icon();
    if (!icon) icon = Application->Icon();
    if (!icon) icon = LoadIconA(nullptr, MAKEINTRESOURCEA(32512));  // IDI_APPLICATION, shared
    if (HICON copy = FIconCopy.Get(icon, r.right - r.left, r.bottom - r.top))
        DrawIconEx(DC, r.left, r.top, copy, 0, 0, 0, nullptr, DI_NORMAL);
}

void TVexaCaption::PaintTexts(HDC DC, bool Active)
{
    const TColor color = Active ? FActiveFontColor : FInactiveFontColor;
    TTextAttributes attributes(DC, ColorToRGB(color));
    RECT r = FTextRect;
    RECT calc = r;
    calc.right = r.left;
    TFont font;
    auto fontFrom = [&](const TFont& source) {
        font.Assign(source);
        // The stored heights are in the form's stored metrics; the title bar is at the window's.
        font.SetHeight(MulDiv(source.Height(), FMetrics.PixelsPerInch, FForm->StoredPixelsPerInch()));
        if (FAutoSize) font.SetHeight(-(r.bottom - r.top - FMetrics.Scaled(5)));
        font.SetColor(color);
        return font.Handle();
    };
    // As the platform draws captions: an "&" is a character, not an underline.
    const UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if (!FApplicationName.empty()) {
        TSelection selected(DC, fontFrom(FApplicationNameFont));
        DrawTextA(DC, FApplicationName.c_str(), -1, &calc, flags | DT_CALCRECT);
        DrawTextA(DC, FApplicationName.c_str(), -1, &r, flags | DT_END_ELLIPSIS);
    }
    r.left = calc.right;
    if (r.left >= r.right) return;  // the application name took the whole area
    const String caption = FForm->Caption();
    TSelection selected(DC, fontFrom(FCaptionFont));
    DrawTextA(DC, caption.c_str(), -1, &r, flags | DT_END_ELLIPSIS);
}
