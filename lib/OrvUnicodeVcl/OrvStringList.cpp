// TOrvStringList: the wide list in memory, optionally sorted, with change
// events framed by the update count.
#include "OrvClasses.h"

#include "ClassesErrors.h"
#include "WinNls.h"

#include <algorithm>

TOrvStringList::~TOrvStringList()
{
    // No notifications while the list goes away.
    OnChange = nullptr;
    OnChanging = nullptr;
}

WideString TOrvStringList::Get(int Index)
{
    // FList is as long as the capacity, and only its first FCount entries are items. The check has
    // to go by FCount, or a spare slot would pass for an empty string.
    CheckIndex(Index);
    return FList[Index].FString;
}

TObject* TOrvStringList::GetObject(int Index)
{
    CheckIndex(Index);
    return FList[Index].FObject;
}

void TOrvStringList::Put(int Index, const WideString& S)
{
    // A string replaced in place could break the order that Find relies on. The refusal and the
    // index check come before Changing, so a refused call sends no event.
    if (FSorted)
        RaiseStringListError(SSortedListError, 0);
    CheckIndex(Index);
    Changing();
    FList[Index].FString = S;
    Changed();
}

void TOrvStringList::PutObject(int Index, TObject* AObject)
{
    // Allowed on a sorted list too, because objects play no part in the order.
    CheckIndex(Index);
    Changing();
    FList[Index].FObject = AObject;
    Changed();
}

void TOrvStringList::SetCapacity(int NewCapacity)
{
    // Never below the items held.
    FList.resize(static_cast<std::size_t>(std::max(NewCapacity, FCount)));
}

int TOrvStringList::Add(const WideString& S)
{
    return AddObject(S, nullptr);
}

int TOrvStringList::AddObject(const WideString& S, TObject* AObject)
{
    // The end is the place for an unsorted list and for a string past the last one; otherwise Find
    // replaces it with the sorted place.
    int index = FCount;
    // Strings added in order go to the end after one comparison with the
    // last, rather than a search of the whole list.
    const bool pastLast = FSorted && FCount > 0 && CompareStrings(FList[FCount - 1].FString, S) < 0;
    if (FSorted && !pastLast && Find(S, index)) {
        switch (FDuplicates) {
        // The index is that of the string already present, and AObject is not stored.
        case dupIgnore: return index;
        case dupError: RaiseStringListError(SDuplicateString, 0);
        case dupAccept: break;
        }
    }
    InsertItem(index, S, AObject);
    return index;
}

void TOrvStringList::Clear()
{
    // An empty list sends no events and keeps the capacity it has.
    if (FCount == 0)
        return;
    Changing();
    FList.clear();
    FList.shrink_to_fit();
    FCount = 0;
    Changed();
}

void TOrvStringList::Delete(int Index)
{
    CheckIndex(Index);
    Changing();
    // Closes the gap, then blanks the slot that became spare: deleting index 1 of a, b, c gives a,
    // c, c and then a, c and an empty slot.
    std::move(FList.begin() + Index + 1, FList.begin() + FCount, FList.begin() + Index);
    --FCount;
    FList[FCount] = TOrvStringItem();
    Changed();
}

void TOrvStringList::Exchange(int Index1, int Index2)
{
    CheckIndex(Index1);
    CheckIndex(Index2);
    Changing();
    ExchangeItems(Index1, Index2);
    Changed();
}

int TOrvStringList::IndexOf(const WideString& S)
{
    if (!FSorted)
        return TOrvStrings::IndexOf(S);
    int index = 0;
    // When duplicates are accepted this is the first of the equal strings.
    return Find(S, index) ? index : -1;
}

int TOrvStringList::IndexOfName(const WideString& Name)
{
    if (!FSorted)
        return TOrvStrings::IndexOfName(Name);
    const WideString prefix = Name + NameValueSeparator();
    int index = 0;
    // The result does not matter, as the name with its separator is seldom a whole entry. What
    // counts is the place it would take, where an entry starting with it is expected. Among apple,
    // Banana and cherry=red, the prefix CHERRY= gives 2, and the first seven units there compare
    // equal without regard to case.
    Find(prefix, index);
    if (index < FCount && CompareStrings(FList[index].FString.substr(0, prefix.size()), prefix) == 0)
        return index;
    return -1;
}

void TOrvStringList::Insert(int Index, const WideString& S)
{
    InsertObject(Index, S, nullptr);
}

void TOrvStringList::InsertObject(int Index, const WideString& S, TObject* AObject)
{
    if (FSorted)
        RaiseStringListError(SSortedListError, 0);
    // An index equal to the count is valid and appends.
    if (Index < 0 || Index > FCount)
        RaiseStringListError(SListIndexError, Index);
    InsertItem(Index, S, AObject);
}

