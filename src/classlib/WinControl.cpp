#include "classlib/WinControl.h"

#include <windowsx.h>

#include <algorithm>
#include <utility>

#include "classlib/Application.h"
#include "classlib/DeviceContexts.h"

namespace {

// The control whose window of our own class is being created: its first message binds them.
TWinControl* CreatingControl = nullptr;

void RegisterOwnClass(const String& name, WNDPROC proc)
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA existing;
    if (GetClassInfoA(instance, name.c_str(), &existing)) return;
    WNDCLASSA wc = {};
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    wc.lpszClassName = name.c_str();
    if (!RegisterClassA(&wc)) throw EOutOfResources("Error creating window class");
}

}  // namespace

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner)
{
}

TWinControl::~TWinControl()
{
    Destroying();
    DestroyHandle();
    // Children belong to their owner; here they only lose their parent.
    while (!FControls.empty()) FControls.back()->SetParent(nullptr);
}

HWND TWinControl::Handle()
{
    if (!FHandle) {
        if (Parent()) Parent()->HandleNeeded();  // makes the windows of all its children, ours too
        if (!FHandle) CreateHandle();
    }
    return FHandle;
}

void TWinControl::CreateParams(TCreateParams& p)
{
    p.Caption = FText;
    p.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    if (Visible()) p.Style |= WS_VISIBLE;
    if (!Enabled()) p.Style |= WS_DISABLED;
    if (FTabStop) p.Style |= WS_TABSTOP;
    p.X = FLeft;
    p.Y = FTop;
    p.Width = FWidth;
    p.Height = FHeight;
    p.WndParent = Parent() ? Parent()->FHandle : nullptr;
}

void TWinControl::CreateHandle()
{
    CreateWnd();
    for (TControl* c : FControls)
        if (auto* w = dynamic_cast<TWinControl*>(c))
            if (!w->FHandle) w->CreateHandle();
    ApplyZOrder();
}

void TWinControl::CreateWnd()
{
    TCreateParams p;
    CreateParams(p);
    FOwnClass = p.WinClassName.empty();
    String className = FOwnClass ? ClassName() : p.WinClassName;
    if (FOwnClass) RegisterOwnClass(className, &StdWndProc);
    FDefWndProc = FOwnClass ? &DefWindowProcA : nullptr;
    CreatingControl = FOwnClass ? this : nullptr;
    HWND handle = CreateWindowExA(p.ExStyle, className.c_str(), p.Caption.c_str(), p.Style, p.X, p.Y, p.Width,
                                  p.Height, p.WndParent, nullptr, GetModuleHandleA(nullptr), nullptr);
    CreatingControl = nullptr;
    if (!handle) throw EOutOfResources("Error creating window");
    if (!FOwnClass) {
        FHandle = handle;
        SetWindowLongPtrA(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        FDefWndProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StdWndProc)));
    }
    SendMessageA(handle, WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), FALSE);
}

void TWinControl::DestroyHandle()
{
    if (!FHandle) return;
    for (TControl* c : FControls)
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->DestroyHandle();
    FText = GetText();
    DestroyWnd();
    FHandle = nullptr;
}

void TWinControl::DestroyWnd()
{
    DestroyWindow(FHandle);
}

LRESULT CALLBACK TWinControl::StdWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<TWinControl*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!self && CreatingControl) {
        self = std::exchange(CreatingControl, nullptr);
        self->FHandle = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    if (!self) return DefWindowProcA(hwnd, msg, wParam, lParam);
    TMessage message{msg, wParam, lParam, 0};
    try {
        self->WndProc(message);
    } catch (...) {
        Application->HandleException(self);
    }
    return message.Result;
}

void TWinControl::DefaultHandler(TMessage& m)
{
    m.Result = FHandle && FDefWndProc ? CallWindowProcA(FDefWndProc, FHandle, m.Msg, m.WParam, m.LParam) : 0;
}

