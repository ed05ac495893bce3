// TPop3Client over TLS: Dovecot with the test PKI's "localhost" certificate, both as pop3s and
// with STLS; the scripted peer for a server without STLS.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "classlib/Published.h"
#include "pop3/Pop3Cli.h"
#include "support/Pop3ClientTest.h"
#include "support/Pop3Server.h"
#include "support/ScriptedPeer.h"
#include "support/TlsServer.h"
#include "wait/Wait.h"

namespace {

using namespace PeerScript;
using Lines = std::vector<String>;

String CAFile()
{
    const char* dir = std::getenv("POP3_SERVER_DIR");
    return Pop3ServerFile(dir ? dir : "", "pki\\ca.pem");
}

class Pop3TlsTest : public Pop3ClientTest {
protected:
    Pop3TlsTest()
    {
        client->SetUserName(kPop3Secure.user);
        client->SetPassWord(kPop3Secure.pass);
    }

    void Serve(TPop3Security security)
    {
        std::string why;
        const int port = Pop3ServerPort(&why, security == pop3Tls);
        ASSERT_NE(port, 0) << why;
        client->SetHost("localhost");  // the name the certificate carries
        client->SetPort(IntToStr(port));
        client->SetSecurity(security);
        client->SetCAFile(CAFile());
    }

