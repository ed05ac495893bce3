// Text, numbers and the exception family shared by every subsystem.
#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>

// A counted byte string in the system's single-byte code page; empty and missing are the same.
using String = std::string;

class Exception : public std::exception {
public:
    explicit Exception(String message) : FMessage(std::move(message)) {}
    const String& Message() const { return FMessage; }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    String FMessage;
};

class EConvertError : public Exception {
    using Exception::Exception;
};

class EOutOfResources : public Exception {
    using Exception::Exception;
};

// One argument of Format: a number for %d, a text for %s.
class TFormatArg {
public:
    TFormatArg(int value) : FIsNumber(true), FNumber(value) {}
    TFormatArg(long value) : FIsNumber(true), FNumber(value) {}
    TFormatArg(long long value) : FIsNumber(true), FNumber(value) {}
    TFormatArg(unsigned value) : FIsNumber(true), FNumber(value) {}
    TFormatArg(unsigned long value) : FIsNumber(true), FNumber(value) {}
    TFormatArg(unsigned long long value) : FIsNumber(true), FNumber(static_cast<long long>(value)) {}
    TFormatArg(const char* text) : FText(text) {}
    TFormatArg(String text) : FText(std::move(text)) {}

    bool IsNumber() const { return FIsNumber; }
    long long Number() const { return FNumber; }
    const String& Text() const { return FText; }

private:
    bool FIsNumber = false;
    long long FNumber = 0;
    String FText;
};

// %s, %d and %% only; a directive that does not match its argument raises EConvertError.
String Format(const String& fmt, std::initializer_list<TFormatArg> args);

// A hexadecimal digit's value; -1 for any other character.
int HexDigit(char c);
String IntToStr(long long value);

// Leading spaces; then an optional sign and decimal digits, or hexadecimal digits after "$",
// "x" or "0x" (no sign). The whole text must be used and fit a 32-bit signed integer.
bool TryStrToInt(const String& text, int32_t& value);
int32_t StrToInt(const String& text);  // EConvertError "'%s' is not a valid integer value"
// The number a text begins with, as counts and port numbers are read: leading spaces (not tabs),
// then decimal digits, no sign; what follows is ignored, and a text without digits reads as 0.
// Wraps like the 32-bit number it stands for.
int32_t LeadingNumber(const String& text);

// Equal but for the case of ASCII letters, as identifiers compare.
bool SameText(const String& a, const String& b);

// A password's or a token's file holds no longer first line.
const size_t FirstLineMaxOctets = 64 * 1024;
enum class TFirstLine : uint8_t { Read, Unreadable, TooLong };
// The first line of a file without its line end (LF, CR LF), spaces and all, into Line;
// Unreadable when the file cannot be read or is empty, TooLong (Line empty) when the line passes
// FirstLineMaxOctets: nothing beyond the bound is read, so a wrong file costs no memory.
TFirstLine ReadFirstLine(const String& FileName, String& Line);

// Trimming removes spaces and control characters, as the class library always has.
String Trim(const String& s);
String TrimLeft(const String& s);
String TrimRight(const String& s);

// Text in the system's code page as UTF-8, as SASL and a POP3 session in UTF-8 mode send it.
String Utf8Encode(const String& Text);
// UTF-8 as text in the system's code page, a character the code page lacks as "?"; false, with
// Text untouched, when Utf8 is no UTF-8.
bool Utf8Decode(const String& Utf8, String& Text);
