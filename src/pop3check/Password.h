// Where pop3check's password comes from when no file gives it (ReadFirstLine): never its
// command line.
#pragma once

#include "classlib/SysUtils.h"

// Asks on the console with the typing not shown; false when standard input is no terminal.
bool AskPassword(String& Password);
