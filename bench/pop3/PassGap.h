// How long a program goes without handling its messages: a thread posts a message every
// millisecond to a hidden window of the probe's, which notes how late each one arrives. The
// latest arrival is the longest stretch between two message passes, whoever made them.
#pragma once

#include <windows.h>

#include <atomic>
#include <thread>

#include "support/Clock.h"

class TPassGapProbe {
public:
    TPassGapProbe()
    {
        WNDCLASSA cls = {};
        cls.lpfnWndProc = &TPassGapProbe::WndProc;
        cls.hInstance = GetModuleHandleA(nullptr);
        cls.lpszClassName = "PassGapProbe";
        RegisterClassA(&cls);
        FWindow = CreateWindowExA(0, cls.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, cls.hInstance, nullptr);
        SetWindowLongPtrA(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        FStart = WallSeconds();
        FThread = std::thread([this] {
            while (!FStop) {
                PostMessageA(FWindow, WM_APP, 0, static_cast<LPARAM>((WallSeconds() - FStart) * 1e6));
                Sleep(1);
            }
        });
    }
    ~TPassGapProbe()
    {
        FStop = true;
        FThread.join();
        DestroyWindow(FWindow);
    }
    TPassGapProbe(const TPassGapProbe&) = delete;
    TPassGapProbe& operator=(const TPassGapProbe&) = delete;

    double MaxGapMs() const { return FMaxLateness * 1e3; }
    HWND Window() const { return FWindow; }

private:
    static LRESULT CALLBACK WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg != WM_APP) return DefWindowProcA(window, msg, wParam, lParam);
        auto* probe = reinterpret_cast<TPassGapProbe*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (probe) {
            double late = WallSeconds() - probe->FStart - static_cast<double>(lParam) / 1e6;
            if (late > probe->FMaxLateness) probe->FMaxLateness = late;
        }
        return 0;
    }

    HWND FWindow = nullptr;
    double FStart = 0;
    double FMaxLateness = 0;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};
