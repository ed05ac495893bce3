// The text rules of the POP3 dialogue that need no connection: numbers in replies, the
// greeting's timestamp, dot-stuffing, and what may go into a command line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "classlib/SysUtils.h"

namespace Pop3Text {

// Index of the first character at or after pos that is not tab, LF, CR or space.
size_t SkipSpaces(const String& text, size_t pos);

// Blanks, then decimal digits; no sign. Beyond the 32-bit range the value wraps around, and a
// text without a digit there reads as 0.
int32_t ReadNumber(const String& text, size_t pos);

// The first two numbers of a reply or listing line ("1 120", "+OK 3 1200"). Both are 0 and
// the result false when the text has no digit, or nothing follows the first number.
bool ExtractNumbers(const String& text, int32_t& first, int32_t& second);

// The greeting's "<...>" (from the first "<" through the next ">"), or empty.
String TimeStamp(const String& greeting);

// A data line of a multi-line response: the line "." ends the response, and a leading "." is
// the sender's stuffing.
bool IsTerminator(const String& line);
void Unstuff(String& line);

// A command line, or a host name that reaches the transcript, must stay one line: CR, LF or
// NUL inside would end it early or smuggle in another command.
bool IsSingleLine(const String& text);

// The transcript line for a command: the PASS command shows a mask of fixed width in place of
// the password, so that neither the password nor its length is shown.
String CommandEcho(const String& command);

}  // namespace Pop3Text
