// What a screen reader is told about a control the program paints itself, through the
// platform's accessibility interface (IAccessible, asked for with WM_GETOBJECT).
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "classlib/SysUtils.h"

// One element: the object a window answers for, or one of its simple children.
struct TAccessibleElement {
    String Name;
    LONG Role = 0;   // ROLE_SYSTEM_...
    LONG State = 0;  // STATE_SYSTEM_...
    String Value;
    RECT ScreenRect{};
    String DefaultAction;  // empty: the element has none
};

// The object first, then its children in order. Asked again on every call, so that what a
// reader hears is the control as it is now.
using TAccessibleDescription = std::function<std::vector<TAccessibleElement>()>;
// Does the default action of child `child` (from 1).
using TAccessibleAction = std::function<void(int child)>;

// A control's window as one element: its place on the screen, with its focus and its
// visibility added to `state`.
TAccessibleElement WindowElement(HWND window, const String& name, LONG role, LONG state, const String& value = {});

// The answer to a WM_GETOBJECT sent to `window`: an accessible object when the message asks
// for `objectId`, 0 otherwise (the platform then answers by itself). The object holds on to
// nothing of the control once its window is gone.
LRESULT AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam, LONG objectId,
                        TAccessibleDescription describe, TAccessibleAction act = {});
