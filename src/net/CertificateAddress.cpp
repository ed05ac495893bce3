#include "net/CertificateAddress.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>
#include <vector>

namespace {

// The address's bytes in network order, as certificates hold them; empty for a name.
std::vector<BYTE> AddressBytes(const String& Address)
{
    in6_addr v6;
    if (inet_pton(AF_INET6, Address.c_str(), &v6) == 1) return std::vector<BYTE>(v6.s6_addr, v6.s6_addr + 16);
    in_addr v4;
    if (inet_pton(AF_INET, Address.c_str(), &v4) == 1) {
        const BYTE* b = reinterpret_cast<const BYTE*>(&v4);
        return std::vector<BYTE>(b, b + 4);
    }
    return {};
}

}  // namespace

bool CertificateNamesAddress(PCCERT_CONTEXT Certificate, const String& Address)
{
    const std::vector<BYTE> wanted = AddressBytes(Address);
    if (wanted.empty() || !Certificate) return false;
    const CERT_INFO* info = Certificate->pCertInfo;
    PCERT_EXTENSION extension = CertFindExtension(szOID_SUBJECT_ALT_NAME2, info->cExtension, info->rgExtension);
    if (!extension) return false;
    CERT_ALT_NAME_INFO* names = nullptr;
    DWORD size = 0;
    if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ALTERNATE_NAME, extension->Value.pbData,
                             extension->Value.cbData, CRYPT_DECODE_ALLOC_FLAG, nullptr, &names, &size))
        return false;
    bool found = false;
    for (DWORD i = 0; i < names->cAltEntry && !found; ++i) {
        const CERT_ALT_NAME_ENTRY& entry = names->rgAltEntry[i];
        found = entry.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS && entry.IPAddress.cbData == wanted.size()
                && std::memcmp(entry.IPAddress.pbData, wanted.data(), wanted.size()) == 0;
    }
    LocalFree(names);
    return found;
}
