/*
 * Sorts and filters the fetched rows of an ADO data set from a grid's right-click menu. When the
 * right button is let go over a cell, the grid has its frame remember the data set and a field's
 * name, then pops up the frame's menu; the chosen item's handler looks the field up again and
 * calls one of the free functions. Those functions make their change inside KeepingRecord, which
 * returns to the current record where it can. The handlers need Prepare to have run first: until
 * then there is no data set and they do nothing.
 */
#include "OrvClientAdoGrid.h"

#include "ADODataSet.h"
#include "ClassRegistry.h"
#include "DBFields.h"
#include "DBGrids.h"
#include "OrvDB.h"
#include "OrvMsgDialogs.h"
#include "OrvSystem.h"

namespace {
ORV_RESOURCESTRING(OrvClientAdoGrid, SFilterCaption, "Filter ");
ORV_RESOURCESTRING(OrvClientAdoGrid, SFilterValuePrompt, "Enter a value:");
ORV_RESOURCESTRING(OrvClientAdoGrid, SCustomFilterCaption, "Custom Filter");
ORV_RESOURCESTRING(OrvClientAdoGrid, SCustomFilterPrompt, "Enter a filter:");

// Runs Change, then moves back to the record that was current when it still shows.
template <class TChange>
void KeepingRecord(TCustomADODataSet* DataSet, TChange Change)
{
    // Standing at both ends at once means there are no rows, so there is nothing to mark; Change
    // still runs.
    const bool HadRecord = !(DataSet->Eof() && DataSet->Bof());
    // The bookmark has to be taken before Change, because a new sort or filter may move the
    // cursor.
    const TBookmark Current = HadRecord ? DataSet->GetBookmark() : TBookmark();
    // An exception from Change leaves at once without a move back, which is how a refused filter
    // reaches CustomizeFilter.
    Change();
    if (!HadRecord || !DataSet->BookmarkValid(Current))
        return;
    try {
        DataSet->GotoBookmark(Current);
    } catch (const Exception&) {
        // The record no longer shows under the new filter: the data set stays
        // where the change left it.
    }
}

void SetFilter(TCustomADODataSet* DataSet, const WideString& Filter)
{
    KeepingRecord(DataSet, [&] {
        // The text is set before filtering goes on, so a data set that was unfiltered does not
        // first apply whatever old text it held.
        DataSet->SetFilterText(Filter);
        DataSet->SetFiltered(true);
    });
}

} // namespace

// O'Brien comes back as 'O''Brien', outer quotes included, and an empty value as a pair of quotes.
WideString QuotedFilterValue(const WideString& Value)
{
    WideString Quoted = u"'";
    for (WideChar C : Value) {
        Quoted += C;
        if (C == u'\'')
            Quoted += C;
    }
    return Quoted + u"'";
}

void SortClientDataSet(TCustomADODataSet* DataSet, TField* Field, bool Descending)
{
    // A null field leaves the sort alone; this happens after a click on the title above the row
    // indicator.
    if (!Field)
        return;
    KeepingRecord(DataSet, [&] { DataSet->SetSort(Field->FieldName() + (Descending ? u" DESC" : u" ASC")); });
}

void FilterBySelection(TCustomADODataSet* DataSet, TField* Field, bool Excluding)
{
    if (!Field)
        return;
    // The value is the field's display text in the data set's current record. The parentheses keep
    // each joined condition whole, as in (City = 'Bern') AND (Name = 'O''Brien').
    const WideString Condition =
        u"(" + Field->FieldName() + (Excluding ? u" <> " : u" = ") + QuotedFilterValue(GetWideDisplayText(Field)) + u")";
    const WideString& Former = DataSet->Filter();
    // The first condition stands alone, since a filter cannot begin with AND.
    SetFilter(DataSet, Former.empty() ? Condition : Former + u" AND " + Condition);
}

void FilterByValue(TCustomADODataSet* DataSet, TField* Field, const WideString& Value)
{
    if (Field)
        SetFilter(DataSet, Field->FieldName() + u" = " + QuotedFilterValue(Value));
}

void RemoveFilterSort(TCustomADODataSet* DataSet)
{
    // All three changes share one KeepingRecord, so the record is marked once before the first and
    // looked for once after the last.
    KeepingRecord(DataSet, [&] {
        DataSet->SetSort(u"");
        DataSet->SetFilterText(u"");
        DataSet->SetFiltered(false);
    });
}

