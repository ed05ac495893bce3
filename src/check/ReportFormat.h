// A check report's forms: text for the transcript and the console, JSON for programs, and a
// self-contained HTML page for people. Server replies in the evidence are outside input: each
// form escapes what it must, so that no reply can change what the form says or does.
#pragma once

#include <cstdint>
#include <vector>

#include "check/CheckReport.h"

// One line per check, "PASS  Group  Name  Detail  (RFC ...)", the evidence of every check that
// did not pass indented beneath it, and a summary line. Unsafe characters appear as escapes
// (UnsafeText).
std::vector<String> ReportTextLines(const TCheckReport& Report);
// Every field, the verdict words and the exit code, as one JSON object in UTF-8; bytes that are
// no UTF-8 appear as the characters of the same numbers.
String ReportJson(const TCheckReport& Report);
// One page with no external resources: one row per check, coloured by its verdict, with its
// evidence folded beneath it.
String ReportHtml(const TCheckReport& Report);

// Whether a server that cannot be reached is CRITICAL or UNKNOWN to a monitoring plugin.
enum class TUnreachable : uint8_t { Critical, Unknown };
// The monitoring plugins' state of the report: 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN; the
// report's exit code but for a server that cannot be reached.
int NagiosState(const TCheckReport& Report, TUnreachable Unreachable);
// The monitoring plugins' output: "POP3 OK - <reason> | <performance data>", then each check that
// did not pass on a line of its own. No line break, "|" or unsafe character of a server's text
// reaches it unescaped (PluginText).
String ReportNagios(const TCheckReport& Report, TUnreachable Unreachable);
String PluginText(const String& Text);
// Prometheus' text exposition format, every series labelled with the target.
String ReportPrometheus(const TCheckReport& Report);
// A label value in double quotes, escaped as the exposition format requires.
String PrometheusLabel(const String& Value);

// "12 checks: 9 passed, 1 warning, 1 failed, 1 skipped; exit code 1" ("...; cut short: the time
// budget ran out; exit code 1" when it was), or for a server that could not be reached "the
// server cannot be reached; exit code 3".
String ReportSummary(const TCheckReport& Report);
// A number with six decimals and never in scientific notation, as monitoring systems read it.
String DecimalText(double Value);
// A text as a JSON string in UTF-8, quotes included; bytes that are no UTF-8, control characters
// and bidirectional overrides as \u escapes.
String JsonQuoted(const String& Text);
// The server's text for a terminal: each unsafe piece as UnsafeText shows it.
String PrintableText(const String& Text);
// The server's text as HTML text, never as markup.
String HtmlEscaped(const String& Text);
// One piece of a server's text as the forms walk it: a UTF-8 character, or a byte that is none
// (an encoding error, or a stray byte of a server's 8-bit text).
struct TTextPiece {
    size_t Length = 1;      // octets
    uint32_t Code = 0;      // the character's number, or the byte's
    bool Character = true;  // false: a byte that is no UTF-8
    // A terminal takes it as a command, or a viewer reorders the text around it: the control
    // characters (C0 but the tab, DEL, C1, as characters or as bytes) and the bidirectional
    // embeddings, overrides and isolates (U+202A to U+202E, U+2066 to U+2069).
    bool Unsafe = false;
};
TTextPiece TextPieceAt(const String& Text, size_t At);
// How the forms show an unsafe piece as text: a byte, or a character below 0x80, as "\x1B",
// any other character as "\u202E".
String UnsafeText(const TTextPiece& Piece);
