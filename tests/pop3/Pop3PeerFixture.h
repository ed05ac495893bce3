// The scripted peer's side of a log-in as alice, and a client fixture set up to talk to it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Pop3ClientTest.h"
#include "support/ScriptedPeer.h"

namespace Pop3Peer {

using Script = std::vector<PeerScript::TStep>;

inline Script operator+(Script a, const Script& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Script LogIn()
{
    using namespace PeerScript;
    return {Send("+OK ready\r\n"), Expect("USER alice"), Send("+OK\r\n"), Expect("PASS s3cret"),
            Send("+OK logged in\r\n")};
}

class Test : public Pop3ClientTest {
protected:
    Test()
    {
        client->SetHost("127.0.0.1");
        client->SetUserName("alice");
        client->SetPassWord("s3cret");
        client->SetTimeOut(5);
    }
    void Use(const TScriptedPeer& peer) { client->SetPort(peer.PortText()); }
    // Lets the peer finish and checks that it got what its script expected.
    void Finish(const TScriptedPeer& peer)
    {
        EXPECT_TRUE(peer.WaitDone());
        EXPECT_EQ(peer.Failures(), std::vector<std::string>{});
    }
};

}  // namespace Pop3Peer
