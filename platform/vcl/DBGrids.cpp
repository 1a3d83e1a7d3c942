/*
 * Lays out, paints and edits a grid over a data link's window of records, and publishes the
 * properties of the grid, its columns and their titles. Data set events arrive at TGridDataLink,
 * which hands them to the grid; the grid then fits its rows, moves its current row and repaints.
 * Input runs the other way: keys, cell selection and the vertical bar move the data set, and the
 * grid row follows from the events that come back. A column or title change that calls
 * ColumnChanged ends in TDBGridColumns::Update, which customises the columns and lays out again.
 * FLayoutLock and FInRowSync stop these paths from feeding each other, and the link's FModified
 * tells whether FEditText still has to reach the field.
 */
#include "DBGrids.h"

#include "ClassRegistry.h"
#include "WinUser.h"

#include <algorithm>

namespace {
// The names stand in the order of the TDBGridOption enumerators, because DBGridOption turns an
// ordinal into a bit: dgTitles is 2, so its bit is 4. A new option has to take the same place in
// both lists.
const TTypeInfo& TypeInfoDBGridOption()
{
    static const TTypeInfo Info = EnumTypeInfo(
        u"TDBGridOption", {u"dgEditing", u"dgAlwaysShowEditor", u"dgTitles", u"dgIndicator", u"dgColumnResize",
                           u"dgColLines", u"dgRowLines", u"dgTabs", u"dgRowSelect", u"dgAlwaysShowSelection",
                           u"dgConfirmDelete", u"dgCancelOnExit", u"dgMultiSelect"});
    return Info;
}

const TTypeInfo& TypeInfoColumnAlignment()
{
    static const TTypeInfo Info = EnumTypeInfo(u"TAlignment", {u"taLeftJustify", u"taRightJustify", u"taCenter"});
    return Info;
}

constexpr int IndicatorWidth = 11;
} // namespace

// Built on the first call, like the other type descriptions here, so it can use
// TypeInfoDBGridOption whatever the order in which static objects are initialised.
const TTypeInfo& TypeInfoDBGridOptions()
{
    static const TTypeInfo Info = SetTypeInfo(u"TDBGridOptions", TypeInfoDBGridOption());
    return Info;
}

const TTypeInfo& TypeInfoColumnButtonStyle()
{
    static const TTypeInfo Info = EnumTypeInfo(u"TColumnButtonStyle", {u"cbsAuto", u"cbsEllipsis", u"cbsNone"});
    return Info;
}

// ---- TColumnTitle -------------------------------------------------------------------------

const TClassInfo& TColumnTitle::StaticClassInfo()
{
    // The defaults given here must match the member initialisers and RestoreDefaults: a value
    // equal to its default is left out when a form is written, and reading that form then relies
    // on the constructed value.
    static const TClassInfo Info = TClassInfoBuilder<TColumnTitle>(u"TColumnTitle", &TPersistent::StaticClassInfo())
        .Property(u"Alignment", TypeInfoColumnAlignment(), &TColumnTitle::Alignment, &TColumnTitle::SetAlignment)
        .Default(taLeftJustify)
        .Property(u"Caption", TypeInfoWideString(), &TColumnTitle::Caption, &TColumnTitle::SetCaption)
        .Stored(&TColumnTitle::IsCaptionStored)
        .Property(u"Color", TypeInfoColor(), &TColumnTitle::Color, &TColumnTitle::SetColor).Default(clBtnFace)
        .Build();
    return Info;
}

// A source of another class, or nullptr, fails the cast and is left to TPersistent. The alignment
// and colour are copied straight into the members so that one Changed at the end covers both.
void TColumnTitle::Assign(TPersistent* Source)
{
    auto* Other = dynamic_cast<TColumnTitle*>(Source);
    if (Other == nullptr)
        return TPersistent::Assign(Source);
    // Only an assigned caption is copied. Copying the text of a default one would mark it as
    // assigned here and stop this title from following its own column's field.
    if (Other->FCaptionAssigned)
        SetCaption(Other->FCaption);
    FAlignment = Other->FAlignment;
    FColor = Other->FColor;
    Changed();
}

WideString TColumnTitle::DefaultCaption() const
{
    if (TField* Field = FColumn->Field())
        return Field->DisplayName();
    return FColumn->FieldName();
}

WideString TColumnTitle::Caption() const
{
    return FCaptionAssigned ? FCaption : DefaultCaption();
}

void TColumnTitle::SetCaption(const WideString& Value)
{
    // The flag is tested as well as the text, so a first assignment of an empty string still
    // counts: the title is then blank instead of showing the default caption.
    if (FCaptionAssigned && Value == FCaption)
        return;
    FCaption = Value;
    FCaptionAssigned = true;
    Changed();
}

void TColumnTitle::SetAlignment(TAlignment Value)
{
    FAlignment = Value;
    Changed();
}

void TColumnTitle::SetColor(TColor Value)
{
    FColor = Value;
    Changed();
}

void TColumnTitle::RestoreDefaults()
{
    FCaption.clear();
    FCaptionAssigned = false;
    FAlignment = taLeftJustify;
    FColor = clBtnFace;
    Changed();
}

// A title has no way to the grid of its own; its changes travel as changes of the column that owns
// it.
void TColumnTitle::Changed()
{
    FColumn->ColumnChanged();
}

// ---- TColumn ------------------------------------------------------------------------------

TColumn::TColumn(TCollection* Collection) : TCollectionItem(Collection) {}

// The column owns both objects. They are made on first use, so either pointer may still be nullptr
// here, which delete accepts.
TColumn::~TColumn()
{
    delete FTitle;
    delete FPickList;
}

