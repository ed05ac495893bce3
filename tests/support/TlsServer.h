// The loopback TLS servers that scripts/tls-server runs for tests: their files and ports. ctest
// sets TLS_SERVER_DIR for the tests that need them.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/Pop3Server.h"

inline std::string TlsServerFile(const char* name)
{
    const char* dir = std::getenv("TLS_SERVER_DIR");
    return Pop3ServerFile(dir ? dir : "", name);
}

// The port of one server ("good", "cut", ...) as text; "0" when it is not running.
inline std::string TlsServerPort(const char* server)
{
    int port = 0;
    if (std::FILE* f = std::fopen(TlsServerFile((std::string(server) + ".port").c_str()).c_str(), "r")) {
        if (std::fscanf(f, "%d", &port) != 1) port = 0;
        std::fclose(f);
    }
    return std::to_string(port);
}
