// TDataSet: the abstract data set of the class library.
//
// A data set presents records one at a time through its fields and keeps a
// window of record buffers around the current record for the controls that
// show several rows. Descendants store the records and answer the protected
// operations (GetRecord, the Internal... steps, bookmarks, field data); this
// class owns the buffers, the state machine, the events and the data sources.
//
// Buffers: FBuffers holds BufferCount + 1 buffers; the first RecordCount of
// them hold fetched records in data order, ActiveRecord indexes the current
// one, and the buffer after the last filled one is scratch (TempBuffer).
// CurrentRecord is the buffer whose record the descendant's cursor stands on
// (-1 when unknown: the next fetch first puts the cursor on a buffer again).
//
// Events, in the order the platform raises them:
//   Open:    BeforeOpen, (open), AfterOpen, AfterScroll when not empty
//   Close:   BeforeClose, (close), AfterClose
//   Scroll:  BeforeScroll, (move), AfterScroll
//   Insert:  BeforeInsert, BeforeScroll, OnNewRecord, AfterInsert, AfterScroll
//   Edit:    BeforeEdit, (edit), AfterEdit
//   Post:    BeforePost, (post), AfterPost
//   Cancel:  BeforeCancel, [BeforeScroll], (cancel), AfterCancel, [AfterScroll]
//            (the scroll events only when an insert is cancelled)
//   Delete:  BeforeDelete, BeforeScroll, (delete), AfterDelete, AfterScroll
// Calculated and lookup fields are computed (OnCalcFields after the lookups)
// for every record fetched into a buffer, after an edit begins and, with
// AutoCalcFields, after a data field changes.
//
// Invariants: 0 <= ActiveRecord < max(RecordCount, 1); RecordCount <=
// BufferCount; while the state is edit or insert the active buffer holds the
// edited record; temporary states (calculated fields, filter, old value)
// never reach the data sources.
#pragma once

#include "DBFields.h"

#include <vector>

class TDataSource;
class TDataLink;

class TDataSet : public TComponent {
public:
    explicit TDataSet(TComponent* AOwner);
    ~TDataSet() override;

    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // ---- opening and state ----
    bool Active() const { return FState != dsInactive && FState != dsOpening; }
    virtual void SetActive(bool Value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return FState; }
    bool Modified() const { return FModified; }
    // "Cannot perform this operation on a closed dataset" / "... on an open dataset".
    void CheckActive() const;
    void CheckInactive() const;
    // Posts or cancels a pending edit (cancels when nothing was modified).
    void CheckBrowseMode();
    bool ControlsDisabled() const { return FDisableCount != 0; }
    // Data sources hear nothing between the two calls; the re-enabling
    // reports a state change and then one data-set change.
    void DisableControls();
    void EnableControls();
    bool AutoCalcFields() const { return FAutoCalcFields; }
    void SetAutoCalcFields(bool Value) { FAutoCalcFields = Value; }

    // ---- navigation ----
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // The number of records actually moved.
    int MoveBy(int Distance);
    bool Bof() const { return FBOF; }
    bool Eof() const { return FEOF; }
    bool IsEmpty() const { return Active() && FRecordCount == 0 && FState != dsInsert; }
    // The record number from 1; -1 when the data set cannot tell.
    virtual int GetRecNo() const { return -1; }
    virtual void SetRecNo(int Value);
    int RecNo() const { return GetRecNo(); }
    // The number of records; -1 when the data set cannot tell.
    virtual int GetRecordCount() const { return -1; }
    int RecordCount() const { return GetRecordCount(); }
    // Re-reads the records, keeping the current one where possible.
    void Refresh();
    // Re-reads the buffers around the current record.
    virtual void Resync(TResyncMode Mode);
    // Puts the cursor on the active record's buffer, or forgets where it is.
    void UpdateCursorPos();
    void CursorPosChanged() { FCurrentRecord = -1; }

