// Proto, Port and Addr, Connect, and closing.
#include <functional>

#include "SocketTestKit.h"

using namespace PeerScript;

namespace {

std::string ReportOf(TCustomWSocket& socket, void (TCustomWSocket::*set)(const String&), const String& value)
{
    return MessageOf([&] { (socket.*set)(value); });
}

TEST_F(SocketTest, PortTakesALeadingNumberOrAServiceName)
{
    const struct {
        const char* text;
        int port;
    } cases[] = {{"110", 110}, {" 110", 110}, {"110x", 110}, {"pop3", 110}, {"65646", 110}};
    for (const auto& c : cases) {
        TProbeSocket socket(nullptr);
        socket.SetPort(c.text);
        EXPECT_EQ(c.port, socket.PortNumber()) << c.text;
        EXPECT_EQ(c.text, socket.Port());
    }
}

TEST_F(SocketTest, ProtoChoosesTheProtocolAndTheKindOfSocket)
{
    const struct {
        const char* text;
        int number;
        int type;
    } cases[] = {{"tcp", IPPROTO_TCP, SOCK_STREAM}, {"udp", IPPROTO_UDP, SOCK_DGRAM}, {"17", 17, SOCK_DGRAM},
                 {" 6 ", 6, SOCK_STREAM}};
    for (const auto& c : cases) {
        TProbeSocket socket(nullptr);
        socket.SetProto(c.text);
        EXPECT_EQ(c.number, socket.TransportNumber()) << c.text;
        EXPECT_EQ(c.type, socket.SocketType()) << c.text;
    }
}

TEST_F(SocketTest, ProtoNotFoundChangesNothingElse)
{
    TProbeSocket socket(nullptr);
    socket.SetProto("udp");
    socket.SetProto("not found");
    EXPECT_EQ("not found", socket.Proto());
    EXPECT_EQ(IPPROTO_UDP, socket.TransportNumber());
    EXPECT_EQ(SOCK_DGRAM, socket.SocketType());
}

TEST_F(SocketTest, NamesThatCannotBeConvertedAreReportedWithTheirText)
{
    auto port = [](const std::string& s) {
        return "Error 11004 in function SetPort: Cannot convert port '" + s + "'\r\nNo Data";
    };
    auto proto = [](const std::string& s) {
        return "Error 11004 in function SetProto: Cannot convert protocol '" + s + "'\r\nNo Data";
    };
    auto host = [](const std::string& s) { return "SetAddr: Cannot convert host address '" + s + "'"; };
    const std::string long32(32, 'p'), long257(257, '1');
    const struct {
        void (TCustomWSocket::*set)(const String&);
        std::string text;
        std::string message;
    } cases[] = {
        {&TCustomWSocket::SetPort, "no-such-service", port("no-such-service")},
        {&TCustomWSocket::SetPort, "", port("")},
        {&TCustomWSocket::SetPort, "  ", port("")},
        {&TCustomWSocket::SetPort, long32, port(long32)},
        {&TCustomWSocket::SetProto, "no-such-proto", proto("no-such-proto")},
        {&TCustomWSocket::SetProto, "", proto("")},
        {&TCustomWSocket::SetProto, "udp" + long32, proto("udp" + long32)},
        {&TCustomWSocket::SetAddr, "no-such-host.invalid", host("no-such-host.invalid")},
        {&TCustomWSocket::SetAddr, "", host("")},
        {&TCustomWSocket::SetAddr, long257, host(long257)},
    };
    for (const auto& c : cases) {
        TWSocket socket(nullptr);
        EXPECT_EQ(c.message, ReportOf(socket, c.set, c.text));
    }
}

TEST_F(SocketTest, AFailedConversionLeavesThePropertyUnassigned)
{
    TProbeSocket socket(nullptr);
    TEventLog log;
    log.Attach(socket);
    socket.SetAddr("127.0.0.1");
    socket.SetPort("no-such-service");
    socket.Connect();
    EXPECT_EQ((std::vector<std::string>{"Error", "Error"}), log.Events);
    socket.OnError = nullptr;
    EXPECT_EQ("Connect: No Port Specified", MessageOf([&] { socket.Connect(); }));
    EXPECT_EQ(wsClosed, socket.State());
}

TEST_F(SocketTest, AnUnknownHostRaisesEvenWithAnErrorHandler)
{
    TWSocket socket(nullptr);
    TEventLog log;
    log.Attach(socket);
    EXPECT_EQ("SetAddr: Cannot convert host address ' no-such-host.invalid '",
              ReportOf(socket, &TCustomWSocket::SetAddr, " no-such-host.invalid "));
    EXPECT_TRUE(log.Events.empty());
}

TEST_F(SocketTest, AddrTakesDottedAddressesAndHostNames)
{
    const struct {
        const char* text;
        u_long address;
    } cases[] = {{"127.0.0.1", inet_addr("127.0.0.1")}, {" 10.1.2.3 ", inet_addr("10.1.2.3")},
                 {"localhost", inet_addr("127.0.0.1")}, {"255.255.255.255", INADDR_NONE}};
    for (const auto& c : cases) {
        TProbeSocket socket(nullptr);
        socket.SetAddr(c.text);
        EXPECT_EQ(c.address, socket.Address()) << c.text;
    }
}

TEST_F(SocketTest, ADatagramSocketToTheBroadcastAddressMayBroadcast)
{
    TProbeSocket socket(nullptr);
    TEventLog log;
    log.Attach(socket);
    socket.SetProto("udp");
    socket.SetPort(std::to_string(UnusedLoopbackPort()));
    socket.SetAddr("255.255.255.255");
    socket.Connect();
    EXPECT_EQ((std::vector<std::string>{"ChangeState wsClosed wsOpened", "ChangeState wsOpened wsConnected",
                                        "SessionConnected 0"}),
              log.Events);
    int32_t broadcast = 0;
    int length = sizeof broadcast;
    getsockopt(socket.Handle(), SOL_SOCKET, SO_BROADCAST, reinterpret_cast<char*>(&broadcast), &length);
    EXPECT_NE(0, broadcast);
}

TEST_F(SocketTest, NothingChangesWhileConnected)
{
    TScriptedPeer peer({});
    auto socket = ConnectedTo(peer);
    const std::string port = socket->Port();
    const struct {
        void (TCustomWSocket::*set)(const String&);
        const char* message;
    } cases[] = {
        {&TCustomWSocket::SetAddr, "Cannot change Addr if not closed"},
        {&TCustomWSocket::SetPort, "Cannot change Port if not closed"},
        {&TCustomWSocket::SetProto, "Cannot change Proto if not closed"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.message, ReportOf(*socket, c.set, "17"));
    EXPECT_EQ("127.0.0.1", socket->Addr());
    EXPECT_EQ(port, socket->Port());
    EXPECT_EQ("tcp", socket->Proto());
    EXPECT_EQ(wsConnected, socket->State());
}

TEST_F(SocketTest, ASecondConnectReportsTheSocketInUse)
{
    TScriptedPeer peer({});
    auto socket = ConnectedTo(peer);
    EXPECT_EQ("Connect: Socket already in use", MessageOf([&] { socket->Connect(); }));
    EXPECT_EQ(wsConnected, socket->State());
}

TEST_F(SocketTest, AfterACloseEverythingIsAsNewAndPortAndAddrMustBeSetAgain)
{
    TScriptedPeer peer({});
    auto socket = SocketFor(peer);
    socket->SetFlushTimeout(5);
    socket->Connect();
    ASSERT_TRUE(socket->Wait(10, wsConnected));
    TEventLog log;
    log.Attach(*socket);
    socket->Close();
    EXPECT_EQ((std::vector<std::string>{"ChangeState wsConnected wsClosed", "SessionClosed 0"}), log.Events);
    EXPECT_EQ("tcp", socket->Proto());
    EXPECT_EQ(60, socket->FlushTimeout());
    EXPECT_EQ(peer.PortText(), socket->Port());
    socket->OnError = nullptr;
    EXPECT_EQ("Connect: No Port Specified", MessageOf([&] { socket->Connect(); }));
    socket->SetPort(peer.PortText());
    EXPECT_EQ("Connect: No IP Address Specified", MessageOf([&] { socket->Connect(); }));
}

// Whichever event tells a handler of the end, a connection it opens there is its to keep.
TEST_F(SocketTest, AHandlerThatConnectsAgainOnTheCloseKeepsItsNewConnection)
{
    for (bool onChangeState : {false, true}) {
        SCOPED_TRACE(onChangeState ? "OnChangeState" : "OnSessionClosed");
        TScriptedPeer first({});
        TScriptedPeer second({Expect("again")});
        auto socket = ConnectedTo(first);
        bool again = false;
        auto connectAgain = [&] {
            if (again) return;
            again = true;
            socket->SetPort(second.PortText());
            socket->SetAddr("127.0.0.1");
            socket->Connect();
        };
        std::function<void(TObject*, WORD)> closed = [&](TObject*, WORD) { connectAgain(); };
        std::function<void(TObject*, TSocketState, TSocketState)> changed = [&](TObject*, TSocketState,
                                                                               TSocketState to) {
            if (to == wsClosed) connectAgain();
        };
        if (onChangeState) socket->OnChangeState = TChangeState::Of(changed);
        else socket->OnSessionClosed = TSessionClosed::Of(closed);
        socket->Close();
        socket->OnChangeState = nullptr;
        socket->OnSessionClosed = nullptr;
        EXPECT_NE(INVALID_SOCKET, socket->Handle());
        ASSERT_TRUE(socket->Wait(5, wsConnected));
        socket->SendStr("again\r\n");
        ASSERT_TRUE(second.WaitDone());
        EXPECT_EQ(std::vector<std::string>{"again"}, second.Received());
    }
}

TEST_F(SocketTest, AbortAndCloseBothEndTheConnection)
{
    for (bool graceful : {true, false}) {
        TScriptedPeer peer({});
        auto socket = ConnectedTo(peer);
        if (graceful) socket->Close();
        else socket->Abort();
        EXPECT_EQ(wsClosed, socket->State());
        EXPECT_EQ(INVALID_SOCKET, socket->Handle());
        EXPECT_TRUE(peer.WaitDone());
    }
}

TEST_F(SocketTest, WaitUntilClosedTakesInDataUntilThePeerHasGone)
{
    TScriptedPeer peer({Send("abc"), Pause(200), Send("def"), Close()});
    auto socket = ConnectedTo(peer);
    std::string received;
    auto dataAvailable = [&](TObject*, WORD) {
        char buffer[16];
        int n = socket->ReceiveData(buffer, sizeof buffer);
        if (n > 0) received.append(buffer, n);
    };
    socket->OnDataAvailable = TDataAvailable::Of(dataAvailable);
    socket->WaitUntilClosed();
    EXPECT_EQ("abcdef", received);
    EXPECT_EQ(wsClosed, socket->State());
}

TEST_F(SocketTest, BytesThatOvertakeTheConnectNoticeWaitForIt)
{
    TScriptedPeer peer({Send("+OK hi\r\n"), Pause(500)});
    auto socket = SocketFor(peer);
    std::vector<std::string> seen;
    auto connected = [&](TObject*, WORD error) { seen.push_back("connected " + std::to_string(error)); };
    auto dataAvailable = [&](TObject*, WORD) {
        char buffer[16];
        const int n = socket->ReceiveData(buffer, sizeof buffer);
        if (n > 0) seen.push_back(std::string(buffer, n));
    };
    socket->OnSessionConnected = TSessionConnected::Of(connected);
    socket->OnDataAvailable = TDataAvailable::Of(dataAvailable);
    socket->Connect();
    // The platform's two notices, taken out of the queue once both are there and put back in
    // the order Wine sometimes delivers them under load.
    WORD events = 0;
    const DWORD start = GetTickCount();
    while ((events & (FD_CONNECT | FD_READ)) != (FD_CONNECT | FD_READ) && GetTickCount() - start < 5000) {
        MSG message;
        while (PeekMessageA(&message, socket->Window(), WM_SOCKET_EVENT, WM_SOCKET_EVENT, PM_REMOVE))
            events |= WSAGETSELECTEVENT(message.lParam);
        Sleep(10);
    }
    ASSERT_EQ(FD_CONNECT | FD_READ, events & (FD_CONNECT | FD_READ));
    socket->Post(socket->Handle(), FD_READ);
    socket->Post(socket->Handle(), FD_CONNECT);
    EXPECT_TRUE(PumpUntil([&] { return seen.size() >= 2; }, 5000));
    EXPECT_EQ((std::vector<std::string>{"connected 0", "+OK hi\r\n"}), seen);
}

}  // namespace
