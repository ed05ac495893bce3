// TPop3Client against the scripted loopback peer: what a real server will not do on demand.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "classlib/Published.h"
#include "crypto/Encoding.h"
#include "pop3/Pop3Cli.h"
#include "pop3/SecretCheck.h"
#include "support/ScriptedPeer.h"
#include "wait/Wait.h"

namespace {

using namespace PeerScript;
using Script = std::vector<TStep>;

const String kGreeting = "+OK ready";
const String kPassWord = "s3cret";
const String kToken = "ya29.t0ken";
const String kRefusedUser = "-ERR USER not sent: its text holds a line break or a NUL character";
const String kRefusedPass = "-ERR PASS not sent: its text holds a line break or a NUL character";

Script operator+(Script a, const Script& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The server's side of a log-in as alice.
Script LogIn()
{
    return {Send(kGreeting + "\r\n"), Expect("USER alice"), Send("+OK\r\n"), Expect("PASS " + kPassWord),
            Send("+OK logged in\r\n")};
}

class Pop3PeerTest : public testing::Test {
protected:
    Pop3PeerTest()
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
        client->OnListBegin = TNotifyEvent::Of(listBegin);
        client->OnListLine = TNotifyEvent::Of(listLine);
        client->OnListEnd = TNotifyEvent::Of(listEnd);
        client->OnMessageBegin = TNotifyEvent::Of(messageBegin);
        client->OnMessageLine = TNotifyEvent::Of(messageLine);
        client->OnMessageEnd = TNotifyEvent::Of(messageEnd);
    }

    ~Pop3PeerTest() override
    {
        for (const String& line : transcript) EXPECT_FALSE(ShowsSecret(line, {kPassWord, kToken})) << line;
        EXPECT_FALSE(ShowsSecret(client->ErrorMessage(), {kPassWord, kToken}));
    }

    void Use(const TScriptedPeer& peer) { client->SetPort(peer.PortText()); }

    // A server of its own for the next operation, which must log in there afresh and in step.
    void ExpectAFreshLogIn()
    {
        TScriptedPeer next(LogIn() + Script{Expect("QUIT"), Send("+OK\r\n")});
        Use(next);
        EXPECT_TRUE(client->Pass());
        EXPECT_TRUE(client->Quit());
        Finish(next);
    }

    // Lets the peer finish and checks that it got what its script expected.
    void Finish(const TScriptedPeer& peer)
    {
        EXPECT_TRUE(peer.WaitDone());
        EXPECT_EQ(peer.Failures(), std::vector<std::string>{});
    }

    TComponent owner{nullptr};
    TWait* wait;
    TPop3Client* client;
    std::vector<String> transcript;
    std::vector<String> events;

    std::function<void(TObject*, const String&)> display = [this](TObject* sender, const String& msg) {
        EXPECT_EQ(sender, client);
        transcript.push_back(msg);
    };
    std::function<void(TObject*)> listBegin = [this](TObject*) { events.push_back("list begin"); };
    std::function<void(TObject*)> listLine = [this](TObject*) {
        events.push_back("list " + IntToStr(client->MsgNum()) + " " + IntToStr(client->MsgSize()) + " [" +
                         client->LastResponse() + "]");
    };
    std::function<void(TObject*)> listEnd = [this](TObject*) { events.push_back("list end"); };
    std::function<void(TObject*)> messageBegin = [this](TObject*) { events.push_back("message begin"); };
    std::function<void(TObject*)> messageLine = [this](TObject*) { events.push_back("[" + client->LastResponse() + "]"); };
    std::function<void(TObject*)> messageEnd = [this](TObject*) { events.push_back("message end"); };
};

TEST_F(Pop3PeerTest, TranscriptOfALogInInOrder)
{
    TScriptedPeer peer(LogIn() + Script{Expect("QUIT"), Send("+OK bye\r\n"), Close()});
    Use(peer);
    EXPECT_TRUE(client->Pass());
    EXPECT_EQ(client->ProtocolState(), pop3Transaction);
    EXPECT_EQ(transcript, (std::vector<String>{"Connected with POP3 server", "< " + kGreeting, "> USER alice",
                                               "< +OK", "> PASS ****", "< +OK logged in"}));

    // Steps already taken are refused without traffic: the peer's next line must be QUIT.
    transcript.clear();
    EXPECT_FALSE(client->User());
    EXPECT_FALSE(client->Pass());
    EXPECT_TRUE(client->Quit());
    EXPECT_EQ(transcript, (std::vector<String>{"-ERR USER command invalid now", "-ERR PASS command invalid now",
                                               "> QUIT", "< +OK bye"}));
    EXPECT_EQ(client->ProtocolState(), pop3Disconnected);
    Finish(peer);
}

TEST_F(Pop3PeerTest, NoGreetingWithinTimeOut)
{
    TScriptedPeer peer({Pause(2500)});
    Use(peer);
    client->SetTimeOut(1);
    EXPECT_FALSE(client->Connect());
    EXPECT_EQ(transcript, (std::vector<String>{"Connected with POP3 server", "< "}));
    EXPECT_EQ(client->ErrorMessage(), "");
    EXPECT_EQ(client->ProtocolState(), pop3Disconnected);
}

TEST_F(Pop3PeerTest, GreetingTimeStamp)
{
    struct Case {
        String greeting;
        String stamp;
    };
    const Case cases[] = {
        {"+OK POP3 server ready <1896.697170952@dbc.mtview.ca.us>\r\n", "<1896.697170952@dbc.mtview.ca.us>"},
        {"+OK POP3 server ready\r\n", ""},
        {"+OK a>b <c\r\n", ""},
        {"+OK bare line feed <x@y>\n", "<x@y>"},
        // Longer than the socket's line limit: the rest belongs to the greeting, not to QUIT.
        {"+OK " + String(300, 'x') + " <x@y>\r\n", "<x@y>"},
        {"+OK " + String(250, 'y') + "\r\n", ""},
    };
    for (const Case& c : cases) {
        TScriptedPeer peer({Send(c.greeting), Expect("QUIT"), Send("+OK\r\n")});
        Use(peer);
        EXPECT_TRUE(client->Connect()) << c.greeting;
        EXPECT_EQ(transcript.back(), "< " + c.greeting.substr(0, c.greeting.find_first_of("\r\n")));
        EXPECT_EQ(client->ProtocolState(), pop3WaitingUser);
        EXPECT_EQ(client->TimeStamp(), c.stamp) << c.greeting;
        EXPECT_TRUE(client->Quit());
        Finish(peer);
    }
}

TEST_F(Pop3PeerTest, NegativeReplies)
{
    using Operation = bool (TPop3Client::*)();
    struct Case {
        Script script;
        Operation operation;
        TPop3State state;  // after the failed operation
    };
    const Case cases[] = {
        {{Send(kGreeting + "\r\n"), Expect("USER alice"), Send("-ERR no such user\r\n")}, &TPop3Client::User,
         pop3WaitingUser},
        {{Send(kGreeting + "\r\n"), Expect("USER alice"), Send("+OK\r\n"), Expect("PASS " + kPassWord),
          Send("-ERR no such user\r\n")},
         &TPop3Client::Pass, pop3WaitingPass},
        {LogIn() + Script{Expect("LIST"), Send("-ERR no such user\r\n")}, &TPop3Client::List, pop3Transaction},
        {LogIn() + Script{Expect("TOP 0 0"), Send("-ERR no such user\r\n")}, &TPop3Client::Top, pop3Transaction},
        {LogIn() + Script{Expect("DELE 0"), Send("-ERR no such user\r\n")}, &TPop3Client::Dele, pop3Transaction},
    };
    for (const Case& c : cases) {
        TScriptedPeer peer(c.script + Script{Expect("QUIT"), Send("+OK\r\n")});
        Use(peer);
        transcript.clear();
        EXPECT_FALSE((client->*c.operation)());
        EXPECT_EQ(client->ProtocolState(), c.state);
        EXPECT_EQ(client->LastResponse(), "-ERR no such user");
        EXPECT_EQ(transcript.back(), "< -ERR no such user");
        EXPECT_EQ(client->ErrorMessage(), "");
        EXPECT_TRUE(client->Quit());
        Finish(peer);
    }
    EXPECT_EQ(events, std::vector<String>{});
}

TEST_F(Pop3PeerTest, NegativeReplyToQuitStillCloses)
{
    TScriptedPeer peer(LogIn() + Script{Expect("QUIT"), Send("-ERR not now\r\n")});
    Use(peer);
    ASSERT_TRUE(client->Pass());
    EXPECT_FALSE(client->Quit());
    EXPECT_EQ(transcript.back(), "< -ERR not now");
    EXPECT_EQ(client->ProtocolState(), pop3Disconnected);
    Finish(peer);
    EXPECT_TRUE(client->Quit());  // nothing left to end: true, nothing sent
}

TEST_F(Pop3PeerTest, ListOfOneMessage)
{
    struct Case {
        String reply;
        bool ok;
        int32_t num;
        int32_t size;
    };
    const Case cases[] = {
        {"+OK 3 1200", true, 3, 1200},
        {"+OK", false, 0, 0},
        {"+OK 3", false, 0, 0},
    };
    Script script = LogIn();
    for (const Case& c : cases) script = script + Script{Expect("LIST 3"), Send(c.reply + "\r\n")};
    TScriptedPeer peer(script);
    Use(peer);
    for (const Case& c : cases) {
        client->SetMsgNum(3);
        EXPECT_EQ(client->List(), c.ok) << c.reply;
        EXPECT_EQ(client->MsgNum(), c.num) << c.reply;
        EXPECT_EQ(client->MsgSize(), c.size) << c.reply;
        EXPECT_EQ(transcript.back(), "< " + c.reply);
    }
    Finish(peer);
    EXPECT_EQ(events, std::vector<String>{});
}

TEST_F(Pop3PeerTest, ListingWithEmptyLinesAndLinesWithoutDigits)
{
    TScriptedPeer peer(LogIn() + Script{Expect("LIST"), Send("+OK 2 messages\r\n1 120\r\n\r\nno digits here\r\n"
                                                             "2 340\r\n.\r\n"),
                                        Expect("LIST"), Send("+OK 0 messages\r\n.\r\n")});
    Use(peer);
    client->SetMsgNum(-1);
    EXPECT_TRUE(client->List());
    EXPECT_EQ(events, (std::vector<String>{"list begin", "list 1 120 [1 120]", "list 0 0 []",
                                           "list 0 0 [no digits here]", "list 2 340 [2 340]", "list end"}));
    EXPECT_EQ(client->LastResponse(), "");
    EXPECT_EQ(client->MsgNum(), 2);
    EXPECT_EQ(client->MsgSize(), 340);

    events.clear();
    client->SetMsgNum(0);
    EXPECT_TRUE(client->List());
    EXPECT_EQ(events, (std::vector<String>{"list begin", "list end"}));
    EXPECT_EQ(client->MsgNum(), 0);
    Finish(peer);
}

TEST_F(Pop3PeerTest, RepliesEndingInABareLineFeed)
{
    TScriptedPeer peer({Send("+OK hi\n"), Expect("USER alice"), Send("+OK\n"), Expect("PASS " + kPassWord),
                        Send("+OK in\n"), Expect("LIST"), Send("+OK\n1 10\n.\n")});
    Use(peer);
    EXPECT_TRUE(client->List());
    EXPECT_EQ(events, (std::vector<String>{"list begin", "list 1 10 [1 10]", "list end"}));
    Finish(peer);
}

TEST_F(Pop3PeerTest, DotStuffedLinesInsideAMessage)
{
    TScriptedPeer peer(LogIn() + Script{Expect("TOP 1 5"), Send("+OK\r\n..\r\n.x\r\n...\r\nplain.\r\n.\r\n")});
    Use(peer);
    client->SetMsgNum(1);
    client->SetMsgLines(5);
    EXPECT_TRUE(client->Top());
    EXPECT_EQ(events, (std::vector<String>{"message begin", "[.]", "[x]", "[..]", "[plain.]", "message end"}));
    EXPECT_EQ(client->LastResponse(), "");
    Finish(peer);
}

TEST_F(Pop3PeerTest, ALongLineArrivesInPiecesAndItsLaterPiecesAreData)
{
    // The socket cuts lines at 254 characters; what follows a cut is neither a terminator nor stuffed.
    const String cutBeforeDot = String(254, 'a') + ".";
    const String cutBeforeDots = String(254, 'b') + ".." + String(44, 'c');
    TScriptedPeer peer(LogIn() + Script{Expect("TOP 1 0"),
                                        Send("+OK\r\n" + cutBeforeDot + "\r\n" + cutBeforeDots + "\r\n.\r\n")});
    Use(peer);
    client->SetMsgNum(1);
    EXPECT_TRUE(client->Top());
    EXPECT_EQ(events, (std::vector<String>{"message begin", "[" + String(254, 'a') + "]", "[.]",
                                           "[" + String(254, 'b') + "]", "[.." + String(44, 'c') + "]",
                                           "message end"}));
    Finish(peer);
}

TEST_F(Pop3PeerTest, ServerClosesInTheMiddleOfAListing)
{
    TScriptedPeer peer(LogIn() + Script{Expect("LIST"), Send("+OK\r\n1 120\r\n"), Pause(200), Close()});
    Use(peer);
    EXPECT_FALSE(client->List());
    EXPECT_EQ(events, (std::vector<String>{"list begin", "list 1 120 [1 120]", "list end"}));
    EXPECT_EQ(client->ErrorMessage(), "-ERR Disconneced unexpectedly");
    EXPECT_EQ(transcript.back(), "-ERR Disconneced unexpectedly");
    EXPECT_EQ(client->ProtocolState(), pop3Disconnected);
    Finish(peer);
}

TEST_F(Pop3PeerTest, ReceiveTimeoutInTheMiddleOfAMessageEndsTheSession)
{
    TScriptedPeer peer(LogIn() + Script{Expect("TOP 1 0"), Send("+OK\r\nline 1\r\n")});  // and no more
    Use(peer);
    client->SetTimeOut(1);
    client->SetMsgNum(1);
    EXPECT_FALSE(client->Top());
    EXPECT_EQ(events, (std::vector<String>{"message begin", "[line 1]", "message end"}));
    EXPECT_EQ(client->ErrorMessage(), "-ERR Receive Timeout");
    EXPECT_EQ(transcript.back(), "-ERR Receive Timeout");
    EXPECT_EQ(client->ProtocolState(), pop3Disconnected);
    Finish(peer);

    // The rest of that message can no longer be taken for the next reply: the next Top logs in afresh.
    TScriptedPeer next(LogIn() + Script{Expect("TOP 1 0"), Send("+OK\r\nline 3\r\n.\r\n")});
    Use(next);
    events.clear();
    EXPECT_TRUE(client->Top());
    EXPECT_EQ(events, (std::vector<String>{"message begin", "[line 3]", "message end"}));
    Finish(next);
}

TEST_F(Pop3PeerTest, AReplyLaterThanTimeOutEndsTheSessionAndTheNextLogInIsInStep)
{
    using Operation = bool (TPop3Client::*)();
    struct Case {
        Script script;  // the reply comes, or ends, after the time limit
        Operation operation;
        String error;
    };
    const Case cases[] = {
        {{Send("+O"), Pause(1500), Send("K\r\n")}, &TPop3Client::Connect, "+O"},
        {{Send(kGreeting + "\r\n"), Expect("USER alice"), Pause(1500), Send("+OK\r\n")}, &TPop3Client::User,
         "-ERR Receive Timeout"},
        {LogIn() + Script{Expect("DELE 0"), Send("+O"), Pause(1500), Send("K\r\n")}, &TPop3Client::Dele,
         "-ERR Receive Timeout"},
    };
    client->SetTimeOut(1);
    for (const Case& c : cases) {
        TScriptedPeer slow(c.script);
        Use(slow);
        EXPECT_FALSE((client->*c.operation)()) << c.error;
        EXPECT_EQ(client->ErrorMessage(), c.error);
        EXPECT_EQ(client->ProtocolState(), pop3Disconnected);
        ExpectAFreshLogIn();
    }
}

TEST_F(Pop3PeerTest, AServerThatClosesRightAfterItsReplyLeavesTheClientDisconnected)
{
    using Operation = bool (TPop3Client::*)();
    struct Case {
        Script script;
        Operation operation;
    };
    const Case cases[] = {
        {{Send(kGreeting + "\r\n"), Expect("USER alice"), Send("+OK\r\n"), Close()}, &TPop3Client::Pass},
        {{Send(kGreeting + "\r\n"), Expect("USER alice"), Send("+OK"), Close()}, &TPop3Client::Pass},  // cut short
        {LogIn() + Script{Close()}, &TPop3Client::List},
    };
    for (const Case& c : cases) {
        TScriptedPeer closing(c.script);
        Use(closing);
        bool result = true;
        EXPECT_NO_THROW(result = (client->*c.operation)());
        EXPECT_FALSE(result);
        Finish(closing);
        EXPECT_EQ(client->ProtocolState(), pop3Disconnected);
        ExpectAFreshLogIn();
    }
}

TEST_F(Pop3PeerTest, TopWithMinusOneLinesSendsNothing)
{
    client->SetMsgLines(-1);
    EXPECT_FALSE(client->Top());  // on a closed session: no log-in either
    EXPECT_EQ(transcript, std::vector<String>{});
    EXPECT_EQ(client->ProtocolState(), pop3Disconnected);

    TScriptedPeer peer(LogIn() + Script{Expect("QUIT"), Send("+OK\r\n")});
    Use(peer);
    ASSERT_TRUE(client->Pass());
    transcript.clear();
    EXPECT_FALSE(client->Top());
    EXPECT_EQ(transcript, std::vector<String>{});
    EXPECT_TRUE(client->Quit());
    Finish(peer);
    EXPECT_EQ(events, std::vector<String>{});
}

TEST_F(Pop3PeerTest, ALineBreakInAUserNameOrPassWordIsRefusedBeforeSending)
{
    struct Case {
        String userName;
        String passWord;
        Script script;  // what the server sees before QUIT
        String refusal;
    };
    const Case cases[] = {
        {"alice\rDELE 1", kPassWord, {Send(kGreeting + "\r\n")}, kRefusedUser},
        {"alice\nDELE 1", kPassWord, {Send(kGreeting + "\r\n")}, kRefusedUser},
        {String("alice\0x", 7), kPassWord, {Send(kGreeting + "\r\n")}, kRefusedUser},
        {"alice", kPassWord + "\r\nDELE 1",
         {Send(kGreeting + "\r\n"), Expect("USER alice"), Send("+OK\r\n")}, kRefusedPass},
    };
    for (const Case& c : cases) {
        TScriptedPeer peer(c.script + Script{Expect("QUIT"), Send("+OK\r\n")});
        Use(peer);
        client->SetUserName(c.userName);
        client->SetPassWord(c.passWord);
        transcript.clear();
        EXPECT_FALSE(client->Pass());
        EXPECT_EQ(client->ErrorMessage(), c.refusal);
        EXPECT_EQ(transcript.back(), c.refusal);
        EXPECT_TRUE(client->Quit());
        Finish(peer);
    }
}

TEST_F(Pop3PeerTest, ConnectFailures)
{
    struct Case {
        String host;
        String port;
        bool withWait;
        String error;  // how ErrorMessage begins
    };
    const String refused = IntToStr(UnusedLoopbackPort());
    const Case cases[] = {
        {"127.0.0.1", refused, false, "-ERR No wait object"},
        {"", refused, true, "-ERR No host specified"},
        {"127.0.0.1\r\nDELE 1", refused, true, "-ERR Host name holds a line break or a NUL character"},
        {"127.0.0.1", refused, true, "-ERR Can't connect to host '127.0.0.1'"},
        {"255.255.255.255", refused, true, "-ERR Error 10051 in function Connect"},  // connect() fails at once
        {"127.0.0.1", "no-such-service", true, "-ERR Error "},
    };
    for (const Case& c : cases) {
        client->SetHost(c.host);
        client->SetPort(c.port);
        client->SetWait(c.withWait ? wait : nullptr);
        transcript.clear();
        EXPECT_FALSE(client->Connect()) << c.error;
        EXPECT_EQ(client->ErrorMessage().substr(0, c.error.size()), c.error);
        EXPECT_EQ(transcript, std::vector<String>{client->ErrorMessage()});
        EXPECT_EQ(client->ProtocolState(), pop3Disconnected);
    }
    EXPECT_NE(client->ErrorMessage().find("SetPort: Cannot convert port 'no-such-service'"), String::npos)
        << client->ErrorMessage();

    // None of them keeps the client from logging in on a server afterwards.
    client->SetHost("127.0.0.1");
    ExpectAFreshLogIn();
}

TEST_F(Pop3PeerTest, AnExceptionFromALineHandlerStillEndsTheTransfer)
{
    TScriptedPeer peer(LogIn() + Script{Expect("TOP 1 0"), Send("+OK\r\nfirst\r\nsecond\r\n.\r\n")});
    Use(peer);
    std::function<void(TObject*)> failingLine = [this](TObject*) {
        events.push_back("[" + client->LastResponse() + "]");
        throw Exception("handler failed");
    };
    client->OnMessageLine = TNotifyEvent::Of(failingLine);
    client->SetMsgNum(1);
    EXPECT_THROW(client->Top(), Exception);
    EXPECT_EQ(events, (std::vector<String>{"message begin", "[first]", "message end"}));
    Finish(peer);
}

}  // namespace

