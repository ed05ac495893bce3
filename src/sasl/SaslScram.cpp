#include "sasl/SaslScram.h"

#include "crypto/Encoding.h"

namespace {

// No channel binding, no authorisation identity.
const String kGs2Header = "n,,";

// The attributes of a SCRAM message ("r=...,s=...,i=..."): the value of the one named, and
// whether it is there.
bool Attribute(const String& message, char name, String& value)
{
    size_t start = 0;
    while (start <= message.size()) {
        size_t end = message.find(',', start);
        if (end == String::npos) end = message.size();
        if (end - start >= 2 && message[start] == name && message[start + 1] == '=') {
            value = message.substr(start + 2, end - start - 2);
            return true;
        }
        start = end + 1;
    }
    return false;
}

String Xor(String a, const String& b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) a[i] = static_cast<char>(a[i] ^ b[i]);
    return a;
}

}  // namespace

TSaslScram::TSaslScram(Crypto::THashAlgorithm Algorithm, const TSaslCredentials& Credentials, String Nonce)
    : TSaslMechanism(Algorithm == Crypto::hashSha1 ? "SCRAM-SHA-1" : "SCRAM-SHA-256"),
      FAlgorithm(Algorithm),
      FCredentials(Credentials),
      FClientFirstBare("n=" + SaslName(Credentials.UserName) + ",r=" + Nonce)
{
}

TSaslMessage TSaslScram::InitialResponse()
{
    const String first = kGs2Header + FClientFirstBare;
    return {first, SaslReadable(first), false};
}

bool TSaslScram::Respond(const String& Challenge, TSaslMessage& Response)
{
    switch (FStep++) {
    case 0: return ClientFinal(Challenge, Response);
    case 1: return CheckServerFinal(Challenge, Response);
    default: return Refuse(Name() + " expects no challenge after the server's signature");
    }
}

bool TSaslScram::ClientFinal(const String& ServerFirst, TSaslMessage& Response)
{
    String mandatory, nonce, salt64, salt, iterationText;
    if (Attribute(ServerFirst, 'm', mandatory)) return Refuse("the server requires an extension of SCRAM this client does not know");
    if (!Attribute(ServerFirst, 'r', nonce) || !Attribute(ServerFirst, 's', salt64) || !Attribute(ServerFirst, 'i', iterationText))
        return Refuse("the server's first message lacks its nonce, salt or iteration count");
    const String clientNonce = FClientFirstBare.substr(FClientFirstBare.rfind(",r=") + 3);
    if (nonce.size() <= clientNonce.size() || nonce.compare(0, clientNonce.size(), clientNonce) != 0)
        return Refuse("the server's nonce does not begin with the client's");
    if (!Crypto::Base64Decode(salt64, salt) || salt.empty()) return Refuse("the server's salt is not base64");
    int32_t iterations = 0;
    if (iterationText.find_first_not_of("0123456789") != String::npos || !TryStrToInt(iterationText, iterations) ||
        iterations < 1)
        return Refuse("the server's iteration count is not a positive number");
    if (static_cast<uint32_t>(iterations) > MaxIterations)
        return Refuse("the server asks for " + iterationText + " iterations; more than " + IntToStr(MaxIterations) +
                      " are refused");

    const String withoutProof = "c=" + Crypto::Base64Encode(kGs2Header) + ",r=" + nonce;
    const String authMessage = FClientFirstBare + "," + ServerFirst + "," + withoutProof;
    const String salted = Crypto::Pbkdf2(FAlgorithm, FCredentials.PassWord, salt, static_cast<uint32_t>(iterations));
    const String clientKey = Crypto::Hmac(FAlgorithm, salted, "Client Key");
    const String storedKey = Crypto::Hash(FAlgorithm, clientKey);
    const String clientSignature = Crypto::Hmac(FAlgorithm, storedKey, authMessage);
    FServerSignature = Crypto::Hmac(FAlgorithm, Crypto::Hmac(FAlgorithm, salted, "Server Key"), authMessage);
    if (salted.empty() || clientKey.empty() || storedKey.empty() || clientSignature.empty() || FServerSignature.empty())
        return Refuse("the platform cannot compute " + Name() + "'s keys");
    const String proof = Crypto::Base64Encode(Xor(clientKey, clientSignature));
    Response = {withoutProof + ",p=" + proof, SaslReadable(withoutProof) + ",p=****", true};
    return true;
}

bool TSaslScram::CheckServerFinal(const String& ServerFinal, TSaslMessage& Response)
{
    String value;
    if (Attribute(ServerFinal, 'e', value)) return Refuse("the server reports the error \"" + SaslReadable(value) + "\"");
    String signature;
    if (!Attribute(ServerFinal, 'v', value) || !Crypto::Base64Decode(value, signature) || signature != FServerSignature)
        return Refuse("the server's signature is wrong: it has not proved that it knows the password");
    FVerified = true;
    Response = {};
    return true;
}

bool TSaslScram::AcceptSuccess()
{
    return FVerified || Refuse("the server reported success without proving that it knows the password");
}

TSaslMessage TSaslScram::ShowChallenge(const String& Challenge) const
{
    // With the messages before it, the server's signature would let anyone who reads the
    // transcript try passwords offline, as the client's proof would.
    if (Challenge.compare(0, 2, "v=") == 0) return {Challenge, "v=****", true};
    return TSaslMechanism::ShowChallenge(Challenge);
}
