// SASL mechanisms (RFC 4422) as the client's side: each one a small object that turns the
// server's challenges into the client's responses, bytes in and bytes out, knowing nothing of
// the protocol that carries them.
#pragma once

#include <memory>

#include "classlib/SysUtils.h"

// In UTF-8, as the mechanisms send them.
struct TSaslCredentials {
    String UserName;
    String PassWord;
    String Token;            // an OAuth 2.0 bearer token
    String AuthorizationId;  // PLAIN's identity to act as; "" for the user's own
};

// One message of the exchange, and how a transcript shows it.
struct TSaslMessage {
    String Data;          // the octets, before base64
    String Shown;         // Data as readable text, every secret in it as "****"
    bool Secret = false;  // Data holds a secret, so its base64 must not be shown either
};

class TSaslMechanism {
public:
    explicit TSaslMechanism(String Name) : FName(std::move(Name)) {}
    virtual ~TSaslMechanism() = default;
    TSaslMechanism(const TSaslMechanism&) = delete;
    TSaslMechanism& operator=(const TSaslMechanism&) = delete;

    const String& Name() const { return FName; }
    // Whether the client speaks first; its first message then comes from InitialResponse.
    virtual bool HasInitialResponse() const { return false; }
    virtual TSaslMessage InitialResponse() { return {}; }
    // The client's response to one challenge; false when the challenge is refused, with the
    // reason in Error.
    virtual bool Respond(const String& Challenge, TSaslMessage& Response) = 0;
    // Whether the server's report of success may be believed, or false with the reason in
    // Error: SCRAM believes it only once the server has proved that it knows the password.
    virtual bool AcceptSuccess() { return true; }
    // How a transcript shows a challenge of this mechanism.
    virtual TSaslMessage ShowChallenge(const String& Challenge) const;
    const String& Error() const { return FError; }

protected:
    bool Refuse(const String& Why);

private:
    String FName;
    String FError;
};

// "PLAIN", "LOGIN", "CRAM-MD5", "SCRAM-SHA-1", "SCRAM-SHA-256", "XOAUTH2" or "OAUTHBEARER" (in
// any case); null for any other name, or when the platform cannot give SCRAM its random nonce.
std::unique_ptr<TSaslMechanism> CreateSaslMechanism(const String& Name, const TSaslCredentials& Credentials);

// The mechanisms that log in with a token instead of a password.
bool SaslNeedsToken(const String& Name);
// The mechanisms that show the password itself to the server (PLAIN, LOGIN), and so to anyone
// listening when the connection is not protected.
bool SaslShowsPassword(const String& Name);

// The strongest of the offered mechanisms (names separated by blanks, as CAPA's SASL line lists
// them) that the client may choose by itself: a token's mechanisms when it has a token, then
// SCRAM-SHA-256, SCRAM-SHA-1, CRAM-MD5, and PLAIN and LOGIN only on a protected connection.
// "" when none fits.
String ChooseSaslMechanism(const String& Offered, bool HaveToken, bool ProtectedConnection);

// A name as GS2 headers and SCRAM carry it: "," as "=2C" and "=" as "=3D" (RFC 5801).
String SaslName(const String& Name);

// Control characters in caret notation ("^@", "^A"), so that a message shows on one line.
String SaslReadable(const String& Bytes);