    // ---- bookmarks ----
    // Empty while the data set is empty or inactive.
    TBookmark Bookmark() const;
    void SetBookmark(const TBookmark& Value) { GotoBookmark(Value); }
    TBookmark GetBookmark() const { return Bookmark(); }
    void GotoBookmark(const TBookmark& Value);
    // Descendants that can check or order bookmarks answer these; the base
    // knows no bookmark to be valid and no order (0).
    virtual bool BookmarkValid(const TBookmark& Value) const;
    virtual int CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) const;

    // ---- editing ----
    bool CanModify() const { return GetCanModify(); }
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    // Asks the controls to write their pending text into the fields.
    void UpdateRecord();

    // ---- searching ----
    // KeyFields separated by ";", KeyValues one value or an array of them.
    virtual bool Locate(const WideString& KeyFields, const Variant& KeyValues, TLocateOptions Options);
    // The value (or array of values) of ResultFields of the record found, Null when none.
    virtual Variant Lookup(const WideString& KeyFields, const Variant& KeyValues, const WideString& ResultFields);

    // ---- fields ----
    TFields& Fields() const { return *FFields; }
    int FieldCount() const { return FFields->Count(); }
    TFieldDefs& FieldDefs() const { return *FFieldDefs; }
    TField* FindField(WideStringView FieldName) const { return FFields->FindField(FieldName); }
    TField* FieldByName(WideStringView FieldName) const { return FFields->FieldByName(FieldName); }
    // The fields named in a list separated by ";", in its order; raises for an unknown name.
    std::vector<TField*> GetFieldList(const WideString& FieldNames) const;
    // One field's value, or an array of the values of several.
    Variant FieldValues(const WideString& FieldNames) const;
    void SetFieldValues(const WideString& FieldNames, const Variant& Value);
    bool DefaultFields() const { return FDefaultFields; }

    // ---- filtering (the descendant decides what a filter does) ----
    bool Filtered() const { return FFiltered; }
    virtual void SetFiltered(bool Value);
    const WideString& Filter() const { return FFilterText; }
    virtual void SetFilterText(const WideString& Value);
    TFilterOptions FilterOptions() const { return FFilterOptions; }
    virtual void SetFilterOptions(TFilterOptions Value);
    const TFilterRecordEvent& OnFilterRecord() const { return FOnFilterRecord; }
    virtual void SetOnFilterRecord(const TFilterRecordEvent& Value);

    // ---- for the framework's own classes ----
    // The field buffer exchange; GetFieldData with a null buffer asks only
    // whether the field has a value. Neither is for application code.
    virtual bool GetFieldData(const TField* Field, void* Buffer) const = 0;
    // A memo field's text, when the data set holds it as text that the
    // system code page keeps as it is: the memo then skips its byte buffer
    // (GetFieldData), which would only convert the text there and back.
    // False when it does not.
    virtual bool GetMemoText(const TField*, WideString&) const { return false; }
    // A descendant raises deFieldChange after storing the value.
    virtual void SetFieldData(TField* Field, const void* Buffer) = 0;
    // The field class made for a type (fields from definitions).
    virtual const TClassInfo* GetFieldClass(TFieldType FieldType) const;
    // The value of a field in a temporary state such as dsOldValue.
    virtual Variant GetStateFieldValue(TDataSetState State, const TField* Field) const;
    virtual void DataEvent(TDataEvent Event, std::intptr_t Info);
    // The buffers of the data links: the largest count any link asks for.
    void UpdateBufferCount();
    int ActiveRecord() const { return FActiveRecord; }
    int BufferCount() const { return FBufferCount; }
    int BufferedRecordCount() const { return FRecordCount; }

    // ---- events ----
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent OnNewRecord, OnCalcFields;
    TDataSetErrorEvent OnEditError, OnPostError, OnDeleteError;

