// A control with a window of its own, made when first needed. It parents other controls, keeps
// their tab order, paints its graphic children, routes the mouse to them and reflects child
// notifications.
#pragma once

#include <vector>

#include "classlib/Controls.h"

// A notification from a child window, sent back to the child's own control as CN_BASE + message.
const UINT CN_BASE = 0xBC00;
const UINT CN_COMMAND = CN_BASE + WM_COMMAND;
const UINT CN_CTLCOLOREDIT = CN_BASE + WM_CTLCOLOREDIT;
const UINT CN_CTLCOLORBTN = CN_BASE + WM_CTLCOLORBTN;
const UINT CN_CTLCOLORSTATIC = CN_BASE + WM_CTLCOLORSTATIC;

struct TCreateParams {
    String WinClassName;  // a platform class such as "BUTTON"; empty for a class of our own
    String Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = nullptr;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;
    String ClassName() const override { return "TWinControl"; }

    HWND Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    void HandleNeeded() { Handle(); }

    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* Controls(int index) const { return FControls.at(index); }

    // Position among the parent's windowed children. While loading, values are collected and
    // put into effect by Loaded, so they may arrive in any order.
    int TabOrder() const;
    void SetTabOrder(int value);
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool value);

    bool Focused() const;
    bool CanFocus() const;
    void SetFocus();
    // The tab stop after (or before) the window `current` among the controls inside this one,
    // in tab order and round the end; the first one when `current` is none of them.
    TWinControl* FindNextControl(HWND current, bool forward);
    // Moves the focus from where it is to the next tab stop: what Tab and Shift+Tab do.
    bool SelectNext(bool forward);

    void SetParent(TWinControl* AParent) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void ChangeScale(int M, int D) override;
    RECT ClientRect() const override;
    void Invalidate() override;
    void InvalidateRect(const RECT& rect);
    void Realign();
    bool MouseCapture() const override;
    void SetMouseCapture(bool value) override;
    void WndProc(TMessage& Message) override;
    void Loaded() override;

protected:
    // Scales the children, then lays the aligned ones out again in the scaled client area.
    void ScaleControls(int M, int D);
    virtual void CreateParams(TCreateParams& Params);
    // Makes this control's own window; a descendant sets up the new window after calling it.
    virtual void CreateWnd();
    // Destroys this control's own window; the windows of its child controls are gone by then.
    virtual void DestroyWnd();
    void CreateHandle();
    void DestroyHandle();
    void DefaultHandler(TMessage& Message) override;
    String GetText() const override;
    void TextChanged() override;
    void FontChanged() override;
    void VisibleChanged() override;
    void EnabledChanged() override;

    // Paints the window's own face; graphic children are painted after it.
    virtual void PaintWindow(HDC) {}
    // A class of our own erases with Color before painting.
    virtual void EraseBackground(HDC dc);
    virtual void KeyDown(WORD& /*Key*/, TShiftState) {}
    virtual void KeyUp(WORD& /*Key*/, TShiftState) {}
    virtual void KeyPress(char& /*Key*/) {}
    // True when the wheel was used; otherwise the platform passes it to the parent.
    virtual bool MouseWheel(TShiftState, int /*WheelDelta*/, POINT /*MousePos*/) { return false; }
    // The window's own vertical scroll bar (WS_VSCROLL): a SB_ code and, for the thumb, its position.
    virtual void VScroll(int /*ScrollCode*/, int /*Pos*/) {}
    virtual void DoEnter() {}
    virtual void DoExit() {}
    // After the window's size changed and its aligned children were placed.
    virtual void Resize() {}

private:
    friend class TControl;
    static LRESULT CALLBACK StdWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    void SetCaptureControl(TControl* control);
    void ApplyZOrder();
    void AddTabStops(std::vector<TWinControl*>& list);
    TControl* GraphicControlAt(int x, int y) const;
    void UpdateBoundsFromWindow();

    void WMPaint(TMessage& m);
    void WMEraseBkgnd(TMessage& m);
    void WMMouse(TMessage& m);
    void WMReflect(TMessage& m);
    void CNCtlColor(TMessage& m);
    void WMKeyDown(TMessage& m);
    void WMKeyUp(TMessage& m);
    void WMChar(TMessage& m);
    void WMMouseWheel(TMessage& m);
    void WMVScroll(TMessage& m);
    void WMSetFocus(TMessage& m);
    void WMKillFocus(TMessage& m);
    void WMSize(TMessage& m);
    void WMMove(TMessage& m);
    void WMCaptureChanged(TMessage& m);
    void WMNCDestroy(TMessage& m);

    HWND FHandle = nullptr;
    WNDPROC FDefWndProc = nullptr;
    bool FOwnClass = false;
    std::vector<TControl*> FControls;
    std::vector<TWinControl*> FTabList;
    int FLoadedTabOrder = -1;
    bool FTabStop = false;
    bool FAligning = false;
    TControl* FCaptureControl = nullptr;
    TBrush FBrush;
};
