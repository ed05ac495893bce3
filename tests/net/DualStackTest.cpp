// IPv6 beside IPv4: listening on both families, connecting to a name's addresses in turn, and
// the addresses read back in their own family. Names come from tests/support/local-names.
#include "SocketTestKit.h"

#include <algorithm>

namespace {

// ::1 first, then 127.0.0.1.
const char* const DualStackName = "dual-stack.test";

class DualStackTest : public SocketTest {
protected:
    static std::unique_ptr<TProbeSocket> Socket(const String& addr, const String& port)
    {
        auto socket = std::make_unique<TProbeSocket>(nullptr);
        socket->SetMultiThreaded(true);
        socket->SetProto("tcp");
        socket->SetPort(port);
        socket->SetAddr(addr);
        return socket;
    }
    // A listener on addr, at a port the system picks.
    static std::unique_ptr<TProbeSocket> Listening(const String& addr)
    {
        auto socket = Socket(addr, "0");
        EXPECT_EQ(0, socket->Listen());
        return socket;
    }
    // A port where nothing listens, on either family.
    static String FreePort()
    {
        return Listening("::")->GetLocalPort();
    }
    // A plain socket listening on ::1 at port whose queue is full: a connection to it gets no
    // answer at all, as from a server that is down.
    SOCKET Unanswering(const String& port)
    {
        SOCKET s = socket(AF_INET6, SOCK_STREAM, 0);
        TSocketAddress at;
        EXPECT_TRUE(ParseIPv6Literal("::1", at));
        at.SetPort(htons(static_cast<u_short>(StrToInt(port))));
        EXPECT_EQ(0, bind(s, at.Get(), at.Length)) << WSAGetLastError();
        EXPECT_EQ(0, listen(s, 1));
        FRaw.push_back(s);
        for (int i = 0; i < 4; ++i) {
            SOCKET filler = socket(AF_INET6, SOCK_STREAM, 0);
            u_long nonBlocking = 1;
            ioctlsocket(filler, FIONBIO, &nonBlocking);
            connect(filler, at.Get(), at.Length);
            FRaw.push_back(filler);
        }
        return s;
    }
    void TearDown() override
    {
        for (SOCKET s : FRaw) closesocket(s);
        SocketTest::TearDown();
    }

    std::vector<SOCKET> FRaw;
};

// Takes each connection a listener announces.
struct TAcceptor {
    std::vector<SOCKET> Accepted;

    explicit TAcceptor(TCustomWSocket& listener)
    {
        listener.OnSessionAvailable = TSessionAvailable::Of<&TAcceptor::Available>(this);
    }
    void Available(TObject* sender, WORD) { Accepted.push_back(static_cast<TCustomWSocket*>(sender)->Accept()); }
    // The peer's address as the component that adopts the next connection reads it.
    std::string NextPeer()
    {
        if (!PumpUntil([&] { return !Accepted.empty(); })) return "nothing accepted";
        TProbeSocket server(nullptr);
        server.Dup(Accepted.front());
        Accepted.erase(Accepted.begin());
        return server.GetPeerName();
    }
};

}  // namespace

