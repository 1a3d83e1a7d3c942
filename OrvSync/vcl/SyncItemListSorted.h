// The item list sorted by one of its ids, with binary search.
//
// Invariant: searches look only at indexes 0..SortedHigh, the items covered
// by the last sort; items appended since are not found until the next sort.
#pragma once

#include "SyncItemListBase.h"

enum TSyncSortKey : Byte { sbNone = 0, sbNumberID = 1, sbStringID = 2 };

class TSyncItemListSorted : public TSyncItemListBase {
public:
    TSyncItemListSorted() { MarkUnSorted(); }

    TSyncSortKey SortKey() const { return FSortKey; }
    int SortedHigh() const { return FSortedHigh; }

    void LoadFromFile(const WideString& FileName) override;
    void MarkUnSorted();
    void SortByNumberID();
    void SortByStringID();
    // Descending by key; searches are refused afterwards.
    void SortByStringIDReverse();
    // -1 when absent; a list last sorted by the other key (or never) raises
    // EOrvInternalError "List not sorted correctly for search.".
    int IndexOfNumberID(Integer NumberID) const;
    int IndexOfStringID(const WideString& StringID) const;

protected:
    void DoBeforeClear() override { MarkUnSorted(); }
    void DoBeforeDelete(int Index) override;

private:
    void SortBy(TSyncSortKey Key, int (*Compare)(const TSyncItem*, const TSyncItem*));
    int IndexOfItem(TSyncSortKey Key, Integer NumberID, int (*Compare)(const TSyncItem*, const TSyncItem*),
                    const WideString& StringID) const;

    TSyncSortKey FSortKey = sbNone;
    int FSortedHigh = -1;
};

// 1 when A's id is smaller (so the largest ids come first), -1 when larger.
int CompareSyncItemNumberIDs(const TSyncItem* A, const TSyncItem* B);
// The upper-case keys compared unit by unit. An ordinal order keeps distinct
// keys distinct: a collation that weighs two different names as equal would
// let a search find the wrong item.
int CompareSyncItemStringIDs(const TSyncItem* A, const TSyncItem* B);
