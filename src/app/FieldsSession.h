// The rule that turns the window's fields and its settings into a session: which session the
// fields name, whether the open one is theirs, how a session is described, which token it takes.
// Plain functions over values, so a table tests them without a window or a server.
#pragma once

#include <optional>

#include "app/Settings.h"
#include "pop3/Pop3Account.h"

// What the user typed.
struct TFields {
    String Server;    // a host, or a URL (pop3s://host:port)
    String UserName;
    String PassWord;  // never shown: the password, or the token of a method that logs in with one
};

// The session the fields name.
struct TFieldsSession {
    TPop3Account Account;
    // The roots the server check trusts: the account's, or for a host typed bare (which the
    // session leaves in plain text, while the check tries STLS) those the settings name for it.
    String CheckCAFile;
    // The host's token file when the settings name one that cannot be read: no token then.
    String UnreadableTokenFile;
    // The host's provider when the log-in takes the token kept for the user at the host (the
    // method takes a token, no token file is named, the settings name a provider).
    std::optional<TOAuthProvider> KeptToken;
};

// The session for Fields with what Settings says of its host. A host typed bare stays in plain
// text on ServicePort (the client's stored service), as it always did; a POP3 URL takes its
// port, its protection (upgraded by STLS when the settings say so) and the host's trust. The
// token comes from the host's token file when the settings name one, the typed secret being
// the password then; so it is when the token is the one kept for the user (KeptToken);
// otherwise the typed secret is the token of a method that takes one.
TFieldsSession SessionOf(const TFields& Fields, const TSettings& Settings, const String& ServicePort);
// Whether Open goes to the server and mailbox that Wanted names.
bool IsSessionOf(const TPop3Account& Open, const TPop3Account& Wanted);
// "user at host:port (protection)", with " for <authorisation identity>" after the user when
// there is one; never a secret.
String Describe(const TPop3Account& Account);
