// TPop3Client's bounds in memory and in time, and why an operation failed, against the scripted
// loopback peer: small bounds set through SetLimits, so no test needs big amounts.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "pop3/Pop3Cli.h"
#include "pop3/Pop3Text.h"
#include "pop3/Pop3PeerFixture.h"
#include "wait/Wait.h"

namespace {

using namespace PeerScript;
using namespace Pop3Peer;

const String kReceiveTimeout = "-ERR Receive Timeout";

// A listing or message of `lines` lines, each "line <n>", and its end.
String Lines(int lines)
{
    String text;
    for (int i = 1; i <= lines; ++i) text += "line " + IntToStr(i) + "\r\n";
    return text + ".\r\n";
}

class Pop3LimitsTest : public Pop3Peer::Test {
protected:
    void SetBounds(size_t statusLine, size_t capaLines, size_t dataLines, size_t octets)
    {
        TPop3Limits limits;
        limits.StatusLine = statusLine;
        limits.CapaLines = capaLines;
        limits.DataLines = dataLines;
        limits.Octets = octets;
        client->SetLimits(limits);
    }
    bool Contains(const String& text) const
    {
        for (const String& line : transcript)
            if (line.find(text) != String::npos) return true;
        return false;
    }
};

using Operation = bool (TPop3Client::*)();

TEST_F(Pop3LimitsTest, TheDefaultBounds)
{
    const TPop3Limits limits = client->Limits();
    EXPECT_EQ(limits.StatusLine, 64u * 1024);
    EXPECT_EQ(limits.CapaLines, 1000u);
    EXPECT_EQ(limits.DataLines, 0u);
    EXPECT_EQ(limits.Octets, 64u * 1024 * 1024);
    EXPECT_EQ(limits.ReplyTimeOuts, 4);
    EXPECT_EQ(client->Failure(), TPop3Failure::None);
}

// A status line is bounded whole, over the socket's 254-octet pieces: a line of exactly the bound
// is taken, one octet more ends the session.
TEST_F(Pop3LimitsTest, AStatusLineGreetingOrChallengePastItsBoundEndsTheSession)
{
    const String within = "+OK " + String(996, 'w');  // 1000 octets
    const String past = "+OK " + String(997, 'p');
    struct Case {
        Script script;
        Operation operation;
        TPop3LogInMethod method;
    };
    const Case cases[] = {
        {{Send(past + "\r\n")}, &TPop3Client::Connect, pop3UserPass},
        {LogIn() + Script{Expect("STAT"), Send(past + " 1 2\r\n")}, &TPop3Client::Stat, pop3UserPass},
        {{Send("+OK ready\r\n"), Expect("AUTH LOGIN"), Send("+ " + String(999, 'Q') + "\r\n")}, &TPop3Client::LogIn,
         pop3SaslLogin},
    };
    SetBounds(1000, 1000, 0, 1000);
    for (const Case& c : cases) {
        TScriptedPeer peer(c.script);
        Use(peer);
        client->SetLogInMethod(c.method);
        transcript.clear();
        EXPECT_FALSE((client->*c.operation)());
        EXPECT_EQ(client->Failure(), TPop3Failure::OverBound);
        EXPECT_EQ(client->ErrorMessage(), "-ERR The server's line is longer than 1000 octets: session closed");
        EXPECT_EQ(transcript.back(), client->ErrorMessage());
        EXPECT_EQ(client->ProtocolState(), pop3Disconnected);
        Finish(peer);
    }

    TScriptedPeer peer({Send(within + "\r\n"), Expect("QUIT"), Send("+OK\r\n")});
    Use(peer);
    EXPECT_TRUE(client->Connect());
    EXPECT_EQ(client->LastResponse(), within);
    EXPECT_TRUE(client->Quit());
    EXPECT_EQ(client->Failure(), TPop3Failure::None);
    Finish(peer);
}

TEST_F(Pop3LimitsTest, ReplyLinesPastTheirBoundEndTheSession)
{
    struct Case {
        size_t capaLines, dataLines;
        Script script;
        Operation operation;
        bool ok;
        String error;
    };
    const Case cases[] = {
        {3, 0, {Send("+OK ready\r\n"), Expect("CAPA"), Send("+OK\r\n" + Lines(3))}, &TPop3Client::Capa, true, ""},
        {3, 0, {Send("+OK ready\r\n"), Expect("CAPA"), Send("+OK\r\n" + Lines(4))}, &TPop3Client::Capa, false,
         "-ERR CAPA's reply is longer than 3 lines: session closed"},
        // DataLines bounds every other reply read as lines; 0 keeps them unbounded.
        {3, 2, LogIn() + Script{Expect("LIST"), Send("+OK\r\n" + Lines(3))}, &TPop3Client::List, false,
         "-ERR LIST's reply is longer than 2 lines: session closed"},
        {3, 0, LogIn() + Script{Expect("LIST"), Send("+OK\r\n" + Lines(50))}, &TPop3Client::List, true, ""},
    };
    for (const Case& c : cases) {
        SetBounds(1000, c.capaLines, c.dataLines, 1000);
        TScriptedPeer peer(c.script + Script{Expect("QUIT"), Send("+OK\r\n")});
        Use(peer);
        transcript.clear();
        EXPECT_EQ((client->*c.operation)(), c.ok) << c.error;
        EXPECT_EQ(client->Failure(), c.ok ? TPop3Failure::None : TPop3Failure::OverBound) << c.error;
        EXPECT_EQ(client->ErrorMessage(), c.error);
        EXPECT_EQ(client->ProtocolState() == pop3Disconnected, !c.ok) << c.error;
        client->Quit();
        if (c.ok) Finish(peer);
    }
}

TEST_F(Pop3LimitsTest, OctetsPastTheirBoundEndTheSessionAndWhatCameIsKept)
{
    const String message = Lines(40);  // 340 octets and the end
    const String data = message.substr(0, message.size() - 3);
    struct Case {
        size_t limit, maxOctets;
        bool ok;
        String error;
    };
    const Case cases[] = {
        {1000, 0, true, ""},
        {1000, 400, true, ""},
        {1000, 100, false, "-ERR RETR's reply is longer than 100 octets: session closed after 108 octets"},
        {200, 0, false, "-ERR RETR's reply is longer than 200 octets: session closed after 207 octets"},
    };
    for (const Case& c : cases) {
        SetBounds(1000, 1000, 0, c.limit);
        TScriptedPeer peer(LogIn() + Script{Expect("RETR 1"), Send("+OK\r\n" + message), Expect("QUIT"), Send("+OK\r\n")});
        Use(peer);
        String octets = "left from before";
        EXPECT_EQ(client->MultiLineOctets("RETR 1", octets, c.maxOctets), c.ok) << c.error;
        EXPECT_EQ(client->Failure(), c.ok ? TPop3Failure::None : TPop3Failure::OverBound);
        EXPECT_EQ(client->ErrorMessage(), c.error);
        // What was received stays, whole lines in order.
        EXPECT_EQ(octets, c.ok ? data : data.substr(0, octets.size())) << c.error;
        if (!c.ok) {
            EXPECT_GT(octets.size(), c.maxOctets ? c.maxOctets : c.limit);
        }
        client->Quit();
        if (c.ok) Finish(peer);
    }

    // A batch's replies read as octets have the same bound.
    SetBounds(1000, 1000, 0, 200);
    TScriptedPeer peer(LogIn() + Script{Expect("RETR 1"), Expect("NOOP"), Send("+OK\r\n" + message)});
    Use(peer);
    size_t replies = 0;
    std::function<void(TObject*, size_t, const TPop3Client::TPipelinedReply&)> onReply =
        [&](TObject*, size_t, const TPop3Client::TPipelinedReply&) { ++replies; };
    EXPECT_FALSE(client->Pipeline({"RETR 1", "NOOP"}, TPop3Client::TPipelinedReplyEvent::Of(onReply)));
    EXPECT_EQ(client->Failure(), TPop3Failure::OverBound);
    EXPECT_EQ(replies, 0u);
    EXPECT_EQ(client->ProtocolState(), pop3Disconnected);
}

// Each wait is within TimeOut, yet the reply as a whole is not within its deadline.
TEST_F(Pop3LimitsTest, AServerThatDripsItsReplyPassesTheReplysDeadline)
{
    Script drip{Send("+OK\r\n")};
    for (int i = 1; i <= 8; ++i) drip = drip + Script{Send("SASL PLAIN" + String(i, '.') + "\r\n"), Pause(600)};
    TPop3Limits limits;
    limits.ReplyTimeOuts = 2;
    client->SetLimits(limits);
    client->SetTimeOut(1);
    TScriptedPeer peer(Script{Send("+OK ready\r\n"), Expect("CAPA")} + drip);
    Use(peer);
    EXPECT_FALSE(client->Capa());
    EXPECT_EQ(client->Failure(), TPop3Failure::TimedOut);
    EXPECT_EQ(client->ErrorMessage(), kReceiveTimeout);
    EXPECT_EQ(client->ProtocolState(), pop3Disconnected);
    EXPECT_LT(client->Capabilities().Count(), 8);
}

TEST_F(Pop3LimitsTest, NoWaitGoesPastTheCutOff)
{
    struct Case {
        Script script;
        Operation operation;
    };
    const Case cases[] = {
        {{Pause(4000)}, &TPop3Client::Connect},
        {LogIn() + Script{Expect("NOOP"), Pause(4000)}, &TPop3Client::Noop},
    };
    for (const Case& c : cases) {
        TScriptedPeer peer(c.script);
        Use(peer);
        client->SetCutOff(0);
        if (c.operation == &TPop3Client::Noop) {
            EXPECT_TRUE(client->Pass());
        }
        client->SetCutOff(GetTickCount64() + 1500);
        EXPECT_FALSE((client->*c.operation)());
        EXPECT_EQ(client->Failure(), TPop3Failure::CutOff);
        EXPECT_EQ(client->ErrorMessage(), "-ERR The time given for the work ran out: session closed");
        EXPECT_EQ(client->ProtocolState(), pop3Disconnected);
    }
    client->SetCutOff(0);
}

// Why an operation failed, read back as a value; None after a success.
TEST_F(Pop3LimitsTest, EachFailureKind)
{
    const String refused = IntToStr(UnusedLoopbackPort());
    struct Case {
        Script script;
        Operation operation;
        TPop3Failure failure;
        TPop3Security security = pop3Plain;
        String userName = "alice";
    };
    const Case cases[] = {
        {LogIn() + Script{Expect("STAT"), Send("-ERR not now\r\n")}, &TPop3Client::Stat, TPop3Failure::ErrReply},
        {{}, &TPop3Client::Connect, TPop3Failure::Unreachable},
        {LogIn() + Script{Expect("STAT"), Close()}, &TPop3Client::Stat, TPop3Failure::Lost},
        {LogIn() + Script{Expect("STAT"), Pause(2500)}, &TPop3Client::Stat, TPop3Failure::TimedOut},
        {{Pause(2500)}, &TPop3Client::Connect, TPop3Failure::TimedOut},
        {{Send("+OK ready\r\n"), Expect("STLS"), Send("-ERR no\r\n")}, &TPop3Client::Connect, TPop3Failure::StlsRefused,
         pop3StartTls},
        {{Send("+OK ready\r\n"), Expect("STLS"), Send("+OK go\r\nthis is not TLS\r\n")}, &TPop3Client::Connect,
         TPop3Failure::Tls, pop3StartTls},
        {{Send("+OK ready\r\n")}, &TPop3Client::User, TPop3Failure::Local, pop3Plain, "alice\r\nDELE 1"},
        {LogIn() + Script{Expect("STAT"), Send("+OK 2 300\r\n")}, &TPop3Client::Stat, TPop3Failure::None},
    };
    client->SetTimeOut(1);
    for (const Case& c : cases) {
        std::unique_ptr<TScriptedPeer> peer;
        if (c.failure == TPop3Failure::Unreachable) client->SetPort(refused);
        else Use(*(peer = std::make_unique<TScriptedPeer>(c.script)));
        client->SetSecurity(c.security);
        client->SetUserName(c.userName);
        EXPECT_EQ((client->*c.operation)(), c.failure == TPop3Failure::None) << static_cast<int>(c.failure);
        EXPECT_EQ(client->Failure(), c.failure) << static_cast<int>(c.failure);
        client->Quit();
        EXPECT_EQ(client->ProtocolState(), pop3Disconnected);
    }
}

// A "+" reply is a challenge only inside AUTH: for any other command it is positive, as "+OK" is.
TEST_F(Pop3LimitsTest, APlusReplyOutsideAuthIsPositiveAndItsDataIsRead)
{
    std::vector<String> listed;
    std::function<void(TObject*)> listLine = [&](TObject*) { listed.push_back(client->LastResponse()); };
    client->OnListLine = TNotifyEvent::Of(listLine);
    TScriptedPeer peer(LogIn() + Script{Expect("LIST"), Send("+ 2 messages\r\n1 100\r\n2 200\r\n.\r\n"),
                                        Expect("STAT"), Send("+ 2 300\r\n"), Expect("NOOP"), Send("+\r\n"),
                                        Expect("LIST"), Send("+ 1 message\r\n1 100\r\n.\r\n"), Expect("RSET"),
                                        Send("+OK\r\n"), Expect("QUIT"), Send("+OK\r\n")});
    Use(peer);
    EXPECT_TRUE(client->List());
    EXPECT_EQ(listed, (std::vector<String>{"1 100", "2 200"}));
    EXPECT_TRUE(client->Stat());
    EXPECT_EQ(client->MsgCount(), 2);
    EXPECT_EQ(client->MsgSize(), 300);
    EXPECT_TRUE(client->Noop());
    transcript.clear();
    EXPECT_TRUE(client->SendRaw("LIST"));
    EXPECT_TRUE(client->SendRaw("RSET"));
    // The listing is shown and the next typed line is sent as typed, not taken for a challenge's answer.
    EXPECT_EQ(transcript, (std::vector<String>{"> LIST", "< + 1 message", "1 100", "> RSET", "< +OK"}));
    EXPECT_TRUE(client->Quit());
    Finish(peer);
}

TEST_F(Pop3LimitsTest, ApopAfterASecondConnectOnTheOpenSession)
{
    TScriptedPeer peer({Send("+OK ready <1.2@x>\r\n"),
                        Expect("APOP alice " + Pop3Text::ApopDigest("<1.2@x>", "s3cret")),
                        Send("+OK in\r\n"), Expect("QUIT"), Send("+OK\r\n")});
    Use(peer);
    EXPECT_TRUE(client->Connect());
    EXPECT_TRUE(client->Connect());
    EXPECT_EQ(client->TimeStamp(), "<1.2@x>");
    EXPECT_TRUE(client->Apop());
    EXPECT_TRUE(client->Quit());
    Finish(peer);
}

// The wait control's time-out reaches the client that waits, whichever client used it last.
TEST_F(Pop3LimitsTest, TwoClientsSharingOneWaitControl)
{
    client->SetTimeOut(1);
    TScriptedPeer first(LogIn() + Script{Expect("NOOP"), Pause(3000)});
    Use(first);
    EXPECT_TRUE(client->Pass());

    TScriptedPeer second({Send("+OK other\r\n"), Expect("QUIT"), Send("+OK\r\n")});
    auto* other = new TPop3Client(&owner);
    other->SetWait(wait);
    other->SetHost("127.0.0.1");
    other->SetPort(second.PortText());
    EXPECT_TRUE(other->Connect());
    EXPECT_TRUE(other->Quit());
    delete other;
    Finish(second);

    EXPECT_FALSE(client->Noop());
    EXPECT_EQ(client->ErrorMessage(), kReceiveTimeout);
    EXPECT_EQ(client->Failure(), TPop3Failure::TimedOut);
    EXPECT_EQ(transcript.back(), kReceiveTimeout);
}

}  // namespace