protected:
    // Closes the data set while it is whole (no close events), before what it
    // owns (its default fields among them) is freed.
    void BeforeDestruction() override;

    // ---- what a descendant provides ----
    virtual TRecordBuffer AllocRecordBuffer() = 0;
    virtual void FreeRecordBuffer(TRecordBuffer& Buffer) = 0;
    // Fetches the record at, after or before the cursor into Buffer and moves
    // the cursor onto it; DoCheck asks for an error to be raised on grError.
    virtual TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) = 0;
    virtual void InternalInitRecord(TRecordBuffer Buffer) = 0;
    virtual void InternalInitFieldDefs() = 0;
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    virtual bool IsCursorOpen() const = 0;
    virtual void InternalFirst() = 0;
    virtual void InternalLast() = 0;
    virtual void InternalSetToRecord(TRecordBuffer Buffer) = 0;
    virtual void InternalGotoBookmark(const TBookmark& Bookmark) = 0;
    virtual TBookmark GetBookmarkData(TRecordBuffer Buffer) const = 0;
    virtual void SetBookmarkData(TRecordBuffer Buffer, const TBookmark& Bookmark) = 0;
    virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) const = 0;
    virtual void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Flag) = 0;
    // The base checks the required fields; descendants store the record.
    virtual void InternalPost();
    virtual void InternalDelete() = 0;
    virtual void InternalEdit() {}
    virtual void InternalInsert() {}
    virtual void InternalCancel() {}
    virtual void InternalRefresh() {}
    virtual bool GetCanModify() const { return true; }

    // ---- steps descendants may extend ----
    // Opens through DoInternalOpen, unless the state is dsOpening: a
    // descendant that opens in the background then calls OpenCursorComplete.
    virtual void OpenCursor();
    void OpenCursorComplete();
    virtual void CloseCursor();
    virtual void InitRecord(TRecordBuffer Buffer);
    // Clears the calculated and lookup fields of the buffer being computed.
    virtual void ClearCalcFields(TRecordBuffer Buffer);
    // Makes a field for every definition that has none.
    virtual void CreateFields();
    // Ties the fields to their definitions (Binding) or unties them.
    virtual void BindFields(bool Binding);
    void DestroyFields();
    // Fills FieldDefs from the descendant.
    void InitFieldDefs();
    void CheckRequiredFields();
    // Computes the calculated and lookup fields of Buffer.
    void GetCalcFields(TRecordBuffer Buffer);
    void SetState(TDataSetState Value);
    // Enters a state that the data sources never see; returns the old one.
    TDataSetState SetTempState(TDataSetState Value);
    void RestoreState(TDataSetState Value);
    void SetModified(bool Value) { FModified = Value; }
    void Loaded() override;
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    void SetChildOrder(TComponent* Child, int Order) override;

    virtual void DoBeforeOpen() { Fire(BeforeOpen); }
    virtual void DoAfterOpen() { Fire(AfterOpen); }
    virtual void DoBeforeClose() { Fire(BeforeClose); }
    virtual void DoAfterClose() { Fire(AfterClose); }
    virtual void DoBeforeInsert() { Fire(BeforeInsert); }
    virtual void DoAfterInsert() { Fire(AfterInsert); }
    virtual void DoBeforeEdit() { Fire(BeforeEdit); }
    virtual void DoAfterEdit() { Fire(AfterEdit); }
    virtual void DoBeforePost() { Fire(BeforePost); }
    virtual void DoAfterPost() { Fire(AfterPost); }
    virtual void DoBeforeCancel() { Fire(BeforeCancel); }
    virtual void DoAfterCancel() { Fire(AfterCancel); }
    virtual void DoBeforeDelete() { Fire(BeforeDelete); }
    virtual void DoAfterDelete() { Fire(AfterDelete); }
    virtual void DoBeforeScroll() { Fire(BeforeScroll); }
    virtual void DoAfterScroll() { Fire(AfterScroll); }
    virtual void DoOnNewRecord() { Fire(OnNewRecord); }
    virtual void DoOnCalcFields() { Fire(OnCalcFields); }

    // ---- buffers ----
    // The buffer fields read and write in the present state: the record being
    // computed (dsCalcFields), the record offered to the filter (dsFilter, set
    // by the descendant with SetFilterBuffer), else the active record's
    // buffer; nullptr while there are no buffers.
    TRecordBuffer ActiveBuffer() const;
    void SetFilterBuffer(TRecordBuffer Buffer) { FFilterBuffer = Buffer; }
    TRecordBuffer TempBuffer() const { return FBuffers.empty() ? nullptr : FBuffers[FRecordCount]; }
    TRecordBuffer Buffers(int Index) const { return FBuffers[Index]; }
    int CurrentRecord() const { return FCurrentRecord; }
    void SetBufferCount(int Value);
    // Sets the buffer count to 0 records: at both ends.
    void ClearBuffers();
    // Fetches the next (prior) record into the buffers; false at the end.
    bool GetNextRecord();
    bool GetPriorRecord();
    int GetNextRecords();
    int GetPriorRecords();

private:
    friend class TDataSource;
    friend class TDataLink;
    friend class TField;
    friend class TFieldDefs;

    void Fire(const TDataSetNotifyEvent& Event)
    {
        if (Event)
            Event(this);
    }
    TGetResult FetchRecord(TRecordBuffer Buffer, TGetMode Mode, bool DoCheck);
    void SetCurrentRecord(int Index);
    void ActivateBuffers();
    void MoveBuffer(int CurIndex, int NewIndex);
    void DoInternalOpen();
    void BeginInsertAppend();
    void EndInsertAppend();
    // Runs Operation, offering its database errors to ErrorEvent (retry,
    // abort or fail) until it succeeds.
    void CheckOperation(void (TDataSet::*Operation)(), const TDataSetErrorEvent& ErrorEvent);
    void CalcLookupFields();
    void CheckCanModify();
    void AddDataSource(TDataSource* DataSource);
    void RemoveDataSource(TDataSource* DataSource);
    void FieldAdded(TField* Field);
    void FieldRemoved(TField* Field);

    TFields* FFields;
    TFieldDefs* FFieldDefs;
    std::vector<TDataSource*> FDataSources;
    std::vector<TRecordBuffer> FBuffers;
    int FBufferCount = 0;
    int FRecordCount = 0;
    int FActiveRecord = 0;
    int FCurrentRecord = -1;
    TRecordBuffer FCalcBuffer = nullptr;
    TRecordBuffer FFilterBuffer = nullptr;
    TDataSetState FState = dsInactive;
    TDataSetState FDisableState = dsInactive;
    TDataEvent FEnableEvent = deDataSetChange;
    int FDisableCount = 0;
    bool FBOF = true;
    bool FEOF = true;
    bool FModified = false;
    bool FDefaultFields = false;
    bool FInternalOpenComplete = false;
    bool FStreamedActive = false;
    bool FAutoCalcFields = true;
    bool FHasCalcFields = false; // some field is calculated or a lookup
    bool FFiltered = false;
    WideString FFilterText;
    TFilterOptions FFilterOptions = 0;
    TFilterRecordEvent FOnFilterRecord;
};
