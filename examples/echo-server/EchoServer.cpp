#include "EchoServer.h"

#include <algorithm>

// One client's connection: collects what arrives and sends back each line when its LF comes.
class TEchoServer::TEchoConnection : public TWSocket {
public:
    using TWSocket::TWSocket;

protected:
    bool FireDataAvailable(WORD) override
    {
        char buffer[4096];
        int received = ReceiveData(buffer, sizeof buffer);
        if (received <= 0) return true;
        FPending.append(buffer, received);
        String::size_type end;
        while ((end = FPending.find('\n')) != String::npos && State() == wsConnected) {
            SendStr(FPending.substr(0, end + 1));
            FPending.erase(0, end + 1);
        }
        return true;
    }

private:
    String FPending;  // the start of a line whose LF has not come yet
};

TEchoServer::TEchoServer(const String& Port)
{
    FListener.SetProto("tcp");
    FListener.SetPort(Port);
    // IPv6 and IPv4 clients alike.
    FListener.SetAddr("::");
    FListener.OnSessionAvailable = TSessionAvailable::Of<&TEchoServer::SessionAvailable>(this);
    FListener.Listen();
}

TEchoServer::~TEchoServer() = default;

int TEchoServer::ClientCount() const
{
    return static_cast<int>(std::count_if(FConnections.begin(), FConnections.end(),
                                          [](const auto& c) { return c->State() != wsClosed; }));
}

void TEchoServer::SessionAvailable(TObject*, WORD Error)
{
    if (Error != 0) return;
    // A connection is never freed inside its own events; closed ones go here instead.
    DropClosedConnections();
    SOCKET accepted = FListener.Accept();
    if (accepted == INVALID_SOCKET) return;
    auto connection = std::make_unique<TEchoConnection>(nullptr);
    connection->OnError = TNotifyEvent::Of<&TEchoServer::ConnectionError>(this);
    connection->Dup(accepted);
    FConnections.push_back(std::move(connection));
}

void TEchoServer::ConnectionError(TObject* Sender)
{
    auto* connection = static_cast<TEchoConnection*>(Sender);
    if (connection->State() != wsClosed) connection->Abort();
}

void TEchoServer::DropClosedConnections()
{
    FConnections.erase(std::remove_if(FConnections.begin(), FConnections.end(),
                                      [](const auto& c) { return c->State() == wsClosed; }),
                       FConnections.end());
}
