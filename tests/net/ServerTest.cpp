// The server side: listening, taking a connection and adopting its handle; the address queries
// and the time values.
#include "SocketTestKit.h"

namespace {

class ServerTest : public SocketTest {
protected:
    // A component set up to listen on every local address at a port the system picks.
    static std::unique_ptr<TProbeSocket> Listener(const String& proto = "tcp")
    {
        auto socket = std::make_unique<TProbeSocket>(nullptr);
        socket->SetMultiThreaded(true);
        socket->SetProto(proto);
        socket->SetPort("0");
        socket->SetAddr("0.0.0.0");
        return socket;
    }
    static u_short PortOf(TCustomWSocket& socket) { return static_cast<u_short>(StrToInt(socket.GetLocalPort())); }

    // A plain blocking client, connected to the loopback address at `port` (the listener's
    // backlog takes the connection before anybody accepts it).
    SOCKET Client(u_short port)
    {
        SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = inet_addr("127.0.0.1");
        to.sin_port = htons(port);
        EXPECT_EQ(0, connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to)) << WSAGetLastError();
        FClients.push_back(s);
        return s;
    }
    static u_short LocalPortOf(SOCKET s)
    {
        sockaddr_in local = {};
        int length = sizeof local;
        getsockname(s, reinterpret_cast<sockaddr*>(&local), &length);
        return ntohs(local.sin_port);
    }

    void TearDown() override
    {
        for (SOCKET s : FClients) closesocket(s);
        SocketTest::TearDown();
    }

    std::vector<SOCKET> FClients;
};

// The OnSessionAvailable calls of a listener.
struct TAvailableLog {
    std::vector<std::string> Events;

    explicit TAvailableLog(TCustomWSocket& listener)
    {
        listener.OnSessionAvailable = TSessionAvailable::Of<&TAvailableLog::Available>(this);
    }
    void Available(TObject*, WORD error) { Events.push_back("SessionAvailable " + std::to_string(error)); }
};

}  // namespace

TEST_F(ServerTest, ListenOnTheAnyAddressBindsListensAndTellsItsPort)
{
    TEventLog log;
    auto listener = Listener();
    log.Attach(*listener);
    EXPECT_EQ(0, listener->Listen());
    EXPECT_EQ((std::vector<std::string>{"ChangeState wsClosed wsBound", "ChangeState wsBound wsListening"}),
              log.Events);
    String port = listener->GetLocalPort();
    EXPECT_EQ(IntToStr(StrToInt(port)), port);
    EXPECT_NE("0", port);

    TAvailableLog available(*listener);
    Client(PortOf(*listener));
    ASSERT_TRUE(PumpUntil([&] { return !available.Events.empty(); }));
    EXPECT_EQ(std::vector<std::string>{"SessionAvailable 0"}, available.Events);
}

TEST_F(ServerTest, ListenOnAPortInUseReportsTheBindAndStaysClosed)
{
    TEventLog log;
    auto first = Listener();
    ASSERT_EQ(0, first->Listen());
    auto second = Listener();
    second->SetPort(first->GetLocalPort());
    EXPECT_EQ("Error 10048 in function Bind\r\nAddress already in use", MessageOf([&] { second->Listen(); }));
    EXPECT_EQ(wsClosed, second->State());
    EXPECT_EQ(INVALID_SOCKET, second->Handle());

    log.Attach(*second);
    EXPECT_EQ(-1, second->Listen());
    EXPECT_EQ(std::vector<std::string>{"Error"}, log.Events);
    EXPECT_EQ(wsClosed, second->State());
    EXPECT_EQ(INVALID_SOCKET, second->Handle());
}

