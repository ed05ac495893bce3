// The core: WinSock's start and stop, the hidden window, the dispatch of notifications, the
// state machine and the reporting of failures.
#include "SocketTestKit.h"

#include "wait/Wait.h"

using namespace PeerScript;

TEST(WinSockErrorText, GivesTheTextOfEveryNumberAndNothingForOthers)
{
    const struct {
        int error;
        const char* text;
    } cases[] = {
        {0, "No Error"},
        {10004, "Interrupted system call"},
        {10035, "Operation would block"},
        {10054, "Connection reset by peer"},
        {10057, "Socket is not connected"},
        {10058, "Can't send after socket shutdown"},
        {10071, "Too many levels of remote in path"},
        {10091, "Network sub-system is unusable"},
        {10093, "WinSock not initialized"},
        {11001, "Host not found"},
        {11004, "No Data"},
        {10072, "Not a WinSock error"},  // between two rows
        {10090, "Not a WinSock error"},
        {11005, "Not a WinSock error"},  // above the last row
        {-1, "Not a WinSock error"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, WinSockErrorText(c.error)) << c.error;
}

TEST(WinSock, StartsWithTheFirstComponentOnlyAndStopsWithTheLast)
{
    ASSERT_FALSE(WinSockStarted());
    auto a = std::make_unique<TWSocket>(nullptr);
    auto b = std::make_unique<TWSocket>(nullptr);
    auto c = std::make_unique<TWSocket>(nullptr);
    EXPECT_TRUE(WinSockStarted());
    EXPECT_EQ(3, SocketInstanceCount());

    // One WSACleanup undoes one WSAStartup: if the platform is stopped now, the three
    // components started it once. The last destructor's own clean-up then fails unnoticed.
    WSACleanup();
    EXPECT_EQ(INVALID_SOCKET, socket(AF_INET, SOCK_STREAM, 0));
    EXPECT_EQ(WSANOTINITIALISED, WSAGetLastError());

    c.reset();
    b.reset();
    EXPECT_TRUE(WinSockStarted());
    a.reset();
    EXPECT_FALSE(WinSockStarted());
    EXPECT_EQ(0, SocketInstanceCount());

    auto d = std::make_unique<TWSocket>(nullptr);
    EXPECT_TRUE(WinSockStarted());
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_NE(INVALID_SOCKET, s);
    closesocket(s);
    d.reset();
    EXPECT_EQ(INVALID_SOCKET, socket(AF_INET, SOCK_STREAM, 0));
}

TEST_F(SocketTest, AComponentStartsClosedWithAHiddenWindowOfItsOwnClass)
{
    TProbeSocket socket(nullptr);
    char name[64] = {};
    GetClassNameA(socket.Window(), name, sizeof name);
    EXPECT_STREQ("XSocketWindowClass", name);
    EXPECT_FALSE(IsWindowVisible(socket.Window()));
    EXPECT_EQ(wsClosed, socket.State());
    EXPECT_EQ("tcp", socket.Proto());
    EXPECT_EQ(60, socket.FlushTimeout());
    EXPECT_EQ(wsSendNormal, socket.SendFlags());
}

// Refuses the creation of the socket's hidden windows on this thread.
LRESULT CALLBACK RefuseSocketWindows(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND) {
        char name[64] = {};
        GetClassNameA(reinterpret_cast<HWND>(wParam), name, sizeof name);
        if (std::string(name) == "XSocketWindowClass") return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(SocketTest, WithoutItsHiddenWindowASocketIsNotMade)
{
    HHOOK hook = SetWindowsHookExA(WH_CBT, &RefuseSocketWindows, nullptr, GetCurrentThreadId());
    ASSERT_NE(nullptr, hook);
    EXPECT_EQ("Cannot create the socket's hidden window", MessageOf([] { TWSocket socket(nullptr); }));
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(0, SocketInstanceCount());
    EXPECT_FALSE(WinSockStarted());
}

TEST_F(SocketTest, ARefusedConnectionClosesWithTheseEventsInOrder)
{
    auto socket = std::make_unique<TProbeSocket>(nullptr);
    socket->SetMultiThreaded(true);
    socket->SetPort(std::to_string(UnusedLoopbackPort()));
    socket->SetAddr("127.0.0.1");
    TEventLog log;
    log.Attach(*socket);
    socket->Connect();
    EXPECT_FALSE(socket->Wait(30, wsConnected));
    EXPECT_EQ(wsClosed, socket->State());
    EXPECT_EQ((std::vector<std::string>{
                  "ChangeState wsClosed wsOpened",
                  "ChangeState wsOpened wsConnecting",
                  "ChangeState wsConnecting wsConnected",
                  "SessionConnected 10061",
                  "ChangeState wsConnected wsClosed",
                  "SessionClosed 0",
              }),
              log.Events);
}

TEST_F(SocketTest, APeerThatClosesIsReportedOnceWithTheCloseNotificationsError)
{
    // The pause lets the connection be up before the close, on a busy machine too.
    TScriptedPeer peer({Pause(300), Close()});
    auto socket = ConnectedTo(peer);
    TEventLog log;
    log.Attach(*socket);
    ASSERT_TRUE(PumpUntil([&] { return socket->State() == wsClosed; }));
    EXPECT_EQ((std::vector<std::string>{"SessionClosed 0", "ChangeState wsConnected wsClosed"}), log.Events);
}

TEST_F(SocketTest, NotificationsForAnotherHandleOrWhilePausedAreIgnored)
{
    TScriptedPeer peer({});
    auto socket = ConnectedTo(peer);
    TEventLog log;
    log.Attach(*socket);
    socket->Post(socket->Handle() + 4, FD_CLOSE);
    socket->Post(socket->Handle() + 4, FD_CONNECT, WSAECONNREFUSED);
    EXPECT_EQ(0, socket->PauseNotifications());
    socket->Post(socket->Handle(), FD_CLOSE);
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(wsConnected, socket->State());
    EXPECT_TRUE(log.Events.empty());
    EXPECT_EQ(0, socket->ResumeNotifications());
    socket->Post(socket->Handle(), FD_CLOSE);
    EXPECT_TRUE(PumpUntil([&] { return socket->State() == wsClosed; }));
}

TEST_F(SocketTest, ASocketFailureRaisesItsNumberAndTextWithoutAnErrorHandler)
{
    TProbeSocket socket(nullptr);
    EXPECT_EQ("Error 10057 in function Send\r\nSocket is not connected", MessageOf([&] { socket.SendStr("x"); }));
}

TEST_F(SocketTest, WithAnErrorHandlerNothingIsRaisedAndTheShortCloseStillMovesToClosed)
{
    TProbeSocket socket(nullptr);
    TEventLog log;
    log.Attach(socket);
    EXPECT_EQ(-1, socket.SendStr("x"));
    EXPECT_EQ((std::vector<std::string>{"ChangeState wsClosed wsClosed", "Error"}), log.Events);
}

TEST_F(SocketTest, AFreedWaitControlIsNeverRun)
{
    TComponent form(nullptr);
    auto* wait = new TWait(&form);
    TWSocket socket(nullptr);
    socket.SetWaitCtrl(wait);
    delete wait;
    EXPECT_EQ(nullptr, socket.WaitCtrl());
    String line = "unchanged";
    EXPECT_EQ("No wait object assigned", MessageOf([&] { socket.ReadLine(5, line); }));
    EXPECT_EQ("unchanged", line);
}

TEST_F(SocketTest, PumpMessagesLeavesAQuitRequestToTheApplication)
{
    TWSocket socket(nullptr);
    PostQuitMessage(7);
    socket.PumpMessages();
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(7u, msg.wParam);
}

TEST_F(SocketTest, WaitWithoutAWaitControlFailsWithNoData)
{
    TWSocket socket(nullptr);
    EXPECT_EQ("Error 11004 in function TWSocket.Wait\r\nNo Data", MessageOf([&] { socket.Wait(5, wsConnected); }));
}

TEST_F(SocketTest, SendFlagsSurviveACloseAndRefuseUnknownValues)
{
    TScriptedPeer peer({});
    auto socket = ConnectedTo(peer);
    socket->SetSendFlags(wsSendUrgent);
    EXPECT_EQ(wsSendUrgent, socket->SendFlags());
    socket->Close();
    EXPECT_EQ(wsSendUrgent, socket->SendFlags());
    TEventLog log;
    log.Attach(*socket);
    socket->SetSendFlags(static_cast<TSocketSendFlags>(7));
    EXPECT_EQ((std::vector<std::string>{"Error"}), log.Events);
    EXPECT_EQ(wsSendUrgent, socket->SendFlags());
}
