// The floor: the least a Windows program here can do for the same job. Plain blocking Winsock,
// 64 KiB receives, lines split in place, and the one pass of message processing per line that a
// GUI client owes its window. With the argument "bare" after the job it leaves that pass out,
// which shows what the server and the socket calls alone cost.
#include <winsock.h>

#include <string>

#include "pop3/BenchRun.h"
#include "support/BareSession.h"

namespace {

long long messages = 0;

void ProcessMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ++messages;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    BenchJob job;
    if (!ParseJob(argc, argv, job)) return 2;
    const bool bare = argc > 2 && std::strcmp(argv[2], "bare") == 0;
    std::string why;
    const int port = Pop3ServerPort(&why);
    if (port == 0) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    WSADATA data;
    WSAStartup(MAKEWORD(1, 1), &data);

    const double start = WallSeconds();
    const SOCKET s = BareConnection(port);
    static TBareSession session(s);
    std::string line;
    long long lines = 0;
    long long bytes = 0;
    bool ok = s != INVALID_SOCKET && session.ReadLine(line) &&
              session.Command(std::string("USER ") + job.user, line) &&
              session.Command(std::string("PASS ") + job.pass, line) && session.Command(job.command, line);
    while (ok && (ok = session.ReadLine(line)) && line != ".") {
        if (line[0] == '.') line.erase(0, 1);
        ++lines;
        bytes += static_cast<long long>(line.size());
        if (!bare) ProcessMessages();
    }
    ok = ok && session.Command("QUIT", line);
    closesocket(s);
    const double seconds = WallSeconds() - start;
    WSACleanup();
    if (!ok) {
        std::fprintf(stderr, "the POP3 session failed: %s\n", line.c_str());
        return 1;
    }
    PrintResult(seconds, lines, bytes, messages);
    return 0;
}
