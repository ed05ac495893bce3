#include "net/TlsCertificate.h"

#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "crypto/Digest.h"
#include "crypto/Encoding.h"
#include "net/CertificateAddress.h"

namespace {

std::wstring Wide(const String& s)
{
    std::wstring w(s.size(), L'\0');
    int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), &w[0], static_cast<int>(w.size()));
    w.resize(n > 0 ? n : 0);
    return w;
}

String Hex(unsigned long code)
{
    char text[16];
    wsprintfA(text, "0x%08lX", code);
    return text;
}

// The platform says "expired" for both ends of the validity period; the dates tell which.
TCertificateProblem TimeProblem(PCCERT_CONTEXT certificate)
{
    return CertVerifyTimeValidity(nullptr, certificate->pCertInfo) < 0 ? TCertificateProblem::NotYetValid
                                                                       : TCertificateProblem::Expired;
}

TCertificateVerdict PolicyProblem(DWORD error, PCCERT_CONTEXT certificate, const String& serverName)
{
    switch (error) {
    case static_cast<DWORD>(CERT_E_UNTRUSTEDROOT):
        return {TCertificateProblem::Untrusted, "the certificate's issuer is not trusted"};
    case static_cast<DWORD>(CERT_E_CHAINING):
        return {TCertificateProblem::Untrusted, "the certificate's issuer is unknown"};
    case static_cast<DWORD>(CERT_E_CN_NO_MATCH):
        return {TCertificateProblem::NotForName, "the certificate is not for the name " + serverName};
    case static_cast<DWORD>(CERT_E_EXPIRED):
        return {TimeProblem(certificate), "the certificate has expired or is not valid yet"};
    case static_cast<DWORD>(CRYPT_E_REVOKED):
        return {TCertificateProblem::Revoked, "the certificate has been revoked"};
    case static_cast<DWORD>(CERT_E_WRONG_USAGE):
        return {TCertificateProblem::Other, "the certificate is not for TLS servers"};
    default: return {TCertificateProblem::Other, "the certificate was refused (" + Hex(error) + ")"};
    }
}

TCertificateVerdict ChainProblem(DWORD trust, PCCERT_CONTEXT certificate)
{
    if (trust & CERT_TRUST_IS_PARTIAL_CHAIN)
        return {TCertificateProblem::Untrusted, "the certificate's chain is incomplete (issuer unknown)"};
    if (trust & CERT_TRUST_IS_UNTRUSTED_ROOT)
        return {TCertificateProblem::Untrusted, "the certificate's issuer is not trusted"};
    if (trust & CERT_TRUST_IS_NOT_TIME_VALID)
        return {TimeProblem(certificate), "the certificate has expired or is not valid yet"};
    if (trust & CERT_TRUST_IS_REVOKED) return {TCertificateProblem::Revoked, "the certificate has been revoked"};
    return {TCertificateProblem::Other, "the certificate's chain is not trusted (" + Hex(trust) + ")"};
}

String NameOf(PCCERT_CONTEXT certificate, DWORD flags)
{
    char name[512] = {};
    CertGetNameStringA(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, flags, nullptr, name, sizeof name);
    return name;
}

}  // namespace

// A CA file's certificates and the chain engine that trusts them alone.
struct TCertificateCheck::TRoots {
    HCERTSTORE Store = nullptr;
    HCERTCHAINENGINE Engine = nullptr;
    TRoots() = default;
    TRoots(const TRoots&) = delete;
    TRoots& operator=(const TRoots&) = delete;
    ~TRoots()
    {
        if (Engine) CertFreeCertificateChainEngine(Engine);
        if (Store) CertCloseStore(Store, 0);
    }
};

namespace {

// The roots made from the CA file last read, and its text.
std::mutex LastCAFileLock;
String LastCAFileText;
std::shared_ptr<const TCertificateCheck::TRoots> LastCAFileRoots;

}  // namespace

