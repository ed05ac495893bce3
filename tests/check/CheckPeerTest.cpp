// TPop3Check against faulty servers: one well-behaved scripted server, and each row of the
// table changes one of its answers, which must make its own check FAIL and no other.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

#include "check/CheckResults.h"
#include "check/CheckText.h"
#include "check/FakePop3Server.h"
#include "check/Pop3Check.h"
#include "check/ReportFormat.h"
#include "pop3/SecretCheck.h"
#include "support/ScriptedPeer.h"
#include "support/TlsServer.h"
#include "wait/Wait.h"

// Verdicts by their words in a failure's message.
void PrintTo(TCheckVerdict verdict, std::ostream* out)
{
    *out << CheckVerdictText(verdict);
}

namespace {

const char* const kUser = "alice";
const char* const kPassWord = "s3cret";

String SaslRow(const char* mechanism)
{
    return String(Checks::SaslClaim.Name) + ": " + mechanism;
}

bool SentBeginning(const std::vector<std::string>& received, const std::string& start)
{
    for (const std::string& line : received)
        if (line.rfind(start, 0) == 0) return true;
    return false;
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
            TScriptedPeer peer({PeerScript::ServeEach([&server] { return server.Session(); })});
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

    // The report on one of the loopback TLS servers (tests/support/TlsServer.h) as pop3s.
    TCheckReport RunOnTlsServer(const char* server)
    {
        account.Host = "localhost";  // the name its certificate carries
        account.Port = TlsServerPort(server);
        account.Security = pop3Tls;
        account.CAFile = TlsServerFile("pki\\ca.pem");
        check->SetAccount(account);
        return check->Run();
    }

    static void ExpectNoSecret(const TCheckReport& report)
    {
        for (const TCheckResult& result : report.Results) {
            EXPECT_FALSE(ShowsSecret(result.Detail, {kPassWord})) << result.Detail;
            for (const String& line : result.Evidence) EXPECT_FALSE(ShowsSecret(line, {kPassWord})) << line;
        }
        // Nor in any form the report takes.
        for (const String& form : {ReportJson(report), ReportHtml(report), ReportNagios(report, TUnreachable::Critical),
                                   ReportPrometheus(report)})
            EXPECT_FALSE(ShowsSecret(form, {kPassWord})) << form;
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

// A monitoring system's check every minute: one session, nothing sent but what it needs, its
// steps timed. Plain text only when asked for; the way to TLS not taken is not reported.
TEST_F(CheckPeerTest, TheQuickProfileSendsExactlyItsCommandsInOneSession)
{
    check->SetProfile(TCheckProfile::Quick);
    check->SetPlainText(true);
    std::vector<std::string> received;
    const TCheckReport report = RunOn({}, &received);
    EXPECT_EQ(received, (std::vector<std::string>{"USER alice", "PASS s3cret", "STAT", "QUIT"}));
    EXPECT_EQ(NamesWith(report, TCheckVerdict::Fail), Names{});
    EXPECT_EQ(NamesWith(report, TCheckVerdict::Warn), Names{});
    EXPECT_EQ(ResultOf(report, Checks::StatAnswered.Name).Detail.rfind("3 messages, ", 0), 0u);
    EXPECT_EQ(ResultOf(report, Checks::StlsOffered.Name).Verdict, TCheckVerdict::Skip);
    EXPECT_EQ(ResultOf(report, Checks::StlsOffered.Name).Detail, "plain text asked for");
    Names reported, quick;
    for (const TCheckResult& result : report.Results) reported.push_back(result.Name);
    for (size_t i = 0; i < Checks::QuickCount; ++i)
        if (Checks::Quick[i] != &Checks::Pop3sReachable) quick.push_back(Checks::Quick[i]->Name);
    EXPECT_EQ(reported, quick);
    const TCheckPhases& phases = report.Phases;
    for (double phase : {phases.Connect, phases.Greeting, phases.LogIn, phases.Stat, phases.Total})
        EXPECT_GE(phase, 0);
    EXPECT_LT(phases.Tls, 0);  // no TLS
    EXPECT_GE(phases.Total, phases.Connect + phases.Greeting + phases.LogIn + phases.Stat - 1e-6);
    EXPECT_EQ(report.ExitCode(), 0);
}

// Over pop3:// the quick profile's one session sends STLS right after the greeting; where STLS
// does not work, that check fails, the plugin says CRITICAL, and nothing of a log-in is sent.
TEST_F(CheckPeerTest, TheQuickProfileLogsInOnlyAfterStls)
{
    using namespace PeerScript;
    struct Row {
        const char* Server;
        std::vector<TStep> Script;
        const char* Detail;
    };
    const Row rows[] = {
        {"refuses STLS", {Send("+OK ready\r\n"), Expect("STLS"), Send("-ERR not now\r\n")}, "STLS refused: -ERR not now"},
        {"answers STLS, then no TLS",
         {Send("+OK ready\r\n"), Expect("STLS"), Send("+OK go ahead\r\nthis is not TLS\r\n")},
         "offered, but: -ERR "},
    };
    check->SetProfile(TCheckProfile::Quick);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Server);
        TScriptedPeer peer(row.Script);
        account.Port = peer.PortText();
        check->SetAccount(account);
        const TCheckReport report = check->Run();
        ASSERT_TRUE(peer.WaitDone());
        EXPECT_EQ(peer.Received(), std::vector<std::string>{"STLS"});
        EXPECT_EQ(peer.ReceivedBytes().find("alice"), std::string::npos);
        EXPECT_TRUE(report.Reachable);
        EXPECT_EQ(NamesWith(report, TCheckVerdict::Fail), Names{Checks::StlsOffered.Name});
        EXPECT_EQ(ResultOf(report, Checks::StlsOffered.Name).Detail.rfind(row.Detail, 0), 0u)
            << ResultOf(report, Checks::StlsOffered.Name).Detail;
        EXPECT_EQ(ResultOf(report, Checks::LogIn.Name).Verdict, TCheckVerdict::Skip);
        EXPECT_EQ(NagiosState(report, TUnreachable::Critical), 2);
        const String plugin = ReportNagios(report, TUnreachable::Critical);
        EXPECT_EQ(plugin.rfind("POP3 CRITICAL - TLS: " + String(Checks::StlsOffered.Name), 0), 0u) << plugin;
        ExpectNoSecret(report);
    }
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
        {Checks::StatAfterDele, [](TFakeFaults& f) { f.StatCountsMarked = true; }},
        // A mailbox without a lock: a second session sees it otherwise than the first.
        {Checks::MailboxLock, [](TFakeFaults& f) { f.NoLock = true; }},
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
        // A monitoring system reads the same failure in each format.
        const String check = String(row.Fails.Group) + ": " + row.Fails.Name;
        const String plugin = ReportNagios(report, TUnreachable::Critical);
        EXPECT_EQ(plugin.rfind("POP3 CRITICAL - " + check, 0), 0u) << plugin;
        EXPECT_NE(plugin.find("\nFAIL " + check), String::npos) << plugin;
        EXPECT_EQ(NagiosState(report, TUnreachable::Critical), 2);
        const String metrics = ReportPrometheus(report);
        EXPECT_NE(metrics.find(",group=\"" + String(row.Fails.Group) + "\",check=\"" + row.Fails.Name +
                               "\",verdict=\"fail\"} 1\n"),
                  String::npos);
        EXPECT_NE(metrics.find(",verdict=\"fail\"} 1\n", metrics.find("pop3check_checks{")), String::npos);
    }
}

