// The text rules of the POP3 dialogue that need no connection: numbers in replies, the
// greeting's timestamp, dot-stuffing, and what may go into a command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "classlib/SysUtils.h"

namespace Pop3Text {

// Index of the first character at or after pos that is not tab, LF, CR or space.
size_t SkipSpaces(const String& text, size_t pos);

// Blanks, then decimal digits; no sign. 64 bits, as mailboxes and messages pass 4 GiB; a number
// past INT64_MAX reads as INT64_MAX (a server's numbers never wrap round), and a text without a
// digit there reads as 0.
int64_t ReadNumber(const String& text, size_t pos);

// The first two numbers of a reply or listing line ("1 120", "+OK 3 1200"). Both are 0 and
// the result false when the text has no digit, or nothing follows the first number.
bool ExtractNumbers(const String& text, int64_t& first, int64_t& second);

// The greeting's "<...>" (from the first "<" through the next ">"), or empty.
String TimeStamp(const String& greeting);

// A data line of a multi-line response, with or without its line end: the line "." ends the
// response, and a leading "." is the sender's stuffing.
bool IsTerminator(const String& line);
void Unstuff(String& line);

// A duration given in milliseconds as users read it: "0.4 ms", "2.35 s" from a second on.
String DurationText(double ms);
// What the transcript adds to a status line for its round trip: "   (0.4 ms)"; "" for a time
// not measured (below 0).
String TimingSuffix(double ms);

// "+" begins every positive reply ("+OK"); only inside AUTH may it also be a challenge.
bool IsPositive(const String& reply);

// Whether a command line fits the line a server must take, CR LF included (RFC 2449: 255 octets).
bool FitsCommandLine(const String& line);

// "+" alone or followed by a blank: a continuation of AUTH (the server's next challenge), not
// its verdict.
bool IsContinuation(const String& reply);

// A command line, or a host name that reaches the transcript, must stay one line: CR, LF or
// NUL inside would end it early or smuggle in another command.
bool IsSingleLine(const String& text);

// Where a word of a command line lies: after blanks (spaces, tabs), up to the next blank, line
// break or NUL. Begin == End when no word is left.
struct TWordSpan {
    size_t Begin = 0;
    size_t End = 0;
};
TWordSpan NextWord(const String& command, size_t from);

// A command line's first word, the one every reader of the line takes as its command, whatever
// blanks precede or follow it.
struct TCommandWord {
    TWordSpan Span;
    String Upper;  // in capitals ("list 3" gives "LIST")
    String Shown;  // as typed: all that an error may name of a line that can hold a password
    bool HasArguments = false;  // anything but blanks after it
};
TCommandWord FindCommandWord(const String& command);

// The transcript line for a command whose first word is Word: PASS (in any case) shows a mask of
// fixed width in place of the password, APOP in place of its digest and AUTH in place of its
// initial response, so that neither the secret nor its length is shown.
String CommandEcho(const String& command, const TCommandWord& word);
String CommandEcho(const String& command);

// FindCommandWord's Upper and Shown alone.
String CommandWord(const String& command);
String ShownCommandWord(const String& command);
// The mechanisms a CAPA "SASL" line lists, in capitals and in its order ("SASL plain LOGIN" gives
// PLAIN and LOGIN); none for another capability. The client's log-in and the server check read
// CAPA by it.
std::vector<String> SaslMechanisms(const String& capabilityLine);
// A UIDL line ("2 QhdPYR:00WBw1Ph7x7", "+OK 2 QhdPYR:00WBw1Ph7x7"): the message number and its
// unique id; false, with 0 and "", when the line holds no number followed by an id.
bool ExtractUidl(const String& text, int32_t& number, String& uidl);

// APOP's digest: MD5 of the greeting's time stamp followed by the password, in lowercase hex.
// Empty when the platform cannot hash.
String ApopDigest(const String& timeStamp, const String& password);

}  // namespace Pop3Text
