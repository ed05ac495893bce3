// What the socket tests share: a socket that shows its insides, a log of its events in order,
// and a fixture that catches what would otherwise reach the application's error box.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "classlib/Application.h"
#include "net/WSocket.h"
#include "support/PumpUntil.h"
#include "support/ScriptedPeer.h"

class TProbeSocket : public TWSocket {
public:
    using TWSocket::TWSocket;

    HWND Window() const { return FWindow->Handle(); }
    SOCKET Handle() const { return FSocketHandle; }
    int SocketType() const { return FSocketType; }
    int TransportNumber() const { return FTransportNumber; }
    u_short PortNumber() const { return ntohs(FSockAddr.sin_port); }
    u_long Address() const { return FSockAddr.sin_addr.s_addr; }
    bool CloseHeld() const { return FCloseHeld; }
    bool AllSent() const { return FAllSent; }
    void Queue(const std::string& bytes) { QueueData(bytes.data(), static_cast<int>(bytes.size())); }
    // The bytes waiting in each block of the send queue, oldest first.
    std::vector<int> Blocks() const
    {
        std::vector<int> sizes;
        for (const auto& block : FBufferList) {
            int waiting;
            block->PeekData(waiting);
            sizes.push_back(waiting);
        }
        return sizes;
    }
    void Post(WPARAM socket, WORD event, WORD error = 0)
    {
        PostMessageA(FWindow->Handle(), WM_SOCKET_EVENT, socket, WSAMAKESELECTREPLY(event, error));
    }
};

// Every event of a socket, as text, in the order they came.
struct TEventLog {
    std::vector<std::string> Events;

    void Attach(TCustomWSocket& socket)
    {
        socket.OnChangeState = TChangeState::Of<&TEventLog::ChangeState>(this);
        socket.OnSessionConnected = TSessionConnected::Of<&TEventLog::SessionConnected>(this);
        socket.OnSessionClosed = TSessionClosed::Of<&TEventLog::SessionClosed>(this);
        socket.OnDataSent = TDataSent::Of<&TEventLog::DataSent>(this);
        socket.OnError = TNotifyEvent::Of<&TEventLog::Error>(this);
    }
    int Count(const std::string& event) const
    {
        int n = 0;
        for (const auto& e : Events) n += e == event;
        return n;
    }

    void ChangeState(TObject*, TSocketState from, TSocketState to)
    {
        Events.push_back("ChangeState " + Name(from) + " " + Name(to));
    }
    void SessionConnected(TObject*, WORD error) { Events.push_back("SessionConnected " + std::to_string(error)); }
    void SessionClosed(TObject*, WORD error) { Events.push_back("SessionClosed " + std::to_string(error)); }
    void DataSent(TObject*, WORD error) { Events.push_back("DataSent " + std::to_string(error)); }
    void Error(TObject*) { Events.push_back("Error"); }

    static std::string Name(TSocketState state)
    {
        static const char* const names[] = {"wsInvalidState", "wsOpened",    "wsBound",     "wsConnecting",
                                            "wsConnected",    "wsAccepting", "wsListening", "wsClosed"};
        return names[state];
    }
};

// The message of the ESocketException that `action` raises; empty when it raises none.
template <typename F>
std::string MessageOf(F action)
{
    try {
        action();
    } catch (const ESocketException& e) {
        return e.Message();
    }
    return "";
}

class SocketTest : public ::testing::Test {
protected:
    void SetUp() override { Application->OnException = TExceptionEvent::Of<&SocketTest::Unhandled>(this); }
    void TearDown() override
    {
        Application->OnException = nullptr;
        EXPECT_TRUE(Unexpected.empty()) << Unexpected.front();
    }

    // A socket pointed at a peer on the loopback interface, not yet connected.
    std::unique_ptr<TProbeSocket> SocketFor(const TScriptedPeer& peer)
    {
        auto socket = std::make_unique<TProbeSocket>(nullptr);
        socket->SetMultiThreaded(true);
        socket->SetProto("tcp");
        socket->SetPort(peer.PortText());
        socket->SetAddr("127.0.0.1");
        return socket;
    }
    std::unique_ptr<TProbeSocket> ConnectedTo(const TScriptedPeer& peer)
    {
        auto socket = SocketFor(peer);
        socket->Connect();
        EXPECT_TRUE(socket->Wait(10, wsConnected));
        return socket;
    }

    // Exceptions that escaped to the message loop.
    std::vector<std::string> Unexpected;

private:
    void Unhandled(TObject*, const Exception& e) { Unexpected.push_back(e.Message()); }
};
