// The report's forms, from a report made by hand: what each line says, and that no server reply
// can change what a form says or does.
#include <gtest/gtest.h>

#include "check/CheckCatalog.h"
#include "check/ReportFormat.h"
#include "check/TlsVerdicts.h"

namespace {

TCheckReport SampleReport()
{
    TCheckReport report;
    report.Server = "pop3s://localhost:995";
    report.StartedAt = "2026-12-16 10:42:07";
    report.Reachable = true;
    report.Results = {
        {"Connection", "Greeting in time and positive", TCheckVerdict::Pass, "+OK in 1.2 ms", "RFC 1939 section 4",
         {"< +OK Dovecot ready."}},
        {"TLS", "Days to expiry", TCheckVerdict::Warn, "12 days", "", {"expires 2026-12-28"}},
        {"Mailbox", "STAT agrees with LIST", TCheckVerdict::Fail, "STAT says 5 messages, LIST 4",
         "RFC 1939 section 5", {"> STAT", "< +OK 5 600\x1b[2J"}},
        {"CAPA", "EXPIRE shown", TCheckVerdict::Skip, "not offered", "RFC 2449 section 6.7", {}},
    };
    return report;
}

// The token doctor's findings go under a failed log-in, and nowhere else.
TEST(CheckReport, ExplainFailedLogInAddsToTheFailedLogInAlone)
{
    const std::vector<String> findings{"Token: expired 2 minutes ago"};
    for (const TCheckVerdict verdict : {TCheckVerdict::Fail, TCheckVerdict::Pass, TCheckVerdict::Skip}) {
        TCheckReport report = SampleReport();
        report.Results.push_back({Checks::LogIn.Group, Checks::LogIn.Name, verdict, "", "", {"< -ERR [AUTH] no"}});
        report.ExplainFailedLogIn(findings);
        const std::vector<String> expected = verdict == TCheckVerdict::Fail
                                                 ? std::vector<String>{"< -ERR [AUTH] no", findings[0]}
                                                 : std::vector<String>{"< -ERR [AUTH] no"};
        EXPECT_EQ(report.Results.back().Evidence, expected) << CheckVerdictText(verdict);
        // The other checks, a failure among them, take nothing.
        EXPECT_EQ(report.Results[2].Evidence, SampleReport().Results[2].Evidence);
    }
}

TEST(ReportText, ALinePerCheckEvidenceUnderWarningsAndFailuresAndASummary)
{
    // A skipped check's evidence would only repeat another's: the text leaves it out.
    TCheckReport report = SampleReport();
    report.Results.back().Evidence = {"> CAPA", "< +OK"};
    const std::vector<String> expected = {
        "Check of pop3s://localhost:995, started 2026-12-16 10:42:07",
        "PASS  Connection  Greeting in time and positive  +OK in 1.2 ms  (RFC 1939 section 4)",
        "WARN  TLS  Days to expiry  12 days",
        "      expires 2026-12-28",
        "FAIL  Mailbox  STAT agrees with LIST  STAT says 5 messages, LIST 4  (RFC 1939 section 5)",
        "      > STAT",
        "      < +OK 5 600\\x1B[2J",
        "SKIP  CAPA  EXPIRE shown  not offered  (RFC 2449 section 6.7)",
        "4 checks: 1 passed, 1 warning, 1 failed, 1 skipped; exit code 2",
    };
    EXPECT_EQ(ReportTextLines(report), expected);

    TCheckReport unreachable;
    unreachable.Server = "pop3s://localhost:1";
    unreachable.Results.push_back({"Connection", "Server reachable", TCheckVerdict::Fail, "connection refused", "", {}});
    EXPECT_EQ(ReportTextLines(unreachable).back(), "the server cannot be reached; exit code 3");
}

// Server text in every string of the report: JSON's own characters escaped, control characters
// and bytes that are no UTF-8 as \u escapes, UTF-8 as it is.
TEST(ReportJson, EveryStringIsValidJsonWhateverItsBytes)
{
    struct TCase {
        const char* text;
        const char* json;
    };
    const TCase cases[] = {
        {"plain", "\"plain\""},
        {"a\"b\\c/d", "\"a\\\"b\\\\c/d\""},
        {"\x1b[2J\r\n\t\x7f", "\"\\u001B[2J\\u000D\\u000A\\u0009\\u007F\""},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
        {"caf\xe9", "\"caf\\u00E9\""},                      // Latin-1
        {"\xc0\xaf", "\"\\u00C0\\u00AF\""},                  // an overlong "/"
        {"\xed\xa0\x80", "\"\\u00ED\\u00A0\\u0080\""},       // a surrogate
        {"\xe2\x82", "\"\\u00E2\\u0082\""},                  // cut short
        {"\xf4\x90\x80\x80", "\"\\u00F4\\u0090\\u0080\\u0080\""},  // past the last character
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        TCheckReport report;
        report.Results.push_back({"G", "N", TCheckVerdict::Pass, "", "", {c.text}});
        const String json = ReportJson(report);
        EXPECT_NE(json.find(String("\"evidence\": [") + c.json + "]"), String::npos) << json;
    }
}

TEST(ReportJson, EveryFieldTheVerdictWordsAndTheExitCode)
{
    TCheckReport report = SampleReport();
    report.Results.resize(2);
    report.Phases.Connect = 0.001;
    report.Phases.Greeting = 0.002;
    report.Thresholds.TotalWarn = 1.5;
    report.Tls = true;
    report.TlsProtocol = "TLS 1.3";
    report.TlsCipher = "AES \"256\"";
    report.CertificateDays = 12;
    report.CertificateExpiry = 1800000000;
    EXPECT_EQ(ReportJson(report),
              "{\n"
              "  \"server\": \"pop3s://localhost:995\",\n"
              "  \"startedAt\": \"2026-12-16 10:42:07\",\n"
              "  \"reachable\": true,\n"
              "  \"cutShort\": false,\n"
              "  \"verdict\": \"WARN\",\n"
              "  \"exitCode\": 1,\n"
              "  \"summary\": \"2 checks: 1 passed, 1 warning, 0 failed, 0 skipped; exit code 1\",\n"
              "  \"profile\": \"full\",\n"
              "  \"phases\": {\"connect\": 0.001000, \"tls\": null, \"greeting\": 0.002000, \"login\": null, "
              "\"stat\": null, \"total\": null},\n"
              "  \"thresholds\": {\"totalWarning\": 1.500000, \"totalCritical\": null, \"certificateWarningDays\": 21, "
              "\"certificateCriticalDays\": 7},\n"
              "  \"tls\": {\"protocol\": \"TLS 1.3\", \"cipher\": \"AES \\\"256\\\"\", \"certificateDays\": 12, "
              "\"certificateExpiry\": 1800000000},\n"
              "  \"results\": [\n"
              "    {\"group\": \"Connection\", \"name\": \"Greeting in time and positive\", \"verdict\": \"PASS\", "
              "\"detail\": \"+OK in 1.2 ms\", \"rfc\": \"RFC 1939 section 4\", \"evidence\": [\"< +OK Dovecot ready.\"]},\n"
              "    {\"group\": \"TLS\", \"name\": \"Days to expiry\", \"verdict\": \"WARN\", \"detail\": \"12 days\", "
              "\"rfc\": \"\", \"evidence\": [\"expires 2026-12-28\"]}\n"
              "  ]\n"
              "}\n");
    report.Results.clear();
    report.Reachable = false;
    report.Tls = false;
    const String empty = ReportJson(report);
    EXPECT_NE(empty.find("\"reachable\": false,\n"), String::npos) << empty;
    EXPECT_NE(empty.find("\"exitCode\": 3,\n"), String::npos) << empty;
    EXPECT_NE(empty.find("\"results\": []\n}\n"), String::npos) << empty;
}

// Characters a terminal takes as commands, or that reorder the text around them, whether the
// server sent them as UTF-8 or as bytes that are no UTF-8: escaped in the text report and in
// the JSON alike, and the characters beside them left as they are.
TEST(ReportForms, ControlsAndBidirectionalOverridesAreEscapedInTextAndJson)
{
    struct TCase {
        const char* text;
        const char* shown;  // in the text report
        const char* json;
    };
    const TCase cases[] = {
        {"a\x1b[2Jb", "a\\x1B[2Jb", "\"a\\u001B[2Jb\""},
        {"\xc2\x85 next line", "\\u0085 next line", "\"\\u0085 next line\""},      // C1 as UTF-8
        {"\xc2\x9b" "31m", "\\u009B31m", "\"\\u009B31m\""},                       // CSI as UTF-8
        {"\xc2\x80\xc2\x9f", "\\u0080\\u009F", "\"\\u0080\\u009F\""},             // the ends of C1
        {"\x9b" "31m \x85", "\\x9B31m \\x85", "\"\\u009B31m \\u0085\""},          // C1 as bytes
        {"\x80\x9f", "\\x80\\x9F", "\"\\u0080\\u009F\""},
        {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad\xe2\x80\xae", "\\u202A\\u202B\\u202C\\u202D\\u202E",
         "\"\\u202A\\u202B\\u202C\\u202D\\u202E\""},                                 // embeddings and overrides
        {"\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9", "\\u2066\\u2067\\u2068\\u2069",
         "\"\\u2066\\u2067\\u2068\\u2069\""},                                        // isolates
        {"moc.\xe2\x80\xae" "exe", "moc.\\u202Eexe", "\"moc.\\u202Eexe\""},
        // Neighbours that are plain characters, and 8-bit text, stay as they came.
        {"\xc2\xa0\xc2\xa9 \xe2\x80\x90\xe2\x81\xb0 caf\xc3\xa9", "\xc2\xa0\xc2\xa9 \xe2\x80\x90\xe2\x81\xb0 caf\xc3\xa9",
         "\"\xc2\xa0\xc2\xa9 \xe2\x80\x90\xe2\x81\xb0 caf\xc3\xa9\""},
        {"caf\xe9\xa0", "caf\xe9\xa0", "\"caf\\u00E9\\u00A0\""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        TCheckReport report;
        report.Results.push_back({"G", "N", TCheckVerdict::Fail, c.text, "", {c.text}});
        const std::vector<String> lines = ReportTextLines(report);
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[1], String("FAIL  G  N  ") + c.shown);
        EXPECT_EQ(lines[2], String("      ") + c.shown);
        const String json = ReportJson(report);
        EXPECT_NE(json.find(String("\"detail\": ") + c.json), String::npos) << json;
        EXPECT_NE(json.find(String("\"evidence\": [") + c.json + "]"), String::npos) << json;
    }
}

// A check whose time budget ran out says so in every form, and is no clean bill.
TEST(ReportForms, ACheckCutShortSaysSoInEveryForm)
{
    TCheckReport report = SampleReport();
    report.Results.resize(1);
    report.Results.push_back({"CAPA", "CAPA well formed", TCheckVerdict::Skip, "the time budget ran out", "", {}});
    EXPECT_EQ(report.ExitCode(), 0);
    report.CutShort = true;
    EXPECT_EQ(report.ExitCode(), 1);
    const String summary = "2 checks: 1 passed, 0 warnings, 0 failed, 1 skipped; cut short: the time budget ran out; "
                           "exit code 1";
    EXPECT_EQ(ReportSummary(report), summary);
    EXPECT_EQ(ReportTextLines(report).back(), summary);
    const String json = ReportJson(report);
    EXPECT_NE(json.find("\"cutShort\": true,\n"), String::npos) << json;
    EXPECT_NE(json.find("\"summary\": \"" + summary + "\""), String::npos) << json;
    EXPECT_NE(ReportHtml(report).find(summary), String::npos);
    report.Results[0].Verdict = TCheckVerdict::Fail;
    EXPECT_EQ(report.ExitCode(), 2);

    // A budget that ran out before the greeting says nothing of whether the server can be reached.
    TCheckReport early;
    early.Reachable = false;
    early.CutShort = true;
    early.Results.push_back({"Connection", "Greeting in time and positive", TCheckVerdict::Skip,
                             "the time budget ran out", "", {}});
    EXPECT_EQ(early.ExitCode(), 1);
    EXPECT_EQ(ReportSummary(early), "1 check: 0 passed, 0 warnings, 0 failed, 1 skipped; cut short: the time budget "
                                    "ran out; exit code 1");
}

size_t Occurrences(const String& Text, const String& Part)
{
    size_t n = 0;
    for (size_t at = Text.find(Part); at != String::npos; at = Text.find(Part, at + 1)) ++n;
    return n;
}

// A row per check in its verdict's colour, the evidence folded beneath it, nothing from elsewhere.
TEST(ReportHtml, ARowPerCheckWithItsEvidenceFoldedAndNothingExternal)
{
    const String page = ReportHtml(SampleReport());
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
    EXPECT_EQ(Occurrences(page, "<tr class=\""), 4u);
    for (const char* verdict : {"pass", "warn", "fail", "skip"}) {
        SCOPED_TRACE(verdict);
        EXPECT_EQ(Occurrences(page, String("<tr class=\"") + verdict + "\">"), 1u);
        EXPECT_NE(page.find(String("tr.") + verdict + " { background: #"), String::npos);
    }
    EXPECT_EQ(Occurrences(page, "<details>"), 3u);  // the skipped check has no evidence
    EXPECT_NE(page.find("<details><summary>Evidence (2 lines)</summary><pre>&gt; STAT\n&lt; +OK 5 600\\x1B[2J\n</pre>"
                        "</details>"),
              String::npos);
    EXPECT_NE(page.find("default-src 'none'"), String::npos);
    for (const char* external : {"src=", "href=", "url(", "@import", "<script", "<link"}) {
        EXPECT_EQ(page.find(external), String::npos) << external;
    }
}

TEST(ReportHtml, ServerTextIsTextNeverMarkup)
{
    struct TCase {
        const char* text;
        const char* html;
    };
    const TCase cases[] = {
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"a & b \"c\" 'd'", "a &amp; b &quot;c&quot; &#39;d&#39;"},
        {"</pre></details><img src=x>", "&lt;/pre&gt;&lt;/details&gt;&lt;img src=x&gt;"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"caf\xe9\x01", "caf&#xE9;\\x01"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        TCheckReport report;
        report.Server = c.text;
        report.Results.push_back({c.text, c.text, TCheckVerdict::Fail, c.text, c.text, {c.text}});
        const String page = ReportHtml(report);
        // The title, the heading, and each of the row's five places.
        EXPECT_EQ(Occurrences(page, c.html), 7u) << page;
        EXPECT_EQ(page.find("<img"), String::npos);
        EXPECT_EQ(page.find("<script"), String::npos);
    }
}

}  // namespace

