// What the window remembers between runs, and where: the server and the user name, and per host
// the log-in, the protection and trust of its sessions. Never the password or a token: the
// file is plain text; it names the file that holds a host's token instead.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "classlib/Classes.h"
#include "classlib/ProgramFolder.h"
#include "oauth/OAuthProvider.h"
#include "pop3/Pop3Cli.h"

// The settings file "vmail" in that folder, which is made when missing.
String SettingsFileName();

// What the settings file says of one host, in a section named after it.
struct THostOptions {
    bool StartTls = false;      // pop3:// sessions upgraded with STLS
    String CAFile;              // roots trusted for this host instead of the machine's
    String TrustedCertificate;  // the SHA-256 fingerprint of one certificate accepted as it is
    // The log-in chosen for this host; none: the settings' LogIn. A name the file holds that
    // is no method reads as none, and stays in the file.
    std::optional<TPop3LogInMethod> LogIn;
    String TokenFile;  // the file whose first line is the bearer token for XOAUTH2 and OAUTHBEARER
    std::optional<TPop3InitialResponse> InitialResponse;  // none: when it fits
    String AuthorizationId;  // the user PLAIN logs in as (a master user's log-in); "": the user's own
    // Where the host's tokens come from when no token file names one: OAuthIssuer=, the endpoints
    // one by one, OAuthClientId=, OAuthScope=, OAuthAudience=, OAuthFlow= (Browser, Device), over
    // OAuthPreset= (Google, Microsoft).
    TOAuthProvider OAuth;
    String OAuthPreset;

    // OAuth with the preset filling in what it does not say.
    TOAuthProvider Provider() const;
};

struct TSettings {
    String Host;
    String UserName;
    // The log-in of a host that names none: USER and PASS, or APOP where an earlier version
    // remembered its one APOP switch.
    TPop3LogInMethod LogIn = pop3UserPass;
    // Each status line of the transcript with its round trip.
    bool ShowTimings = false;
    // By host name; names compare without regard to case, as the file's sections do.
    struct TNoCase {
        bool operator()(const String& a, const String& b) const;
    };
    std::map<String, THostOptions, TNoCase> Hosts;

    // The options for Host; the defaults when the file names none.
    THostOptions OptionsFor(const String& Host) const;
    // The log-in for Host: its own, or LogIn.
    TPop3LogInMethod LogInFor(const String& Host) const;

    // A missing file, section or key reads as empty or off.
    static TSettings Load(const String& FileName);
    // Exception "Unable to write to <file name>" when the file cannot be written.
    void Save(const String& FileName) const;
};

// The token in TokenFile's first line, without surrounding blanks; false when the file cannot
// be read.
bool ReadToken(const String& TokenFile, String& Token);
