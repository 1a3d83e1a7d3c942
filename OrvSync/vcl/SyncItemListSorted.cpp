// Sorting and binary search of the item list.
#include "SyncItemListSorted.h"

#include "OrvSysUtils.h"

int CompareSyncItemNumberIDs(const TSyncItem* A, const TSyncItem* B)
{
    // Compared rather than subtracted, as the difference of two ids far apart could overflow.
    if (A->NumberID() < B->NumberID())
        return 1;
    if (A->NumberID() > B->NumberID())
        return -1;
    return 0;
}

int CompareSyncItemStringIDs(const TSyncItem* A, const TSyncItem* B)
{
    const int Result = A->StringIDKey().compare(B->StringIDKey());
    // Reduced to -1, 0 or 1, so the reverse comparison can negate it without overflow.
    return Result < 0 ? -1 : (Result > 0 ? 1 : 0);
}

namespace {
int CompareSyncItemStringIDsReverse(const TSyncItem* A, const TSyncItem* B)
{
    return -CompareSyncItemStringIDs(A, B);
}
} // namespace

void TSyncItemListSorted::LoadFromFile(const WideString& FileName)
{
    TSyncItemListBase::LoadFromFile(FileName);
    // The base class empties the list without calling DoBeforeClear, so the sort state is reset
    // here.
    MarkUnSorted();
}

void TSyncItemListSorted::MarkUnSorted()
{
    FSortKey = sbNone;
    FSortedHigh = -1;
}

void TSyncItemListSorted::DoBeforeDelete(int Index)
{
    // Removing an item from the sorted range leaves the rest in order, one shorter; removing one
    // behind it changes nothing.
    if (FSortedHigh >= Index)
        --FSortedHigh;
}

void TSyncItemListSorted::SortBy(TSyncSortKey Key, int (*Compare)(const TSyncItem*, const TSyncItem*))
{
    Sort(Compare);
    FSortedHigh = Count() - 1;
    FSortKey = Key;
}

void TSyncItemListSorted::SortByNumberID() { SortBy(sbNumberID, CompareSyncItemNumberIDs); }
void TSyncItemListSorted::SortByStringID() { SortBy(sbStringID, CompareSyncItemStringIDs); }

void TSyncItemListSorted::SortByStringIDReverse()
{
    Sort(CompareSyncItemStringIDsReverse);
    // The binary search expects ascending order under its comparison, so this order must not pass
    // for sorted by string id.
    MarkUnSorted();
}

int TSyncItemListSorted::IndexOfNumberID(Integer NumberID) const
{
    return IndexOfItem(sbNumberID, NumberID, CompareSyncItemNumberIDs, WideString());
}

int TSyncItemListSorted::IndexOfStringID(const WideString& StringID) const
{
    return IndexOfItem(sbStringID, 0, CompareSyncItemStringIDs, StringID);
}

int TSyncItemListSorted::IndexOfItem(TSyncSortKey Key, Integer NumberID,
                                     int (*Compare)(const TSyncItem*, const TSyncItem*),
                                     const WideString& StringID) const
{
    if (FSortKey != Key)
        throw EOrvInternalError(u"List not sorted correctly for search.");
    // An empty sorted range has no first item to compare with.
    if (FSortedHigh == -1)
        return -1;
    // The wanted id is wrapped in an item so that searching and sorting share one comparison.
    const TSyncItem Probe(Tolerances, NumberID, StringID);
    // Past this check the wanted id lies between the items at Low and High, and the loop keeps it
    // so.
    if (Compare(GetSyncItem(0), &Probe) > 0 || Compare(GetSyncItem(FSortedHigh), &Probe) < 0)
        return -1;
    // Narrow to a range of at most two, then take its last equal index.
    int Low = 0;
    int High = FSortedHigh;
    // A gap of at least two puts Mid strictly between the ends, so the range shrinks each time. In
    // 9, 5, 1 a search for 7 finds 5 at Mid, sets High to 1, and neither 9 nor 5 is equal. Among
    // duplicates, whichever Mid meets first is returned.
    while (High - Low >= 2) {
        const int Mid = (Low + High) / 2;
        const int Order = Compare(GetSyncItem(Mid), &Probe);
        if (Order == 0)
            return Mid;
        if (Order > 0)
            High = Mid;
        else
            Low = Mid;
    }
    int Found = -1;
    for (int I = Low; I <= High; ++I)
        if (Compare(GetSyncItem(I), &Probe) == 0)
            Found = I;
    return Found;
}
