// A window procedure bound to one object and put in front of a window's own procedure: the
// object sees every message first and hands on what it does not consume.
#pragma once

#include <windows.h>

#include "classlib/UtilWindow.h"

class TObjectWndProc {
public:
    // `sender` is named to the application's exception handling when `method` raises.
    TObjectWndProc(TObject* sender, TWndMethod method) : FSender(sender), FMethod(method) {}
    ~TObjectWndProc() { Unhook(); }
    TObjectWndProc(const TObjectWndProc&) = delete;
    TObjectWndProc& operator=(const TObjectWndProc&) = delete;

    // Installs the procedure; raises when the window already has an object procedure.
    void Hook(HWND window);
    // Raises as Hook would, before anything is changed.
    static void RequireUnhooked(HWND window);
    // Puts the previous procedure back; also done by itself when the window is destroyed.
    void Unhook();
    // The hooked window, or null.
    HWND Window() const { return FWindow; }
    // Runs the previous procedure on the message and puts its result into Message.Result.
    void CallPrevious(TMessage& Message) const;

private:
    static LRESULT CALLBACK Dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    TObject* FSender;
    TWndMethod FMethod;
    HWND FWindow = nullptr;
    WNDPROC FPrevious = nullptr;
};