void TWinControl::WndProc(TMessage& m)
{
    switch (m.Msg) {
    case WM_PAINT: return WMPaint(m);
    case WM_ERASEBKGND: return WMEraseBkgnd(m);
    case WM_COMMAND: return WMReflect(m);
    case WM_CTLCOLOREDIT: return WMReflect(m);
    case WM_CTLCOLORBTN: return WMReflect(m);
    case WM_CTLCOLORSTATIC: return WMReflect(m);
    case CN_CTLCOLOREDIT: return CNCtlColor(m);
    case CN_CTLCOLORBTN: return CNCtlColor(m);
    case CN_CTLCOLORSTATIC: return CNCtlColor(m);
    case WM_MOUSEMOVE: return WMMouse(m);
    case WM_LBUTTONDOWN: return WMMouse(m);
    case WM_LBUTTONUP: return WMMouse(m);
    case WM_LBUTTONDBLCLK: return WMMouse(m);
    case WM_RBUTTONDOWN: return WMMouse(m);
    case WM_RBUTTONUP: return WMMouse(m);
    case WM_RBUTTONDBLCLK: return WMMouse(m);
    case WM_MBUTTONDOWN: return WMMouse(m);
    case WM_MBUTTONUP: return WMMouse(m);
    case WM_MBUTTONDBLCLK: return WMMouse(m);
    case WM_MOUSEWHEEL: return WMMouseWheel(m);
    case WM_VSCROLL: return WMVScroll(m);
    case WM_KEYDOWN: return WMKeyDown(m);
    case WM_KEYUP: return WMKeyUp(m);
    case WM_CHAR: return WMChar(m);
    case WM_SETFOCUS: return WMSetFocus(m);
    case WM_KILLFOCUS: return WMKillFocus(m);
    case WM_SIZE: return WMSize(m);
    case WM_MOVE: return WMMove(m);
    case WM_CAPTURECHANGED: return WMCaptureChanged(m);
    case WM_NCDESTROY: return WMNCDestroy(m);
    default: return TControl::WndProc(m);
    }
}

void TWinControl::WMPaint(TMessage& m)
{
    if (!FOwnClass) return DefaultHandler(m);
    TPaintDC dc(FHandle);
    PaintWindow(dc.Handle());
    for (TControl* c : FControls) {
        auto* g = dynamic_cast<TGraphicControl*>(c);
        RECT bounds = c->BoundsRect(), common;
        if (!g || !g->Visible() || !IntersectRect(&common, &bounds, &dc.UpdateRect())) continue;
        TSavedDC saved(dc.Handle());
        IntersectClipRect(dc.Handle(), bounds.left, bounds.top, bounds.right, bounds.bottom);
        OffsetViewportOrgEx(dc.Handle(), bounds.left, bounds.top, nullptr);
        g->PaintOn(dc.Handle());
    }
}

void TWinControl::WMEraseBkgnd(TMessage& m)
{
    if (!FOwnClass) return DefaultHandler(m);
    EraseBackground(reinterpret_cast<HDC>(m.WParam));
    m.Result = 1;
}

void TWinControl::EraseBackground(HDC dc)
{
    FBrush.SetColor(Color());
    RECT r;
    GetClientRect(FHandle, &r);
    FillRect(dc, &r, FBrush.Handle());
}

void TWinControl::WMReflect(TMessage& m)
{
    HWND child = reinterpret_cast<HWND>(m.LParam);
    for (TControl* c : FControls) {
        auto* w = dynamic_cast<TWinControl*>(c);
        if (child && w && w->FHandle == child) {
            m.Result = w->Perform(CN_BASE + m.Msg, m.WParam, m.LParam);
            return;
        }
    }
    DefaultHandler(m);
}

