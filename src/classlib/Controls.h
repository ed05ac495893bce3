// Controls: anything with a place on a parent window. TControl holds position, visibility,
// font and mouse handling; TGraphicControl has no window and is painted and hit by its parent.
#pragma once

#include <windows.h>

#include "classlib/Canvas.h"
#include "classlib/Classes.h"
#include "classlib/Graphics.h"
#include "classlib/UtilWindow.h"

class TWinControl;

enum TAlign { alNone, alTop, alClient, alBottom };
class TIdentMap;
extern const TIdentMap AlignNames;  // for published TAlign properties
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateFlag>;
// A mouse cursor by number, as stored with a control.
using TCursor = int16_t;
const TCursor crDefault = 0;
using THelpContext = int32_t;

// The shift state of a mouse message's key flags, with Alt from the keyboard.
TShiftState MouseShiftState(WPARAM keyFlags);
// The shift state of the keyboard now.
TShiftState KeyboardShiftState();

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;
    String ClassName() const override { return "TControl"; }
    static const TPropList& Published();  // Name, Tag, Left, Top, Width, Height, Cursor, Hint, HelpContext

    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* AParent);
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* AParent) override;

    int Left() const { return FLeft; }
    void SetLeft(int value) { SetBounds(value, FTop, FWidth, FHeight); }
    int Top() const { return FTop; }
    void SetTop(int value) { SetBounds(FLeft, value, FWidth, FHeight); }
    int Width() const { return FWidth; }
    void SetWidth(int value) { SetBounds(FLeft, FTop, value, FHeight); }
    int Height() const { return FHeight; }
    void SetHeight(int value) { SetBounds(FLeft, FTop, FWidth, value); }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    RECT BoundsRect() const { return {FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
    virtual RECT ClientRect() const { return {0, 0, FWidth, FHeight}; }
    int ClientWidth() const { RECT r = ClientRect(); return r.right - r.left; }
    int ClientHeight() const { RECT r = ClientRect(); return r.bottom - r.top; }

    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);

    // Kept and stored with the control; nothing in the program acts on them.
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value) { FCursor = value; }
    const String& Hint() const { return FHint; }
    void SetHint(const String& value) { FHint = value; }
    THelpContext HelpContext() const { return FHelpContext; }
    void SetHelpContext(THelpContext value) { FHelpContext = value; }
    // A flag that a control's stored description carries when its class sets it.
    bool IsControl() const { return FIsControl; }
    void SetIsControl(bool value) { FIsControl = value; }

    // What a screen reader calls a control that paints itself; not stored.
    const String& AccessibleName() const { return FAccessibleName; }
    void SetAccessibleName(const String& value) { FAccessibleName = value; }

    // The control's own font; while ParentFont holds it follows the parent's.
    TFont* Font() { return &FFont; }
    void SetFont(const TFont* font) { FFont.Assign(*font); }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool value);

    // Multiplies position and size by M/D, each edge rounded on its own so that edges that met
    // still meet; the control's own font follows (a parent's reaches its children by itself).
    virtual void ChangeScale(int M, int D);

    // Asks for a repaint later.
    virtual void Invalidate();
    // Makes the control handle one message now and returns its result.
    LRESULT Perform(UINT Msg, WPARAM WParam, LPARAM LParam);
    // Every message of the control passes here; a descendant handles its own and passes the rest on.
    virtual void WndProc(TMessage& Message);

    // A control holding the capture gets every mouse message of its window.
    virtual bool MouseCapture() const;
    virtual void SetMouseCapture(bool value);

    TNotifyEvent OnClick;

protected:
    // What the control does with a message nobody handled.
    virtual void DefaultHandler(TMessage& Message) { Message.Result = 0; }
    virtual void Click();
    virtual void MouseDown(TMouseButton, TShiftState, int /*X*/, int /*Y*/) {}
    virtual void MouseMove(TShiftState, int /*X*/, int /*Y*/) {}
    virtual void MouseUp(TMouseButton, TShiftState, int /*X*/, int /*Y*/) {}
    // The capture this control held was taken away before the release (another window took it,
    // a menu or a mode was cancelled): no release follows.
    virtual void MouseCaptureLost() {}

    // The text behind Caption and Text.
    virtual String GetText() const { return FText; }
    void SetText(const String& text);

    // Told after the attribute changed.
    virtual void TextChanged() { Invalidate(); }
    virtual void FontChanged() { Invalidate(); }
    virtual void VisibleChanged();
    virtual void EnabledChanged() { Invalidate(); }
    virtual void ColorChanged() { Invalidate(); }

    // A left press takes the mouse capture until the release.
    bool FCaptureMouse = false;
    String FText;
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;

private:
    friend class TWinControl;
    void ParentFontChanged();
    void FontChange(TObject*);
    void WMButtonDown(TMessage& m, TMouseButton button, TShiftState extra);
    void WMButtonUp(TMessage& m, TMouseButton button);
    void WMMouseMove(TMessage& m);

    TWinControl* FParent = nullptr;
    bool FVisible = true;
    bool FEnabled = true;
    TAlign FAlign = alNone;
    TColor FColor = clBtnFace;
    TFont FFont;
    bool FParentFont = true;
    TCursor FCursor = crDefault;
    String FHint;
    String FAccessibleName;
    THelpContext FHelpContext = 0;
    bool FIsControl = false;
    bool FFollowingParent = false;
};

class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* AOwner);
    String ClassName() const override { return "TGraphicControl"; }

    TCanvas* Canvas() { return &FCanvas; }
    void Invalidate() override;
    // Paints now on the parent's window, clipped to the control.
    virtual void Repaint();
    // Paints on `dc`, whose origin is the control's top-left corner.
    void PaintOn(HDC dc);

protected:
    virtual void Paint() {}

private:
    TCanvas FCanvas;
};
