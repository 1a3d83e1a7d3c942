// The class library's data grid: TCustomDBGrid shows the records of a data
// source in rows and its fields in columns (TColumn, bound to a field by
// name), follows the data set through a grid data link and edits the
// current record's fields in place.
//
// The grid's rows are the data link's window of records: row TitleOffset + i
// shows record i of the window, and the current row is the data set's
// current record. Moving up or down moves the data set; the editor's text
// reaches the field when the data set asks its controls for their changes
// (before posting or moving), and only after a keystroke marked the record
// modified.
//
// Invariants:
//  - Columns in the default state are rebuilt from the visible fields at
//    every layout change and are never stored; customised columns are kept
//    and stored.
//  - A column's field is the data set's field of the column's name while the
//    data set is open, nullptr otherwise (fields going away are noticed).
#pragma once

#include "Collections.h"
#include "DB.h"
#include "Grids.h"

class TColumn;
class TCustomDBGrid;

class TColumnTitle : public TPersistent {
public:
    explicit TColumnTitle(TColumn* Column) : FColumn(Column) {}
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    void Assign(TPersistent* Source) override;

    TColumn* Column() const { return FColumn; }
    // The assigned caption, else the field's display name (the field name
    // without a field).
    WideString Caption() const;
    void SetCaption(const WideString& Value);
    bool CaptionAssigned() const { return FCaptionAssigned; }
    WideString DefaultCaption() const;
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    virtual void RestoreDefaults();

protected:
    bool IsCaptionStored() const { return FCaptionAssigned && FCaption != DefaultCaption(); }
    void Changed();

private:
    TColumn* FColumn;
    WideString FCaption;
    bool FCaptionAssigned = false;
    TAlignment FAlignment = taLeftJustify;
    TColor FColor = clBtnFace;
};

enum TColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone };
const TTypeInfo& TypeInfoColumnButtonStyle();

class TColumn : public TCollectionItem {
public:
    explicit TColumn(TCollection* Collection);
    ~TColumn() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    void Assign(TPersistent* Source) override;

    TCustomDBGrid* Grid() const;
    const WideString& FieldName() const { return FFieldName; }
    void SetFieldName(const WideString& Value);
    // The field of FieldName in the grid's open data set; nullptr otherwise.
    TField* Field();
    TColumnTitle* Title();
    void SetTitle(TColumnTitle* Value) { Title()->Assign(Value); }
    // The choices of a pick-list cell (made on first use).
    TStrings* PickList();
    void SetPickList(TStrings* Value);
    bool HasPickList() const;
    // The assigned width, else one from the field's display width.
    int Width();
    void SetWidth(int Value);
    int DefaultWidth();
    TAlignment Alignment();
    void SetAlignment(TAlignment Value);
    TColor Color();
    void SetColor(TColor Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    TColumnButtonStyle ButtonStyle() const { return FButtonStyle; }
    void SetButtonStyle(TColumnButtonStyle Value) { FButtonStyle = Value; }
    int DropDownRows() const { return FDropDownRows; }
    void SetDropDownRows(int Value) { FDropDownRows = Value; }
    virtual void RestoreDefaults();

protected:
    // The title object a column class uses.
    virtual TColumnTitle* CreateTitle();
    bool IsWidthStored() const { return FWidthAssigned; }
    bool IsAlignmentStored() const { return FAlignmentAssigned; }
    bool IsColorStored() const { return FColorAssigned; }
    void ColumnChanged();

private:
    friend class TCustomDBGrid;
    friend class TColumnTitle;
    friend class TDBGridColumns;
    TColumnTitle* TitleObject() const { return const_cast<TColumn*>(this)->Title(); }
    TStrings* PickListObject() const { return const_cast<TColumn*>(this)->PickList(); }

    WideString FFieldName;
    TField* FField = nullptr;
    TColumnTitle* FTitle = nullptr;
    TStrings* FPickList = nullptr;
    int FWidth = 0;
    bool FWidthAssigned = false;
    TAlignment FAlignment = taLeftJustify;
    bool FAlignmentAssigned = false;
    TColor FColor = clWindow;
    bool FColorAssigned = false;
    bool FReadOnly = false;
    bool FVisible = true;
    TColumnButtonStyle FButtonStyle = cbsAuto;
    int FDropDownRows = 7;
};

// Default: the columns follow the data set's fields; customised: the columns
// were made by the program or read from a form and stay as they are.
enum TDBGridColumnsState { csDefault, csCustomized };

class TDBGridColumns : public TCollection {
public:
    TDBGridColumns(TCustomDBGrid* Grid, const TClassInfo& ColumnClass);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TCustomDBGrid* Grid() const { return FGrid; }
    TColumn* Items(int Index) const { return static_cast<TColumn*>(TCollection::Items(Index)); }
    // A column added by the program customises the columns.
    TColumn* Add();
    TDBGridColumnsState State() const { return FState; }
    // Going back to the default state rebuilds the columns from the fields.
    void SetState(TDBGridColumnsState Value);
    // One default column per visible field of the grid's data set.
    void RebuildColumns();
    void RestoreDefaults();

protected:
    void Update(TCollectionItem* Item) override;

private:
    TCustomDBGrid* FGrid;
    TDBGridColumnsState FState = csDefault;
    bool FRebuilding = false;
};

class TGridDataLink : public TDataLink {
public:
    explicit TGridDataLink(TCustomDBGrid* Grid) : FGrid(Grid) {}
    TCustomDBGrid* Grid() const { return FGrid; }
    // The grid holds a change the field has not received yet.
    void Modified() { FModified = true; }
    bool IsModified() const { return FModified; }
    // Forgets the grid's change: the editor shows the field again.
    void Reset();

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int Distance) override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* Field) override;
    void UpdateData() override;

