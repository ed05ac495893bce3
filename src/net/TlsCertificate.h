// Whether a TLS server's certificate may be trusted for the name the user typed. The platform's
// TLS completes the handshake whatever the certificate, so this judgement is the client's own.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include <memory>

#include "classlib/SysUtils.h"
#include "net/TlsFacts.h"

// The check's judgement of one certificate: the problem as a value, and as words for people.
struct TCertificateVerdict {
    TCertificateProblem Problem = TCertificateProblem::None;
    String Text;                 // "" when the certificate checks out, otherwise which check failed
    bool ChainComplete = false;  // the chain reaches a root with no certificate missing
};

class TCertificateCheck {
public:
    TCertificateCheck() = default;
    TCertificateCheck(const TCertificateCheck&) = delete;
    TCertificateCheck& operator=(const TCertificateCheck&) = delete;

    // The certificates of a PEM file become this check's roots, in place of the machine's: a
    // private CA trusted for this client only, nothing written anywhere. "" or what went wrong.
    // The roots made from the text last read are kept for the same text: a load run's
    // thousand handshakes parse it once.
    String UseCAFile(const String& FileName);
    // Whether the certificate checks out for ServerName, and if not, why.
    TCertificateVerdict Verify(PCCERT_CONTEXT Certificate, const String& ServerName) const;

    struct TRoots;

private:
    std::shared_ptr<const TRoots> FRoots;  // none: the machine's
};

// The subject's and the issuer's names as people read them ("localhost", "Varnel Test Root").
String CertificateSubject(PCCERT_CONTEXT Certificate);
String CertificateIssuer(PCCERT_CONTEXT Certificate);
// "AB:CD:..." over the certificate's DER bytes.
String Sha256Fingerprint(PCCERT_CONTEXT Certificate);
// Subject, issuer, expiry and fingerprint, for the transcript.
String CertificateText(PCCERT_CONTEXT Certificate);
