#include "pop3check/CheckArguments.h"

#include <algorithm>
#include <cstdlib>

const char* const CheckUsage =
    "usage: pop3check pop3s://host[:port] --user NAME [--password-file FILE] [--auth MECH]\n"
    "                 [--authzid NAME] [--cafile FILE] [--timeout S] [--budget S] [--no-login]\n"
    "                 [--checks full|quick] [--no-stls] [--format text|json|nagios|prometheus]\n"
    "                 [--json] [-w|--warning S] [-c|--critical S] [--certificate-days WARN[,CRIT]]\n"
    "                 [--unreachable critical|unknown] [--output FILE] [--other-port PORT]\n"
    "                 [--oauth-preset google|microsoft] [--oauth-issuer URL]\n"
    "                 [--oauth-client-id ID] [--oauth-scope SCOPE] [--get-token]\n"
    "                 [--token-folder DIR]\n"
    "  pop3://host[:port] for plain text (the checks try STLS). The password comes from the\n"
    "  first line of FILE (64 KiB at most), or is asked for when standard input is a terminal.\n"
    "  MECH is USER/PASS (the default), APOP, PLAIN, LOGIN, CRAM-MD5, SCRAM-SHA-1,\n"
    "  SCRAM-SHA-256, XOAUTH2, OAUTHBEARER (FILE then holds the token) or Automatic. --authzid:\n"
    "  the user whose mailbox PLAIN opens as NAME's (a master user's log-in). --timeout: the\n"
    "  seconds each wait may last (15); --budget: the seconds the whole check may last (300),\n"
    "  after which it reports what it has, cut short. --checks quick: one session for a\n"
    "  monitoring system's every minute (connect, TLS, log-in, STAT, QUIT); over pop3:// it\n"
    "  takes STLS, and fails where STLS does not work. --no-stls: the quick profile stays in\n"
    "  plain text, for a server without TLS (the full profile probes STLS either way).\n"
    "  --format nagios: the monitoring plugins' status line and performance data; --json is\n"
    "  --format json.\n"
    "  -w/-c: the seconds from the connect to STAT answered that make a WARNING, a CRITICAL;\n"
    "  --certificate-days: the days to the certificate's expiry under which it is (21,7).\n"
    "  --unreachable: the plugin's state for a server that cannot be reached (critical).\n"
    "  --output FILE: the report into FILE, whole or not at all. --other-port: the pop3s port\n"
    "  of a pop3:// server, the STLS port of a pop3s:// one, compared with the server's (995\n"
    "  and 110 when the server is on 110 and 995, else none). Exit code: 0 every check\n"
    "  passed, 1 warnings or cut short, 2 failures, 3 the server cannot be reached (nagios: 2\n"
    "  unless --unreachable unknown), 64 a bad command line or an unreadable or too long\n"
    "  password file, 70 an unexpected error.\n"
    "  XOAUTH2 and OAUTHBEARER without FILE log in with the token kept for the user at the host,\n"
    "  refreshed when it has expired, from the provider that --oauth-preset or --oauth-issuer\n"
    "  names for the client ID (your own registration) and the scope. --get-token gets one by the\n"
    "  device flow (the code to enter goes to standard error) and keeps it; exit code 0 when it\n"
    "  is kept, 1 when not. --token-folder: where tokens are kept (the window's settings folder).\n";

namespace {

// A port number from 1 to 65535.
bool TakePort(const String& Typed, String& Out)
{
    int32_t port = 0;
    if (!TryStrToInt(Typed, port) || port < 1 || port > 65535) return false;
    Out = IntToStr(port);
    return true;
}

// Seconds above 0 and at most an hour, as "2" or "0.5".
bool TakeSeconds(const String& Typed, double& Out)
{
    char* end = nullptr;
    Out = std::strtod(Typed.c_str(), &end);
    return !Typed.empty() && *end == '\0' && Out > 0 && Out <= 3600;
}

// "WARN" or "WARN,CRIT", days from 0 to 3650, CRIT not above WARN.
bool TakeDays(const String& Typed, TCheckThresholds& Out)
{
    const size_t comma = Typed.find(',');
    int warn = 0, crit = 0;
    if (!TryStrToInt(Typed.substr(0, comma), warn) || warn < 0 || warn > 3650) return false;
    if (comma == String::npos) crit = std::min(warn, Out.CertificateCritDays);
    else if (!TryStrToInt(Typed.substr(comma + 1), crit) || crit < 0 || crit > warn) return false;
    Out.CertificateWarnDays = warn;
    Out.CertificateCritDays = crit;
    return true;
}

}  // namespace

String ParseServerArgument(const String& Typed, TServerAddress& Address, String& Server)
{
    // Said without the URL itself: it may hold a password.
    if (Typed.find('@') != String::npos)
        return "the URL may not carry a user name or a password: use --user and --password-file";
    Address = ParseServerAddress(Typed);
    // A host alone is what "pop3://" would make of it.
    if (!Address.Url) Address = ParseServerAddress("pop3://" + Typed);
    if (Address.Host.empty()) return "no host in " + Typed;
    if (Address.Host.find('/') != String::npos) return "nothing may follow the host and port in " + Typed;
    String port;
    if (Address.Port != "pop3" && !TakePort(Address.Port, port)) return "no port number in " + Typed;
    Server = ServerUrl(Address.Host, Address.Port, Address.Security);
    return "";
}

