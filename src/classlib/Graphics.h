// Colours and the drawing attributes a canvas uses: pens, brushes and fonts. Each object makes
// its platform handle when first asked and makes a new one after its attributes change.
#pragma once

#include <windows.h>

#include <cstdint>

#include "classlib/Classes.h"
#include "classlib/Sets.h"

// A non-negative value is RGB (red in the low byte); a negative one names the system colour
// whose index is the low byte, looked up whenever it is used.
enum TColor : int32_t {
    clBlack = 0x000000,
    clMaroon = 0x000080,
    clGreen = 0x008000,
    clOlive = 0x008080,
    clNavy = 0x800000,
    clPurple = 0x800080,
    clTeal = 0x808000,
    clGray = 0x808080,
    clSilver = 0xC0C0C0,
    clRed = 0x0000FF,
    clLime = 0x00FF00,
    clYellow = 0x00FFFF,
    clBlue = 0xFF0000,
    clFuchsia = 0xFF00FF,
    clAqua = 0xFFFF00,
    clWhite = 0xFFFFFF,

    clScrollBar = -0x1000000 | COLOR_SCROLLBAR,
    clBackground = -0x1000000 | COLOR_BACKGROUND,
    clActiveCaption = -0x1000000 | COLOR_ACTIVECAPTION,
    clInactiveCaption = -0x1000000 | COLOR_INACTIVECAPTION,
    clMenu = -0x1000000 | COLOR_MENU,
    clWindow = -0x1000000 | COLOR_WINDOW,
    clWindowFrame = -0x1000000 | COLOR_WINDOWFRAME,
    clMenuText = -0x1000000 | COLOR_MENUTEXT,
    clWindowText = -0x1000000 | COLOR_WINDOWTEXT,
    clCaptionText = -0x1000000 | COLOR_CAPTIONTEXT,
    clActiveBorder = -0x1000000 | COLOR_ACTIVEBORDER,
    clInactiveBorder = -0x1000000 | COLOR_INACTIVEBORDER,
    clAppWorkSpace = -0x1000000 | COLOR_APPWORKSPACE,
    clHighlight = -0x1000000 | COLOR_HIGHLIGHT,
    clHighlightText = -0x1000000 | COLOR_HIGHLIGHTTEXT,
    clBtnFace = -0x1000000 | COLOR_BTNFACE,
    clBtnShadow = -0x1000000 | COLOR_BTNSHADOW,
    clGrayText = -0x1000000 | COLOR_GRAYTEXT,
    clBtnText = -0x1000000 | COLOR_BTNTEXT,
    clInactiveCaptionText = -0x1000000 | COLOR_INACTIVECAPTIONTEXT,
    clBtnHighlight = -0x1000000 | COLOR_BTNHIGHLIGHT,
    cl3DDkShadow = -0x1000000 | COLOR_3DDKSHADOW,
    cl3DLight = -0x1000000 | COLOR_3DLIGHT,
    clInfoText = -0x1000000 | COLOR_INFOTEXT,
    clInfoBk = -0x1000000 | COLOR_INFOBK,
};

COLORREF ColorToRGB(TColor color);
// The stored names of the colours above ("clNavy"); false for a colour without a name.
bool ColorToIdent(TColor color, String& ident);
bool IdentToColor(const String& ident, TColor& color);
// The same names, for published TColor properties.
class TIdentMap;
extern const TIdentMap ColorNames;

// The common part of pens, brushes and fonts: the handle and the change notice.
class TGraphicsObject : public TObject {
public:
    TGraphicsObject() = default;
    ~TGraphicsObject() override;
    TGraphicsObject(const TGraphicsObject&) = delete;
    TGraphicsObject& operator=(const TGraphicsObject&) = delete;

    // Told after each change, while the previous handle still exists: a device context that
    // holds it selected lets go of it here.
    TNotifyEvent OnChange;

protected:
    HGDIOBJ Handle();
    // Call after a change; `handleChanged` is false for changes the handle does not carry.
    void Changed(bool handleChanged = true);
    virtual HGDIOBJ CreateHandle() const = 0;

private:
    HGDIOBJ FHandle = nullptr;
};

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
using TFontCharset = BYTE;

class TFont : public TGraphicsObject {
public:
    String ClassName() const override { return "TFont"; }
    static const TPropList& Published();  // Charset, Color, Height, Name, Pitch, Style

    // Copies every attribute of `source`.
    void Assign(const TFont& source);
    HFONT Handle() { return static_cast<HFONT>(TGraphicsObject::Handle()); }

    const String& Name() const { return FName; }
    void SetName(const String& name);
    // Negative: the character height in pixels without internal leading; positive: the cell height.
    int Height() const { return FHeight; }
    void SetHeight(int height);
    // Points, from Height at the screen's pixels per inch.
    int Size() const;
    void SetSize(int size);
    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch pitch);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles style);
    TFontCharset Charset() const { return FCharset; }
    void SetCharset(TFontCharset charset);

    static int PixelsPerInch();

protected:
    HGDIOBJ CreateHandle() const override;

private:
    String FName = "MS Sans Serif";
    int FHeight = -11;
    TColor FColor = clWindowText;
    TFontPitch FPitch = fpDefault;
    TFontStyles FStyle;
    TFontCharset FCharset = DEFAULT_CHARSET;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

class TPen : public TGraphicsObject {
public:
    String ClassName() const override { return "TPen"; }

    void Assign(const TPen& source);
    HPEN Handle() { return static_cast<HPEN>(TGraphicsObject::Handle()); }

    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    int Width() const { return FWidth; }
    void SetWidth(int width);
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle style);

protected:
    HGDIOBJ CreateHandle() const override;

private:
    TColor FColor = clBlack;
    int FWidth = 1;
    TPenStyle FStyle = psSolid;
};

enum TBrushStyle { bsSolid, bsClear };

class TBrush : public TGraphicsObject {
public:
    String ClassName() const override { return "TBrush"; }

    void Assign(const TBrush& source);
    HBRUSH Handle() { return static_cast<HBRUSH>(TGraphicsObject::Handle()); }

    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle style);

protected:
    HGDIOBJ CreateHandle() const override;

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
};
