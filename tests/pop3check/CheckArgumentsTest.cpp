// pop3check's command line: what each valid one asks for; the refusals are in console-test,
// where a user sees them.
#include <gtest/gtest.h>

#include "pop3check/CheckArguments.h"

namespace {

TEST(CheckArguments, TheServerAsTheReportNamesItAndWhereToConnect)
{
    struct TCase {
        const char* typed;
        const char* server;
        const char* host;
        const char* port;
        TPop3Security security;
    };
    const TCase cases[] = {
        {"pop3s://mail.example", "pop3s://mail.example:995", "mail.example", "995", pop3Tls},
        {"pop3s://mail.example:1995/", "pop3s://mail.example:1995", "mail.example", "1995", pop3Tls},
        {"pop3://mail.example", "pop3://mail.example:110", "mail.example", "pop3", pop3Plain},
        {"mail.example", "pop3://mail.example:110", "mail.example", "pop3", pop3Plain},
        {"pop3s://[::1]:2995", "pop3s://[::1]:2995", "::1", "2995", pop3Tls},
        {"[::1]", "pop3://[::1]:110", "::1", "pop3", pop3Plain},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.typed);
        TCheckArguments args;
        ASSERT_EQ(ParseCheckArguments({c.typed, "--no-login"}, args), "");
        EXPECT_EQ(args.Server, c.server);
        EXPECT_EQ(args.Address.Host, c.host);
        EXPECT_EQ(args.Address.Port, c.port);
        EXPECT_EQ(args.Address.Security, c.security);
    }
}

TEST(CheckArguments, EachOptionInAnyOrder)
{
    TCheckArguments args;
    ASSERT_EQ(ParseCheckArguments({"--json", "--timeout", "30", "--budget", "90", "--auth", "scram-sha-256", "pop3s://h",
                                   "--user", "zorbak", "--password-file", "C:\\pw.txt", "--cafile", "C:\\ca.pem",
                                   "--authzid", "demo", "--other-port", "10110"},
                                  args),
              "");
    EXPECT_EQ(args.Format, TCheckFormat::Json);
    EXPECT_TRUE(args.LogIn);
    EXPECT_EQ(args.TimeOut, 30);
    EXPECT_EQ(args.Budget, 90);
    EXPECT_EQ(args.LogInMethod, pop3SaslScramSha256);
    EXPECT_EQ(args.UserName, "zorbak");
    EXPECT_EQ(args.PasswordFile, "C:\\pw.txt");
    EXPECT_EQ(args.CAFile, "C:\\ca.pem");
    EXPECT_EQ(args.AuthorizationId, "demo");
    EXPECT_EQ(args.OtherPort, "10110");

    struct TMethodCase {
        const char* name;
        TPop3LogInMethod method;
    };
    const TMethodCase methods[] = {{"USER", pop3UserPass}, {"user/pass", pop3UserPass}, {"APOP", pop3Apop},
                                   {"xoauth2", pop3SaslXOAuth2}, {"Automatic", pop3Automatic}};
    for (const TMethodCase& m : methods) {
        SCOPED_TRACE(m.name);
        ASSERT_EQ(ParseCheckArguments({"pop3s://h", "--no-login", "--auth", m.name}, args), "");
        EXPECT_EQ(args.LogInMethod, m.method);
        EXPECT_FALSE(args.LogIn);
        EXPECT_EQ(args.Format, TCheckFormat::Text);
        EXPECT_EQ(args.Budget, 0);  // the check's own
        EXPECT_EQ(args.OtherPort, "");
    }
    ASSERT_EQ(ParseCheckArguments({"--help"}, args), "");
    EXPECT_TRUE(args.Help);
}

