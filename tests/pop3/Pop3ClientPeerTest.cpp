// TPop3Client against the scripted loopback peer: what a real server will not do on demand.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "classlib/Published.h"
#include "pop3/Pop3Cli.h"
#include "support/ScriptedPeer.h"
#include "wait/Wait.h"

namespace {

using namespace PeerScript;
using Script = std::vector<TStep>;

const String kGreeting = "+OK ready";
const String kPassWord = "s3cret";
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
        for (const String& line : transcript) EXPECT_EQ(line.find(kPassWord), String::npos) << line;
        EXPECT_EQ(client->ErrorMessage().find(kPassWord), String::npos);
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

namespace {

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
