// TPop3Client's SASL log-in against the scripted peer: servers that misbehave, where the
// initial response goes, what an OAuth failure shows, and the response codes of "-ERR" replies.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "crypto/Encoding.h"
#include "pop3/Pop3Cli.h"
#include "pop3/SecretCheck.h"
#include "support/ScriptedPeer.h"
#include "wait/Wait.h"

namespace {

using namespace PeerScript;
using Script = std::vector<TStep>;
using Crypto::Base64Encode;

const String kPassWord = "s3cret";
const String kToken = "ya29.t0ken";
const String kGreeting = "+OK ready\r\n";
const String kOAuthReason = "{\"status\":\"invalid_token\",\"scope\":\"mail\"}";

Script operator+(Script a, const Script& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class Pop3AuthPeerTest : public testing::Test {
protected:
    Pop3AuthPeerTest()
    {
        wait = new TWait(&owner);
        client = new TPop3Client(&owner);
        client->SetWait(wait);
        client->SetHost("127.0.0.1");
        client->SetUserName("alice");
        client->SetPassWord(kPassWord);
        client->SetToken(kToken);
        client->SetTimeOut(5);
        client->OnDisplay = TPop3Display::Of(display);
    }

    ~Pop3AuthPeerTest() override
    {
        for (const String& line : transcript) EXPECT_FALSE(ShowsSecret(line, {kPassWord, kToken})) << line;
        EXPECT_FALSE(ShowsSecret(client->ErrorMessage(), {kPassWord, kToken}));
    }

    void Use(const TScriptedPeer& peer) { client->SetPort(peer.PortText()); }
    void Finish(const TScriptedPeer& peer)
    {
        EXPECT_TRUE(peer.WaitDone());
        EXPECT_EQ(peer.Failures(), std::vector<std::string>{});
    }
    bool Shown(const String& line) const { return std::find(transcript.begin(), transcript.end(), line) != transcript.end(); }

    TComponent owner{nullptr};
    TWait* wait;
    TPop3Client* client;
    std::vector<String> transcript;
    std::function<void(TObject*, const String&)> display = [this](TObject*, const String& msg) { transcript.push_back(msg); };
};

String Decoded(const String& base64)
{
    String bytes;
    return Crypto::Base64Decode(base64, bytes) ? bytes : "<not base64>";
}

// A SCRAM-SHA-256 server that takes the client's nonce, then ends its part with Last.
Script ScramServer(const String& last)
{
    return {Send(kGreeting), Answer([](const std::string& line) {
                const String first = Decoded(line.substr(line.rfind(' ') + 1));  // n,,n=alice,r=<nonce>
                const String nonce = first.substr(first.find(",r=") + 3);
                return "+ " + Base64Encode("r=" + nonce + "srv,s=" + Base64Encode("salt") + ",i=4096") + "\r\n";
            }),
            Answer([last](const std::string&) { return last; })};
}

TEST_F(Pop3AuthPeerTest, AScramServerThatDoesNotProveItKnowsThePasswordIsRefusedAndTheSessionClosed)
{
    struct Case {
        Script rest;  // after the client's proof
        String error;
    };
    const Case cases[] = {
        {ScramServer("+ " + Base64Encode("v=" + Base64Encode(String(32, 'x'))) + "\r\n") +
             Script{Expect("*"), Send("-ERR Authentication cancelled\r\n")},
         "-ERR the server's signature is wrong: it has not proved that it knows the password: session closed"},
        {ScramServer("+OK Logged in.\r\n"),
         "-ERR the server reported success without proving that it knows the password: session closed"},
    };
    client->SetLogInMethod(pop3SaslScramSha256);
    for (const Case& c : cases) {
        TScriptedPeer peer(c.rest);
        Use(peer);
        transcript.clear();
        EXPECT_FALSE(client->List());
        EXPECT_EQ(client->ErrorMessage(), c.error);
        EXPECT_TRUE(Shown(c.error));
        EXPECT_EQ(client->ProtocolState(), pop3Disconnected);
        Finish(peer);
        ASSERT_GE(peer.Received().size(), 2u);
        const String proofLine = Decoded(peer.Received()[1]);  // c=biws,r=...,p=...
        EXPECT_TRUE(Shown("> **** (" + proofLine.substr(0, proofLine.find(",p=")) + ",p=****)")) << proofLine;
    }
}

// The initial response goes with AUTH when the line stays within 255 octets, otherwise after
// the server's "+"; the setting can say never or always.
TEST_F(Pop3AuthPeerTest, WhereTheInitialResponseGoes)
{
    struct Case {
        TPop3LogInMethod method;
        TPop3InitialResponse setting;
        size_t tokenLength;
        bool withAuth;
    };
    const Case cases[] = {
        {pop3SaslXOAuth2, pop3InitialResponseIfFits, 155, true},  // "AUTH XOAUTH2 ..." CR LF: 255 octets
        {pop3SaslXOAuth2, pop3InitialResponseIfFits, 156, false},
        {pop3SaslOAuthBearer, pop3InitialResponseIfFits, 1000, false},
        {pop3SaslXOAuth2, pop3InitialResponseAlways, 1000, true},
        {pop3SaslXOAuth2, pop3InitialResponseNever, 10, false},
        {pop3SaslPlain, pop3InitialResponseNever, 10, false},
    };
    for (const Case& c : cases) {
        const String token(c.tokenLength, 'T');
        const String name = Pop3LogInMethodText(c.method);
        const String initial = c.method == pop3SaslPlain ? String("\0alice\0", 7) + kPassWord
                               : c.method == pop3SaslXOAuth2 ? "user=alice\x01" "auth=Bearer " + token + "\x01\x01"
                                                             : "n,a=alice,\x01" "auth=Bearer " + token + "\x01\x01";
        const Script exchange = c.withAuth ? Script{Expect("AUTH " + name + " " + Base64Encode(initial))}
                                           : Script{Expect("AUTH " + name), Send("+ \r\n"), Expect(Base64Encode(initial))};
        TScriptedPeer peer(Script{Send(kGreeting)} + exchange + Script{Send("+OK Logged in.\r\n"), Expect("QUIT"), Send("+OK\r\n")});
        Use(peer);
        client->SetLogInMethod(c.method);
        client->SetInitialResponse(c.setting);
        client->SetToken(token);
        EXPECT_TRUE(client->Auth()) << name << " " << c.tokenLength;
        EXPECT_EQ(client->ProtocolState(), pop3Transaction);
        EXPECT_TRUE(client->Quit());
        Finish(peer);
        for (const String& line : transcript) EXPECT_EQ(line.find(token), String::npos) << line;
    }
}

TEST_F(Pop3AuthPeerTest, AnOAuthFailureIsDecodedShownAndAnsweredBeforeItIsReported)
{
    struct Case {
        TPop3LogInMethod method;
        String initial;
        String answer;  // what the mechanism gives back to the server's reason
    };
    const Case cases[] = {
        {pop3SaslOAuthBearer, "n,a=alice,\x01" "auth=Bearer " + kToken + "\x01\x01", "AQ=="},
        {pop3SaslXOAuth2, "user=alice\x01" "auth=Bearer " + kToken + "\x01\x01", ""},
    };
    for (const Case& c : cases) {
        const String name = Pop3LogInMethodText(c.method);
        TScriptedPeer peer({Send(kGreeting), Expect("AUTH " + name + " " + Base64Encode(c.initial)),
                            Send("+ " + Base64Encode(kOAuthReason) + "\r\n"), Expect(c.answer),
                            Send("-ERR [AUTH] Authentication failed.\r\n"), Expect("QUIT"), Send("+OK\r\n")});
        Use(peer);
        client->SetLogInMethod(c.method);
        transcript.clear();
        EXPECT_FALSE(client->Stat());
        EXPECT_EQ(client->LastResponse(), "-ERR [AUTH] Authentication failed.");
        EXPECT_EQ(client->LastResponseCode(), "AUTH");
        EXPECT_EQ(client->ProtocolState(), pop3WaitingUser);
        const std::vector<String> expected = {
            "< + " + Base64Encode(kOAuthReason) + " (" + kOAuthReason + ")",
            "> " + c.answer + (c.answer.empty() ? "" : " (^A)"),
            "< -ERR [AUTH] Authentication failed.",
        };
        ASSERT_GE(transcript.size(), 4u);
        EXPECT_EQ(std::vector<String>(transcript.end() - 4, transcript.end() - 1), expected);
        EXPECT_EQ(transcript.back().substr(0, 21), "Response code [AUTH]:");
        EXPECT_TRUE(client->Quit());
        Finish(peer);
    }
}

TEST_F(Pop3AuthPeerTest, ResponseCodesOfErrRepliesAreKeptAndExplained)
{
    struct Case {
        String reply;
        String code;
        String explanation;  // how the transcript line after the reply begins; "" for none
    };
    const Case cases[] = {
        {"-ERR [IN-USE] Mailbox is locked", "IN-USE", "Response code [IN-USE]: another session holds the mailbox"},
        {"-ERR [LOGIN-DELAY] Wait", "LOGIN-DELAY", "Response code [LOGIN-DELAY]: the server lets this mailbox"},
        {"-ERR [SYS/TEMP] Try later", "SYS/TEMP", "Response code [SYS/TEMP]: a passing fault"},
        {"-ERR [SYS/PERM] Disabled", "SYS/PERM", "Response code [SYS/PERM]: a lasting fault"},
        {"-ERR [auth] Authentication failed.", "auth", "Response code [auth]: the server refused the credentials"},
        {"-ERR [XYZ] something new", "XYZ", ""},
        {"-ERR no code", "", ""},
        {"-ERR [unclosed", "", ""},
    };
    Script script{Send(kGreeting), Expect("USER alice"), Send("+OK\r\n")};
    for (const Case& c : cases) script = script + Script{Expect("PASS " + kPassWord), Send(c.reply + "\r\n")};
    TScriptedPeer peer(script + Script{Expect("QUIT"), Send("+OK\r\n")});
    Use(peer);
    ASSERT_TRUE(client->User());
    for (const Case& c : cases) {
        transcript.clear();
        EXPECT_FALSE(client->Pass());
        EXPECT_EQ(client->LastResponseCode(), c.code) << c.reply;
        ASSERT_EQ(transcript.size(), c.explanation.empty() ? 2u : 3u) << c.reply;
        EXPECT_EQ(transcript[1], "< " + c.reply);
        if (!c.explanation.empty()) {
            EXPECT_EQ(transcript[2].substr(0, c.explanation.size()), c.explanation);
        }
    }
    EXPECT_TRUE(client->Quit());
    EXPECT_EQ(client->LastResponseCode(), "");
    Finish(peer);
}

// Automatic falls back to USER and PASS only when the server lists no SASL at all; it never
// chooses PLAIN or LOGIN by itself on a connection that is not protected.
TEST_F(Pop3AuthPeerTest, AutomaticLogIn)
{
    struct Case {
        String capa;   // the reply to CAPA
        Script after;  // what the server then sees
        bool ok;
    };
    const Script userPass{Expect("USER alice"), Send("+OK\r\n"), Expect("PASS " + kPassWord), Send("+OK\r\n"),
                          Expect("STAT"), Send("+OK 0 0\r\n")};
    const Case cases[] = {
        {"-ERR Unknown command.\r\n", userPass, true},
        {"+OK\r\nUSER\r\n.\r\n", userPass, true},
        {"+OK\r\nSASL PLAIN LOGIN\r\n.\r\n", {}, false},
    };
    client->SetLogInMethod(pop3Automatic);
    client->SetToken("");
    for (const Case& c : cases) {
        TScriptedPeer peer(Script{Send(kGreeting), Expect("CAPA"), Send(c.capa)} + c.after +
                           Script{Expect("QUIT"), Send("+OK\r\n")});
        Use(peer);
        EXPECT_EQ(client->Stat(), c.ok) << c.capa;
        if (!c.ok) {
            EXPECT_EQ(client->ErrorMessage().substr(0, 50), "-ERR None of the server's SASL mechanisms (PLAIN L");
        }
        EXPECT_TRUE(client->Quit());
        Finish(peer);
    }
}

}  // namespace
