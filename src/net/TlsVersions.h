// The protocol versions a TLS session offers: the current ones (TLS 1.2 and later), or one old
// version alone, to learn whether a server still accepts it (RFC 8996).
#pragma once

#include <cstdint>

#include "classlib/SysUtils.h"

enum class TTlsVersions : uint8_t { Current, Tls10, Tls11 };

// "TLS 1.0", "TLS 1.1", or "TLS 1.2 or later": a negotiated version is named the same way.
String TlsVersionsText(TTlsVersions Versions);