namespace {

// A command typed by a user goes out as typed; its reply, and its data lines when the command
// has them, come back into the transcript.
TEST_F(Pop3PeerTest, SendRawShowsTheReplyAndItsLines)
{
    TScriptedPeer peer(LogIn() + Script{Expect("NOOP"), Send("+OK\r\n"), Expect("uidl"),
                                        Send("+OK\r\n1 abc\r\n2 def\r\n.\r\n"), Expect("PASS other"),
                                        Send("-ERR not now\r\n")});
    Use(peer);
    ASSERT_TRUE(client->Pass());
    transcript.clear();
    EXPECT_TRUE(client->SendRaw("NOOP"));
    EXPECT_TRUE(client->SendRaw("uidl"));
    EXPECT_FALSE(client->SendRaw("PASS other"));
    EXPECT_FALSE(client->SendRaw("NOOP\r\nDELE 1"));
    Finish(peer);
    EXPECT_EQ(transcript, (std::vector<String>{"> NOOP", "< +OK", "> uidl", "< +OK", "1 abc", "2 def", "> PASS ****",
                                               "< -ERR not now",
                                               "-ERR NOOP not sent: its text holds a line break or a NUL character"}));
}

TEST_F(Pop3PeerTest, ApopWithoutATimeStampSendsNothing)
{
    TScriptedPeer peer({Send("+OK no stamp here\r\n")});
    Use(peer);
    EXPECT_FALSE(client->Apop());
    EXPECT_EQ(client->ErrorMessage(), "-ERR The server's greeting has no time stamp: APOP cannot be used");
    EXPECT_EQ(transcript.back(), client->ErrorMessage());
    EXPECT_EQ(peer.Received(), std::vector<std::string>{});
    EXPECT_EQ(peer.ReceivedBytes(), "");
}

}  // namespace

