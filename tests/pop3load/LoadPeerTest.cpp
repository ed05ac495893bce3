// The load engine against scripted servers: each fault a real server seldom shows on demand,
// counted under its kind with its example, and the consistency errors with both sessions'
// evidence.
#include <gtest/gtest.h>

#include "pop3load/LoadReport.h"
#include "pop3load/LoadRun.h"
#include "support/ScriptedPeer.h"

namespace {

using namespace PeerScript;

struct TMessage {
    int64_t Size;
    std::string Id;
};

// A POP3 server in a few lines: every command of the default profile answered from a mailbox.
std::string Answer(const std::vector<TMessage>& Mailbox, const std::string& Line)
{
    const std::string word = Line.substr(0, Line.find(' '));
    int64_t octets = 0;
    for (const TMessage& m : Mailbox) octets += m.Size;
    if (word == "STAT") return "+OK " + std::to_string(Mailbox.size()) + " " + std::to_string(octets) + "\r\n";
    std::string listing;
    for (size_t i = 0; i < Mailbox.size(); ++i)
        listing += std::to_string(i + 1) + " " + (word == "LIST" ? std::to_string(Mailbox[i].Size) : Mailbox[i].Id) + "\r\n";
    if (word == "LIST" || word == "UIDL") return "+OK\r\n" + listing + ".\r\n";
    if (word == "RETR" || word == "TOP") return "+OK\r\nSubject: x\r\n\r\n..stuffed\r\n.\r\n";
    if (word == "QUIT") return "+OK bye\r\n";
    return "+OK\r\n";
}

// Serves each connection from its own mailbox, the first one's for any beyond the list.
TStep ServeMailboxes(std::vector<std::vector<TMessage>> Mailboxes)
{
    auto connection = std::make_shared<size_t>(0);
    return Serve([Mailboxes, connection](const std::vector<std::string>& lines) {
        if (lines.empty()) {
            ++*connection;
            return std::string("+OK ready\r\n");
        }
        const auto& mailbox = Mailboxes[*connection <= Mailboxes.size() ? *connection - 1 : 0];
        std::string reply;
        for (const std::string& line : lines) reply += Answer(mailbox, line);
        return reply;
    });
}

class LoadPeer : public ::testing::Test {
protected:
    // Runs Sessions sessions, Count in all, against the port as user "u".
    const TLoadStats& Run(uint16_t Port, uint32_t Sessions = 1, uint64_t Count = 1, int TimeOut = 5,
                          const char* Profile = DefaultLoadProfile, const char* Host = "127.0.0.1")
    {
        target.Host = Host;
        target.Port = std::to_string(Port);
        target.TimeOut = TimeOut;
        EXPECT_EQ(ParseLoadProfile(Profile, false, target.Steps), "");
        TLoadPlan plan;
        plan.Sessions = Sessions;
        plan.Count = Count;
        TLoadRun run(target, {{"u", TPop3Secret("secret-pw")}}, plan, recorder);
        run.Run();
        return recorder.Stats();
    }
    const TErrorTally& Errors(TLoadError Kind) const { return recorder.Stats().Errors[static_cast<size_t>(Kind)]; }

