// Files written whole or not at all: what the window saves for its user, and the reports
// pop3check writes for a monitoring system to read.
#pragma once

#include "classlib/SysUtils.h"

// Writes Bytes to FileName, replacing it: into "<FileName>.part" beside it first, which then
// takes its name, so that a failure leaves no half of it under that name. False, with no
// ".part" left behind, when it cannot.
bool WriteWholeFile(const String& Bytes, const String& FileName);
