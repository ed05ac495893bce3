// The small dialog of the window menu's "Send Command...": one line, typed as it is to be sent.
#pragma once

#include <windows.h>

#include "classlib/SysUtils.h"

// Runs the dialog over Owner; true, with the line typed, when the user chose OK.
bool AskCommandLine(HWND Owner, String& Line);
