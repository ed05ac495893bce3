// Where pop3check's password comes from: never its command line.
#pragma once

#include "classlib/SysUtils.h"

// The first line of FileName without its line end, spaces and all; false when it cannot be read.
bool ReadPasswordFile(const String& FileName, String& Password);
// Asks on the console with the typing not shown; false when standard input is no terminal.
bool AskPassword(String& Password);