const TClassInfo& TColumn::StaticClassInfo()
{
    // Width, Alignment and Color have no fixed default, since an unassigned one is worked out from
    // the field or the grid. Their Stored functions look at the assigned flags, so a computed
    // value is not written to a form as if it had been chosen.
    static const TClassInfo Info = TClassInfoBuilder<TColumn>(u"TColumn", &TCollectionItem::StaticClassInfo())
        .Property(u"Alignment", TypeInfoColumnAlignment(), &TColumn::Alignment, &TColumn::SetAlignment)
        .Stored(&TColumn::IsAlignmentStored)
        .Property(u"ButtonStyle", TypeInfoColumnButtonStyle(), &TColumn::ButtonStyle, &TColumn::SetButtonStyle)
        .Default(cbsAuto)
        .Property(u"Color", TypeInfoColor(), &TColumn::Color, &TColumn::SetColor)
        .Stored(&TColumn::IsColorStored)
        .Property(u"DropDownRows", TypeInfoInteger(), &TColumn::DropDownRows, &TColumn::SetDropDownRows).Default(7)
        .Property(u"FieldName", TypeInfoWideString(), &TColumn::FieldName, &TColumn::SetFieldName)
        .Property(u"ReadOnly", TypeInfoBoolean(), &TColumn::ReadOnly, &TColumn::SetReadOnly).Default(false)
        .Property(u"Title", ClassTypeInfo<TColumnTitle>(), &TColumn::TitleObject, nullptr)
        .Property(u"Visible", TypeInfoBoolean(), &TColumn::Visible, &TColumn::SetVisible).Default(true)
        .Property(u"Width", TypeInfoInteger(), &TColumn::Width, &TColumn::SetWidth)
        .Stored(&TColumn::IsWidthStored)
        .Build();
    return Info;
}

void TColumn::Assign(TPersistent* Source)
{
    auto* Other = dynamic_cast<TColumn*>(Source);
    if (Other == nullptr)
        return TCollectionItem::Assign(Source);
    FFieldName = Other->FFieldName;
    // The source column may belong to a grid with another data set, so its field pointer is not
    // taken over; Field looks the name up again on the next use.
    FField = nullptr;
    // Each value travels with its assigned flag. Without the flag, a width that was merely
    // computed would turn into a fixed one, or a fixed one would be ignored.
    FWidth = Other->FWidth;
    FWidthAssigned = Other->FWidthAssigned;
    FAlignment = Other->FAlignment;
    FAlignmentAssigned = Other->FAlignmentAssigned;
    FColor = Other->FColor;
    FColorAssigned = Other->FColorAssigned;
    FReadOnly = Other->FReadOnly;
    FVisible = Other->FVisible;
    FButtonStyle = Other->FButtonStyle;
    FDropDownRows = Other->FDropDownRows;
    if (Other->HasPickList())
        PickList()->Assign(Other->FPickList);
    Title()->Assign(Other->Title());
    ColumnChanged();
}

// Gives nullptr for a column that is in no collection or in one that is not a TDBGridColumns;
// Field, DefaultWidth and Color have their own answers for that case.
TCustomDBGrid* TColumn::Grid() const
{
    auto* Columns = dynamic_cast<TDBGridColumns*>(Collection());
    return Columns == nullptr ? nullptr : Columns->Grid();
}

// Passes false because the number and order of the items stay the same. The collection answers
// with TDBGridColumns::Update, which lays the grid out again.
void TColumn::ColumnChanged()
{
    Changed(false);
}

void TColumn::SetFieldName(const WideString& Value)
{
    if (Value == FFieldName)
        return;
    FFieldName = Value;
    FField = nullptr;
    ColumnChanged();
}

// Looks the field up by name once and keeps the pointer. A failed lookup is not remembered, so a
// field that turns up later is found by a later call. The kept pointer is cleared by a new layout,
// a new field name or the field's removal.
TField* TColumn::Field()
{
    if (FField != nullptr)
        return FField;
    TCustomDBGrid* Owner = Grid();
    if (Owner == nullptr || FFieldName.empty() || !Owner->DataLink()->Active())
        return nullptr;
    FField = Owner->DataLink()->DataSet()->FindField(FFieldName);
    // Asks the field to tell the grid when it is destroyed; TCustomDBGrid::Notification then
    // clears FField, which would otherwise point to a deleted object.
    if (FField != nullptr)
        FField->FreeNotification(Owner);
    return FField;
}

TColumnTitle* TColumn::Title()
{
    if (FTitle == nullptr)
        FTitle = CreateTitle();
    return FTitle;
}

TColumnTitle* TColumn::CreateTitle()
{
    return new TColumnTitle(this);
}

TStrings* TColumn::PickList()
{
    if (FPickList == nullptr)
        FPickList = new TStringList;
    return FPickList;
}

// Passing nullptr frees the list, and PickList makes a new one when next asked. Any other list is
// copied, so the caller keeps ownership of Value.
void TColumn::SetPickList(TStrings* Value)
{
    if (Value == nullptr) {
        delete FPickList;
        FPickList = nullptr;
        return;
    }
    PickList()->Assign(Value);
}

bool TColumn::HasPickList() const
{
    return FPickList != nullptr && FPickList->Count() > 0;
}

// Works out a width from the field's display width in digits plus 4 pixels, widened to fit the
// caption when titles are shown. With a display width of 10, a digit of 7 pixels and a caption of
// 90 pixels, the field needs 74 and the title 94, so the result is 94. Without a grid it is 64,
// and without a field the grid's default.
int TColumn::DefaultWidth()
{
    TCustomDBGrid* Owner = Grid();
    if (Owner == nullptr)
        return 64;
    TField* F = Field();
    if (F == nullptr)
        return Owner->DefaultColWidth();
    TCanvas* Canvas = Owner->Canvas();
    // The measurements depend on the canvas font, and drawing may have left another one there, so
    // the grid's font is set before TextWidth is used.
    Canvas->Font()->Assign(Owner->Font());
    int Result = F->DisplayWidth() * Canvas->TextWidth(u"0") + 4;
    if (Owner->TitleOffset() > 0)
        Result = std::max(Result, Canvas->TextWidth(Title()->Caption()) + 4);
    return Result;
}

