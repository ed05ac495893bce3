#include "app/Transcript.h"

#include <algorithm>

#include "classlib/WholeFile.h"

namespace Transcript {

namespace {

const String kGap = "       ";

}  // namespace

String ListBegin() { return "*** List begin ***"; }
String ListLine(int32_t MsgNum, int64_t MsgSize)
{
    return "MsgNum = " + IntToStr(MsgNum) + kGap + "MsgSize = " + IntToStr(MsgSize);
}
String ListEnd() { return "*** List End ***"; }
String MessageBegin(int32_t MsgNum) { return "*** Message " + IntToStr(MsgNum) + " begin ***"; }
String MessageEnd(int32_t MsgNum) { return "*** Message " + IntToStr(MsgNum) + " end ***"; }
String UidlBegin() { return "*** Uidl begin ***"; }
String UidlLine(int32_t MsgNum, const String& Uidl)
{
    return "MsgNum = " + IntToStr(MsgNum) + kGap + "Uidl = " + Uidl;
}
String UidlEnd() { return "*** Uidl End ***"; }
String StatLine(int64_t MsgCount, int64_t MsgSize)
{
    return "MsgCount = " + IntToStr(MsgCount) + kGap + "MsgSize = " + IntToStr(MsgSize);
}

String SessionChange(const String& From, const String& To)
{
    return "*** The fields say " + To + ": the session with " + From + " ends ***";
}

String TokenFileUnreadable(const String& FileName)
{
    return "*** The token file " + FileName + " cannot be read: no token is sent ***";
}

String NoProvider(const String& Host)
{
    return "*** The settings name no token provider for " + Host +
           ": OAuthPreset= or OAuthIssuer=, and OAuthClientId= in its section ***";
}

String TokenKept(const String& Whose)
{
    return "*** Token kept for " + Whose + " ***";
}

String NoToken(const String& Why)
{
    return "*** No token: " + Why + " ***";
}

String NoReport()
{
    return "*** No server check has run yet: there is no report to save ***";
}

String Shown(const String& Line)
{
    // ASCII reads the same either way. A line that is no UTF-8 is the system code page's own text
    // (a user name as typed, a server's 8-bit text before UTF8); text in a single-byte code page
    // is almost never valid UTF-8 by chance.
    if (std::all_of(Line.begin(), Line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return Line;
    String text;
    return Utf8Decode(Line, text) ? text : Line;
}

void Save(const String& Text, const String& FileName)
{
    if (!WriteWholeFile(Text, FileName)) throw Exception(Format("Cannot save the transcript to %s", {FileName}));
}

}  // namespace Transcript
