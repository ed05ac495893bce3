// The asynchronous host look-up: answers, replacement, cancelling, and the names that never
// become pending.
#include "SocketTestKit.h"

namespace {

class TLookupProbe : public TProbeSocket {
public:
    using TProbeSocket::TProbeSocket;
    bool Pending() const { return FLookupTask != 0; }
    void PostLookupDone(WPARAM task, WORD error = 0)
    {
        PostMessageA(FWindow->Handle(), WM_LOOKUP_DONE, task, WSAMAKEASYNCREPLY(0, error));
    }
};

// The OnDnsLookupDone and OnError calls of a component, in order.
struct TLookupLog {
    std::vector<std::string> Events;

    void Attach(TCustomWSocket& socket, bool withErrorHandler = true)
    {
        socket.OnDnsLookupDone = TDnsLookupDone::Of<&TLookupLog::Done>(this);
        if (withErrorHandler) socket.OnError = TNotifyEvent::Of<&TLookupLog::Error>(this);
    }
    void Done(TObject*, WORD error) { Events.push_back("DnsLookupDone " + std::to_string(error)); }
    void Error(TObject*) { Events.push_back("Error"); }
};

// The addresses of both families the platform gives for `name` when asked directly, in its order.
std::vector<std::string> AddressesOf(const std::string& name)
{
    std::vector<std::string> addresses;
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0) return addresses;
    for (addrinfo* a = found; a; a = a->ai_next) {
        char text[NI_MAXHOST] = {};
        getnameinfo(a->ai_addr, static_cast<int>(a->ai_addrlen), text, sizeof text, nullptr, 0, NI_NUMERICHOST);
        addresses.push_back(text);
    }
    freeaddrinfo(found);
    return addresses;
}

std::vector<std::string> Lines(TStrings* list)
{
    std::vector<std::string> lines;
    for (int i = 0; i < list->Count(); ++i) lines.push_back(list->Get(i));
    return lines;
}

std::string ThisMachinesName()
{
    char name[256] = {};
    gethostname(name, sizeof name);
    return name;
}

// A name with several addresses: the one that run-with-hosts gives the test through a hosts file
// of its own, else the machine's own name, which may have several.
std::string NameWithSeveralAddresses()
{
    char name[256] = {};
    if (GetEnvironmentVariableA("SEVERAL_ADDRESSES_NAME", name, sizeof name) > 0) return name;
    return ThisMachinesName();
}

class LookupTest : public SocketTest {
protected:
    // Lets the late answers to cancelled look-ups come (their threads answer them all), so
    // that a test sees what they do.
    static void LetLateAnswersCome()
    {
        PumpUntil([] { return RunningHostLookups() == 0; }, 3000);
        PumpUntil([] { return false; }, 100);
    }

    TLookupLog FLog;
    TLookupProbe FSocket{nullptr};
};

}  // namespace

// Test programs run with name look-ups answered on this machine only: a hosts file of their
// own, which knows this name, and no name server but 127.0.0.1 (tests/support/run-with-local-names).
TEST_F(LookupTest, NamesAreAnsweredOnThisMachineOnly)
{
    EXPECT_EQ(std::vector<std::string>{"127.0.0.9"}, AddressesOf("local-names.test"));
}

TEST_F(LookupTest, AnEmptyNameIsReportedThenAnswered)
{
    FLog.Attach(FSocket);
    FSocket.LookupHost("");
    EXPECT_EQ((std::vector<std::string>{"Error", "DnsLookupDone 10022"}), FLog.Events);
    EXPECT_FALSE(FSocket.Pending());
}

TEST_F(LookupTest, WithoutAnErrorHandlerAnEmptyNameRaisesBeforeTheAnswer)
{
    FLog.Attach(FSocket, false);
    EXPECT_EQ("DNS lookup: invalid host name.", MessageOf([&] { FSocket.LookupHost(""); }));
    EXPECT_TRUE(FLog.Events.empty());
}

TEST_F(LookupTest, ADottedAddressIsAnsweredWithinTheCall)
{
    FLog.Attach(FSocket);
    FSocket.LookupHost("192.0.2.17");
    EXPECT_EQ(std::vector<std::string>{"DnsLookupDone 0"}, FLog.Events);
    EXPECT_EQ("192.0.2.17", FSocket.DnsResult());
    EXPECT_EQ(0, FSocket.DnsResultList()->Count());
    EXPECT_FALSE(FSocket.Pending());
}

TEST_F(LookupTest, AnIPv6AddressIsAnsweredWithinTheCall)
{
    FLog.Attach(FSocket);
    FSocket.LookupHost("2001:DB8:0::17");
    EXPECT_EQ(std::vector<std::string>{"DnsLookupDone 0"}, FLog.Events);
    EXPECT_EQ("2001:db8::17", FSocket.DnsResult());
    EXPECT_FALSE(FSocket.Pending());
}

TEST_F(LookupTest, ANameGivesItsIPv6AndIPv4AddressesInTheResolversOrder)
{
    FLog.Attach(FSocket);
    FSocket.LookupHost("dual-stack.test");
    ASSERT_TRUE(PumpUntil([&] { return !FLog.Events.empty(); }));
    EXPECT_EQ(std::vector<std::string>{"DnsLookupDone 0"}, FLog.Events);
    EXPECT_EQ((std::vector<std::string>{"::1", "127.0.0.1"}), Lines(FSocket.DnsResultList()));
    EXPECT_EQ("::1", FSocket.DnsResult());
}

