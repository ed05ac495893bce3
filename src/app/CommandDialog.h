// The small dialog that asks the window menu's one line: "Send Command..."'s command line,
// "Language..."'s tag.
#pragma once

#include <windows.h>

#include "classlib/SysUtils.h"

// Runs the dialog over Owner, titled Title, its field named Label, Hint beneath it; true, with
// the line typed, when the user chose OK.
bool AskLine(HWND Owner, const char* Title, const char* Label, const char* Hint, String& Line);
