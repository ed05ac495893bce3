// What the caption tests share: a shown test form with its caption component, message pumping,
// pixels read back from the window, input as a person gives it (SendInput), a recorder behind
// the component that sees what reaches the form's own procedure, and the GDI headroom count.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "caption/VexaCap.h"
#include "classlib/Application.h"
#include "support/PumpUntil.h"

std::ostream& operator<<(std::ostream& os, const RECT& r);

inline bool SameRect(const RECT& a, const RECT& b)
{
    return EqualRect(&a, &b) != 0;
}

// Handles the messages of a short while.
void Pump(DWORD ms = 100);

RECT WindowRect(HWND window);

// The colour at a point in window coordinates, read from the screen through a window DC.
COLORREF WindowPixel(HWND window, int x, int y);

// Real input through the platform's input queue.
void MouseTo(int x, int y);  // screen coordinates; waits until the cursor is there
void MouseToNow(int x, int y);  // handles no message: for use inside a modal loop
void MouseButton(bool left, bool down);
void Click(int x, int y);
void DoubleClick(int x, int y);
void Key(WORD vk, bool down);
void KeyPress(WORD vk);
void AltKey(WORD vk);  // vk with Alt held

// The messages that reach the form's own procedure behind the caption component: installed on
// the form's window before the component, so the component hooks in front of it.
class TRecorder {
public:
    explicit TRecorder(HWND window);
    ~TRecorder();
    TRecorder(const TRecorder&) = delete;
    TRecorder& operator=(const TRecorder&) = delete;
    std::vector<MSG> Seen;  // message, wParam, lParam (hwnd and the rest unused)
    int Count(UINT msg) const;
    // Called for each message before it is passed on; may look at or copy the region of a WM_NCPAINT.
    std::function<void(UINT, WPARAM, LPARAM)> OnMessage;

private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    HWND FWindow;
    WNDPROC FPrevious;
};

// Counts the WM_NCPAINT messages sent to one window (a thread hook sees them wherever they go).
class TNCPaintCounter {
public:
    explicit TNCPaintCounter(HWND window);
    ~TNCPaintCounter();
    TNCPaintCounter(const TNCPaintCounter&) = delete;
    TNCPaintCounter& operator=(const TNCPaintCounter&) = delete;
    int Count() const;
};

// A fixed-size test form like the exerciser's window, shown and active, with a recorder behind
// and a caption component in front of its procedure.
struct TCaptionFixture {
    explicit TCaptionFixture(TFormBorderStyle style = bsSingle, TBorderIcons icons = {biSystemMenu, biMinimize, biMaximize},
                             bool designing = false);
    ~TCaptionFixture();
    HWND Handle() const { return Form->Handle(); }
    RECT Rect() const { return WindowRect(Handle()); }
    // A point of the title bar in screen coordinates, from window coordinates.
    POINT Screen(POINT windowPoint) const;
    POINT ButtonCentre(TCaptionButtonKind kind) const;

    std::unique_ptr<TForm> Form;
    std::unique_ptr<TRecorder> Recorder;
    TVexaCaption* Caption = nullptr;
};

// The GDI objects a process can still create: brushes until the table is full, all freed again.
int GdiHeadroom();

// A popup menu open on this thread: its window, or null.
HWND OpenMenuWindow();

// Runs `action` later from a thread timer, so it runs inside a modal loop started meanwhile.
class TLater {
public:
    TLater(DWORD ms, std::function<void()> action);
    ~TLater();
    TLater(const TLater&) = delete;
    TLater& operator=(const TLater&) = delete;
    bool Ran() const { return FRan; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    UINT_PTR FTimer;
    std::function<void()> FAction;
    bool FRan = false;
};
