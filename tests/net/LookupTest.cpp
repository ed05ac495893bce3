// The asynchronous host look-up: answers, replacement, cancelling, and the names that never
// become pending.
#include "SocketTestKit.h"

#include <cstring>

namespace {

class TLookupProbe : public TProbeSocket {
public:
    using TProbeSocket::TProbeSocket;
    bool Pending() const { return FLookupHandle != nullptr; }
    // Cancelled look-ups whose late answers have not come yet.
    size_t Unanswered() const { return FCancelledLookups.Count(); }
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

// The addresses the platform gives for `name` when asked directly, in its order.
std::vector<std::string> AddressesOf(const std::string& name)
{
    std::vector<std::string> addresses;
    const hostent* entry = gethostbyname(name.c_str());
    for (char** a = entry ? entry->h_addr_list : nullptr; a && *a; ++a) {
        in_addr address;
        std::memcpy(&address, *a, sizeof address);
        addresses.push_back(inet_ntoa(address));
    }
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
    // Lets the late answers to cancelled look-ups come (the platform may answer them), so that
    // a test sees what they do.
    static void LetLateAnswersCome(const TLookupProbe& socket)
    {
        PumpUntil([&] { return socket.Unanswered() == 0; }, 3000);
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
    LetLateAnswersCome(FSocket);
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
    LetLateAnswersCome(FSocket);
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
