#include "app/Settings.h"

#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "classlib/IniFiles.h"

String SettingsFolder()
{
    char appData[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData))) return "";
    return String(appData) + "\\Varnel Mail";
}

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
const String kApopKey = "Apop";  // "1" when the window logs in with APOP
const String kStartTlsKey = "StartTls";
const String kCAFileKey = "CAFile";
const String kTrustedCertificateKey = "TrustedCertificate";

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

TSettings TSettings::Load(const String& FileName)
{
    const TIniFile file(FileName);
    TSettings settings;
    settings.Host = file.ReadString(kSection, kHostKey, "");
    settings.UserName = file.ReadString(kSection, kUserNameKey, "");
    settings.LogIn = file.ReadString(kSection, kApopKey, "") == "1" ? logInApop : logInUserPass;
    for (const String& host : SectionNames(FileName)) {
        if (SameText(host, kSection)) continue;
        THostOptions& options = settings.Hosts[host];
        options.StartTls = file.ReadString(host, kStartTlsKey, "") == "1";
        options.CAFile = file.ReadString(host, kCAFileKey, "");
        options.TrustedCertificate = file.ReadString(host, kTrustedCertificateKey, "");
    }
    return settings;
}

void TSettings::Save(const String& FileName) const
{
    TIniFile file(FileName);
    file.WriteString(kSection, kHostKey, Host);
    file.WriteString(kSection, kUserNameKey, UserName);
    file.WriteString(kSection, kApopKey, LogIn == logInApop ? "1" : "0");
    for (const auto& [host, options] : Hosts) {
        file.WriteString(host, kStartTlsKey, options.StartTls ? "1" : "0");
        file.WriteString(host, kCAFileKey, options.CAFile);
        file.WriteString(host, kTrustedCertificateKey, options.TrustedCertificate);
    }
}