namespace {

// A report as a monitoring plugin states it, from results judged by the thresholds.
struct TPluginCase {
    TCheckVerdict total, expiry;
    bool reachable;
    TUnreachable unreachable;
    const char* state;
    int exitCode;
};

TCheckReport JudgedReport(TCheckVerdict Total, TCheckVerdict Expiry, bool Reachable)
{
    TCheckReport report;
    report.Server = "pop3s://localhost:995";
    report.Reachable = Reachable;
    report.Quick = true;
    if (!Reachable) {
        report.Results = {{"Connection", "Greeting in time and positive", TCheckVerdict::Fail,
                           "-ERR Can't connect to host 'localhost'", "", {}}};
        return report;
    }
    report.Tls = true;
    report.CertificateDays = 30;
    report.Phases = {0.001, 0.02, 0.003, 0.004, 0.0005, 0.03};
    report.Results = {{"TLS", "Days to the certificate's expiry", Expiry, "30 days", "", {}},
                      {"Timings", "Connect to STAT answered, within the thresholds", Total, "30 ms", "", {}}};
    return report;
}

TEST(ReportNagios, TheThresholdsMakeTheStateAndTheExitCode)
{
    TCheckThresholds limits;
    limits.TotalWarn = 1;
    limits.TotalCrit = 2;
    limits.CertificateWarnDays = 21;
    limits.CertificateCritDays = 7;
    struct TTimeCase {
        double seconds;
        TCheckVerdict verdict;
    };
    const TCheckVerdict P = TCheckVerdict::Pass, W = TCheckVerdict::Warn, F = TCheckVerdict::Fail;
    for (const TTimeCase& c : {TTimeCase{0.5, P}, {1, P}, {1.5, W}, {2, W}, {2.5, F}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(JudgeTotalTime(c.seconds, limits), c.verdict);
    }
    struct TDaysCase {
        int days;
        TCheckVerdict verdict;
    };
    TTlsFacts tls;
    tls.Established = true;
    tls.ChainComplete = true;
    for (const TDaysCase& c : {TDaysCase{400, P}, {21, P}, {20, W}, {7, W}, {6, F}, {0, F}, {-1, F}}) {
        SCOPED_TRACE(c.days);
        tls.DaysToExpiry = c.days;
        EXPECT_EQ(JudgeTls(tls, limits)[3].Verdict, c.verdict);
    }

    const TUnreachable crit = TUnreachable::Critical, unknown = TUnreachable::Unknown;
    const TPluginCase cases[] = {
        {P, P, true, crit, "POP3 OK - ", 0},
        {W, P, true, crit, "POP3 WARNING - Timings: Connect to STAT answered", 1},
        {F, P, true, unknown, "POP3 CRITICAL - Timings: Connect to STAT answered", 2},
        {P, W, true, crit, "POP3 WARNING - TLS: Days to the certificate's expiry: 30 days", 1},
        {W, F, true, crit, "POP3 CRITICAL - TLS: Days to the certificate's expiry", 2},
        {P, P, false, crit, "POP3 CRITICAL - cannot reach the server: -ERR Can't connect", 2},
        {P, P, false, unknown, "POP3 UNKNOWN - cannot reach the server: -ERR Can't connect", 3},
    };
    for (const TPluginCase& c : cases) {
        SCOPED_TRACE(c.state);
        const TCheckReport report = JudgedReport(c.total, c.expiry, c.reachable);
        const String out = ReportNagios(report, c.unreachable);
        EXPECT_EQ(out.rfind(c.state, 0), 0u) << out;
        // No step was timed: no performance data, no "|".
        EXPECT_EQ(out.find('|') == String::npos, !c.reachable) << out;
        EXPECT_EQ(NagiosState(report, c.unreachable), c.exitCode);
        // Every other format keeps the report's exit code.
        EXPECT_EQ(report.ExitCode(), c.reachable ? c.exitCode : 3);
    }
}

TEST(ReportNagios, AStatusLineWithPerformanceDataThenTheChecksThatDidNotPass)
{
    TCheckReport report = JudgedReport(TCheckVerdict::Pass, TCheckVerdict::Warn, true);
    report.Thresholds.TotalWarn = 1.5;
    report.Thresholds.TotalCrit = 3;
    report.Results.push_back({"CAPA", "EXPIRE", TCheckVerdict::Skip, "not | offered\r\nPOP3 OK", "", {}});
    EXPECT_EQ(ReportNagios(report, TUnreachable::Critical),
              "POP3 WARNING - TLS: Days to the certificate's expiry: 30 days | 'connect'=0.001000s;;;0; "
              "'tls'=0.020000s;;;0; 'greeting'=0.003000s;;;0; 'login'=0.004000s;;;0; 'stat'=0.000500s;;;0; "
              "'total'=0.030000s;1.500000;3.000000;0; 'cert_days'=30;21:;7:;;\n"
              "WARN TLS: Days to the certificate's expiry: 30 days\n"
              "SKIP CAPA: EXPIRE: not \\x7C offered\\x0D\\x0APOP3 OK\n");

    // The full profile adds the counts and RETR's throughput.
    report.Quick = false;
    report.RetrBytesPerSecond = 1234567.5;
    const String full = ReportNagios(report, TUnreachable::Critical);
    const String first = full.substr(0, full.find('\n'));
    EXPECT_NE(first.find(" 'passed'=1;;;0; 'warnings'=1;;;0; 'failed'=0;;;0; 'skipped'=1;;;0; "
                         "'retr_throughput'=1234567.500000B;;;0;"),
              String::npos)
        << first;
}

TEST(ReportPrometheus, LabelValuesEscapedAsTheFormatRequires)
{
    struct TCase {
        const char* value;
        const char* label;
    };
    const TCase cases[] = {
        {"plain", "\"plain\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line\nbreak", "\"line\\\\x0Abreak\""},
        {"esc\x1b[2J", "\"esc\\\\x1B[2J\""},
        {"bad \xff byte", "\"bad \\\\xFF byte\""},
        {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
        {"rtl \xe2\x80\xae", "\"rtl \\\\u202E\""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(PrometheusLabel(c.value), c.label);
    }
}

TEST(ReportPrometheus, EveryFamilyWithHelpAndTypeEverySeriesWithItsTarget)
{
    TCheckReport report = JudgedReport(TCheckVerdict::Pass, TCheckVerdict::Warn, true);
    report.TlsProtocol = "TLS 1.3";
    report.TlsCipher = "AES 256";
    report.CertificateExpiry = 1800000000;
    const String out = ReportPrometheus(report);
    for (const char* family : {"pop3check_up", "pop3check_phase_seconds", "pop3check_check", "pop3check_checks",
                               "pop3check_certificate_expiry_timestamp_seconds", "pop3check_tls_info"}) {
        SCOPED_TRACE(family);
        EXPECT_NE(out.find("# HELP " + String(family) + " "), String::npos);
        EXPECT_NE(out.find("# TYPE " + String(family) + " gauge\n"), String::npos);
    }
    size_t series = 0;
    for (size_t at = 0; at < out.size(); at = out.find('\n', at) + 1) {
        if (out[at] == '#') continue;
        ++series;
        const String target = "{target=\"pop3s://localhost:995\"";
        EXPECT_EQ(out.compare(out.find('{', at), target.size(), target), 0)
            << out.substr(at, out.find('\n', at) - at);
    }
    EXPECT_EQ(series, 1u + 6 + 2 * 4 + 4 + 1 + 1);
    EXPECT_NE(out.find("pop3check_phase_seconds{target=\"pop3s://localhost:995\",phase=\"stat\"} 0.000500\n"),
              String::npos);
    EXPECT_NE(out.find("pop3check_check{target=\"pop3s://localhost:995\",group=\"TLS\",check=\"Days to the "
                       "certificate's expiry\",verdict=\"warn\"} 1\n"),
              String::npos);
    EXPECT_NE(out.find("pop3check_checks{target=\"pop3s://localhost:995\",verdict=\"pass\"} 1\n"), String::npos);
    EXPECT_NE(out.find("pop3check_certificate_expiry_timestamp_seconds{target=\"pop3s://localhost:995\"} 1800000000\n"),
              String::npos);
    EXPECT_NE(out.find("pop3check_tls_info{target=\"pop3s://localhost:995\",protocol=\"TLS 1.3\",cipher=\"AES 256\"} 1\n"),
              String::npos);
}

}  // namespace