// "::" listens on both families, "::1" on IPv6 alone; each side reads the other's address in
// its own family.
TEST_F(DualStackTest, ListenersTakeTheClientsOfTheirFamilies)
{
    struct TCase {
        const char* listener;
        const char* client;
        const char* address;
    };
    const TCase cases[] = {
        {"::1", "::1", "::1"},
        {"::1", "ipv6-only.test", "::1"},
        {"::", "127.0.0.1", "127.0.0.1"},
        {"::", "::1", "::1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.client) + " to " + c.listener);
        auto listener = Listening(c.listener);
        TAcceptor acceptor(*listener);
        auto client = Socket(c.client, listener->GetLocalPort());
        client->Connect();
        ASSERT_TRUE(client->Wait(10, wsConnected));
        EXPECT_EQ(c.address, client->GetPeerName());
        EXPECT_EQ(c.address, acceptor.NextPeer());
    }
}

TEST_F(DualStackTest, ANameWhoseFirstAddressRefusesIsReachedThroughTheNext)
{
    auto listener = Listening("127.0.0.1");
    auto client = Socket(DualStackName, listener->GetLocalPort());
    EXPECT_EQ(2u, client->AddressCount());
    TEventLog log;
    log.Attach(*client);
    client->Connect();
    ASSERT_TRUE(client->Wait(10, wsConnected));
    EXPECT_EQ("127.0.0.1", client->GetPeerName());
    EXPECT_EQ("::1: Connection refused", client->ConnectFailures());
    // The refused attempt shows nowhere in the events: one connection, as with one address.
    ASSERT_GE(log.Events.size(), 4u);
    EXPECT_EQ((std::vector<std::string>{"ChangeState wsClosed wsOpened", "ChangeState wsOpened wsConnecting",
                                        "ChangeState wsConnecting wsConnected", "SessionConnected 0"}),
              std::vector<std::string>(log.Events.begin(), log.Events.begin() + 4));
    EXPECT_EQ(1, log.Count("SessionConnected 0"));
}

TEST_F(DualStackTest, ANameWhoseAddressesAllRefuseNamesEachOneOnce)
{
    auto client = Socket(DualStackName, FreePort());
    TEventLog log;
    log.Attach(*client);
    client->Connect();
    EXPECT_FALSE(client->Wait(10, wsConnected));
    EXPECT_EQ("::1: Connection refused; 127.0.0.1: Connection refused", client->ConnectFailures());
    EXPECT_EQ(1, log.Count("SessionConnected 10061"));
    EXPECT_EQ(wsClosed, client->State());
}

TEST_F(DualStackTest, AnAddressThatDoesNotAnswerGivesWayWithinItsShareOfTheTime)
{
    auto listener = Listening("127.0.0.1");
    Unanswering(listener->GetLocalPort());
    auto client = Socket(DualStackName, listener->GetLocalPort());
    client->SetConnectTimeout(2);
    client->Connect();
    ASSERT_TRUE(client->Wait(2, wsConnected)) << client->ConnectFailures();
    EXPECT_EQ("127.0.0.1", client->GetPeerName());
    EXPECT_EQ("::1: no answer in its share of the time", client->ConnectFailures());
}

TEST_F(DualStackTest, TheLastAddressStillTriedWhenTheWaitEndsCountsAsNotAnswering)
{
    String port = FreePort();
    auto client = Socket("::1", port);
    Unanswering(port);
    client->Connect();
    EXPECT_FALSE(client->Wait(1, wsConnected));
    EXPECT_EQ("::1: no answer", client->ConnectFailures());
}

TEST_F(DualStackTest, UdpRefusesANameWithoutAnIPv4AddressWithoutOpeningASocket)
{
    for (const char* name : {"::1", "ipv6-only.test"}) {
        SCOPED_TRACE(name);
        auto socket = Socket(name, "9");
        socket->SetProto("udp");
        EXPECT_EQ("Connect: UDP takes IPv4 addresses only", MessageOf([&] { socket->Connect(); }));
        EXPECT_EQ(INVALID_SOCKET, socket->Handle());
        EXPECT_EQ(wsClosed, socket->State());
    }
}

TEST_F(DualStackTest, UdpToANameWhoseIPv6AddressComesFirstTakesItsIPv4Address)
{
    auto sender = Socket(DualStackName, "9");  // WinSock is started from here on
    sender->SetProto("udp");
    SOCKET receiver = socket(AF_INET, SOCK_DGRAM, 0);
    FRaw.push_back(receiver);
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = inet_addr("127.0.0.1");
    ASSERT_EQ(0, bind(receiver, reinterpret_cast<sockaddr*>(&at), sizeof at));
    int length = sizeof at;
    getsockname(receiver, reinterpret_cast<sockaddr*>(&at), &length);
    DWORD patience = 5000;
    setsockopt(receiver, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&patience), sizeof patience);

    sender->SetPort(IntToStr(ntohs(at.sin_port)));
    sender->Connect();
    ASSERT_EQ(wsConnected, sender->State());
    EXPECT_EQ(8, sender->SendStr("datagram"));
    char got[64];
    const int n = recv(receiver, got, sizeof got, 0);
    EXPECT_EQ("datagram", std::string(got, std::max(n, 0)));
}
