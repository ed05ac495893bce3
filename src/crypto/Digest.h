// Hashes, HMACs, PBKDF2 and random bytes from the platform's crypto API (BCrypt). Bytes travel
// in Strings; every function gives "" when the platform cannot do what is asked.
#pragma once

#include <cstdint>

#include "classlib/SysUtils.h"

namespace Crypto {

enum THashAlgorithm { hashMd5, hashSha1, hashSha256 };

// The digest's length in octets.
size_t HashLength(THashAlgorithm algorithm);

String Hash(THashAlgorithm algorithm, const String& data);
String Hmac(THashAlgorithm algorithm, const String& key, const String& data);
// PBKDF2 with HMAC over the algorithm, as long as the algorithm's digest.
String Pbkdf2(THashAlgorithm algorithm, const String& password, const String& salt, uint32_t iterations);
// Octets from the system's preferred random generator.
String RandomBytes(size_t count);

}  // namespace Crypto
