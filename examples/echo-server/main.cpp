// echo-server [port]: sends every line a client sends back to it, for any number of clients at
// once, over IPv6 and IPv4, until the program is stopped (Ctrl+C). The port defaults to 7007; 0
// picks a free one.
#include <cstdio>

#include "EchoServer.h"
#include "classlib/Application.h"

int main(int argc, char** argv)
{
    try {
        TEchoServer server(argc > 1 ? argv[1] : "7007");
        std::printf("echo-server: listening on port %s\n", server.LocalPort().c_str());
        std::fflush(stdout);
        for (;;) Application->HandleMessage();
    } catch (const Exception& e) {
        std::fprintf(stderr, "echo-server: %s\n", e.Message().c_str());
        return 1;
    }
}
