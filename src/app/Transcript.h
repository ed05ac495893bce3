// The transcript's own lines, around what the client reports, and its saving.
#pragma once

#include <cstdint>

#include "classlib/SysUtils.h"

namespace Transcript {

String ListBegin();
String ListLine(int32_t MsgNum, int64_t MsgSize);
String ListEnd();
String MessageBegin(int32_t MsgNum);
String MessageEnd(int32_t MsgNum);
String UidlBegin();
String UidlLine(int32_t MsgNum, const String& Uidl);
String UidlEnd();
String StatLine(int64_t MsgCount, int64_t MsgSize);
// The fields name another server or user than the open session's, which therefore ends.
String SessionChange(const String& From, const String& To);
// The host's token file, named in the settings, cannot be read: no token is sent.
String TokenFileUnreadable(const String& FileName);
// Get Token for a host whose settings name no provider.
String NoProvider(const String& Host);
// A token got and kept for Whose ("user at host"); none, and why.
String TokenKept(const String& Whose);
String NoToken(const String& Why);
// Save Report before any check has made one.
String NoReport();

// A line as the transcript shows it: the server's text in UTF-8 (after UTF8 or LANG, a language
// listing, a check report's evidence) as its characters in the system's code page, a character
// the code page lacks as "?"; any other line as it is.
String Shown(const String& Line);

// Writes Text to FileName whole or not at all (WriteWholeFile). Exception "Cannot save the
// transcript to <name>" when it cannot.
void Save(const String& Text, const String& FileName);

}  // namespace Transcript
