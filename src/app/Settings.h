// Where the window remembers its server and user name between runs.
#pragma once

#include "classlib/Classes.h"

// The program's folder in the user's own application-data folder: ordinary users cannot write
// the Windows folder, where a settings file named without a folder would land.
String SettingsFolder();
// The settings file "vmail" in that folder, which is made when missing.
String SettingsFileName();
