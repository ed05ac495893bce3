// Bytes as text: hexadecimal and base64 (RFC 4648, with padding).
#pragma once

#include "classlib/SysUtils.h"

namespace Crypto {

// Two lowercase hex digits an octet.
String Hex(const String& bytes);
// "AB:CD:...", as certificate fingerprints are shown.
String HexFingerprint(const String& bytes);

String Base64Encode(const String& bytes);
// False, with bytes untouched, unless the text is base64 with its padding and nothing else.
bool Base64Decode(const String& text, String& bytes);

// The URL's alphabet ("-" and "_"), without padding (RFC 4648 section 5), as JWTs and PKCE use it.
String Base64UrlEncode(const String& bytes);
bool Base64UrlDecode(const String& text, String& bytes);

}  // namespace Crypto
