// TPop3Client on the same job as the floor: List or Top with a line handler that only counts.
#include "classlib/Application.h"
#include "pop3/BenchRun.h"
#include "pop3/PassGap.h"
#include "pop3/Pop3Cli.h"
#include "wait/Wait.h"

namespace {

struct Counter {
    TPop3Client* client = nullptr;
    HWND probe = nullptr;  // the pass-gap probe's messages are the benchmark's own
    long long lines = 0;
    long long bytes = 0;
    long long messages = 0;

    void Line(TObject*)
    {
        ++lines;
        bytes += static_cast<long long>(client->LastResponse().size());
    }
    // Messages handled by the client's own passes of message processing (those inside its waits
    // go through the wait control's filter instead and are not counted).
    void Message(MSG& msg, bool&)
    {
        if (msg.hwnd != probe) ++messages;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    BenchJob job;
    if (!ParseJob(argc, argv, job)) return 2;
    std::string why;
    const int port = Pop3ServerPort(&why);
    if (port == 0) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    TComponent owner(nullptr);
    TWait* wait = new TWait(&owner);
    TPop3Client* client = new TPop3Client(&owner);
    client->SetWait(wait);
    client->SetHost(kPop3Host);
    client->SetPort(std::to_string(port));
    client->SetUserName(job.user);
    client->SetPassWord(job.pass);
    client->SetMsgNum(job.list ? 0 : 1);
    client->SetMsgLines(kAllLines);
    TPassGapProbe probe;
    Counter counter{client, probe.Window()};
    client->OnListLine = TNotifyEvent::Of<&Counter::Line>(&counter);
    client->OnMessageLine = TNotifyEvent::Of<&Counter::Line>(&counter);
    Application->OnMessage = TMessageEvent::Of<&Counter::Message>(&counter);

    const double start = WallSeconds();
    const bool retr = job.command == "RETR 1";
    const bool ok = (job.list ? client->List() : retr ? client->Retr() : client->Top()) && client->Quit();
    const double seconds = WallSeconds() - start;
    std::printf("GAP %.1f\n", probe.MaxGapMs());
    if (!ok) {
        std::fprintf(stderr, "the POP3 session failed: %s %s\n", client->ErrorMessage().c_str(),
                     client->LastResponse().c_str());
        return 1;
    }
    PrintResult(seconds, counter.lines, counter.bytes, counter.messages);
    return 0;
}
