#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/Classes.h"

namespace {

std::vector<std::string> journal;

// Records the notifications it hears and its own destruction.
class TRecorder : public TComponent {
public:
    // Named before it joins its owner, so the others hear of it by name.
    TRecorder(TComponent* owner, const String& name) : TComponent(nullptr)
    {
        SetName(name);
        if (owner) owner->InsertComponent(this);
    }
    ~TRecorder() override { journal.push_back(Name() + " freed"); }
    TComponent* Watched = nullptr;

protected:
    void Notification(TComponent* c, TOperation op) override
    {
        TComponent::Notification(c, op);
        journal.push_back(Name() + (op == opInsert ? " +" : " -") + c->Name());
        if (op == opRemove && c == Watched) Watched = nullptr;
    }
};

TEST(Component, OwnerFreesWhatItOwnsAndSiblingsHearArrivalsAndDepartures)
{
    journal.clear();
    auto* owner = new TRecorder(nullptr, "owner");
    auto* a = new TRecorder(owner, "a");
    auto* b = new TRecorder(owner, "b");
    EXPECT_EQ((std::vector<std::string>{"owner +a", "owner +b", "a +b"}), journal);
    EXPECT_EQ(b, owner->FindComponent("B"));

    journal.clear();
    delete a;
    EXPECT_EQ((std::vector<std::string>{"a freed", "owner -a", "b -a"}), journal);

    journal.clear();
    delete owner;
    // The owner's own override is gone by then; only what it owns is freed.
    EXPECT_EQ((std::vector<std::string>{"owner freed", "b freed"}), journal);
}

TEST(Component, FreeNotificationReachesAComponentWithAnotherOwner)
{
    journal.clear();
    auto* watcher = new TRecorder(nullptr, "watcher");
    auto* otherOwner = new TRecorder(nullptr, "other");
    auto* watched = new TRecorder(otherOwner, "watched");
    watcher->Watched = watched;
    watcher->FreeNotification(watched);

    delete otherOwner;
    EXPECT_EQ(nullptr, watcher->Watched);

    // The link is gone with the component: freeing the watcher later touches nothing freed.
    delete watcher;
}

bool probeSawOwnerDestroying = false;

struct TProbe : TComponent {
    explicit TProbe(TComponent* owner) : TComponent(owner), owner(owner) {}
    ~TProbe() override { probeSawOwnerDestroying = owner->IsDestroying() && IsDestroying(); }
    TComponent* owner;
};

TEST(Component, DestroyingFlagIsSetBeforeOwnedComponentsGo)
{
    auto* owner = new TComponent(nullptr);
    new TProbe(owner);
    delete owner;
    EXPECT_TRUE(probeSawOwnerDestroying);
}

TEST(Registry, CreatesARegisteredClassByName)
{
    struct TWidget : TComponent {
        using TComponent::TComponent;
        String ClassName() const override { return "TWidget"; }
    };
    RegisterComponentClass<TWidget>("TWidget");
    TComponent owner(nullptr);
    const TComponentClass* widgetClass = FindComponentClass("TWidget");
    ASSERT_NE(nullptr, widgetClass);
    TComponent* made = widgetClass->Create(&owner);
    EXPECT_EQ("TWidget", made->ClassName());
    EXPECT_EQ(&owner, made->Owner());
    EXPECT_EQ(nullptr, FindComponentClass("TNoSuchClass"));
}

TEST(StringList, AddsCountsAndJoins)
{
    TStringList list;
    EXPECT_EQ(0, list.Add("one"));
    EXPECT_EQ(1, list.Add("two"));
    EXPECT_EQ(1, list.IndexOf("two"));
    EXPECT_EQ("one\r\ntwo\r\n", list.Text());
    list.Delete(0);
    EXPECT_EQ("two", list[0]);
    list.Clear();
    EXPECT_EQ(0, list.Count());
}

TEST(Events, CompareSaveAndRestore)
{
    struct TTarget {
        int hits = 0;
        void Hit(TObject*) { ++hits; }
        void Other(TObject*) {}
    } target;
    TNotifyEvent none;
    EXPECT_FALSE(none);
    TNotifyEvent hit = TNotifyEvent::Of<&TTarget::Hit>(&target);
    TNotifyEvent saved = hit;
    EXPECT_EQ(saved, hit);
    EXPECT_NE(hit, TNotifyEvent::Of<&TTarget::Other>(&target));
    saved(nullptr);
    EXPECT_EQ(1, target.hits);
}

}  // namespace