// SASL: servers that misbehave, where the initial response goes, what an OAuth failure shows,
// the response codes of "-ERR" replies, and what Automatic chooses.
namespace {

using Crypto::Base64Encode;

const String kOAuthReason = "{\"status\":\"invalid_token\",\"scope\":\"mail\"}";

bool Contains(const std::vector<String>& lines, const String& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

String Decoded(const String& base64)
{
    String bytes;
    return Crypto::Base64Decode(base64, bytes) ? bytes : "<not base64>";
}

// A SCRAM-SHA-256 server that takes the client's nonce, then ends its part with Last.
Script ScramServer(const String& last)
{
    return {Send(kGreeting + "\r\n"), Answer([](const std::string& line) {
                const String first = Decoded(line.substr(line.rfind(' ') + 1));  // n,,n=alice,r=<nonce>
                const String nonce = first.substr(first.find(",r=") + 3);
                return "+ " + Base64Encode("r=" + nonce + "srv,s=" + Base64Encode("salt") + ",i=4096") + "\r\n";
            }),
            Answer([last](const std::string&) { return last; })};
}

TEST_F(Pop3PeerTest, AScramServerThatDoesNotProveItKnowsThePasswordIsRefusedAndTheSessionClosed)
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
        EXPECT_TRUE(Contains(transcript, c.error));
        EXPECT_EQ(client->ProtocolState(), pop3Disconnected);
        Finish(peer);
        ASSERT_GE(peer.Received().size(), 2u);
        const String proofLine = Decoded(peer.Received()[1]);  // c=biws,r=...,p=...
        EXPECT_TRUE(Contains(transcript, "> **** (" + proofLine.substr(0, proofLine.find(",p=")) + ",p=****)")) << proofLine;
    }
}