void TWinControl::CNCtlColor(TMessage& m)
{
    HDC dc = reinterpret_cast<HDC>(m.WParam);
    SetTextColor(dc, ColorToRGB(Font()->Color()));
    SetBkColor(dc, ColorToRGB(Color()));
    FBrush.SetColor(Color());
    m.Result = reinterpret_cast<LRESULT>(FBrush.Handle());
}

void TWinControl::WMMouse(TMessage& m)
{
    int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
    TControl* target = FCaptureControl ? FCaptureControl : GraphicControlAt(x, y);
    if (!target) return TControl::WndProc(m);
    m.Result = target->Perform(m.Msg, m.WParam, MAKELPARAM(x - target->Left(), y - target->Top()));
}

TControl* TWinControl::GraphicControlAt(int x, int y) const
{
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
        TControl* c = *it;
        RECT bounds = c->BoundsRect();
        if (dynamic_cast<TGraphicControl*>(c) && c->Visible() && c->Enabled() && PtInRect(&bounds, {x, y}))
            return c;
    }
    return nullptr;
}

void TWinControl::WMMouseWheel(TMessage& m)
{
    POINT p = {GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
    if (!MouseWheel(MouseShiftState(GET_KEYSTATE_WPARAM(m.WParam)), GET_WHEEL_DELTA_WPARAM(m.WParam), p))
        DefaultHandler(m);
}

void TWinControl::WMVScroll(TMessage& m)
{
    if (m.LParam) return WMReflect(m);
    VScroll(LOWORD(m.WParam), HIWORD(m.WParam));
}

void TWinControl::WMKeyDown(TMessage& m)
{
    WORD key = static_cast<WORD>(m.WParam);
    KeyDown(key, KeyboardShiftState());
    if (!key) return;
    m.WParam = key;
    DefaultHandler(m);
}

void TWinControl::WMKeyUp(TMessage& m)
{
    WORD key = static_cast<WORD>(m.WParam);
    KeyUp(key, KeyboardShiftState());
    if (!key) return;
    m.WParam = key;
    DefaultHandler(m);
}

void TWinControl::WMChar(TMessage& m)
{
    char key = static_cast<char>(m.WParam);
    KeyPress(key);
    if (!key) return;
    m.WParam = static_cast<unsigned char>(key);
    DefaultHandler(m);
}

void TWinControl::WMSetFocus(TMessage& m)
{
    DefaultHandler(m);
    DoEnter();
}

void TWinControl::WMKillFocus(TMessage& m)
{
    DefaultHandler(m);
    DoExit();
}

void TWinControl::WMSize(TMessage& m)
{
    DefaultHandler(m);
    if (m.WParam == SIZE_MINIMIZED) return;
    UpdateBoundsFromWindow();
    Realign();
    Resize();
}

void TWinControl::WMMove(TMessage& m)
{
    DefaultHandler(m);
    if (!IsIconic(FHandle)) UpdateBoundsFromWindow();
}

void TWinControl::UpdateBoundsFromWindow()
{
    RECT r;
    GetWindowRect(FHandle, &r);
    if (GetWindowLongA(FHandle, GWL_STYLE) & WS_CHILD)
        MapWindowPoints(HWND_DESKTOP, GetParent(FHandle), reinterpret_cast<POINT*>(&r), 2);
    FLeft = r.left;
    FTop = r.top;
    FWidth = r.right - r.left;
    FHeight = r.bottom - r.top;
}

void TWinControl::WMCaptureChanged(TMessage& m)
{
    if (reinterpret_cast<HWND>(m.LParam) != FHandle)
        if (TControl* lost = std::exchange(FCaptureControl, nullptr)) lost->MouseCaptureLost();
    DefaultHandler(m);
}

void TWinControl::WMNCDestroy(TMessage& m)
{
    DefaultHandler(m);
    SetWindowLongPtrA(FHandle, GWLP_USERDATA, 0);
    if (!FOwnClass) SetWindowLongPtrA(FHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FDefWndProc));
    FHandle = nullptr;
    FCaptureControl = nullptr;
}

