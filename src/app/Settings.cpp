#include "app/Settings.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "classlib/IniFiles.h"

String SettingsFileName()
{
    String folder = SettingsFolder();
    if (folder.empty()) return "vmail";
    // A folder that cannot be made shows later, as the settings file that cannot be written.
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder + "\\vmail";
}

namespace {

const String kSection = "Data";
const String kHostKey = "Host";
const String kUserNameKey = "UserName";
const String kLogInKey = "LogInMethod";  // a method as Pop3LogInMethodText names it
const String kApopKey = "Apop";          // earlier versions' switch: "1" for APOP
const String kShowTimingsKey = "ShowTimings";
const String kStartTlsKey = "StartTls";
const String kCAFileKey = "CAFile";
const String kTrustedCertificateKey = "TrustedCertificate";
const String kTokenFileKey = "TokenFile";
const String kInitialResponseKey = "InitialResponse";
const String kAuthorizationIdKey = "AuthorizationId";
const String kOAuthPresetKey = "OAuthPreset";
// The provider's keys, each a field of TOAuthProvider.
const std::pair<const char*, String TOAuthProvider::*> kOAuthKeys[] = {
    {"OAuthIssuer", &TOAuthProvider::Issuer},
    {"OAuthAuthorizationEndpoint", &TOAuthProvider::AuthorizationEndpoint},
    {"OAuthDeviceEndpoint", &TOAuthProvider::DeviceEndpoint},
    {"OAuthTokenEndpoint", &TOAuthProvider::TokenEndpoint},
    {"OAuthClientId", &TOAuthProvider::ClientId},
    {"OAuthScope", &TOAuthProvider::Scope},
    {"OAuthAudience", &TOAuthProvider::Audience},
    {"OAuthFlow", &TOAuthProvider::Flow},
};
// In the order of TPop3InitialResponse.
const char* const kInitialResponses[] = {"WhenItFits", "Never", "Always"};

std::optional<TPop3LogInMethod> LogInMethodOf(const String& Text)
{
    TPop3LogInMethod method;
    if (!Pop3LogInMethodByName(Text, method)) return std::nullopt;
    return method;
}

std::optional<TPop3InitialResponse> InitialResponseOf(const String& Text)
{
    for (int i = 0; i <= pop3InitialResponseAlways; ++i)
        if (SameText(Text, kInitialResponses[i])) return static_cast<TPop3InitialResponse>(i);
    return std::nullopt;
}

// The names of the file's sections.
std::vector<String> SectionNames(const String& FileName)
{
    std::vector<char> buffer(4096);
    for (;;) {
        const DWORD size = GetPrivateProfileSectionNamesA(buffer.data(), static_cast<DWORD>(buffer.size()),
                                                          FileName.c_str());
        // The platform signals a cut list by a length of the buffer less two.
        if (size + 2 < buffer.size()) {
            std::vector<String> names;
            for (const char* name = buffer.data(); *name; name += strlen(name) + 1) names.emplace_back(name);
            return names;
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

bool TSettings::TNoCase::operator()(const String& a, const String& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

THostOptions TSettings::OptionsFor(const String& Host) const
{
    const auto found = Hosts.find(Host);
    return found == Hosts.end() ? THostOptions() : found->second;
}

TOAuthProvider THostOptions::Provider() const
{
    TOAuthProvider provider = OAuth;
    ApplyOAuthPreset(OAuthPreset, provider);
    return provider;
}

TPop3LogInMethod TSettings::LogInFor(const String& Host) const
{
    return OptionsFor(Host).LogIn.value_or(LogIn);
}

TSettings TSettings::Load(const String& FileName)
{
    const TIniFile file(FileName);
    TSettings settings;
    settings.Host = file.ReadString(kSection, kHostKey, "");
    settings.UserName = file.ReadString(kSection, kUserNameKey, "");
    const auto oldApop = file.ReadString(kSection, kApopKey, "") == "1" ? pop3Apop : pop3UserPass;
    settings.LogIn = LogInMethodOf(file.ReadString(kSection, kLogInKey, "")).value_or(oldApop);
    settings.ShowTimings = file.ReadString(kSection, kShowTimingsKey, "") == "1";
    for (const String& host : SectionNames(FileName)) {
        if (SameText(host, kSection)) continue;
        THostOptions& options = settings.Hosts[host];
        options.StartTls = file.ReadString(host, kStartTlsKey, "") == "1";
        options.CAFile = file.ReadString(host, kCAFileKey, "");
        options.TrustedCertificate = file.ReadString(host, kTrustedCertificateKey, "");
        options.LogIn = LogInMethodOf(file.ReadString(host, kLogInKey, ""));
        options.TokenFile = file.ReadString(host, kTokenFileKey, "");
        options.InitialResponse = InitialResponseOf(file.ReadString(host, kInitialResponseKey, ""));
        options.AuthorizationId = file.ReadString(host, kAuthorizationIdKey, "");
        options.OAuthPreset = file.ReadString(host, kOAuthPresetKey, "");
        for (const auto& [key, field] : kOAuthKeys) options.OAuth.*field = file.ReadString(host, key, "");
    }
    return settings;
}

void TSettings::Save(const String& FileName) const
{
    TIniFile file(FileName);
    file.WriteString(kSection, kHostKey, Host);
    file.WriteString(kSection, kUserNameKey, UserName);
    file.WriteString(kSection, kLogInKey, Pop3LogInMethodText(LogIn));
    file.WriteString(kSection, kShowTimingsKey, ShowTimings ? "1" : "0");
    for (const auto& [host, options] : Hosts) {
        file.WriteString(host, kStartTlsKey, options.StartTls ? "1" : "0");
        file.WriteString(host, kCAFileKey, options.CAFile);
        file.WriteString(host, kTrustedCertificateKey, options.TrustedCertificate);
        file.WriteString(host, kTokenFileKey, options.TokenFile);
        if (!options.AuthorizationId.empty()) file.WriteString(host, kAuthorizationIdKey, options.AuthorizationId);
        if (!options.OAuthPreset.empty()) file.WriteString(host, kOAuthPresetKey, options.OAuthPreset);
        for (const auto& [key, field] : kOAuthKeys)
            if (!(options.OAuth.*field).empty()) file.WriteString(host, key, options.OAuth.*field);
        if (options.LogIn) file.WriteString(host, kLogInKey, Pop3LogInMethodText(*options.LogIn));
        if (options.InitialResponse)
            file.WriteString(host, kInitialResponseKey, kInitialResponses[*options.InitialResponse]);
    }
}

bool ReadToken(const String& TokenFile, String& Token)
{
    if (ReadFirstLine(TokenFile, Token) != TFirstLine::Read) return false;
    Token = Trim(Token);
    return true;
}
