// The verdicts of STLS's posture from what was seen, values only: the capabilities on each side
// of the handshake, and the STLS port's TLS against the pop3s port's.
#pragma once

#include <vector>

#include "check/TlsVerdicts.h"

// CapaAfterStls from CAPA in plain text and CAPA after STLS on the same server.
TTlsVerdict JudgeCapaAfterStls(const std::vector<String>& Plain, const std::vector<String>& Tls);
// Both lists side by side, a capability a line: "before TLS | after TLS", "-" where one lacks it.
std::vector<String> CapabilitiesSideBySide(const std::vector<String>& Plain, const std::vector<String>& Tls);

// One port's handshake, as the report names it ("110 (STLS)").
struct TPortTls {
    String Port;
    TTlsFacts Tls;
};
// PortsAlike from two established handshakes: the certificate (its fingerprint, issuer and
// chain), the protocol and the cipher.
TTlsVerdict JudgePortsAlike(const TPortTls& Stls, const TPortTls& Pop3s);
// A handshake in one evidence line: protocol, cipher and the certificate.
String PortTlsText(const TPortTls& Side);
