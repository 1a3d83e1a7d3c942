// Data sources and data links: how controls follow a data set.
//
// A data set tells each of its data sources every data event; a data source
// passes it to its links (those showing several records first) and raises its
// own events. A data link sees a window of BufferCount records of the data
// set's buffers; ActiveRecord is the current record's place in that window.
// TFieldDataLink follows one field of the current record for a single-field
// control.
//
// Invariants: a link is in its data source's list exactly while DataSource()
// names that source; a source is in its data set's list exactly while
// DataSet() names it; a link is active exactly while its source is enabled
// and its data set active.
#pragma once

#include "DBDataSet.h"

#include <vector>

class TDataLink;

using TDataChangeEvent = std::function<void(TObject* Sender, TField* Field)>;

class TDataSource : public TComponent {
public:
    explicit TDataSource(TComponent* AOwner);
    ~TDataSource() override;

    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    // Whether a control may put the data set into edit mode by itself.
    bool AutoEdit() const { return FAutoEdit; }
    void SetAutoEdit(bool Value) { FAutoEdit = Value; }
    // The data set's state, or inactive while disabled or without data set.
    TDataSetState State() const { return FState; }
    // Edits the data set when AutoEdit is set and it is browsing.
    void Edit();
    bool IsLinkedTo(const TDataSet* DataSet) const { return FDataSet == DataSet; }

    TNotifyEvent OnStateChange;
    TDataChangeEvent OnDataChange;
    TNotifyEvent OnUpdateData;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TDataSet;
    friend class TDataLink;

    void DataEvent(TDataEvent Event, std::intptr_t Info);
    void NotifyDataLinks(TDataEvent Event, std::intptr_t Info);
    void UpdateState();
    void SetState(TDataSetState Value);
    void AddDataLink(TDataLink* DataLink);
    void RemoveDataLink(TDataLink* DataLink);

    TDataSet* FDataSet = nullptr;
    std::vector<TDataLink*> FDataLinks;
    bool FEnabled = true;
    bool FAutoEdit = true;
    TDataSetState FState = dsInactive;
};

class TDataLink : public TPersistent {
public:
    TDataLink() = default;
    ~TDataLink() override;

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* Value);
    // A fixed source cannot be changed ("Operation not allowed in a DBCtrlGrid").
    bool DataSourceFixed() const { return FDataSourceFixed; }
    void SetDataSourceFixed(bool Value) { FDataSourceFixed = Value; }
    TDataSet* DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }
    bool Active() const { return FActive; }
    bool Editing() const { return FEditing; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    int BufferCount() const { return FBufferCount; }
    void SetBufferCount(int Value);
    // The current record's place in the link's window of buffers.
    int ActiveRecord() const;
    void SetActiveRecord(int Value);
    // The number of records in the window.
    int RecordCount() const;
    // Puts the data set into edit mode through the source; whether it is editing.
    bool Edit();
    // Writes the control's value into the field (UpdateData), once.
    void UpdateRecord();

protected:
    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    // Distance: how many records the window moved, forwards positive.
    virtual void DataSetScrolled(int Distance);
    virtual void EditingChanged() {}
    virtual void FocusControl(TField** Field);
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField* Field);
    virtual void UpdateData() {}

private:
    friend class TDataSource;
    friend class TDataSet;

    void DataEvent(TDataEvent Event, std::intptr_t Info);
    void UpdateState();
    void SetActive(bool Value);
    void SetEditing(bool Value);
    // Keeps the active record inside the window; returns how far the
    // window's first record moved in the data set's buffers.
    void UpdateRange();

    TDataSource* FDataSource = nullptr;
    bool FDataSourceFixed = false;
    bool FActive = false;
    bool FEditing = false;
    bool FReadOnly = false;
    bool FUpdating = false;
    int FBufferCount = 1;
    int FFirstRecord = 0;
};

// Follows the field named FieldName of the current record.
class TFieldDataLink : public TDataLink {
public:
    TField* Field() const { return FField; }
    const WideString& FieldName() const { return FFieldName; }
    void SetFieldName(const WideString& Value);
    // The link is editing and its field may be modified.
    bool Editing() const { return FEditing; }
    bool CanModify() const;
    bool Edit();
    // The control changed its value: UpdateRecord will write it.
    void Modified() { FModified = true; }
    bool IsModified() const { return FModified; }
    // Forgets the control's change and shows the field's value again.
    void Reset();

    TNotifyEvent OnDataChange;
    TNotifyEvent OnEditingChange;
    TNotifyEvent OnUpdateData;
    TNotifyEvent OnActiveChange;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* Field) override;
    void UpdateData() override;

private:
    void UpdateField();
    void SetField(TField* Value);
    void SetFieldEditing(bool Value);

    TField* FField = nullptr;
    WideString FFieldName;
    bool FEditing = false;
    bool FModified = false;
};