TEST_F(ServerTest, ListenChecksPortThenProtocolThenAddress)
{
    const struct {
        bool port, proto, addr;
        const char* message;
    } cases[] = {
        {false, false, false, "Error 10022 in function listen: port not assigned\r\nInvalid argument"},
        {true, false, false, "Error 10022 in function listen: protocol not assigned\r\nInvalid argument"},
        {true, true, false, "Error 10022 in function listen: address not assigned\r\nInvalid argument"},
    };
    for (const auto& c : cases) {
        TProbeSocket socket(nullptr);
        if (c.port) socket.SetPort("0");
        if (!c.proto) MessageOf([&] { socket.SetProto("no such protocol"); });
        if (c.addr) socket.SetAddr("0.0.0.0");
        EXPECT_EQ(c.message, MessageOf([&] { socket.Listen(); }));
        TEventLog log;
        log.Attach(socket);
        EXPECT_EQ(-1, socket.Listen());
        EXPECT_EQ(std::vector<std::string>{"Error"}, log.Events);
        EXPECT_EQ(wsClosed, socket.State());
    }
}

TEST_F(ServerTest, ListenOnAComponentThatHoldsASocketIsRefusedAndKeepsIt)
{
    TScriptedPeer peer({PeerScript::Expect("still here")});
    auto socket = ConnectedTo(peer);
    const SOCKET held = socket->Handle();
    EXPECT_EQ("Error 10022 in function listen: socket already in use\r\nInvalid argument",
              MessageOf([&] { socket->Listen(); }));
    EXPECT_EQ(held, socket->Handle());
    EXPECT_EQ(wsConnected, socket->State());
    socket->SendStr("still here\r\n");
    ASSERT_TRUE(peer.WaitDone());
    EXPECT_TRUE(peer.Failures().empty());
}

TEST_F(ServerTest, ADatagramListenerIsConnectedBeforeItsNotificationsAreArmed)
{
    TEventLog log;
    auto listener = Listener("udp");
    log.Attach(*listener);
    EXPECT_EQ(0, listener->Listen());
    EXPECT_EQ((std::vector<std::string>{"ChangeState wsClosed wsBound", "ChangeState wsBound wsListening",
                                        "ChangeState wsListening wsConnected", "SessionConnected 0"}),
              log.Events);
    EXPECT_NE("error", listener->GetLocalPort());
}

TEST_F(ServerTest, AnAcceptedConnectionIsAdoptedByAnotherComponentThatTalksAsAClient)
{
    auto listener = Listener();
    ASSERT_EQ(0, listener->Listen());
    TAvailableLog available(*listener);
    SOCKET client = Client(PortOf(*listener));
    ASSERT_TRUE(PumpUntil([&] { return !available.Events.empty(); }));

    SOCKET accepted = listener->Accept();
    ASSERT_NE(INVALID_SOCKET, accepted);
    EXPECT_EQ(wsListening, listener->State());
    EXPECT_EQ(inet_addr("127.0.0.1"), listener->Address());
    EXPECT_EQ(LocalPortOf(client), listener->PortNumber());

    TEventLog log;
    TProbeSocket server(nullptr);
    server.SetMultiThreaded(true);
    log.Attach(server);
    server.Dup(accepted);
    EXPECT_EQ(std::vector<std::string>{"ChangeState wsClosed wsConnected"}, log.Events);
    EXPECT_EQ("127.0.0.1", server.GetPeerName());
    EXPECT_EQ(listener->GetLocalPort(), server.GetLocalPort());
    sockaddr_in peer = {};
    EXPECT_EQ(0, server.GetPeerSockAddr(peer, sizeof peer));
    EXPECT_EQ(LocalPortOf(client), ntohs(peer.sin_port));

    send(client, "hello\r\n", 7, 0);
    String line;
    server.ReadLine(10, line);
    EXPECT_EQ("hello", line);
    EXPECT_EQ(7, server.SendStr("there\r\n"));
    char reply[16] = {};
    int got = 0;
    while (got < 7) {
        int n = recv(client, reply + got, sizeof reply - got, 0);
        ASSERT_GT(n, 0);
        got += n;
    }
    EXPECT_STREQ("there\r\n", reply);
}

