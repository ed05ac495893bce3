// What a connection's TLS handshake gave, fact by fact, for those who judge a server rather
// than talk to it: protocol and cipher, and the server's certificate as the client found it.
#pragma once

#include <cstdint>

#include "classlib/SysUtils.h"

class TTlsSession;

// What is wrong with the server's certificate, as a value (CertificateError stays the text).
enum class TCertificateProblem : uint8_t { None, Untrusted, NotForName, Expired, NotYetValid, Revoked, Other };

struct TTlsFacts {
    // The handshake of this connection completed. The facts stay until the next connection,
    // also when the certificate was then refused and the connection ended: they say why.
    bool Established = false;
    String Protocol;            // "TLS 1.2"
    String Cipher;              // "AES 256, ECDHE"
    String CertificateError;    // "" when the certificate checks out for the name
    TCertificateProblem CertificateProblem = TCertificateProblem::None;
    bool ChainComplete = false; // the chain reaches a root without certificates missing
    int DaysToExpiry = 0;       // whole days left; below 0 once expired
    int64_t NotAfter = 0;       // the certificate's end, in seconds since 1970 (UTC)
    int KeyBits = 0;
    String KeyAlgorithm;        // "RSA", "ECDSA", or the key's OID
    String SignatureAlgorithm;  // "sha256RSA", "sha1RSA", "sha256ECDSA", ... or the OID
    String Subject;
    String Issuer;
    String Fingerprint;         // SHA-256 over the certificate's DER bytes, "AB:CD:..."
};

// The facts of an established session, its certificate's judgement aside.
TTlsFacts TlsFactsOf(const TTlsSession& Session);
