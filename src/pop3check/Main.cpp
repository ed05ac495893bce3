// pop3check: a POP3 server's conformance and health, checked against the RFCs; the report on
// standard output as text or JSON, and its verdict as the exit code.
#include <cstdio>

#include "check/Pop3Check.h"
#include "check/ReportFormat.h"
#include "pop3check/CheckArguments.h"
#include "pop3check/Password.h"
#include "sasl/SaslMechanism.h"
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
        check->SetHost(args.Address.Host);
        check->SetPort(args.Address.Port);
        check->SetSecurity(args.Address.Security);
        check->SetServer(args.Server);
        check->SetUserName(args.UserName);
        check->SetLogInMethod(args.LogInMethod);
        // The mechanisms that log in with a bearer token take it from where a password comes.
        if (SaslNeedsToken(Pop3LogInMethodText(args.LogInMethod))) check->SetToken(password);
        else check->SetPassWord(password);
        check->SetCAFile(args.CAFile);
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
