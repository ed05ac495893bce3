#include "caption/CaptionLayout.h"

#include "classlib/Dpi.h"

TCaptionMetrics TCaptionMetrics::Live(int ppi)
{
    auto metric = [ppi](int index) { return SystemMetricForPixelsPerInch(index, ppi); };
    return {metric(SM_CYCAPTION), metric(SM_CXDLGFRAME), metric(SM_CYDLGFRAME),
            metric(SM_CXSIZE),    metric(SM_CYSIZE),     metric(SM_CXFRAME),
            metric(SM_CYFRAME),   metric(SM_CYSMCAPTION), metric(SM_CXSMSIZE), ppi};
}

namespace {

bool IsToolWindow(TFormBorderStyle style)
{
    return style == bsToolWindow || style == bsSizeToolWin;
}

TBorderIcons ShownIcons(TFormBorderStyle style, TBorderIcons icons)
{
    if (style == bsNone || !icons.Contains(biSystemMenu)) return {};
    if (IsToolWindow(style)) return {biSystemMenu};
    if (style == bsSingle || style == bsSizeable) icons = icons - TBorderIcons{biHelp};
    if (style == bsDialog) icons = icons - TBorderIcons{biMinimize, biMaximize};
    if (icons.Contains(biMinimize) || icons.Contains(biMaximize)) icons = icons + TBorderIcons{biMinimize, biMaximize};
    return icons;
}

}  // namespace

TCaptionLayout LayoutCaption(int windowWidth, TFormBorderStyle style, TBorderIcons borderIcons, bool iconic,
                             const TCaptionMetrics& m)
{
    TCaptionLayout l{};
    l.BorderStyle = style;
    // The x-index metric measures the top border, the y-index one the side borders.
    if (iconic || style == bsSingle || style == bsDialog || style == bsToolWindow) {
        l.TopInset = m.CxDlgFrame;
        l.SideInset = m.CyDlgFrame;
    } else if (style == bsSizeable || style == bsSizeToolWin) {
        l.TopInset = m.CxFrame;
        l.SideInset = m.CyFrame;
    }
    if (style == bsNone) l.CaptionHeight = 0;
    else l.CaptionHeight = (IsToolWindow(style) ? m.CySmCaption : m.CyCaption) - 1;
    l.CaptionRect = {l.SideInset, l.TopInset, windowWidth - l.SideInset, l.TopInset + l.CaptionHeight};
    const RECT& c = l.CaptionRect;
    l.ShownIcons = ShownIcons(style, borderIcons);
    l.IconRect = {c.left, c.top, c.left, c.bottom};
    if ((style == bsSingle || style == bsSizeable) && l.ShownIcons.Contains(biSystemMenu))
        l.IconRect.right = c.left + m.CxSize;
    const int margin = m.Scaled(2);
    l.ButtonsRect = {c.right, c.top + margin, c.right, c.bottom - margin};
    if (l.ShownIcons.Contains(biSystemMenu)) {
        int k = 1 + l.ShownIcons.Contains(biMinimize) + l.ShownIcons.Contains(biMaximize) + l.ShownIcons.Contains(biHelp);
        int w = IsToolWindow(style) ? m.CxSmSize : k * (m.CxSize - margin);
        l.ButtonsRect.left = c.right - w - margin;
    }
    l.TextRect = {l.IconRect.right + margin, c.top + margin, l.ButtonsRect.left - margin, c.bottom - margin};
    return l;
}

TButtonPlacements PlaceCaptionButtons(const TCaptionLayout& l, TBorderIcons borderIcons, const TCaptionMetrics& m)
{
    TButtonPlacements p{};
    for (auto& b : p) b.Action = TButtonPlacement::Hide;
    if (!l.ShownIcons.Contains(biSystemMenu)) return p;
    const RECT& a = l.ButtonsRect;
    const int margin = m.Scaled(2);
    if (IsToolWindow(l.BorderStyle)) {
        for (auto& b : p) b.Action = TButtonPlacement::Keep;
        p[cbClose] = {TButtonPlacement::Show, {a.left + margin, a.top, a.right - margin, a.bottom}, false};
        return p;
    }
    const int w = m.CxSize - margin, h = m.CySize - 2 * margin, t = a.top;
    int x = a.right - m.CxSize;
    p[cbClose] = {TButtonPlacement::Show, {x, t, x + w, t + h}, false};
    x -= margin;  // the gap between close and the others
    struct TRow {
        TCaptionButtonKind Kind;
        TBorderIcon Icon;
    };
    for (TRow row : {TRow{cbMaximize, biMaximize}, TRow{cbMinimize, biMinimize}, TRow{cbHelp, biHelp}}) {
        if (!l.ShownIcons.Contains(row.Icon)) continue;
        x -= w;
        p[row.Kind] = {TButtonPlacement::Show, {x, t, x + w, t + h}, !borderIcons.Contains(row.Icon)};
    }
    return p;
}

bool CaptionButtonHit(const RECT& f, TCaptionButtonKind kind, POINT pt)
{
    RECT hit = {f.left, f.top - 2, f.right + (kind == cbClose ? 2 : 0), f.bottom + 2};
    return PtInRect(&hit, pt) != 0;
}

namespace {

BYTE Channel(COLORREF c, int shift)
{
    return static_cast<BYTE>(c >> shift);
}

BYTE Step(COLORREF begin, COLORREF end, int shift, int i, int n)
{
    int from = Channel(begin, shift), delta = Channel(end, shift) - from;
    return static_cast<BYTE>(from + MulDiv(i, delta, n - 1));
}

}  // namespace

TGradientBand GradientBand(int i, int n, COLORREF begin, COLORREF end, int left, int width)
{
    TGradientBand band{left + MulDiv(i, width, n), left + MulDiv(i + 1, width, n), begin};
    if (n >= 2) band.Color = RGB(Step(begin, end, 0, i, n), Step(begin, end, 8, i, n), Step(begin, end, 16, i, n));
    return band;
}

TWindowMenuState WindowMenuState(bool zoomed, bool iconic, bool mdiChild, TFormBorderStyle borderStyle,
                                 bool canMinimize, bool canMaximize)
{
    TWindowMenuState s{true, true, true, true, true, SC_CLOSE};
    if (zoomed || iconic) {
        if (iconic || !mdiChild) s.DefaultItem = SC_RESTORE;
        s.Size = s.Move = false;
        if (zoomed) s.Maximize = false;
        else s.Minimize = false;
    } else {
        s.Restore = false;
    }
    // The keyboard size loop would resize a window whose frame cannot be sized.
    if (borderStyle != bsSizeable && borderStyle != bsSizeToolWin) s.Size = false;
    if (!canMaximize) s.Maximize = false;
    if (!canMinimize) s.Minimize = false;
    return s;
}
