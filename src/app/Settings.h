// What the window remembers between runs, and where: the server and the user name, the log-in
// it uses, and per host the protection and trust of its sessions. Never the password: the file
// is plain text.
#pragma once

#include <cstdint>
#include <map>

#include "classlib/Classes.h"

// The program's folder in the user's own application-data folder: ordinary users cannot write
// the Windows folder, where a settings file named without a folder would land.
String SettingsFolder();
// The settings file "vmail" in that folder, which is made when missing.
String SettingsFileName();

// How the window logs in when a command needs it.
enum TLogInMethod : uint8_t { logInUserPass, logInApop };

// What the settings file says of one host, in a section named after it.
struct THostOptions {
    bool StartTls = false;      // pop3:// sessions upgraded with STLS
    String CAFile;              // roots trusted for this host instead of the machine's
    String TrustedCertificate;  // the SHA-256 fingerprint of one certificate accepted as it is
};

struct TSettings {
    String Host;
    String UserName;
    TLogInMethod LogIn = logInUserPass;
    // By host name; names compare without regard to case, as the file's sections do.
    struct TNoCase {
        bool operator()(const String& a, const String& b) const;
    };
    std::map<String, THostOptions, TNoCase> Hosts;

    // The options for Host; the defaults when the file names none.
    THostOptions OptionsFor(const String& Host) const;

    // A missing file, section or key reads as empty or off.
    static TSettings Load(const String& FileName);
    // Exception "Unable to write to <file name>" when the file cannot be written.
    void Save(const String& FileName) const;
};