// A second log-in while the first session holds the mailbox shows the lock (RFC 1939 section 8)
// and the LOGIN-DELAY the server lists (RFC 2449 section 6.5): what the server did is reported.
TEST_F(CheckPeerTest, ASecondLogInShowsTheLockAndTheLoginDelay)
{
    struct Row {
        const char* Server;
        std::function<void(TFakeFaults&)> Set;
        TCheckVerdict Lock;
        const char* LockDetail;
        TCheckVerdict Delay;
        const char* DelayDetail;
    };
    const Row rows[] = {
        {"locked", [](TFakeFaults&) {}, TCheckVerdict::Pass, "the second log-in was refused: -ERR [IN-USE] ",
         TCheckVerdict::Skip, "not listed"},
        {"locked, with a delay", [](TFakeFaults& f) { f.Capabilities.push_back("LOGIN-DELAY 900"); },
         TCheckVerdict::Pass, "the second log-in was refused: -ERR [IN-USE] ", TCheckVerdict::Skip,
         "LOGIN-DELAY 900: the second log-in was refused for another reason: -ERR [IN-USE] "},
        {"inside the delay", [](TFakeFaults& f) {
             f.Capabilities.push_back("LOGIN-DELAY 900");
             f.LoginDelayRefuses = true;
         },
         TCheckVerdict::Skip, "the second log-in was refused for LOGIN-DELAY: ", TCheckVerdict::Pass,
         "LOGIN-DELAY 900: a second log-in inside the delay was refused: -ERR [LOGIN-DELAY] "},
        {"no lock, a delay not kept", [](TFakeFaults& f) {
             f.Capabilities.push_back("LOGIN-DELAY 900");
             f.NoLock = true;
         },
         TCheckVerdict::Fail, "a mailbox without a lock: ", TCheckVerdict::Pass,
         "LOGIN-DELAY 900: a second log-in inside the delay was accepted"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Server);
        TFakeFaults faults;
        row.Set(faults);
        const TCheckReport report = RunOn(faults);
        const TCheckResult lock = ResultOf(report, Checks::MailboxLock.Name);
        EXPECT_EQ(lock.Verdict, row.Lock);
        EXPECT_EQ(lock.Detail.rfind(row.LockDetail, 0), 0u) << lock.Detail;
        const TCheckResult delay = ResultOf(report, Checks::LoginDelay.Name);
        EXPECT_EQ(delay.Verdict, row.Delay);
        EXPECT_EQ(delay.Detail.rfind(row.DelayDetail, 0), 0u) << delay.Detail;
    }
}

