#include "net/TlsFacts.h"

#include <cmath>
#include <cstring>

#include "net/TlsCertificate.h"
#include "net/TlsSession.h"

namespace {

String Narrow(const wchar_t* text)
{
    char out[256] = {};
    WideCharToMultiByte(CP_ACP, 0, text, -1, out, sizeof out - 1, nullptr, nullptr);
    return out;
}

double Ticks(const FILETIME& Time)
{
    return static_cast<double>((static_cast<uint64_t>(Time.dwHighDateTime) << 32) | Time.dwLowDateTime);
}

int DaysToExpiry(PCCERT_CONTEXT Certificate)
{
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    const double perDay = 24.0 * 3600 * 10000000;
    return static_cast<int>(std::floor((Ticks(Certificate->pCertInfo->NotAfter) - Ticks(now)) / perDay));
}

// A FILETIME counts 100 ns from 1601; Unix time seconds from 1970.
int64_t UnixSeconds(const FILETIME& Time)
{
    return static_cast<int64_t>(std::floor((Ticks(Time) - 116444736000000000.0) / 10000000));
}

// An elliptic curve's key is as long as its curve; the platform gives the length of RSA keys.
int KeyBits(PCCERT_CONTEXT Certificate)
{
    const CERT_PUBLIC_KEY_INFO& key = Certificate->pCertInfo->SubjectPublicKeyInfo;
    if (std::strcmp(key.Algorithm.pszObjId, szOID_ECC_PUBLIC_KEY) != 0)
        return static_cast<int>(CertGetPublicKeyLength(X509_ASN_ENCODING, const_cast<CERT_PUBLIC_KEY_INFO*>(&key)));
    // The curve's OID, DER-encoded in the parameters: P-256, P-384, P-521.
    struct TCurve {
        const char* oid;
        int bits;
    };
    static const TCurve curves[] = {{szOID_ECC_CURVE_P256, 256}, {szOID_ECC_CURVE_P384, 384}, {szOID_ECC_CURVE_P521, 521}};
    void* decoded = nullptr;
    DWORD size = 0;
    int bits = 0;
    if (CryptDecodeObjectEx(X509_ASN_ENCODING, X509_OBJECT_IDENTIFIER, key.Algorithm.Parameters.pbData,
                            key.Algorithm.Parameters.cbData, CRYPT_DECODE_ALLOC_FLAG, nullptr, &decoded, &size)) {
        for (const TCurve& curve : curves)
            if (std::strcmp(*static_cast<LPSTR*>(decoded), curve.oid) == 0) bits = curve.bits;
        LocalFree(decoded);
    }
    return bits;
}

String KeyAlgorithm(PCCERT_CONTEXT Certificate)
{
    const char* oid = Certificate->pCertInfo->SubjectPublicKeyInfo.Algorithm.pszObjId;
    if (std::strcmp(oid, szOID_RSA_RSA) == 0) return "RSA";
    if (std::strcmp(oid, szOID_ECC_PUBLIC_KEY) == 0) return "ECDSA";
    return oid;
}

String SignatureAlgorithm(PCCERT_CONTEXT Certificate)
{
    const char* oid = Certificate->pCertInfo->SignatureAlgorithm.pszObjId;
    PCCRYPT_OID_INFO info = CryptFindOIDInfo(CRYPT_OID_INFO_OID_KEY, const_cast<char*>(oid), CRYPT_SIGN_ALG_OID_GROUP_ID);
    return info && info->pwszName ? Narrow(info->pwszName) : String(oid);
}

}  // namespace

TTlsFacts TlsFactsOf(const TTlsSession& Session)
{
    TTlsFacts facts;
    facts.Established = Session.Established();
    facts.Protocol = Session.ProtocolText();
    facts.Cipher = Session.CipherText();
    if (PCCERT_CONTEXT certificate = Session.PeerCertificate()) {
        facts.DaysToExpiry = DaysToExpiry(certificate);
        facts.NotAfter = UnixSeconds(certificate->pCertInfo->NotAfter);
        facts.KeyBits = KeyBits(certificate);
        facts.KeyAlgorithm = KeyAlgorithm(certificate);
        facts.SignatureAlgorithm = SignatureAlgorithm(certificate);
        facts.Subject = CertificateSubject(certificate);
        facts.Issuer = CertificateIssuer(certificate);
        facts.Fingerprint = Sha256Fingerprint(certificate);
    }
    return facts;
}
