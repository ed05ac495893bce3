// The send queue: its blocks, Send and SendStr, OnDataSent and FlushSend.
#include "SocketTestKit.h"

#include "classlib/Button.h"
#include "classlib/Forms.h"
#include "classlib/Timer.h"
#include "support/Keyboard.h"
#include "wait/Wait.h"

using namespace PeerScript;

namespace {

// Bytes that show where they stand: a lost, doubled or reordered block changes them.
std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

TEST(Buffer, AppendsAtTheBackAndIsSentFromTheFront)
{
    TBuffer block(10);
    EXPECT_EQ(6, block.Append("abcdef", 6));
    EXPECT_EQ(4, block.Append("ghijkl", 6));
    EXPECT_EQ(0, block.Append("x", 1));
    int len;
    const char* data = block.PeekData(len);
    EXPECT_EQ("abcdefghij", std::string(data, len));
    EXPECT_EQ(3, block.Consume(3));
    data = block.PeekData(len);
    EXPECT_EQ("defghij", std::string(data, len));
    // Room at the front of a partly sent block is not used again before it is drained.
    EXPECT_EQ(0, block.Append("x", 1));
    EXPECT_EQ(7, block.Consume(100));
    EXPECT_EQ(nullptr, block.PeekData(len));
    EXPECT_EQ(0, len);
    EXPECT_EQ(0, block.Consume(1));
    EXPECT_EQ(10, block.Append("0123456789", 10));
    EXPECT_EQ(1514, TBuffer(0).Append(Pattern(2000).data(), 2000));
}

TEST_F(SocketTest, QueuedBytesFillTheLastBlockThenNewBlocksOf1514)
{
    TProbeSocket socket(nullptr);
    socket.Queue(Pattern(4000));
    EXPECT_EQ((std::vector<int>{1514, 1514, 972}), socket.Blocks());
    socket.Queue(Pattern(1000));
    EXPECT_EQ((std::vector<int>{1514, 1514, 1514, 458}), socket.Blocks());
}

TEST_F(SocketTest, SendStrPutsTheTextOnTheWireAsItIs)
{
    TScriptedPeer peer({Receive(12)});
    auto socket = ConnectedTo(peer);
    EXPECT_EQ(7, socket->SendStr("USER x\n"));
    EXPECT_EQ(5, socket->SendStr("QUIT\r"));
    EXPECT_EQ(0, socket->SendStr(""));
    ASSERT_TRUE(peer.WaitDone());
    EXPECT_EQ("USER x\nQUIT\r", peer.ReceivedBytes());
}

TEST_F(SocketTest, OnDataSentComesFromTheMessageLoopNeverFromInsideSend)
{
    TScriptedPeer peer({Receive(5)});
    auto socket = ConnectedTo(peer);
    bool inSend = false;
    std::vector<std::string> sent;
    auto dataSent = [&](TObject*, WORD error) {
        sent.push_back((inSend ? "inside Send " : "") + std::to_string(error));
    };
    socket->OnDataSent = TDataSent::Of(dataSent);
    inSend = true;
    EXPECT_EQ(5, socket->SendStr("hello"));
    inSend = false;
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(PumpUntil([&] { return !sent.empty(); }));
    EXPECT_EQ(std::vector<std::string>{"0"}, sent);
}

TEST_F(SocketTest, EachSendThatEmptiesTheQueueHasAnOnDataSentOfItsOwn)
{
    TScriptedPeer peer({Receive(5)});
    auto socket = ConnectedTo(peer);
    int dataSent = 0;
    auto onDataSent = [&](TObject*, WORD) { ++dataSent; };
    socket->OnDataSent = TDataSent::Of(onDataSent);
    socket->SendStr("hel");
    socket->SendStr("lo");
    ASSERT_TRUE(peer.WaitDone());
    EXPECT_TRUE(PumpUntil([&] { return dataSent == 2; }));
}

TEST_F(SocketTest, AnEmptySendCountsAsSent)
{
    TScriptedPeer peer({});
    auto socket = ConnectedTo(peer);
    int dataSent = 0;
    auto onDataSent = [&](TObject*, WORD) { ++dataSent; };
    socket->OnDataSent = TDataSent::Of(onDataSent);
    EXPECT_EQ(0, socket->Send("", 0));
    EXPECT_TRUE(socket->AllSent());
    EXPECT_TRUE(PumpUntil([&] { return dataSent == 1; }));

    // So a flush after it has nothing to wait for.
    TWait wait(nullptr);
    int timeouts = 0;
    auto onTimeout = [&](TObject*) { ++timeouts; };
    wait.OnTimeout = TNotifyEvent::Of(onTimeout);
    socket->SetMultiThreaded(false);
    socket->SetWaitCtrl(&wait);
    socket->SetFlushTimeout(3);
    socket->Send("", 0);
    socket->FlushSend();
    EXPECT_FALSE(wait.Running());
    EXPECT_EQ(0, timeouts);
}

class SendQueueTest : public SocketTest {
protected:
    // Sends 64 KiB pieces to a peer that reads nothing until the platform takes no more.
    size_t FillUntilQueued(TProbeSocket& socket, const std::string& bytes)
    {
        const size_t piece = 65536;
        size_t offset = 0;
        while (socket.Blocks().size() < 3) {
            EXPECT_LT(offset + piece, bytes.size()) << "the platform took everything";
            if (offset + piece >= bytes.size()) break;
            EXPECT_EQ(static_cast<int>(piece), socket.Send(bytes.data() + offset, piece));
            offset += piece;
        }
        return offset;
    }
};

TEST_F(SendQueueTest, WhatThePlatformCannotTakeWaitsInBlocksAndGoesOutInOrder)
{
    const std::string bytes = Pattern(16 << 20);
    TScriptedPeer peer({Hold(), Receive(static_cast<int>(bytes.size()))});
    auto socket = ConnectedTo(peer);
    int dataSent = 0;
    auto onDataSent = [&](TObject*, WORD) { ++dataSent; };
    socket->OnDataSent = TDataSent::Of(onDataSent);
    size_t offset = FillUntilQueued(*socket, bytes);
    std::vector<int> blocks = socket->Blocks();
    for (size_t i = 1; i + 1 < blocks.size(); ++i) ASSERT_EQ(1514, blocks[i]) << i;
    EXPECT_FALSE(socket->AllSent());

    socket->Send(bytes.data() + offset, static_cast<int>(bytes.size() - offset));
    peer.Release();
    ASSERT_TRUE(PumpUntil([&] { return socket->AllSent(); }, 60000));
    ASSERT_TRUE(peer.WaitDone(60000));
    EXPECT_TRUE(peer.ReceivedBytes() == bytes);
    EXPECT_TRUE(PumpUntil([&] { return dataSent > 0; }));
    EXPECT_EQ(std::vector<int>{0}, socket->Blocks());
}

TEST_F(SendQueueTest, ACloseDiscardsWhatIsStillQueued)
{
    const std::string bytes = Pattern(16 << 20);
    TScriptedPeer first({Hold()});
    auto socket = ConnectedTo(first);
    FillUntilQueued(*socket, bytes);
    socket->Close();
    first.Release();

    TScriptedPeer second({Expect("hello")});
    socket->SetPort(second.PortText());
    socket->SetAddr("127.0.0.1");
    socket->Connect();
    ASSERT_TRUE(socket->Wait(10, wsConnected));
    socket->SendStr("hello\r\n");
    ASSERT_TRUE(second.WaitDone());
    EXPECT_EQ(std::vector<std::string>{"hello"}, second.Received());
    EXPECT_TRUE(second.Failures().empty());
}

TEST_F(SendQueueTest, FlushSendWaitsUntilTheQueueIsDrained)
{
    const std::string bytes = Pattern(16 << 20);
    for (bool multiThreaded : {true, false}) {
        SCOPED_TRACE(multiThreaded ? "MultiThreaded" : "wait control");
        TScriptedPeer peer({Hold(), Receive(static_cast<int>(bytes.size()))});
        auto socket = ConnectedTo(peer);
        TWait wait(nullptr);
        socket->SetMultiThreaded(multiThreaded);
        socket->SetWaitCtrl(&wait);
        size_t offset = FillUntilQueued(*socket, bytes);
        socket->Send(bytes.data() + offset, static_cast<int>(bytes.size() - offset));
        peer.Release();
        socket->FlushSend();
        EXPECT_TRUE(socket->AllSent());
        EXPECT_FALSE(wait.Running());
        ASSERT_TRUE(peer.WaitDone(60000));
        EXPECT_TRUE(peer.ReceivedBytes() == bytes);
    }
}

// A flush runs no modal wait: what the user clicks and types meanwhile reaches its window.
TEST_F(SendQueueTest, ClicksAndKeysDuringFlushSendReachTheirWindow)
{
    const std::string bytes = Pattern(16 << 20);
    TScriptedPeer peer({Hold(), Receive(static_cast<int>(bytes.size()))});
    auto socket = ConnectedTo(peer);
    TWait wait(nullptr);
    socket->SetMultiThreaded(false);
    socket->SetWaitCtrl(&wait);
    TForm form(nullptr);
    TButton* button = new TButton(&form);
    button->SetParent(&form);
    button->SetBounds(8, 8, 75, 25);
    int clicks = 0;
    auto click = [&](TObject*) { ++clicks; };
    button->OnClick = TNotifyEvent::Of(click);
    form.Show();
    SetForegroundWindow(form.Handle());
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == form.Handle(); }));
    SetFocus(button->Handle());

    size_t offset = FillUntilQueued(*socket, bytes);
    socket->Send(bytes.data() + offset, static_cast<int>(bytes.size() - offset));
    // Once the flush runs: a click (posted: pointer moves through SendInput bounce under Wine and
    // Xvfb) and the space bar through the input queue; the peer reads once both have clicked, or
    // after three seconds at the latest.
    int ticks = 0;
    TTimer timer(nullptr);
    timer.SetInterval(100);
    auto tick = [&](TObject*) {
        if (++ticks == 1) {
            PostMessageA(button->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
            PostMessageA(button->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
            Keyboard::Chord({VK_SPACE});
        } else if (clicks == 2 || ticks == 30) {
            timer.SetEnabled(false);
            peer.Release();
        }
    };
    timer.OnTimer = TNotifyEvent::Of(tick);
    timer.SetEnabled(true);
    socket->SetFlushTimeout(60);
    socket->FlushSend();
    EXPECT_EQ(2, clicks);
    EXPECT_TRUE(socket->AllSent());
    EXPECT_FALSE(wait.Running());
    ASSERT_TRUE(peer.WaitDone(60000));
    EXPECT_TRUE(peer.ReceivedBytes() == bytes);
}

// With a wait control the flush lasts FlushTimeout at most, and the control is stopped at its
// end however it ended; in MultiThreaded mode it lasts until the queue is out.
TEST_F(SendQueueTest, FlushSendIsBoundedByItsWaitControlOnly)
{
    const std::string bytes = Pattern(16 << 20);
    for (bool multiThreaded : {false, true}) {
        SCOPED_TRACE(multiThreaded ? "MultiThreaded" : "wait control");
        TScriptedPeer peer({Pause(2500), Receive(static_cast<int>(bytes.size()))});
        auto socket = ConnectedTo(peer);
        TWait wait(nullptr);
        std::vector<std::string> events;
        auto started = [&](TObject*) { events.push_back("start"); };
        auto stopped = [&](TObject*) { events.push_back("stop"); };
        auto timedOut = [&](TObject*) { events.push_back("timeout"); };
        wait.OnWaitStart = TNotifyEvent::Of(started);
        wait.OnWaitStop = TNotifyEvent::Of(stopped);
        wait.OnTimeout = TNotifyEvent::Of(timedOut);
        socket->SetMultiThreaded(multiThreaded);
        socket->SetWaitCtrl(&wait);
        socket->SetFlushTimeout(1);
        size_t offset = FillUntilQueued(*socket, bytes);
        socket->Send(bytes.data() + offset, static_cast<int>(bytes.size() - offset));
        socket->FlushSend();
        EXPECT_FALSE(wait.Running());
        if (multiThreaded) {
            EXPECT_TRUE(socket->AllSent());
            EXPECT_TRUE(events.empty());
        } else {
            EXPECT_FALSE(socket->AllSent());
            EXPECT_EQ((std::vector<std::string>{"start", "timeout", "stop"}), events);
            EXPECT_FALSE(wait.Visible());
        }
        socket->Close();
    }
}

}  // namespace
