#include "classlib/Graphics.h"

#include <utility>

#include "classlib/Dpi.h"
#include "classlib/Published.h"

const TIdentMap ColorNames{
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

COLORREF ColorToRGB(TColor color)
{
    if (color < 0) return GetSysColor(color & 0xFF);
    return static_cast<COLORREF>(color);
}

bool ColorToIdent(TColor color, String& ident)
{
    const String* name = ColorNames.NameOf(color);
    if (name) ident = *name;
    return name != nullptr;
}

bool IdentToColor(const String& ident, TColor& color)
{
    long long value = 0;
    if (!ColorNames.ValueOf(ident, value)) return false;
    color = static_cast<TColor>(value);
    return true;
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

const TPropList& TFont::Published()
{
    static const TIdentMap charsetNames{
        {ANSI_CHARSET, "ANSI_CHARSET"}, {DEFAULT_CHARSET, "DEFAULT_CHARSET"}, {SYMBOL_CHARSET, "SYMBOL_CHARSET"},
        {MAC_CHARSET, "MAC_CHARSET"}, {SHIFTJIS_CHARSET, "SHIFTJIS_CHARSET"}, {HANGEUL_CHARSET, "HANGEUL_CHARSET"},
        {JOHAB_CHARSET, "JOHAB_CHARSET"}, {GB2312_CHARSET, "GB2312_CHARSET"},
        {CHINESEBIG5_CHARSET, "CHINESEBIG5_CHARSET"}, {GREEK_CHARSET, "GREEK_CHARSET"},
        {TURKISH_CHARSET, "TURKISH_CHARSET"}, {VIETNAMESE_CHARSET, "VIETNAMESE_CHARSET"},
        {HEBREW_CHARSET, "HEBREW_CHARSET"}, {ARABIC_CHARSET, "ARABIC_CHARSET"}, {BALTIC_CHARSET, "BALTIC_CHARSET"},
        {RUSSIAN_CHARSET, "RUSSIAN_CHARSET"}, {THAI_CHARSET, "THAI_CHARSET"},
        {EASTEUROPE_CHARSET, "EASTEUROPE_CHARSET"}, {OEM_CHARSET, "OEM_CHARSET"},
    };
    // Size is Height in points: storing Height is enough.
    static const TPropList list(TObject::Published(), {
        Property("Charset", &TFont::Charset, &TFont::SetCharset, charsetNames),
        Property("Color", &TFont::Color, &TFont::SetColor, ColorNames),
        Property("Height", &TFont::Height, &TFont::SetHeight),
        Property("Name", &TFont::Name, &TFont::SetName),
        Property("Pitch", &TFont::Pitch, &TFont::SetPitch, {"fpDefault", "fpVariable", "fpFixed"}),
        Property("Style", &TFont::Style, &TFont::SetStyle, {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}),
    });
    return list;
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
    static const int ppi = SystemPixelsPerInch();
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
