// TPop3Client's replies as octets, its batches of commands and its timings, against the
// scripted loopback peer.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <vector>

#include "net/WSocket.h"
#include "pop3/Pop3Cli.h"
#include "pop3/Pop3PeerFixture.h"

namespace {

using namespace PeerScript;
using namespace Pop3Peer;

const String kLostConnection = "-ERR Disconneced unexpectedly";

class Pop3OctetsTest : public Pop3Peer::Test {
protected:
    // The transcript from the first line that is not part of the log-in.
    std::vector<String> AfterLogIn() const
    {
        const auto start = std::find(transcript.begin(), transcript.end(), "< +OK logged in");
        return start == transcript.end() ? transcript : std::vector<String>(start + 1, transcript.end());
    }
};

TEST_F(Pop3OctetsTest, RetrOctetsKeepsEveryOctetOfTheMessage)
{
    const String line1000(1000, 'L'), line300k(300000, 'k');
    const struct {
        const char* name;
        String wire;  // as the server sends it: dot-stuffed
        String octets;
    } cases[] = {
        {"a 1,000-character line", "Subject: x\r\n\r\n" + line1000 + "\r\n", "Subject: x\r\n\r\n" + line1000 + "\r\n"},
        {"a line longer than one receive", line300k + "\r\n", line300k + "\r\n"},
        {"dot-stuffed lines", "..\r\n...x\r\n.. a\r\n", ".\r\n..x\r\n. a\r\n"},
        {"bare CR and 8-bit bytes", "a\rb\r\xe9\xfc\xff\r\r\n\r.\r\n", "a\rb\r\xe9\xfc\xff\r\r\n\r.\r\n"},
        {"a lone LF kept", "x\ny\r\n", "x\ny\r\n"},
        {"an empty message", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedPeer peer(LogIn() + Script{Expect("RETR 2"), Send("+OK message follows\r\n" + c.wire + ".\r\n"),
                                            Expect("QUIT"), Send("+OK\r\n")});
        Use(peer);
        transcript.clear();
        client->SetMsgNum(2);
        String octets = "old";
        EXPECT_TRUE(client->RetrOctets(octets));
        EXPECT_TRUE(octets == c.octets) << octets.size() << " octets, not " << c.octets.size();
        EXPECT_EQ(AfterLogIn(), (std::vector<String>{"> RETR 2", "< +OK message follows",
                                                     IntToStr(static_cast<long long>(c.octets.size())) + " octets"}));
        EXPECT_EQ(client->ProtocolState(), pop3Transaction);
        EXPECT_TRUE(client->Quit());
        Finish(peer);
    }
}

TEST_F(Pop3OctetsTest, MultiLineOctetsFailures)
{
    const String tooLong(TCustomWSocket::MaxRawLineLength + 1, 't');
    const struct {
        const char* name;
        Script after;  // the server's side after the log-in
        String command;
        String error;
        TPop3State state;
    } cases[] = {
        {"a negative reply", {Expect("TOP 9 0"), Send("-ERR no such message\r\n"), Expect("QUIT"), Send("+OK\r\n")},
         "TOP 9 0", "", pop3Transaction},
        {"the connection lost inside the data", {Expect("UIDL"), Send("+OK\r\n1 a\r\n2 b"), Close()}, "UIDL",
         kLostConnection, pop3Disconnected},
        {"a line over the limit", {Expect("RETR 1"), Send("+OK\r\n" + tooLong + "\r\n.\r\n")}, "RETR 1",
         "-ERR A line of the reply is longer than 1048576 octets: session closed", pop3Disconnected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedPeer peer(LogIn() + c.after);
        Use(peer);
        String octets;
        EXPECT_FALSE(client->MultiLineOctets(c.command, octets));
        EXPECT_EQ(client->ErrorMessage(), c.error);
        EXPECT_EQ(client->ProtocolState(), c.state);
        if (c.state == pop3Transaction) {
            EXPECT_EQ(octets, "");
            EXPECT_TRUE(client->Quit());
            Finish(peer);
        }
    }
}

// Refused with nothing sent: a command without a multi-line reply taken as octets, and a batch
// whose replies would change the session.
TEST_F(Pop3OctetsTest, CommandsRefusedBeforeAnythingIsSent)
{
    TScriptedPeer peer(LogIn() + Script{Expect("QUIT"), Send("+OK\r\n")});
    Use(peer);
    ASSERT_TRUE(client->Pass());
    String octets;
    const auto asOctets = [&](const String& command) { return client->MultiLineOctets(command, octets); };
    const auto inABatch = [&](const String& command) { return client->Pipeline({"STAT", command}, nullptr); };
    const struct {
        std::function<bool(const String&)> operation;
        std::vector<String> commands;
        String error;  // after the command's word
    } cases[] = {
        {asOctets, {"STAT", "LIST 1", "DELE 1", "pass\rs3cret"}, " has no multi-line reply to take as octets"},
        {inABatch, {"QUIT", "USER bob", "PASS s3cret", "AUTH PLAIN"}, " changes the session: it cannot be pipelined"},
    };
    for (const auto& c : cases) {
        for (const String& command : c.commands) {
            EXPECT_FALSE(c.operation(command)) << command;
            EXPECT_EQ(client->ErrorMessage(), "-ERR " + command.substr(0, 4) + c.error);
        }
    }
    EXPECT_TRUE(client->Quit());
    Finish(peer);
}

// What a pipelined batch reports, reply by reply.
struct TReport {
    size_t index;
    String status;
    bool positive;
    String octets;
};

bool operator==(const TReport& a, const TReport& b)
{
    return a.index == b.index && a.status == b.status && a.positive == b.positive && a.octets == b.octets;
}

std::ostream& operator<<(std::ostream& out, const TReport& r)
{
    return out << r.index << " [" << r.status << "] " << r.positive << " [" << r.octets << "]";
}

TEST_F(Pop3OctetsTest, APipelinedBatchIsOneSendAndItsRepliesMapToTheirCommands)
{
    const std::vector<String> batch{"STAT", "LIST 1", "RETR 9", "RETR 1", "UIDL", "TOP 1 0"};
    // The first reply alone, then a pause the test ends: a client that waits for the whole
    // batch before reporting never gets the rest.
    TScriptedPeer peer(LogIn() + Script{ReceiveOnce("STAT\r\nLIST 1\r\nRETR 9\r\nRETR 1\r\nUIDL\r\nTOP 1 0\r\n"),
                                        Send("+OK 1 20\r\n"), Hold(),
                                        Send("+OK 1 20\r\n-ERR no such message\r\n+OK 20 octets\r\n..a\rb\r\n"
                                             "x\r\n.\r\n+OK\r\n1 u1\r\n.\r\n+OK\r\nSubject: s\r\n\r\n.\r\n"),
                                        Expect("QUIT"), Send("+OK\r\n")});
    Use(peer);
    std::vector<TReport> reports;
    std::vector<double> roundTrips;
    auto onReply = [&](TObject* sender, size_t index, const TPop3Client::TPipelinedReply& reply) {
        EXPECT_EQ(sender, client);
        reports.push_back({index, reply.Status, reply.Positive, reply.Octets});
        roundTrips.push_back(reply.RoundTrip);
        if (index == 0) peer.Release();
    };
    EXPECT_TRUE(client->Pipeline(batch, TPop3Client::TPipelinedReplyEvent::Of(onReply)));
    EXPECT_EQ(reports, (std::vector<TReport>{{0, "+OK 1 20", true, ""},
                                             {1, "+OK 1 20", true, ""},
                                             {2, "-ERR no such message", false, ""},
                                             {3, "+OK 20 octets", true, ".a\rb\r\nx\r\n"},
                                             {4, "+OK", true, "1 u1\r\n"},
                                             {5, "+OK", true, "Subject: s\r\n\r\n"}}));
    for (size_t i = 1; i < roundTrips.size(); ++i) EXPECT_LE(roundTrips[i - 1], roundTrips[i]);
    EXPECT_EQ(AfterLogIn(), (std::vector<String>{"> STAT", "> LIST 1", "> RETR 9", "> RETR 1", "> UIDL", "> TOP 1 0",
                                                 "< +OK 1 20", "< +OK 1 20", "< -ERR no such message",
                                                 "< +OK 20 octets", "9 octets", "< +OK", "6 octets", "< +OK",
                                                 "14 octets"}));
    EXPECT_EQ(client->ProtocolState(), pop3Transaction);
    EXPECT_TRUE(client->Quit());
    Finish(peer);
}

TEST_F(Pop3OctetsTest, ABatchCutShortReportsTheWholeRepliesAndFails)
{
    const struct {
        const char* name;
        String second;   // the batch's second command
        String replies;  // all the server sends before it closes
    } cases[] = {
        {"inside a reply's data", "RETR 1", "+OK\r\n+OK\r\nhalf"},
        {"before a status line", "STAT", "+OK\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedPeer peer(LogIn() + Script{ReceiveOnce("NOOP\r\n" + c.second + "\r\n"), Send(c.replies), Close()});
        Use(peer);
        std::vector<size_t> reported;
        auto onReply = [&](TObject*, size_t index, const TPop3Client::TPipelinedReply&) { reported.push_back(index); };
        EXPECT_FALSE(client->Pipeline({"NOOP", c.second}, TPop3Client::TPipelinedReplyEvent::Of(onReply)));
        EXPECT_EQ(reported, std::vector<size_t>{0});
        EXPECT_EQ(client->ErrorMessage(), kLostConnection);
        EXPECT_EQ(client->ProtocolState(), pop3Disconnected);
        Finish(peer);
    }
}

TEST_F(Pop3OctetsTest, TimingsAndProtectionOfAPlainSession)
{
    TScriptedPeer peer(LogIn() + Script{Expect("LIST"), Send("+OK 1 messages\r\n1 20\r\n.\r\n"), Expect("QUIT"),
                                        Send("+OK\r\n")});
    Use(peer);
    EXPECT_EQ(client->Protection(), "");
    EXPECT_EQ(client->LastRoundTrip(), -1);
    EXPECT_EQ(client->ConnectTime(), -1);
    client->SetShowTimings(true);
    ASSERT_TRUE(client->Connect());
    EXPECT_EQ(client->Protection(), "plain");
    EXPECT_GE(client->ConnectTime(), 0);
    EXPECT_GE(client->LastRoundTrip(), 0);  // the greeting's wait
    EXPECT_EQ(client->TlsHandshakeTime(), -1);
    ASSERT_TRUE(client->List());
    client->SetShowTimings(false);
    EXPECT_TRUE(client->Quit());
    EXPECT_EQ(client->Protection(), "");
    // Each status line while the timings were on, and only those, ends with its round trip.
    const std::regex timed(R"((< .*)   \((\d+\.\d ms|\d+\.\d\d s)\))");
    std::vector<String> shown;
    for (const String& line : transcript) {
        std::smatch match;
        shown.push_back(std::regex_match(line, match, timed) ? match[1].str() + " (timed)" : line);
    }
    EXPECT_EQ(shown, (std::vector<String>{"Connected with POP3 server", "< +OK ready (timed)", "> USER alice",
                                          "< +OK (timed)", "> PASS ****", "< +OK logged in (timed)", "> LIST",
                                          "< +OK 1 messages (timed)", "> QUIT", "< +OK"}));
    Finish(peer);
}

}  // namespace