void TOrvStringList::Move(int CurIndex, int NewIndex)
{
    // Refused before the item is taken out, so that it cannot get lost.
    if (FSorted && CurIndex != NewIndex)
        RaiseStringListError(SSortedListError, 0);
    TOrvStrings::Move(CurIndex, NewIndex);
}

// Binary search, which needs the items in the order of CompareStrings. Index receives the place of
// S, or the place where S belongs if it is absent. With duplicates accepted the search goes on to
// the left after a hit: for b in a, b, b, d it hits 1, sets h to 0, finds a smaller and ends with
// 1.
bool TOrvStringList::Find(const WideString& S, int& Index)
{
    bool found = false;
    int l = 0;
    int h = FCount - 1;
    while (l <= h) {
        const int i = (l + h) / 2;
        const int c = CompareStrings(FList[i].FString, S);
        if (c < 0) {
            l = i + 1;
        } else {
            h = i - 1;
            if (c == 0) {
                found = true;
                // This puts l above h and so ends the search at the hit.
                if (FDuplicates != dupAccept)
                    l = i;
            }
        }
    }
    Index = l;
    return found;
}

void TOrvStringList::Sort()
{
    CustomSort([](TOrvStringList* List, int Index1, int Index2) {
        return List->CompareStrings(List->FList[Index1].FString, List->FList[Index2].FString);
    });
}

void TOrvStringList::CustomSort(const TOrvStringListSortCompare& Compare)
{
    if (FSorted || FCount < 2)
        return;
    Changing();
    QuickSort(0, FCount - 1, Compare);
    Changed();
}

void TOrvStringList::SetSorted(bool Value)
{
    if (FSorted == Value)
        return;
    // Has to come before FSorted is set, since CustomSort leaves a list alone that is marked as
    // sorted.
    if (Value)
        Sort();
    FSorted = Value;
}

void TOrvStringList::Changed()
{
    if (UpdateCount() == 0 && OnChange)
        OnChange(this);
}

void TOrvStringList::Changing()
{
    if (UpdateCount() == 0 && OnChanging)
        OnChanging(this);
}

void TOrvStringList::InsertItem(int Index, const WideString& S, TObject* AObject)
{
    Changing();
    // Room is made first, because the shift writes one slot past the last item. The index is taken
    // as valid here; the callers have checked or computed it.
    if (FCount == GetCapacity())
        Grow();
    std::move_backward(FList.begin() + Index, FList.begin() + FCount, FList.begin() + FCount + 1);
    FList[Index] = TOrvStringItem{S, AObject};
    ++FCount;
    Changed();
}

void TOrvStringList::SetUpdateState(bool Updating)
{
    // BeginUpdate calls this before it raises the count and EndUpdate after the count is back at
    // zero, so both events pass the count test in Changing and Changed.
    if (Updating)
        Changing();
    else
        Changed();
}

int TOrvStringList::CompareStrings(const WideString& S1, const WideString& S2)
{
    return CompareWithFlags(S1, S2, FCaseSensitive ? 0 : NORM_IGNORECASE);
}

void TOrvStringList::CheckIndex(int Index)
{
    if (Index < 0 || Index >= FCount)
        RaiseStringListError(SListIndexError, Index);
}

void TOrvStringList::Grow()
{
    const int capacity = GetCapacity();
    // From an empty list the capacity goes 4, 8, 12, 28, 44, 60, 76, 95: small steps first, then a
    // quarter at a time.
    const int delta = capacity > 64 ? capacity / 4 : capacity > 8 ? 16 : 4;
    SetCapacity(capacity + delta);
}

void TOrvStringList::ExchangeItems(int Index1, int Index2)
{
    std::swap(FList[Index1], FList[Index2]);
}

// Sorts the items from L to R, both included. Compare takes indexes, so the pivot is kept as an
// index and must follow its item through each exchange. For b, a the pivot index starts at 0 and
// becomes 1 when the two are swapped. Equal items may change places.
void TOrvStringList::QuickSort(int L, int R, const TOrvStringListSortCompare& Compare)
{
    int i = 0;
    do {
        i = L;
        int j = R;
        int p = (L + R) / 2;
        do {
            while (Compare(this, i, p) < 0)
                ++i;
            while (Compare(this, j, p) > 0)
                --j;
            if (i <= j) {
                ExchangeItems(i, j);
                // The pivot travels with the item it names.
                if (p == i)
                    p = j;
                else if (p == j)
                    p = i;
                ++i;
                --j;
            }
        } while (i <= j);
        if (L < j)
            QuickSort(L, j, Compare);
        // The left part was sorted by recursion; the right part is done by another round of this
        // loop.
        L = i;
    } while (i < R);
}
