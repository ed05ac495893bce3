// The floor: the least a Windows program here can do for the same job. Plain blocking Winsock,
// 64 KiB receives, lines split in place, and the one pass of message processing per line that a
// GUI client owes its window. With the argument "bare" after the job it leaves that pass out,
// which shows what the server and the socket calls alone cost.
#include <winsock.h>

#include <string>

#include "pop3/BenchRun.h"

namespace {

class Session {
public:
    explicit Session(SOCKET s) : FSocket(s) {}

    // The next line without CR LF; false when the connection ended first.
    bool ReadLine(std::string& line)
    {
        for (;;) {
            const char* begin = FBuffer + FStart;
            const char* end = FBuffer + FEnd;
            if (const char* lf = static_cast<const char*>(memchr(begin, '\n', end - begin))) {
                const char* stop = (lf > begin && lf[-1] == '\r') ? lf - 1 : lf;
                line.assign(begin, stop);
                FStart = static_cast<int>(lf + 1 - FBuffer);
                return true;
            }
            memmove(FBuffer, begin, end - begin);
            FEnd -= FStart;
            FStart = 0;
            int n = recv(FSocket, FBuffer + FEnd, sizeof FBuffer - FEnd, 0);
            if (n <= 0) return false;
            FEnd += n;
        }
    }

    bool Command(const std::string& command, std::string& reply)
    {
        std::string line = command + "\r\n";
        if (send(FSocket, line.data(), static_cast<int>(line.size()), 0) != static_cast<int>(line.size()))
            return false;
        return ReadLine(reply) && reply[0] == '+';
    }

private:
    SOCKET FSocket;
    char FBuffer[64 * 1024];
    int FStart = 0;
    int FEnd = 0;
};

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
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<u_short>(port));
    addr.sin_addr.s_addr = inet_addr(kPop3Host);
    static Session session(s);
    std::string line;
    long long lines = 0;
    long long bytes = 0;
    bool ok = connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && session.ReadLine(line) &&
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
