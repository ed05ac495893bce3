// The caption painter: a component dropped on a form that takes over the form's title bar. It
// removes WS_SYSMENU (so the platform draws no icon or buttons and reports the whole title bar
// as HTCAPTION), paints the bar itself as a colour gradient with the icon, the texts and its
// own system buttons, and provides the window menu and the title bar's mouse conventions.
#pragma once

#include <windows.h>

#include <memory>

#include "caption/CaptionLayout.h"
#include "caption/IconCopy.h"
#include "classlib/Forms.h"
#include "classlib/ObjectWndProc.h"
#include "classlib/SpeedButton.h"

class TVexaCaption;

// One of the title bar's buttons. It has no place in the form's client area (its Left, Top,
// Width and Height stay 0): it is drawn and hit only in the title bar, at its frame rectangle.
class TVexaCaptionSystemButton : public TSpeedButton {
public:
    // `AOwner` is the caption component.
    explicit TVexaCaptionSystemButton(TComponent* AOwner);
    String ClassName() const override { return "TVexaCaptionSystemButton"; }

    TCaptionButtonKind Kind() const { return FKind; }
    void SetKind(TCaptionButtonKind value);
    // In window coordinates of the form's window; set without repainting.
    void SetFrameLeft(int value) { FFrameLeft = value; }
    void SetFrameTop(int value) { FFrameTop = value; }
    void SetFrameWidth(int value) { FFrameWidth = value; }
    void SetFrameHeight(int value) { FFrameHeight = value; }
    int FrameLeft() const { return FFrameLeft; }
    int FrameTop() const { return FFrameTop; }
    RECT FrameRect() const { return {FFrameLeft, FFrameTop, FFrameLeft + FFrameWidth, FFrameTop + FFrameHeight}; }
    // Drawn pushed.
    bool IsDown() const { return FDown; }

    // Draws the glyph into `dc`, whose origin is the form window's top-left corner.
    void PaintTo(HDC dc);
    // Whether a point in window coordinates hits the button.
    bool HitTest(POINT pt) const;
    // Paints straight into the title bar.
    void Repaint() override;
    // The click: the window command of this button's kind.
    virtual void PerformCommand(TObject* Sender);

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseCaptureLost() override;
    void Paint() override;

private:
    bool CursorOver() const;

    TForm* FForm = nullptr;
    bool FDown = false;
    bool FTracking = false;
    TCaptionButtonKind FKind = cbClose;
    int FFrameLeft = 0;
    int FFrameTop = 0;
    int FFrameWidth = 0;
    int FFrameHeight = 0;
};

class TVexaCaption : public TComponent {
public:
    // Raises "The VexaCaption's owner must be a Form!" unless the owner is a form.
    explicit TVexaCaption(TComponent* AOwner);
    ~TVexaCaption() override;
    String ClassName() const override { return "TVexaCaption"; }
    static const TPropList& Published();
    void Loaded() override;

    TColor ActiveBeginColor() const { return FActiveBeginColor; }
    void SetActiveBeginColor(TColor value) { Store(FActiveBeginColor, value); }
    TColor ActiveEndColor() const { return FActiveEndColor; }
    void SetActiveEndColor(TColor value) { Store(FActiveEndColor, value); }
    TColor ActiveFontColor() const { return FActiveFontColor; }
    void SetActiveFontColor(TColor value) { Store(FActiveFontColor, value); }
    TColor InactiveBeginColor() const { return FInactiveBeginColor; }
    void SetInactiveBeginColor(TColor value) { Store(FInactiveBeginColor, value); }
    TColor InactiveEndColor() const { return FInactiveEndColor; }
    void SetInactiveEndColor(TColor value) { Store(FInactiveEndColor, value); }
    TColor InactiveFontColor() const { return FInactiveFontColor; }
    void SetInactiveFontColor(TColor value) { Store(FInactiveFontColor, value); }
    const String& ApplicationName() const { return FApplicationName; }
    void SetApplicationName(const String& value) { Store(FApplicationName, value); }
    // A stored description writes the fonts' attributes in place; every change repaints.
    TFont* ApplicationNameFont() { return &FApplicationNameFont; }
    void SetApplicationNameFont(const TFont* value) { FApplicationNameFont.Assign(*value); }
    TFont* CaptionFont() { return &FCaptionFont; }
    void SetCaptionFont(const TFont* value) { FCaptionFont.Assign(*value); }
    int32_t NumColors() const { return FNumColors; }
    void SetNumColors(int32_t value) { Store(FNumColors, value); }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value) { Store(FAutoSize, value); }

    TForm* Form() const { return FForm; }
    // Whether the title bar is drawn in the active colours.
    bool IsActive() const;
    // Asks the platform to recompute the frame and repaint it (one WM_NCPAINT).
    void FrameChanged();
    // The layout from the window's rectangle and state and the live metrics; places the buttons.
    void UpdateLayout();
    // Composes the title bar off screen and copies it to the window at once.
    void PaintCaption(bool Active);
    // The window menu with its items enabled for the window's state; null when it has none.
    HMENU PrepareWindowMenu();

    const RECT& CaptionRect() const { return FCaptionRect; }
    const RECT& IconRect() const { return FIconRect; }
    const RECT& ButtonsRect() const { return FButtonsRect; }
    const RECT& TextRect() const { return FTextRect; }
    TBorderIcons ShownIcons() const { return FShownIcons; }
    // Null once the window is destroyed.
    TVexaCaptionSystemButton* Button(TCaptionButtonKind kind) const;
    // A title-bar press or drag on the minimised window is under way.
    bool IconicPressed() const { return FIconicPressed; }
    bool IconicMoving() const { return FIconicMoving; }

