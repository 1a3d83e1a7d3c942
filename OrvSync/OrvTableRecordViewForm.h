// The record view of the table synchronizer's review: the local and the
// remote version of one record side by side, field by field, values changed
// since the last run marked, and above them, for records that belong to a
// contact, the two versions of the contact. A double click on a field copies
// one side's value to the other (the value itself, so pictures, dates and
// numbers arrive unchanged); the sync item is left alone, so the next run
// sees the edited side as changed.
#pragma once

#include "Grids.h"
#include "OrvVynForms.h"

class TOrvDrawGrid;
class TOrvSyncableTable;
class TSplitter;
class TSyncItem;

class TOrvTableRecordViewForm : public TOrvVynForm {
public:
    explicit TOrvTableRecordViewForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Positions the tables on the item's record and sizes the grids;
    // "Neither exist." when neither table holds it.
    void Setup(TOrvSyncableTable* LocalTable, TOrvSyncableTable* LocalParentTable, TOrvSyncableTable* RemoteTable,
               TSyncItem* Item, TOrvSyncableTable* RemoteParentTable);
    // What a double click on that cell of the record grid does: on column 1
    // the remote record takes the local value, on 0 or 2 the local record
    // takes the remote one. Nothing on the title row or when a side is missing.
    void CopyFieldAt(int Col, int Row);
    // The text a value cell of a grid shows (empty when its record is missing).
    WideString CellText(bool Parent, int Col, int Row);
    // Whether the value cell is marked as changed since the last run.
    bool CellMarked(int Col, int Row);

    TOrvDrawGrid* ParentGrid = nullptr;
    TSplitter* Splitter1 = nullptr;
    TOrvDrawGrid* RecordGrid = nullptr;

    void FormResize(TObject*);
    void ParentGridDrawCell(TObject*, int ACol, int ARow, const TRect& Rect, TGridDrawState State);
    void RecordGridDrawCell(TObject*, int ACol, int ARow, const TRect& Rect, TGridDrawState State);
    void RecordGridMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y);

private:
    void DrawCell(TOrvDrawGrid* Grid, bool Parent, int ACol, int ARow, const TRect& Rect);
    TField* FieldAt(bool Parent, int Col, int Row);

    TOrvSyncableTable* FLocalTable = nullptr;
    TOrvSyncableTable* FLocalParentTable = nullptr;
    TOrvSyncableTable* FRemoteTable = nullptr;
    TOrvSyncableTable* FRemoteParentTable = nullptr;
    TSyncItem* FItem = nullptr;
    bool FLocalFound = false;
    bool FRemoteFound = false;
    bool FLocalParentFound = false;
    bool FRemoteParentFound = false;
};

// Shows the record view of the item modally.
void ShowRecord(TOrvSyncableTable* LocalTable, TOrvSyncableTable* LocalParentTable, TOrvSyncableTable* RemoteTable,
                TSyncItem* Item, TOrvSyncableTable* RemoteParentTable);
