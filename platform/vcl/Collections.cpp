/*
 * Keeps a collection's list and its items' links to it in step, and reports changes through the
 * virtual Update. Adding, moving and freeing an item all pass through SetCollection, which has the
 * old collection's RemoveItem and then the new one's InsertItem change the link. List changes end
 * in one of the Changed methods, which stay silent while the update count is above 0, so each
 * BeginUpdate needs its EndUpdate.
 */
#include "Collections.h"

#include "ClassesErrors.h"
#include "UnicodeText.h"

#include <algorithm>
#include <string>

TCollectionItem::TCollectionItem(TCollection* Collection)
{
    SetCollection(Collection);
}

TCollectionItem::~TCollectionItem()
{
    // Leaving the collection here is what lets Delete and Clear free an item without touching the
    // list themselves.
    SetCollection(nullptr);
}

const TClassInfo& TCollectionItem::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TCollectionItem>(u"TCollectionItem", &TPersistent::StaticClassInfo()).Build();
    return Info;
}

void TCollectionItem::SetCollection(TCollection* Value)
{
    if (FCollection == Value)
        return;
    if (FCollection != nullptr)
        FCollection->RemoveItem(this);
    if (Value != nullptr)
        Value->InsertItem(this);
}

int TCollectionItem::Index() const
{
    if (FCollection == nullptr)
        return -1;
    const auto& Items = FCollection->FItems;
    return static_cast<int>(std::find(Items.begin(), Items.end(), this) - Items.begin());
}

void TCollectionItem::SetIndex(int Value)
{
    const int Current = Index();
    if (Current < 0 || Current == Value)
        return;
    auto& Items = FCollection->FItems;
    // The upper bound is the last position, as the item is taken out before it is put back: in a
    // list of 3, a Value of 9 becomes 2, the end of the remaining two.
    Value = std::clamp(Value, 0, static_cast<int>(Items.size()) - 1);
    Items.erase(Items.begin() + Current);
    Items.insert(Items.begin() + Value, this);
    Changed(true);
}

void TCollectionItem::Changed(bool AllItems)
{
    if (FCollection != nullptr && FCollection->FUpdateCount == 0)
        FCollection->Update(AllItems ? nullptr : this);
}

TCollection::TCollection(const TClassInfo& ItemClass) : FItemClass(ItemClass)
{
}

TCollection::~TCollection()
{
    // No change reports while the collection goes.
    FUpdateCount = 1;
    // Clear's own BeginUpdate and EndUpdate move the count from 1 to 2 and back, so it never
    // reaches 0 here.
    Clear();
}

const TClassInfo& TCollection::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TCollection>(u"TCollection", &TPersistent::StaticClassInfo()).Build();
    return Info;
}

void TCollection::Assign(TPersistent* Source)
{
    auto* Other = dynamic_cast<TCollection*>(Source);
    if (Other == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    // One report covers the clearing and the copies. The catch block lowers the count as well,
    // since a count left above 0 would silence the collection.
    BeginUpdate();
    try {
        Clear();
        for (TCollectionItem* Item : Other->FItems)
            Add()->Assign(Item);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TCollectionItem* TCollection::Add()
{
    return FItemClass.CreateItem(this);
}

TCollectionItem* TCollection::Insert(int Index)
{
    TCollectionItem* Item = Add();
    Item->SetIndex(Index);
    return Item;
}

void TCollection::Delete(int Index)
{
    delete Items(Index);
}

void TCollection::Clear()
{
    if (FItems.empty())
        return;
    BeginUpdate();
    while (!FItems.empty())
        delete FItems.back();
    EndUpdate();
}

TCollectionItem* TCollection::Items(int Index) const
{
    if (Index < 0 || Index >= Count()) {
        WideString Message(SListIndexError);
        Message.replace(Message.find(u"%d"), 2, AsciiToWide(std::to_string(Index)));
        throw EListError(Message);
    }
    return FItems[static_cast<std::size_t>(Index)];
}

TCollectionItem* TCollection::FindItemID(int ID) const
{
    for (TCollectionItem* Item : FItems)
        if (Item->FID == ID)
            return Item;
    return nullptr;
}

void TCollection::BeginUpdate()
{
    ++FUpdateCount;
}

void TCollection::EndUpdate()
{
    --FUpdateCount;
    Changed();
}

void TCollection::Update(TCollectionItem*)
{
}

void TCollection::Changed()
{
    if (FUpdateCount == 0)
        Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* Item)
{
    FItems.push_back(Item);
    Item->FCollection = this;
    // Numbers only go up and are not reused after a removal; an item that moves to another
    // collection gets a new ID there.
    Item->FID = FNextID++;
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item)
{
    std::erase(FItems, Item);
    Item->FCollection = nullptr;
    Changed();
}
