// A check report's forms: text for the transcript and the console, JSON for programs, and a
// self-contained HTML page for people. Server replies in the evidence are outside input: each
// form escapes what it must, so that no reply can change what the form says or does.
#pragma once

#include <vector>

#include "check/CheckReport.h"

// One line per check, "PASS  Group  Name  Detail  (RFC ...)", the evidence of every check that
// did not pass indented beneath it, and a summary line. Control characters appear as "\xNN".
std::vector<String> ReportTextLines(const TCheckReport& Report);
// Every field, the verdict words and the exit code, as one JSON object in UTF-8; bytes that are
// no UTF-8 appear as the characters of the same numbers.
String ReportJson(const TCheckReport& Report);
// One page with no external resources: one row per check, coloured by its verdict, with its
// evidence folded beneath it.
String ReportHtml(const TCheckReport& Report);

// "12 checks: 9 passed, 1 warning, 1 failed, 1 skipped; exit code 1", or for a server that
// could not be reached "the server cannot be reached; exit code 3".
String ReportSummary(const TCheckReport& Report);
// Whether a byte is a control character (a tab is not), and how the forms show one: "\x1B".
bool IsControl(char Byte);
String ControlText(char Byte);
// The length of the UTF-8 sequence at Text[At], 0 when none begins there (an encoding error,
// or a stray byte of a server's 8-bit text).
size_t Utf8SequenceLength(const String& Text, size_t At);
