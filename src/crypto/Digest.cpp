#include "crypto/Digest.h"

#include <windows.h>
#include <bcrypt.h>

namespace Crypto {

namespace {

LPCWSTR AlgorithmId(THashAlgorithm algorithm)
{
    switch (algorithm) {
    case hashMd5: return BCRYPT_MD5_ALGORITHM;
    case hashSha1: return BCRYPT_SHA1_ALGORITHM;
    case hashSha256: break;
    }
    return BCRYPT_SHA256_ALGORITHM;
}

PUCHAR Bytes(const String& s) { return reinterpret_cast<PUCHAR>(const_cast<char*>(s.data())); }
ULONG Size(const String& s) { return static_cast<ULONG>(s.size()); }

class TAlgorithm {
public:
    TAlgorithm(THashAlgorithm algorithm, bool hmac)
    {
        if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&FHandle, AlgorithmId(algorithm), nullptr,
                                                        hmac ? BCRYPT_ALG_HANDLE_HMAC_FLAG : 0)))
            FHandle = nullptr;
    }
    ~TAlgorithm()
    {
        if (FHandle) BCryptCloseAlgorithmProvider(FHandle, 0);
    }
    TAlgorithm(const TAlgorithm&) = delete;
    TAlgorithm& operator=(const TAlgorithm&) = delete;
    BCRYPT_ALG_HANDLE Handle() const { return FHandle; }

private:
    BCRYPT_ALG_HANDLE FHandle = nullptr;
};

// An HMAC key of no octets is a valid key; the platform wants a buffer all the same.
String Digest(THashAlgorithm algorithm, bool hmac, const String& key, const String& data)
{
    TAlgorithm provider(algorithm, hmac);
    if (!provider.Handle()) return "";
    static const UCHAR noKey = 0;
    BCRYPT_HASH_HANDLE hash = nullptr;
    String digest(HashLength(algorithm), '\0');
    const bool ok =
        BCRYPT_SUCCESS(BCryptCreateHash(provider.Handle(), &hash, nullptr, 0,
                                        hmac ? (key.empty() ? const_cast<PUCHAR>(&noKey) : Bytes(key)) : nullptr,
                                        hmac ? Size(key) : 0, 0)) &&
        BCRYPT_SUCCESS(BCryptHashData(hash, Bytes(data), Size(data), 0)) &&
        BCRYPT_SUCCESS(BCryptFinishHash(hash, Bytes(digest), Size(digest), 0));
    if (hash) BCryptDestroyHash(hash);
    return ok ? digest : "";
}

}  // namespace

size_t HashLength(THashAlgorithm algorithm)
{
    switch (algorithm) {
    case hashMd5: return 16;
    case hashSha1: return 20;
    case hashSha256: break;
    }
    return 32;
}

String Hash(THashAlgorithm algorithm, const String& data)
{
    return Digest(algorithm, false, "", data);
}

String Hmac(THashAlgorithm algorithm, const String& key, const String& data)
{
    return Digest(algorithm, true, key, data);
}

String Pbkdf2(THashAlgorithm algorithm, const String& password, const String& salt, uint32_t iterations)
{
    TAlgorithm provider(algorithm, true);
    if (!provider.Handle()) return "";
    String key(HashLength(algorithm), '\0');
    if (!BCRYPT_SUCCESS(BCryptDeriveKeyPBKDF2(provider.Handle(), Bytes(password), Size(password), Bytes(salt),
                                              Size(salt), iterations, Bytes(key), Size(key), 0)))
        return "";
    return key;
}

String RandomBytes(size_t count)
{
    String bytes(count, '\0');
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, Bytes(bytes), Size(bytes), BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        return "";
    return bytes;
}

}  // namespace Crypto