TEST(CheckArguments, WhatAMonitoringSystemAsksFor)
{
    TCheckArguments args;
    ASSERT_EQ(ParseCheckArguments({"pop3s://h", "--no-login"}, args), "");
    EXPECT_EQ(args.Profile, TCheckProfile::Full);
    EXPECT_EQ(args.Format, TCheckFormat::Text);
    EXPECT_EQ(args.Thresholds.TotalWarn, 0);
    EXPECT_EQ(args.Thresholds.TotalCrit, 0);
    EXPECT_EQ(args.Thresholds.CertificateWarnDays, 21);
    EXPECT_EQ(args.Thresholds.CertificateCritDays, 7);
    EXPECT_EQ(args.Unreachable, TUnreachable::Critical);
    EXPECT_EQ(args.Output, "");
    EXPECT_FALSE(args.PlainText);  // pop3:// upgraded by STLS in the quick profile

    ASSERT_EQ(ParseCheckArguments({"pop3s://h", "--no-login", "--checks", "quick", "--format", "prometheus", "-w",
                                   "0.5", "--critical", "2", "--certificate-days", "30,10", "--unreachable", "unknown",
                                   "--output", "C:\\m\\pop3.prom", "--no-stls"},
                                  args),
              "");
    EXPECT_EQ(args.Profile, TCheckProfile::Quick);
    EXPECT_EQ(args.Format, TCheckFormat::Prometheus);
    EXPECT_EQ(args.Thresholds.TotalWarn, 0.5);
    EXPECT_EQ(args.Thresholds.TotalCrit, 2);
    EXPECT_EQ(args.Thresholds.CertificateWarnDays, 30);
    EXPECT_EQ(args.Thresholds.CertificateCritDays, 10);
    EXPECT_EQ(args.Unreachable, TUnreachable::Unknown);
    EXPECT_EQ(args.Output, "C:\\m\\pop3.prom");
    EXPECT_TRUE(args.PlainText);

    // A warning alone keeps the critical days unless they would lie above it.
    struct TDaysCase {
        const char* typed;
        int warn, crit;
    };
    for (const TDaysCase& c : {TDaysCase{"40", 40, 7}, {"5", 5, 5}, {"0,0", 0, 0}}) {
        SCOPED_TRACE(c.typed);
        ASSERT_EQ(ParseCheckArguments({"pop3s://h", "--no-login", "--certificate-days", c.typed}, args), "");
        EXPECT_EQ(args.Thresholds.CertificateWarnDays, c.warn);
        EXPECT_EQ(args.Thresholds.CertificateCritDays, c.crit);
    }
    for (const char* format : {"nagios", "json"}) {
        ASSERT_EQ(ParseCheckArguments({"pop3s://h", "--no-login", "--format", format}, args), "");
        EXPECT_EQ(args.Format, String(format) == "json" ? TCheckFormat::Json : TCheckFormat::Nagios);
    }
    // Refused, each with what it takes.
    const std::vector<std::vector<String>> refused = {
        {"--checks", "slow"}, {"--format", "xml"}, {"-w", "0"}, {"-c", "1e9"}, {"-w", "2s"},
        {"--certificate-days", "7,21"}, {"--certificate-days", "x"}, {"--certificate-days", "4000"},
        {"--unreachable", "ok"}, {"--output", ""}, {"--other-port", "0"}, {"--other-port", "65536"},
        {"--other-port", "pop3s"},
    };
    for (const std::vector<String>& options : refused) {
        SCOPED_TRACE(options[0] + " " + options[1]);
        std::vector<String> line{"pop3s://h", "--no-login"};
        line.insert(line.end(), options.begin(), options.end());
        const String problem = ParseCheckArguments(line, args);
        EXPECT_EQ(problem.rfind(options[0], 0), 0u) << problem;
    }
}

TEST(CheckArguments, WhereATokenComesFrom)
{
    TCheckArguments args;
    ASSERT_EQ(ParseCheckArguments({"pop3s://outlook.office365.com", "--user", "a@example.org", "--auth", "XOAUTH2",
                                   "--oauth-preset", "Microsoft", "--oauth-client-id", "my-app", "--get-token"},
                                  args),
              "");
    EXPECT_TRUE(args.GetToken);
    EXPECT_EQ(args.OAuth.ClientId, "my-app");
    EXPECT_EQ(args.OAuth.DeviceEndpoint, "https://login.microsoftonline.com/common/oauth2/v2.0/devicecode");
    EXPECT_EQ(args.OAuth.TokenEndpoint, "https://login.microsoftonline.com/common/oauth2/v2.0/token");
    EXPECT_EQ(args.OAuth.Scope, "https://outlook.office.com/POP.AccessAsUser.All offline_access");
    // What is given by hand wins over the preset's, in any order.
    ASSERT_EQ(ParseCheckArguments({"pop3s://pop.gmail.com", "--user", "a", "--oauth-scope", "s", "--oauth-preset", "google",
                                   "--oauth-client-id", "c"},
                                  args),
              "");
    EXPECT_FALSE(args.GetToken);
    EXPECT_EQ(args.OAuth.Scope, "s");
    EXPECT_EQ(args.OAuth.TokenEndpoint, "https://oauth2.googleapis.com/token");
    ASSERT_EQ(ParseCheckArguments({"pop3s://h", "--user", "a", "--oauth-issuer", "https://id.example", "--oauth-client-id",
                                   "c", "--get-token"},
                                  args),
              "");
    EXPECT_EQ(args.OAuth.Issuer, "https://id.example");
    EXPECT_EQ(args.OAuth.TokenEndpoint, "");

    const std::vector<std::vector<String>> refused = {
        {"--oauth-preset", "yahoo", "--oauth-client-id", "c"},
        {"--get-token", "--oauth-preset", "google"},
        {"--get-token", "--oauth-client-id", "c"},
        {"--oauth-issuer", ""},
    };
    for (const std::vector<String>& options : refused) {
        std::vector<String> line{"pop3s://h", "--user", "a"};
        line.insert(line.end(), options.begin(), options.end());
        const String problem = ParseCheckArguments(line, args);
        EXPECT_NE(problem, "") << options[0];
        EXPECT_TRUE(problem.rfind("--oauth-", 0) == 0 || problem.rfind("--get-token", 0) == 0) << problem;
    }
}

}  // namespace
