/*
 * Stores pointer-sized items in one block that has free slots at both ends, and builds an integer
 * list on top of it by holding each number as a pointer. Changes to the items' number go through
 * the pointer list, which first brings its storage into a consistent state and then notifies. The
 * integer list hooks into that notification, turns the item back into a number and passes it to
 * its own handler. Its sorted flag decides whether a value is appended or placed by binary search,
 * so code that fills the inner list directly has to sort afterwards.
 */
#include "OrvQVClasses.h"

#include "ClassesErrors.h"
#include "Format.h"
#include "IntegerText.h"
#include "OrvClasses.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The result is never below 4, so growing always makes progress. Capacity 8 gives 4, 64 gives 16,
// 400 gives 100, and large lists gain at most 0x4000 slots at a time.
int GrowthDelta(int capacity)
{
    if (capacity <= 8)
        return 4;
    if (capacity <= 64)
        return 16;
    return std::min(capacity / 4, 0x4000);
}

// Partitions in place, recurses into the left part and loops on for the right part. Equal items
// may change their order. For 3, 1, 2 the pivot is 1: the first swap gives 1, 3, 2, and the next
// round sorts the last two. The comparison must be consistent, because the inner scans have no
// bounds check and rely on the pivot to stop them.
void QuickSort(void** items, int left, int right, const TOrvListSortCompare& compare)
{
    int i;
    do {
        i = left;
        int j = right;
        // The pivot is held by value, so swapping its slot during the scan does no harm.
        void* pivot = items[(left + right) >> 1];
        do {
            while (compare(items[i], pivot) < 0)
                ++i;
            while (compare(items[j], pivot) > 0)
                --j;
            if (i <= j) {
                std::swap(items[i], items[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (left < j)
            QuickSort(items, left, j, compare);
        left = i;
    } while (i < right);
}

// Sign-extends the number, so equal integers become equal pointers and can be searched for as
// such. The value 0 becomes a null item.
void* AsItem(Integer value)
{
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(value));
}

Integer AsInteger(void* item)
{
    return static_cast<Integer>(reinterpret_cast<std::intptr_t>(item));
}

} // namespace

// ---- TOrvList ------------------------------------------------------------------

TOrvList::~TOrvList()
{
    // Goes through Delete, so the handler still hears of the remaining items before the storage is
    // freed.
    SetCount(0);
    std::free(FBlock);
}

void TOrvList::Error(WideStringView Message, int Data)
{
    throw EListError(Format(WideString(Message), {Data}));
}

void TOrvList::Notify(void* Item, TListNotification Action)
{
    if (OnNotify)
        OnNotify(Item, Action);
}

// Reallocation may move the block, so the first item is carried over as an offset. FBlockEnd is
// left for the caller to set. When memory runs out the old block and the pointers into it remain
// valid.
void TOrvList::Resize(std::size_t slots)
{
    void* block = std::realloc(FBlock, slots * sizeof(void*));
    if (!block)
        throw std::bad_alloc();
    std::ptrdiff_t gap = FFirst - FBlock;
    FBlock = static_cast<void**>(block);
    FFirst = FBlock + gap;
}

void TOrvList::EnsureFrontGap()
{
    if (FFirst != FBlock)
        return;
    const int capacity = Capacity();
    const int delta = GrowthDelta(capacity);
    Resize(static_cast<std::size_t>(capacity) + delta);
    // The new slots are at the end of the block, so the items move up by delta to turn them into a
    // front gap. With capacity 4 the block grows to 8 slots and the items start at slot 4; the
    // capacity itself stays 4.
    std::memmove(FBlock + delta, FBlock, static_cast<std::size_t>(FCount) * sizeof(void*));
    FFirst = FBlock + delta;
    FBlockEnd = FFirst + capacity;
}

void TOrvList::SetCapacity(int NewCapacity)
{
    if (NewCapacity < FCount || NewCapacity > MaxListSize)
        throw EOrvGeneralError(Format(u"List capacity out of bounds (%d)", {NewCapacity}));
    if (NewCapacity == Capacity())
        return;
    // A gap of at least one slot also means that the size requested below is never zero, even for
    // capacity 0.
    EnsureFrontGap();
    const std::ptrdiff_t gap = FFirst - FBlock;
    Resize(static_cast<std::size_t>(gap) + NewCapacity);
    FBlockEnd = FFirst + NewCapacity;
}

// Starting from an empty list, repeated growth gives capacities 4, 8, 12, 28, 44, 60, 76 and 95.
void TOrvList::Grow()
{
    SetCapacity(Capacity() + GrowthDelta(Capacity()));
}

int TOrvList::Add(void* Item)
{
    if (FCount == Capacity())
        Grow();
    FFirst[FCount] = Item;
    // The index is taken before the notification, so a handler that changes the list does not
    // alter the returned value.
    const int index = FCount++;
    // Null items come and go without a notification, here as in Insert and Delete.
    if (Item)
        Notify(Item, lnAdded);
    return index;
}

void TOrvList::Insert(int Index, void* Item)
{
    if (Index < 0 || Index > FCount)
        Error(SListIndexError, Index);
    if (FCount == Capacity())
        Grow();
    // In a list of 5, inserting at 1 moves one item down into the gap, while inserting at 3 moves
    // two items up. The gap must exist before FFirst steps back, or the write would land in front
    // of the block.
    if (Index < FCount - Index) {
        EnsureFrontGap();
        --FFirst;
        std::memmove(FFirst, FFirst + 1, static_cast<std::size_t>(Index) * sizeof(void*));
    } else {
        std::memmove(FFirst + Index + 1, FFirst + Index, static_cast<std::size_t>(FCount - Index) * sizeof(void*));
    }
    FFirst[Index] = Item;
    ++FCount;
    if (Item)
        Notify(Item, lnAdded);
}

void TOrvList::Delete(int Index, int Count)
{
    if (Count <= 0)
        throw EOrvInternalError(Format(u"Internal Error: DelCount must be greater than 0. (%d)", {Count}));
    // The 64-bit sum keeps a huge Count from overflowing and passing the check.
    if (Index < 0 || static_cast<Int64>(Index) + Count - 1 >= FCount)
        Error(SListIndexError, Index);
    // The move below overwrites these slots, so the items are copied out first. They are reported
    // only once the list is whole again, in their list order.
    std::vector<void*> deleted(FFirst + Index, FFirst + Index + Count);
    const int before = Index;
    const int behind = FCount - Index - Count;
    if (before < behind) {
        std::memmove(FFirst + Count, FFirst, static_cast<std::size_t>(before) * sizeof(void*));
        // The freed slots join the front gap, so the capacity falls by Count while the block keeps
        // its size.
        FFirst += Count;
    } else {
        std::memmove(FFirst + Index, FFirst + Index + Count, static_cast<std::size_t>(behind) * sizeof(void*));
    }
    FCount -= Count;
    for (void* item : deleted)
        if (item)
            Notify(item, lnDeleted);
}

void* TOrvList::Get(int Index) const
{
    if (Index < 0 || Index >= FCount)
        const_cast<TOrvList*>(this)->Error(SListIndexError, Index);
    return FFirst[Index];
}

int TOrvList::IndexOf(void* Item) const
{
    for (int i = 0; i < FCount; ++i)
        if (FFirst[i] == Item)
            return i;
    return -1;
}

void TOrvList::SetCount(int NewCount)
{
    if (NewCount < 0 || NewCount > MaxListSize)
        Error(u"List count out of bounds (%d)", NewCount);
    if (NewCount > Capacity())
        SetCapacity(NewCount);
    if (NewCount > FCount) {
        // Fresh storage holds arbitrary bytes, so the added slots are set to null. They are not
        // reported as added.
        std::memset(FFirst + FCount, 0, static_cast<std::size_t>(NewCount - FCount) * sizeof(void*));
        FCount = NewCount;
    } else if (NewCount < FCount) {
        Delete(NewCount, FCount - NewCount);
    }
}

void TOrvList::Clear()
{
    // The items have to go first, because a capacity below the count is refused.
    SetCount(0);
    SetCapacity(0);
}

void TOrvList::Sort(const TOrvListSortCompare& Compare)
{
    if (FCount > 1)
        QuickSort(FFirst, 0, FCount - 1, Compare);
}

void TOrvList::Assign(TOrvList* ListA, TListAssignOp Operator, TOrvList* ListB)
{
    TOrvList* source = ListA;
    if (ListB) {
        Assign(ListA);
        source = ListB;
    }
    // With 1, 2, 3 here and 2, 3, 4 in the source: laAnd leaves 2, 3; laOr gives 1, 2, 3, 4; laXor
    // gives 1, 4; laSrcUnbind leaves 1; laDestUnbind gives 4.
    switch (Operator) {
    case laCopy: {
        // A copy of the items first, so that a list assigned to itself survives its Clear.
        std::vector<void*> items(source->FFirst, source->FFirst + source->FCount);
        const int capacity = source->Capacity();
        Clear();
        SetCapacity(capacity);
        for (void* item : items)
            Add(item);
        break;
    }
    case laAnd:
        // Runs backwards so that a deletion does not shift items still to be visited.
        for (int i = FCount - 1; i >= 0; --i)
            if (source->IndexOf(FFirst[i]) == -1)
                Delete(i);
        break;
    case laOr:
        for (int i = 0; i < source->FCount; ++i)
            if (IndexOf(source->FFirst[i]) == -1)
                Add(source->FFirst[i]);
        break;
    case laXor: {
        // Collected before the deletions below; afterwards the common items would look missing too
        // and would be added back.
        std::vector<void*> missing;
        for (int i = 0; i < source->FCount; ++i)
            if (IndexOf(source->FFirst[i]) == -1)
                missing.push_back(source->FFirst[i]);
        for (int i = FCount - 1; i >= 0; --i)
            if (source->IndexOf(FFirst[i]) != -1)
                Delete(i);
        const int needed = FCount + static_cast<int>(missing.size());
        if (needed > Capacity())
            SetCapacity(needed);
        for (void* item : missing)
            Add(item);
        break;
    }
    case laSrcUnbind:
        for (int i = FCount - 1; i >= 0; --i)
            if (source->IndexOf(FFirst[i]) != -1)
                Delete(i);
        break;
    case laDestUnbind: {
        // Collected before Clear, since the test needs this list's old items. The scan runs from
        // the end, so the items are added in reverse source order.
        std::vector<void*> onlyInSource;
        for (int i = source->FCount - 1; i >= 0; --i)
            if (IndexOf(source->FFirst[i]) == -1)
                onlyInSource.push_back(source->FFirst[i]);
        Clear();
        for (void* item : onlyInSource)
            Add(item);
        break;
    }
    }
}

// ---- TOrvIntegerList -------------------------------------------------------------

TOrvIntegerList::TOrvIntegerList() : FList(std::make_unique<TOrvList>())
{
    // Calls the virtual method rather than the handler, so an override in a derived class hears of
    // changes too.
    FList->OnNotify = [this](void* item, TListNotification action) { Notify(AsInteger(item), action); };
}

TOrvIntegerList::~TOrvIntegerList()
{
    // The inner list is destroyed after this body and reports its items then; unhooking it keeps
    // those calls from reaching an object that is already being torn down.
    FList->OnNotify = nullptr;
}

void TOrvIntegerList::Notify(Integer Item, TListNotification Action)
{
    if (OnNotify)
        OnNotify(Item, Action);
}

int TOrvIntegerList::Add(Integer Value)
{
    if (!FSorted)
        return FList->Add(AsItem(Value));
    int index = 0;
    // Only the position matters here; a value that is already present is stored again.
    Find(Value, index);
    FList->Insert(index, AsItem(Value));
    return index;
}

void TOrvIntegerList::Delete(int Index)
{
    FList->Delete(Index);
}

void TOrvIntegerList::Clear()
{
    FList->Clear();
}

Integer TOrvIntegerList::Get(int Index) const
{
    return AsInteger(FList->Get(Index));
}

// In 1, 3, 3, 5 the value 3 narrows to index 1, the first of its equals. For 9 the index is 4, the
// count, which is why the bound is tested before the last read.
bool TOrvIntegerList::Find(Integer Value, int& Index) const
{
    int low = 0;
    int high = FList->Count();
    void** items = FList->List();
    while (low < high) {
        int middle = low + (high - low) / 2;
        if (AsInteger(items[middle]) < Value)
            low = middle + 1;
        else
            high = middle;
    }
    Index = low;
    return low < FList->Count() && AsInteger(items[low]) == Value;
}

int TOrvIntegerList::IndexOf(Integer Value) const
{
    if (FSorted) {
        int index = 0;
        return Find(Value, index) ? index : -1;
    }
    return FList->IndexOf(AsItem(Value));
}

// Removes one occurrence, the first, and does nothing when the value is absent.
void TOrvIntegerList::DeleteValue(Integer Value)
{
    int index = IndexOf(Value);
    if (index >= 0)
        Delete(index);
}

void TOrvIntegerList::SetSorted(bool Value)
{
    if (Value && !FSorted)
        FList->Sort([](void* a, void* b) { return CompareInts(AsInteger(a), AsInteger(b)); });
    FSorted = Value;
}

void TOrvIntegerList::LoadFromIntArray(const std::vector<Integer>& Values)
{
    // Filling the inner list directly avoids a search and a move per value; one sort at the end
    // restores the order. Handlers therefore hear the values in the order given.
    FList->Clear();
    FList->SetCapacity(static_cast<int>(Values.size()));
    for (Integer value : Values)
        FList->Add(AsItem(value));
    if (FSorted)
        FList->Sort([](void* a, void* b) { return CompareInts(AsInteger(a), AsInteger(b)); });
}

void TOrvIntegerList::SaveToIntArray(std::vector<Integer>& Values) const
{
    Values = GetIntArray();
}

std::vector<Integer> TOrvIntegerList::GetIntArray() const
{
    std::vector<Integer> values;
    values.reserve(static_cast<std::size_t>(Count()));
    for (int i = 0; i < Count(); ++i)
        values.push_back(AsInteger(FList->List()[i]));
    return values;
}

void TOrvIntegerList::SaveToIntList(TOrvIntegerList* Other) const
{
    Other->LoadFromIntArray(GetIntArray());
}

void TOrvIntegerList::LoadFromIntList(const TOrvIntegerList* Other)
{
    // The array is a separate copy, so the values survive the clearing of this list even when
    // Other is the same list.
    LoadFromIntArray(Other->GetIntArray());
}

WideString TOrvIntegerList::CommaText() const
{
    WideString text;
    for (int i = 0; i < Count(); ++i) {
        if (i > 0)
            text += u", ";
        text += IntToStr(Get(i));
    }
    return text;
}

void TOrvIntegerList::SetCommaText(const WideString& Value)
{
    TOrvStringList entries;
    entries.SetCommaText(Value);
    Clear();
    for (int i = 0; i < entries.Count(); ++i) {
        Integer number = 0;
        // Entries that do not convert are skipped without an error. Going through Add lets a
        // sorted list put "3, x, 1" in place as 1, 3.
        if (TryStrToInt(entries.Strings(i), number))
            Add(number);
    }
}

void TOrvComponentList::Notify(void* Ptr, TListNotification Action)
{
    // The inherited step must remain, since this override would otherwise replace the component
    // list's own handling of the item.
    TComponentList::Notify(Ptr, Action);
    if (OnNotify)
        OnNotify(Ptr, Action);
}
