// TPop3Account: where a session goes and as whom, as one value that the window, the server
// check and pop3check hand whole to the clients they make.
#pragma once

#include "pop3/Pop3Cli.h"

// A password or a bearer token. Its text is had only through Reveal, a name no one writes by
// a slip into a transcript line, a report or a description; it is wiped from memory when it
// goes.
class TPop3Secret {
public:
    TPop3Secret() = default;
    explicit TPop3Secret(String Text) : FText(std::move(Text)) {}
    TPop3Secret(const TPop3Secret&) = default;
    TPop3Secret& operator=(const TPop3Secret& Other);
    ~TPop3Secret();
    const String& Reveal() const { return FText; }
    bool Empty() const { return FText.empty(); }
    bool operator==(const TPop3Secret& Other) const { return FText == Other.FText; }

private:
    String FText;
};

// Where a session goes and as whom: the server, its protection and trust, the log-in.
struct TPop3Account {
    String Host;
    String Port = "pop3";
    TPop3Security Security = pop3Plain;
    String CAFile;              // roots trusted instead of the machine's; "" for the machine's
    String TrustedCertificate;  // the SHA-256 fingerprint of one certificate accepted as it is
    String UserName;
    TPop3LogInMethod LogInMethod = pop3UserPass;
    TPop3InitialResponse InitialResponse = pop3InitialResponseIfFits;
    String AuthorizationId;  // the identity PLAIN acts as; "" for the user's own
    // The secrets, each held only when a log-in takes it: the password of USER/PASS, APOP and
    // the password mechanisms, and the bearer token of XOAUTH2 and OAUTHBEARER.
    TPop3Secret PassWord;
    TPop3Secret Token;

    // What a user typed (a password field, a password file, a prompt): the token for a method
    // that logs in with one, otherwise the password.
    void TakeTyped(const String& Typed);
};