int TColumn::Width()
{
    return FWidthAssigned ? FWidth : DefaultWidth();
}

void TColumn::SetWidth(int Value)
{
    // A first assignment goes through even if Value equals the stored FWidth, because it fixes a
    // width that was computed until now.
    if (FWidthAssigned && Value == FWidth)
        return;
    FWidth = Value;
    FWidthAssigned = true;
    ColumnChanged();
}

TAlignment TColumn::Alignment()
{
    if (FAlignmentAssigned)
        return FAlignment;
    TField* F = Field();
    return F == nullptr ? taLeftJustify : F->Alignment();
}

void TColumn::SetAlignment(TAlignment Value)
{
    FAlignment = Value;
    FAlignmentAssigned = true;
    ColumnChanged();
}

TColor TColumn::Color()
{
    if (FColorAssigned)
        return FColor;
    TCustomDBGrid* Owner = Grid();
    return Owner == nullptr ? clWindow : Owner->TControl::Color();
}

void TColumn::SetColor(TColor Value)
{
    FColor = Value;
    FColorAssigned = true;
    ColumnChanged();
}

void TColumn::SetReadOnly(bool Value)
{
    FReadOnly = Value;
    ColumnChanged();
}

void TColumn::SetVisible(bool Value)
{
    FVisible = Value;
    ColumnChanged();
}

// Clearing an assigned flag is enough to bring back the computed value, so the old width,
// alignment and colour stay behind unused. The title comes last: its RestoreDefaults calls
// Changed, and that reports the whole column's new state to the grid.
void TColumn::RestoreDefaults()
{
    FWidthAssigned = false;
    FAlignmentAssigned = false;
    FColorAssigned = false;
    FReadOnly = false;
    FButtonStyle = cbsAuto;
    FDropDownRows = 7;
    SetPickList(nullptr);
    Title()->RestoreDefaults();
}

// ---- TDBGridColumns -----------------------------------------------------------------------

TDBGridColumns::TDBGridColumns(TCustomDBGrid* Grid, const TClassInfo& ColumnClass)
    : TCollection(ColumnClass), FGrid(Grid)
{
}

const TClassInfo& TDBGridColumns::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TDBGridColumns>(u"TDBGridColumns", &TCollection::StaticClassInfo()).Build();
    return Info;
}

// The first column added in the default state replaces the columns made from the fields, so the
// program starts with a list of its own. Later calls append to it.
TColumn* TDBGridColumns::Add()
{
    BeginUpdate(); // the grid lays the column out once it is whole
    TColumn* Column = nullptr;
    try {
        if (FState == csDefault)
            Clear();
        Column = static_cast<TColumn*>(TCollection::Add());
    } catch (...) {
        EndUpdate();
        throw;
    }
    // Set before EndUpdate, which can lead to a layout: in the default state that layout would
    // rebuild the columns and delete the one about to be returned.
    FState = csCustomized;
    EndUpdate();
    return Column;
}

// Switching to csCustomized keeps the present columns as a starting point; switching to csDefault
// discards them and makes new ones from the fields.
void TDBGridColumns::SetState(TDBGridColumnsState Value)
{
    if (Value == FState)
        return;
    FState = Value;
    if (Value == csDefault)
        RebuildColumns();
}

// Deletes all columns and makes new ones, so a TColumn pointer held across a layout in the default
// state is no longer valid. With the data link inactive the collection ends up empty.
void TDBGridColumns::RebuildColumns()
{
    // Raised before BeginUpdate and lowered after EndUpdate, on the failure path too, because
    // ending the update calls Update. Without the flag, Update would mark these columns as
    // customised and start another layout.
    FRebuilding = true;
    BeginUpdate();
    try {
        Clear();
        // TCollection::Add is called by its qualified name because the Add of this class would
        // clear the list and customise it. FFieldName is written directly so that no change is
        // reported for a column still being made.
        if (FGrid->DataLink()->Active()) {
            const TFields& Fields = FGrid->DataLink()->DataSet()->Fields();
            for (int I = 0; I < Fields.Count(); ++I)
                if (Fields[I]->Visible())
                    static_cast<TColumn*>(TCollection::Add())->FFieldName = Fields[I]->FieldName();
        }
    } catch (...) {
        EndUpdate();
        FRebuilding = false;
        throw;
    }
    EndUpdate();
    FRebuilding = false;
}

