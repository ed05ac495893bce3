// pop3check: a POP3 server's conformance and health, checked against the RFCs; the report on
// standard output or a file as text, JSON, a monitoring plugin's output or Prometheus metrics,
// and its verdict as the exit code.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "check/Pop3Check.h"
#include "check/ReportFormat.h"
#include "classlib/WholeFile.h"
#include "pop3check/CheckArguments.h"
#include "pop3check/Password.h"
#include "pop3check/Unexpected.h"
#include "wait/Wait.h"

namespace {

// sysexits' EX_CANTCREAT.
const int CannotWrite = 73;

String ReportIn(TCheckFormat Format, const TCheckReport& Report, TUnreachable Unreachable)
{
    switch (Format) {
    case TCheckFormat::Json: return ReportJson(Report);
    case TCheckFormat::Nagios: return ReportNagios(Report, Unreachable);
    case TCheckFormat::Prometheus: return ReportPrometheus(Report);
    case TCheckFormat::Text: break;
    }
    String text;
    for (const String& line : ReportTextLines(Report)) text += line + "\n";
    return text;
}

int Refuse(const String& Problem)
{
    std::fprintf(stderr, "pop3check: %s\n%s", Problem.c_str(), CheckUsage);
    return BadCommandLine;
}

}  // namespace

// Whatever is thrown ends here with a message, bad_alloc too (UnexpectedError).
int main(int argc, char** argv)
try {
    TCheckArguments args;
    const String problem = ParseCheckArguments(std::vector<String>(argv + 1, argv + argc), args);
    if (!problem.empty()) return Refuse(problem);
    if (args.Help) {
        std::fputs(CheckUsage, stdout);
        return 0;
    }
    String password;
    const TFirstLine read = args.LogIn && !args.PasswordFile.empty() ? ReadFirstLine(args.PasswordFile, password)
                                                                      : TFirstLine::Read;
    if (read == TFirstLine::Unreadable) return Refuse("cannot read the password file " + args.PasswordFile);
    if (read == TFirstLine::TooLong)
        return Refuse("the password file's first line passes " + IntToStr(static_cast<long long>(FirstLineMaxOctets)) +
                      " octets: is " + args.PasswordFile + " the right file?");
    if (args.LogIn && args.PasswordFile.empty() && !AskPassword(password))
        return Refuse("no password: give --password-file FILE, or run pop3check on a terminal to be asked");
    // The client's waits need a wait control; never shown, it needs no window.
    TComponent owner(nullptr);
    auto* check = new TPop3Check(&owner);
    check->SetWait(new TWait(&owner));
    TPop3Account account;
    account.Host = args.Address.Host;
    account.Port = args.Address.Port;
    account.Security = args.Address.Security;
    account.CAFile = args.CAFile;
    account.UserName = args.UserName;
    account.LogInMethod = args.LogInMethod;
    account.AuthorizationId = args.AuthorizationId;
    account.TakeTyped(password);
    check->SetAccount(account);
    check->SetServer(args.Server);
    check->SetOtherPort(args.OtherPort);
    check->SetTimeOut(args.TimeOut);
    check->SetLogIn(args.LogIn);
    if (args.Budget) check->SetBudget(args.Budget);
    check->SetProfile(args.Profile);
    check->SetPlainText(args.PlainText);
    check->SetThresholds(args.Thresholds);
    const TCheckReport report = check->Run();
    const String text = ReportIn(args.Format, report, args.Unreachable);
    if (!args.Output.empty() && !WriteWholeFile(text, args.Output)) {
        std::fprintf(stderr, "pop3check: cannot write the report to %s\n", args.Output.c_str());
        return CannotWrite;
    }
    // The same bytes as --output writes: a line ends in LF alone, as monitoring systems split
    // lines (Nagios would keep a CR in its long output).
    _setmode(_fileno(stdout), _O_BINARY);
    if (args.Output.empty()) std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    return args.Format == TCheckFormat::Nagios ? NagiosState(report, args.Unreachable) : report.ExitCode();
} catch (...) {
    std::fprintf(stderr, "pop3check: unexpected error: %s\n", UnexpectedErrorText().c_str());
    return UnexpectedError;
}
