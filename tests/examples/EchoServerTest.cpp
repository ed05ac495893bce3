// The echo server example: clients talking at once each get their own lines back, and a client
// that resets its connection leaves the server serving the others.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "EchoServer.h"
#include "classlib/Application.h"
#include "support/PumpUntil.h"

namespace {

// A plain blocking client in a thread of its own, so that the server keeps running on the
// test's thread meanwhile.
class TClient {
public:
    explicit TClient(u_short port, const char* address = "127.0.0.1")
    {
        TSocketAddress to;
        std::vector<TSocketAddress> found;
        if (ResolveAddresses(address, found) == 0) to = found.front();
        to.SetPort(htons(port));
        FSocket = socket(to.Family(), SOCK_STREAM, 0);
        DWORD limit = 10000;
        setsockopt(FSocket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
        FConnected = connect(FSocket, to.Get(), to.Length) == 0;
    }
    ~TClient()
    {
        if (FSocket != INVALID_SOCKET) closesocket(FSocket);
    }

    bool Connected() const { return FConnected; }
    // Sends each piece in turn and returns every byte that came back, once `expected` bytes
    // have come or the connection has ended.
    std::future<std::string> Converse(std::vector<std::string> pieces, size_t expected)
    {
        return std::async(std::launch::async, [this, pieces, expected] {
            for (const auto& piece : pieces) {
                send(FSocket, piece.data(), static_cast<int>(piece.size()), 0);
                Sleep(20);
            }
            std::string received;
            char buffer[256];
            while (received.size() < expected) {
                int n = recv(FSocket, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                received.append(buffer, n);
            }
            return received;
        });
    }
    // Ends the connection abortively: the server sees a reset.
    void Reset()
    {
        linger abortive = {1, 0};
        setsockopt(FSocket, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abortive), sizeof abortive);
        closesocket(FSocket);
        FSocket = INVALID_SOCKET;
    }

private:
    SOCKET FSocket = INVALID_SOCKET;
    bool FConnected = false;
};

// The reply of a conversation, handling the server's messages until it is complete.
std::string Reply(std::future<std::string>& conversation)
{
    EXPECT_TRUE(PumpUntil([&] { return conversation.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000));
    return conversation.get();
}

class EchoServerTest : public ::testing::Test {
protected:
    void SetUp() override { Application->OnException = TExceptionEvent::Of<&EchoServerTest::Unhandled>(this); }
    void TearDown() override
    {
        Application->OnException = nullptr;
        EXPECT_TRUE(Unexpected.empty()) << Unexpected.front();
    }

    TEchoServer FServer{"0"};
    u_short FPort = static_cast<u_short>(StrToInt(FServer.LocalPort()));
    std::vector<std::string> Unexpected;

private:
    void Unhandled(TObject*, const Exception& e) { Unexpected.push_back(e.Message()); }
};

}  // namespace

// One over IPv4, one over IPv6: the server listens on both.
TEST_F(EchoServerTest, TwoClientsAtOnceEachGetTheirOwnLinesBack)
{
    TClient first(FPort);
    TClient second(FPort, "::1");
    ASSERT_TRUE(first.Connected());
    ASSERT_TRUE(second.Connected());
    auto one = first.Converse({"alpha\r\n", "be", "ta\r\ngam", "ma\r\n"}, 20);
    auto two = second.Converse({"one\r\ntwo\r\n", "three\n"}, 16);
    EXPECT_EQ("alpha\r\nbeta\r\ngamma\r\n", Reply(one));
    EXPECT_EQ("one\r\ntwo\r\nthree\n", Reply(two));
    EXPECT_EQ(2, FServer.ClientCount());
}

TEST_F(EchoServerTest, AClientThatResetsLeavesTheServerServingTheOthers)
{
    TClient steady(FPort);
    auto before = steady.Converse({"before\r\n"}, 8);
    EXPECT_EQ("before\r\n", Reply(before));

    TClient rude(FPort);
    auto started = rude.Converse({"half a li"}, 0);
    Reply(started);
    ASSERT_TRUE(PumpUntil([&] { return FServer.ClientCount() == 2; }));
    rude.Reset();
    ASSERT_TRUE(PumpUntil([&] { return FServer.ClientCount() == 1; }));

    auto after = steady.Converse({"after\r\n"}, 7);
    EXPECT_EQ("after\r\n", Reply(after));
    TClient late(FPort);
    auto fresh = late.Converse({"new\r\n"}, 5);
    EXPECT_EQ("new\r\n", Reply(fresh));
}
