// The SASL mechanisms without a network: the RFCs' exchanges, what the client refuses, how
// the transcript shows each message, and which mechanism the client picks by itself.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "sasl/SaslMechanism.h"
#include "sasl/SaslScram.h"

namespace {

using Mechanism = std::unique_ptr<TSaslMechanism>;

TSaslCredentials User(const String& user, const String& password, const String& token = "")
{
    return {user, password, token, ""};
}

Mechanism Scram1() { return std::make_unique<TSaslScram>(Crypto::hashSha1, User("user", "pencil"), "fyko+d2lbbFgONRv9qkxdawL"); }
Mechanism Scram256() { return std::make_unique<TSaslScram>(Crypto::hashSha256, User("user", "pencil"), "rOprNGfwEbeRWgbNEkqO"); }

const String kServerFirst256 = "r=rOprNGfwEbeRWgbNEkqO%hvYDpWUa2RaTCAfuxFIlj)hNlF$k0,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=4096";
const String kServerFinal256 = "v=6rriTRBi23WpRR/wtup+mMhUZUn/dB5nLTJRsjl95G4=";

// Every message a mechanism makes, as the transcript would show it: no secret in the text.
void ExpectNoSecretShown(const TSaslMessage& message, const std::vector<String>& secrets)
{
    for (const String& secret : secrets)
        if (!secret.empty()) {
            EXPECT_EQ(message.Shown.find(secret), String::npos) << message.Shown;
        }
}

struct Step {
    String challenge;
    String response;
};

struct Vector {
    const char* source;
    std::function<Mechanism()> make;
    String initial;  // "" when the server speaks first
    std::vector<Step> steps;
};

TEST(SaslMechanism, ThePublishedExchanges)
{
    const Vector vectors[] = {
        {"RFC 2195", [] { return CreateSaslMechanism("CRAM-MD5", User("tim", "tanstaaftanstaaf")); }, "",
         {{"<1896.697170952@postoffice.reston.mci.net>", "tim b913a602c7eda7a495b4e6e7334d3890"}}},
        {"RFC 5802", Scram1, "n,,n=user,r=fyko+d2lbbFgONRv9qkxdawL",
         {{"r=fyko+d2lbbFgONRv9qkxdawL3rfcNHYJY1ZVvWVs7j,s=QSXCR+Q6sek8bf92,i=4096",
           "c=biws,r=fyko+d2lbbFgONRv9qkxdawL3rfcNHYJY1ZVvWVs7j,p=v0X8v3Bz2T0CJGbJQyF0X+HI4Ts="},
          {"v=rmF9pqV8S7suAoZWja4dJRkFsKQ=", ""}}},
        {"RFC 7677", Scram256, "n,,n=user,r=rOprNGfwEbeRWgbNEkqO",
         {{kServerFirst256,
           "c=biws,r=rOprNGfwEbeRWgbNEkqO%hvYDpWUa2RaTCAfuxFIlj)hNlF$k0,p=dHzbZapWIk4jUhN+Ute9ytag9zjfMHgsqmmiz7AndVQ="},
          {kServerFinal256, ""}}},
    };
    for (const Vector& v : vectors) {
        Mechanism mechanism = v.make();
        ASSERT_TRUE(mechanism) << v.source;
        EXPECT_EQ(mechanism->HasInitialResponse(), !v.initial.empty()) << v.source;
        if (!v.initial.empty()) {
            EXPECT_EQ(mechanism->InitialResponse().Data, v.initial) << v.source;
        }
        for (const Step& step : v.steps) {
            TSaslMessage response;
            ASSERT_TRUE(mechanism->Respond(step.challenge, response)) << v.source << ": " << mechanism->Error();
            EXPECT_EQ(response.Data, step.response) << v.source;
            ExpectNoSecretShown(response, {"pencil", "tanstaaftanstaaf", "b913a602", "v0X8v3Bz", "dHzbZapW"});
            ExpectNoSecretShown(mechanism->ShowChallenge(step.challenge), {"rmF9pqV8", "6rriTRBi"});
        }
        EXPECT_TRUE(mechanism->AcceptSuccess()) << v.source;
        TSaslMessage extra;
        EXPECT_FALSE(mechanism->Respond("more", extra)) << v.source;
    }
}

// A server that cannot prove it knows the password, or that asks for what the client will not
// do, is refused.
TEST(SaslMechanism, ScramRefusesAServerThatDoesNotCheckOut)
{
    struct Case {
        String serverFirst;
        String serverFinal;  // "" when the first message is refused already
        String error;        // a part of Error()
    };
    const Case cases[] = {
        {kServerFirst256, "v=rmF9pqV8S7suAoZWja4dJRkFsKQ=", "signature is wrong"},
        {kServerFirst256, "v=not base64", "signature is wrong"},
        {kServerFirst256, "e=invalid-proof", "the error \"invalid-proof\""},
        {kServerFirst256, "x=1", "signature is wrong"},
        {"r=someoneElsesNonce,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=4096", "", "nonce"},
        {"r=rOprNGfwEbeRWgbNEkqO,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=4096", "", "nonce"},
        {"m=ext,r=rOprNGfwEbeRWgbNEkqOx,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=4096", "", "extension"},
        {"r=rOprNGfwEbeRWgbNEkqOx,s=W22ZaJ0SNY7soEsUEjb6gQ==", "", "iteration count"},
        {"r=rOprNGfwEbeRWgbNEkqOx,s=W22Z!,i=4096", "", "salt"},
        {"r=rOprNGfwEbeRWgbNEkqOx,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=0", "", "positive"},
        {"r=rOprNGfwEbeRWgbNEkqOx,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=-5", "", "positive"},
        {"r=rOprNGfwEbeRWgbNEkqOx,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=4000000000", "", "positive"},
        {"r=rOprNGfwEbeRWgbNEkqOx,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=2000000", "", "2000000 iterations"},
    };
    for (const Case& c : cases) {
        Mechanism mechanism = Scram256();
        TSaslMessage response;
        const bool firstAccepted = mechanism->Respond(c.serverFirst, response);
        EXPECT_EQ(firstAccepted, !c.serverFinal.empty()) << c.serverFirst;
        if (firstAccepted) {
            EXPECT_FALSE(mechanism->Respond(c.serverFinal, response)) << c.serverFinal;
        }
        EXPECT_NE(mechanism->Error().find(c.error), String::npos) << mechanism->Error();
        EXPECT_FALSE(mechanism->AcceptSuccess());
    }

    // A success reported before the server's signature is not believed either.
    Mechanism mechanism = Scram256();
    TSaslMessage response;
    ASSERT_TRUE(mechanism->Respond(kServerFirst256, response));
    EXPECT_FALSE(mechanism->AcceptSuccess());
    EXPECT_NE(mechanism->Error().find("without proving"), String::npos);
}

TEST(SaslMechanism, WhatEachSendsAndHowItIsShown)
{
    struct Case {
        String name;
        TSaslCredentials credentials;
        std::vector<String> challenges;    // before the first, the initial response when there is one
        std::vector<TSaslMessage> sent;    // in order
    };
    const TSaslCredentials alice{"alice", "s3cret", "t0ken", ""};
    const String json = "{\"status\":\"invalid_token\"}";
    const Case cases[] = {
        {"PLAIN", alice, {}, {{String("\0alice\0s3cret", 13), "^@alice^@****", true}}},
        {"plain", {"alice", "s3cret", "", "admin"}, {}, {{String("admin\0alice\0s3cret", 18), "admin^@alice^@****", true}}},
        {"LOGIN", alice, {"Username:", "Password:"}, {{"alice", "alice", false}, {"s3cret", "****", true}}},
        {"XOAUTH2", alice, {json},
         {{"user=alice\x01" "auth=Bearer t0ken\x01\x01", "user=alice^Aauth=Bearer ****^A^A", true}, {"", "", false}}},
        {"OAUTHBEARER", {"a,b=c", "", "t0ken", ""}, {json},
         {{"n,a=a=2Cb=3Dc,\x01" "auth=Bearer t0ken\x01\x01", "n,a=a=2Cb=3Dc,^Aauth=Bearer ****^A^A", true},
          {"\x01", "^A", false}}},
    };
    for (const Case& c : cases) {
        Mechanism mechanism = CreateSaslMechanism(c.name, c.credentials);
        ASSERT_TRUE(mechanism) << c.name;
        std::vector<TSaslMessage> sent;
        if (mechanism->HasInitialResponse()) sent.push_back(mechanism->InitialResponse());
        for (const String& challenge : c.challenges) {
            TSaslMessage response;
            ASSERT_TRUE(mechanism->Respond(challenge, response)) << c.name << ": " << mechanism->Error();
            sent.push_back(response);
        }
        ASSERT_EQ(sent.size(), c.sent.size()) << c.name;
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].Data, c.sent[i].Data) << c.name << " " << i;
            EXPECT_EQ(sent[i].Shown, c.sent[i].Shown) << c.name << " " << i;
            EXPECT_EQ(sent[i].Secret, c.sent[i].Secret) << c.name << " " << i;
        }
        // A token's mechanism that had to give the server's reason back has failed.
        EXPECT_EQ(mechanism->AcceptSuccess(), !SaslNeedsToken(c.name)) << c.name;
    }
    EXPECT_FALSE(CreateSaslMechanism("DIGEST-MD5", alice));
}

TEST(SaslMechanism, TheStrongestMechanismTheClientMayChooseByItself)
{
    struct Case {
        String offered;
        bool token;
        bool tls;
        String chosen;
    };
    const String dovecot = "PLAIN LOGIN CRAM-MD5 SCRAM-SHA-1 SCRAM-SHA-256 OAUTHBEARER XOAUTH2";
    const Case cases[] = {
        {dovecot, false, false, "SCRAM-SHA-256"},
        {dovecot, true, false, "OAUTHBEARER"},
        {"scram-sha-1 cram-md5", false, false, "SCRAM-SHA-1"},
        {"CRAM-MD5 PLAIN", false, false, "CRAM-MD5"},
        {"PLAIN XOAUTH2", true, true, "XOAUTH2"},
        {"PLAIN XOAUTH2", false, true, "PLAIN"},
        {"PLAIN XOAUTH2", false, false, ""},
        {"LOGIN", false, true, "LOGIN"},
        {"LOGIN", false, false, ""},
        {"GSSAPI NTLM", true, true, ""},
        {"", false, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseSaslMechanism(c.offered, c.token, c.tls), c.chosen) << c.offered << " " << c.token << c.tls;
}

}  // namespace
