// The title bar's mouse conventions and the window menu.
#include "caption/VexaCap.h"

#include <windowsx.h>

#include <cstdlib>

namespace {

// The temporary mouse hook, alive only while a minimised window's menu is open: the menu's
// modal loop takes every click, and only the hook sees the second click of a double-click.
// That click comes to the menu's capture as a plain press (the first one was a title-bar
// press), so the platform does not call it a double-click: the hook applies the rule itself.
HHOOK MouseHook = nullptr;
bool DoubleClickSeen = false;
DWORD FirstPressTime = 0;
POINT FirstPressPoint = {};

bool CompletesDoubleClick(const POINT& pt)
{
    const int dx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, dy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    return static_cast<LONG>(GetTickCount() - FirstPressTime) <= static_cast<LONG>(GetDoubleClickTime())
        && std::abs(pt.x - FirstPressPoint.x) <= dx && std::abs(pt.y - FirstPressPoint.y) <= dy;
}

LRESULT CALLBACK MouseHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    const POINT pt = reinterpret_cast<MOUSEHOOKSTRUCT*>(lParam)->pt;
    if (code == HC_ACTION
        && (wParam == WM_LBUTTONDBLCLK || wParam == WM_NCLBUTTONDBLCLK
            || ((wParam == WM_LBUTTONDOWN || wParam == WM_NCLBUTTONDOWN) && CompletesDoubleClick(pt))))
        DoubleClickSeen = true;
    return CallNextHookEx(MouseHook, code, wParam, lParam);
}

// Installs the hook for the window's thread; removed on every way out of the scope.
class TDoubleClickWatch {
public:
    TDoubleClickWatch(HWND window, DWORD firstPressTime, POINT firstPressPoint)
    {
        DoubleClickSeen = false;
        FirstPressTime = firstPressTime;
        FirstPressPoint = firstPressPoint;
        MouseHook = SetWindowsHookExA(WH_MOUSE, &MouseHookProc, GetModuleHandleA(nullptr),
                                      GetWindowThreadProcessId(window, nullptr));
    }
    ~TDoubleClickWatch()
    {
        if (MouseHook) UnhookWindowsHookEx(MouseHook);
        MouseHook = nullptr;
    }
    TDoubleClickWatch(const TDoubleClickWatch&) = delete;
    TDoubleClickWatch& operator=(const TDoubleClickWatch&) = delete;
    bool DoubleClicked() const { return DoubleClickSeen; }
};

POINT WindowPoint(HWND window, LPARAM screenPoint)
{
    RECT wr;
    GetWindowRect(window, &wr);
    return {GET_X_LPARAM(screenPoint) - wr.left, GET_Y_LPARAM(screenPoint) - wr.top};
}

// A top-level window moves in screen coordinates, an MDI child in its parent's client ones.
POINT ToParent(HWND window, POINT p)
{
    if (HWND parent = GetParent(window); parent && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD))
        ScreenToClient(parent, &p);
    return p;
}

}  // namespace

HMENU TVexaCaption::PrepareWindowMenu()
{
    HMENU menu = GetSystemMenu(FHandle, FALSE);
    if (!menu) return nullptr;
    auto usable = [](TVexaCaptionSystemButton* button) { return button && button->Enabled(); };
    const TWindowMenuState s = WindowMenuState(
        IsZoomed(FHandle), Iconic(), IsMDIChild(), FBorderStyle,
        FShownIcons.Contains(biMinimize) && usable(FMinimizeButton),
        FShownIcons.Contains(biMaximize) && usable(FMaximizeButton));
    const struct {
        UINT Command;
        bool Enabled;
    } items[] = {{SC_RESTORE, s.Restore}, {SC_MOVE, s.Move}, {SC_SIZE, s.Size},
                 {SC_MINIMIZE, s.Minimize}, {SC_MAXIMIZE, s.Maximize}};
    for (const auto& item : items) EnableMenuItem(menu, item.Command, MF_BYCOMMAND | (item.Enabled ? MF_ENABLED : MF_GRAYED));
    SetMenuDefaultItem(menu, s.DefaultItem, FALSE);
    return menu;
}

void TVexaCaption::TrackMenuBelowCaption(const RECT& wr)
{
    HMENU menu = PrepareWindowMenu();
    if (!menu) return;
    const int x = wr.left + FSideInset, y0 = wr.top + FTopInset;
    TPMPARAMS params = {sizeof params, {x, y0, x + 1, y0 + FCaptionHeight}};
    TrackPopupMenuEx(menu, TPM_VERTICAL, x, y0 + FCaptionHeight, FHandle, &params);
}