String TCertificateCheck::UseCAFile(const String& FileName)
{
    std::ifstream file(FileName, std::ios::binary);
    if (!file) return "cannot read the CA file " + FileName;
    std::stringstream all;
    all << file.rdbuf();
    const String pem = all.str();
    {
        std::lock_guard<std::mutex> hold(LastCAFileLock);
        if (LastCAFileRoots && pem == LastCAFileText) {
            FRoots = LastCAFileRoots;
            return "";
        }
    }
    auto roots = std::make_shared<TRoots>();
    roots->Store = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
    int added = 0;
    const String begin = "-----BEGIN CERTIFICATE-----", end = "-----END CERTIFICATE-----";
    for (size_t at = pem.find(begin); at != String::npos; at = pem.find(begin, at + 1)) {
        size_t stop = pem.find(end, at);
        if (stop == String::npos) break;
        const String block = pem.substr(at, stop + end.size() - at);
        DWORD size = 0;
        if (!CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER, nullptr,
                                  &size, nullptr, nullptr))
            continue;
        std::vector<BYTE> der(size);
        if (CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER, der.data(),
                                 &size, nullptr, nullptr) &&
            CertAddEncodedCertificateToStore(roots->Store, X509_ASN_ENCODING, der.data(), size, CERT_STORE_ADD_ALWAYS,
                                             nullptr))
            ++added;
    }
    if (added == 0) return "no certificate in the CA file " + FileName;
    // Built for Windows 7, the configuration ends with the exclusive stores: the size Wine knows.
    CERT_CHAIN_ENGINE_CONFIG config = {};
    config.cbSize = sizeof config;
    config.hExclusiveRoot = roots->Store;
    if (!CertCreateCertificateChainEngine(&config, &roots->Engine))
        return "cannot use the CA file " + FileName + " (" + Hex(GetLastError()) + ")";
    FRoots = roots;
    std::lock_guard<std::mutex> hold(LastCAFileLock);
    LastCAFileText = pem;
    LastCAFileRoots = roots;
    return "";
}

TCertificateVerdict TCertificateCheck::Verify(PCCERT_CONTEXT Certificate, const String& ServerName) const
{
    if (!Certificate) return {TCertificateProblem::Other, "the server sent no certificate"};
    CERT_CHAIN_PARA chainPara = {};
    chainPara.cbSize = sizeof chainPara;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    HCERTCHAINENGINE engine = FRoots ? FRoots->Engine : nullptr;
    if (!CertGetCertificateChain(engine, Certificate, nullptr, Certificate->hCertStore, &chainPara, 0, nullptr, &chain))
        return {TCertificateProblem::Other, "the certificate's chain cannot be built (" + Hex(GetLastError()) + ")"};
    std::wstring name = Wide(ServerName);
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl = {};
    ssl.cbSize = sizeof ssl;
    ssl.dwAuthType = AUTHTYPE_SERVER;
    ssl.pwszServerName = &name[0];
    CERT_CHAIN_POLICY_PARA policy = {};
    policy.cbSize = sizeof policy;
    policy.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS status = {};
    status.cbSize = sizeof status;
    TCertificateVerdict verdict;
    if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status))
        verdict = {TCertificateProblem::Other, "the certificate cannot be checked (" + Hex(GetLastError()) + ")"};
    else if (status.dwError
             && !(status.dwError == static_cast<DWORD>(CERT_E_CN_NO_MATCH) && CertificateNamesAddress(Certificate, ServerName)))
        verdict = PolicyProblem(status.dwError, Certificate, ServerName);
    // Under Wine a chain the platform could not complete passes the policy: its own status says so.
    else if (chain->TrustStatus.dwErrorStatus)
        verdict = ChainProblem(chain->TrustStatus.dwErrorStatus, Certificate);
    verdict.ChainComplete = !(chain->TrustStatus.dwErrorStatus & CERT_TRUST_IS_PARTIAL_CHAIN);
    CertFreeCertificateChain(chain);
    return verdict;
}

String CertificateSubject(PCCERT_CONTEXT Certificate)
{
    return NameOf(Certificate, 0);
}

String CertificateIssuer(PCCERT_CONTEXT Certificate)
{
    return NameOf(Certificate, CERT_NAME_ISSUER_FLAG);
}

String Sha256Fingerprint(PCCERT_CONTEXT Certificate)
{
    const String der(reinterpret_cast<const char*>(Certificate->pbCertEncoded), Certificate->cbCertEncoded);
    return Crypto::HexFingerprint(Crypto::Hash(Crypto::hashSha256, der));
}

String CertificateText(PCCERT_CONTEXT Certificate)
{
    SYSTEMTIME expiry = {};
    FileTimeToSystemTime(&Certificate->pCertInfo->NotAfter, &expiry);
    char date[32];
    wsprintfA(date, "%04u-%02u-%02u", expiry.wYear, expiry.wMonth, expiry.wDay);
    return "subject " + CertificateSubject(Certificate) + ", issuer " + CertificateIssuer(Certificate) +
           ", expires " + date + ", SHA-256 " + Sha256Fingerprint(Certificate);
}
