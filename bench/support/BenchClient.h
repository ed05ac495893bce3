// A TPop3Client for a benchmark, set for one account of the loopback Dovecot server (over
// pop3s with Tls); nullptr, with the reason on stderr, when the server is not running.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "pop3/Pop3Cli.h"
#include "support/Pop3Server.h"
#include "wait/Wait.h"

inline TPop3Client* NewBenchClient(TComponent& Owner, const char* User, const char* Pass, bool Tls = false)
{
    std::string why;
    const int port = Pop3ServerPort(&why, Tls);
    if (port == 0) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return nullptr;
    }
    TPop3Client* client = new TPop3Client(&Owner);
    client->SetWait(new TWait(&Owner));
    client->SetHost(kPop3Host);
    client->SetPort(std::to_string(port));
    client->SetUserName(User);
    client->SetPassWord(Pass);
    if (Tls) {
        client->SetHost("localhost");  // the name the test certificate carries
        client->SetSecurity(pop3Tls);
        client->SetCAFile(Pop3ServerFile(std::getenv("POP3_SERVER_DIR"), "pki\\ca.pem"));
    }
    return client;
}