    // The session's transcript without its TLS steps: what a plain session shows (the
    // greeting without its time stamp, new for every connection).
    Lines WithoutTls() const
    {
        Lines plain;
        for (size_t i = 0; i < transcript.size(); ++i) {
            if (transcript[i].rfind("< +OK Dovecot", 0) == 0) {
                plain.push_back(transcript[i].substr(0, transcript[i].find(" <")));
                continue;
            }
            if (transcript[i].rfind("TLS: ", 0) == 0) continue;
            if (transcript[i] == "> STLS") {
                ++i;  // and its reply
                continue;
            }
            plain.push_back(transcript[i]);
        }
        return plain;
    }
};

// The same session over pop3s, over STLS and in plain text: the TLS steps are the only
// difference, also for dot-stuffed lines and a line longer than the socket's line limit.
TEST_F(Pop3TlsTest, ASessionOverTlsShowsTheSameTranscriptWithItsTlsLine)
{
    client->SetUserName(kPop3Dots.user);
    client->SetPassWord(kPop3Dots.pass);
    std::function<void(TObject*)> show = [this](TObject*) { transcript.push_back("| " + client->LastResponse()); };
    client->OnMessageLine = TNotifyEvent::Of(show);
    Lines plain;
    for (TPop3Security security : {pop3Plain, pop3Tls, pop3StartTls}) {
        SCOPED_TRACE(*Pop3SecurityNames.NameOf(security));
        transcript.clear();
        Serve(security);
        client->SetMsgNum(0);
        ASSERT_TRUE(client->List()) << client->ErrorMessage();
        client->SetMsgLines(100);
        for (int message : {1, 2}) {
            client->SetMsgNum(message);
            ASSERT_TRUE(client->Top()) << client->ErrorMessage();
        }
        ASSERT_TRUE(client->Quit());
        // What the handshake gave stays readable after the session.
        EXPECT_EQ(client->TlsFacts().Established, security != pop3Plain);
        if (security == pop3Plain) {
            plain = WithoutTls();
            ASSERT_NE(std::find(plain.begin(), plain.end(), "| .x"), plain.end());  // unstuffed
            continue;
        }
        const size_t tlsLine = security == pop3Tls ? 1 : 4;
        ASSERT_GT(transcript.size(), tlsLine);
        EXPECT_EQ(transcript[tlsLine].rfind("TLS: TLS 1.", 0), 0u) << transcript[tlsLine];
        EXPECT_NE(transcript[tlsLine].find("; subject localhost, issuer Varnel Test Root, expires "), String::npos);
        EXPECT_NE(transcript[tlsLine].find(", SHA-256 " + client->TlsFacts().Fingerprint), String::npos);
        EXPECT_EQ(transcript[tlsLine].rfind("TLS: " + client->TlsFacts().Protocol + ", " + client->TlsFacts().Cipher, 0), 0u);
        EXPECT_EQ(client->TlsFacts().CertificateError, "");
        if (security == pop3StartTls) {
            EXPECT_EQ(transcript[2], "> STLS");
        }
        EXPECT_EQ(WithoutTls(), plain);
    }
}

TEST_F(Pop3TlsTest, TimingsAndProtectionOfEachSecurity)
{
    const struct {
        TPop3Security security;
        String protection;  // its beginning
    } cases[] = {{pop3Plain, "plain"}, {pop3Tls, "TLS, TLS 1."}, {pop3StartTls, "STLS, TLS 1."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.protection);
        Serve(c.security);
        ASSERT_TRUE(client->Connect()) << client->ErrorMessage();
        EXPECT_EQ(client->Protection().rfind(c.protection, 0), 0u) << client->Protection();
        EXPECT_GT(client->ConnectTime(), 0);
        EXPECT_GT(client->LastRoundTrip(), 0);
        if (c.security == pop3Plain) {
            EXPECT_EQ(client->TlsHandshakeTime(), -1);
        } else {
            EXPECT_GT(client->TlsHandshakeTime(), 0);
        }
        if (c.security == pop3Tls) {
            EXPECT_LE(client->TlsHandshakeTime(), client->ConnectTime());
        }
        ASSERT_TRUE(client->Quit());
        EXPECT_EQ(client->Protection(), "");
    }
}

TEST_F(Pop3TlsTest, DeleteOverTlsTakesEffectAtQuit)
{
    Serve(pop3Tls);
    client->SetMsgNum(2);
    ASSERT_TRUE(client->Dele()) << client->ErrorMessage();
    ASSERT_TRUE(client->Quit());
    client->SetMsgNum(0);
    int messages = 0;
    std::function<void(TObject*)> count = [&](TObject*) { ++messages; };
    client->OnListLine = TNotifyEvent::Of(count);
    ASSERT_TRUE(client->List()) << client->ErrorMessage();
    EXPECT_EQ(messages, kPop3Secure.messages - 1);
    client->Quit();
}

TEST_F(Pop3TlsTest, WithoutTheCAFileTheCertificateIsRefusedAndNothingIsSent)
{
    Serve(pop3Tls);
    client->SetCAFile("");
    EXPECT_FALSE(client->Pass());
    ASSERT_FALSE(transcript.empty());
    EXPECT_EQ(transcript[0].rfind("-ERR certificate refused: the certificate", 0), 0u) << transcript[0];
    EXPECT_NE(transcript[0].find("(SHA-256 "), String::npos);
    EXPECT_EQ(client->ProtocolState(), pop3Disconnected);
}

// A server without STLS never sees the user name or the password.
TEST_F(Pop3TlsTest, AServerWithoutStlsGetsNoLogIn)
{
    TScriptedPeer peer({Send("+OK plain only\r\n"), Expect("STLS"), Send("-ERR Unknown command.\r\n")});
    client->SetHost("127.0.0.1");
    client->SetPort(peer.PortText());
    client->SetSecurity(pop3StartTls);
    EXPECT_FALSE(client->Pass());
    ASSERT_TRUE(peer.WaitDone());
    EXPECT_EQ(peer.Received(), std::vector<std::string>{"STLS"});
    EXPECT_EQ(peer.ReceivedBytes(), "");
    EXPECT_EQ(transcript, (Lines{"Connected with POP3 server", "< +OK plain only", "> STLS", "< -ERR Unknown command.",
                                 "-ERR The server does not offer STLS: nothing of the log-in was sent"}));
    EXPECT_EQ(client->ProtocolState(), pop3Disconnected);
}

// What CAPA listed in plain text is not kept past STLS (a man in the middle may have written
// it): after the handshake the client knows only what the server lists over TLS.
TEST_F(Pop3TlsTest, NothingCapaListedInPlainTextIsKeptPastStls)
{
    client->SetHost("localhost");
    client->SetPort(TlsServerPort("stls"));
    client->SetCAFile(TlsServerFile("pki\\ca.pem"));
    auto listed = [this] {
        Lines lines;
        for (int i = 0; i < client->Capabilities().Count(); ++i) lines.push_back(client->Capabilities()[i]);
        return lines;
    };
    ASSERT_TRUE(client->Capa()) << client->ErrorMessage();
    EXPECT_EQ(listed(), (Lines{"STLS", "RESP-CODES"}));
    ASSERT_TRUE(client->Quit());
    client->SetSecurity(pop3StartTls);
    ASSERT_TRUE(client->Connect()) << client->ErrorMessage();
    EXPECT_EQ(listed(), Lines{});
    ASSERT_TRUE(client->Capa()) << client->ErrorMessage();
    EXPECT_EQ(listed(), (Lines{"USER", "SASL PLAIN", "RESP-CODES"}));
    EXPECT_TRUE(client->Quit());
}

// A reply cut short by a server that drops the TLS connection without close_notify is no
// reply, however much of it came: a listing's lines, or a status line without its end.
TEST_F(Pop3TlsTest, AReplyCutShortWithoutCloseNotifyIsReportedAsIncomplete)
{
    const std::pair<const char*, bool (TPop3Client::*)()> commands[] = {{"LIST", &TPop3Client::List},
                                                                        {"STAT", &TPop3Client::Stat}};
    for (const auto& command : commands) {
        SCOPED_TRACE(command.first);
        client->SetHost("localhost");
        client->SetPort(TlsServerPort("cut"));
        client->SetSecurity(pop3Tls);
        client->SetCAFile(TlsServerFile("pki\\ca.pem"));
        client->SetMsgNum(0);
        EXPECT_FALSE((client->*command.second)());
        EXPECT_EQ(client->ErrorMessage(),
                  "-ERR The server closed the TLS connection without close_notify: the reply may be incomplete");
        EXPECT_EQ(client->ProtocolState(), pop3Disconnected);
    }
}

}  // namespace