    TLoadTarget target;
    TLoadRecorder recorder;
};

TEST_F(LoadPeer, EachResponseCodeOfARefusedLogInIsItsOwnKind)
{
    struct TCase {
        const char* reply;
        TLoadError kind;
    };
    const TCase cases[] = {
        {"-ERR [IN-USE] Mailbox is locked", TLoadError::InUse},
        {"-ERR [LOGIN-DELAY] Wait 60 s", TLoadError::LoginDelay},
        {"-ERR [SYS/TEMP] Try later", TLoadError::SysTemp},
        {"-ERR [SYS/PERM] Broken", TLoadError::SysPerm},
        {"-ERR [AUTH] Authentication failed.", TLoadError::Auth},
        {"-ERR No.", TLoadError::OtherErr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.reply);
        TLoadRecorder fresh;
        std::swap(recorder, fresh);
        TScriptedPeer peer({Send("+OK ready\r\n"), Expect("USER u"), Send("+OK\r\n"), Expect("PASS secret-pw"),
                            Send(std::string(c.reply) + "\r\n"), Expect("QUIT"), Send("+OK\r\n"), Close()});
        const TLoadStats& stats = Run(peer.Port());
        EXPECT_TRUE(peer.Failures().empty());
        EXPECT_EQ(stats.ErrorCount(), 1u);
        EXPECT_EQ(Errors(c.kind).Count, 1u);
        EXPECT_EQ(Errors(c.kind).Example, c.reply);
        EXPECT_EQ(stats.Failed, 1u);
        EXPECT_EQ(stats.ExitCode(), 1);
        EXPECT_EQ(stats.Latency.count("STAT"), 0u);  // nothing after a refused log-in but QUIT
    }
}

TEST_F(LoadPeer, AnStlsThatDoesNotWorkIsATlsFailureAndNothingOfTheLogInIsSent)
{
    struct TCase {
        const char* what;
        std::vector<TStep> after;  // the server's part after STLS
        std::string example;
    };
    const TCase cases[] = {
        {"refused", {Send("-ERR Not now\r\n"), Expect("QUIT"), Send("+OK\r\n"), Close()}, "STLS refused: -ERR Not now"},
        {"plain text after the go-ahead", {Send("+OK Begin TLS\r\n+OK injected\r\n"), Pause(500), Close()},
         "plain text came after the go-ahead for TLS (14 octets)"},
        {"closed in the handshake", {Send("+OK Begin TLS\r\n"), Pause(200), Close()},
         "the server closed the connection during the TLS handshake"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TLoadRecorder fresh;
        std::swap(recorder, fresh);
        std::vector<TStep> script{Send("+OK ready\r\n"), Expect("STLS")};
        script.insert(script.end(), c.after.begin(), c.after.end());
        TScriptedPeer peer(script);
        target.StartTls = true;
        const TLoadStats& stats = Run(peer.Port());
        EXPECT_TRUE(peer.Failures().empty()) << peer.Failures().front();
        EXPECT_EQ(stats.ErrorCount(), 1u) << LoadReportText(stats);
        EXPECT_EQ(Errors(TLoadError::Tls).Example, c.example);
        EXPECT_EQ(stats.Latency.count("login"), 0u);
    }
}

TEST_F(LoadPeer, AResetInTheMiddleOfTheListing)
{
    TScriptedPeer peer({Send("+OK ready\r\n"), Expect("USER u"), Send("+OK\r\n"), Expect("PASS secret-pw"),
                        Send("+OK\r\n"), Expect("STAT"), Send("+OK 3 300\r\n"), Expect("LIST"),
                        Send("+OK 3 messages\r\n1 100\r\n2 1"), Pause(100), Reset()});
    const TLoadStats& stats = Run(peer.Port());
    EXPECT_EQ(stats.ErrorCount(), 1u);
    // Wine 8 hands a reset to the socket as a graceful close (error 0); Windows as 10054.
    const bool reset = Errors(TLoadError::Reset).Count == 1;
    EXPECT_EQ(reset ? Errors(TLoadError::Reset).Example : Errors(TLoadError::Closed).Example,
              reset ? "the server reset the connection during LIST" : "the server closed the connection during LIST")
        << LoadReportText(stats);
    EXPECT_EQ(stats.Latency.at("STAT").Count(), 1u);
    EXPECT_EQ(stats.Latency.count("LIST"), 0u);
}

TEST_F(LoadPeer, ASlowServerIsMeasuredAndATooSlowOneTimesOut)
{
    {
        TScriptedPeer peer({Pause(300), ServeMailboxes({{{100, "a"}}})});
        const TLoadStats& stats = Run(peer.Port());
        EXPECT_EQ(stats.ErrorCount(), 0u);
        EXPECT_GE(stats.Latency.at("greeting").Max(), 300000u);  // at least the pause, in microseconds
    }
    TLoadRecorder fresh;
    std::swap(recorder, fresh);
    TScriptedPeer peer({Send("+OK ready\r\n"), Expect("USER u"), Pause(2500), Send("+OK\r\n")});
    const TLoadStats& stats = Run(peer.Port(), 1, 1, 1);
    EXPECT_EQ(Errors(TLoadError::TimeOut).Count, 1u);
    EXPECT_EQ(Errors(TLoadError::TimeOut).Example, "no reply to login within 1 s");
    EXPECT_EQ(stats.ExitCode(), 1);
}

TEST_F(LoadPeer, OneSessionToldAnotherSizeIsAConsistencyErrorWithBothSessionsEvidence)
{
    TScriptedPeer peer({ServeMailboxes({{{100, "a"}, {200, "b"}}, {{100, "a"}, {201, "b"}}})}, 2);
    const TLoadStats& stats = Run(peer.Port(), 1, 2);
    EXPECT_EQ(stats.ErrorCount(), 0u);
    ASSERT_EQ(stats.ConsistencyCount, 1u);
    const TConsistencyError& error = stats.Consistency[0];
    EXPECT_EQ(error.What, "the message b of u has two sizes: 200 and 201 octets");
    EXPECT_EQ(error.Evidence, (std::vector<String>{"session 1 (u): message 2, UIDL b, LIST 200 octets",
                                                   "session 2 (u): message 2, UIDL b, LIST 201 octets"}));
    EXPECT_EQ(stats.ExitCode(), 2);
}

TEST_F(LoadPeer, AStatThatDisagreesWithItsSessionsListing)
{
    TScriptedPeer peer({Send("+OK ready\r\n"), Expect("USER u"), Send("+OK\r\n"), Expect("PASS secret-pw"),
                        Send("+OK\r\n"), Expect("STAT"), Send("+OK 2 300\r\n"), Expect("LIST"),
                        Send("+OK\r\n1 100\r\n2 201\r\n.\r\n"), Expect("QUIT"), Send("+OK\r\n"), Close()});
    const TLoadStats& stats = Run(peer.Port(), 1, 1, 5, "login,stat,list,quit");
    ASSERT_EQ(stats.ConsistencyCount, 1u);
    EXPECT_EQ(stats.Consistency[0].Evidence,
              (std::vector<String>{"session 1 (u): STAT: +OK 2 300", "session 1 (u): LIST: 2 messages, 301 octets"}));
}

TEST_F(LoadPeer, AServerThatRefusesEveryConnectionCannotBeReached)
{
    const TLoadStats& stats = Run(UnusedLoopbackPort(), 2, 4);
    EXPECT_EQ(Errors(TLoadError::Refused).Count, 4u);
    EXPECT_EQ(stats.Connected, 0u);
    EXPECT_EQ(stats.ExitCode(), 3);
}

TEST_F(LoadPeer, AHostWithoutAnAddressCannotBeReached)
{
    // The test's own resolver knows no such name (tests/support/run-with-local-names).
    const TLoadStats& stats = Run(110, 3, 5, 5, DefaultLoadProfile, "no-such-host.invalid");
    EXPECT_EQ(Errors(TLoadError::Local).Count, 5u);
    EXPECT_NE(Errors(TLoadError::Local).Example.find("no-such-host.invalid"), String::npos);
    EXPECT_EQ(stats.Failed, 5u);
    EXPECT_EQ(stats.ExitCode(), 3);
}

}  // namespace
