// A host look-up on a thread of its own: the platform's address look-up knows both families,
// but it blocks, and the window thread must not. The answer is posted to a window as Message,
// with the task number as wParam and WSAMAKEASYNCREPLY(0, error) as lParam, so it arrives in
// turn with the socket's other notifications.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "classlib/SysUtils.h"

struct THostLookupAnswer {
    std::vector<String> Addresses;  // as text, in the resolver's order
    int Error = 0;
};

// Starts the look-up of Name; 0 when no thread could be started (WSAGetLastError says why).
// The thread owns a share of Answer, so a look-up given up early fills an answer nobody reads.
uintptr_t StartHostLookup(HWND Window, UINT Message, const String& Name, std::shared_ptr<THostLookupAnswer>& Answer);
// Look-up threads of this process that have not posted their answer yet.
int RunningHostLookups();
