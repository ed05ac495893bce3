// Reading lines and raw bytes, waiting with the component's own loop and with a wait control.
#include "SocketTestKit.h"

#include "wait/Wait.h"

using namespace PeerScript;

namespace {

class LineReaderTest : public SocketTest, public ::testing::WithParamInterface<bool> {
protected:
    bool MultiThreaded() const { return GetParam(); }

    std::unique_ptr<TProbeSocket> Reader(const TScriptedPeer& peer)
    {
        auto socket = ConnectedTo(peer);
        if (!MultiThreaded()) {
            socket->SetMultiThreaded(false);
            socket->SetWaitCtrl(&FWait);
        }
        socket->OnLineTooLong = TNotifyEvent::Of<&LineReaderTest::LineTooLong>(this);
        socket->OnSessionClosed = TSessionClosed::Of<&LineReaderTest::SessionClosed>(this);
        return socket;
    }
    static std::string ReadLine(TCustomWSocket& socket, int timeout = 10)
    {
        String line;
        socket.ReadLine(timeout, line);
        return line;
    }
    // Lets every byte the peer sent arrive, so that they are read as they arrived together.
    static void AwaitBytes(TCustomWSocket& socket, int count)
    {
        ASSERT_TRUE(PumpUntil([&] { return socket.RcvdCount() == count; }));
    }

    TWait FWait{nullptr};
    int TooLongCalls = 0;
    int ClosedCalls = 0;

private:
    void LineTooLong(TObject*) { ++TooLongCalls; }
    void SessionClosed(TObject*, WORD) { ++ClosedCalls; }
};

INSTANTIATE_TEST_SUITE_P(, LineReaderTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "MultiThreaded" : "WaitControl"; });