// What the RFCs leave optional is skipped when a server lacks it, never warned about: a healthy
// server without it reads OK in a monitoring system.
TEST_F(CheckPeerTest, AnOptionalFeatureLeftOutIsSkippedNotWarnedAbout)
{
    struct Row {
        const TCheckDef& Skips;
        std::function<void(TFakeFaults&)> LeaveOut;
    };
    const Row rows[] = {
        {Checks::TimeStamp, [](TFakeFaults& f) { f.NoTimeStamp = true; }},
        {Checks::CapaWellFormed, [](TFakeFaults& f) { f.CapaRefused = true; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Skips.Name);
        TFakeFaults faults;
        row.LeaveOut(faults);
        const TCheckReport report = RunOn(faults);
        EXPECT_EQ(ResultOf(report, row.Skips.Name).Verdict, TCheckVerdict::Skip);
        EXPECT_EQ(NamesWith(report, TCheckVerdict::Fail), Names{});
        for (const String& warned : NamesWith(report, TCheckVerdict::Warn))
            EXPECT_TRUE(std::find(kWellBehavedWarnings.begin(), kWellBehavedWarnings.end(), warned) !=
                        kWellBehavedWarnings.end())
                << warned;
    }
}

// UTF8 and LANG as CAPA claims them: a server that does them right passes all four; each fault
// fails its own check and no other, what rests on it skipped; a language that changes no text
// is a warning. Absent from CAPA, they are skipped.
TEST_F(CheckPeerTest, Utf8AndLangAsCapaClaimsThem)
{
    using V = TCheckVerdict;
    struct Row {
        const char* Fault;
        std::function<void(TFakeFaults&)> Set;
        std::vector<V> Verdicts;  // of the four checks below, in their order
    };
    const TCheckDef* const checks[] = {&Checks::Utf8Answered, &Checks::Utf8UserName, &Checks::LangListing,
                                       &Checks::LangTakesEffect};
    const Row rows[] = {
        {"none", [](TFakeFaults&) {}, {V::Pass, V::Pass, V::Pass, V::Pass}},
        {"UTF8 refused", [](TFakeFaults& f) { f.Utf8Refused = true; }, {V::Fail, V::Skip, V::Pass, V::Pass}},
        {"a user name in UTF-8 refused", [](TFakeFaults& f) { f.Utf8UserRefused = true; },
         {V::Pass, V::Fail, V::Pass, V::Pass}},
        {"a listing line without a language tag", [](TFakeFaults& f) { f.Languages[2] = "es_ES Espa\xC3\xB1ol"; },
         {V::Pass, V::Pass, V::Fail, V::Skip}},
        {"no i-default listed", [](TFakeFaults& f) { f.Languages.erase(f.Languages.begin()); },
         {V::Pass, V::Pass, V::Fail, V::Skip}},
        {"a language that changes no text", [](TFakeFaults& f) { f.LanguageUnchanged = true; },
         {V::Pass, V::Pass, V::Pass, V::Warn}},
    };
    const std::string madeUpUser = "USER pop3check-\xC3\xBC" "ber";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Fault);
        TFakeFaults faults;
        faults.Capabilities.insert(faults.Capabilities.end(), {"UTF8 USER", "LANG"});
        row.Set(faults);
        std::vector<std::string> received;
        const TCheckReport report = RunOn(faults, &received);
        Names failed;
        for (size_t i = 0; i < std::size(checks); ++i) {
            const TCheckResult result = ResultOf(report, checks[i]->Name);
            EXPECT_EQ(result.Verdict, row.Verdicts[i]) << result.Name << ": " << result.Detail;
            if (row.Verdicts[i] == V::Fail) failed.push_back(checks[i]->Name);
        }
        EXPECT_EQ(NamesWith(report, V::Fail), failed);
        if (row.Verdicts[2] == V::Pass) {
            EXPECT_EQ(ResultOf(report, Checks::LangListing.Name).Detail, "3 languages: i-default, en, es");
        }
        // The made-up name goes in UTF-8 once UTF8 is taken, and no password ever follows it.
        const bool utf8 = row.Verdicts[0] == V::Pass;
        EXPECT_EQ(std::find(received.begin(), received.end(), madeUpUser) != received.end(), utf8);
        for (size_t i = 0; i + 1 < received.size(); ++i)
            if (received[i].rfind("USER pop3check-", 0) == 0) {
                EXPECT_NE(received[i + 1].rfind("PASS", 0), 0u);
            }
    }
    const TCheckReport absent = RunOn({});
    for (const TCheckDef* check : checks) {
        EXPECT_EQ(ResultOf(absent, check->Name).Verdict, V::Skip) << check->Name;
        EXPECT_EQ(ResultOf(absent, check->Name).Detail, "not listed") << check->Name;
    }
}

