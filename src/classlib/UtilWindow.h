// A hidden message-only window whose messages go to an object's method: how non-visual
// components (timers, sockets) receive window messages on the GUI thread.
#pragma once

#include <windows.h>

#include "classlib/Events.h"
#include "classlib/Message.h"

using TWndMethod = TMethod<void(TMessage& Message)>;

// Runs `method` on one message as a window procedure does and returns its result. An exception
// escaping it goes to the application's exception handling, reported against `sender`, and
// never crosses the platform.
LRESULT DeliverMessage(const TWndMethod& method, TObject* sender, UINT msg, WPARAM wParam, LPARAM lParam);

class TUtilWindow {
public:
    // `sender` is what an escaping exception is reported against; `className` names the
    // window's class, registered once per process.
    TUtilWindow(TObject* sender, TWndMethod method, const char* className = "TUtilWindow");
    ~TUtilWindow();
    TUtilWindow(const TUtilWindow&) = delete;
    TUtilWindow& operator=(const TUtilWindow&) = delete;

    HWND Handle() const { return FHandle; }
    // What the window does with a message its method leaves alone.
    LRESULT Default(const TMessage& message) const;

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    TObject* FSender;
    TWndMethod FMethod;
    HWND FHandle = nullptr;
};
