// Where the parts of a painted title bar go: pure computations from the window's width, frame
// style, border icons and the platform's window metrics, so they can be checked without a window.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>

#include "classlib/Forms.h"

enum TCaptionButtonKind : uint8_t { cbClose, cbMinimize, cbMaximize, cbHelp };

// The window metrics a title bar is laid out from, at the window's pixels per inch.
struct TCaptionMetrics {
    int CyCaption, CxDlgFrame, CyDlgFrame, CxSize, CySize, CxFrame, CyFrame, CySmCaption, CxSmSize;
    int PixelsPerInch = 96;
    // Read from the platform now: the metrics change with the display settings and the scale.
    static TCaptionMetrics Live(int pixelsPerInch);
    // The margins between the parts, given in pixels at 96 per inch.
    int Scaled(int pixels) const { return MulDiv(pixels, PixelsPerInch, 96); }
};

// All rectangles in window coordinates (origin at the window rectangle's top-left corner).
struct TCaptionLayout {
    TFormBorderStyle BorderStyle;
    int TopInset, SideInset, CaptionHeight;
    RECT CaptionRect, IconRect, ButtonsRect, TextRect;
    TBorderIcons ShownIcons;
};

TCaptionLayout LayoutCaption(int windowWidth, TFormBorderStyle borderStyle, TBorderIcons borderIcons, bool iconic,
                             const TCaptionMetrics& metrics);

// What happens to one system button at a layout.
struct TButtonPlacement {
    enum TAction { Hide, Show, Keep } Action;  // Keep: left as it is (tool windows show only close)
    RECT Frame;                                // for Show
    bool Disable;                              // for Show: shown but its border icon is missing
};
using TButtonPlacements = std::array<TButtonPlacement, 4>;  // by TCaptionButtonKind

TButtonPlacements PlaceCaptionButtons(const TCaptionLayout& layout, TBorderIcons borderIcons,
                                      const TCaptionMetrics& metrics);

// A button is hit 2 pixels above and below its glyph; the close button also 2 pixels right of it.
bool CaptionButtonHit(const RECT& frame, TCaptionButtonKind kind, POINT pt);

// Band i of n across `width` pixels from `left`: its edges and its colour between the two RGB
// colours, rounded as MulDiv rounds (halves away from zero).
struct TGradientBand {
    int Left, Right;
    COLORREF Color;
};
TGradientBand GradientBand(int i, int n, COLORREF begin, COLORREF end, int left, int width);

// Which window-menu items are enabled, and the default item.
struct TWindowMenuState {
    bool Restore, Move, Size, Minimize, Maximize;
    UINT DefaultItem;
};
TWindowMenuState WindowMenuState(bool zoomed, bool iconic, bool mdiChild, TFormBorderStyle borderStyle,
                                 bool canMinimize, bool canMaximize);