TEST_F(ServerTest, DupClosesTheOldHandleQuietlyAndKeepsTheSettings)
{
    TEventLog log;
    auto listener = Listener();
    ASSERT_EQ(0, listener->Listen());
    u_short port = PortOf(*listener);
    Client(port);
    log.Attach(*listener);
    listener->OnSessionClosed = TSessionClosed::Of<&TEventLog::SessionClosed>(&log);
    SOCKET accepted = listener->Accept();
    listener->Dup(accepted);
    EXPECT_EQ((std::vector<std::string>{"ChangeState wsListening wsClosed", "ChangeState wsClosed wsConnected"}),
              log.Events);
    EXPECT_EQ(accepted, listener->Handle());
    EXPECT_EQ("0", listener->Port());
    // The listening handle is gone: nobody takes a new connection on its port.
    SOCKET late = socket(AF_INET, SOCK_STREAM, 0);
    FClients.push_back(late);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = inet_addr("127.0.0.1");
    to.sin_port = htons(port);
    EXPECT_NE(0, connect(late, reinterpret_cast<sockaddr*>(&to), sizeof to));
}

TEST_F(ServerTest, AcceptAndDupRefuseWhatTheyCannotUse)
{
    TProbeSocket socket(nullptr);
    EXPECT_EQ("Error 10022 in function not a listening socket\r\nInvalid argument",
              MessageOf([&] { socket.Accept(); }));
    EXPECT_EQ("Error 10022 in function Dup\r\nInvalid argument", MessageOf([&] { socket.Dup(0); }));
    TEventLog log;
    log.Attach(socket);
    EXPECT_EQ(INVALID_SOCKET, socket.Accept());
    socket.Dup(0);
    socket.Dup(INVALID_SOCKET);
    EXPECT_EQ((std::vector<std::string>{"Error", "Error", "Error"}), log.Events);
    EXPECT_EQ(wsClosed, socket.State());
}

TEST_F(ServerTest, AddressQueriesOnAComponentWithoutAConnection)
{
    TProbeSocket socket(nullptr);
    TEventLog log;
    log.Attach(socket);
    EXPECT_EQ("error", socket.GetPeerName());
    EXPECT_EQ("error", socket.GetLocalPort());
    sockaddr_in name = {};
    EXPECT_EQ(-1, socket.GetPeerSockAddr(name, sizeof name));
    int length = sizeof name;
    EXPECT_EQ(SOCKET_ERROR, socket.GetLocalSockAddr(name, length));
    EXPECT_TRUE(log.Events.empty());
}

TEST_F(ServerTest, GetLocalSockAddrGivesTheBoundAddress)
{
    auto listener = Listener();
    ASSERT_EQ(0, listener->Listen());
    sockaddr_in name = {};
    int length = sizeof name;
    EXPECT_EQ(0, listener->GetLocalSockAddr(name, length));
    EXPECT_EQ(AF_INET, name.sin_family);
    EXPECT_EQ(INADDR_ANY, name.sin_addr.s_addr);
    EXPECT_EQ(PortOf(*listener), ntohs(name.sin_port));
}

TEST_F(ServerTest, TimeValues)
{
    TWSocket socket(nullptr);
    const struct {
        timeval t;
        bool set;
    } cases[] = {{{0, 0}, false}, {{1, 0}, true}, {{0, 1}, true}, {{-1, -1}, true}};
    for (auto c : cases) {
        EXPECT_EQ(c.set, socket.TimevalIsSet(c.t)) << c.t.tv_sec << " " << c.t.tv_usec;
        timeval same = c.t;
        timeval other = {c.t.tv_sec, c.t.tv_usec + 1};
        EXPECT_TRUE(socket.TimevalCompare(c.t, same, true));
        EXPECT_FALSE(socket.TimevalCompare(c.t, same, false));
        EXPECT_FALSE(socket.TimevalCompare(c.t, other, true));
        EXPECT_TRUE(socket.TimevalCompare(c.t, other, false));
        socket.TimevalClear(c.t);
        EXPECT_FALSE(socket.TimevalIsSet(c.t));
    }
}