bool TVexaCaption::RemovePendingPresses(bool iconOnly)
{
    bool doubleClick = false;
    for (UINT press : {WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK}) {
        MSG msg;
        while (PeekMessageA(&msg, FHandle, press, press, PM_NOREMOVE)) {
            POINT pt = WindowPoint(FHandle, msg.lParam);
            if (iconOnly && !PtInRect(&FIconRect, pt)) break;
            PeekMessageA(&msg, FHandle, press, press, PM_REMOVE);
            doubleClick = doubleClick || press == WM_NCLBUTTONDBLCLK;
        }
    }
    return doubleClick;
}

TVexaCaptionSystemButton* TVexaCaption::ButtonAt(POINT pt) const
{
    for (TVexaCaptionSystemButton* button : {FCloseButton, FMaximizeButton, FMinimizeButton, FHelpButton})
        if (button && button->Visible() && button->HitTest(pt)) return button;
    return nullptr;
}

void TVexaCaption::WMNCMouse(TMessage& m)
{
    if (m.WParam != HTCAPTION) return CallDefault(m);
    if (m.Msg == WM_NCLBUTTONDOWN || m.Msg == WM_NCRBUTTONDOWN || m.Msg == WM_NCMBUTTONDOWN) FForm->BringToFront();
    RECT wr;
    GetWindowRect(FHandle, &wr);
    const POINT pt = {GET_X_LPARAM(m.LParam) - wr.left, GET_Y_LPARAM(m.LParam) - wr.top};
    if (TVexaCaptionSystemButton* button = ButtonAt(pt)) {
        if (m.Msg == WM_NCRBUTTONUP) FRightClickPending = false;
        button->Perform(m.Msg + (WM_MOUSEMOVE - WM_NCMOUSEMOVE), 0,
                        MAKELPARAM(pt.x - button->FrameLeft(), pt.y - button->FrameTop()));
        return;
    }
    if (Iconic()) {
        if (m.Msg == WM_NCLBUTTONDOWN) IconicPress(pt);
        return;
    }
    bool handled = false;
    switch (m.Msg) {
    case WM_NCLBUTTONDOWN: IconPress(m, pt, wr, handled); break;
    case WM_NCLBUTTONUP: CloseCheck(m, handled); break;
    case WM_NCLBUTTONDBLCLK: DoubleClick(m, pt, wr, handled); break;
    case WM_NCRBUTTONDOWN: RightPress(m, pt, handled); break;
    case WM_NCRBUTTONUP: RightRelease(m, handled); break;
    }
    if (!handled) CallDefault(m);
}

