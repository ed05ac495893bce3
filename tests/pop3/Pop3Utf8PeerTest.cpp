// TPop3Client's UTF8 and LANG (RFC 6856) against the scripted peer: named and typed alike, what
// goes on the wire in UTF-8 mode, and LANG's listing within its bound.
#include <gtest/gtest.h>

#include <functional>

#include "pop3/Pop3PeerFixture.h"
#include "pop3/Pop3Text.h"

namespace {

using namespace PeerScript;
using Pop3Peer::Script;
using Pop3Peer::operator+;

// "Jürgen" and "pässword" in UTF-8, as the server gets them in UTF-8 mode.
const std::string kUtf8User = "J\xC3\xBCrgen";
const std::string kUtf8Password = "p\xC3\xA4ssword";

class Pop3Utf8PeerTest : public Pop3Peer::Test {
protected:
    // The user name and password as a user types them: in the system's code page.
    void SetUp() override
    {
        if (!Utf8Decode(kUtf8User, user) || !Utf8Decode(kUtf8Password, password) ||
            user.find('?') != String::npos || password.find('?') != String::npos)
            GTEST_SKIP() << "the system's code page has no u or a with umlaut";
        client->SetUserName(user);
        client->SetPassWord(password);
    }

    String user, password;
};

// Named or typed, UTF8 agreed puts the session in UTF-8 mode: the user name and the password go
// out in UTF-8, and the transcript's echo shows what went. Refused, they go as typed: each case is
// a new session, which starts in the code page's text whatever the one before agreed to.
TEST_F(Pop3Utf8PeerTest, AfterUtf8TheLogInGoesInUtf8)
{
    struct Case {
        const char* How;
        std::function<bool(TPop3Client&)> Utf8;
        const char* Reply;
    };
    const Case cases[] = {
        {"named", [](TPop3Client& c) { return c.Utf8(); }, "+OK UTF8 enabled"},
        {"typed", [](TPop3Client& c) { return c.SendRaw("utf8"); }, "+OK UTF8 enabled"},
        {"refused", [](TPop3Client& c) { return c.Utf8(); }, "-ERR not here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.How);
        const bool agreed = c.Reply[0] == '+';
        const std::string sentUser = agreed ? kUtf8User : user;
        const std::string sentPassword = agreed ? kUtf8Password : password;
        TScriptedPeer peer({Send("+OK ready\r\n"), Expect(c.How == std::string("typed") ? "utf8" : "UTF8"),
                            Send(std::string(c.Reply) + "\r\n"), Expect("USER " + sentUser), Send("+OK\r\n"),
                            Expect("PASS " + sentPassword), Send("+OK logged in\r\n"), Expect("QUIT"),
                            Send("+OK\r\n")});
        Use(peer);
        transcript.clear();
        EXPECT_EQ(c.Utf8(*client), agreed);
        EXPECT_EQ(client->Utf8Mode(), agreed);
        EXPECT_TRUE(client->Pass());
        EXPECT_EQ(transcript[4], "> USER " + sentUser);
        EXPECT_EQ(transcript[6], "> PASS ****");
        EXPECT_TRUE(client->Quit());
        Finish(peer);
    }
}

// APOP in UTF-8 mode digests the password's UTF-8, as the server does.
TEST_F(Pop3Utf8PeerTest, ApopInUtf8ModeDigestsThePasswordsUtf8)
{
    const String stamp = "<1.2@peer>";
    TScriptedPeer peer({Send("+OK ready " + stamp + "\r\n"), Expect("UTF8"), Send("+OK\r\n"),
                        Expect("APOP " + kUtf8User + " " + Pop3Text::ApopDigest(stamp, kUtf8Password)),
                        Send("+OK logged in\r\n"), Expect("QUIT"), Send("+OK\r\n")});
    Use(peer);
    EXPECT_TRUE(client->Utf8());
    EXPECT_TRUE(client->Apop());
    EXPECT_TRUE(client->Quit());
    Finish(peer);
}

// UTF8 belongs before the log-in: once USER is sent it is refused without traffic, and it never
// goes into a batch, whose replies change nothing.
TEST_F(Pop3Utf8PeerTest, Utf8AfterUserOrInABatchIsRefusedWithoutTraffic)
{
    TScriptedPeer peer(Pop3Peer::LogIn() + Script{Expect("QUIT"), Send("+OK\r\n")});
    client->SetUserName("alice");
    client->SetPassWord("s3cret");
    Use(peer);
    ASSERT_TRUE(client->User());
    transcript.clear();
    EXPECT_FALSE(client->Utf8());
    EXPECT_EQ(client->Failure(), TPop3Failure::Local);
    ASSERT_TRUE(client->Pass());
    EXPECT_FALSE(client->Pipeline({"NOOP", "UTF8"}, nullptr));
    EXPECT_EQ(transcript.front(), "-ERR UTF8 command invalid now");
    EXPECT_EQ(client->ErrorMessage(), "-ERR UTF8 changes the session: it cannot be pipelined");
    EXPECT_TRUE(client->Quit());
    Finish(peer);
}

// LANG without a tag is the listing, each line into Languages and the transcript; with one, a
// single line. Typed, the same replies are read the same way.
TEST_F(Pop3Utf8PeerTest, LangListsOrChoosesNamedAndTyped)
{
    const std::string listing = "+OK Language listing follows:\r\ni-default Default\r\nes Espa\xC3\xB1ol\r\n.\r\n";
    TScriptedPeer peer({Send("+OK ready\r\n"), Expect("LANG"), Send(listing), Expect("LANG es"),
                        Send("+OK es Idioma cambiado\r\n"), Expect("lang"), Send(listing), Expect("lang de"),
                        Send("-ERR es Idioma desconocido\r\n"), Expect("QUIT"), Send("+OK\r\n")});
    Use(peer);
    EXPECT_TRUE(client->Lang(""));
    ASSERT_EQ(client->Languages().Count(), 2);
    EXPECT_EQ(client->Languages()[1], "es Espa\xC3\xB1ol");
    EXPECT_TRUE(client->Lang(" es "));
    EXPECT_EQ(client->Languages().Count(), 2);  // a choice keeps the last listing
    EXPECT_TRUE(client->SendRaw("lang"));
    EXPECT_FALSE(client->SendRaw("lang de"));
    EXPECT_EQ(client->ProtocolState(), pop3WaitingUser);
    EXPECT_TRUE(client->Quit());
    Finish(peer);
    EXPECT_EQ(transcript, (std::vector<String>{"Connected with POP3 server", "< +OK ready", "> LANG",
                                               "< +OK Language listing follows:", "i-default Default",
                                               "es Espa\xC3\xB1ol", "> LANG es", "< +OK es Idioma cambiado", "> lang",
                                               "< +OK Language listing follows:", "i-default Default",
                                               "es Espa\xC3\xB1ol", "> lang de", "< -ERR es Idioma desconocido",
                                               "> QUIT", "< +OK"}));
}

// LANG's listing is held in memory: past its bound the session ends, with what came kept.
TEST_F(Pop3Utf8PeerTest, ALangListingPastItsBoundEndsTheSession)
{
    TPop3Limits limits;
    limits.LanguageLines = 2;
    client->SetLimits(limits);
    TScriptedPeer peer({Send("+OK ready\r\n"), Expect("LANG"), Send("+OK\r\nen English\r\nde Deutsch\r\nfr Fran\xC3\xA7"
                                                                    "ais\r\n.\r\n")});
    Use(peer);
    EXPECT_FALSE(client->Lang(""));
    EXPECT_EQ(client->Failure(), TPop3Failure::OverBound);
    EXPECT_EQ(client->ErrorMessage(), "-ERR LANG's reply is longer than 2 lines: session closed");
    EXPECT_EQ(client->Languages().Count(), 2);
    EXPECT_EQ(client->ProtocolState(), pop3Disconnected);
    Finish(peer);
}

}  // namespace
