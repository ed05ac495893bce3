// TPop3Check against faulty servers: one well-behaved scripted server, and each row of the
// table changes one of its answers, which must make its own check FAIL and no other.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "check/FakePop3Server.h"
#include "check/Pop3Check.h"
#include "pop3/SecretCheck.h"
#include "support/ScriptedPeer.h"
#include "support/TlsServer.h"
#include "wait/Wait.h"

namespace {

const char* const kUser = "alice";
const char* const kPassWord = "s3cret";

using Names = std::vector<String>;

Names NamesWith(const TCheckReport& report, TCheckVerdict verdict)
{
    Names names;
    for (const TCheckResult& result : report.Results)
        if (result.Verdict == verdict) names.push_back(result.Name);
    return names;
}

class CheckPeerTest : public testing::Test {
protected:
    CheckPeerTest()
    {
        wait = new TWait(&owner);
        check = new TPop3Check(&owner);
        check->SetWait(wait);
        account.Host = "127.0.0.1";
        account.UserName = kUser;
        account.PassWord = TPop3Secret(kPassWord);
        check->SetAccount(account);
        check->SetTimeOut(5);
    }

    // The report on a fake server with these faults; the mailbox must be as it was. The lines
    // the server got go to *received when asked for.
    TCheckReport RunOn(const TFakeFaults& faults, std::vector<std::string>* received = nullptr)
    {
        TFakePop3Server server(kUser, kPassWord, faults);
        TCheckReport report;
        {
            TScriptedPeer peer({PeerScript::Serve(std::ref(server))}, 0);
            account.Port = peer.PortText();
            check->SetAccount(account);
            report = check->Run();
            EXPECT_EQ(peer.Failures(), std::vector<std::string>{});
            if (received) *received = peer.Received();
        }
        EXPECT_TRUE(server.Deleted().empty());
        ExpectNoSecret(report);
        return report;
    }

    static void ExpectNoSecret(const TCheckReport& report)
    {
        for (const TCheckResult& result : report.Results) {
            EXPECT_FALSE(ShowsSecret(result.Detail, {kPassWord})) << result.Detail;
            for (const String& line : result.Evidence) EXPECT_FALSE(ShowsSecret(line, {kPassWord})) << line;
        }
    }

    TComponent owner{nullptr};
    TWait* wait;
    TPop3Check* check;
    TPop3Account account;  // what the check is given, changed by each test before it runs
};

// No STLS and USER in plain text are what this server is; everything else passes.
const Names kWellBehavedWarnings{Checks::StlsOffered.Name, Checks::PlainPassword.Name};

TEST_F(CheckPeerTest, AWellBehavedServerPassesButForPlainText)
{
    const TCheckReport report = RunOn({});
    EXPECT_TRUE(report.Reachable);
    EXPECT_EQ(NamesWith(report, TCheckVerdict::Fail), Names{});
    EXPECT_EQ(NamesWith(report, TCheckVerdict::Warn), kWellBehavedWarnings);
    EXPECT_EQ(report.ExitCode(), 1);
}

TEST_F(CheckPeerTest, EachFaultFailsItsOwnCheckAndNoOther)
{
    struct Row {
        const TCheckDef& Fails;
        std::function<void(TFakeFaults&)> Fault;
    };
    const Row rows[] = {
        {Checks::StatAgrees, [](TFakeFaults& f) { f.StatExtra = 7; }},
        {Checks::UidlUnique, [](TFakeFaults& f) { f.Uids[2] = f.Uids[0]; }},
        {Checks::UidlWellFormed, [](TFakeFaults& f) { f.Uids[1] = "b 2"; }},
        {Checks::TopHeaderOnly, [](TFakeFaults& f) { f.TopGivesBody = true; }},
        {Checks::RetrSizes, [](TFakeFaults& f) { f.ListedExtra = 3; }},
        {Checks::RsetRestores, [](TFakeFaults& f) { f.RsetRestores = false; }},
        {Checks::UnknownCommand, [](TFakeFaults& f) { f.UnknownAnsweredOk = true; }},
        {Checks::Pipelining, [](TFakeFaults& f) { f.PipelineReversed = true; }},
        {Checks::StlsOffered, [](TFakeFaults& f) {
             f.Capabilities.push_back("STLS");
             f.StlsRefused = true;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Fails.Name);
        TFakeFaults faults;
        row.Fault(faults);
        const TCheckReport report = RunOn(faults);
        EXPECT_EQ(NamesWith(report, TCheckVerdict::Fail), Names{row.Fails.Name});
    }
}

TEST_F(CheckPeerTest, WithoutLogInNothingOfALogInIsSentAndWhatNeedsOneIsSkipped)
{
    check->SetLogIn(false);
    std::vector<std::string> received;
    const TCheckReport report = RunOn({}, &received);
    for (const std::string& line : received)
        for (const char* word : {"USER", "PASS", "AUTH", "APOP"}) {
            EXPECT_NE(line.rfind(word, 0), 0u) << line;
        }
    EXPECT_EQ(NamesWith(report, TCheckVerdict::Fail), Names{});
    EXPECT_EQ(NamesWith(report, TCheckVerdict::Warn), kWellBehavedWarnings);
    for (const TCheckResult& result : report.Results) {
        if (result.Name == Checks::UnknownCommand.Name || result.Name == Checks::BeforeLogIn.Name) {
            EXPECT_EQ(result.Verdict, TCheckVerdict::Pass) << result.Name;
        }
        if (result.Group == "Mailbox") {
            EXPECT_EQ(result.Detail, "no log-in asked for") << result.Name;
        }
    }
}

TEST_F(CheckPeerTest, AnExpiredCertificateFailsItsCheckAndLeavesTheRestUnchecked)
{
    account.Host = "localhost";
    account.Port = TlsServerPort("expired");
    account.Security = pop3Tls;
    account.CAFile = TlsServerFile("pki\\ca.pem");
    check->SetAccount(account);
    const TCheckReport report = check->Run();
    EXPECT_TRUE(report.Reachable);
    EXPECT_EQ(NamesWith(report, TCheckVerdict::Fail), Names{Checks::Expiry.Name});
    EXPECT_EQ(NamesWith(report, TCheckVerdict::Warn), Names{});
    EXPECT_EQ(report.ExitCode(), 2);
}

TEST_F(CheckPeerTest, NoServerIsUnreachable)
{
    account.Port = IntToStr(UnusedLoopbackPort());
    check->SetAccount(account);
    const TCheckReport report = check->Run();
    EXPECT_FALSE(report.Reachable);
    EXPECT_EQ(NamesWith(report, TCheckVerdict::Fail), Names{Checks::Greeting.Name});
    EXPECT_EQ(report.ExitCode(), 3);
}

}  // namespace
