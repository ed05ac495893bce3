// pop3load: many POP3 sessions at once against a server, with latency percentiles per phase and
// command, errors by kind and the mailbox's consistency across sessions; or --merge of the
// reports of several runs.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <ctime>

#include "classlib/Application.h"
#include "classlib/WholeFile.h"
#include "pop3check/CheckArguments.h"
#include "pop3check/Password.h"
#include "pop3check/Unexpected.h"
#include "pop3load/LoadArguments.h"
#include "pop3load/LoadInputs.h"
#include "pop3load/LoadReport.h"

namespace {

// sysexits' EX_CANTCREAT.
const int CannotWrite = 73;

TLoadRun* RunningLoad = nullptr;

// Ctrl+C and Ctrl+Break end the run at its next tick, with a report of what ran.
BOOL WINAPI ConsoleControl(DWORD Event)
{
    if ((Event != CTRL_C_EVENT && Event != CTRL_BREAK_EVENT) || !RunningLoad) return FALSE;
    RunningLoad->Stop();
    return TRUE;
}

int Refuse(const String& Problem)
{
    std::fprintf(stderr, "pop3load: %s\n%s", Problem.c_str(), LoadUsage);
    return BadCommandLine;
}

String NowText()
{
    const std::time_t now = std::time(nullptr);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
    return text;
}

String Merged(const std::vector<String>& Files, TLoadStats& Stats)
{
    for (size_t i = 0; i < Files.size(); ++i) {
        String text;
        if (!ReadBoundedFile(Files[i], LoadFileBound, text)) return "cannot read the report " + Files[i];
        TLoadStats run;
        const String problem = ReadLoadReportJson(text, run);
        if (!problem.empty()) return Files[i] + ": " + problem;
        if (i == 0) Stats = run;
        else Stats.Merge(run);
    }
    return "";
}

String Accounts(const TLoadArguments& Args, std::vector<TLoadAccount>& Accounts)
{
    if (!Args.AccountsFile.empty()) return ReadLoadAccounts(Args.AccountsFile, Accounts);
    TLoadAccount account;
    if (Args.PasswordFile.empty()) {
        String password;
        if (!AskPassword(password)) return "no password: give --password-file FILE, or run pop3load on a terminal to be asked";
        account = {Args.UserName, TPop3Secret(password)};
    } else {
        const String problem = ReadLoadPassword(Args.UserName, Args.PasswordFile, account);
        if (!problem.empty()) return problem;
    }
    Accounts = {account};
    return "";
}

TLoadTarget TargetOf(const TLoadArguments& Args)
{
    TLoadTarget target;
    target.Host = Args.Address.Host;
    target.Port = Args.Address.Port;
    target.Tls = Args.Address.Security == pop3Tls;
    target.StartTls = Args.Address.Security == pop3Plain && !Args.PlainText;
    target.CAFile = Args.CAFile;
    target.LogInMethod = Args.LogInMethod;
    target.Steps = Args.Steps;
    target.TimeOut = Args.TimeOut;
    return target;
}

}  // namespace

// Whatever is thrown ends here with a message, bad_alloc too (UnexpectedError).
int main(int argc, char** argv)
try {
    TLoadArguments args;
    const String problem = ParseLoadArguments(std::vector<String>(argv + 1, argv + argc), args);
    if (!problem.empty()) return Refuse(problem);
    if (args.Help) {
        std::fputs(LoadUsage, stdout);
        return 0;
    }
    TLoadStats stats;
    if (!args.Merge.empty()) {
        const String mergeProblem = Merged(args.Merge, stats);
        if (!mergeProblem.empty()) return Refuse(mergeProblem);
    } else {
        std::vector<TLoadAccount> accounts;
        const String accountProblem = Accounts(args, accounts);
        if (!accountProblem.empty()) return Refuse(accountProblem);
        const TLoadTarget target = TargetOf(args);
        TLoadRecorder recorder;
        recorder.Stats().Server = args.Server;
        recorder.Stats().StartedAt = NowText();
        recorder.Stats().Profile = args.Profile;
        recorder.Stats().Target = args.Plan.Sessions;
        TLoadRun run(target, accounts, args.Plan, recorder);
        run.OnSecond = [](const TLoadRecorder& r, double seconds) {
            const String line = LoadProgressLine(seconds, r.Current(), r.Open(), r.CurrentP99(), r.Stats().ErrorCount());
            std::fprintf(stderr, "%s\n", line.c_str());
        };
        // Nothing unforeseen may open a message box in a console program: it ends the run, reported.
        auto unexpected = [&](TObject*, const Exception& e) {
            recorder.Error(TLoadError::Local, e.Message());
            run.Stop();
        };
        Application->OnException = TExceptionEvent::Of(unexpected);
        RunningLoad = &run;
        SetConsoleCtrlHandler(ConsoleControl, TRUE);
        run.Run();
        RunningLoad = nullptr;
        Application->OnException = nullptr;
        stats = recorder.Stats();
    }
    if (!args.Html.empty() && !WriteWholeFile(LoadReportHtml(stats), args.Html)) {
        std::fprintf(stderr, "pop3load: cannot write the HTML page to %s\n", args.Html.c_str());
        return CannotWrite;
    }
    _setmode(_fileno(stdout), _O_BINARY);
    const String report = args.Json ? LoadReportJson(stats) : LoadReportText(stats);
    std::fputs(report.c_str(), stdout);
    std::fflush(stdout);
    return stats.ExitCode();
} catch (...) {
    std::fprintf(stderr, "pop3load: unexpected error: %s\n", UnexpectedErrorText().c_str());
    return UnexpectedError;
}