void TDBGridColumns::RestoreDefaults()
{
    // The bracket gathers the changes of all the columns into one report, so the grid is not laid
    // out again for each of them.
    BeginUpdate();
    try {
        for (int I = 0; I < Count(); ++I)
            Items(I)->RestoreDefaults();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Runs after a change to a column or to the list. The state must be set before LayoutChanged: a
// layout in the default state rebuilds the columns and would delete the very column whose setter
// is still running.
void TDBGridColumns::Update(TCollectionItem*)
{
    if (FRebuilding)
        return;
    FState = csCustomized;
    FGrid->LayoutChanged();
}

// ---- TGridDataLink ------------------------------------------------------------------------

void TGridDataLink::Reset()
{
    // Cleared before the editor is refreshed, so the typed text no longer counts as waiting for
    // the field when the editor reads the field's text again.
    FModified = false;
    FGrid->InvalidateEditor();
}

// Text typed before the data set opened or closed belongs to no record of the new state, so it is
// dropped before the grid lays itself out.
void TGridDataLink::ActiveChanged()
{
    FModified = false;
    FGrid->LinkActive(Active());
}

void TGridDataLink::DataSetChanged()
{
    FGrid->DataChanged();
}

void TGridDataLink::DataSetScrolled(int Distance)
{
    FGrid->Scroll(Distance);
}

void TGridDataLink::EditingChanged()
{
    // Once the data set has left its editing state, by posting or cancelling, there is no edit for
    // the typed text to go into.
    if (!Editing())
        FModified = false;
    FGrid->EditingChanged();
}

void TGridDataLink::LayoutChanged()
{
    FGrid->LayoutChanged();
}

void TGridDataLink::RecordChanged(TField* Field)
{
    FGrid->RecordChanged(Field);
}

// Without a change marked by CanEditModify the field is left untouched, so merely visiting a cell
// does not write to it. The mark is cleared after the write: if the field refuses the text with an
// exception, the text still counts as pending.
void TGridDataLink::UpdateData()
{
    if (!FModified)
        return;
    FGrid->UpdateData();
    FModified = false;
}

// ---- TCustomDBGrid ------------------------------------------------------------------------

TCustomDBGrid::TCustomDBGrid(TComponent* AOwner) : TCustomGrid(AOwner)
{
    // FDBOptions gets its default from the member initialiser, not from SetOptions, so the base
    // grid's options have to be brought in line here.
    ApplyOptions();
}

TCustomDBGrid::~TCustomDBGrid()
{
    // Marks the grid as being destroyed before anything is deleted, so a layout requested from
    // here on ends at once in InternalLayout. The pointers are set to nullptr after each delete
    // because Notification tests them.
    Destroying();
    delete FDataLink; // its last news reach a grid that is going
    FDataLink = nullptr;
    delete FColumns;
    FColumns = nullptr;
}

const TClassInfo& TCustomDBGrid::StaticClassInfo()
{
    // Columns has no setter: a form reader fills the grid's own collection in place. ColumnsStored
    // keeps columns that merely mirror the fields out of the form.
    static const TClassInfo Info = TClassInfoBuilder<TCustomDBGrid>(u"TCustomDBGrid", &TCustomGrid::StaticClassInfo())
        .Property(u"Columns", ClassTypeInfo<TDBGridColumns>(), &TCustomDBGrid::Columns, nullptr)
        .Stored(&TCustomDBGrid::ColumnsStored)
        .Property(u"DataSource", ClassTypeInfo<TDataSource>(), &TCustomDBGrid::DataSource, &TCustomDBGrid::SetDataSource)
        .Property(u"DefaultDrawing", TypeInfoBoolean(), &TCustomDBGrid::DefaultDrawing, &TCustomDBGrid::SetDefaultDrawing)
        .Default(true)
        .Property(u"FixedColor", TypeInfoColor(), &TCustomDBGrid::FixedColor, &TCustomDBGrid::SetFixedColor)
        .Default(clBtnFace)
        .Property(u"Options", TypeInfoDBGridOptions(), &TCustomDBGrid::Options, &TCustomDBGrid::SetOptions)
        .Default(DefaultDBGridOptions)
        .Property(u"ReadOnly", TypeInfoBoolean(), &TCustomDBGrid::ReadOnly, &TCustomDBGrid::SetReadOnly).Default(false)
        .Event(u"OnDrawColumnCell", &TCustomDBGrid::OnDrawColumnCell)
        .Event(u"OnEditButtonClick", &TCustomDBGrid::OnEditButtonClick)
        .Build();
    return Info;
}

// CreateDataLink runs while FDataLink is still nullptr, so an override must not call DataLink
// itself or it would recurse without end. Columns and CreateColumns follow the same rule.
TGridDataLink* TCustomDBGrid::DataLink() const
{
    if (FDataLink == nullptr)
        FDataLink = const_cast<TCustomDBGrid*>(this)->CreateDataLink();
    return FDataLink;
}

TDBGridColumns* TCustomDBGrid::Columns() const
{
    if (FColumns == nullptr)
        FColumns = const_cast<TCustomDBGrid*>(this)->CreateColumns();
    return FColumns;
}

TGridDataLink* TCustomDBGrid::CreateDataLink()
{
    return new TGridDataLink(this);
}

TDBGridColumns* TCustomDBGrid::CreateColumns()
{
    return new TDBGridColumns(this, TColumn::StaticClassInfo());
}

TInplaceEdit* TCustomDBGrid::CreateEditor()
{
    return new TInplaceEditList(this);
}

void TCustomDBGrid::SetDataSource(TDataSource* Value)
{
    if (Value == DataSource())
        return;
    // The free notification lets Notification detach the grid when the data source is destroyed
    // first, for instance when it lives on another form.
    DataLink()->SetDataSource(Value);
    if (Value != nullptr)
        Value->FreeNotification(this);
    LayoutChanged();
}

void TCustomDBGrid::SetOptions(TDBGridOptions Value)
{
    // Selecting whole rows excludes editing, so both editor options are removed from the stored
    // value: 0x101 (dgRowSelect and dgEditing) is kept as 0x100, and Options returns that.
    if ((Value & DBGridOption(dgRowSelect)) != 0)
        Value &= ~(DBGridOption(dgEditing) | DBGridOption(dgAlwaysShowEditor));
    FDBOptions = Value;
    ApplyOptions();
    LayoutChanged();
}

// Translates this grid's options into those of the base grid, whose bits are different. dgTitles
// and dgIndicator have no counterpart here; they act through TitleOffset and IndicatorOffset.
void TCustomDBGrid::ApplyOptions()
{
    const TDBGridOptions Value = FDBOptions;
    TGridOptions Grid = 0;
    if ((Value & DBGridOption(dgColLines)) != 0)
        Grid |= GridOption(goFixedVertLine) | GridOption(goVertLine);
    if ((Value & DBGridOption(dgRowLines)) != 0)
        Grid |= GridOption(goFixedHorzLine) | GridOption(goHorzLine);
    if ((Value & DBGridOption(dgColumnResize)) != 0)
        Grid |= GridOption(goColSizing);
    if ((Value & DBGridOption(dgTabs)) != 0)
        Grid |= GridOption(goTabs);
    if ((Value & DBGridOption(dgRowSelect)) != 0)
        Grid |= GridOption(goRowSelect);
    if ((Value & DBGridOption(dgEditing)) != 0)
        Grid |= GridOption(goEditing);
    if ((Value & DBGridOption(dgAlwaysShowEditor)) != 0)
        Grid |= GridOption(goAlwaysShowEditor);
    TCustomGrid::SetOptions(Grid);
}

int TCustomDBGrid::SelectedIndex() const
{
    return Col() - IndicatorOffset();
}

void TCustomDBGrid::SetSelectedIndex(int Value)
{
    SetCol(Value + IndicatorOffset());
}

TField* TCustomDBGrid::SelectedField()
{
    TColumn* Column = ColumnAt(Col());
    return Column == nullptr ? nullptr : Column->Field();
}

// Takes a grid column, not a column index: with the indicator shown, grid column 3 is Items(2) and
// grid column 0 gives nullptr. The blank column shown when there are no columns also gives
// nullptr, so callers have to test the result.
TColumn* TCustomDBGrid::ColumnAt(int ACol) const
{
    const int Index = ACol - IndicatorOffset();
    return Index >= 0 && Index < Columns()->Count() ? Columns()->Items(Index) : nullptr;
}

// ---- layout -------------------------------------------------------------------------------

void TCustomDBGrid::LinkActive(bool)
{
    LayoutChanged();
}

void TCustomDBGrid::LayoutChanged()
{
    InternalLayout();
}

// Brings columns, counts, widths and the current cell in line with the data set and the options.
// It does nothing while loading, since Loaded calls it afterwards, nor while another layout runs.
void TCustomDBGrid::InternalLayout()
{
    if (FLayoutLock > 0 || (ComponentState() & (csLoading | csDestroying)) != 0)
        return;
    // While the lock is held, ColWidthsChanged does not take the widths set below for widths
    // chosen by the user, CanEditShow keeps the editor away, and requests for another layout are
    // ignored.
    ++FLayoutLock;
    try {
        HideEditor();
        if (Columns()->State() == csDefault)
            Columns()->RebuildColumns();
        else
            for (int I = 0; I < Columns()->Count(); ++I)
                Columns()->Items(I)->FField = nullptr; // bound again on use
        const int Selected = SelectedIndex();
        // The counts are raised before the fixed ones are set, so that at least one column and one
        // row stay outside the fixed area. An empty column list therefore still leaves one blank
        // column.
        SetColCount(std::max(IndicatorOffset() + Columns()->Count(), IndicatorOffset() + 1));
        SetFixedCols(IndicatorOffset());
        SetRowCount(std::max(RowCount(), TitleOffset() + 1));
        SetFixedRows(TitleOffset());
        SetColumnAttributes();
        UpdateRowCount();
        // Keeps the selected column where possible: index 4 with only 3 columns left becomes 2,
        // which is grid column 3 beside the indicator. The inner max keeps the upper bound at 0 or
        // more when there are no columns, as std::clamp requires.
        SetCol(std::clamp(Selected, 0, std::max(Columns()->Count() - 1, 0)) + IndicatorOffset());
    } catch (...) {
        --FLayoutLock;
        throw;
    }
    --FLayoutLock;
    // Has to wait until the lock is released, because SyncRow returns at once while it is held.
    SyncRow();
    Invalidate();
    if ((FDBOptions & DBGridOption(dgAlwaysShowEditor)) != 0)
        ShowEditor();
}

void TCustomDBGrid::SetColumnAttributes()
{
    const bool Active = DataLink()->Active();
    for (int I = 0; I < Columns()->Count(); ++I) {
        TColumn* Column = Columns()->Items(I);
        TField* Field = Column->Field();
        // A hidden column keeps its place with width 0, so grid columns and column indexes still
        // differ by IndicatorOffset alone.
        SetColWidths(I + IndicatorOffset(), Column->Visible() ? Column->Width() : 0);
        // Tab stops at a column only if its field can be typed into: calculated and read-only
        // fields are passed over, and with the grid read-only or the data set closed no column is
        // a stop.
        SetTabStops(I + IndicatorOffset(), Column->Visible() && !FReadOnly && Active && Field != nullptr &&
                                                !Column->ReadOnly() && !Field->Calculated() && !Field->ReadOnly());
    }
    if (IndicatorOffset() > 0)
        SetColWidths(0, IndicatorWidth);
}

void TCustomDBGrid::ColWidthsChanged()
{
    TCustomGrid::ColWidthsChanged();
    if (FLayoutLock > 0 || FColumns == nullptr)
        return;
    // A column sized with the mouse keeps its new width.
    for (int I = 0; I < Columns()->Count() && I + IndicatorOffset() < ColCount(); ++I) {
        TColumn* Column = Columns()->Items(I);
        const int Width = ColWidths(I + IndicatorOffset());
        // Hidden columns are skipped since their grid width of 0 is not a chosen one. Comparing
        // first keeps untouched columns on their computed width; SetWidth on the resized one makes
        // its width fixed and customises the columns.
        if (Column->Visible() && Width != Column->Width())
            Column->SetWidth(Width);
    }
}

// Sets the link's buffer to the number of whole rows that fit, then shows as many rows as the link
// has records, but at least one. With a client height of 200, a title row of 20 and lines of 1,
// 179 pixels remain; at 21 per row that makes 8 records.
void TCustomDBGrid::UpdateRowCount()
{
    int DataRows = 1;
    if (DataLink()->Active()) {
        // The client area can be measured only with a window handle. Until then the buffer size is
        // left alone, and CreateWnd runs the layout again.
        if (HandleAllocated()) {
            const int LineWidth = (TCustomGrid::Options() & GridOption(goHorzLine)) != 0 ? GridLineWidth() : 0;
            int Available = ClientRect().Height();
            for (int I = 0; I < TitleOffset(); ++I)
                Available -= RowHeights(I) + LineWidth;
            DataLink()->SetBufferCount(std::max(1, Available / std::max(1, DefaultRowHeight() + LineWidth)));
        }
        DataRows = std::max(1, DataLink()->RecordCount());
    }
    if (RowCount() != TitleOffset() + DataRows)
        SetRowCount(TitleOffset() + DataRows);
}

void TCustomDBGrid::SyncRow()
{
    if (!DataLink()->Active() || FLayoutLock > 0)
        return;
    const int Target = TitleOffset() + DataLink()->ActiveRecord();
    // A target beyond the present rows is ignored; the row is set by a later call, after
    // UpdateRowCount has made room.
    if (Target == Row() || Target >= RowCount())
        return;
    // Tells SelectCell that this move follows the data set. Without the flag it would take the
    // move for the user's and move the data set a second time.
    FInRowSync = true;
    try {
        MoveColRow(Col(), Target, true, false);
    } catch (...) {
        FInRowSync = false;
        throw;
    }
    FInRowSync = false;
}

// The row count comes first, since SyncRow does not move to a row that is not there yet. The
// editor is refreshed only when nothing typed is pending, so the user's text survives a refresh of
// the data.
void TCustomDBGrid::DataChanged()
{
    UpdateRowCount();
    SyncRow();
    if (!DataLink()->IsModified())
        InvalidateEditor();
    Invalidate();
}

void TCustomDBGrid::Scroll(int Distance)
{
    if (Distance != 0 && (FDBOptions & DBGridOption(dgAlwaysShowEditor)) == 0)
        HideEditor();
    UpdateRowCount();
    SyncRow();
    InvalidateEditor();
    UpdateScrollRange();
    Invalidate();
}

TScrollInfo TCustomDBGrid::GetScrollInfo(int Bar)
{
    if (Bar != SB_VERT || !DataLink()->Active())
        return TCustomGrid::GetScrollInfo(Bar);
    // The vertical bar shows the current record among all of them.
    TDataSet* DataSet = DataLink()->DataSet();
    TScrollInfo Info;
    const int Count = DataSet->RecordCount();
    const int RecNo = DataSet->RecNo();
    Info.Visible = ScrollBars() == ssBoth || ScrollBars() == ssVertical;
    // Record numbers start at 1 and bar positions at 0: record 10 of 50 gives position 9 in a
    // range up to 49.
    if (Count > 0 && RecNo > 0) {
        Info.Max = Count - 1;
        Info.Page = 1;
        Info.Pos = RecNo - 1;
    } else {
        // A data set that cannot count shows only its ends.
        Info.Max = 4;
        Info.Page = 1;
        Info.Pos = DataSet->Bof() ? 0 : DataSet->Eof() ? 4 : 2;
    }
    return Info;
}

void TCustomDBGrid::WMVScroll(TMessage& Message)
{
    if (!DataLink()->Active()) {
        TCustomGrid::WMVScroll(Message);
        return;
    }
    TDataSet* DataSet = DataLink()->DataSet();
    const int Page = std::max(1, VisibleRowCount());
    switch (Message.WParamLo()) {
    case SB_LINEUP: DataSet->MoveBy(-1); break;
    case SB_LINEDOWN: DataSet->MoveBy(1); break;
    case SB_PAGEUP: DataSet->MoveBy(-Page); break;
    case SB_PAGEDOWN: DataSet->MoveBy(Page); break;
    case SB_TOP: DataSet->First(); break;
    case SB_BOTTOM: DataSet->Last(); break;
    // Undoes the mapping of GetScrollInfo: position 9 while on record 4 moves by 9 + 1 - 4 = 6, to
    // record 10. For a data set that cannot count, only the two ends do something; dropping the
    // thumb between them moves nothing.
    case SB_THUMBPOSITION: {
        const int Pos = static_cast<std::int16_t>(Message.WParamHi());
        if (DataSet->RecordCount() > 0 && DataSet->RecNo() > 0)
            DataSet->MoveBy(Pos + 1 - DataSet->RecNo());
        else if (Pos == 0)
            DataSet->First();
        else if (Pos == 4)
            DataSet->Last();
        break;
    }
    // Other codes, such as SB_THUMBTRACK while the thumb is dragged, leave the data set alone; it
    // moves when the thumb is released.
    default: return;
    }
    UpdateScrollRange();
}

void TCustomDBGrid::EditingChanged()
{
    Invalidate();
}

// Field is nullptr when the whole record may have changed. The comparison with FEditText leaves
// the editor alone when the field already holds the edited text, as after UpdateData; a field that
// altered the text on the way in causes a refresh.
void TCustomDBGrid::RecordChanged(TField* Field)
{
    Invalidate();
    TField* Selected = SelectedField();
    if (HandleAllocated() && Selected != nullptr && (Field == nullptr || Field == Selected) &&
        Selected->Text() != FEditText) {
        InvalidateEditor();
        if (InplaceEditor() != nullptr)
            InplaceEditor()->Deselect();
    }
}

void TCustomDBGrid::UpdateData()
{
    // Must come before the field is written, because SetText takes its value from FEditText.
    UpdateText(); // the editor's latest text
    if (TField* Field = SelectedField())
        Field->SetText(FEditText);
}

void TCustomDBGrid::Resize()
{
    TCustomGrid::Resize();
    // A new height changes how many records fit, and with that the current record's place in the
    // window, so the row is matched again after the count.
    if (FLayoutLock == 0 && (ComponentState() & csDestroying) == 0) {
        UpdateRowCount();
        SyncRow();
    }
}

void TCustomDBGrid::WMSize(TMessage& Message)
{
    TCustomGrid::WMSize(Message);
    if (FLayoutLock == 0 && (ComponentState() & (csLoading | csDestroying)) == 0) {
        UpdateRowCount();
        SyncRow();
    }
}

void TCustomDBGrid::CreateWnd()
{
    // The handle exists only after the inherited call, and UpdateRowCount needs it to measure the
    // rows.
    TCustomGrid::CreateWnd();
    InternalLayout();
}

void TCustomDBGrid::Loaded()
{
    // The inherited call ends the loading state, which is what lets InternalLayout do its work
    // here.
    TCustomGrid::Loaded();
    InternalLayout();
}

void TCustomDBGrid::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomGrid::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    // Uses the members directly, because Columns and DataLink would create their objects when
    // missing. Likewise FField is compared without calling Field, which might look the name up
    // again while the field is going away.
    if (FColumns != nullptr)
        for (int I = 0; I < FColumns->Count(); ++I)
            if (FColumns->Items(I)->FField == AComponent)
                FColumns->Items(I)->FField = nullptr;
    if (FDataLink != nullptr && AComponent == FDataLink->DataSource())
        SetDataSource(nullptr);
}

// ---- editing ------------------------------------------------------------------------------

WideString TCustomDBGrid::GetEditText(int ACol, int)
{
    TColumn* Column = ColumnAt(ACol);
    TField* Field = Column == nullptr ? nullptr : Column->Field();
    FEditText = Field == nullptr ? WideString() : Field->Text();
    return FEditText;
}

void TCustomDBGrid::SetEditText(int, int, const WideString& Value)
{
    FEditText = Value;
}

bool TCustomDBGrid::CanEditShow()
{
    TColumn* Column = ColumnAt(Col());
    return FLayoutLock == 0 && DataLink()->Active() && Column != nullptr && Column->Field() != nullptr &&
           TCustomGrid::CanEditShow();
}

// More than a question: when the cell may be changed, it puts the data set into edit mode and
// marks the link as modified, so that UpdateData will later write the text. A blob is refused
// unless its field has an OnSetText handler.
bool TCustomDBGrid::CanEditModify()
{
    if (FReadOnly || !DataLink()->Active() || DataLink()->ReadOnly())
        return false;
    TColumn* Column = ColumnAt(Col());
    TField* Field = Column == nullptr ? nullptr : Column->Field();
    if (Column == nullptr || Column->ReadOnly() || Field == nullptr || !Field->CanModify() ||
        (Field->IsBlob() && !Field->OnSetText))
        return false;
    DataLink()->Edit();
    // Edit may leave the data set in its old state, for example when the data source does not
    // start edits by itself, so the result is checked before anything is marked as modified.
    if (!DataLink()->Editing())
        return false;
    DataLink()->Modified();
    return true;
}

int TCustomDBGrid::GetEditLimit()
{
    TField* Field = SelectedField();
    if (Field != nullptr && (Field->DataType() == ftString || Field->DataType() == ftWideString))
        return Field->Size();
    return 0;
}

// An automatic button shows a pick list for a lookup field or a column with at least one choice;
// an empty pick list counts as none.
TEditStyle TCustomDBGrid::GetEditStyle(int ACol, int)
{
    TColumn* Column = ColumnAt(ACol);
    if (Column == nullptr)
        return esSimple;
    switch (Column->ButtonStyle()) {
    case cbsEllipsis: return esEllipsis;
    case cbsAuto: {
        TField* Field = Column->Field();
        return (Field != nullptr && Field->Lookup()) || Column->HasPickList() ? esPickList : esSimple;
    }
    default: return esSimple;
    }
}

void TCustomDBGrid::EditButtonClick()
{
    if (OnEditButtonClick)
        OnEditButtonClick(this);
}

// Returns whether the base grid may go to the cell. A move within the row just changes the column,
// while a move from row 3 to row 5 becomes MoveBy(2) on the data set.
bool TCustomDBGrid::SelectCell(int ACol, int ARow)
{
    if (FInRowSync || !DataLink()->Active())
        return true;
    // Leaving a cell writes what was typed into it to its field.
    if (ACol != Col() || ARow != Row())
        DataLink()->UpdateRecord();
    if (ARow == Row())
        return true;
    // Another row is another record: the data set moves and the row follows.
    DataLink()->DataSet()->MoveBy(ARow - Row());
    // During MoveBy the link's events have already set the row through SyncRow. If the data set
    // stopped early or the window scrolled so that the row is another one, the answer is false and
    // the grid stays with the data set.
    return ARow == Row();
}

void TCustomDBGrid::EditorExit()
{
    TCustomGrid::EditorExit();
    if (DataLink()->Active())
        DataLink()->UpdateRecord();
}

// With an open data set the navigation keys move records and not grid rows. Key is set to 0 at the
// end to mark it as handled; the early returns leave it as it was.
void TCustomDBGrid::KeyDown(Word& Key, TShiftState Shift)
{
    if (!DataLink()->Active()) {
        TCustomGrid::KeyDown(Key, Shift);
        return;
    }
    TDataSet* DataSet = DataLink()->DataSet();
    const bool Ctrl = (Shift & ssCtrl) != 0;
    const bool CanChange = !FReadOnly && DataSet->CanModify() && (FDBOptions & DBGridOption(dgEditing)) != 0;
    // True on an inserted record into which nothing has been typed, neither in the data set nor in
    // the editor. Up then discards the record, and Down does nothing, so holding Down does not
    // pile up blank records.
    const bool BlankInsert =
        DataSet->State() == dsInsert && !DataSet->Modified() && !DataLink()->IsModified();
    switch (Key) {
    case VK_UP:
        if (BlankInsert)
            DataSet->Cancel();
        else
            DataSet->MoveBy(-1);
        break;
    case VK_DOWN:
        if (BlankInsert)
            break;
        DataSet->MoveBy(1);
        // Being at Eof after the move means there was no next record, so Down on the last one
        // starts a new record if changes are allowed.
        if (DataSet->Eof() && CanChange)
            DataSet->Append();
        break;
    case VK_PRIOR: DataSet->MoveBy(-std::max(1, VisibleRowCount())); break;
    case VK_NEXT: DataSet->MoveBy(std::max(1, VisibleRowCount())); break;
    case VK_HOME:
    case VK_END:
        if (!Ctrl) {
            TCustomGrid::KeyDown(Key, Shift);
            return;
        }
        if (Key == VK_HOME)
            DataSet->First();
        else
            DataSet->Last();
        break;
    case VK_INSERT:
        if (!CanChange)
            return;
        DataSet->Insert();
        break;
    case VK_DELETE:
        if (!Ctrl || !CanChange || DataSet->IsEmpty())
            return;
        if ((FDBOptions & DBGridOption(dgConfirmDelete)) == 0 ||
            MessageBoxW(HandleAllocated() ? Handle() : nullptr, u"Delete record?", u"Confirm",
                        MB_OKCANCEL | MB_ICONQUESTION) == IDOK)
            DataSet->Delete();
        break;
    case VK_ESCAPE:
        // Escape works in two steps: the first press gives up the typed text and shows the field
        // again, the next one cancels the edit of the record.
        if (DataLink()->IsModified())
            DataLink()->Reset();
        else if (IsEditMode(DataSet->State()))
            DataSet->Cancel();
        if ((FDBOptions & DBGridOption(dgAlwaysShowEditor)) == 0)
            HideEditor();
        break;
    default: TCustomGrid::KeyDown(Key, Shift); return;
    }
    Key = 0;
}

// ---- drawing ------------------------------------------------------------------------------

void TCustomDBGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState)
{
    if (ACol < IndicatorOffset()) {
        if (ARow >= TitleOffset())
            DrawIndicator(ARect, ARow);
        return;
    }
    TColumn* Column = ColumnAt(ACol);
    if (Column == nullptr)
        return;
    if (ARow < TitleOffset()) {
        if (DefaultDrawing())
            WriteText(ARect, 2, 2, Column->Title()->Caption(), Column->Title()->Alignment());
        return;
    }
    const int Record = ARow - TitleOffset();
    if (!DataLink()->Active() || Record >= DataLink()->RecordCount())
        return;
    // A selected cell keeps the brush the base grid has set. For other cells the colour is set
    // even without default drawing, so a handler of OnDrawColumnCell finds the column's colour in
    // the brush.
    if ((AState & (GridDrawState(gdSelected) | GridDrawState(gdFixed))) == 0) {
        Canvas()->Brush()->SetColor(Column->Color());
        if (DefaultDrawing())
            Canvas()->FillRect(ARect);
    }
    const int Old = DataLink()->ActiveRecord();
    // Points the link at the record of this row, so that the fields give that record's values
    // while the cell is drawn. It must be put back even after an exception, or the grid would go
    // on with the drawn row as the current record.
    DataLink()->SetActiveRecord(Record);
    try {
        if (DefaultDrawing())
            DefaultDrawColumnCell(ARect, ACol - IndicatorOffset(), Column, AState);
        // Comes after the default drawing, so the event handler can paint over it.
        DrawColumnCell(ARect, ACol - IndicatorOffset(), Column, AState);
    } catch (...) {
        DataLink()->SetActiveRecord(Old);
        throw;
    }
    DataLink()->SetActiveRecord(Old);
}

