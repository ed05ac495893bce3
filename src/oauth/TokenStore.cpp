#include "oauth/TokenStore.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "classlib/WholeFile.h"
#include "oauth/Https.h"

namespace {

// More than any token file holds; a bound on what is read back.
constexpr size_t kMaxFile = 256 * 1024;

String Entropy(const String& Host, const String& UserName) { return "Varnel Mail token\n" + UserName + "\n" + Host; }

String Lowered(String Text)
{
    for (char& c : Text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return Text;
}

DATA_BLOB Blob(const String& Bytes)
{
    return {static_cast<DWORD>(Bytes.size()), reinterpret_cast<BYTE*>(const_cast<char*>(Bytes.data()))};
}

// Takes the platform's buffer, wiping it: it may hold the tokens.
String Taken(DATA_BLOB& Out)
{
    String bytes(reinterpret_cast<const char*>(Out.pbData), Out.cbData);
    SecureZeroMemory(Out.pbData, Out.cbData);
    LocalFree(Out.pbData);
    return bytes;
}

}  // namespace

String TokenFileName(const String& Folder, const String& Host, const String& UserName)
{
    String folder = Folder;
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    // Host names compare without regard to case, as the settings' sections do.
    return folder + PercentEncode(UserName) + "@" + PercentEncode(Lowered(Host)) + ".token";
}

bool StoreTokens(const String& Folder, const String& Host, const String& UserName, const TOAuthTokens& Tokens, String& Why)
{
    String plain = Tokens.AccessToken + "\n" + Tokens.RefreshToken + "\n" + std::to_string(Tokens.ExpiresAt) + "\n" +
                   Tokens.Scope + "\n";
    const String entropy = Entropy(Lowered(Host), UserName);
    DATA_BLOB in = Blob(plain), extra = Blob(entropy), out{};
    const BOOL ok = CryptProtectData(&in, L"Varnel Mail token", &extra, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out);
    SecureZeroMemory(plain.data(), plain.size());
    if (!ok) {
        Why = "the platform's data protection failed (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    CreateDirectoryA(Folder.c_str(), nullptr);
    const String file = TokenFileName(Folder, Host, UserName);
    if (!WriteWholeFile(Taken(out), file)) {
        Why = "cannot write " + file;
        return false;
    }
    return true;
}

bool LoadTokens(const String& Folder, const String& Host, const String& UserName, TOAuthTokens& Tokens, String& Why)
{
    Why.clear();
    const String file = TokenFileName(Folder, Host, UserName);
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    String blob;
    blob.resize(kMaxFile + 1);
    in.read(blob.data(), static_cast<std::streamsize>(blob.size()));
    blob.resize(static_cast<size_t>(in.gcount()));
    const String entropy = Entropy(Lowered(Host), UserName);
    DATA_BLOB data = Blob(blob), extra = Blob(entropy), out{};
    if (blob.size() > kMaxFile ||
        !CryptUnprotectData(&data, nullptr, &extra, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
        Why = file + " does not read back (not this user's, or damaged): sign in again: Get Token...";
        return false;
    }
    String plain = Taken(out);
    std::istringstream lines(plain);
    String expires;
    TOAuthTokens tokens;
    const bool whole = std::getline(lines, tokens.AccessToken) && std::getline(lines, tokens.RefreshToken) &&
                       std::getline(lines, expires) && std::getline(lines, tokens.Scope);
    SecureZeroMemory(plain.data(), plain.size());
    if (!whole || tokens.AccessToken.empty()) {
        Why = file + " holds no token: sign in again: Get Token...";
        return false;
    }
    tokens.ExpiresAt = std::atoll(expires.c_str());
    Tokens = std::move(tokens);
    return true;
}
