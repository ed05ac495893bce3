// The program's folder in the user's own application-data folder, where the window's settings
// and the tokens kept for the user live: ordinary users cannot write the Windows folder, where a
// file named without a folder would land.
#pragma once

#include "classlib/SysUtils.h"

// "%APPDATA%\Varnel Mail"; "" when the platform names no application-data folder.
String SettingsFolder();