void TCustomDBGrid::DefaultDrawColumnCell(const TRect& Rect, int, TColumn* Column, TGridDrawState)
{
    TField* Field = Column->Field();
    WriteText(Rect, 2, 2, Field == nullptr ? WideString() : Field->DisplayText(), Column->Alignment());
}

void TCustomDBGrid::DrawColumnCell(const TRect& Rect, int DataCol, TColumn* Column, TGridDrawState State)
{
    if (OnDrawColumnCell)
        OnDrawColumnCell(this, Rect, DataCol, Column, State);
}

// DX applies to left-aligned text only. In a cell from 10 to 110 with text 40 wide and DX 2, the
// text starts at 12 on the left, at 110 - 40 - 3 = 67 on the right and at 10 + 60 / 2 = 40 in the
// centre.
void TCustomDBGrid::WriteText(const TRect& ARect, int DX, int DY, const WideString& Text, TAlignment Alignment)
{
    TCanvas* C = Canvas();
    int X = ARect.Left + DX;
    switch (Alignment) {
    case taRightJustify: X = ARect.Right - C->TextWidth(Text) - 3; break;
    case taCenter: X = ARect.Left + (ARect.Width() - C->TextWidth(Text)) / 2; break;
    default: break;
    }
    C->TextRect(ARect, X, ARect.Top + DY, Text);
}

