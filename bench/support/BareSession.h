// A plain Winsock session for the benchmarks' floors: blocking calls, receives as large as the
// socket component's (256 KiB), lines found in place, no class of the project's own. The least a
// program here can do.
#pragma once

#include <winsock.h>

#include <cstring>
#include <string>

#include "support/Pop3Server.h"

// A blocking connection to the loopback POP3 server on this port; INVALID_SOCKET when refused.
inline SOCKET BareConnection(int port)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = inet_addr(kPop3Host);
    address.sin_port = htons(static_cast<u_short>(port));
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return s;
    closesocket(s);
    return INVALID_SOCKET;
}

class TBareSession {
public:
    explicit TBareSession(SOCKET s) : FSocket(s) {}

    // The next line without CR LF; false when the connection ended first.
    bool ReadLine(std::string& line)
    {
        for (;;) {
            const char* begin = FBuffer + FStart;
            const char* end = FBuffer + FEnd;
            if (const char* lf = static_cast<const char*>(std::memchr(begin, '\n', end - begin))) {
                line.assign(begin, lf > begin && lf[-1] == '\r' ? lf - 1 : lf);
                FStart = static_cast<int>(lf + 1 - FBuffer);
                return true;
            }
            std::memmove(FBuffer, begin, end - begin);
            FEnd -= FStart;
            FStart = 0;
            const int n = recv(FSocket, FBuffer + FEnd, sizeof FBuffer - FEnd, 0);
            ++Receives;
            if (n <= 0) return false;
            FEnd += n;
        }
    }

    bool Send(const std::string& bytes)
    {
        return send(FSocket, bytes.data(), static_cast<int>(bytes.size()), 0) == static_cast<int>(bytes.size());
    }

    // One command and its status line; true when it is positive.
    bool Command(const std::string& command, std::string& reply)
    {
        return Send(command + "\r\n") && ReadLine(reply) && !reply.empty() && reply[0] == '+';
    }

    // How often it waited for the server.
    long long Receives = 0;

private:
    SOCKET FSocket;
    char FBuffer[256 * 1024];
    int FStart = 0;
    int FEnd = 0;
};