void TWinControl::SetParent(TWinControl* AParent)
{
    if (AParent == Parent()) return;
    if (FHandle && !(AParent && AParent->FHandle)) DestroyHandle();
    TControl::SetParent(AParent);
}

void TWinControl::InsertControl(TControl* control)
{
    FControls.push_back(control);
    control->FParent = this;
    control->ParentFontChanged();
    if (auto* w = dynamic_cast<TWinControl*>(control)) {
        FTabList.push_back(w);
        if (FHandle) {
            if (w->FHandle) ::SetParent(w->FHandle, FHandle);
            else w->CreateHandle();
            ApplyZOrder();
        }
    }
    if (control->Align() != alNone) Realign();
    control->Invalidate();
}

void TWinControl::RemoveControl(TControl* control)
{
    if (FCaptureControl == control) SetCaptureControl(nullptr);
    InvalidateRect(control->BoundsRect());  // also for a control half destroyed
    FControls.erase(std::remove(FControls.begin(), FControls.end(), control), FControls.end());
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), control), FTabList.end());
    control->FParent = nullptr;
    if (control->Align() != alNone) Realign();
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    if (FHandle) SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    else Realign();
    if (Parent() && Align() != alNone) Parent()->Realign();
}

void TWinControl::ChangeScale(int M, int D)
{
    TControl::ChangeScale(M, D);
    ScaleControls(M, D);
}

void TWinControl::ScaleControls(int M, int D)
{
    const std::vector<TControl*> controls = FControls;
    for (TControl* c : controls) c->ChangeScale(M, D);
    Realign();
}

RECT TWinControl::ClientRect() const
{
    if (!FHandle) return TControl::ClientRect();
    RECT r;
    GetClientRect(FHandle, &r);
    return r;
}

void TWinControl::Realign()
{
    if (FAligning) return;
    FAligning = true;
    RECT r = ClientRect();
    for (TControl* c : FControls)
        if (c->Visible() && c->Align() == alTop) {
            c->SetBounds(r.left, r.top, r.right - r.left, c->Height());
            r.top += c->Height();
        }
    for (TControl* c : FControls)
        if (c->Visible() && c->Align() == alBottom) {
            r.bottom -= c->Height();
            c->SetBounds(r.left, r.bottom, r.right - r.left, c->Height());
        }
    for (TControl* c : FControls)
        if (c->Visible() && c->Align() == alClient)
            c->SetBounds(r.left, r.top, r.right - r.left, std::max(0L, r.bottom - r.top));
    FAligning = false;
}

void TWinControl::Invalidate()
{
    if (FHandle) ::InvalidateRect(FHandle, nullptr, TRUE);
}

void TWinControl::InvalidateRect(const RECT& rect)
{
    if (FHandle) ::InvalidateRect(FHandle, &rect, TRUE);
}

String TWinControl::GetText() const
{
    if (!FHandle) return FText;
    String text(GetWindowTextLengthA(FHandle), '\0');
    if (!text.empty()) text.resize(GetWindowTextA(FHandle, &text[0], static_cast<int>(text.size()) + 1));
    return text;
}

void TWinControl::TextChanged()
{
    if (!FHandle) return;
    SetWindowTextA(FHandle, FText.c_str());
    if (FOwnClass) Invalidate();
}

void TWinControl::FontChanged()
{
    if (FHandle) SendMessageA(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), TRUE);
    Invalidate();
    for (TControl* c : FControls) c->ParentFontChanged();
}

