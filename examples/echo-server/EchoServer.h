// A line echo server built from the socket component: one listening component, and for each
// accepted connection a component that adopts its handle with Dup and sends every complete
// line it receives back to its client.
#pragma once

#include <memory>
#include <vector>

#include "net/WSocket.h"

class TEchoServer {
public:
    // Listens on every local address at Port; "0" lets the system pick a free port.
    explicit TEchoServer(const String& Port);
    ~TEchoServer();
    TEchoServer(const TEchoServer&) = delete;
    TEchoServer& operator=(const TEchoServer&) = delete;

    String LocalPort() { return FListener.GetLocalPort(); }
    // Connections still being served.
    int ClientCount() const;

private:
    class TEchoConnection;

    void SessionAvailable(TObject* Sender, WORD Error);
    // A failure of one connection ends that connection only; the server goes on.
    void ConnectionError(TObject* Sender);
    void DropClosedConnections();

    TWSocket FListener{nullptr};
    std::vector<std::unique_ptr<TEchoConnection>> FConnections;
};
