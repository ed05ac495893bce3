// pop3check: a POP3 server's conformance and health, checked against the RFCs; the report on
// standard output or a file as text, JSON, a monitoring plugin's output or Prometheus metrics,
// and its verdict as the exit code.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <ctime>

#include "check/CheckCatalog.h"
#include "check/Pop3Check.h"
#include "check/ReportFormat.h"
#include "classlib/ProgramFolder.h"
#include "classlib/WholeFile.h"
#include "oauth/StoredToken.h"
#include "oauth/TokenDoctor.h"
#include "pop3check/CheckArguments.h"
#include "pop3check/Password.h"
#include "pop3check/Unexpected.h"
#include "sasl/SaslMechanism.h"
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

long long Now() { return static_cast<long long>(std::time(nullptr)); }

TTokenOwner KeptTokenOwner(const TCheckArguments& Args)
{
    return {Args.TokenFolder.empty() ? SettingsFolder() : Args.TokenFolder, Args.Address.Host, Args.UserName};
}

// The device flow on the console: the code goes to standard error, so that a report on standard
// output stays what it is; Ctrl+C ends the wait.
int GetToken(const TCheckArguments& Args)
{
    TDeviceFlowHost host;
    host.Show = [](const TDeviceCode& Code) {
        std::fprintf(stderr, "pop3check: to sign in, open %s and enter the code %s (valid for %lld min)\n",
                     Code.VerificationUri.c_str(), Code.UserCode.c_str(), (Code.ExpiresAt - Now() + 59) / 60);
        std::fflush(stderr);
    };
    host.Wait = [](long long Seconds) {
        Sleep(static_cast<DWORD>(Seconds * 1000));
        return true;
    };
    host.Now = Now;
    const TTokenAnswer answer = GetTokenByDevice(Args.OAuth, KeptTokenOwner(Args), host);
    if (!answer.Granted) {
        std::fprintf(stderr, "pop3check: no token: %s\n", answer.Explanation.c_str());
        return 1;
    }
    std::fprintf(stderr, "pop3check: token kept for %s at %s\n", Args.UserName.c_str(), Args.Address.Host.c_str());
    return 0;
}

// The token doctor's findings after the evidence of a refused token log-in.
void DiagnoseRefusedToken(TCheckReport& Report, const TCheckArguments& Args, const String& Token)
{
    if (Token.empty() || !SaslNeedsToken(Pop3LogInMethodText(Args.LogInMethod))) return;
    const TTokenExpectation expected{Args.OAuth.Issuer, Args.OAuth.Audience, Args.OAuth.Scope, Args.UserName, Now()};
    Report.ExplainFailedLogIn(DiagnoseToken(Token, expected));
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
    if (args.GetToken) return GetToken(args);
    String password;
    const bool keptToken = args.LogIn && args.PasswordFile.empty() && args.OAuth.Configured() &&
                           SaslNeedsToken(Pop3LogInMethodText(args.LogInMethod));
    String why;
    if (keptToken && !TokenForLogIn(args.OAuth, KeptTokenOwner(args), Now(), password, why))
        return Refuse("no token: " + why);
    const TFirstLine read = args.LogIn && !args.PasswordFile.empty() ? ReadFirstLine(args.PasswordFile, password)
                                                                      : TFirstLine::Read;
    if (read == TFirstLine::Unreadable) return Refuse("cannot read the password file " + args.PasswordFile);
    if (read == TFirstLine::TooLong)
        return Refuse("the password file's first line passes " + IntToStr(static_cast<long long>(FirstLineMaxOctets)) +
                      " octets: is " + args.PasswordFile + " the right file?");
    if (args.LogIn && args.PasswordFile.empty() && !keptToken && !AskPassword(password))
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
    TCheckReport report = check->Run();
    DiagnoseRefusedToken(report, args, password);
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
