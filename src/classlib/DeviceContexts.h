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

// CreateCompatibleDC and DeleteDC: a memory context like `dc` (the screen's when null).
class TMemoryDC {
public:
    explicit TMemoryDC(HDC dc) : FHandle(CreateCompatibleDC(dc)) {}
    ~TMemoryDC()
    {
        if (FHandle) DeleteDC(FHandle);
    }
    TMemoryDC(const TMemoryDC&) = delete;
    TMemoryDC& operator=(const TMemoryDC&) = delete;
    HDC Handle() const { return FHandle; }

private:
    HDC FHandle;
};

// A GDI object made for one scope (brush, bitmap, region): deleted on every way out.
template <class H>
class TGdiObject {
public:
    explicit TGdiObject(H handle) : FHandle(handle) {}
    ~TGdiObject()
    {
        if (FHandle) DeleteObject(FHandle);
    }
    TGdiObject(const TGdiObject&) = delete;
    TGdiObject& operator=(const TGdiObject&) = delete;
    H Handle() const { return FHandle; }

private:
    H FHandle;
};

// SelectObject for one scope: the object that was there before is selected back at the end,
// so the selected one can be deleted after it.
class TSelection {
public:
    TSelection(HDC dc, HGDIOBJ object) : FDC(dc), FPrevious(dc && object ? SelectObject(dc, object) : nullptr) {}
    ~TSelection()
    {
        if (FPrevious) SelectObject(FDC, FPrevious);
    }
    TSelection(const TSelection&) = delete;
    TSelection& operator=(const TSelection&) = delete;

private:
    HDC FDC;
    HGDIOBJ FPrevious;
};

// A memory context holding one font, for measuring without a window.
class TFontDC {
public:
    explicit TFontDC(HFONT font) : FMemory(nullptr), FFont(FMemory.Handle(), font) {}
    TFontDC(const TFontDC&) = delete;
    TFontDC& operator=(const TFontDC&) = delete;
    HDC Handle() const { return FMemory.Handle(); }

private:
    TMemoryDC FMemory;
    TSelection FFont;
};