// The initial response goes with AUTH when the line stays within 255 octets, otherwise after
// the server's "+"; the setting can say never or always.
TEST_F(Pop3PeerTest, WhereTheInitialResponseGoes)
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
        TScriptedPeer peer(Script{Send(kGreeting + "\r\n")} + exchange + Script{Send("+OK Logged in.\r\n"), Expect("QUIT"), Send("+OK\r\n")});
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

TEST_F(Pop3PeerTest, AnOAuthFailureIsDecodedShownAndAnsweredBeforeItIsReported)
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
        TScriptedPeer peer({Send(kGreeting + "\r\n"), Expect("AUTH " + name + " " + Base64Encode(c.initial)),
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

TEST_F(Pop3PeerTest, ResponseCodesOfErrRepliesAreKeptAndExplained)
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
        {"-ERR [UTF8] Needs UTF-8", "UTF8", "Response code [UTF8]: the message has UTF-8 in its header"},
        {"-ERR [XYZ] something new", "XYZ", ""},
        {"-ERR no code", "", ""},
        {"-ERR [unclosed", "", ""},
    };
    Script script{Send(kGreeting + "\r\n"), Expect("USER alice"), Send("+OK\r\n")};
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
TEST_F(Pop3PeerTest, AutomaticLogIn)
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
        TScriptedPeer peer(Script{Send(kGreeting + "\r\n"), Expect("CAPA"), Send(c.capa)} + c.after +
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

// Sizes and counts past 32 bits come through whole: a STAT total over 2 GiB, messages over 4 GiB.
TEST_F(Pop3PeerTest, SizesAndCountsPast32Bits)
{
    TScriptedPeer peer(LogIn() + Script{Expect("STAT"), Send("+OK 3 3000000000\r\n"), Expect("LIST"),
                                        Send("+OK\r\n1 5000000000\r\n2 12\r\n3 4294967296\r\n.\r\n"),
                                        Expect("LIST 1"), Send("+OK 1 5000000001\r\n")});
    Use(peer);
    EXPECT_TRUE(client->Stat());
    EXPECT_EQ(client->MsgCount(), 3);
    EXPECT_EQ(client->MsgSize(), 3000000000);
    client->SetMsgNum(0);
    EXPECT_TRUE(client->List());
    EXPECT_EQ(events, (std::vector<String>{"list begin", "list 1 5000000000 [1 5000000000]", "list 2 12 [2 12]",
                                           "list 3 4294967296 [3 4294967296]", "list end"}));
    client->SetMsgNum(1);
    EXPECT_TRUE(client->List());
    EXPECT_EQ(client->MsgSize(), 5000000001);
    Finish(peer);
}

// A server that closes right after its reply, the next command already on its way: the reply
// that never comes is reported as the lost connection, not as an empty one.
TEST_F(Pop3PeerTest, AStatusReplyLostWithTheConnectionIsReportedAsSuch)
{
    using Operation = bool (TPop3Client::*)();
    struct Case {
        Script script;  // ends with the command whose reply is lost
        Operation operation;
    };
    const Case cases[] = {
        {{Send(kGreeting + "\r\n"), Expect("USER alice"), Send("+OK\r\n"), Expect("PASS " + kPassWord),
          Send("-ERR [AUTH] Authentication failed.\r\n"), Expect("PASS " + kPassWord)},
         &TPop3Client::Pass},
        {LogIn() + Script{Expect("DELE 0")}, &TPop3Client::Dele},
        {LogIn() + Script{Expect("LIST")}, &TPop3Client::List},
        {LogIn() + Script{Expect("QUIT")}, &TPop3Client::Quit},
    };
    for (const Case& c : cases) {
        TScriptedPeer peer(c.script + Script{Close()});
        Use(peer);
        client->SetMsgNum(0);
        if (c.operation == &TPop3Client::Pass) EXPECT_FALSE(client->Pass());  // refused: the state stays
        else ASSERT_TRUE(client->Pass());
        transcript.clear();
        EXPECT_FALSE((client->*c.operation)());
        EXPECT_EQ(client->ErrorMessage(), "-ERR Disconneced unexpectedly");
        EXPECT_EQ(transcript.back(), "-ERR Disconneced unexpectedly");
        EXPECT_EQ(std::count(transcript.begin(), transcript.end(), "< "), 0) << transcript.size();
        EXPECT_EQ(client->ProtocolState(), pop3Disconnected);
        Finish(peer);
    }
    EXPECT_EQ(events, std::vector<String>{});
}

// Every change of the protocol state is announced, by the named operations and a typed line
// alike; a typed QUIT waits in the update state and closes whatever the reply.
// A typed AUTH is answered by typed lines: each may carry a secret, and the session is in the
// transaction state only once the server has said so at the end.
TEST_F(Pop3PeerTest, ATypedAuthEndsOnlyWithTheServersFinalReply)
{
    const String answer = "AGFsaWNlAHMzY3JldA==";  // PLAIN's "\0alice\0s3cret"
    struct Case { const char* final; bool loggedIn; TPop3State after; };
    for (const Case& c : {Case{"+OK Logged in.", true, pop3Transaction}, Case{"-ERR [AUTH] No.", false, pop3WaitingUser}}) {
        TScriptedPeer peer({Send(kGreeting + "\r\n"), Expect("AUTH PLAIN"), Send("+ \r\n"), Expect(answer),
                            Send(String(c.final) + "\r\n"), Expect("QUIT"), Send("+OK\r\n")});
        Use(peer);
        EXPECT_TRUE(client->SendRaw("AUTH PLAIN"));
        EXPECT_EQ(client->ProtocolState(), pop3WaitingUser) << c.final;
        transcript.clear();
        EXPECT_EQ(client->SendRaw(answer), c.loggedIn);
        EXPECT_EQ(client->ProtocolState(), c.after) << c.final;
        EXPECT_EQ(transcript[0], "> ****");
        EXPECT_EQ(transcript[1], "< " + String(c.final));
        EXPECT_TRUE(client->Quit());
        Finish(peer);
    }
}

TEST_F(Pop3PeerTest, StateChangesAreAnnouncedAndATypedQuitIsQuit)
{
    std::vector<String> states;
    std::function<void(TObject*)> stateChange = [&](TObject*) {
        states.push_back(*Pop3StateNames.NameOf(client->ProtocolState()));
    };
    client->OnStateChange = TNotifyEvent::Of(stateChange);
    for (const char* quit : {"quit", "QUIT"}) {
        TScriptedPeer peer(LogIn() + Script{Expect(quit), Send("-ERR some deleted messages not removed\r\n"), Close()});
        Use(peer);
        states.clear();
        ASSERT_TRUE(client->Pass());
        EXPECT_FALSE(client->SendRaw(quit));
        EXPECT_EQ(states, (std::vector<String>{"pop3WaitingUser", "pop3WaitingPass", "pop3Transaction",
                                               "pop3Update", "pop3Disconnected"}));
        EXPECT_EQ(client->ProtocolState(), pop3Disconnected);
        Finish(peer);  // the peer's Close ends only once the client has closed too
    }
    // The named Quit takes the same road.
    TScriptedPeer peer(LogIn() + Script{Expect("QUIT"), Send("+OK\r\n"), Close()});
    Use(peer);
    states.clear();
    ASSERT_TRUE(client->Pass());
    EXPECT_TRUE(client->Quit());
    EXPECT_EQ(states, (std::vector<String>{"pop3WaitingUser", "pop3WaitingPass", "pop3Transaction", "pop3Update",
                                           "pop3Disconnected"}));
    Finish(peer);
}

}  // namespace
