// TPop3Client as a component: its defaults, what it publishes, its registration, and what it
// does when its wait control goes.
#include <gtest/gtest.h>

#include <vector>

#include "classlib/Published.h"
#include "pop3/Pop3Cli.h"
#include "wait/Wait.h"

namespace {

TEST(Pop3ClientComponent, StartsDisconnectedWithItsDefaults)
{
    TPop3Client client(nullptr);
    EXPECT_EQ(client.Port(), "pop3");
    EXPECT_EQ(client.TimeOut(), 15);
    EXPECT_EQ(client.ProtocolState(), pop3Disconnected);
    EXPECT_EQ(client.Wait(), nullptr);
    EXPECT_EQ(client.Host(), "");
    EXPECT_EQ(client.MsgNum(), 0);
    EXPECT_EQ(client.MsgLines(), 0);
    EXPECT_TRUE(client.Quit());  // no session: nothing to end
}

TEST(Pop3ClientComponent, PublishesInOrderAndStoresTheWritableOnes)
{
    std::vector<String> names;
    std::vector<String> stored;
    for (const TPropInfo& info : TPop3Client::Published()) {
        names.push_back(info.Name);
        if (info.Stored()) stored.push_back(info.Name);
    }
    EXPECT_EQ(names, (std::vector<String>{
                         "Name", "Tag", "Host", "Port", "UserName", "PassWord", "Wait", "TimeOut", "ErrorMessage",
                         "LastResponse", "ProtocolState", "MsgCount", "MsgSize", "MsgLines", "MsgNum", "MsgUidl",
                         "OnDisplay", "OnMessageBegin", "OnMessageEnd", "OnMessageLine", "OnListBegin", "OnListEnd",
                         "OnListLine", "OnUidlBegin", "OnUidlEnd", "OnUidlLine", "Security", "CAFile"}));
    // The password is never written into a stored form.
    EXPECT_EQ(stored, (std::vector<String>{"Name", "Tag", "Host", "Port", "UserName", "Wait", "TimeOut",
                                           "MsgLines", "MsgNum", "OnDisplay", "OnMessageBegin", "OnMessageEnd",
                                           "OnMessageLine", "OnListBegin", "OnListEnd", "OnListLine", "OnUidlBegin",
                                           "OnUidlEnd", "OnUidlLine", "Security", "CAFile"}));
}

TEST(Pop3ClientComponent, IsRegisteredForStoredDescriptions)
{
    RegisterPop3Components();
    const TComponentClass* componentClass = FindComponentClass("TPop3Client");
    ASSERT_NE(componentClass, nullptr);
    TComponent owner(nullptr);
    TComponent* made = componentClass->Create(&owner);
    EXPECT_EQ(made->ClassName(), "TPop3Client");
    EXPECT_EQ(made->Owner(), &owner);
}

TEST(Pop3ClientComponent, ForgetsAFreedWaitControlOfTheSameOwnerOrAnother)
{
    for (bool sameOwner : {true, false}) {
        SCOPED_TRACE(sameOwner ? "same owner" : "another owner");
        TComponent owner(nullptr);
        TComponent otherOwner(nullptr);
        TWait* wait = new TWait(sameOwner ? &owner : &otherOwner);
        TPop3Client* client = new TPop3Client(&owner);
        client->SetWait(wait);
        client->SetHost("127.0.0.1");
        delete wait;
        EXPECT_EQ(client->Wait(), nullptr);
        EXPECT_FALSE(client->Connect());
        EXPECT_EQ(client->ErrorMessage(), "-ERR No wait object");
    }
}

}  // namespace
