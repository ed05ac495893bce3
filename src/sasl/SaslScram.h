// SCRAM-SHA-1 and SCRAM-SHA-256 (RFC 5802, RFC 7677) without channel binding. The client proves
// that it knows the password without sending it, and the server must prove the same back.
#pragma once

#include <cstdint>

#include "crypto/Digest.h"
#include "sasl/SaslMechanism.h"

class TSaslScram : public TSaslMechanism {
public:
    // Nonce: the client's part of the nonce, printable and without ",".
    TSaslScram(Crypto::THashAlgorithm Algorithm, const TSaslCredentials& Credentials, String Nonce);

    bool HasInitialResponse() const override { return true; }
    TSaslMessage InitialResponse() override;
    bool Respond(const String& Challenge, TSaslMessage& Response) override;
    bool AcceptSuccess() override;
    TSaslMessage ShowChallenge(const String& Challenge) const override;

    // More than this is refused: the client would be busy for minutes.
    static const uint32_t MaxIterations = 1000000;

private:
    bool ClientFinal(const String& ServerFirst, TSaslMessage& Response);
    bool CheckServerFinal(const String& ServerFinal, TSaslMessage& Response);

    Crypto::THashAlgorithm FAlgorithm;
    TSaslCredentials FCredentials;
    String FClientFirstBare;
    String FServerSignature;  // expected, once the client's proof is sent
    int FStep = 0;
    bool FVerified = false;
};