// LANG's listing lines by their shape: a language tag, optionally a space and a description.
TEST(CheckText, LanguageListingLines)
{
    struct Case {
        const char* Line;
        bool Listing;
    };
    const Case cases[] = {
        {"i-default Default language", true}, {"en-boont English Boontling dialect", true}, {"de", true},
        {"es Espa\xC3\xB1ol", true}, {"de-CH-1901 Deutsch", true}, {"x-klingon tlhIngan Hol", true},
        {"es_ES Espa\xC3\xB1ol", false}, {"englishlanguage English", false}, {"1en English", false},
        {"en-", false}, {"en ", false}, {" en English", false}, {"es Espa\xF1ol", false}, {"en Eng\x1B[2Jlish", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckText::IsLanguageListing(c.Line), c.Listing) << c.Line;
    EXPECT_EQ(CheckText::ChosenLanguage("+OK es Idioma cambiado"), "es");
    EXPECT_EQ(CheckText::ChosenLanguage("+OK"), "");
    EXPECT_EQ(CheckText::ChosenLanguage("-ERR es no"), "");
}

// A step that failed fails its own check; what rests on it is skipped, never passed on what
// little the step gave ("0 of 0 messages").
TEST_F(CheckPeerTest, NothingThatRestsOnAFailedStepPasses)
{
    struct Row {
        const char* Fault;
        std::function<void(TFakeFaults&)> Set;
        const TCheckDef& Fails;
        std::vector<const TCheckDef*> RestOnIt;
    };
    const Row rows[] = {
        {"LIST refused", [](TFakeFaults& f) { f.ListRefused = true; }, Checks::StatAgrees,
         {&Checks::ListAgrees, &Checks::TopClaim, &Checks::TopHeaderOnly, &Checks::RetrSizes, &Checks::DotStuffing,
          &Checks::LongLines, &Checks::RetrThroughput}},
        {"STAT refused", [](TFakeFaults& f) { f.StatRefused = true; }, Checks::StatAnswered,
         {&Checks::StatAgrees, &Checks::TotalTime, &Checks::DroppedSession}},
        {"UIDL's listing cut", [](TFakeFaults& f) { f.UidlListingCut = true; }, Checks::UidlClaim,
         {&Checks::UidlUnique, &Checks::UidlWellFormed, &Checks::UidlSecondSession}},
        {"RETR 2 refused", [](TFakeFaults& f) { f.RetrRefused = 2; }, Checks::RetrSizes,
         {&Checks::DotStuffing, &Checks::LongLines}},
        {"RSET restores nothing", [](TFakeFaults& f) { f.RsetRestores = false; }, Checks::RsetRestores,
         {&Checks::DroppedSession}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Fault);
        TFakeFaults faults;
        row.Set(faults);
        const TCheckReport report = RunOn(faults);
        EXPECT_EQ(NamesWith(report, TCheckVerdict::Fail), Names{row.Fails.Name});
        for (const TCheckDef* check : row.RestOnIt) {
            EXPECT_EQ(ResultOf(report, check->Name).Verdict, TCheckVerdict::Skip)
                << check->Name << ": " << ResultOf(report, check->Name).Detail;
        }
    }
}

// A server's numbers may pass what 64 bits hold: the sum of the sizes and the message after the
// last are computed without wrapping.
TEST_F(CheckPeerTest, NumbersPastSixtyFourBitsNeitherWrapNorPass)
{
    TFakeFaults wrapsToZero;
    wrapsToZero.ListedSizes = {"9223372036854775807", "9223372036854775807", "2"};
    wrapsToZero.StatReply = "+OK 3 0";
    const TCheckReport sum = RunOn(wrapsToZero);
    EXPECT_EQ(ResultOf(sum, Checks::StatAgrees.Name).Verdict, TCheckVerdict::Fail);
    EXPECT_EQ(ResultOf(sum, Checks::StatAgrees.Name).Detail,
              "STAT 3 0, the listing 3 messages whose sizes add up past 9223372036854775807");

    TFakeFaults hugeCount;
    hugeCount.StatReply = "+OK 9223372036854775807 100";
    std::vector<std::string> received;
    const TCheckReport count = RunOn(hugeCount, &received);
    EXPECT_TRUE(SentBeginning(received, "LIST 9223372036854775808")) << testing::PrintToString(received);
    EXPECT_FALSE(SentBeginning(received, "LIST -"));
    EXPECT_EQ(ResultOf(count, Checks::ListMissing.Name).Verdict, TCheckVerdict::Pass);
}

// Over plain text, the password goes only where the user sent it: the log-ins CAPA claims that
// would show it (USER and PASS, PLAIN, LOGIN) are tried only when they are the chosen method.
TEST_F(CheckPeerTest, OverPlainTextThePasswordGoesOnlyByTheChosenMethod)
{
    account.LogInMethod = pop3SaslCramMd5;
    TFakeFaults faults;
    faults.Capabilities.push_back("SASL PLAIN LOGIN CRAM-MD5");
    std::vector<std::string> received;
    const TCheckReport report = RunOn(faults, &received);
    for (const std::string& line : received) EXPECT_EQ(line.find(kPassWord), std::string::npos) << line;
    for (const char* start : {"AUTH PLAIN", "AUTH LOGIN", "USER"}) {
        EXPECT_FALSE(SentBeginning(received, start)) << start;
    }
    const String plainText = "would send the password in plain text";
    for (const String& name : {String(Checks::UserClaim.Name), SaslRow("PLAIN"), SaslRow("LOGIN")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ResultOf(report, name).Verdict, TCheckVerdict::Skip);
        EXPECT_EQ(ResultOf(report, name).Detail, plainText);
    }
    EXPECT_EQ(ResultOf(report, SaslRow("CRAM-MD5")).Verdict, TCheckVerdict::Pass);
    EXPECT_EQ(ResultOf(report, Checks::LogIn.Name).Verdict, TCheckVerdict::Pass);

    // The user's own choice is theirs to make: USER/PASS chosen, it is checked as CAPA claims.
    account.LogInMethod = pop3UserPass;
    const TCheckReport chosen = RunOn(faults);
    EXPECT_EQ(ResultOf(chosen, Checks::UserClaim.Name).Verdict, TCheckVerdict::Pass);
    EXPECT_EQ(ResultOf(chosen, SaslRow("PLAIN")).Detail, plainText);
}

// With a token and no password, the log-ins by password are not tried, as the token's are not
// without a token.
TEST_F(CheckPeerTest, WithATokenAndNoPasswordThePasswordLogInsAreSkipped)
{
    account.PassWord = TPop3Secret();
    account.Token = TPop3Secret("t0ken-of-alice");
    account.LogInMethod = pop3SaslXOAuth2;
    TFakeFaults faults;
    faults.Capabilities.push_back("SASL PLAIN CRAM-MD5 XOAUTH2");
    std::vector<std::string> received;
    const TCheckReport report = RunOn(faults, &received);
    for (const char* start : {"USER", "AUTH PLAIN", "AUTH CRAM-MD5"}) {
        EXPECT_FALSE(SentBeginning(received, start)) << start;
    }
    for (const String& name : {String(Checks::UserClaim.Name), SaslRow("PLAIN"), SaslRow("CRAM-MD5")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ResultOf(report, name).Verdict, TCheckVerdict::Skip);
        EXPECT_EQ(ResultOf(report, name).Detail, "no password given");
    }
    EXPECT_EQ(ResultOf(report, SaslRow("XOAUTH2")).Verdict, TCheckVerdict::Pass);
    EXPECT_EQ(NamesWith(report, TCheckVerdict::Fail), Names{});
}

// A reply past a bound of the check fails its check with what was received, and the check goes
// on to the end.
TEST_F(CheckPeerTest, AReplyPastABoundFailsItsCheckWithWhatWasReceived)
{
    struct Row {
        const char* Bound;
        std::function<void(TPop3Limits&, TFakeFaults&)> Set;
        const TCheckDef& Fails;
        String Detail;
    };
    const Row rows[] = {
        {"LIST's lines", [](TPop3Limits& l, TFakeFaults&) { l.DataLines = 2; }, Checks::StatAgrees,
         "STAT 3 138, LIST failed: LIST's listing passed 2 lines; 2 received"},
        {"UIDL's lines", [](TPop3Limits& l, TFakeFaults& f) {
             l.DataLines = 2;
             f.ListRefused = true;
         },
         Checks::UidlClaim, "UIDL failed: UIDL's listing passed 2 lines; 2 received"},
        {"CAPA's lines", [](TPop3Limits& l, TFakeFaults&) { l.CapaLines = 3; }, Checks::CapaWellFormed,
         "CAPA's listing passed 3 lines; 3 received"},
        {"RETR's octets", [](TPop3Limits&, TFakeFaults& f) { f.RetrPadding = 100 * 1000; }, Checks::RetrSizes,
         "stopped: a reply of the batch from RETR 1 passed 65639 octets (the listed size and a margin)"},
    };
    const TPop3Limits checksOwn = check->Limits();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Bound);
        TPop3Limits limits = checksOwn;
        TFakeFaults faults;
        row.Set(limits, faults);
        check->SetLimits(limits);
        const TCheckReport report = RunOn(faults);
        EXPECT_EQ(ResultOf(report, row.Fails.Name).Verdict, TCheckVerdict::Fail);
        EXPECT_EQ(ResultOf(report, row.Fails.Name).Detail, row.Detail);
        EXPECT_FALSE(report.CutShort);
    }
}

