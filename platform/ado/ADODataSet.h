// TCustomADODataSet and TADODataSet: the class library's data set on an ADO
// recordset (AdoRecordset.h).
//
// A record buffer holds the recordset row it shows (by bookmark, and the
// row itself, shared rather than copied), the bookmark flag, and the values
// set in it since the record was read (calculated fields among them): a field
// reads its set value, else the row's. Posting writes only the set fields, so
// an unchanged value never touches the database and a new record leaves the
// table's defaults in the columns nobody set.
//
// Invariants: while open, the data set's cursor (a 0-based index into the
// recordset's visible rows, -1 before the first and the count after the
// last) names the record the framework last fetched; the recordset's own
// position is set from it before every read or write.
#pragma once

#include "AdoConnection.h"
#include "DBLinks.h"

class TCustomADODataSet : public TDataSet, public TADOConnectionClient {
public:
    explicit TCustomADODataSet(TComponent* AOwner);
    ~TCustomADODataSet() override;

    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TADOConnection* Connection() const { return FConnection; }
    virtual void SetConnection(TADOConnection* Value);
    // Used when no connection component is set.
    const WideString& ConnectionString() const { return FConnectionString; }
    void SetConnectionString(const WideString& Value) { FConnectionString = Value; }
    const WideString& CommandText() const { return FCommandText; }
    void SetCommandText(const WideString& Value);
    TCommandType CommandType() const { return FCommandType; }
    void SetCommandType(TCommandType Value);
    TCursorLocation CursorLocation() const { return FCursorLocation; }
    void SetCursorLocation(TCursorLocation Value);
    TCursorType CursorType() const { return FCursorType; }
    void SetCursorType(TCursorType Value);
    TLockType LockType() const { return FLockType; }
    void SetLockType(TLockType Value);
    // Rows come in chunks (see TAdoRecordset::AsyncFetch): the rest arrive as
    // the application processes its messages; FetchNext brings the next at once.
    bool AsyncFetch() const { return FAsyncFetch; }
    void SetAsyncFetch(bool Value) { FAsyncFetch = Value; }
    bool FetchNext();
    std::function<void(TCustomADODataSet* DataSet, int Progress)> OnFetchProgress;
    std::function<void(TCustomADODataSet* DataSet)> OnFetchComplete;

    // True while the data set opens its recordset: a connection that this
    // opening brings up must not open the data set a second time.
    bool Opening() const { return FOpening; }

    // The recordset behind the data set (nullptr while closed).
    TAdoRecordset* Recordset() const { return FRecordset.get(); }
    // The engine of the connection component, or of the data set's own
    // connection string.
    std::shared_ptr<TJetEngine> ActiveEngine() const;

    const WideString& IndexName() const { return FIndexName; }
    void SetIndexName(const WideString& Value);
    const WideString& Sort() const { return FSort; }
    void SetSort(const WideString& Value);
    // Shows only the rows of these bookmarks (Filtered becomes true).
    void FilterOnBookmarks(const std::vector<TBookmark>& Bookmarks);
    void SetFiltered(bool Value) override;
    void SetFilterText(const WideString& Value) override;
    // Moves to the row the index keys choose; false (and no move) when none.
    bool Seek(const Variant& KeyValues, TSeekOption Option = soFirstEQ);
    // Runs the command again and goes to the first record.
    virtual void Requery();
    // Shows the rows with these keys that a writer added to the table behind
    // the data set, without reading the table again
    // (TAdoRecordset::TakeAddedRows): sort, filter and current record stay.
    // A data set that is not on a keyset runs its command again (Requery).
    void TakeAddedRows(const std::vector<Int64>& Keys);
    // Opens this data set on a clone of Source's recordset.
    void Clone(TCustomADODataSet* Source, TLockType LockType = ltUnspecified);
    bool Supports(const char* What) const { return FRecordset && FRecordset->Supports(What); }