void TWinControl::VisibleChanged()
{
    if (FHandle)
        SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE
                         | (Visible() ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    if (Parent() && Align() != alNone) Parent()->Realign();
}

void TWinControl::EnabledChanged()
{
    if (FHandle) EnableWindow(FHandle, Enabled());
}

bool TWinControl::MouseCapture() const
{
    return FHandle && GetCapture() == FHandle;
}

void TWinControl::SetMouseCapture(bool value)
{
    if (value) SetCapture(Handle());
    else if (MouseCapture()) ReleaseCapture();
}

void TWinControl::SetCaptureControl(TControl* control)
{
    FCaptureControl = control;
    if (control) SetCapture(Handle());
    else if (FHandle && GetCapture() == FHandle) ReleaseCapture();
}

int TWinControl::TabOrder() const
{
    if (FLoadedTabOrder >= 0 || !Parent()) return FLoadedTabOrder;
    const auto& list = Parent()->FTabList;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::SetTabOrder(int value)
{
    if (IsLoading()) {
        FLoadedTabOrder = value;
        return;
    }
    if (!Parent() || value < 0) return;
    auto& list = Parent()->FTabList;
    list.erase(std::find(list.begin(), list.end(), this));
    list.insert(list.begin() + std::min<size_t>(value, list.size()), this);
}

void TWinControl::Loaded()
{
    TControl::Loaded();
    if (FLoadedTabOrder < 0 || !Parent()) return;
    // Every sibling has its stored place by now. Each takes its own, as a description written
    // from a live form holds every place once; siblings without one (a control that stores no
    // tab order), or whose place is taken or out of range, fill the free places in their order.
    auto& list = Parent()->FTabList;
    std::vector<TWinControl*> placed(list.size(), nullptr);
    std::vector<TWinControl*> unplaced;
    for (TWinControl* w : list) {
        const int place = w->FLoadedTabOrder;
        w->FLoadedTabOrder = -1;
        if (place >= 0 && place < static_cast<int>(placed.size()) && !placed[place]) placed[place] = w;
        else unplaced.push_back(w);
    }
    auto next = unplaced.begin();
    for (TWinControl*& slot : placed)
        if (!slot) slot = *next++;
    list = placed;
}

// Overlapping siblings: the later one lies on top, as it was placed on the others.
void TWinControl::ApplyZOrder()
{
    HWND below = HWND_TOP;
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
        auto* w = dynamic_cast<TWinControl*>(*it);
        if (!w || !w->FHandle) continue;
        SetWindowPos(w->FHandle, below, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        below = w->FHandle;
    }
}

void TWinControl::AddTabStops(std::vector<TWinControl*>& list)
{
    for (TWinControl* w : FTabList) {
        if (w->FTabStop && w->FHandle && w->CanFocus()) list.push_back(w);
        w->AddTabStops(list);
    }
}

TWinControl* TWinControl::FindNextControl(HWND current, bool forward)
{
    std::vector<TWinControl*> stops;
    AddTabStops(stops);
    if (stops.empty()) return nullptr;
    if (!forward) std::reverse(stops.begin(), stops.end());
    for (size_t i = 0; i < stops.size(); ++i)
        if (current && (stops[i]->FHandle == current || IsChild(stops[i]->FHandle, current)))
            return stops[(i + 1) % stops.size()];
    return stops.front();
}

bool TWinControl::SelectNext(bool forward)
{
    TWinControl* next = FindNextControl(GetFocus(), forward);
    if (!next) return false;
    next->SetFocus();
    // An edit field reached by Tab shows all its text selected, ready to be typed over.
    if (SendMessageA(next->FHandle, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageA(next->FHandle, EM_SETSEL, 0, -1);
    return true;
}

void TWinControl::SetTabStop(bool value)
{
    FTabStop = value;
    if (!FHandle) return;
    LONG style = GetWindowLongA(FHandle, GWL_STYLE);
    SetWindowLongA(FHandle, GWL_STYLE, value ? style | WS_TABSTOP : style & ~WS_TABSTOP);
}

bool TWinControl::Focused() const
{
    return FHandle && GetFocus() == FHandle;
}

bool TWinControl::CanFocus() const
{
    for (const TWinControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

void TWinControl::SetFocus()
{
    ::SetFocus(Handle());
}
