#include "classlib/ObjectWndProc.h"

#include "classlib/SysUtils.h"

namespace {

// GWLP_USERDATA belongs to the class library's controls, so the object rides on a property.
const char* const PropName = "ClasslibObjectWndProc";

}  // namespace

void TObjectWndProc::RequireUnhooked(HWND window)
{
    if (GetPropA(window, PropName)) throw Exception("The window already has an object procedure");
}

void TObjectWndProc::Hook(HWND window)
{
    if (FWindow) throw Exception("The object procedure is already installed");
    RequireUnhooked(window);
    if (!SetPropA(window, PropName, this)) throw EOutOfResources("Cannot attach to the window");
    FWindow = window;
    FPrevious = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Dispatch)));
}

void TObjectWndProc::Unhook()
{
    if (!FWindow) return;
    SetWindowLongPtrA(FWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FPrevious));
    RemovePropA(FWindow, PropName);
    FWindow = nullptr;
}

void TObjectWndProc::CallPrevious(TMessage& m) const
{
    m.Result = FWindow ? CallWindowProcA(FPrevious, FWindow, m.Msg, m.WParam, m.LParam) : 0;
}

LRESULT CALLBACK TObjectWndProc::Dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* self = static_cast<TObjectWndProc*>(GetPropA(hwnd, PropName));
    if (!self) return DefWindowProcA(hwnd, msg, wParam, lParam);
    const LRESULT result = DeliverMessage(self->FMethod, self->FSender, msg, wParam, lParam);
    // The handle dies with this message and may be given to another window later.
    if (msg == WM_NCDESTROY) self->Unhook();
    return result;
}
