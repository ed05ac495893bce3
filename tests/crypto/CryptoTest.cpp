// The crypto library against published test vectors.
#include <gtest/gtest.h>

#include "crypto/Digest.h"
#include "crypto/Encoding.h"

namespace {

using namespace Crypto;

String Unhex(const String& hex)
{
    String bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

TEST(Crypto, HashesHmacsAndPbkdf2GiveThePublishedDigests)
{
    struct Case {
        const char* what;
        String digest;
        String hex;
    };
    const Case cases[] = {
        {"MD5 of nothing", Hash(hashMd5, ""), "d41d8cd98f00b204e9800998ecf8427e"},
        {"SHA-1 of abc", Hash(hashSha1, "abc"), "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"SHA-256 of abc", Hash(hashSha256, "abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // RFC 2104's example, and the well-known one with the key "key"
        {"HMAC-MD5", Hmac(hashMd5, "Jefe", "what do ya want for nothing?"), "750c783e6ab0b503eaa86e310a5db738"},
        {"HMAC-SHA-256", Hmac(hashSha256, "key", "The quick brown fox jumps over the lazy dog"),
         "f7bc83f430538424b13298e6aa6fb143ef4d59a14946175997479dbc2d1a3cd8"},
        {"HMAC-SHA-1 with an empty key", Hmac(hashSha1, "", ""), "fbdb1d1b18aa6c08324b7d64b71fb76370690e1d"},
        // RFC 6070
        {"PBKDF2-SHA-1, 1 iteration", Pbkdf2(hashSha1, "password", "salt", 1), "0c60c80f961f0e71f3a9b524af6012062fe037a6"},
        {"PBKDF2-SHA-1, 4096 iterations", Pbkdf2(hashSha1, "password", "salt", 4096),
         "4b007901b765489abead49d926f721d065a429c1"},
    };
    for (const Case& c : cases) EXPECT_EQ(Hex(c.digest), c.hex) << c.what;
}

TEST(Crypto, RandomBytesDiffer)
{
    const String a = RandomBytes(18);
    EXPECT_EQ(a.size(), 18u);
    EXPECT_NE(a, RandomBytes(18));
}

TEST(Crypto, HexAndFingerprint)
{
    EXPECT_EQ(Hex(Unhex("00ff10ab")), "00ff10ab");
    EXPECT_EQ(HexFingerprint(Unhex("00ff10ab")), "00:FF:10:AB");
    EXPECT_EQ(HexFingerprint(""), "");
}

TEST(Crypto, Base64BothWaysAsRfc4648)
{
    const char* const pairs[][2] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                                    {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                                    {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "+/8="}};
    for (const auto& pair : pairs) {
        EXPECT_EQ(Base64Encode(pair[0]), pair[1]);
        String decoded = "untouched";
        EXPECT_TRUE(Base64Decode(pair[1], decoded)) << pair[1];
        EXPECT_EQ(decoded, pair[0]);
    }
}

TEST(Crypto, Base64RefusesWhatIsNotBase64)
{
    for (const char* text : {"Zm9", "Zg=a", "Z===", "====", "Zm9v!A==", "=Zm9", "Zg==Zm9v", "Zm 9v", "Zm9v\r\n"}) {
        String decoded = "untouched";
        EXPECT_FALSE(Base64Decode(text, decoded)) << text;
        EXPECT_EQ(decoded, "untouched");
    }
}

}  // namespace