TEST_P(LineReaderTest, FollowsTheLineRules)
{
    const std::string x300(300, 'x'), y254(254, 'y');
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
        int tooLong;
    } cases[] = {
        {"CR LF", "+OK\r\n", {"+OK"}, 0},
        {"a CR in the middle is dropped", "a\rb\n", {"ab"}, 0},
        {"a lone LF is an empty line", "\n", {""}, 0},
        {"a lone CR never ends a line", "a\rb\rc\r\n", {"abc"}, 0},
        {"300 characters", x300 + "\r\n", {x300.substr(0, 254), x300.substr(254)}, 1},
        {"254 characters", y254 + "\r\n", {y254, ""}, 1},
        {"two lines together", "+OK\r\n-ERR\r\n", {"+OK", "-ERR"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedPeer peer({Send(c.bytes)});
        auto socket = Reader(peer);
        AwaitBytes(*socket, static_cast<int>(c.bytes.size()));
        TooLongCalls = 0;
        std::vector<std::string> lines;
        for (size_t i = 0; i < c.lines.size(); ++i) lines.push_back(ReadLine(*socket));
        EXPECT_EQ(c.lines, lines);
        EXPECT_EQ(c.tooLong, TooLongCalls);
        EXPECT_EQ(static_cast<int>(c.bytes.size()), socket->ReadCount());
        EXPECT_EQ(0, socket->RcvdCount());
    }
}

TEST_P(LineReaderTest, ARawLineIsGivenAsItCame)
{
    const std::string x300(300, 'x'), long600k(600000, 'q');
    const int limit = TCustomWSocket::MaxRawLineLength;
    const std::string overLimit(limit + 5, 'z');
    struct Line {
        std::string text;
        bool whole;
    };
    const struct {
        const char* name;
        std::string bytes;
        std::vector<Line> lines;
        int tooLong;
    } cases[] = {
        {"CR LF kept", "+OK\r\n", {{"+OK\r\n", true}}, 0},
        {"bare CR bytes kept, also before CR LF", "a\rb\r\r\n", {{"a\rb\r\r\n", true}}, 0},
        {"a lone LF ends a line", "x\ny\r\n", {{"x\n", true}, {"y\r\n", true}}, 0},
        {"8-bit bytes and NUL", std::string("\xe9\xff\0.\r\n", 6), {{std::string("\xe9\xff\0.\r\n", 6), true}}, 0},
        {"300 characters, never cut", x300 + "\r\n", {{x300 + "\r\n", true}}, 0},
        {"longer than one receive", long600k + "\r\nnext\r\n", {{long600k + "\r\n", true}, {"next\r\n", true}}, 0},
        {"exactly the limit with its LF", std::string(limit - 1, 'w') + "\n", {{std::string(limit - 1, 'w') + "\n", true}}, 0},
        {"over the limit: cut there, the rest next", overLimit + "\r\n",
         {{overLimit.substr(0, limit), false}, {"zzzzz\r\n", true}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedPeer peer({Send(c.bytes)});
        auto socket = Reader(peer);
        TooLongCalls = 0;
        for (const Line& expected : c.lines) {
            String line;
            EXPECT_EQ(expected.whole, socket->ReadRawLine(10, line));
            EXPECT_TRUE(line == expected.text) << line.size() << " octets, not " << expected.text.size();
        }
        EXPECT_EQ(c.tooLong, TooLongCalls);
        EXPECT_EQ(static_cast<int>(c.bytes.size()), socket->ReadCount());
    }
}

TEST_P(LineReaderTest, RawAndCookedLinesShareOneStream)
{
    const std::string bytes = "+OK 2 octets\r\n..a\rb\r\n.\r\n-ERR\r\n";
    TScriptedPeer peer({Send(bytes)});
    auto socket = Reader(peer);
    AwaitBytes(*socket, static_cast<int>(bytes.size()));
    EXPECT_EQ("+OK 2 octets", ReadLine(*socket));
    String line;
    EXPECT_TRUE(socket->ReadRawLine(10, line));
    EXPECT_EQ("..a\rb\r\n", line);
    EXPECT_TRUE(socket->ReadRawLine(10, line));
    EXPECT_EQ(".\r\n", line);
    EXPECT_EQ("-ERR", ReadLine(*socket));
}

TEST_P(LineReaderTest, ARawLineEndedByTheTimeOrTheConnectionIsNotWhole)
{
    TScriptedPeer peer({Send("+O"), Expect("go"), Send("K\r\npart"), Close()});
    auto socket = Reader(peer);
    AwaitBytes(*socket, 2);
    String line;
    EXPECT_FALSE(socket->ReadRawLine(1, line));
    EXPECT_EQ("+O", line);
    socket->SendStr("go\r\n");
    // The line given up on goes on at the next read.
    EXPECT_TRUE(socket->ReadRawLine(10, line));
    EXPECT_EQ("+OK\r\n", line);
    EXPECT_FALSE(socket->ReadRawLine(10, line));
    EXPECT_EQ("part", line);
    EXPECT_EQ(wsClosed, socket->State());
}

TEST_P(LineReaderTest, BytesAfterALineWaitForWhoeverReadsNext)
{
    TScriptedPeer peer({Send("+OK\r\n-ERR\r\nrest")});
    auto socket = Reader(peer);
    AwaitBytes(*socket, 15);
    EXPECT_EQ("+OK", ReadLine(*socket));
    EXPECT_EQ(10, socket->RcvdCount());
    EXPECT_EQ("-ERR", ReadLine(*socket));
    char buffer[16];
    ASSERT_EQ(4, socket->ReceiveData(buffer, sizeof buffer));
    EXPECT_EQ("rest", std::string(buffer, 4));
    EXPECT_EQ(15, socket->ReadCount());
}

TEST_P(LineReaderTest, AnOnDataAvailableHandlerIsToldOfBytesLeftAfterALine)
{
    TScriptedPeer peer({Send("+OK\r\nrest")});
    auto socket = Reader(peer);
    AwaitBytes(*socket, 9);
    EXPECT_EQ("+OK", ReadLine(*socket));
    std::string received;
    auto dataAvailable = [&](TObject*, WORD) {
        char buffer[16];
        int n = socket->ReceiveData(buffer, sizeof buffer);
        if (n > 0) received.append(buffer, n);
    };
    socket->OnDataAvailable = TDataAvailable::Of(dataAvailable);
    EXPECT_TRUE(PumpUntil([&] { return received == "rest"; }));
}

TEST_P(LineReaderTest, AHandlerHearsOfBytesLeftAfterALineByAPostedNotification)
{
    TScriptedPeer peer({Send("+OK\r\nrest")});
    auto socket = Reader(peer);
    AwaitBytes(*socket, 9);
    std::vector<std::string> heard;
    auto dataAvailable = [&](TObject*, WORD) {
        char buffer[16];
        if (socket->ReceiveData(buffer, sizeof buffer) > 0) heard.push_back(std::string(buffer, 4));
    };
    socket->OnDataAvailable = TDataAvailable::Of(dataAvailable);
    EXPECT_EQ("+OK", ReadLine(*socket));
    // Posted after the line was read, so the notice the platform would have posted comes first.
    auto marker = [&](MSG& msg, bool& handled) {
        if (msg.message != WM_APP) return;
        heard.push_back("marker");
        handled = true;
    };
    Application->OnMessage = TMessageEvent::Of(marker);
    PostThreadMessageA(GetCurrentThreadId(), WM_APP, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return heard.size() == 2; }));
    Application->OnMessage = nullptr;
    EXPECT_EQ((std::vector<std::string>{"rest", "marker"}), heard);
}

TEST_P(LineReaderTest, ALineCutByTheTimeLimitIsFinishedForTheNextReadLine)
{
    for (bool whileNobodyReads : {false, true}) {
        SCOPED_TRACE(whileNobodyReads ? "the rest comes while nobody reads" : "the rest comes during ReadLine");
        TScriptedPeer peer({Send("+O"), Expect("go"), Send("K\r\nnext\r\n")});
        auto socket = Reader(peer);
        AwaitBytes(*socket, 2);
        EXPECT_EQ("+O", ReadLine(*socket, 1));
        socket->SendStr("go\r\n");
        if (whileNobodyReads) {
            ASSERT_TRUE(PumpUntil([&] { return socket->RcvdCount() == 6; }));
        }
        EXPECT_EQ("+OK", ReadLine(*socket));
        EXPECT_EQ(5, socket->ReadCount());
        EXPECT_EQ("next", ReadLine(*socket));
    }
}

TEST_P(LineReaderTest, APeerThatEndsTheConnectionEndsTheWaitWithWhatArrived)
{
    for (const TStep& end : {Close(), Reset()}) {
        SCOPED_TRACE(end.Kind == TStep::kClose ? "close" : "reset");
        TScriptedPeer peer({Send("+O"), Pause(300), end});
        auto socket = Reader(peer);
        ClosedCalls = 0;
        EXPECT_EQ("+O", ReadLine(*socket, 60));
        EXPECT_EQ(wsClosed, socket->State());
        EXPECT_EQ(1, ClosedCalls);
        if (!MultiThreaded()) {
            EXPECT_EQ(mrOk, FWait.ModalResult());  // stopped, not timed out
        }
    }
}

// The events of an end that ReadLine finds are those of an end that comes while nobody reads.
TEST_P(LineReaderTest, APeerThatEndsTheConnectionDuringReadLineIsReportedAsWhenIdle)
{
    for (const TStep& end : {Close(), Reset()}) {
        const bool reset = end.Kind == TStep::kReset;
        SCOPED_TRACE(reset ? "reset" : "close");
        TScriptedPeer idlePeer({Pause(300), end});
        auto idle = Reader(idlePeer);
        TEventLog idleLog;
        idleLog.Attach(*idle);
        ASSERT_TRUE(PumpUntil([&] { return idle->State() == wsClosed; }));

        TScriptedPeer readPeer({Send("+O"), Pause(300), end});
        auto reading = Reader(readPeer);
        TEventLog readLog;
        readLog.Attach(*reading);
        EXPECT_EQ("+O", ReadLine(*reading, 60));
        EXPECT_EQ(wsClosed, reading->State());
        // Wine 8 hands a reset to an idle socket as a graceful close (error 0); Windows as 10054.
        ASSERT_EQ(2u, idleLog.Events.size());
        EXPECT_TRUE(idleLog.Events[0] == "SessionClosed 0" || (reset && idleLog.Events[0] == "SessionClosed 10054"))
            << idleLog.Events[0];
        EXPECT_EQ("ChangeState wsConnected wsClosed", idleLog.Events[1]);
        EXPECT_EQ(idleLog.Events, readLog.Events);
    }
}

TEST_P(LineReaderTest, LinesThatArrivedBeforeAGracefulCloseAreAllRead)
{
    TScriptedPeer peer({Send("L1\r\nL2\r\nL3\r\n"), Close()});
    auto socket = Reader(peer);
    AwaitBytes(*socket, 12);
    EXPECT_EQ("L1", ReadLine(*socket));
    // The platform reports the close once the socket is empty; the component holds it back
    // while its own buffer still has lines.
    ASSERT_TRUE(PumpUntil([&] { return socket->CloseHeld(); }));
    EXPECT_EQ(wsConnected, socket->State());
    EXPECT_EQ("L2", ReadLine(*socket));
    EXPECT_EQ("L3", ReadLine(*socket));
    EXPECT_TRUE(PumpUntil([&] { return socket->State() == wsClosed; }));
    EXPECT_EQ(1, ClosedCalls);
}

TEST_P(LineReaderTest, DatagramsAreReadWholeAndTheirLinesTakenInOrder)
{
    TProbeSocket reader(nullptr);
    reader.SetMultiThreaded(MultiThreaded());
    reader.SetWaitCtrl(&FWait);
    reader.SetProto("udp");
    reader.SetPort(std::to_string(UnusedLoopbackPort()));  // where it would send to; it sends nothing
    reader.SetAddr("127.0.0.1");
    reader.Connect();
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = inet_addr("127.0.0.1");
    to.sin_port = htons(static_cast<u_short>(std::stoi(reader.GetLocalPort())));
    SOCKET sender = socket(AF_INET, SOCK_DGRAM, 0);
    for (const std::string datagram : {"first\r\nsecond\r\n", "third\r\n"})
        sendto(sender, datagram.data(), static_cast<int>(datagram.size()), 0, reinterpret_cast<sockaddr*>(&to),
               sizeof to);
    closesocket(sender);
    EXPECT_EQ("first", ReadLine(reader));
    EXPECT_EQ("second", ReadLine(reader));
    EXPECT_EQ("third", ReadLine(reader));
}

TEST_P(LineReaderTest, ALineLongerThanOneReceiveIsCollectedWhole)
{
    // Lines of up to 253 characters in 600 KB, so that lines straddle the receive buffer's edge.
    std::string bytes;
    std::vector<std::string> lines;
    for (int i = 0; bytes.size() < 600000; ++i) {
        lines.push_back(std::string(1 + i * 37 % 253, static_cast<char>('a' + i % 26)));
        bytes += lines.back() + "\r\n";
    }
    TScriptedPeer peer({Send(bytes)});
    auto socket = Reader(peer);
    for (size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(lines[i], ReadLine(*socket)) << i;
    EXPECT_EQ(static_cast<int>(bytes.size()), socket->ReadCount());
}

}  // namespace
