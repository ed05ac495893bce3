// The socket's published properties and its stored description.
#include <gtest/gtest.h>

#include <vector>

#include "classlib/DescriptionReader.h"
#include "classlib/DescriptionWriter.h"
#include "classlib/Published.h"
#include "net/WSocket.h"
#include "wait/Wait.h"

namespace {

// A root that holds a socket and the wait control it uses, as a form would.
class TSocketHolder : public TComponent {
public:
    using TComponent::TComponent;
    String ClassName() const override { return "TSocketHolder"; }
    static const TPropList& Published()
    {
        static const TPropList list(TComponent::Published(), {
            Field("Wait1", &TSocketHolder::Wait1),
            Field("WSocket1", &TSocketHolder::WSocket1),
            Method<&TSocketHolder::WSocket1SessionClosed>("WSocket1SessionClosed"),
        });
        return list;
    }
    void WSocket1SessionClosed(TObject*, WORD) {}

    TWait* Wait1 = nullptr;
    TWSocket* WSocket1 = nullptr;
};

TEST(SocketPublished, ListsNameAndTagThenItsOwnInOrder)
{
    std::vector<String> names;
    for (const TPropInfo& info : TWSocket::Published()) names.push_back(info.Name);
    const std::vector<String> expected = {
        "Name", "Tag", "Addr", "Port", "Proto", "DnsResult", "DnsResultList", "State", "ReadCount", "RcvdCount",
        "LastError", "MultiThreaded", "OnDataAvailable", "OnDataSent", "OnSessionClosed", "OnSessionAvailable",
        "OnSessionConnected", "OnChangeState", "OnLineTooLong", "OnDnsLookupDone", "OnError", "WaitCtrl",
        "FlushTimeout", "SendFlags",
    };
    EXPECT_EQ(expected, names);
}

// Every stored property, none left out for having its usual value.
const char* const StoredHolder = R"(object Holder: TSocketHolder
  Tag = 0
  object Wait1: TWait
    Tag = 0
    Left = 0
    Top = 0
    Width = 192
    Height = 32
    Cursor = crDefault
    Hint = ''
    HelpContext = 0
    Caption = '60'
    ModalResult = 0
    Interval = 1000
    OnWait = nil
    OnWaiting = nil
    OnWaitStart = nil
    OnWaitStop = nil
    OnTimeout = nil
    Visible = True
    IsControl = True
  end
  object WSocket1: TWSocket
    Tag = 0
    Addr = '127.0.0.1'
    Port = '110'
    Proto = 'udp'
    DnsResultList = ()
    MultiThreaded = True
    OnDataAvailable = nil
    OnDataSent = nil
    OnSessionClosed = WSocket1SessionClosed
    OnSessionAvailable = nil
    OnSessionConnected = nil
    OnChangeState = nil
    OnLineTooLong = nil
    OnDnsLookupDone = nil
    OnError = nil
    WaitCtrl = Wait1
    FlushTimeout = 30
    SendFlags = wsSendUrgent
  end
end
)";

TEST(SocketPublished, AStoredSocketGoesOutAndComesBackWhole)
{
    RegisterWaitComponents();
    RegisterNetComponents();
    RegisterComponentClass<TSocketHolder>("TSocketHolder");
    TSocketHolder holder(nullptr);
    holder.SetName("Holder");
    auto* wait = new TWait(&holder);
    wait->SetName("Wait1");
    auto* socket = new TWSocket(&holder);
    socket->SetName("WSocket1");
    socket->SetAddr("127.0.0.1");
    socket->SetPort("110");
    socket->SetProto("udp");
    socket->SetMultiThreaded(true);
    socket->OnSessionClosed = TSessionClosed::Of<&TSocketHolder::WSocket1SessionClosed>(&holder);
    socket->SetWaitCtrl(wait);
    socket->SetFlushTimeout(30);
    socket->SetSendFlags(wsSendUrgent);
    EXPECT_EQ(StoredHolder, WriteComponent(&holder));

    TSocketHolder copy(nullptr);
    ReadComponent(StoredHolder, &copy);
    ASSERT_NE(nullptr, copy.WSocket1);
    EXPECT_EQ(copy.Wait1, copy.WSocket1->WaitCtrl());
    EXPECT_EQ("udp", copy.WSocket1->Proto());
    EXPECT_EQ(wsSendUrgent, copy.WSocket1->SendFlags());
    EXPECT_EQ(StoredHolder, WriteComponent(&copy));
}

}  // namespace