    int GetRecordCount() const override;
    int GetRecNo() const override;
    void SetRecNo(int Value) override;
    bool Locate(const WideString& KeyFields, const Variant& KeyValues, TLocateOptions Options) override;
    Variant Lookup(const WideString& KeyFields, const Variant& KeyValues, const WideString& ResultFields) override;
    bool BookmarkValid(const TBookmark& Value) const override;
    int CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) const override;

    bool GetFieldData(const TField* Field, void* Buffer) const override;
    bool GetMemoText(const TField* Field, WideString& Text) const override;
    void SetFieldData(TField* Field, const void* Buffer) override;

    void ConnectionClosing() override;

    static TBookmark MakeBookmark(TAdoBookmark Row);
    static TAdoBookmark BookmarkRow(const TBookmark& Bookmark);

protected:
    struct TBuf {
        TAdoBookmark Row = -1;
        TBookmarkFlag Flag = bfCurrent;
        TAdoRowRef Data;              // the row as read; none for a new record
        std::vector<Variant> Values;  // the value of each field set in the buffer
        std::vector<std::uint8_t> Changed; // which fields were set (bytes: every field read asks)
    };
    // The value a record buffer shows for a field: the one set in it, else
    // its row's.
    Variant BufferValue(TRecordBuffer Buffer, const TField* Field) const;
    // Points the buffer at the current row of Rows, with no field set.
    void ShowRow(TBuf& Buffer, const TAdoRecordset& Rows) const;
    static TBuf& Buf(TRecordBuffer Buffer) { return *reinterpret_cast<TBuf*>(Buffer); }
    // The index of the recordset field behind a data field, -1 for none.
    int RecordsetIndex(const TField* Field) const;
    // The key rows that match, searched on a clone (no move of this data set).
    std::optional<TAdoBookmark> FindRow(const WideString& KeyFields, const Variant& KeyValues, TLocateOptions Options) const;
    // The field type a recordset column shows as.
    static TFieldType FieldTypeOf(const TAdoFieldDef& Field);
    // Lookup's answer for the row Row stands on: the result fields' values,
    // the calculated and lookup ones computed for that row in the scratch
    // buffer; one value, or an array for several fields.
    Variant LookupResult(const TAdoRecordset& Row, const WideString& ResultFields);

    TRecordBuffer AllocRecordBuffer() override;
    void FreeRecordBuffer(TRecordBuffer& Buffer) override;
    TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) override;
    void InternalInitRecord(TRecordBuffer Buffer) override;
    void InternalInitFieldDefs() override;
    void InternalOpen() override;
    void InternalClose() override;
    bool IsCursorOpen() const override { return FRecordset != nullptr; }
    void InternalFirst() override { FCursor = -1; }
    void InternalLast() override;
    void InternalSetToRecord(TRecordBuffer Buffer) override;
    void InternalGotoBookmark(const TBookmark& Bookmark) override;
    TBookmark GetBookmarkData(TRecordBuffer Buffer) const override;
    void SetBookmarkData(TRecordBuffer Buffer, const TBookmark& Bookmark) override;
    TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) const override { return Buf(Buffer).Flag; }
    void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Flag) override { Buf(Buffer).Flag = Flag; }
    void InternalPost() override;
    void InternalDelete() override;
    void InternalRefresh() override;
    bool GetCanModify() const override;
    // Opens the recordset (the step descendants may wrap).
    virtual void OpenRecordset();

private:
    int FindRecordsetIndex(const TField* Field) const;
    void SyncRecordset() const;
    void ResyncAfterViewChange();

    TADOConnection* FConnection = nullptr;
    WideString FConnectionString;
    std::shared_ptr<TJetEngine> FOwnEngine;
    WideString FCommandText;
    TCommandType FCommandType = cmdText;
    TCursorLocation FCursorLocation = clUseClient;
    TCursorType FCursorType = ctKeyset;
    TLockType FLockType = ltOptimistic;
    bool FAsyncFetch = false;
    bool FOpening = false;
    WideString FIndexName;
    WideString FSort;
    std::unique_ptr<TAdoRecordset> FRecordset;
    TCustomADODataSet* FCloneSource = nullptr;
    int FCursor = -1;
    std::vector<int> FFieldMap; // per field, its recordset column (-1 for none); set at open
};

class TADODataSet : public TCustomADODataSet {
public:
    using TCustomADODataSet::TCustomADODataSet;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};
