#include "pop3/Pop3Text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "crypto/Digest.h"
#include "crypto/Encoding.h"

namespace Pop3Text {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsSpace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

const String kPassWord = "PASS";
const String kApop = "APOP";

}  // namespace

size_t SkipSpaces(const String& text, size_t pos)
{
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    return pos;
}

int64_t ReadNumber(const String& text, size_t pos)
{
    int64_t value = 0;
    for (pos = SkipSpaces(text, pos); pos < text.size() && IsDigit(text[pos]); ++pos) {
        const int digit = text[pos] - '0';
        // Checked before it happens: signed overflow is undefined.
        if (value > (INT64_MAX - digit) / 10) return INT64_MAX;
        value = value * 10 + digit;
    }
    return value;
}

namespace {

// The text's first number, and where what follows it begins after blanks; npos when the text
// has no digit or nothing follows the number.
size_t AfterFirstNumber(const String& text, int64_t& number)
{
    size_t pos = 0;
    while (pos < text.size() && !IsDigit(text[pos])) ++pos;
    if (pos == text.size()) return String::npos;
    number = ReadNumber(text, pos);
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
    pos = SkipSpaces(text, pos);
    return pos == text.size() ? String::npos : pos;
}

}  // namespace

bool ExtractNumbers(const String& text, int64_t& first, int64_t& second)
{
    first = 0;
    second = 0;
    int64_t number = 0;
    const size_t pos = AfterFirstNumber(text, number);
    if (pos == String::npos) return false;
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

bool IsTerminator(const String& line) { return line == "." || line == ".\r\n" || line == ".\n"; }

void Unstuff(String& line)
{
    if (!line.empty() && line[0] == '.') line.erase(0, 1);
}

bool IsSingleLine(const String& text)
{
    return text.find_first_of(String("\r\n\0", 3)) == String::npos;
}

TWordSpan NextWord(const String& command, size_t from)
{
    TWordSpan span;
    span.Begin = std::min(command.find_first_not_of(" \t", from), command.size());
    span.End = std::min(command.find_first_of(String(" \t\r\n\0", 5), span.Begin), command.size());
    return span;
}

TCommandWord FindCommandWord(const String& command)
{
    TCommandWord word;
    word.Span = NextWord(command, 0);
    word.Shown = command.substr(word.Span.Begin, word.Span.End - word.Span.Begin);
    word.Upper = word.Shown;
    for (char& c : word.Upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    word.HasArguments = SkipSpaces(command, word.Span.End) < command.size();
    return word;
}

String CommandEcho(const String& command, const TCommandWord& word)
{
    // How much of the line stays shown; the rest is the secret.
    size_t shown = word.Span.End;
    if (word.Upper == kApop || word.Upper == "AUTH") {
        // APOP name digest: the name stays; AUTH mechanism initial-response: the mechanism stays.
        const TWordSpan second = NextWord(command, word.Span.End);
        if (NextWord(command, second.End).Begin < command.size()) shown = second.End;
        else if (word.Upper == "AUTH") return "> " + command;
    } else if (word.Upper != kPassWord) {
        return "> " + command;
    }
    return "> " + command.substr(0, shown) + " ****";
}

String CommandEcho(const String& command)
{
    return CommandEcho(command, FindCommandWord(command));
}

String DurationText(double ms)
{
    char text[32];
    // Rounded as shown, so that 999.96 ms reads "1.00 s", never "1000.0 ms".
    if (ms < 999.95) std::snprintf(text, sizeof text, "%.1f ms", ms);
    else std::snprintf(text, sizeof text, "%.2f s", ms / 1000.0);
    return text;
}

String TimingSuffix(double ms)
{
    return ms < 0 ? "" : "   (" + DurationText(ms) + ")";
}

bool IsPositive(const String& reply)
{
    return !reply.empty() && reply[0] == '+';
}

bool FitsCommandLine(const String& line)
{
    return line.size() + 2 <= 255;
}

bool IsContinuation(const String& reply)
{
    return reply == "+" || reply.compare(0, 2, "+ ") == 0;
}

String CommandWord(const String& command)
{
    return FindCommandWord(command).Upper;
}

std::vector<String> SaslMechanisms(const String& capabilityLine)
{
    std::vector<String> mechanisms;
    const TCommandWord tag = FindCommandWord(capabilityLine);
    if (tag.Upper != "SASL") return mechanisms;
    for (TWordSpan word = NextWord(capabilityLine, tag.Span.End); word.Begin < word.End;
         word = NextWord(capabilityLine, word.End))
        mechanisms.push_back(CommandWord(capabilityLine.substr(word.Begin, word.End - word.Begin)));
    return mechanisms;
}

String ShownCommandWord(const String& command)
{
    return FindCommandWord(command).Shown;
}

bool ExtractUidl(const String& text, int32_t& number, String& uidl)
{
    number = 0;
    uidl.clear();
    int64_t n = 0;
    const size_t pos = AfterFirstNumber(text, n);
    if (pos == String::npos) return false;
    size_t end = pos;
    while (end < text.size() && !IsSpace(text[end])) ++end;
    if (end == pos) return false;
    number = static_cast<int32_t>(n);
    uidl = text.substr(pos, end - pos);
    return true;
}

String ApopDigest(const String& timeStamp, const String& password)
{
    return Crypto::Hex(Crypto::Hash(Crypto::hashMd5, timeStamp + password));
}

}  // namespace Pop3Text