// A server's long line is shown by its head and tail in each check that shows it, not whole.
TEST_F(CheckPeerTest, NoEvidenceLineIsHuge)
{
    TFakeFaults faults;
    faults.UnknownReply = "-ERR " + std::string(60000, 'u') + " end";
    const TCheckReport report = RunOn(faults);
    const TCheckResult unknown = ResultOf(report, Checks::UnknownCommand.Name);
    EXPECT_EQ(unknown.Verdict, TCheckVerdict::Pass);
    EXPECT_NE(unknown.Detail.find(" more octets ... "), String::npos) << unknown.Detail;
    EXPECT_EQ(unknown.Detail.rfind("-ERR uuu", 0), 0u);
    EXPECT_EQ(unknown.Detail.substr(unknown.Detail.size() - 4), " end");
    size_t shown = 0;
    for (const TCheckResult& result : report.Results) {
        EXPECT_LE(result.Detail.size(), 300u) << result.Name;
        for (const String& line : result.Evidence) {
            EXPECT_LE(line.size(), 300u) << result.Name;
            if (line.find(" more octets ... ") != String::npos) ++shown;
        }
    }
    EXPECT_GE(shown, 2u);  // the unknown command's, and the response codes'
}

// A server that drips its reply, each line within the time-out, is stopped by the budget: the
// report has what was found before, the rest skipped, and is marked cut short.
TEST_F(CheckPeerTest, TheBudgetEndsADrippingServersCheck)
{
    using namespace PeerScript;
    std::vector<TStep> script{Send("+OK drip\r\n"), Expect("CAPA"), Send("+OK\r\n")};
    for (int i = 0; i < 20; ++i) {
        script.push_back(Send("X-DRIP-" + std::to_string(i) + "\r\n"));
        script.push_back(Pause(1500));
    }
    TScriptedPeer peer(script);
    account.Port = peer.PortText();
    check->SetAccount(account);
    check->SetTimeOut(2);
    check->SetBudget(4);
    const TCheckReport report = check->Run();
    EXPECT_TRUE(report.CutShort);
    EXPECT_TRUE(report.Reachable);
    EXPECT_EQ(ResultOf(report, Checks::Greeting.Name).Verdict, TCheckVerdict::Pass);
    const TCheckResult capa = ResultOf(report, Checks::CapaWellFormed.Name);
    EXPECT_EQ(capa.Verdict, TCheckVerdict::Skip);
    EXPECT_EQ(capa.Detail, "the time budget ran out");
    EXPECT_EQ(NamesWith(report, TCheckVerdict::Fail), Names{});
    EXPECT_EQ(report.ExitCode(), 1);
}

