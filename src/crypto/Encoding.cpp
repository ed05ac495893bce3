#include "crypto/Encoding.h"

#include <cstdint>

namespace Crypto {

namespace {

const char kBase64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

String HexWith(const String& bytes, const char* digits, const char* separator)
{
    String text;
    for (unsigned char b : bytes) {
        if (!text.empty()) text += separator;
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

}  // namespace

String Hex(const String& bytes)
{
    return HexWith(bytes, "0123456789abcdef", "");
}

String HexFingerprint(const String& bytes)
{
    return HexWith(bytes, "0123456789ABCDEF", ":");
}

String Base64Encode(const String& bytes)
{
    String text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        uint32_t group = 0;
        for (size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (size_t k = 0; k < 4; ++k) text += k <= n ? kBase64Digits[group >> (18 - 6 * k) & 63] : '=';
    }
    return text;
}

bool Base64Decode(const String& text, String& bytes)
{
    if (text.size() % 4 != 0) return false;
    String result;
    result.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Padding only at the very end: "xx==" or "xxx=".
        const size_t pad = last && text[i + 3] == '=' ? (text[i + 2] == '=' ? 2 : 1) : 0;
        uint32_t group = 0;
        for (size_t k = 0; k < 4; ++k) {
            const int value = k < 4 - pad ? Base64Value(text[i + k]) : 0;
            if (value < 0) return false;
            group = group << 6 | static_cast<uint32_t>(value);
        }
        for (size_t k = 0; k < 3 - pad; ++k) result += static_cast<char>(group >> (16 - 8 * k) & 255);
    }
    bytes = result;
    return true;
}

String Base64UrlEncode(const String& bytes)
{
    String text = Base64Encode(bytes);
    while (!text.empty() && text.back() == '=') text.pop_back();
    for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
    return text;
}

bool Base64UrlDecode(const String& text, String& bytes)
{
    String standard = text;
    for (char& c : standard) {
        if (c == '+' || c == '/' || c == '=') return false;
        c = c == '-' ? '+' : c == '_' ? '/' : c;
    }
    while (standard.size() % 4 != 0) standard += '=';
    return Base64Decode(standard, bytes);
}

}  // namespace Crypto
