// A scripted TCP peer on the loopback interface, for tests of network clients.
//
// It listens on 127.0.0.1 at a port of its own (port 0, so never one in use), accepts one
// connection in a thread of the test program, and plays its script there, step by step:
//
//   using namespace PeerScript;
//   TScriptedPeer peer({Send("+OK hi\r\n"), Expect("USER x"), Pause(200), Send("+OK\r\n"), Close()});
//   socket->SetPort(peer.PortText());
//   ...                                   // the client talks to it
//   ASSERT_TRUE(peer.WaitDone());         // pumps the test's messages meanwhile
//   EXPECT_EQ(peer.Received(), std::vector<std::string>{"USER x"});
//   EXPECT_TRUE(peer.Failures().empty());
//
// The client under test is event-driven on the test's own thread, so whatever the test does
// while the peer works must keep that thread's messages flowing (WaitDone and PumpUntil do).
//
// With a count of connections, it plays the script on each of that many connections in turn
// (0: on every connection, until it is destroyed).
//
// After its last step the peer keeps the connection, if still open, and takes in whatever else
// arrives into ReceivedBytes, until the client closes or the peer is destroyed. An Expect that
// gets another line records a failure and ends the script there. Destroying the peer stops it
// within a few milliseconds, wherever its script is.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace PeerScript {

using TBatchAnswer = std::function<std::string(const std::vector<std::string>& lines)>;

struct TStep {
    enum TKind { kSend, kPause, kHold, kExpect, kAnswer, kReceive, kReceiveOnce, kClose, kReset, kServe, kServeEach };
    TKind Kind;
    std::string Text;  // the bytes to send, or the line to expect
    int Count;         // milliseconds to pause, or bytes to receive
    std::function<std::string(const std::string& line)> Answer = nullptr;
    TBatchAnswer Batch = nullptr;
    std::function<TBatchAnswer()> Sessions = nullptr;
};

// Sends these bytes, exactly.
inline TStep Send(std::string bytes) { return {TStep::kSend, std::move(bytes), 0}; }
// Waits; what the client sends meanwhile waits in the socket.
inline TStep Pause(int ms) { return {TStep::kPause, {}, ms}; }
// Waits until the test calls Release(); what the client sends meanwhile waits in the socket.
inline TStep Hold() { return {TStep::kHold, {}, 0}; }
// Reads one line (up to LF; the CR before it is dropped) and records it in Received().
inline TStep Expect(std::string line) { return {TStep::kExpect, std::move(line), 0}; }
// Reads one line, records it in Received(), and sends the bytes that `answer` makes of it (on
// the peer's thread): a server whose reply depends on what the client sent.
inline TStep Answer(std::function<std::string(const std::string& line)> answer)
{
    return {TStep::kAnswer, {}, 0, std::move(answer)};
}
// A server that answers by itself until the client closes: `answer` gets no line first (its
// answer is the greeting), then every batch of whole lines that came in together, all recorded
// in Received(), and sends what it makes of them.
inline TStep Serve(TBatchAnswer answer) { return {TStep::kServe, {}, 0, nullptr, std::move(answer)}; }
// Serve for every connection at once, until the peer is destroyed: a server of several
// sessions at a time. Each accepted connection gets an answer of its own from `session`; the
// lines of all of them go to Received() in the order they came. The only step of its script.
inline TStep ServeEach(std::function<TBatchAnswer()> session)
{
    TStep step{TStep::kServeEach, {}, 0};
    step.Sessions = std::move(session);
    return step;
}
// Reads exactly `count` bytes into ReceivedBytes().
inline TStep Receive(int count) { return {TStep::kReceive, {}, count}; }
// Takes one receive, which must hold exactly these bytes (into ReceivedBytes()): what a client
// writes in one send arrives on loopback in one piece, while the first of several sends is
// taken before the others come.
inline TStep ReceiveOnce(std::string bytes) { return {TStep::kReceiveOnce, std::move(bytes), 0}; }
// Ends the connection gracefully: sends FIN, then takes in what the client still sends until
// it closes too (so that unread bytes never turn the close into a reset).
inline TStep Close() { return {TStep::kClose, {}, 0}; }
// Ends the connection abortively: the client sees a reset.
inline TStep Reset() { return {TStep::kReset, {}, 0}; }

}  // namespace PeerScript

class TScriptedPeer {
public:
    explicit TScriptedPeer(std::vector<PeerScript::TStep> script, unsigned connections = 1);
    ~TScriptedPeer();
    TScriptedPeer(const TScriptedPeer&) = delete;
    TScriptedPeer& operator=(const TScriptedPeer&) = delete;

    uint16_t Port() const { return FPort; }
    std::string PortText() const { return std::to_string(FPort); }

    // Whether the script has run to its end (or stopped at a failure).
    bool Done() const { return FDone; }
    // Handles the test thread's messages until the script is done; false after `ms`.
    bool WaitDone(unsigned ms = 10000) const;

    // Lets a Hold step go on.
    void Release() { FReleased = true; }

    bool Accepted() const { return FAccepted; }
    std::vector<std::string> Received() const;  // the lines read by Expect steps
    std::string ReceivedBytes() const;          // the bytes read by Receive, Close and after the script
    std::vector<std::string> Failures() const;

private:
    void Run();
    bool Play(const PeerScript::TStep& step);
    bool ServeBatches(const PeerScript::TBatchAnswer& answer);
    void ServeEach(const std::function<PeerScript::TBatchAnswer()>& session);
    // Whole lines of Pending, each without its CR LF, recorded in FReceived.
    std::vector<std::string> TakeLines(std::string& Pending);
    bool Accept();
    // Waits until the connection can be read (or written); false when the peer is being stopped.
    bool WaitReady(bool write) { return WaitReadyOn(FConnection, write); }
    bool WaitReadyOn(uintptr_t connection, bool write);
    bool SendAll(const std::string& bytes) { return SendAllOn(FConnection, bytes); }
    bool SendAllOn(uintptr_t connection, const std::string& bytes);
    // The next line, without its CR LF, recorded in FReceived; false when the connection ends first.
    bool TakeLine(const std::string& what, std::string& line);
    // One receive into FPending; false at the end of the connection.
    bool ReceiveSome();
    void TakeRest();
    void Fail(const std::string& why);

    std::vector<PeerScript::TStep> FScript;
    unsigned FConnections;
    uintptr_t FListener;
    uintptr_t FConnection;
    uint16_t FPort = 0;
    std::string FPending;  // bytes received but not yet taken by a step
    std::atomic<bool> FStop{false};
    std::atomic<bool> FDone{false};
    std::atomic<bool> FAccepted{false};
    std::atomic<bool> FReleased{false};
    mutable std::mutex FLock;
    std::vector<std::string> FReceived;
    std::string FReceivedBytes;
    std::vector<std::string> FFailures;
    std::thread FThread;
};

// A loopback port that nothing listens on at the moment: a connection to it is refused.
uint16_t UnusedLoopbackPort();
