// TCollection and TCollectionItem: an owned, ordered list of items of one
// class (grid columns, status-bar panels), stored in form streams as one
// property whose value lists the items' properties.
//
// Invariants: an item belongs to at most one collection and is in that
// collection's list exactly while Collection() names it; every item gets an ID
// unique within its collection that never changes; a collection frees its items.
#pragma once

#include "Persistent.h"

#include <vector>

class TCollection;

class TCollectionItem : public TPersistent {
public:
    explicit TCollectionItem(TCollection* Collection);
    ~TCollectionItem() override;

    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TCollection* Collection() const { return FCollection; }
    // Moves the item from its collection into another (nullptr: none).
    void SetCollection(TCollection* Value);
    int ID() const { return FID; }
    // The position in the collection, -1 when in none.
    int Index() const;
    void SetIndex(int Value);

protected:
    // Tells the collection that this item (or, with AllItems, every item) changed.
    void Changed(bool AllItems);

private:
    friend class TCollection;
    TCollection* FCollection = nullptr;
    int FID = 0;
};

class TCollection : public TPersistent {
public:
    // ItemClass describes the items' class; it must be able to make items.
    explicit TCollection(const TClassInfo& ItemClass);
    ~TCollection() override;

    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // A collection is copied item by item into new items of this collection's class.
    void Assign(TPersistent* Source) override;

    TCollectionItem* Add();
    TCollectionItem* Insert(int Index);
    void Delete(int Index);
    void Clear();
    int Count() const { return static_cast<int>(FItems.size()); }
    TCollectionItem* Items(int Index) const;
    TCollectionItem* FindItemID(int ID) const;
    const TClassInfo& ItemClass() const { return FItemClass; }

    // Changes between the two calls are reported once, at the end, for all items.
    void BeginUpdate();
    void EndUpdate();

protected:
    // An item (nullptr: any number of items) changed, was added or went.
    virtual void Update(TCollectionItem* Item);
    void Changed();
    int UpdateCount() const { return FUpdateCount; }

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* Item);
    void RemoveItem(TCollectionItem* Item);

    const TClassInfo& FItemClass;
    std::vector<TCollectionItem*> FItems;
    int FNextID = 0;
    int FUpdateCount = 0;
};
