#include "check/CheckText.h"

#include "check/ReportFormat.h"
#include "pop3/Pop3Text.h"
#include "sasl/SaslMechanism.h"

namespace CheckText {

namespace {

// The message number a listing line begins with, and where the blank after it stands; false
// without a number of at most nine digits followed by a blank.
bool NumberThenBlank(const String& Line, int32_t& Number, size_t& Blank)
{
    Blank = 0;
    while (Blank < Line.size() && Line[Blank] >= '0' && Line[Blank] <= '9') ++Blank;
    if (Blank == 0 || Blank > 9 || Blank >= Line.size() || Line[Blank] != ' ') return false;
    Number = LeadingNumber(Line);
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
        size_t blank = 0;
        if (!NumberThenBlank(line, message.Number, blank)) return false;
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
        size_t blank = 0;
        if (!NumberThenBlank(line, entry.Number, blank)) return false;
        entry.Id = line.substr(blank + 1);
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

bool IsLanguageTag(const String& Tag)
{
    size_t start = 0;
    for (bool first = true;; first = false) {
        size_t end = Tag.find('-', start);
        if (end == String::npos) end = Tag.size();
        if (end == start || end - start > 8) return false;
        for (size_t i = start; i < end; ++i) {
            const char c = Tag[i];
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            if (!letter && (first || c < '0' || c > '9')) return false;
        }
        if (end == Tag.size()) return true;
        start = end + 1;
    }
}

bool IsLanguageListing(const String& Line)
{
    const size_t space = Line.find(' ');
    if (!IsLanguageTag(Line.substr(0, space))) return false;
    if (space == String::npos) return true;
    if (space + 1 == Line.size()) return false;
    for (size_t at = space + 1; at < Line.size();) {
        const TTextPiece piece = TextPieceAt(Line, at);
        if (!piece.Character || piece.Unsafe) return false;
        at += piece.Length;
    }
    return true;
}

String ChosenLanguage(const String& Reply)
{
    const Pop3Text::TWordSpan status = Pop3Text::NextWord(Reply, 0);
    if (Reply.compare(status.Begin, status.End - status.Begin, "+OK") != 0) return "";
    const Pop3Text::TWordSpan tag = Pop3Text::NextWord(Reply, status.End);
    return Reply.substr(tag.Begin, tag.End - tag.Begin);
}

std::vector<String> SaslMechanisms(const std::vector<String>& Capabilities)
{
    std::vector<String> mechanisms;
    for (const String& line : Capabilities) {
        const std::vector<String> listed = Pop3Text::SaslMechanisms(line);
        mechanisms.insert(mechanisms.end(), listed.begin(), listed.end());
    }
    return mechanisms;
}

std::vector<String> PasswordLogIns(const std::vector<String>& Capabilities)
{
    std::vector<String> logIns;
    for (const String& line : Capabilities) {
        if (Pop3Text::CommandWord(line) == "USER") logIns.push_back("USER");
        for (const String& mechanism : Pop3Text::SaslMechanisms(line))
            if (SaslShowsPassword(mechanism)) logIns.push_back(mechanism);
    }
    return logIns;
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

String Findings(const std::vector<String>& Parts)
{
    // A detail stays one line.
    const size_t shown = 5;
    String all;
    for (size_t i = 0; i < Parts.size() && i < shown; ++i) all += (all.empty() ? "" : "; ") + Parts[i];
    if (Parts.size() > shown) all += "; and " + IntToStr(static_cast<long long>(Parts.size() - shown)) + " more";
    return all;
}

}  // namespace CheckText
