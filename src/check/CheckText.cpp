#include "check/CheckText.h"

#include <cstdio>

#include "pop3/Pop3Text.h"

namespace CheckText {

namespace {

// The number a line begins with and the position after it; false without one.
bool LeadingNumber(const String& Line, int32_t& Number, size_t& After)
{
    After = 0;
    while (After < Line.size() && Line[After] >= '0' && Line[After] <= '9') ++After;
    if (After == 0 || After > 9) return false;
    Number = static_cast<int32_t>(std::stol(Line.substr(0, After)));
    return true;
}

}  // namespace

std::vector<String> SplitLines(const String& Octets)
{
    std::vector<String> lines;
    size_t start = 0;
    while (start < Octets.size()) {
        size_t end = Octets.find('\n', start);
        if (end == String::npos) end = Octets.size();
        size_t stop = end > start && Octets[end - 1] == '\r' ? end - 1 : end;
        lines.push_back(Octets.substr(start, stop - start));
        start = end + 1;
    }
    return lines;
}

bool ParseListing(const std::vector<String>& Lines, TListing& Listing)
{
    for (const String& line : Lines) {
        TListedMessage message;
        size_t after = 0;
        if (!LeadingNumber(line, message.Number, after) || after >= line.size() || line[after] != ' ') return false;
        int64_t number = 0;
        if (!Pop3Text::ExtractNumbers(line, number, message.Size)) return false;
        Listing.push_back(message);
    }
    return true;
}

bool ParseUidls(const std::vector<String>& Lines, TUidlListing& Uidls)
{
    for (const String& line : Lines) {
        TUidlEntry entry;
        size_t after = 0;
        if (!LeadingNumber(line, entry.Number, after) || after >= line.size() || line[after] != ' ') return false;
        entry.Id = line.substr(after + 1);
        Uidls.push_back(entry);
    }
    return true;
}

bool IsWellFormedUid(const String& Id)
{
    if (Id.empty() || Id.size() > 70) return false;
    for (char c : Id)
        if (c < 0x21 || c > 0x7E) return false;
    return true;
}

bool IsWellFormedCapability(const String& Line)
{
    if (Line.empty() || Line[0] == ' ') return false;
    for (char c : Line)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

String CapabilityTag(const String& Line)
{
    String tag = Line.substr(0, Line.find(' '));
    for (char& c : tag)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return tag;
}

std::vector<String> SaslMechanisms(const std::vector<String>& Capabilities)
{
    std::vector<String> mechanisms;
    for (const String& line : Capabilities) {
        if (CapabilityTag(line) != "SASL") continue;
        size_t at = line.find(' ');
        while (at != String::npos) {
            const size_t next = line.find(' ', at + 1);
            const String word = line.substr(at + 1, next == String::npos ? String::npos : next - at - 1);
            if (!word.empty()) mechanisms.push_back(CapabilityTag(word));
            at = next;
        }
    }
    return mechanisms;
}

String HeaderOf(const String& Octets)
{
    if (Octets.rfind("\r\n", 0) == 0) return "\r\n";  // no header field at all
    const size_t end = Octets.find("\r\n\r\n");
    return end == String::npos ? Octets : Octets.substr(0, end + 4);
}

size_t LongestLine(const String& Octets)
{
    size_t longest = 0;
    for (size_t start = 0; start < Octets.size();) {
        size_t end = Octets.find('\n', start);
        end = end == String::npos ? Octets.size() : end + 1;
        if (end - start > longest) longest = end - start;
        start = end;
    }
    return longest;
}

String Milliseconds(double Ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", Ms);
    return text;
}

}  // namespace CheckText