void TVexaCaption::IconPress(TMessage& m, POINT pt, const RECT& wr, bool& handled)
{
    if (PtInRect(&FIconRect, pt)) {
        FMenuTick = GetTickCount();
        TrackMenuBelowCaption(wr);
        // The press on the icon that closed the menu stays queued and must not open it again.
        // When it completes a double-click it closes the window, as the platform's own icon
        // does: its release may never come.
        if (RemovePendingPresses(true)) {
            FMenuTick = 0;
            SendMessageA(FHandle, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        handled = true;
    } else if (IsZoomed(FHandle)) {
        m.WParam = HTNOWHERE;  // a maximised window is not dragged by its title bar
    }
}

void TVexaCaption::CloseCheck(TMessage&, bool& handled)
{
    if (!FMenuTick) return;
    if (static_cast<LONG>(GetTickCount() - FMenuTick) <= static_cast<LONG>(GetDoubleClickTime()))
        SendMessageA(FHandle, WM_SYSCOMMAND, SC_CLOSE, 0);
    FMenuTick = 0;
    handled = true;
}

void TVexaCaption::DoubleClick(TMessage& m, POINT pt, const RECT& wr, bool& handled)
{
    // In the icon cell the second press of a double-click is the icon's, never the title bar's.
    if (PtInRect(&FIconRect, pt)) {
        if (FMenuTick) handled = true;
        else IconPress(m, pt, wr, handled);
        return;
    }
    if (!PtInRect(&FTextRect, pt)) return;
    if (FShownIcons.Contains(biMaximize) && FMaximizeButton->Enabled())
        SendMessageA(FHandle, WM_SYSCOMMAND, IsZoomed(FHandle) ? SC_RESTORE : SC_MAXIMIZE, 0);
    handled = true;
}

void TVexaCaption::RightPress(TMessage&, POINT pt, bool& handled)
{
    if (pt.x >= FButtonsRect.left || IsMDIChild()) return;
    FRightClickPending = true;
    handled = true;
}

void TVexaCaption::RightRelease(TMessage&, bool& handled)
{
    if (!FRightClickPending) return;
    if (HMENU menu = PrepareWindowMenu()) {
        POINT p;
        GetCursorPos(&p);
        TrackPopupMenu(menu, 0, p.x, p.y, 0, FHandle, nullptr);
    }
    FRightClickPending = false;
    handled = true;
}

void TVexaCaption::IconicPress(POINT pt)
{
    SetCapture(FHandle);
    FIconicPressed = true;
    FIconicPressPoint = pt;
    FIconicPressTime = GetMessageTime();
}

// While captured, every move of the mouse comes here; the minimised window follows it.
void TVexaCaption::WMMouseMove(TMessage& m)
{
    if (GetCapture() == FHandle && (FIconicPressed || FIconicMoving)) {
        POINT screen = {GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
        ClientToScreen(FHandle, &screen);
        RECT wr;
        GetWindowRect(FHandle, &wr);
        // The press point is in window coordinates: the move is compared in the same ones.
        const POINT pt = {screen.x - wr.left, screen.y - wr.top};
        if (FIconicPressed && (pt.x != FIconicPressPoint.x || pt.y != FIconicPressPoint.y)) {
            FIconicMoving = true;
            FIconicPressed = false;
            FDragPoint = {FIconicPressPoint.x + wr.left, FIconicPressPoint.y + wr.top};
        }
        if (FIconicMoving && (screen.x != FDragPoint.x || screen.y != FDragPoint.y)) {
            OffsetRect(&wr, screen.x - FDragPoint.x, screen.y - FDragPoint.y);
            FDragPoint = screen;
            const POINT q = ToParent(FHandle, {wr.left, wr.top});
            SetWindowPos(FHandle, nullptr, q.x, q.y, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE);
        }
    }
    CallDefault(m);
}

void TVexaCaption::WMLButtonUp(TMessage& m)
{
    const bool captured = GetCapture() == FHandle;
    if (FIconicMoving && captured) {
        WINDOWPLACEMENT placement = {};
        placement.length = sizeof placement;
        GetWindowPlacement(FHandle, &placement);
        placement.flags = WPF_SETMINPOSITION;
        RECT wr;
        GetWindowRect(FHandle, &wr);
        placement.ptMinPosition = ToParent(FHandle, {wr.left, wr.top});
        SetWindowPlacement(FHandle, &placement);
        FIconicMoving = false;
        ReleaseCapture();
    }
    if (!FIconicPressed || !captured) return CallDefault(m);
    // A click on the minimised window: the capture goes before the menu opens, and no press
    // still queued reaches the window after it.
    FIconicPressed = false;
    ReleaseCapture();
    // A second click already queued completes a double-click: no menu, the window restores.
    if (RemovePendingPresses(false)) {
        SendMessageA(FHandle, WM_SYSCOMMAND, SC_RESTORE, 0);
        return;
    }
    HMENU menu = PrepareWindowMenu();
    if (!menu) return;
    RECT wr;
    GetWindowRect(FHandle, &wr);
    bool doubleClicked;
    {
        TDoubleClickWatch watch(FHandle, FIconicPressTime, {wr.left + FIconicPressPoint.x, wr.top + FIconicPressPoint.y});
        TPMPARAMS params = {sizeof params, wr};
        // Moved to fit the screen, the menu may come over the window it belongs to, where the
        // second click of a double-click would pick an item: in the lower half it opens above.
        MONITORINFO monitor = {};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoA(MonitorFromWindow(FHandle, MONITOR_DEFAULTTONEAREST), &monitor);
        if (wr.bottom > (monitor.rcWork.top + monitor.rcWork.bottom) / 2)
            TrackPopupMenuEx(menu, TPM_VERTICAL | TPM_BOTTOMALIGN, wr.left, wr.top, FHandle, &params);
        else
            TrackPopupMenuEx(menu, TPM_VERTICAL, wr.left, wr.top + 2 * FTopInset + FCaptionHeight, FHandle, &params);
        doubleClicked = watch.DoubleClicked();
    }
    // The press that closed the menu may be left queued: it never reopens it.
    if (RemovePendingPresses(false)) doubleClicked = true;
    if (doubleClicked) SendMessageA(FHandle, WM_SYSCOMMAND, SC_RESTORE, 0);
}

void TVexaCaption::WMRButtonUp(TMessage& m)
{
    FRightClickPending = false;
    CallDefault(m);
}

// A lost capture ends a press or drag of the minimised window: nothing stays armed.
void TVexaCaption::WMCaptureLost(TMessage& m)
{
    FIconicPressed = false;
    FIconicMoving = false;
    CallDefault(m);
}
