// pop3check: a POP3 server's conformance and health, checked against the RFCs; the report on
// standard output as text or JSON, and its verdict as the exit code.
#include <cstdio>

#include "check/Pop3Check.h"
#include "check/ReportFormat.h"
#include "pop3check/CheckArguments.h"
#include "pop3check/Password.h"
#include "wait/Wait.h"

namespace {

int Refuse(const String& Problem)
{
    std::fprintf(stderr, "pop3check: %s\n%s", Problem.c_str(), CheckUsage);
    return BadCommandLine;
}

}  // namespace

int main(int argc, char** argv)
{
    TCheckArguments args;
    const String problem = ParseCheckArguments(std::vector<String>(argv + 1, argv + argc), args);
    if (!problem.empty()) return Refuse(problem);
    if (args.Help) {
        std::fputs(CheckUsage, stdout);
        return 0;
    }
    String password;
    if (args.LogIn && !args.PasswordFile.empty() && !ReadFirstLine(args.PasswordFile, password))
        return Refuse("cannot read the password file " + args.PasswordFile);
    if (args.LogIn && args.PasswordFile.empty() && !AskPassword(password))
        return Refuse("no password: give --password-file FILE, or run pop3check on a terminal to be asked");
    try {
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
        const TCheckReport report = check->Run();
        if (args.Json) {
            std::fputs(ReportJson(report).c_str(), stdout);
        } else {
            for (const String& line : ReportTextLines(report)) std::printf("%s\n", line.c_str());
        }
        std::fflush(stdout);
        return report.ExitCode();
    } catch (const Exception& e) {
        std::fprintf(stderr, "pop3check: %s\n", e.Message().c_str());
        return 70;
    }
}
