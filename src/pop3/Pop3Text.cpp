#include "pop3/Pop3Text.h"

namespace Pop3Text {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsSpace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

const String kPassWord = "PASS";

}  // namespace

size_t SkipSpaces(const String& text, size_t pos)
{
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    return pos;
}

int32_t ReadNumber(const String& text, size_t pos)
{
    // Unsigned arithmetic wraps without undefined behaviour; the bits are those of a 32-bit
    // signed integer that overflowed.
    uint32_t value = 0;
    for (pos = SkipSpaces(text, pos); pos < text.size() && IsDigit(text[pos]); ++pos)
        value = value * 10u + static_cast<uint32_t>(text[pos] - '0');
    return static_cast<int32_t>(value);
}

bool ExtractNumbers(const String& text, int32_t& first, int32_t& second)
{
    first = 0;
    second = 0;
    size_t pos = 0;
    while (pos < text.size() && !IsDigit(text[pos])) ++pos;
    if (pos == text.size()) return false;
    const int32_t number = ReadNumber(text, pos);
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
    pos = SkipSpaces(text, pos);
    if (pos == text.size()) return false;
    first = number;
    second = ReadNumber(text, pos);
    return true;
}

String TimeStamp(const String& greeting)
{
    const size_t open = greeting.find('<');
    if (open == String::npos) return String();
    const size_t close = greeting.find('>', open);
    if (close == String::npos) return String();
    return greeting.substr(open, close - open + 1);
}

bool IsTerminator(const String& line) { return line == "."; }

void Unstuff(String& line)
{
    if (!line.empty() && line[0] == '.') line.erase(0, 1);
}

bool IsSingleLine(const String& text)
{
    return text.find_first_of(String("\r\n\0", 3)) == String::npos;
}

String CommandEcho(const String& command)
{
    const bool isPass = command.compare(0, kPassWord.size(), kPassWord) == 0 &&
                        (command.size() == kPassWord.size() || command[kPassWord.size()] == ' ');
    if (isPass) return "> " + kPassWord + " ****";
    return "> " + command;
}

}  // namespace Pop3Text
