/*
 * Keeps the tree of owned components: their names, the notices they send each other and the order
 * in which they go. InsertComponent and RemoveComponent change the owner's list, keep its
 * published field up to date and pass a Notification down the tree. A component freed with delete
 * first marks its whole subtree as destroying, then frees what it owns from the last to the first,
 * then tells its remaining free notification partners and at last leaves its owner. A locked list
 * of global finders serves lookups by name from anywhere.
 */
#include "Components.h"

#include "Identifiers.h"
#include "Reader.h"
#include "Writer.h"

#include <algorithm>
#include <mutex>

TComponent::TComponent(TComponent* AOwner)
{
    // This runs before any derived constructor, so whoever hears of the insertion sees a bare
    // TComponent without a name.
    if (AOwner != nullptr)
        AOwner->InsertComponent(this);
}

TComponent::~TComponent()
{
    Destroying();
    RemoveFreeNotifications();
    FreeOwned(false);
    // An owner that frees this component has already cleared FOwner, so only a component freed on
    // its own still has to leave the list.
    if (FOwner != nullptr)
        FOwner->RemoveComponent(this);
}

void TComponent::BeforeDestruction()
{
    Destroying();
    DestroyComponents();
    TPersistent::BeforeDestruction();
}

void TComponent::RemoveFreeNotifications()
{
    while (!FFreeNotifies.empty()) {
        // The pair is undone on both sides before the call, so Other's list keeps no pointer to a
        // component that is going.
        TComponent* Other = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        std::erase(Other->FFreeNotifies, this);
        Other->Notification(this, opRemove);
    }
}

const TClassInfo& TComponent::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TComponent>(u"TComponent", &TPersistent::StaticClassInfo())
        .Property(u"Name", TypeInfoWideString(), &TComponent::Name, &TComponent::SetName).Stored(false)
        .Property(u"Tag", TypeInfoInteger(), &TComponent::FTag, &TComponent::FTag).Default(0)
        .Build();
    return Info;
}

int TComponent::ComponentIndex() const
{
    if (FOwner == nullptr)
        return -1;
    const auto& Siblings = FOwner->FComponents;
    return static_cast<int>(std::find(Siblings.begin(), Siblings.end(), this) - Siblings.begin());
}

void TComponent::SetComponentIndex(int Value)
{
    if (FOwner == nullptr)
        return;
    auto& Siblings = FOwner->FComponents;
    const int Count = static_cast<int>(Siblings.size());
    Value = std::clamp(Value, 0, Count - 1);
    const int Current = ComponentIndex();
    if (Current == Value)
        return;
    Siblings.erase(Siblings.begin() + Current);
    Siblings.insert(Siblings.begin() + Value, this);
}

TComponent* TComponent::FindComponent(WideStringView AName) const
{
    if (AName.empty())
        return nullptr;
    for (TComponent* Component : FComponents)
        if (SameName(Component->FName, AName))
            return Component;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent)
{
    if (!AComponent->FName.empty())
        ValidateRename(AComponent, u"", AComponent->FName);
    Insert(AComponent);
    AComponent->SetReference(true);
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent)
{
    if (!AComponent->FName.empty())
        ValidateRename(AComponent, AComponent->FName, u"");
    // Announced while the component is still in the list, so it hears of its own removal too.
    // SetReference needs FOwner, so Remove comes last.
    Notification(AComponent, opRemove);
    AComponent->SetReference(false);
    Remove(AComponent);
}

void TComponent::Insert(TComponent* AComponent)
{
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
}

void TComponent::Remove(TComponent* AComponent)
{
    std::erase(FComponents, AComponent);
    AComponent->FOwner = nullptr;
}

void TComponent::DestroyComponents()
{
    FreeOwned(true);
}

void TComponent::FreeOwned(bool OwnerWhole)
{
    while (!FComponents.empty()) {
        TComponent* Instance = FComponents.back();
        // Also marks a component that was added after the owner's own mark, which the walk in
        // Destroying did not reach.
        Instance->Destroying();
        // A whole owner and its other components hear of the removal, so they
        // let go of the component. A half-destroyed owner (a base destructor)
        // must not be called: then only a component that asked for free
        // notification is announced.
        if (OwnerWhole || (Instance->FComponentState & csFreeNotification) != 0)
            RemoveComponent(Instance);
        else
            Remove(Instance);
        delete Instance;
    }
}

void TComponent::Destroying()
{
    if ((FComponentState & csDestroying) != 0)
        return;
    FComponentState |= csDestroying;
    for (TComponent* Component : FComponents)
        Component->Destroying();
}

