// TComponentList. A hidden component (the nexus) asks each member for free
// notification, so a member freed elsewhere leaves the list before it is gone.
#include "Contnrs.h"

#include "ClassesErrors.h"
#include "UnicodeText.h"

#include <algorithm>
#include <string>

// Receives notifications on behalf of the list, which is not a TComponent and so cannot be
// notified itself.
class TComponentList::TNexus : public TComponent {
public:
    explicit TNexus(TComponentList& List) : TComponent(nullptr), FList(List) {}

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override
    {
        TComponent::Notification(AComponent, Operation);
        if (Operation != opRemove)
            return;
        // Every occurrence leaves; the component is being freed already.
        for (int Index = FList.IndexOf(AComponent); Index >= 0; Index = FList.IndexOf(AComponent))
            FList.RemoveAt(static_cast<std::size_t>(Index), lnExtracted);
    }

private:
    // The list owns the nexus, so the list is there as long as the nexus is.
    TComponentList& FList;
};

TComponentList::TComponentList(bool OwnsObjects) : FNexus(std::make_unique<TNexus>(*this)), FOwnsObjects(OwnsObjects)
{
}

// FItems alone would just drop its pointers; clearing frees what an owning list holds. Virtual
// calls from here stop at this class, so a subclass's Notify does not hear of these removals.
TComponentList::~TComponentList()
{
    Clear();
}

// Null and repeated components are accepted, and each entry takes a place of its own at the end.
int TComponentList::Add(TComponent* Component)
{
    FItems.push_back(Component);
    if (Component)
        Component->FreeNotification(FNexus.get());
    Notify(Component, lnAdded);
    return Count() - 1;
}

// In an owning list the component has been freed on return, so the caller must not use the pointer
// again.
int TComponentList::Remove(TComponent* Component)
{
    const int Index = IndexOf(Component);
    if (Index >= 0)
        Delete(Index);
    return Index;
}

TComponent* TComponentList::Extract(TComponent* Component)
{
    const int Index = IndexOf(Component);
    if (Index < 0)
        return nullptr;
    RemoveAt(static_cast<std::size_t>(Index), lnExtracted);
    return Component;
}

void TComponentList::Delete(int Index)
{
    // Throws EListError for a bad index, which lets RemoveAt go without a check.
    Items(Index); // the index check
    RemoveAt(static_cast<std::size_t>(Index), lnDeleted);
}

void TComponentList::Clear()
{
    // The size is read anew each round, because freeing a component that is listed twice makes the
    // nexus take out its other entries too.
    while (!FItems.empty())
        RemoveAt(FItems.size() - 1, lnDeleted);
}

int TComponentList::IndexOf(TComponent* Component) const
{
    const auto Found = std::find(FItems.begin(), FItems.end(), Component);
    return Found == FItems.end() ? -1 : static_cast<int>(Found - FItems.begin());
}

TComponent* TComponentList::Items(int Index) const
{
    if (Index < 0 || Index >= Count()) {
        WideString Message(SListIndexError);
        // Puts the number in place of %d, so index -1 ends the message with (-1).
        Message.replace(Message.find(u"%d"), 2, AsciiToWide(std::to_string(Index)));
        throw EListError(Message);
    }
    return FItems[static_cast<std::size_t>(Index)];
}

void TComponentList::RemoveAt(std::size_t Index, TListNotification Action)
{
    TComponent* Component = FItems[Index];
    // Erased before Notify runs, so that IndexOf there no longer counts this entry.
    FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(Index));
    Notify(Component, Action);
}

void TComponentList::Notify(void* Ptr, TListNotification Action)
{
    // Add has already asked for the notification, and a null entry has nothing to unwatch or free.
    if (Action == lnAdded || !Ptr)
        return;
    auto* Component = static_cast<TComponent*>(Ptr);
    // A component listed twice stays watched until its last occurrence leaves.
    if (IndexOf(Component) < 0)
        Component->RemoveFreeNotification(FNexus.get());
    // With A listed twice, deleting one entry leaves A watched. The delete here then lets the
    // nexus extract the other entry, so A is freed once.
    if (Action == lnDeleted && FOwnsObjects)
        delete Component;
}
