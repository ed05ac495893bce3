// The object model: objects, components with owners and removal notification, string lists,
// and the registry that creates a component class from its name.
#pragma once

#include <vector>

#include "classlib/Events.h"
#include "classlib/SysUtils.h"

class TPropList;

class TObject {
public:
    virtual ~TObject() = default;
    // The class name a stored description uses for this object.
    virtual String ClassName() const { return "TObject"; }
    // The published properties of this class (none); classlib/Published.h tells how a class
    // publishes its own.
    static const TPropList& Published();
};

enum TOperation { opInsert, opRemove };

enum TComponentStateFlag : unsigned {
    csLoading = 1u << 0,     // a stored description is being read into it
    csDesigning = 1u << 1,   // it lives in a designer, not in a running program
    csDestroying = 1u << 2,  // its destruction has begun
};

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    String ClassName() const override { return "TComponent"; }
    static const TPropList& Published();  // Name, Tag

    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int index) const { return FComponents.at(index); }
    TComponent* FindComponent(const String& name) const;

    const String& Name() const { return FName; }
    void SetName(const String& name) { FName = name; }
    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }

    unsigned ComponentState() const { return FComponentState; }
    bool IsDesigning() const { return FComponentState & csDesigning; }
    bool IsLoading() const { return FComponentState & csLoading; }
    bool IsDestroying() const { return FComponentState & csDestroying; }
    void SetDesigning(bool designing);  // this component and every one it owns
    void SetLoading(bool loading);

    // Ownership: the owner frees what it owns; its other components hear of each arrival and
    // departure through Notification.
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

    // Links this component and `component`, whoever owns them: whichever goes first, the other
    // is told through Notification(goner, opRemove).
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    // Called after a stored description has set every property and resolved every reference.
    virtual void Loaded() { SetLoading(false); }

    // The component that a stored description nests this one in, and that it is put into when
    // read: a control's parent. Components without a parent have none.
    virtual TComponent* GetParentComponent() const { return nullptr; }
    virtual void SetParentComponent(TComponent*) {}

protected:
    virtual void Notification(TComponent* AComponent, TOperation Operation);

    // Frees every owned component, last first. A class whose owned components still use it
    // while they go calls this at the start of its own destructor.
    void DestroyComponents();
    // Marks this component and its owned ones as being destroyed.
    void Destroying();

private:
    void Broadcast(TComponent* component, TOperation operation);

    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    String FName;
    int FTag = 0;
    unsigned FComponentState = 0;
};

// The classes a stored description can name: how to create each and what it publishes. Each
// library registers its classes from a function the program calls, since a static library's
// initialisers are dropped by the linker unless something refers to them.
using TComponentFactory = TComponent* (*)(TComponent* owner);
struct TComponentClass {
    TComponentFactory Create;
    const TPropList& (*Published)();
};
void RegisterComponentClass(const String& className, const TComponentClass& componentClass);
const TComponentClass* FindComponentClass(const String& className);  // null when unknown

template <class T>
void RegisterComponentClass(const String& className)
{
    RegisterComponentClass(className, {[](TComponent* owner) -> TComponent* { return new T(owner); }, &T::Published});
}

class TStrings : public TObject {
public:
    String ClassName() const override { return "TStrings"; }
    virtual int Count() const = 0;
    virtual const String& Get(int index) const = 0;
    virtual int Add(const String& s) = 0;
    virtual void Clear() = 0;
    const String& operator[](int index) const { return Get(index); }
    int IndexOf(const String& s) const;
    // The lines joined, each followed by CR LF.
    String Text() const;
};

class TStringList : public TStrings {
public:
    String ClassName() const override { return "TStringList"; }
    int Count() const override { return static_cast<int>(FItems.size()); }
    const String& Get(int index) const override { return FItems.at(index); }
    int Add(const String& s) override;
    void Clear() override { FItems.clear(); }
    void Delete(int index);

private:
    std::vector<String> FItems;
};