void TComponent::SetName(const WideString& NewName)
{
    if (FName == NewName)
        return;
    // Both checks come before anything changes, so a refused name leaves the old one and its field
    // in place.
    if (!NewName.empty() && !IsValidIdent(NewName))
        throw EComponentError(u"\"" + NewName + u"\" is not a valid component name");
    if (FOwner != nullptr)
        FOwner->ValidateRename(this, FName, NewName);
    else
        ValidateRename(nullptr, FName, NewName);
    // The field is found by name: the old name's field must be cleared before FName changes, and
    // the new one's set after.
    SetReference(false);
    FName = NewName;
    SetReference(true);
}

void TComponent::SetReference(bool Enable)
{
    if (FOwner == nullptr || FName.empty())
        return;
    // While the owner is in its base destructor, ClassInfo answers TComponent's own description,
    // which declares no fields, so no destroyed part is written to.
    if (const TFieldInfo* Field = FOwner->ClassInfo().FindField(FName))
        Field->Set(FOwner, Enable ? this : nullptr);
}

void TComponent::ValidateRename(TComponent* AComponent, const WideString& CurName, const WideString& NewName)
{
    if (AComponent != nullptr && !SameName(CurName, NewName) && AComponent->FOwner == this) {
        const TComponent* Existing = FindComponent(NewName);
        if (Existing != nullptr && Existing != AComponent)
            throw EComponentError(u"A component named " + NewName + u" already exists");
    }
}

void TComponent::FreeNotification(TComponent* AComponent)
{
    // Two components of one owner need no entry, as the owner's Notification reaches both.
    // Otherwise each side adds the other, and the calls back and forth end when one finds its
    // entry already there.
    if (FOwner == nullptr || AComponent->FOwner != FOwner) {
        if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end()) {
            FFreeNotifies.push_back(AComponent);
            AComponent->FreeNotification(this);
        }
    }
    FComponentState |= csFreeNotification;
}

void TComponent::RemoveFreeNotification(TComponent* AComponent)
{
    std::erase(FFreeNotifies, AComponent);
    std::erase(AComponent->FFreeNotifies, this);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation)
{
    if (Operation == opRemove && AComponent != nullptr)
        RemoveFreeNotification(AComponent);
    // A notified component may free others; walk down and stay inside the list.
    for (std::size_t I = FComponents.size(); I > 0;) {
        --I;
        if (I >= FComponents.size())
            I = FComponents.size();
        else
            FComponents[I]->Notification(AComponent, Operation);
    }
}

void TComponent::GetChildren(const TGetChildProc&, TComponent*)
{
}

TComponent* TComponent::GetChildOwner()
{
    return nullptr;
}

TComponent* TComponent::GetChildParent()
{
    return this;
}

bool TComponent::HasParent() const
{
    return false;
}

TComponent* TComponent::GetParentComponent() const
{
    return nullptr;
}

void TComponent::SetParentComponent(TComponent*)
{
}

void TComponent::SetChildOrder(TComponent*, int)
{
}

void TComponent::ReadState(TReader* Reader)
{
    Reader->ReadData(this);
}

void TComponent::WriteState(TWriter* Writer)
{
    Writer->WriteData(this);
}

void TComponent::Loaded()
{
    FComponentState &= ~csLoading;
}

namespace {
struct TGlobalFinders {
    std::mutex Lock;
    std::vector<TFindGlobalComponent> Procs;
};

TGlobalFinders& GlobalFinders()
{
    // Made on first use, so finders can be registered while other static objects are still being
    // set up.
    static TGlobalFinders Instance;
    return Instance;
}
} // namespace

void RegisterFindGlobalComponentProc(TFindGlobalComponent Proc)
{
    TGlobalFinders& F = GlobalFinders();
    std::lock_guard Guard(F.Lock);
    if (std::find(F.Procs.begin(), F.Procs.end(), Proc) == F.Procs.end())
        F.Procs.push_back(Proc);
}

void UnregisterFindGlobalComponentProc(TFindGlobalComponent Proc)
{
    TGlobalFinders& F = GlobalFinders();
    std::lock_guard Guard(F.Lock);
    std::erase(F.Procs, Proc);
}

TComponent* FindGlobalComponent(WideStringView Name)
{
    std::vector<TFindGlobalComponent> Procs;
    {
        TGlobalFinders& F = GlobalFinders();
        std::lock_guard Guard(F.Lock);
        // The finders run on a copy, outside the lock: one that registers a finder or looks up a
        // name itself would otherwise lock the mutex twice.
        Procs = F.Procs;
    }
    for (TFindGlobalComponent Proc : Procs)
        if (TComponent* Found = Proc(Name))
            return Found;
    return nullptr;
}
