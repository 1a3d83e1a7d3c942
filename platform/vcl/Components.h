// TComponent: the base of everything placed on a form or data module.
//
// A component owns the components it is given as owner and frees them when it
// goes; it tells the components that asked (free notification) and its owner's
// other components that it is going; it has a name unique among its owner's
// components (without regard to case), a tag and a state (loading, reading,
// writing, destroying, inline).
//
// Invariants:
//  - A component is in its owner's list exactly while its Owner() is that
//    owner; Components(i) never holds a freed component.
//  - Free notification is mutual: when either of two components that asked
//    for it is destroyed, the other gets Notification(that one, opRemove).
//  - A non-empty name is a valid identifier, and no two components of one
//    owner share a name.
//  - The owner's published field of a component's name (TClassInfoBuilder::
//    Field) points to that component while it has the name and the owner.
//  - A component freed with delete frees what it owns while it is still
//    whole (BeforeDestruction): owned components may call back into any part
//    of it as they go. Its destructors run after that, with nothing owned
//    left; the partners that asked for free notification are told by the
//    base destructor, and may only compare the pointer.
#pragma once

#include "Persistent.h"

#include <functional>
#include <vector>

class TReader;
class TWriter;

class EComponentError : public Exception {
public:
    using Exception::Exception;
};

using TComponentState = unsigned;
inline constexpr TComponentState csLoading = 0x01;    // between the start of reading and Loaded
inline constexpr TComponentState csReading = 0x02;    // while its properties are read
inline constexpr TComponentState csWriting = 0x04;    // while it is written
inline constexpr TComponentState csDestroying = 0x08; // once its destruction has begun
inline constexpr TComponentState csInline = 0x10;     // a frame placed on a form: a root of its own

enum TOperation { opInsert, opRemove };

using TGetChildProc = std::function<void(TComponent* Child)>;

class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int Index) const { return FComponents.at(static_cast<std::size_t>(Index)); }
    // The position in the owner's list, -1 without owner.
    int ComponentIndex() const;
    void SetComponentIndex(int Value);
    // The owned component of that name (without regard to case), or nullptr.
    TComponent* FindComponent(WideStringView AName) const;
    void InsertComponent(TComponent* AComponent);
    void RemoveComponent(TComponent* AComponent);
    // Frees every owned component, the last first; the owner and the others
    // are told of each (Notification with opRemove). Called by a destructor,
    // it frees them while that class's part is still there: a class whose
    // members its owned components use as they go calls it first thing, for
    // instances not freed with delete (members, locals).
    void DestroyComponents();
    // Marks the component as being destroyed, and its owned components too.
    void Destroying();

    const WideString& Name() const { return FName; }
    // Refuses a name that is not an identifier or that another component of
    // the owner already has.
    void SetName(const WideString& NewName);
    Integer Tag() const { return FTag; }
    void SetTag(Integer Value) { FTag = Value; }
    TComponentState ComponentState() const { return FComponentState; }

    // Asks to be told (Notification with opRemove) when AComponent goes, and
    // tells AComponent the same about this one.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

    // Form streams. GetChildren gives the components written inside this one
    // (a form gives the components it owns); a reader makes the components it
    // reads inside this one owned by GetChildOwner (nullptr: the root) and
    // parented by GetChildParent.
    virtual void GetChildren(const TGetChildProc& Proc, TComponent* Root);
    virtual TComponent* GetChildOwner();
    virtual TComponent* GetChildParent();
    virtual bool HasParent() const;
    virtual TComponent* GetParentComponent() const;
    virtual void SetParentComponent(TComponent* Value);
    // Moves Child to position Order among this component's children.
    virtual void SetChildOrder(TComponent* Child, int Order);
    virtual void ReadState(TReader* Reader);
    virtual void WriteState(TWriter* Writer);
    // Refuses NewName for AComponent (owned by this one) when another owned
    // component has it.
    virtual void ValidateRename(TComponent* AComponent, const WideString& CurName, const WideString& NewName);

protected:
    // Marks it destroying and frees what it owns. The base destructor does
    // the same for a component not freed with delete, after the derived
    // parts are gone: see DestroyComponents.
    void BeforeDestruction() override;
    // After a form stream has set every property and reference.
    virtual void Loaded();
    // AComponent was inserted into or is being removed from the owner, or a
    // component that asked for free notification is going. Passed on to the
    // owned components.
    virtual void Notification(TComponent* AComponent, TOperation Operation);

private:
    friend class TReader;
    friend class TWriter;

    // Marks a component that asked for free notification: its removal from its
    // owner is told to the owner's other components even while the owner goes.
    static constexpr TComponentState csFreeNotification = 0x100;

    void Insert(TComponent* AComponent);
    void Remove(TComponent* AComponent);
    void RemoveFreeNotifications();
    void FreeOwned(bool OwnerWhole);
    // Sets (or clears) the owner's published field of this component's name.
    void SetReference(bool Enable);

    TComponent* FOwner = nullptr;
    WideString FName;
    Integer FTag = 0;
    TComponentState FComponentState = 0;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
};

// Components that can be found by name from anywhere (forms and data modules
// of the application): form streams resolve references to other roots, and
// give a second instance of a root a name of its own, through these finders.
using TFindGlobalComponent = TComponent* (*)(WideStringView Name);
void RegisterFindGlobalComponentProc(TFindGlobalComponent Proc);
void UnregisterFindGlobalComponentProc(TFindGlobalComponent Proc);
TComponent* FindGlobalComponent(WideStringView Name);