private:
    TCustomDBGrid* FGrid;
    bool FModified = false;
};

enum TDBGridOption {
    dgEditing,
    dgAlwaysShowEditor,
    dgTitles,
    dgIndicator,
    dgColumnResize,
    dgColLines,
    dgRowLines,
    dgTabs,
    dgRowSelect,
    dgAlwaysShowSelection,
    dgConfirmDelete,
    dgCancelOnExit,
    dgMultiSelect,
};
using TDBGridOptions = unsigned;
inline constexpr TDBGridOptions DBGridOption(TDBGridOption O) { return 1u << O; }
inline constexpr TDBGridOptions DefaultDBGridOptions =
    DBGridOption(dgEditing) | DBGridOption(dgTitles) | DBGridOption(dgIndicator) | DBGridOption(dgColumnResize) |
    DBGridOption(dgColLines) | DBGridOption(dgRowLines) | DBGridOption(dgTabs) | DBGridOption(dgConfirmDelete) |
    DBGridOption(dgCancelOnExit);
const TTypeInfo& TypeInfoDBGridOptions();

using TDrawColumnCellEvent =
    std::function<void(TObject* Sender, const TRect& Rect, int DataCol, TColumn* Column, TGridDrawState State)>;

class TCustomDBGrid : public TCustomGrid {
public:
    explicit TCustomDBGrid(TComponent* AOwner);
    ~TCustomDBGrid() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TDataSource* DataSource() const { return DataLink()->DataSource(); }
    void SetDataSource(TDataSource* Value);
    // Made on first use by CreateDataLink and CreateColumns, so that a
    // descendant's classes are used.
    TGridDataLink* DataLink() const;
    TDBGridColumns* Columns() const;
    void SetColumns(TDBGridColumns* Value) { Columns()->Assign(Value); }
    TDBGridOptions Options() const { return FDBOptions; }
    void SetOptions(TDBGridOptions Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    // The current column (from 0, the indicator not counted).
    int SelectedIndex() const;
    void SetSelectedIndex(int Value);
    TField* SelectedField();
    // The row of the first record and the column of the first field.
    int TitleOffset() const { return (FDBOptions & DBGridOption(dgTitles)) != 0 ? 1 : 0; }
    int IndicatorOffset() const { return (FDBOptions & DBGridOption(dgIndicator)) != 0 ? 1 : 0; }

    // Draws a column's cell as the grid does: the field's display text.
    virtual void DefaultDrawColumnCell(const TRect& Rect, int DataCol, TColumn* Column, TGridDrawState State);

    WideString GetEditText(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const WideString& Value) override;
    bool CanEditModify() override;
    bool CanEditShow() override;
    int GetEditLimit() override;
    TEditStyle GetEditStyle(int ACol, int ARow) override;
    void EditButtonClick() override;

    TDrawColumnCellEvent OnDrawColumnCell;
    TNotifyEvent OnEditButtonClick;

    // The data link's news.
    virtual void LinkActive(bool Value);
    virtual void DataChanged();
    virtual void EditingChanged();
    virtual void LayoutChanged();
    virtual void RecordChanged(TField* Field);
    virtual void Scroll(int Distance);
    // Writes the edited text into the selected field.
    virtual void UpdateData();

protected:
    virtual TDBGridColumns* CreateColumns();
    virtual TGridDataLink* CreateDataLink();
    // Column widths and tab stops from the columns.
    virtual void SetColumnAttributes();
    virtual void DrawColumnCell(const TRect& Rect, int DataCol, TColumn* Column, TGridDrawState State);
    // Writes Text into a cell the way the grid writes its texts.
    void WriteText(const TRect& ARect, int DX, int DY, const WideString& Text, TAlignment Alignment);
    // The column shown at a grid column, nullptr for the indicator.
    TColumn* ColumnAt(int ACol) const;
    int LayoutLock() const { return FLayoutLock; }
    // The text of the cell being edited.
    WideString FEditText;

    TInplaceEdit* CreateEditor() override;
    void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
    bool SelectCell(int ACol, int ARow) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    // What was typed goes to the field, as when the cell is left.
    void EditorExit() override;
    void Resize() override;
    // The rows that fit follow the client area also when only it changed (a
    // grid on a page that was hidden while its data moved gets its client
    // area when the page shows).
    void WMSize(TMessage& Message) override;
    void CreateWnd() override;
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void ColWidthsChanged() override;
    TScrollInfo GetScrollInfo(int Bar) override;
    void WMVScroll(TMessage& Message) override;

private:
    void ApplyOptions();
    friend class TColumn;
    void InternalLayout();
    void UpdateRowCount();
    // Puts the current row on the data set's current record.
    void SyncRow();
    void DrawIndicator(const TRect& ARect, int ARow);
    bool ColumnsStored() const { return Columns()->State() == csCustomized; }

    mutable TGridDataLink* FDataLink = nullptr;
    mutable TDBGridColumns* FColumns = nullptr;
    TDBGridOptions FDBOptions = DefaultDBGridOptions;
    bool FReadOnly = false;
    int FLayoutLock = 0;
    bool FInRowSync = false;
};

class TDBGrid : public TCustomDBGrid {
public:
    using TCustomDBGrid::TCustomDBGrid;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

void RegisterDBGridClasses();