protected:
    // The owner window's procedure, in front of the form's own.
    virtual void WndProc(TMessage& Message);
    void CallDefault(TMessage& Message) { FHook.CallPrevious(Message); }

private:
    // A property write: a new value is stored and repaints the frame, an equal one does nothing.
    template <class T>
    void Store(T& field, const T& value)
    {
        if (field == value) return;
        field = value;
        FrameChanged();
    }
    void RestoreSystemMenuStyle();
    void RemoveSystemMenuStyle();
    void SetSystemMenuStyle(bool on);
    void FontChanged(TObject*);
    void DestroyButtons();
    TVexaCaptionSystemButton*& ButtonField(TCaptionButtonKind kind);
    void PlaceButtons(const TCaptionLayout& layout, const TCaptionMetrics& metrics);
    TVexaCaptionSystemButton* ButtonAt(POINT pt) const;
    bool Iconic() const { return IsIconic(FHandle) != 0; }
    bool IsMDIChild() const { return FForm->FormStyle() == fsMDIChild; }

    void PaintGradient(HDC DC, bool Active);
    void PaintIcon(HDC DC);
    void PaintTexts(HDC DC, bool Active);

    // Opens the window menu below the title bar's left end, keeping the bar uncovered.
    void TrackMenuBelowCaption(const RECT& wr);
    // Drops presses and double-clicks of the title bar still queued, in the icon cell or
    // anywhere; true when a double-click was among them.
    bool RemovePendingPresses(bool iconOnly);
    void IconPress(TMessage& m, POINT pt, const RECT& wr, bool& handled);
    void CloseCheck(TMessage& m, bool& handled);
    void DoubleClick(TMessage& m, POINT pt, const RECT& wr, bool& handled);
    void RightPress(TMessage& m, POINT pt, bool& handled);
    void RightRelease(TMessage& m, bool& handled);
    void IconicPress(POINT pt);

    void WMDestroy(TMessage& m);
    void WMActivate(TMessage& m);
    void WMNCPaint(TMessage& m);
    void WMNCActivate(TMessage& m);
    void WMNCMouse(TMessage& m);
    HWND CommandTarget(POINT cursor) const;
    void WMCommand(TMessage& m);
    void WMSysCommand(TMessage& m);
    void WMFrameText(TMessage& m);
    void WMSetIcon(TMessage& m);
    void WMMouseMove(TMessage& m);
    void WMLButtonUp(TMessage& m);
    void WMRButtonUp(TMessage& m);
    void WMCaptureLost(TMessage& m);

    LONG FSavedStyle = 0;
    TBorderIcons FBorderIcons;
    TForm* FForm = nullptr;
    HWND FHandle = nullptr;
    TObjectWndProc FHook;
    TColor FActiveBeginColor = clNavy;
    TColor FActiveEndColor = clBlue;
    TColor FActiveFontColor = clWhite;
    TColor FInactiveBeginColor = clGray;
    TColor FInactiveEndColor = clSilver;
    TColor FInactiveFontColor = clSilver;
    String FApplicationName;
    TFont FApplicationNameFont;
    TFont FCaptionFont;
    TIconCopy FIconCopy;
    bool FAutoSize = false;
    int32_t FNumColors = 64;
    TVexaCaptionSystemButton* FCloseButton = nullptr;
    TVexaCaptionSystemButton* FMinimizeButton = nullptr;
    TVexaCaptionSystemButton* FMaximizeButton = nullptr;
    TVexaCaptionSystemButton* FHelpButton = nullptr;
    RECT FCaptionRect{};
    RECT FIconRect{};
    RECT FButtonsRect{};
    RECT FTextRect{};
    TFormBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FShownIcons;
    int FTopInset = 0;
    int FSideInset = 0;
    int FCaptionHeight = 0;
    bool FRightClickPending = false;
    DWORD FMenuTick = 0;
    bool FIconicPressed = false;
    bool FIconicMoving = false;
    POINT FIconicPressPoint{};
    DWORD FIconicPressTime = 0;  // when that press came: the first click of a double-click
    POINT FDragPoint{};
};

// Makes TVexaCaption known to stored descriptions.
void RegisterCaptionComponents();
