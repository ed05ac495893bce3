#include "classlib/SysUtils.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <fstream>

String Format(const String& fmt, std::initializer_list<TFormatArg> args)
{
    String out;
    auto next = args.begin();
    auto take = [&](bool wantNumber) -> const TFormatArg& {
        if (next == args.end() || next->IsNumber() != wantNumber)
            throw EConvertError("Format '" + fmt + "' invalid or incompatible with argument");
        return *next++;
    };
    for (size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != '%' || i + 1 == fmt.size()) {
            out += fmt[i];
            continue;
        }
        switch (fmt[++i]) {
        case '%': out += '%'; break;
        case 'd': out += IntToStr(take(true).Number()); break;
        case 's': out += take(false).Text(); break;
        default: throw EConvertError("Format '" + fmt + "' invalid or incompatible with argument");
        }
    }
    return out;
}

String IntToStr(long long value)
{
    return std::to_string(value);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

namespace {

bool IsSpaceOrControl(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

}  // namespace

bool TryStrToInt(const String& text, int32_t& value)
{
    size_t i = text.find_first_not_of(' ');
    if (i == String::npos) return false;

    bool hex = false;
    if (text[i] == '$' || text[i] == 'x' || text[i] == 'X') {
        hex = true;
        ++i;
    } else if (text[i] == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    bool negative = false;
    if (!hex && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) return false;

    const long long limit = negative ? 2147483648LL : 2147483647LL;
    const int base = hex ? 16 : 10;
    long long magnitude = 0;
    for (; i < text.size(); ++i) {
        int digit = hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (digit < 0) return false;
        magnitude = magnitude * base + digit;
        if (magnitude > limit) return false;
    }
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

int32_t StrToInt(const String& text)
{
    int32_t value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError(Format("'%s' is not a valid integer value", {text}));
    return value;
}

int32_t LeadingNumber(const String& text)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
    return static_cast<int32_t>(value);
}

String TrimLeft(const String& s)
{
    size_t first = 0;
    while (first < s.size() && IsSpaceOrControl(s[first])) ++first;
    return s.substr(first);
}

String TrimRight(const String& s)
{
    size_t end = s.size();
    while (end > 0 && IsSpaceOrControl(s[end - 1])) --end;
    return s.substr(0, end);
}

String Trim(const String& s)
{
    return TrimLeft(TrimRight(s));
}

bool SameText(const String& a, const String& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

TFirstLine ReadFirstLine(const String& FileName, String& Line)
{
    Line.clear();
    std::ifstream file(FileName, std::ios::binary);
    // The bound, a CR and the LF after it, and one octet more to tell a longer line.
    String head(FirstLineMaxOctets + 3, '\0');
    file.read(&head[0], static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(file.gcount()));
    if (head.empty()) return TFirstLine::Unreadable;
    size_t end = head.find('\n');
    if (end == String::npos) end = head.size();
    if (end > 0 && head[end - 1] == '\r') --end;
    if (end > FirstLineMaxOctets) return TFirstLine::TooLong;
    Line = head.substr(0, end);
    return TFirstLine::Read;
}

namespace {

std::wstring Wide(UINT CodePage, DWORD Flags, const String& Text)
{
    const int size = static_cast<int>(Text.size());
    const int length = MultiByteToWideChar(CodePage, Flags, Text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    if (length > 0) MultiByteToWideChar(CodePage, Flags, Text.data(), size, &wide[0], length);
    return wide;
}

String Narrow(UINT CodePage, const std::wstring& Wide)
{
    const int size = static_cast<int>(Wide.size());
    const int length = WideCharToMultiByte(CodePage, 0, Wide.data(), size, nullptr, 0, nullptr, nullptr);
    String text(static_cast<size_t>(length), '\0');
    if (length > 0) WideCharToMultiByte(CodePage, 0, Wide.data(), size, &text[0], length, nullptr, nullptr);
    return text;
}

}  // namespace

String Utf8Encode(const String& Text)
{
    return Narrow(CP_UTF8, Wide(CP_ACP, 0, Text));
}

bool Utf8Decode(const String& Utf8, String& Text)
{
    const std::wstring wide = Wide(CP_UTF8, MB_ERR_INVALID_CHARS, Utf8);
    // Nothing decoded from something: an encoding error.
    if (wide.empty() && !Utf8.empty()) return false;
    Text = Narrow(CP_ACP, wide);
    return true;
}
