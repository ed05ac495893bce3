// Whether a transcript line gives a secret away: in the clear, or inside base64 as a SASL
// message carries it (the password, a token, a SCRAM proof or signature, a digest).
#pragma once

#include <sstream>
#include <vector>

#include "crypto/Encoding.h"

inline bool HasHexRun(const String& text, size_t length)
{
    size_t run = 0;
    for (char c : text) {
        run = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ? run + 1 : 0;
        if (run >= length) return true;
    }
    return false;
}

inline bool ShowsSecret(const String& line, const std::vector<String>& secrets)
{
    std::vector<String> texts{line};
    std::istringstream words(line);
    for (String word; words >> word;) {
        String decoded;
        if (Crypto::Base64Decode(word, decoded)) texts.push_back(decoded);
    }
    for (const String& text : texts) {
        for (const String& secret : secrets)
            if (!secret.empty() && text.find(secret) != String::npos) return true;
        const size_t proof = text.find(",p=");
        if (proof != String::npos && text.compare(proof + 3, 4, "****") != 0) return true;
        if (text.compare(0, 2, "v=") == 0 && text.compare(2, 4, "****") != 0) return true;
        if (HasHexRun(text, 32)) return true;  // CRAM-MD5's or APOP's digest
    }
    return false;
}
