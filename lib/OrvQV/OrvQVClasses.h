// Lists of the foundation library.
//
// TOrvList is a list of pointer-sized items (pointers, or integers held as
// pointers) with the operations of the class library's pointer list. Its
// storage keeps a free gap in front of the first item as well as behind the
// last: an insertion or deletion moves only the items on the shorter side of
// its position.
//
// Invariants of TOrvList: Block <= First <= First + Count <= BlockEnd; the
// items lie contiguously from First; Capacity = BlockEnd - First and the front
// gap = First - Block; Count and Capacity are at most MaxListSize. A failed
// check leaves the list unchanged.
//
// TOrvComponentList is the class library's component list that also tells
// its OnNotify of every item that comes or goes.
//
// TOrvIntegerList keeps integers in a TOrvList, optionally sorted (a new value
// goes before its equals), with binary search and comma text.
#pragma once

#include "Contnrs.h"
#include "Object.h"
#include "SysTypes.h"

#include <functional>
#include <memory>
#include <vector>

inline constexpr int MaxListSize = 0x7FFFFFF;

enum TListAssignOp { laCopy, laAnd, laOr, laXor, laSrcUnbind, laDestUnbind };

using TOrvListNotifyEvent = std::function<void(void* Item, TListNotification Action)>;
using TOrvListSortCompare = std::function<int(void* Item1, void* Item2)>;

class TOrvList : public TObject {
public:
    TOrvList() = default;
    ~TOrvList() override;

    int Add(void* Item);
    // 0 <= Index <= Count.
    void Insert(int Index, void* Item);
    // Deletes Count (at least 1) items from Index.
    void Delete(int Index, int Count = 1);
    void* Get(int Index) const;
    int IndexOf(void* Item) const;

    int Count() const { return FCount; }
    void SetCount(int NewCount);
    int Capacity() const { return static_cast<int>(FBlockEnd - FFirst); }
    void SetCapacity(int NewCapacity);
    // The items, contiguous from the first.
    void** List() const { return FFirst; }

    void Sort(const TOrvListSortCompare& Compare);
    // With ListB: a copy of ListA, then Operator with ListB; else Operator with ListA.
    void Assign(TOrvList* ListA, TListAssignOp Operator = laCopy, TOrvList* ListB = nullptr);

    TOrvListNotifyEvent OnNotify;

    virtual void Grow();
    virtual void Notify(void* Item, TListNotification Action);
    // Count 0, then capacity 0.
    virtual void Clear();
    // Raises the class library's list error with Message, "%d" replaced by Data.
    [[noreturn]] virtual void Error(WideStringView Message, int Data);

private:
    // Moves the items up by one growth delta when there is no front gap.
    void EnsureFrontGap();
    void Resize(std::size_t slots);

    void** FFirst = nullptr;
    void** FBlock = nullptr;
    void** FBlockEnd = nullptr;
    int FCount = 0;
};

using TOrvIntegerNotifyEvent = std::function<void(Integer Item, TListNotification Action)>;

class TOrvIntegerList : public TObject {
public:
    TOrvIntegerList();
    ~TOrvIntegerList() override;

    virtual void Notify(Integer Item, TListNotification Action);

    // Sorted: at the first position whose value is not less than Value.
    int Add(Integer Value);
    void Delete(int Index);
    void Clear();
    Integer Get(int Index) const;
    Integer operator[](int Index) const { return Get(Index); }
    int Count() const { return FList->Count(); }

    // Binary search of a sorted list: Index is the first position whose value
    // is not less than Value; true when Value is there.
    bool Find(Integer Value, int& Index) const;
    int IndexOf(Integer Value) const;
    void DeleteValue(Integer Value);

    bool Sorted() const { return FSorted; }
    // Switching it on sorts at once; switching it off keeps the order.
    void SetSorted(bool Value);

    void LoadFromIntArray(const std::vector<Integer>& Values);
    void SaveToIntArray(std::vector<Integer>& Values) const;
    std::vector<Integer> GetIntArray() const;
    void SaveToIntList(TOrvIntegerList* Other) const;
    void LoadFromIntList(const TOrvIntegerList* Other);

    // "1, 2, 3"; setting it keeps every comma-text entry that is an integer.
    WideString CommaText() const;
    void SetCommaText(const WideString& Value);

    TOrvIntegerNotifyEvent OnNotify;

private:
    bool FSorted = false;
    std::unique_ptr<TOrvList> FList;
};

class TOrvComponentList : public TComponentList {
public:
    using TComponentList::TComponentList;

    // After the list's own handling: for an item an owning list deleted, Ptr
    // only names the component, which is already freed.
    TOrvListNotifyEvent OnNotify;

protected:
    void Notify(void* Ptr, TListNotification Action) override;
};
