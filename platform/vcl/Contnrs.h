// TComponentList: a list of components that forgets a component the moment
// it is freed elsewhere, and (when it owns its objects, the default) frees
// the components it deletes.
//
// Invariants: the list never holds a freed component; a component is freed by
// the list only when it leaves through Delete, Remove or Clear of an owning
// list (Extract and a component's own destruction never free it). Every
// change passes through Notify, which subclasses extend.
#pragma once

#include "Components.h"

#include <memory>
#include <vector>

enum TListNotification { lnAdded = 0, lnExtracted = 1, lnDeleted = 2 };

class TComponentList : public TObject {
public:
    explicit TComponentList(bool OwnsObjects = true);
    ~TComponentList() override;

    int Add(TComponent* Component);
    // Deletes the component's first occurrence; its former index, or -1.
    int Remove(TComponent* Component);
    // Takes the component's first occurrence out without freeing it.
    TComponent* Extract(TComponent* Component);
    void Delete(int Index);
    void Clear();
    int IndexOf(TComponent* Component) const;
    int Count() const { return static_cast<int>(FItems.size()); }
    // Raises EListError "List index out of bounds (%d)" outside 0..Count-1.
    TComponent* Items(int Index) const;
    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

protected:
    // Called after an item came in (lnAdded) or left (lnExtracted, lnDeleted).
    virtual void Notify(void* Ptr, TListNotification Action);

private:
    class TNexus;
    void RemoveAt(std::size_t Index, TListNotification Action);

    std::vector<TComponent*> FItems;
    std::unique_ptr<TNexus> FNexus;
    bool FOwnsObjects;
};