// Marks the row of the current record and leaves the other indicator cells as they are. The sign
// changes with the data set's state, which is why EditingChanged repaints the grid.
void TCustomDBGrid::DrawIndicator(const TRect& ARect, int ARow)
{
    if (!DataLink()->Active() || ARow - TitleOffset() != DataLink()->ActiveRecord())
        return;
    WideString Glyph = u"\u25B8";
    switch (DataLink()->DataSet()->State()) {
    case dsEdit: Glyph = u"I"; break;
    case dsInsert: Glyph = u"*"; break;
    default: break;
    }
    TRect R = ARect;
    // A clear brush lets the cell's background show around the sign; the solid style is put back
    // because the cells drawn next fill with the same brush.
    Canvas()->Brush()->SetStyle(TBrushKind::Clear);
    Canvas()->Font()->SetColor(clBtnText);
    Canvas()->DrawText(Glyph, R, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    Canvas()->Brush()->SetStyle(TBrushKind::Solid);
}

// ---- TDBGrid ------------------------------------------------------------------------------

const TClassInfo& TDBGrid::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TDBGrid>(u"TDBGrid", &TCustomDBGrid::StaticClassInfo()).Build();
    return Info;
}

void RegisterDBGridClasses()
{
    // Registers the class by its description, so that a form reader can create a TDBGrid from its
    // name.
    RegisterClasses({&TDBGrid::StaticClassInfo()});
}
