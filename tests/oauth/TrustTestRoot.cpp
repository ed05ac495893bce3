// The test set-up that makes the test provider's root trusted in the test prefix, as an
// administrator adds a private root on Windows: into the machine's "Root" store (Wine keeps it
// in HKLM\Software\Microsoft\SystemCertificates\Root). WinHTTP then checks the provider's
// certificate as any other; nothing switches a check off.
//   oauth_trust_root CA.pem...
#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
    if (store == nullptr) {
        std::fprintf(stderr, "oauth_trust_root: cannot open the machine's Root store (error %lu)\n", GetLastError());
        return 1;
    }
    int failures = 0;
    for (int i = 1; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        const std::string pem((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        DWORD size = 0;
        std::vector<BYTE> der;
        bool added = CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr);
        if (added) {
            der.resize(size);
            added = CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr) &&
                    CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), size,
                                                     CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
        }
        std::printf("oauth_trust_root: %s %s\n", argv[i], added ? "trusted" : "is no certificate");
        failures += added ? 0 : 1;
    }
    CertCloseStore(store, 0);
    return failures == 0 ? 0 : 1;
}
