#include "sasl/SaslPassword.h"

#include "crypto/Digest.h"
#include "crypto/Encoding.h"

namespace {

const char kMask[] = "****";

// authzid NUL authcid NUL password; the client speaks first.
class TSaslPlain : public TSaslMechanism {
public:
    explicit TSaslPlain(const TSaslCredentials& Credentials) : TSaslMechanism("PLAIN"), FCredentials(Credentials) {}
    bool HasInitialResponse() const override { return true; }
    TSaslMessage InitialResponse() override
    {
        const String head = FCredentials.AuthorizationId + '\0' + FCredentials.UserName + '\0';
        return {head + FCredentials.PassWord, SaslReadable(head) + kMask, true};
    }
    bool Respond(const String&, TSaslMessage&) override { return Refuse("PLAIN expects no challenge after its response"); }

private:
    TSaslCredentials FCredentials;
};

// The server asks for the user name, then for the password.
class TSaslLogin : public TSaslMechanism {
public:
    explicit TSaslLogin(const TSaslCredentials& Credentials) : TSaslMechanism("LOGIN"), FCredentials(Credentials) {}
    bool Respond(const String&, TSaslMessage& Response) override
    {
        switch (FStep++) {
        case 0: Response = {FCredentials.UserName, SaslReadable(FCredentials.UserName), false}; return true;
        case 1: Response = {FCredentials.PassWord, kMask, true}; return true;
        default: return Refuse("LOGIN expects no challenge after the password");
        }
    }

private:
    TSaslCredentials FCredentials;
    int FStep = 0;
};

// The user name and the HMAC-MD5 of the server's challenge keyed with the password.
class TSaslCramMd5 : public TSaslMechanism {
public:
    explicit TSaslCramMd5(const TSaslCredentials& Credentials) : TSaslMechanism("CRAM-MD5"), FCredentials(Credentials) {}
    bool Respond(const String& Challenge, TSaslMessage& Response) override
    {
        if (FAnswered) return Refuse("CRAM-MD5 expects a single challenge");
        if (Challenge.empty()) return Refuse("CRAM-MD5 needs a challenge to answer, and the server's is empty");
        const String digest = Crypto::Hex(Crypto::Hmac(Crypto::hashMd5, FCredentials.PassWord, Challenge));
        if (digest.empty()) return Refuse("the platform cannot compute HMAC-MD5");
        FAnswered = true;
        Response = {FCredentials.UserName + " " + digest, SaslReadable(FCredentials.UserName) + " " + kMask, true};
        return true;
    }

private:
    TSaslCredentials FCredentials;
    bool FAnswered = false;
};

}  // namespace

std::unique_ptr<TSaslMechanism> CreateSaslPasswordMechanism(const String& Name, const TSaslCredentials& Credentials)
{
    if (Name == "PLAIN") return std::make_unique<TSaslPlain>(Credentials);
    if (Name == "LOGIN") return std::make_unique<TSaslLogin>(Credentials);
    if (Name == "CRAM-MD5") return std::make_unique<TSaslCramMd5>(Credentials);
    return nullptr;
}
