#include "CaptionTestKit.h"

#include <map>

std::ostream& operator<<(std::ostream& os, const RECT& r)
{
    return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

void Pump(DWORD ms)
{
    PumpUntil([] { return false; }, ms);
}

RECT WindowRect(HWND window)
{
    RECT r;
    GetWindowRect(window, &r);
    return r;
}

COLORREF WindowPixel(HWND window, int x, int y)
{
    HDC dc = GetWindowDC(window);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return c;
}

namespace {

void SendMouse(DWORD flags, int x = 0, int y = 0)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    if (flags & MOUSEEVENTF_ABSOLUTE) {
        // Normalised to 0..65535 across the primary screen, to the centre of the pixel.
        in.mi.dx = static_cast<LONG>((x * 65536LL + 32768) / GetSystemMetrics(SM_CXSCREEN));
        in.mi.dy = static_cast<LONG>((y * 65536LL + 32768) / GetSystemMetrics(SM_CYSCREEN));
    }
    SendInput(1, &in, sizeof in);
}

}  // namespace

void MouseTo(int x, int y)
{
    // Moves sometimes land on an earlier position under Wine and Xvfb: repeat until there.
    for (int i = 0; i < 20; ++i) {
        SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, x, y);
        Pump(30);
        POINT p;
        GetCursorPos(&p);
        if (p.x == x && p.y == y) return;
    }
    ADD_FAILURE() << "the mouse did not reach " << x << "," << y;
}

void MouseToNow(int x, int y)
{
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, x, y);
}

void MouseButton(bool left, bool down)
{
    SendMouse(left ? (down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP) : (down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP));
}

void Click(int x, int y)
{
    MouseTo(x, y);
    MouseButton(true, true);
    MouseButton(true, false);
}

void DoubleClick(int x, int y)
{
    MouseTo(x, y);
    for (int i = 0; i < 2; ++i) {
        MouseButton(true, true);
        MouseButton(true, false);
    }
}

void Key(WORD vk, bool down)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &in, sizeof in);
}

void KeyPress(WORD vk)
{
    Key(vk, true);
    Key(vk, false);
}

void AltKey(WORD vk)
{
    Key(VK_MENU, true);
    KeyPress(vk);
    Key(VK_MENU, false);
}

namespace {

std::map<HWND, TRecorder*> Recorders;
HHOOK CallHook = nullptr;
HWND CountedWindow = nullptr;
int NCPaints = 0;

LRESULT CALLBACK CountNCPaint(int code, WPARAM wParam, LPARAM lParam)
{
    auto* cwp = reinterpret_cast<CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && cwp->hwnd == CountedWindow && cwp->message == WM_NCPAINT) ++NCPaints;
    return CallNextHookEx(CallHook, code, wParam, lParam);
}

}  // namespace

TRecorder::TRecorder(HWND window) : FWindow(window)
{
    Recorders[window] = this;
    FPrevious = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
}

TRecorder::~TRecorder()
{
    Recorders.erase(FWindow);
}

int TRecorder::Count(UINT msg) const
{
    int n = 0;
    for (const MSG& m : Seen) n += m.message == msg;
    return n;
}

LRESULT CALLBACK TRecorder::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto it = Recorders.find(hwnd);
    if (it == Recorders.end()) return DefWindowProcA(hwnd, msg, wParam, lParam);
    TRecorder* self = it->second;
    MSG m = {};
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    self->Seen.push_back(m);
    if (self->OnMessage) self->OnMessage(msg, wParam, lParam);
    return CallWindowProcA(self->FPrevious, hwnd, msg, wParam, lParam);
}

TNCPaintCounter::TNCPaintCounter(HWND window)
{
    CountedWindow = window;
    NCPaints = 0;
    CallHook = SetWindowsHookExA(WH_CALLWNDPROC, &CountNCPaint, nullptr, GetCurrentThreadId());
}

TNCPaintCounter::~TNCPaintCounter()
{
    UnhookWindowsHookEx(CallHook);
    CallHook = nullptr;
    CountedWindow = nullptr;
}

int TNCPaintCounter::Count() const
{
    return NCPaints;
}

TCaptionFixture::TCaptionFixture(TFormBorderStyle style, TBorderIcons icons, bool designing) : Form(new TForm(nullptr))
{
    Form->SetCaption("Varnel Mail");
    Form->SetBorderStyle(style);
    Form->SetBorderIcons(icons);
    Form->SetBounds(245, 149, 448, 323);
    if (designing) Form->SetDesigning(true);
    Form->Show();
    Recorder.reset(new TRecorder(Form->Handle()));
    Caption = new TVexaCaption(Form.get());
    Pump();
}

TCaptionFixture::~TCaptionFixture()
{
    Form.reset();
    Recorder.reset();
    Pump(50);
}

POINT TCaptionFixture::Screen(POINT p) const
{
    RECT r = Rect();
    return {r.left + p.x, r.top + p.y};
}

POINT TCaptionFixture::ButtonCentre(TCaptionButtonKind kind) const
{
    RECT f = Caption->Button(kind)->FrameRect();
    return Screen({(f.left + f.right) / 2, (f.top + f.bottom) / 2});
}

int GdiHeadroom()
{
    std::vector<HBRUSH> brushes;
    while (HBRUSH b = CreateSolidBrush(RGB(1, 2, 3))) brushes.push_back(b);
    for (HBRUSH b : brushes) DeleteObject(b);
    return static_cast<int>(brushes.size());
}

HWND OpenMenuWindow()
{
    HWND menu = FindWindowA("#32768", nullptr);
    return menu && IsWindowVisible(menu) ? menu : nullptr;
}

namespace {

std::map<UINT_PTR, TLater*> Laters;

}  // namespace

TLater::TLater(DWORD ms, std::function<void()> action) : FAction(std::move(action))
{
    FTimer = SetTimer(nullptr, 0, ms, &Tick);
    Laters[FTimer] = this;
}

TLater::~TLater()
{
    KillTimer(nullptr, FTimer);
    Laters.erase(FTimer);
}

void CALLBACK TLater::Tick(HWND, UINT, UINT_PTR id, DWORD)
{
    auto it = Laters.find(id);
    if (it == Laters.end()) return;
    TLater* self = it->second;
    KillTimer(nullptr, id);
    if (self->FRan) return;
    self->FRan = true;
    self->FAction();
}