String ParseCheckArguments(const std::vector<String>& Args, TCheckArguments& Out)
{
    Out = TCheckArguments();
    bool haveServer = false;
    String preset;
    for (size_t i = 0; i < Args.size(); ++i) {
        const String& arg = Args[i];
        if (arg == "--help" || arg == "-h") {
            Out.Help = true;
        } else if (arg == "--no-login") {
            Out.LogIn = false;
        } else if (arg == "--no-stls") {
            Out.PlainText = true;
        } else if (arg == "--json") {
            Out.Format = TCheckFormat::Json;
        } else if (arg == "--get-token") {
            Out.GetToken = true;
        } else if (arg == "--password" || arg == "--pass" || arg == "-p") {
            return "the password is never an argument: use --password-file FILE, or type it when asked";
        } else if (arg == "--user" || arg == "--password-file" || arg == "--auth" || arg == "--authzid" ||
                   arg == "--cafile" || arg == "--timeout" || arg == "--budget" || arg == "--checks" ||
                   arg == "--format" || arg == "-w" || arg == "--warning" || arg == "-c" || arg == "--critical" ||
                   arg == "--certificate-days" || arg == "--unreachable" || arg == "--output" ||
                   arg == "--other-port" || arg == "--oauth-preset" || arg == "--oauth-issuer" ||
                   arg == "--oauth-client-id" || arg == "--oauth-scope" || arg == "--token-folder") {
            if (i + 1 == Args.size() || Args[i + 1].empty()) return arg + " needs a value";
            const String& given = Args[++i];
            if (arg == "--user") Out.UserName = given;
            else if (arg == "--password-file") Out.PasswordFile = given;
            else if (arg == "--authzid") Out.AuthorizationId = given;
            else if (arg == "--cafile") Out.CAFile = given;
            else if (arg == "--auth" && !Pop3LogInMethodByName(given, Out.LogInMethod)) return "unknown log-in method " + given;
            else if (arg == "--timeout" && (!TryStrToInt(given, Out.TimeOut) || Out.TimeOut < 1 || Out.TimeOut > 3600))
                return "--timeout takes seconds from 1 to 3600, not " + given;
            else if (arg == "--budget" && (!TryStrToInt(given, Out.Budget) || Out.Budget < 1 || Out.Budget > 86400))
                return "--budget takes seconds from 1 to 86400, not " + given;
            else if (arg == "--output") Out.Output = given;
            else if (arg == "--other-port" && !TakePort(given, Out.OtherPort))
                return "--other-port takes a port from 1 to 65535, not " + given;
            else if (arg == "--oauth-issuer") Out.OAuth.Issuer = given;
            else if (arg == "--oauth-client-id") Out.OAuth.ClientId = given;
            else if (arg == "--oauth-scope") Out.OAuth.Scope = given;
            else if (arg == "--oauth-preset") preset = given;
            else if (arg == "--token-folder") Out.TokenFolder = given;
            else if (arg == "--checks" && given == "full") Out.Profile = TCheckProfile::Full;
            else if (arg == "--checks" && given == "quick") Out.Profile = TCheckProfile::Quick;
            else if (arg == "--checks") return "--checks is full or quick, not " + given;
            else if (arg == "--format" && given == "text") Out.Format = TCheckFormat::Text;
            else if (arg == "--format" && given == "json") Out.Format = TCheckFormat::Json;
            else if (arg == "--format" && given == "nagios") Out.Format = TCheckFormat::Nagios;
            else if (arg == "--format" && given == "prometheus") Out.Format = TCheckFormat::Prometheus;
            else if (arg == "--format") return "--format is text, json, nagios or prometheus, not " + given;
            else if (arg == "--unreachable" && given == "critical") Out.Unreachable = TUnreachable::Critical;
            else if (arg == "--unreachable" && given == "unknown") Out.Unreachable = TUnreachable::Unknown;
            else if (arg == "--unreachable") return "--unreachable is critical or unknown, not " + given;
            else if ((arg == "-w" || arg == "--warning") && !TakeSeconds(given, Out.Thresholds.TotalWarn))
                return arg + " takes seconds above 0 and up to 3600, not " + given;
            else if ((arg == "-c" || arg == "--critical") && !TakeSeconds(given, Out.Thresholds.TotalCrit))
                return arg + " takes seconds above 0 and up to 3600, not " + given;
            else if (arg == "--certificate-days" && !TakeDays(given, Out.Thresholds))
                return "--certificate-days takes WARN[,CRIT], days from 0 to 3650, CRIT not above WARN, not " + given;
        } else if (arg.rfind("-", 0) == 0) {
            return "unknown option " + arg;
        } else if (haveServer) {
            return "one server only: " + arg;
        } else {
            const String problem = ParseServerArgument(arg, Out.Address, Out.Server);
            if (!problem.empty()) return problem;
            haveServer = true;
        }
    }
    if (Out.Help) return "";
    if (!haveServer) return "no server given";
    if (Out.LogIn && Out.UserName.empty()) return "--user NAME is needed, or --no-login";
    // Given after the options, so that an endpoint or scope given by hand wins over the preset's.
    if (!preset.empty() && !ApplyOAuthPreset(preset, Out.OAuth)) return "--oauth-preset is google or microsoft, not " + preset;
    if (Out.GetToken && (Out.UserName.empty() || !Out.OAuth.Configured()))
        return "--get-token needs --user, --oauth-client-id and --oauth-preset or --oauth-issuer";
    return "";
}
