// Lets a test wait for something that happens through its own thread's messages (socket
// notifications, timers) without spinning a core.
#pragma once

#include <windows.h>

#include "classlib/Application.h"

// Handles messages until `done()` holds; false when `ms` milliseconds pass first.
template <typename F>
bool PumpUntil(F done, DWORD ms = 10000)
{
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start >= ms) return false;
        Application->ProcessMessagesOrIdle(10);
    }
    return true;
}