void CustomizeFilter(TCustomADODataSet* DataSet, const WideString& Filter)
{
    // A copy rather than a reference, because SetFilter replaces the data set's own text before
    // the outcome is known.
    const WideString Former = DataSet->Filter();
    const bool WasFiltered = DataSet->Filtered();
    try {
        SetFilter(DataSet, Filter);
    } catch (...) {
        // The former text goes back before the former flag, so filtering never resumes with the
        // refused text. The rethrow then hands the same exception to the caller.
        DataSet->SetFilterText(Former);
        DataSet->SetFiltered(WasFiltered);
        throw;
    }
}

// ---- TOrvClientAdoGridFrame ----

TOrvClientAdoGridFrame::TOrvClientAdoGridFrame(TComponent* AOwner) : TOrvVynFrame(AOwner)
{
    // The comma expression runs the registration once, when the first frame is constructed, and
    // before the form resource is loaded, because that creates the menu components.
    static const bool Registered = (RegisterOrvMenuClasses(), true);
    (void)Registered;
    LoadFormResource(TOrvVynFrame::StaticClassInfo());
}

const TClassInfo& TOrvClientAdoGridFrame::StaticClassInfo()
{
    using F = TOrvClientAdoGridFrame;
    // These strings tie the names in the form resource to the members. A member renamed here must
    // be renamed in the form too, or its pointer or click handler is no longer connected.
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TOrvClientAdoGridFrame", &TOrvVynFrame::StaticClassInfo())
                                       .Field(u"PopupMenu1", &F::PopupMenu1)
                                       .Field(u"SortAscending1", &F::SortAscending1)
                                       .Field(u"SortDescending1", &F::SortDescending1)
                                       .Field(u"FilterBySelection1", &F::FilterBySelection1)
                                       .Field(u"FilterExcludingSelection1", &F::FilterExcludingSelection1)
                                       .Field(u"FilterByValue1", &F::FilterByValue1)
                                       .Field(u"RemoveFilterSort1", &F::RemoveFilterSort1)
                                       .Field(u"CustomizeFilter1", &F::CustomizeFilter1)
                                       .Method(u"SortAscendingClick", &F::SortAscendingClick)
                                       .Method(u"SortDescendingClick", &F::SortDescendingClick)
                                       .Method(u"FilterBySelectionClick", &F::FilterBySelectionClick)
                                       .Method(u"FilterExcludingSelectionClick", &F::FilterExcludingSelectionClick)
                                       .Method(u"FilterByValueClick", &F::FilterByValueClick)
                                       .Method(u"RemoveFilterSortClick", &F::RemoveFilterSortClick)
                                       .Method(u"CustomizeFilterClick", &F::CustomizeFilterClick)
                                       .Build();
    return Info;
}

void TOrvClientAdoGridFrame::Prepare(TCustomADODataSet* DataSet, TField* Field, bool OnTitle)
{
    // The old registration is withdrawn before the new one is made, so preparing twice for the
    // same data set still leaves the frame registered with it.
    if (FDataSet)
        FDataSet->RemoveFreeNotification(this);
    FDataSet = DataSet;
    if (FDataSet)
        FDataSet->FreeNotification(this);
    // An empty name stands for no field, and Field() then returns nullptr.
    FFieldName = Field ? Field->FieldName() : WideString();
    // The frame is reused from click to click, so the items are shown again as well as hidden. The
    // two sort items are not in the list and stay as they are.
    for (TOrvMenuItem* Item : {FilterBySelection1, FilterExcludingSelection1, FilterByValue1, RemoveFilterSort1,
                               CustomizeFilter1})
        Item->SetVisible(!OnTitle);
}

// By name: the data set may have made its fields anew since the click.
TField* TOrvClientAdoGridFrame::Field() const
{
    return FDataSet && !FFieldName.empty() ? FDataSet->FindField(FFieldName) : nullptr;
}

void TOrvClientAdoGridFrame::Notification(TComponent* AComponent, TOperation Operation)
{
    TOrvVynFrame::Notification(AComponent, Operation);
    // Forgetting a data set that is being destroyed turns later menu clicks into no-ops instead of
    // calls on a dead object.
    if (Operation == opRemove && AComponent == FDataSet)
        FDataSet = nullptr;
}

