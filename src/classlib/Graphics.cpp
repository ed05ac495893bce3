#include "classlib/Graphics.h"

#include <utility>

namespace {

struct TColorName {
    TColor Color;
    const char* Name;
};

const TColorName ColorNames[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
    {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
    {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
    {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
    {clScrollBar, "clScrollBar"}, {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"}, {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"}, {clWindow, "clWindow"}, {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"}, {clWindowText, "clWindowText"}, {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"}, {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"}, {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"}, {clBtnFace, "clBtnFace"}, {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"}, {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"}, {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"}, {cl3DLight, "cl3DLight"}, {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
};

}  // namespace

COLORREF ColorToRGB(TColor color)
{
    if (color < 0) return GetSysColor(color & 0xFF);
    return static_cast<COLORREF>(color);
}

bool ColorToIdent(TColor color, String& ident)
{
    for (const TColorName& n : ColorNames)
        if (n.Color == color) {
            ident = n.Name;
            return true;
        }
    return false;
}

bool IdentToColor(const String& ident, TColor& color)
{
    for (const TColorName& n : ColorNames)
        if (lstrcmpiA(n.Name, ident.c_str()) == 0) {
            color = n.Color;
            return true;
        }
    return false;
}

TGraphicsObject::~TGraphicsObject()
{
    if (FHandle) DeleteObject(FHandle);
}

HGDIOBJ TGraphicsObject::Handle()
{
    if (!FHandle) FHandle = CreateHandle();
    return FHandle;
}

void TGraphicsObject::Changed(bool handleChanged)
{
    HGDIOBJ old = nullptr;
    if (handleChanged) std::swap(old, FHandle);
    if (OnChange) OnChange(this);
    if (old) DeleteObject(old);
}

void TFont::Assign(const TFont& source)
{
    FName = source.FName;
    FHeight = source.FHeight;
    FColor = source.FColor;
    FPitch = source.FPitch;
    FStyle = source.FStyle;
    FCharset = source.FCharset;
    Changed();
}

void TFont::SetName(const String& name)
{
    if (name == FName) return;
    FName = name;
    Changed();
}

void TFont::SetHeight(int height)
{
    if (height == FHeight) return;
    FHeight = height;
    Changed();
}

int TFont::Size() const
{
    return -MulDiv(FHeight, 72, PixelsPerInch());
}

void TFont::SetSize(int size)
{
    SetHeight(-MulDiv(size, PixelsPerInch(), 72));
}

void TFont::SetColor(TColor color)
{
    if (color == FColor) return;
    FColor = color;
    Changed(false);
}

void TFont::SetPitch(TFontPitch pitch)
{
    if (pitch == FPitch) return;
    FPitch = pitch;
    Changed();
}

void TFont::SetStyle(TFontStyles style)
{
    if (style == FStyle) return;
    FStyle = style;
    Changed();
}

void TFont::SetCharset(TFontCharset charset)
{
    if (charset == FCharset) return;
    FCharset = charset;
    Changed();
}

int TFont::PixelsPerInch()
{
    static const int ppi = [] {
        HDC screen = GetDC(nullptr);
        int value = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        return value > 0 ? value : 96;
    }();
    return ppi;
}

HGDIOBJ TFont::CreateHandle() const
{
    static const BYTE pitches[] = {DEFAULT_PITCH, VARIABLE_PITCH, FIXED_PITCH};
    LOGFONTA lf = {};
    lf.lfHeight = FHeight;
    lf.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = FStyle.Contains(fsItalic);
    lf.lfUnderline = FStyle.Contains(fsUnderline);
    lf.lfStrikeOut = FStyle.Contains(fsStrikeOut);
    lf.lfCharSet = FCharset;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = pitches[FPitch];
    lstrcpynA(lf.lfFaceName, FName.c_str(), LF_FACESIZE);
    return CreateFontIndirectA(&lf);
}

void TPen::Assign(const TPen& source)
{
    FColor = source.FColor;
    FWidth = source.FWidth;
    FStyle = source.FStyle;
    Changed();
}

void TPen::SetColor(TColor color)
{
    if (color == FColor) return;
    FColor = color;
    Changed();
}

void TPen::SetWidth(int width)
{
    if (width == FWidth) return;
    FWidth = width;
    Changed();
}

void TPen::SetStyle(TPenStyle style)
{
    if (style == FStyle) return;
    FStyle = style;
    Changed();
}

HGDIOBJ TPen::CreateHandle() const
{
    static const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    return CreatePen(styles[FStyle], FWidth, ColorToRGB(FColor));
}

void TBrush::Assign(const TBrush& source)
{
    FColor = source.FColor;
    FStyle = source.FStyle;
    Changed();
}

void TBrush::SetColor(TColor color)
{
    if (color == FColor) return;
    FColor = color;
    Changed();
}

void TBrush::SetStyle(TBrushStyle style)
{
    if (style == FStyle) return;
    FStyle = style;
    Changed();
}

HGDIOBJ TBrush::CreateHandle() const
{
    LOGBRUSH lb = {};
    lb.lbStyle = FStyle == bsSolid ? BS_SOLID : BS_NULL;
    lb.lbColor = ColorToRGB(FColor);
    return CreateBrushIndirect(&lb);
}