TEST_F(LookupTest, AnUnknownNameIsAnsweredWithTheError)
{
    FLog.Attach(FSocket);
    FSocket.LookupHost("no-such-name.test");
    ASSERT_TRUE(PumpUntil([&] { return !FLog.Events.empty(); }));
    // "Host not found", or "try again" where the resolver's name server does not answer.
    ASSERT_EQ(1u, FLog.Events.size());
    EXPECT_TRUE(FLog.Events[0] == "DnsLookupDone 11001" || FLog.Events[0] == "DnsLookupDone 11002") << FLog.Events[0];
    EXPECT_EQ(0, FSocket.DnsResultList()->Count());
}

TEST_F(LookupTest, TheBroadcastAddressGoesToTheAsynchronousLookUp)
{
    FLog.Attach(FSocket);
    FSocket.LookupHost("255.255.255.255");
    EXPECT_TRUE(FSocket.Pending());
    EXPECT_TRUE(FLog.Events.empty());
    ASSERT_TRUE(PumpUntil([&] { return !FLog.Events.empty(); }));
    EXPECT_EQ(1u, FLog.Events.size());
    EXPECT_FALSE(FSocket.Pending());
}

TEST_F(LookupTest, ANameIsAnsweredLaterWithEveryAddressInThePlatformsOrder)
{
    std::vector<std::string> expected = AddressesOf("localhost");
    ASSERT_FALSE(expected.empty());
    FLog.Attach(FSocket);
    FSocket.LookupHost("localhost");
    EXPECT_TRUE(FLog.Events.empty());
    ASSERT_TRUE(PumpUntil([&] { return !FLog.Events.empty(); }));
    EXPECT_EQ(std::vector<std::string>{"DnsLookupDone 0"}, FLog.Events);
    EXPECT_EQ(expected, Lines(FSocket.DnsResultList()));
    EXPECT_EQ(expected.front(), FSocket.DnsResult());
}

TEST_F(LookupTest, ANameWithSeveralAddressesGivesThemAll)
{
    std::string name = NameWithSeveralAddresses();
    std::vector<std::string> expected = AddressesOf(name);
    if (expected.size() < 2)
        GTEST_SKIP() << "no name on this machine resolves to several addresses (" << name << " gives "
                     << expected.size() << ")";
    FLog.Attach(FSocket);
    FSocket.LookupHost(name);
    ASSERT_TRUE(PumpUntil([&] { return !FLog.Events.empty(); }));
    EXPECT_EQ(std::vector<std::string>{"DnsLookupDone 0"}, FLog.Events);
    EXPECT_EQ(expected, Lines(FSocket.DnsResultList()));
    EXPECT_EQ(expected.front(), FSocket.DnsResult());
}

TEST_F(LookupTest, ASecondLookUpReplacesThePendingOneSilently)
{
    std::vector<std::string> expected = AddressesOf("localhost");
    FLog.Attach(FSocket);
    FSocket.LookupHost("255.255.255.255");
    FSocket.LookupHost("localhost");
    EXPECT_TRUE(FLog.Events.empty());
    ASSERT_TRUE(PumpUntil([&] { return !FLog.Events.empty(); }));
    LetLateAnswersCome();
    EXPECT_EQ(std::vector<std::string>{"DnsLookupDone 0"}, FLog.Events);
    EXPECT_EQ(expected, Lines(FSocket.DnsResultList()));
}

TEST_F(LookupTest, CancelLookupAnswersAtOnceAndTheLateAnswerIsDropped)
{
    FLog.Attach(FSocket);
    FSocket.CancelLookup();
    EXPECT_TRUE(FLog.Events.empty());
    FSocket.LookupHost("localhost");
    FSocket.CancelLookup();
    EXPECT_EQ(std::vector<std::string>{"DnsLookupDone 10004"}, FLog.Events);
    EXPECT_FALSE(FSocket.Pending());
    LetLateAnswersCome();
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(std::vector<std::string>{"DnsLookupDone 10004"}, FLog.Events);
    EXPECT_EQ("", FSocket.DnsResult());
    EXPECT_EQ(0, FSocket.DnsResultList()->Count());
}

TEST_F(LookupTest, AnAnswerForAnotherTaskIsDropped)
{
    FLog.Attach(FSocket);
    FSocket.PostLookupDone(0x7777);
    FSocket.PostLookupDone(0);
    FSocket.LookupHost("localhost");
    FSocket.PostLookupDone(0x7777, WSAHOST_NOT_FOUND);
    ASSERT_TRUE(PumpUntil([&] { return !FLog.Events.empty(); }));
    EXPECT_EQ(std::vector<std::string>{"DnsLookupDone 0"}, FLog.Events);
    EXPECT_EQ(AddressesOf("localhost"), Lines(FSocket.DnsResultList()));
}

TEST_F(LookupTest, DestructionCancelsSilently)
{
    TLookupLog log;
    auto socket = std::make_unique<TLookupProbe>(nullptr);
    log.Attach(*socket);
    socket->LookupHost("localhost");
    socket->LookupHost(ThisMachinesName());
    socket.reset();
    // The platform may still answer both; nothing of that reaches anybody.
    PumpUntil([] { return false; }, 500);
    EXPECT_TRUE(log.Events.empty());
}
