#include "pop3check/CheckArguments.h"

const char* const CheckUsage =
    "usage: pop3check pop3s://host[:port] --user NAME [--password-file FILE] [--auth MECH]\n"
    "                 [--authzid NAME] [--cafile FILE] [--timeout S] [--budget S] [--no-login]\n"
    "                 [--json]\n"
    "  pop3://host[:port] for plain text (the checks try STLS). The password comes from the\n"
    "  first line of FILE (64 KiB at most), or is asked for when standard input is a terminal.\n"
    "  MECH is USER/PASS (the default), APOP, PLAIN, LOGIN, CRAM-MD5, SCRAM-SHA-1,\n"
    "  SCRAM-SHA-256, XOAUTH2, OAUTHBEARER (FILE then holds the token) or Automatic. --authzid:\n"
    "  the user whose mailbox PLAIN opens as NAME's (a master user's log-in). --timeout: the\n"
    "  seconds each wait may last (15); --budget: the seconds the whole check may last (300),\n"
    "  after which it reports what it has, cut short. Exit code: 0 every check passed,\n"
    "  1 warnings or cut short, 2 failures, 3 the server cannot be reached, 64 a bad command\n"
    "  line or an unreadable or too long password file, 70 an unexpected error.\n";

namespace {

String TakeServer(const String& Typed, TCheckArguments& Out)
{
    // Said without the URL itself: it may hold a password.
    if (Typed.find('@') != String::npos)
        return "the URL may not carry a user name or a password: use --user and --password-file";
    Out.Address = ParseServerAddress(Typed);
    TServerAddress& address = Out.Address;
    // A host alone is what "pop3://" would make of it.
    if (!address.Url) address = ParseServerAddress("pop3://" + Typed);
    if (address.Host.empty()) return "no host in " + Typed;
    if (address.Host.find('/') != String::npos) return "nothing may follow the host and port in " + Typed;
    int32_t port = 0;
    if (address.Port != "pop3" && (!TryStrToInt(address.Port, port) || port < 1 || port > 65535))
        return "no port number in " + Typed;
    Out.Server = ServerUrl(address.Host, address.Port, address.Security);
    return "";
}

}  // namespace

String ParseCheckArguments(const std::vector<String>& Args, TCheckArguments& Out)
{
    Out = TCheckArguments();
    bool haveServer = false;
    for (size_t i = 0; i < Args.size(); ++i) {
        const String& arg = Args[i];
        if (arg == "--help" || arg == "-h") {
            Out.Help = true;
        } else if (arg == "--no-login") {
            Out.LogIn = false;
        } else if (arg == "--json") {
            Out.Json = true;
        } else if (arg == "--password" || arg == "--pass" || arg == "-p") {
            return "the password is never an argument: use --password-file FILE, or type it when asked";
        } else if (arg == "--user" || arg == "--password-file" || arg == "--auth" || arg == "--authzid" ||
                   arg == "--cafile" || arg == "--timeout" || arg == "--budget") {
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
        } else if (arg.rfind("-", 0) == 0) {
            return "unknown option " + arg;
        } else if (haveServer) {
            return "one server only: " + arg;
        } else {
            const String problem = TakeServer(arg, Out);
            if (!problem.empty()) return problem;
            haveServer = true;
        }
    }
    if (Out.Help) return "";
    if (!haveServer) return "no server given";
    if (Out.LogIn && Out.UserName.empty()) return "--user NAME is needed, or --no-login";
    return "";
}