// RESP-CODES judges the codes of the "-ERR" replies the check was given, as the client reads them.
TEST_F(CheckPeerTest, RespCodesAreTheClientsReadingOfEachRefusal)
{
    struct Row {
        const char* unknownReply;
        TCheckVerdict verdict;
        const char* detail;
    };
    // Five refusals besides the unknown command's; the one before log-in has the code AUTH, the
    // second log-in's while the first session holds the mailbox IN-USE.
    const Row rows[] = {
        {"-ERR Unknown command.", TCheckVerdict::Pass, "6 failures, 2 with a response code"},
        {"-ERR [SYS/TEMP] busy", TCheckVerdict::Pass, "6 failures, 3 with a response code"},
        {"-ERR [not a code] busy", TCheckVerdict::Fail, "not a response code: -ERR [not a code] busy"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.unknownReply);
        TFakeFaults faults;
        faults.UnknownReply = row.unknownReply;
        const TCheckResult codes = ResultOf(RunOn(faults), Checks::RespCodes.Name);
        EXPECT_EQ(codes.Verdict, row.verdict);
        EXPECT_EQ(codes.Detail, row.detail);
    }
    TFakeFaults unlisted;
    unlisted.Capabilities = {"TOP", "UIDL", "USER"};
    EXPECT_EQ(ResultOf(RunOn(unlisted), Checks::RespCodes.Name).Detail, "not listed");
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
    const TCheckReport report = RunOnTlsServer("expired");
    EXPECT_TRUE(report.Reachable);
    EXPECT_EQ(NamesWith(report, TCheckVerdict::Fail), Names{Checks::Expiry.Name});
    EXPECT_EQ(NamesWith(report, TCheckVerdict::Warn), Names{});
    EXPECT_EQ(report.ExitCode(), 2);
}

