// The load tool's parts that need no server: its histograms, its profile, its command line, and
// its JSON report read back and merged.
#include <gtest/gtest.h>

#include "pop3load/LoadArguments.h"
#include "pop3load/LoadRecorder.h"
#include "pop3load/LoadReport.h"

namespace {

TEST(LatencyHistogram, EveryBucketHoldsItsValuesAndIsAtMostASixteenthWide)
{
    for (uint64_t v : {0ull, 1ull, 15ull, 16ull, 17ull, 31ull, 32ull, 33ull, 1000ull, 123456ull, 987654321ull}) {
        const uint32_t bucket = TLatencyHistogram::BucketOf(v);
        SCOPED_TRACE(v);
        EXPECT_GE(TLatencyHistogram::UpperEdge(bucket), v);
        EXPECT_TRUE(bucket == 0 || TLatencyHistogram::UpperEdge(bucket - 1) < v);
        EXPECT_LE(TLatencyHistogram::UpperEdge(bucket) - v, v / 16);
    }
}

TEST(LatencyHistogram, PercentilesOfAThousandSamples)
{
    TLatencyHistogram h;
    for (uint64_t v = 1; v <= 1000; ++v) h.Add(v * 100);  // 0.1 ms to 100 ms
    struct TCase {
        double fraction;
        uint64_t exact;
    };
    for (const TCase& c : {TCase{0.5, 50000}, TCase{0.9, 90000}, TCase{0.99, 99000}, TCase{0.999, 99900}}) {
        SCOPED_TRACE(c.fraction);
        const uint64_t p = h.Percentile(c.fraction);
        EXPECT_GE(p, c.exact);
        EXPECT_LE(p, c.exact + c.exact / 16);
    }
    EXPECT_EQ(h.Percentile(1.0), 100000u);
    EXPECT_EQ(h.Max(), 100000u);
    EXPECT_EQ(h.Count(), 1000u);
    EXPECT_EQ(TLatencyHistogram().Percentile(0.5), 0u);
}

TEST(LoadProfile, StepsAndRefusals)
{
    std::vector<TLoadStep> steps;
    ASSERT_EQ(ParseLoadProfile(DefaultLoadProfile, false, steps), "");
    std::vector<String> commands;
    for (const TLoadStep& step : steps)
        commands.push_back(step.Kind == TLoadStepKind::LogIn ? String("login") : LoadStepCommand(step));
    EXPECT_EQ(commands, (std::vector<String>{"login", "STAT", "LIST", "UIDL", "RETR 2", "TOP 1 10", "NOOP", "QUIT"}));

    struct TCase {
        const char* profile;
        bool allowDelete;
        const char* problem;  // a piece of it; "" for none
    };
    const TCase cases[] = {
        {"login,dele:1,quit", false, "--allow-delete"},
        {"login,retr", false, "takes 1 numbers"},
        {"login,retr:0", false, "message number from 1"},
        {"login,top:1:x", false, "line count"},
        {"login,fetch", false, "unknown step"},
        {"LOGIN, Stat ,quit", false, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.profile);
        const String problem = ParseLoadProfile(c.profile, c.allowDelete, steps);
        if (*c.problem == '\0') EXPECT_EQ(problem, "");
        else EXPECT_NE(problem.find(c.problem), String::npos) << problem;
    }
}

TEST(LoadProfile, ADeletionIsUndoneByRsetBeforeQuitOrAtTheEnd)
{
    struct TCase {
        const char* profile;
        std::vector<String> commands;
    };
    const TCase cases[] = {
        {"dele:1,quit", {"DELE 1", "RSET", "QUIT"}},
        {"dele:1,noop", {"DELE 1", "NOOP", "RSET"}},
        {"noop,quit", {"NOOP", "QUIT"}},
    };
    for (const TCase& c : cases) {
        std::vector<TLoadStep> steps;
        ASSERT_EQ(ParseLoadProfile(c.profile, true, steps), "");
        std::vector<String> commands;
        for (const TLoadStep& step : steps) commands.push_back(LoadStepCommand(step));
        EXPECT_EQ(commands, c.commands) << c.profile;
    }
}

TEST(LoadArguments, ThePlanAndItsDefaults)
{
    TLoadArguments args;
    ASSERT_EQ(ParseLoadArguments({"pop3s://h", "--user", "u", "--password-file", "f", "--sessions", "50"}, args), "");
    EXPECT_EQ(args.Server, "pop3s://h:995");
    EXPECT_EQ(args.Plan.Sessions, 50u);
    EXPECT_EQ(args.Plan.Count, 50u);  // each session once
    EXPECT_EQ(args.TimeOut, 15);
    ASSERT_EQ(ParseLoadArguments({"h", "--accounts", "a", "--sessions", "5", "--duration", "2.5", "--rate", "10",
                                  "--ramp-up", "1", "--auth", "scram-sha-1", "--profile", "login,quit", "--json"},
                                 args),
              "");
    EXPECT_EQ(args.Plan.Count, 0u);
    EXPECT_EQ(args.Plan.Duration, 2.5);
    EXPECT_EQ(args.Plan.Rate, 10);
    EXPECT_EQ(args.LogInMethod, pop3SaslScramSha1);
    EXPECT_EQ(args.Steps.size(), 2u);
    ASSERT_EQ(ParseLoadArguments({"--merge", "a.json", "b.json", "--json"}, args), "");
    EXPECT_EQ(args.Merge, (std::vector<String>{"a.json", "b.json"}));
}

TEST(LoadArguments, Refusals)
{
    const std::vector<std::vector<String>> cases = {
        {"h", "--user", "u"},                                                 // no --sessions
        {"h", "--sessions", "5"},                                             // no user
        {"h", "--user", "u", "--sessions", "0"},
        {"h", "--user", "u", "--sessions", "2", "--count", "5", "--duration", "3"},
        {"h", "--user", "u", "--accounts", "a", "--sessions", "2"},
        {"h", "--user", "u", "--sessions", "2", "--password", "x"},
        {"h", "--user", "u", "--sessions", "2", "--profile", "login,dele:1"},
        {"pop3://u:p@h", "--user", "u", "--sessions", "2"},
        {"h", "--user", "u", "--sessions", "2", "--timeout", "0"},
        {"--merge"},
    };
    for (const auto& c : cases) {
        TLoadArguments args;
        EXPECT_NE(ParseLoadArguments(c, args), "") << c.size();
    }
}

// A run's counts as a recorder gathers them.
TLoadStats SomeRun(uint64_t Scale)
{
    TLoadRecorder r;
    r.Stats().Server = "pop3s://h:995";
    r.Stats().Profile = DefaultLoadProfile;
    r.Stats().Target = 4;
    for (uint64_t i = 0; i < 3 * Scale; ++i) {
        r.SessionStarted();
        r.SessionConnected();
        r.Latency("connect", 100 * i + 7);
        r.Latency("STAT", 1000 + 10 * i);
        r.Command();
        r.Octets(120);
        r.SessionEnded(TSessionEnd::Completed);
    }
    r.Error(TLoadError::InUse, "-ERR [IN-USE] \"locked\"\x1b[2J");
    r.Message("u", "id1", 100, "session 1 (u): message 1, UIDL id1, LIST 100 octets");
    r.Message("u", "id1", 101, "session 2 (u): message 1, UIDL id1, LIST 101 octets");
    r.EndSecond();
    r.Stats().Seconds = 1.5;
    return r.Stats();
}

TEST(LoadReportJson, ReadsBackWhatItWrote)
{
    const TLoadStats run = SomeRun(2);
    TLoadStats read;
    ASSERT_EQ(ReadLoadReportJson(LoadReportJson(run), read), "");
    EXPECT_EQ(LoadReportJson(read), LoadReportJson(run));
    EXPECT_EQ(read.Errors[static_cast<size_t>(TLoadError::InUse)].Example, "-ERR [IN-USE] \"locked\"\x1b[2J");
    EXPECT_EQ(read.Consistency.size(), 1u);
    EXPECT_EQ(read.ExitCode(), 2);
}

TEST(LoadReportJson, MergeOfTwoRunsIsTheirCountsSummed)
{
    const TLoadStats a = SomeRun(1), b = SomeRun(3);
    TLoadStats readA, readB;
    ASSERT_EQ(ReadLoadReportJson(LoadReportJson(a), readA), "");
    ASSERT_EQ(ReadLoadReportJson(LoadReportJson(b), readB), "");
    readA.Merge(readB);
    EXPECT_EQ(readA.Runs, 2);
    EXPECT_EQ(readA.Started, a.Started + b.Started);
    EXPECT_EQ(readA.Completed, a.Completed + b.Completed);
    EXPECT_EQ(readA.Commands, a.Commands + b.Commands);
    EXPECT_EQ(readA.Octets, a.Octets + b.Octets);
    EXPECT_EQ(readA.Errors[static_cast<size_t>(TLoadError::InUse)].Count, 2u);
    EXPECT_EQ(readA.ConsistencyCount, 2u);
    for (const char* name : {"connect", "STAT"}) {
        TLatencyHistogram both = a.Latency.at(name);
        both.Merge(b.Latency.at(name));
        EXPECT_EQ(readA.Latency.at(name).Buckets(), both.Buckets()) << name;
        EXPECT_EQ(readA.Latency.at(name).Sum(), both.Sum()) << name;
        EXPECT_EQ(readA.Latency.at(name).Percentile(0.99), both.Percentile(0.99)) << name;
    }
    EXPECT_EQ(readA.Timeline[0].Ended, a.Timeline[0].Ended + b.Timeline[0].Ended);
}

TEST(LoadReportJson, RefusesWhatIsNoReportOfOurs)
{
    TLoadStats stats;
    for (const char* text : {"", "{", "[1, 2]", "{\"tool\": \"other\"}", "{\"tool\": \"pop3load\",}",
                             "{\"tool\": \"pop3load\", \"latency\": {\"STAT\": {\"buckets\": [[1]]}}}"})
        EXPECT_NE(ReadLoadReportJson(text, stats), "") << text;
}

TEST(LoadReports, TheServersTextIsEscapedInEveryForm)
{
    const TLoadStats run = SomeRun(1);
    const String text = LoadReportText(run);
    EXPECT_EQ(text.find('\x1b'), String::npos);
    EXPECT_NE(text.find("\\x1B[2J"), String::npos);
    const String html = LoadReportHtml(run);
    EXPECT_EQ(html.find("\"locked\""), String::npos);
    EXPECT_NE(html.find("&quot;locked&quot;"), String::npos);
    EXPECT_EQ(html.find("http://"), html.find("http://www.w3.org/2000/svg"));  // no external resource
    EXPECT_NE(html.find("<svg"), html.rfind("<svg"));  // two charts
}

}  // namespace
