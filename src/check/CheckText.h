// The text rules the server check judges replies by, kept apart from any connection: listings,
// unique ids, capabilities, headers and the lines of a message's octets.
#pragma once

#include <cstdint>
#include <vector>

#include "classlib/SysUtils.h"

struct TListedMessage {
    int32_t Number = 0;
    int64_t Size = 0;
};
using TListing = std::vector<TListedMessage>;

struct TUidlEntry {
    int32_t Number = 0;
    String Id;
};
using TUidlListing = std::vector<TUidlEntry>;

namespace CheckText {

// The lines of a reply's data, each without its CR LF (or bare LF).
std::vector<String> SplitLines(const String& Octets);

// "n size" lines; false, with what was read so far, at the first line that is not one.
bool ParseListing(const std::vector<String>& Lines, TListing& Listing);
// "n id" lines: the id is everything after the blank that follows the number, so that a blank
// inside it shows; false at the first line without a number and a blank.
bool ParseUidls(const std::vector<String>& Lines, TUidlListing& Uidls);

// 1 to 70 characters from 0x21 to 0x7E.
bool IsWellFormedUid(const String& Id);
// A capability line: a tag of printable characters, then blank-separated arguments.
bool IsWellFormedCapability(const String& Line);
// A language tag's shape (RFC 5646): subtags of 1 to 8 letters or digits joined by "-", the
// first of letters ("de", "en-GB", "i-default", "x-klingon").
bool IsLanguageTag(const String& Tag);
// A line of LANG's listing: a language tag, optionally a space and a description in UTF-8.
bool IsLanguageListing(const String& Line);
// The language tag that a positive reply to "LANG tag" names ("+OK es Idioma cambiado" gives
// "es"), or "".
String ChosenLanguage(const String& Reply);

// The mechanisms that the SASL lines of a CAPA list name, in capitals (Pop3Text::SaslMechanisms).
std::vector<String> SaslMechanisms(const std::vector<String>& Capabilities);
// The log-ins a CAPA list offers that show the password itself: "USER" and the SASL
// mechanisms that send it (PLAIN, LOGIN), in the list's order.
std::vector<String> PasswordLogIns(const std::vector<String>& Capabilities);

// A message's header: its octets up to and including the empty line that ends it (all of them
// when it has none).
String HeaderOf(const String& Octets);
// The length in octets, line break included, of the message's longest line.
size_t LongestLine(const String& Octets);

// Findings as a detail of one line: the first few, "; "-separated, and how many more.
String Findings(const std::vector<String>& Parts);

}  // namespace CheckText