// STLS's posture against the POP3 servers of scripts/tls-pop3-server (no log-in: they take
// none): a well-behaved one, and each fault reported by its own check and no other, in every
// report format.
TEST_F(CheckPeerTest, EachStlsFaultIsReportedByItsOwnCheckAlone)
{
    struct Row {
        const char* Server;  // the server checked
        TPop3Security Security;
        const char* Other;   // its other port
        const TCheckDef* Faulty;  // nullptr: none
        TCheckVerdict Verdict;
        String Detail;            // the beginning of the faulty check's detail
    };
    const Row rows[] = {
        {"stls", pop3Plain, "pop3s", nullptr, TCheckVerdict::Pass, ""},
        {"injectable", pop3Plain, "pop3s", &Checks::StlsInjection, TCheckVerdict::Fail,
         "the CAPA sent in plain text with STLS was answered inside TLS: +OK"},
        {"relisted", pop3Plain, "pop3s", &Checks::CapaAfterStls, TCheckVerdict::Warn,
         "STLS listed again after TLS; TLS adds USER, SASL PLAIN"},
        {"stls", pop3Plain, "pop3s-other", &Checks::PortsAlike, TCheckVerdict::Warn, "certificate "},
        {"pop3s-other", pop3Tls, "stls", &Checks::PortsAlike, TCheckVerdict::Warn, "certificate "},
    };
    check->SetLogIn(false);
    account.Host = "localhost";
    account.CAFile = TlsServerFile("pki\\ca.pem");
    for (const Row& row : rows) {
        SCOPED_TRACE(String(row.Server) + " and " + row.Other);
        account.Port = TlsServerPort(row.Server);
        account.Security = row.Security;
        check->SetAccount(account);
        check->SetOtherPort(TlsServerPort(row.Other));
        const TCheckReport report = check->Run();
        const Names faulty = row.Faulty ? Names{row.Faulty->Name} : Names{};
        EXPECT_EQ(NamesWith(report, TCheckVerdict::Fail), row.Verdict == TCheckVerdict::Fail ? faulty : Names{});
        EXPECT_EQ(NamesWith(report, TCheckVerdict::Warn), row.Verdict == TCheckVerdict::Warn ? faulty : Names{});
        const bool stls = row.Security != pop3Tls;
        for (const TCheckDef* posture : {&Checks::StlsInjection, &Checks::CapaAfterStls, &Checks::PortsAlike}) {
            const TCheckResult result = ResultOf(report, posture->Name);
            const TCheckVerdict expected = posture == row.Faulty ? row.Verdict
                                           : stls || posture == &Checks::PortsAlike ? TCheckVerdict::Pass
                                                                                     : TCheckVerdict::Skip;
            EXPECT_EQ(result.Verdict, expected) << posture->Name << ": " << result.Detail;
            EXPECT_TRUE(expected == TCheckVerdict::Skip || !result.Evidence.empty()) << posture->Name;
            // Each in every form the report takes.
            String text;
            for (const String& line : ReportTextLines(report)) text += line + "\n";
            for (const String& form : {text, ReportJson(report), ReportHtml(report), ReportPrometheus(report)})
                EXPECT_NE(form.find(posture->Name), String::npos) << posture->Name;
        }
        if (row.Faulty) {
            const TCheckResult result = ResultOf(report, row.Faulty->Name);
            EXPECT_EQ(result.Detail.rfind(row.Detail, 0), 0u) << result.Detail;
            const String plugin = ReportNagios(report, TUnreachable::Critical);
            EXPECT_NE(plugin.find(String(CheckVerdictText(row.Verdict)) + " TLS: " + row.Faulty->Name), String::npos)
                << plugin;
        }
        if (stls) {
            EXPECT_EQ(ResultOf(report, Checks::Pop3sReachable.Name).Verdict, TCheckVerdict::Pass);
        }
    }
}

