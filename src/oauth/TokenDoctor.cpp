#include "oauth/TokenDoctor.h"

#include <algorithm>
#include <ctime>
#include <sstream>

#include "crypto/Encoding.h"
#include "classlib/Json.h"

namespace {

// Scopes that ask for sign-in or a refresh token, not for mail: a token need not carry them.
const char* const kNotMailScopes[] = {"openid", "offline_access", "email", "profile"};

std::vector<String> Words(const String& Text)
{
    std::istringstream in(Text);
    std::vector<String> words;
    for (String word; in >> word;) words.push_back(word);
    return words;
}

bool SameNoCase(const String& a, const String& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return tolower(static_cast<unsigned char>(x)) == tolower(static_cast<unsigned char>(y)); });
}

String Joined(const std::vector<String>& Items)
{
    String text;
    for (const String& item : Items) text += (text.empty() ? "" : " ") + item;
    return text.empty() ? "(none)" : text;
}

String UtcTime(long long Seconds)
{
    const std::time_t t = static_cast<std::time_t>(Seconds);
    std::tm parts{};
    if (gmtime_s(&parts, &t) != 0) return std::to_string(Seconds);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
    return text;
}

String Span(long long Seconds)
{
    if (Seconds < 120) return std::to_string(Seconds) + " s";
    if (Seconds < 7200) return std::to_string(Seconds / 60) + " min";
    return std::to_string(Seconds / 3600) + " h";
}

// A scope asked for is in the token as it is, or as its last part (a provider may write
// "https://host/POP.AccessAsUser.All" as "POP.AccessAsUser.All" in its tokens).
bool HasScope(const std::vector<String>& Scopes, const String& Wanted)
{
    for (const String& scope : Scopes) {
        if (scope == Wanted) return true;
        if (Wanted.size() > scope.size() && Wanted.compare(Wanted.size() - scope.size(), scope.size(), scope) == 0 &&
            Wanted[Wanted.size() - scope.size() - 1] == '/')
            return true;
    }
    return false;
}

}  // namespace

bool ReadTokenClaims(const String& Token, TTokenClaims& Claims)
{
    const auto first = Token.find('.');
    const auto second = first == String::npos ? String::npos : Token.find('.', first + 1);
    if (second == String::npos || Token.find('.', second + 1) != String::npos) return false;
    String headerText, claimsText, why;
    TJson header, claims;
    if (!Crypto::Base64UrlDecode(Token.substr(0, first), headerText) ||
        !Crypto::Base64UrlDecode(Token.substr(first + 1, second - first - 1), claimsText) ||
        !TJson::Parse(headerText, header, why) || header["alg"].Kind() != TJson::jsonString ||
        !TJson::Parse(claimsText, claims, why) || claims.Kind() != TJson::jsonObject)
        return false;
    Claims = TTokenClaims();
    Claims.Issuer = claims["iss"].Text();
    Claims.Audiences = claims["aud"].Strings();
    Claims.Scopes = claims["scope"].Kind() == TJson::jsonString ? Words(claims["scope"].Text()) : claims["scp"].Strings();
    if (claims["scp"].Kind() == TJson::jsonString) Claims.Scopes = Words(claims["scp"].Text());
    Claims.Subject = claims["sub"].Text();
    for (const char* name : {"preferred_username", "email", "upn", "unique_name"})
        if (!claims[name].Text().empty()) Claims.UserNames.push_back(claims[name].Text());
    Claims.ExpiresAt = claims["exp"].Integer(0);
    return true;
}

std::vector<String> DiagnoseToken(const String& Token, const TTokenExpectation& Expected)
{
    TTokenClaims claims;
    if (!ReadTokenClaims(Token, claims)) return {"Token: not a JWT: only the server's answer can tell"};
    std::vector<String> lines{
        "Token: a JWT issued by " + (claims.Issuer.empty() ? String("(no issuer)") : claims.Issuer) + " for " +
            Joined(claims.Audiences) + ", scopes " + Joined(claims.Scopes) + ", subject " +
            (claims.Subject.empty() ? String("(none)") : claims.Subject) +
            (claims.UserNames.empty() ? String() : ", user " + Joined(claims.UserNames)) + ", " +
            (claims.ExpiresAt == 0 ? String("no expiry") : "expires " + UtcTime(claims.ExpiresAt))};
    if (claims.ExpiresAt != 0 && claims.ExpiresAt <= Expected.Now)
        lines.push_back("Token: expired " + Span(Expected.Now - claims.ExpiresAt) +
                        " ago by the local clock: it needs refreshing, or Get Token... again");
    if (!Expected.Audience.empty() &&
        std::find(claims.Audiences.begin(), claims.Audiences.end(), Expected.Audience) == claims.Audiences.end())
        lines.push_back("Token: issued for another audience (" + Joined(claims.Audiences) + "), not " + Expected.Audience);
    for (const String& scope : Words(Expected.Scope)) {
        if (std::find(std::begin(kNotMailScopes), std::end(kNotMailScopes), scope) != std::end(kNotMailScopes)) continue;
        if (!HasScope(claims.Scopes, scope)) lines.push_back("Token: missing the mail scope " + scope);
    }
    std::vector<String> names = claims.UserNames;
    if (!claims.Subject.empty()) names.push_back(claims.Subject);
    if (!Expected.UserName.empty() &&
        std::none_of(names.begin(), names.end(), [&](const String& name) { return SameNoCase(name, Expected.UserName); }))
        lines.push_back("Token: issued for another user (" + Joined(names) + ") than the user name " + Expected.UserName);
    if (!Expected.Issuer.empty() && !claims.Issuer.empty() && claims.Issuer != Expected.Issuer)
        lines.push_back("Token: issued by " + claims.Issuer + ", not by this host's provider " + Expected.Issuer);
    return lines;
}
