#include "classlib/UtilWindow.h"

#include "classlib/Application.h"

namespace {

void RegisterUtilWindowClass(const char* className, WNDPROC proc)
{
    WNDCLASSA existing;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (GetClassInfoA(instance, className, &existing)) return;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.lpszClassName = className;
    RegisterClassA(&wc);
}

}  // namespace

TUtilWindow::TUtilWindow(TObject* sender, TWndMethod method, const char* className)
    : FSender(sender), FMethod(method)
{
    RegisterUtilWindowClass(className, &WindowProc);
    FHandle = CreateWindowExA(0, className, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    if (!FHandle) throw EOutOfResources("Unable to create a hidden window");
    SetWindowLongPtrA(FHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TUtilWindow::~TUtilWindow()
{
    SetWindowLongPtrA(FHandle, GWLP_USERDATA, 0);
    DestroyWindow(FHandle);
}

LRESULT TUtilWindow::Default(const TMessage& message) const
{
    return DefWindowProcA(FHandle, message.Msg, message.WParam, message.LParam);
}

LRESULT CALLBACK TUtilWindow::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<TUtilWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcA(hwnd, msg, wParam, lParam);
    return DeliverMessage(self->FMethod, self->FSender, msg, wParam, lParam);
}

LRESULT DeliverMessage(const TWndMethod& method, TObject* sender, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TMessage message{msg, wParam, lParam, 0};
    try {
        method(message);
    } catch (...) {
        Application->HandleException(sender);
    }
    return message.Result;
}
