#include "sasl/SaslMechanism.h"

#include <windows.h>

#include <sstream>
#include <vector>

#include "crypto/Digest.h"
#include "crypto/Encoding.h"
#include "sasl/SaslOAuth.h"
#include "sasl/SaslPassword.h"
#include "sasl/SaslScram.h"

namespace {

// Strongest first: it drives creation, the automatic choice, and the server check's log-ins.
struct TChoice {
    const char* Name;
    bool NeedsToken;
    bool ShowsPassword;  // chosen automatically only on a protected connection
};
const TChoice kChoices[] = {
    {"OAUTHBEARER", true, false}, {"XOAUTH2", true, false},  {"SCRAM-SHA-256", false, false},
    {"SCRAM-SHA-1", false, false}, {"CRAM-MD5", false, false}, {"PLAIN", false, true},
    {"LOGIN", false, true},
};

const TChoice* Find(const String& name)
{
    for (const TChoice& choice : kChoices)
        if (SameText(name, choice.Name)) return &choice;
    return nullptr;
}

// Enough for a nonce no one can guess: 144 bits, 24 characters of base64.
const size_t kNonceOctets = 18;

}  // namespace

TSaslMessage TSaslMechanism::ShowChallenge(const String& Challenge) const
{
    return {Challenge, SaslReadable(Challenge), false};
}

bool TSaslMechanism::Refuse(const String& Why)
{
    FError = Why;
    return false;
}

std::unique_ptr<TSaslMechanism> CreateSaslMechanism(const String& Name, const TSaslCredentials& Credentials)
{
    const TChoice* choice = Find(Name);
    if (!choice) return nullptr;
    const String name = choice->Name;
    if (name == "SCRAM-SHA-1" || name == "SCRAM-SHA-256") {
        const String nonce = Crypto::Base64Encode(Crypto::RandomBytes(kNonceOctets));
        if (nonce.empty()) return nullptr;
        return std::make_unique<TSaslScram>(name == "SCRAM-SHA-1" ? Crypto::hashSha1 : Crypto::hashSha256,
                                            Credentials, nonce);
    }
    if (std::unique_ptr<TSaslMechanism> mechanism = CreateSaslPasswordMechanism(name, Credentials)) return mechanism;
    return CreateSaslTokenMechanism(name, Credentials);
}

bool SaslNeedsToken(const String& Name)
{
    const TChoice* choice = Find(Name);
    return choice && choice->NeedsToken;
}

bool SaslShowsPassword(const String& Name)
{
    const TChoice* choice = Find(Name);
    return choice && choice->ShowsPassword;
}

String ChooseSaslMechanism(const String& Offered, bool HaveToken, bool ProtectedConnection)
{
    std::istringstream words(Offered);
    std::vector<String> offered;
    for (String word; words >> word;) offered.push_back(word);
    for (const TChoice& choice : kChoices) {
        if (choice.NeedsToken && !HaveToken) continue;
        if (choice.ShowsPassword && !ProtectedConnection) continue;
        for (const String& name : offered)
            if (SameText(name, choice.Name)) return choice.Name;
    }
    return "";
}

String SaslName(const String& Name)
{
    String escaped;
    for (char c : Name) {
        if (c == ',')
            escaped += "=2C";
        else if (c == '=')
            escaped += "=3D";
        else
            escaped += c;
    }
    return escaped;
}

String SaslReadable(const String& Bytes)
{
    String text;
    for (char c : Bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 32 || b == 127) {
            text += '^';
            text += static_cast<char>(b ^ 64);
        } else {
            text += c;
        }
    }
    return text;
}
