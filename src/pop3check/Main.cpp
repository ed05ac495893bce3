// pop3check: a POP3 server's conformance and health, checked against the RFCs; the report on
// standard output as text or JSON, and its verdict as the exit code.
#include <cstdio>

#include "check/Pop3Check.h"
#include "check/ReportFormat.h"
#include "pop3check/CheckArguments.h"
#include "pop3check/Password.h"
#include "pop3check/Unexpected.h"
#include "wait/Wait.h"

namespace {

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
    check->SetTimeOut(args.TimeOut);
    check->SetLogIn(args.LogIn);
    if (args.Budget) check->SetBudget(args.Budget);
    const TCheckReport report = check->Run();
    if (args.Json) {
        std::fputs(ReportJson(report).c_str(), stdout);
    } else {
        for (const String& line : ReportTextLines(report)) std::printf("%s\n", line.c_str());
    }
    std::fflush(stdout);
    return report.ExitCode();
} catch (...) {
    std::fprintf(stderr, "pop3check: unexpected error: %s\n", UnexpectedErrorText().c_str());
    return UnexpectedError;
}
