// Device contexts held for one scope: released, restored or ended on every way out.
#pragma once

#include <windows.h>

// GetDC (or GetWindowDC for the whole window, title bar included) and ReleaseDC.
class TWindowDC {
public:
    explicit TWindowDC(HWND window, bool wholeWindow = false)
        : FWindow(window), FHandle(wholeWindow ? GetWindowDC(window) : GetDC(window))
    {
    }
    ~TWindowDC()
    {
        if (FHandle) ReleaseDC(FWindow, FHandle);
    }
    TWindowDC(const TWindowDC&) = delete;
    TWindowDC& operator=(const TWindowDC&) = delete;
    HDC Handle() const { return FHandle; }

private:
    HWND FWindow;
    HDC FHandle;
};

// BeginPaint and EndPaint.
class TPaintDC {
public:
    explicit TPaintDC(HWND window) : FWindow(window) { FHandle = BeginPaint(window, &FPaint); }
    ~TPaintDC() { EndPaint(FWindow, &FPaint); }
    TPaintDC(const TPaintDC&) = delete;
    TPaintDC& operator=(const TPaintDC&) = delete;
    HDC Handle() const { return FHandle; }
    const RECT& UpdateRect() const { return FPaint.rcPaint; }

private:
    HWND FWindow;
    PAINTSTRUCT FPaint;
    HDC FHandle;
};

// SaveDC and RestoreDC: clipping, origin and selections made in between are undone.
class TSavedDC {
public:
    explicit TSavedDC(HDC dc) : FHandle(dc), FSaved(SaveDC(dc)) {}
    ~TSavedDC() { RestoreDC(FHandle, FSaved); }
    TSavedDC(const TSavedDC&) = delete;
    TSavedDC& operator=(const TSavedDC&) = delete;

private:
    HDC FHandle;
    int FSaved;
};
