// What pop3check does with an error it did not foresee, whatever was thrown (std::bad_alloc as
// well): it says so and ends with UnexpectedError, never as a crash whose exit code a script
// would read as a verdict (3 is "the server cannot be reached").
#pragma once

#include "classlib/SysUtils.h"

const int UnexpectedError = 70;  // sysexits' EX_SOFTWARE

// The message of the exception being handled; only inside a catch handler.
String UnexpectedErrorText();
