#include "pop3load/LoadArguments.h"

#include <cstdlib>

#include "pop3check/CheckArguments.h"

const char* const LoadUsage =
    "usage: pop3load pop3[s]://host[:port] --user NAME [--password-file FILE | --accounts FILE]\n"
    "                [--auth MECH] [--cafile FILE] [--no-stls] --sessions N [--rate PER_SECOND]\n"
    "                [--duration S | --count N] [--ramp-up S] [--profile LIST] [--allow-delete]\n"
    "                [--timeout S] [--json] [--html FILE]\n"
    "       pop3load --merge A.json B.json ... [--json] [--html FILE]\n"
    "  Runs N POP3 sessions at once against the server (pop3s: TLS from the first byte;\n"
    "  pop3://: STLS after the greeting, or plain text with --no-stls), each logging in and\n"
    "  running the profile, and reports each phase's and command's latency percentiles, the\n"
    "  rates, the errors by kind and the mailbox's consistency across sessions. The password is\n"
    "  the first line of FILE, or is asked for on a terminal; --accounts FILE holds \"user\n"
    "  password-file\" lines, one mailbox each, taken in turn. MECH as pop3check's (USER/PASS,\n"
    "  APOP, PLAIN, ..., SCRAM-SHA-256, Automatic). --count N: sessions in all (N of --sessions\n"
    "  unless given); --duration S: start sessions for S seconds instead; --rate: sessions\n"
    "  started per second at most; --ramp-up S: the sessions open grow to N over S seconds.\n"
    "  LIST: login,stat,list,uidl,retr:M,top:M:L,noop,rset,quit (default\n"
    "  login,stat,list,uidl,retr:2,top:1:10,noop,quit); dele:M needs --allow-delete, and RSET\n"
    "  then goes before QUIT. --timeout: seconds for a connection and for each reply (15).\n"
    "  Progress goes to standard error once a second; Ctrl+C ends the run with a report of what\n"
    "  ran. --merge: one report of runs from several machines.\n"
    "  Exit code: 0 no error, 1 errors, 2 consistency errors, 3 the server cannot be reached,\n"
    "  64 a bad command line, 70 an unexpected error.\n";

namespace {

// A number from Least to Most, as "2" or "0.5".
bool TakeNumber(const String& Typed, double Least, double Most, double& Out)
{
    char* end = nullptr;
    Out = std::strtod(Typed.c_str(), &end);
    return !Typed.empty() && *end == '\0' && Out >= Least && Out <= Most;
}

bool TakeWhole(const String& Typed, double Least, double Most, uint64_t& Out)
{
    double value = 0;
    if (!TakeNumber(Typed, Least, Most, value) || value != static_cast<double>(static_cast<uint64_t>(value)))
        return false;
    Out = static_cast<uint64_t>(value);
    return true;
}

}  // namespace

String ParseLoadArguments(const std::vector<String>& Args, TLoadArguments& Out)
{
    Out = TLoadArguments();
    bool haveServer = false, haveSessions = false, haveCount = false;
    for (size_t i = 0; i < Args.size(); ++i) {
        const String& arg = Args[i];
        if (arg == "--help" || arg == "-h") {
            Out.Help = true;
        } else if (arg == "--json") {
            Out.Json = true;
        } else if (arg == "--no-stls") {
            Out.PlainText = true;
        } else if (arg == "--allow-delete") {
            Out.AllowDelete = true;
        } else if (arg == "--merge") {
            while (i + 1 < Args.size() && Args[i + 1].rfind("-", 0) != 0) Out.Merge.push_back(Args[++i]);
            if (Out.Merge.empty()) return "--merge needs the reports to merge";
        } else if (arg == "--password" || arg == "--pass" || arg == "-p") {
            return "the password is never an argument: use --password-file FILE, or type it when asked";
        } else if (arg == "--user" || arg == "--password-file" || arg == "--accounts" || arg == "--auth" ||
                   arg == "--cafile" || arg == "--sessions" || arg == "--rate" || arg == "--duration" ||
                   arg == "--count" || arg == "--ramp-up" || arg == "--profile" || arg == "--timeout" ||
                   arg == "--html") {
            if (i + 1 == Args.size() || Args[i + 1].empty()) return arg + " needs a value";
            const String& given = Args[++i];
            uint64_t whole = 0;
            if (arg == "--user") Out.UserName = given;
            else if (arg == "--password-file") Out.PasswordFile = given;
            else if (arg == "--accounts") Out.AccountsFile = given;
            else if (arg == "--cafile") Out.CAFile = given;
            else if (arg == "--profile") Out.Profile = given;
            else if (arg == "--html") Out.Html = given;
            else if (arg == "--auth" && !Pop3LogInMethodByName(given, Out.LogInMethod)) return "unknown log-in method " + given;
            else if (arg == "--sessions") {
                if (!TakeWhole(given, 1, 10000, whole)) return "--sessions takes a count from 1 to 10000, not " + given;
                Out.Plan.Sessions = static_cast<uint32_t>(whole);
                haveSessions = true;
            } else if (arg == "--count") {
                if (!TakeWhole(given, 1, 1e9, Out.Plan.Count)) return "--count takes a count from 1 to 10^9, not " + given;
                haveCount = true;
            } else if (arg == "--rate" && !TakeNumber(given, 0.001, 100000, Out.Plan.Rate))
                return "--rate takes sessions per second above 0 and up to 100000, not " + given;
            else if (arg == "--duration" && !TakeNumber(given, 0.001, 86400, Out.Plan.Duration))
                return "--duration takes seconds above 0 and up to 86400, not " + given;
            else if (arg == "--ramp-up" && !TakeNumber(given, 0, 3600, Out.Plan.RampUp))
                return "--ramp-up takes seconds from 0 to 3600, not " + given;
            else if (arg == "--timeout") {
                if (!TakeWhole(given, 1, 3600, whole)) return "--timeout takes seconds from 1 to 3600, not " + given;
                Out.TimeOut = static_cast<int32_t>(whole);
            }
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
    if (Out.Help || !Out.Merge.empty()) return "";
    if (!haveServer) return "no server given";
    if (Out.UserName.empty() && Out.AccountsFile.empty()) return "--user NAME is needed, or --accounts FILE";
    if (!Out.AccountsFile.empty() && (!Out.UserName.empty() || !Out.PasswordFile.empty()))
        return "--accounts FILE names the users and their password files: no --user or --password-file with it";
    if (!haveSessions) return "--sessions N is needed";
    if (haveCount && Out.Plan.Duration > 0) return "--duration and --count do not go together: give one";
    if (!haveCount && Out.Plan.Duration <= 0) Out.Plan.Count = Out.Plan.Sessions;
    return ParseLoadProfile(Out.Profile, Out.AllowDelete, Out.Steps);
}
