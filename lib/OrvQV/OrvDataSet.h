// The in-memory data sets: TOrvDataSet presents records that a descendant
// stores, through a list of record handles (the bookmark list) in the order
// the data set shows them, with sorting by a field list, binary search on
// the sort fields, Locate/Lookup and filtering through OnFilterRecord;
// TOrvVarArrayDataSet stores each record as an array of variants.
//
// Invariants:
//  - The bookmark list holds the handles of the stored records that pass the
//    filter, sorted by Sort when it is set; the position is the index of the
//    current record in it, -1 before the first and Count at the end.
//  - A record handle stays the same while its record exists; a bookmark is
//    its handle.
//  - A record buffer holds the handle, the bookmark flag and one variant per
//    field in field order; a field is Null when its variant is Null or Empty.
//  - The data set has between 1 and 4095 fields while open.
//  - A posted record goes into the bookmark list at once: before the records
//    whose sort values equal its own when Sort is set, else at the end when
//    appended and at the current position otherwise. Unsorted data sets show
//    their stored order again after the next refresh.
#pragma once

#include "DB.h"
#include "OrvQVClasses.h"
#include "OrvQVUtils.h"

#include <vector>

// The most fields an open data set has.
constexpr int MaxDataSetFieldCount = 4095;

// The handle of a stored record, as the storage hands it out.
using TOrvRecordHandle = void*;

class TOrvDataSet : public TDataSet {
public:
    explicit TOrvDataSet(TComponent* AOwner);
    ~TOrvDataSet() override;

    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Field names separated by ";"; empty: the storage's order. A different
    // text refreshes an open data set.
    const WideString& Sort() const { return FSort; }
    void SetSort(const WideString& Value);

    // Filtering is possible when Filtered is set and a handler or a filter
    // text exists; a change that makes it possible or impossible, or changes
    // what filters while it stays possible, refreshes an open data set.
    void SetFiltered(bool Value) override;
    void SetFilterText(const WideString& Value) override;
    void SetFilterOptions(TFilterOptions Value) override;
    void SetOnFilterRecord(const TFilterRecordEvent& Value) override;

    int GetRecordCount() const override { return FBookmarkList.Count(); }
    int GetRecNo() const override;
    void SetRecNo(int Value) override;
    bool BookmarkValid(const TBookmark& Value) const override;
    int CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) const override;

    // Failures in reading the keys (an unknown field, a type mismatch) mean
    // "not found".
    bool Locate(const WideString& KeyFields, const Variant& KeyValues, TLocateOptions Options) override;
    // The current record does not move.
    Variant Lookup(const WideString& KeyFields, const Variant& KeyValues, const WideString& ResultFields) override;

    // Binary search on the sort fields for Key (one value, or an array with
    // one value per sort field). Index: with FindFirst the first record not
    // less than Key, else the first equal record met. CompareOptions:
    // dcoCaseInsensitive, dcoPartial (record texts cut to the key's length).
    bool QuickFind(const Variant& Key, int& Index, bool FindFirst, TDbCompareOptions CompareOptions);

    bool GetFieldData(const TField* Field, void* Buffer) const override;
    void SetFieldData(TField* Field, const void* Buffer) override;
    const TClassInfo* GetFieldClass(TFieldType FieldType) const override;

protected:
    // ---- the storage ----
    // Fills List with the handles of all stored records in storage order.
    virtual void InternalUpdateBookmarkList(TOrvList& List, TOrvRecordHandle CurrentHandle) = 0;
    virtual void GetFieldValue(TOrvRecordHandle Handle, int FieldIndex, Variant& Value) const = 0;
    virtual void SetFieldValue(TOrvRecordHandle Handle, int FieldIndex, const Variant& Value) = 0;
    virtual void FreeRecord(TOrvRecordHandle Handle) = 0;
    // A new empty stored record.
    virtual TOrvRecordHandle CreateRecord() = 0;

    // Index of the first record whose KeyFields equal KeyValues, or -1.
    virtual int LocateRecord(const WideString& KeyFields, const Variant& KeyValues, TLocateOptions Options);
    virtual void ApplyFilterToBookmarkList(TOrvList& List);
    virtual void ApplySortToBookmarkList(TOrvList& List);
    // Called while opening, after the fields exist and before they are bound.
    virtual void BindQuickFields() {}

    // ---- the framework's steps ----
    TRecordBuffer AllocRecordBuffer() override;
    void FreeRecordBuffer(TRecordBuffer& Buffer) override;
    TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) override;
    void InternalInitRecord(TRecordBuffer Buffer) override;
    void InternalOpen() override;
    void InternalClose() override;
    bool IsCursorOpen() const override { return FCursorOpen && FieldCount() > 0; }
    void InternalFirst() override { FPosition = -1; }
    void InternalLast() override { FPosition = FBookmarkList.Count(); }
    void InternalSetToRecord(TRecordBuffer Buffer) override;
    void InternalGotoBookmark(const TBookmark& Bookmark) override;
    TBookmark GetBookmarkData(TRecordBuffer Buffer) const override;
    void SetBookmarkData(TRecordBuffer Buffer, const TBookmark& Bookmark) override;
    TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) const override;
    void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Flag) override;
    void InternalPost() override;
    void InternalDelete() override;
    void InternalCancel() override;
    void InternalRefresh() override { RebuildBookmarkList(); }

    int Position() const { return FPosition; }
    const TOrvList& BookmarkList() const { return FBookmarkList; }

private:
    struct TRecordData;
    static TRecordData& Data(TRecordBuffer Buffer) { return *reinterpret_cast<TRecordData*>(Buffer); }

    bool FilterPossible() const;
    void RefreshIfActive();
    void RebuildBookmarkList();
    // Clamps the position into the records; with RequireRecords an empty
    // data set is an error.
    void SnapRecordPosition(bool RequireRecords);
    TOrvRecordHandle HandleOf(const TBookmark& Bookmark) const;
    std::vector<int> SortFieldIndexes() const;
    // The sort fields' values of a record compared with Key.
    int CompareWithKey(TOrvRecordHandle Handle, const std::vector<int>& Fields, const Variant& Key,
                       TDbCompareOptions Options) const;

    TOrvList FBookmarkList;
    int FPosition = -1;
    WideString FSort;
    bool FCursorOpen = false;
};

class TOrvVarArrayDataSet : public TOrvDataSet {
public:
    explicit TOrvVarArrayDataSet(TComponent* AOwner) : TOrvDataSet(AOwner) {}
    ~TOrvVarArrayDataSet() override;

    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    // A stored record: one variant per field.
    using TRecord = std::vector<Variant>;

    void InternalUpdateBookmarkList(TOrvList& List, TOrvRecordHandle CurrentHandle) override;
    void GetFieldValue(TOrvRecordHandle Handle, int FieldIndex, Variant& Value) const override;
    void SetFieldValue(TOrvRecordHandle Handle, int FieldIndex, const Variant& Value) override;
    void FreeRecord(TOrvRecordHandle Handle) override;
    TOrvRecordHandle CreateRecord() override;
    // Closing discards the records.
    void InternalClose() override;

    // The stored records in creation order, for descendants that load them.
    std::vector<TRecord*>& Records() { return FRecords; }

private:
    void FreeAllRecords();

    std::vector<TRecord*> FRecords;
};
