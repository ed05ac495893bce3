#include "classlib/Classes.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "classlib/Published.h"

namespace {

void Erase(std::vector<TComponent*>& list, TComponent* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

const TPropList& TObject::Published()
{
    static const TPropList list;
    return list;
}

const TPropList& TComponent::Published()
{
    static const TPropList list({
        Property("Name", &TComponent::Name, &TComponent::SetName),
        Property("Tag", &TComponent::Tag, &TComponent::SetTag),
    });
    return list;
}

TComponent::TComponent(TComponent* AOwner)
{
    if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent()
{
    Destroying();
    // Copy first: a receiver may take itself off the list while being told.
    auto notifies = FFreeNotifies;
    FFreeNotifies.clear();
    for (TComponent* c : notifies) {
        Erase(c->FFreeNotifies, this);
        c->Notification(this, opRemove);
    }
    DestroyComponents();
    if (FOwner) FOwner->RemoveComponent(this);
}

TComponent* TComponent::FindComponent(const String& name) const
{
    for (TComponent* c : FComponents)
        if (!name.empty() && c->FName.size() == name.size()
            && std::equal(name.begin(), name.end(), c->FName.begin(),
                          [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); }))
            return c;
    return nullptr;
}

void TComponent::SetDesigning(bool designing)
{
    if (designing) FComponentState |= csDesigning;
    else FComponentState &= ~csDesigning;
    for (TComponent* c : FComponents) c->SetDesigning(designing);
}

void TComponent::SetLoading(bool loading)
{
    if (loading) FComponentState |= csLoading;
    else FComponentState &= ~csLoading;
}

void TComponent::InsertComponent(TComponent* component)
{
    if (component->FOwner) component->FOwner->RemoveComponent(component);
    component->FOwner = this;
    FComponents.push_back(component);
    if (IsDesigning()) component->SetDesigning(true);
    Broadcast(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component)
{
    if (component->FOwner != this) return;
    Broadcast(component, opRemove);
    Erase(FComponents, component);
    component->FOwner = nullptr;
}

void TComponent::FreeNotification(TComponent* component)
{
    if (!component || component == this) return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end())
        FFreeNotifies.push_back(component);
    if (std::find(component->FFreeNotifies.begin(), component->FFreeNotifies.end(), this)
        == component->FFreeNotifies.end())
        component->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component)
{
    if (!component) return;
    Erase(FFreeNotifies, component);
    Erase(component->FFreeNotifies, this);
}

void TComponent::Notification(TComponent*, TOperation)
{
}

void TComponent::Broadcast(TComponent* component, TOperation operation)
{
    Notification(component, operation);
    auto siblings = FComponents;
    for (TComponent* c : siblings)
        if (c != component) c->Notification(component, operation);
}

void TComponent::DestroyComponents()
{
    while (!FComponents.empty()) {
        TComponent* last = FComponents.back();
        RemoveComponent(last);
        delete last;
    }
}

void TComponent::Destroying()
{
    if (IsDestroying()) return;
    FComponentState |= csDestroying;
    for (TComponent* c : FComponents) c->Destroying();
}

namespace {

std::map<String, TComponentClass>& Registry()
{
    static std::map<String, TComponentClass> registry;
    return registry;
}

}  // namespace

void RegisterComponentClass(const String& className, const TComponentClass& componentClass)
{
    Registry()[className] = componentClass;
}

const TComponentClass* FindComponentClass(const String& className)
{
    auto it = Registry().find(className);
    return it == Registry().end() ? nullptr : &it->second;
}

int TStrings::IndexOf(const String& s) const
{
    for (int i = 0; i < Count(); ++i)
        if (Get(i) == s) return i;
    return -1;
}

String TStrings::Text() const
{
    String text;
    for (int i = 0; i < Count(); ++i) text += Get(i) + "\r\n";
    return text;
}

int TStringList::Add(const String& s)
{
    FItems.push_back(s);
    return Count() - 1;
}

void TStringList::Delete(int index)
{
    FItems.erase(FItems.begin() + index);
}