// A server on ports of its own is compared with no other port unless told which.
TEST_F(CheckPeerTest, WithoutTheOtherPortThePortsAreNotCompared)
{
    const TCheckReport report = RunOn({});
    for (const TCheckDef* unasked : {&Checks::Pop3sReachable, &Checks::PortsAlike}) {
        EXPECT_EQ(ResultOf(report, unasked->Name).Verdict, TCheckVerdict::Skip);
        EXPECT_EQ(ResultOf(report, unasked->Name).Detail,
                  "the other port was not named, and the server is not on 110");
    }
}

// A server that speaks TLS 1.0 and nothing newer: the session the check asks for cannot be had,
// and the probe of the old versions says why.
TEST_F(CheckPeerTest, AServerAcceptingOnlyTls10WarnsOfItAlone)
{
    const TCheckReport report = RunOnTlsServer("tls1-only");
    EXPECT_EQ(NamesWith(report, TCheckVerdict::Warn), Names{Checks::OldTls10.Name});
    EXPECT_EQ(ResultOf(report, Checks::OldTls10.Name).Detail.rfind("TLS 1.0 accepted: TLS 1.0, ", 0), 0u)
        << ResultOf(report, Checks::OldTls10.Name).Detail;
    EXPECT_EQ(ResultOf(report, Checks::OldTls11.Name).Verdict, TCheckVerdict::Pass);
    // The current versions are refused: no client of today reaches it, so no greeting.
    EXPECT_EQ(NamesWith(report, TCheckVerdict::Fail), (Names{Checks::Greeting.Name, Checks::Pop3sReachable.Name}));
    ExpectNoSecret(report);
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