void TOrvClientAdoGridFrame::SortAscendingClick(TObject*)
{
    if (FDataSet)
        SortClientDataSet(FDataSet, Field(), false);
}

void TOrvClientAdoGridFrame::SortDescendingClick(TObject*)
{
    if (FDataSet)
        SortClientDataSet(FDataSet, Field(), true);
}

void TOrvClientAdoGridFrame::FilterBySelectionClick(TObject*)
{
    if (FDataSet)
        FilterBySelection(FDataSet, Field(), false);
}

void TOrvClientAdoGridFrame::FilterExcludingSelectionClick(TObject*)
{
    if (FDataSet)
        FilterBySelection(FDataSet, Field(), true);
}

void TOrvClientAdoGridFrame::FilterByValueClick(TObject*)
{
    TField* Chosen = Field();
    if (!FDataSet || !Chosen)
        return;
    WideString Value;
    if (WideInputQuery(WideLoadResString(&SFilterCaption) + Chosen->FieldName(), WideLoadResString(&SFilterValuePrompt),
                       Value))
        FilterByValue(FDataSet, Chosen, Value);
}

void TOrvClientAdoGridFrame::RemoveFilterSortClick(TObject*)
{
    if (FDataSet)
        RemoveFilterSort(FDataSet);
}

void TOrvClientAdoGridFrame::CustomizeFilterClick(TObject*)
{
    if (!FDataSet)
        return;
    WideString Filter = FDataSet->Filter();
    if (WideInputQuery(WideLoadResString(&SCustomFilterCaption), WideLoadResString(&SCustomFilterPrompt), Filter))
        CustomizeFilter(FDataSet, Filter);
}

// ---- TOrvClientAdoGrid ----

TOrvClientAdoGrid::TOrvClientAdoGrid(TComponent* AOwner)
    : TOrvDbGridQV(AOwner), FFrame(new TOrvClientAdoGridFrame(this))
{
}

const TClassInfo& TOrvClientAdoGrid::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvClientAdoGrid>(u"TOrvClientAdoGrid", &TOrvDbGridQV::StaticClassInfo()).Build();
    return Info;
}

bool TOrvClientAdoGrid::PrepareContextMenu(int X, int Y)
{
    // The cast also yields null for a missing data set or one of another kind, so the test of Data
    // below covers every case.
    auto* Data = dynamic_cast<TCustomADODataSet*>(DataSource() ? DataSource()->DataSet() : nullptr);
    // ADO sorts a recordset only with a client-side cursor, so the menu is not offered for any
    // other.
    if (PopupMenu() || !Data || !Data->Active() || Data->CursorLocation() != clUseClient)
        return false;
    const TGridCoord Cell = MouseCoord(X, Y);
    if (Cell.X < 0 || Cell.Y < 0)
        return false;
    if (Cell.Y < TitleOffset()) {
        // Grid columns include the indicator, Columns() does not: with an offset of 1, grid column
        // 2 is item 1. The indicator's own title gives -1 and so no field.
        const int Column = Cell.X - IndicatorOffset();
        FFrame->Prepare(Data, Column >= 0 && Column < Columns()->Count() ? Columns()->Items(Column)->Field() : nullptr,
                        true);
    } else {
        // In the data rows the selected field counts, not the column under the pointer.
        FFrame->Prepare(Data, SelectedField(), false);
    }
    return true;
}

void TOrvClientAdoGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TOrvDbGridQV::MouseUp(Button, Shift, X, Y);
    if (Button != mbRight || !PrepareContextMenu(X, Y))
        return;
    // The mouse position is relative to the grid, while Popup takes screen co-ordinates.
    const TPoint Screen = ClientToScreen({X, Y});
    FFrame->PopupMenu1->SetPopupComponent(this);
    FFrame->PopupMenu1->Popup(Screen.X, Screen.Y);
}

void TOrvClientAdoGrid::WMVScroll(TMessage& Message)
{
    // Only the tracking messages are dropped; SB_THUMBPOSITION, sent when the box is let go, still
    // reaches the inherited scrolling.
    if (Message.WParamLo() != SB_THUMBTRACK)
        TOrvDbGridQV::WMVScroll(Message);
}

void RegisterOrvClientAdoGridClasses()
{
    RegisterClasses({&TOrvClientAdoGrid::StaticClassInfo()});
}
