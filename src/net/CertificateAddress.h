// Whether a certificate is issued for an address: its subjectAltName's IP address entries. Wine's
// SSL policy check matches host names only, so a server typed as an address is matched here.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include "classlib/SysUtils.h"

// Address is an IPv4 or IPv6 address as typed ("127.0.0.1", "::1"); false for anything else.
bool CertificateNamesAddress(PCCERT_CONTEXT Certificate, const String& Address);
