#include "classlib/Dpi.h"

namespace {

template <class F>
F User32Function(const char* name)
{
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("user32.dll"), name)));
}

}  // namespace

int SystemPixelsPerInch()
{
    HDC screen = GetDC(nullptr);
    const int value = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return value > 0 ? value : DesignPixelsPerInch;
}

int WindowPixelsPerInch(HWND window)
{
    static const auto getDpiForWindow = User32Function<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    const UINT value = getDpiForWindow && window ? getDpiForWindow(window) : 0;
    return value ? static_cast<int>(value) : SystemPixelsPerInch();
}

int SystemMetricForPixelsPerInch(int index, int ppi)
{
    static const auto forDpi = User32Function<int(WINAPI*)(int, UINT)>("GetSystemMetricsForDpi");
    return forDpi ? forDpi(index, static_cast<UINT>(ppi)) : GetSystemMetrics(index);
}
