/*
 * Shows one record as it stands in the local and in the remote table, a field per row, with the
 * parent records in a second grid when both parent tables are given. Setup moves the tables to the
 * record and notes which of them have it; the drawing code then reads each cell from the tables'
 * current records. The tables must therefore stay on those records while the form is open. A
 * double click copies a field's value to the other side, and the redraw that follows shows it.
 */
#include "OrvTableRecordViewForm.h"

#include "DB.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "OrvGrids.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "OrvTable.h"
#include "OrvTableSyncUtil.h"
#include "SyncItem.h"
#include "Variants.h"

#include <algorithm>

namespace {

// The pictures and other binary values are not texts: their size stands for them.
WideString FieldText(TField* Field)
{
    auto* Blob = dynamic_cast<TBlobField*>(Field);
    // A memo is shown as text although it is tested here along with the blobs, and a null blob
    // falls through to the plain reading instead of showing a size.
    if (Blob != nullptr && dynamic_cast<TMemoField*>(Field) == nullptr && !Field->IsNull())
        return WideFormat(u"(%d bytes)", {static_cast<int>(Blob->GetAsAnsiString().size())});
    return Field->GetAsString();
}

// An empty text counts as one line, and "a\nb" as two.
int LineCount(const WideString& Text)
{
    return 1 + static_cast<int>(std::count(Text.begin(), Text.end(), u'\n'));
}

} // namespace

TOrvTableRecordViewForm::TOrvTableRecordViewForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The static makes the registrations run once, at the first form, and before the resource is
    // loaded, which needs the grid and splitter classes.
    static const bool Registered = (RegisterOrvGridClasses(), RegisterExtControlClasses(), true);
    (void)Registered;
    LoadFormResource(TOrvVynForm::StaticClassInfo());
}

const TClassInfo& TOrvTableRecordViewForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvTableRecordViewForm>(u"TOrvTableRecordViewForm", &TOrvVynForm::StaticClassInfo())
            .Field(u"ParentGrid", &TOrvTableRecordViewForm::ParentGrid)
            .Field(u"Splitter1", &TOrvTableRecordViewForm::Splitter1)
            .Field(u"RecordGrid", &TOrvTableRecordViewForm::RecordGrid)
            .Method(u"FormResize", &TOrvTableRecordViewForm::FormResize)
            .Method(u"ParentGridDrawCell", &TOrvTableRecordViewForm::ParentGridDrawCell)
            .Method(u"RecordGridDrawCell", &TOrvTableRecordViewForm::RecordGridDrawCell)
            .Method(u"RecordGridMouseDown", &TOrvTableRecordViewForm::RecordGridMouseDown)
            .Build();
    return Info;
}

void TOrvTableRecordViewForm::Setup(TOrvSyncableTable* LocalTable, TOrvSyncableTable* LocalParentTable,
                                    TOrvSyncableTable* RemoteTable, TSyncItem* Item,
                                    TOrvSyncableTable* RemoteParentTable)
{
    FLocalTable = LocalTable;
    FLocalParentTable = LocalParentTable;
    FRemoteTable = RemoteTable;
    FRemoteParentTable = RemoteParentTable;
    FItem = Item;
    ParentGrid->SetRowCount(2);
    RecordGrid->SetRowCount(2);
    FLocalFound = FLocalTable->GotoID(Item->NumberID());
    FRemoteFound = FRemoteTable->GotoID(Item->NumberID());
    // A record missing on one side is allowed and leaves that column empty; missing on both there
    // is nothing to show.
    if (!FLocalFound && !FRemoteFound)
        throw EOrvInternalError(u"Neither exist.");
    // One row more than fields, for the headings. The local table's field count sets the rows for
    // both columns.
    RecordGrid->SetRowCount(FLocalTable->FieldCount() + 1);
    const bool WithParents = FLocalParentTable != nullptr && FRemoteParentTable != nullptr;
    ParentGrid->SetVisible(WithParents);
    Splitter1->SetVisible(WithParents);
    FLocalParentFound = FRemoteParentFound = false;
    if (WithParents) {
        // The parent's first field is taken as its key, and the record must have a field of the
        // same name. The parent is looked up only where the record was found, since otherwise the
        // table would stand on some other record and give a wrong key.
        const WideString Key = FLocalParentTable->Fields()[0]->FieldName();
        FLocalParentFound = FLocalFound && FLocalParentTable->GotoID(FLocalTable->FieldByName(Key)->GetAsInteger());
        FRemoteParentFound =
            FRemoteFound && FRemoteParentTable->GotoID(FRemoteTable->FieldByName(Key)->GetAsInteger());
        ParentGrid->SetRowCount(FLocalParentTable->FieldCount() + 1);
    }
    FormResize(this);
}

// Column 1 is the local side, any other column the remote one. Row 0 holds the headings, so row 1
// is field 0; the heading row, rows past the last field and an absent table give nullptr.
TField* TOrvTableRecordViewForm::FieldAt(bool Parent, int Col, int Row)
{
    TOrvSyncableTable* Table = Parent ? (Col == 1 ? FLocalParentTable : FRemoteParentTable)
                                      : (Col == 1 ? FLocalTable : FRemoteTable);
    if (Table == nullptr || Row < 1 || Row > Table->FieldCount())
        return nullptr;
    return Table->Fields()[Row - 1];
}

// The found flag matters because a table that lacks the record still has fields, whose values
// belong to no record asked for.
WideString TOrvTableRecordViewForm::CellText(bool Parent, int Col, int Row)
{
    const bool Found = Parent ? (Col == 1 ? FLocalParentFound : FRemoteParentFound)
                              : (Col == 1 ? FLocalFound : FRemoteFound);
    TField* Field = FieldAt(Parent, Col, Row);
    return Found && Field != nullptr ? FieldText(Field) : WideString();
}

// Marks a value that differs on a side whose time stamp has moved since its last synchronisation.
// If just the local side changed, only column 1 is marked; if both did, both are. With the record
// on one side alone there is nothing to compare.
bool TOrvTableRecordViewForm::CellMarked(int Col, int Row)
{
    if (!FLocalFound || !FRemoteFound || (Col != 1 && Col != 2))
        return false;
    const TSyncSide Side = Col == 1 ? sdLocal : sdRemote;
    if (FItem->GetLastSync(Side) == FItem->GetTimeStamp(Side))
        return false;
    TField* Local = FieldAt(false, 1, Row);
    TField* Remote = FieldAt(false, 2, Row);
    return Local != nullptr && Remote != nullptr && !VarSameValue(Local->GetAsVariant(), Remote->GetAsVariant());
}

void TOrvTableRecordViewForm::DrawCell(TOrvDrawGrid* Grid, bool Parent, int ACol, int ARow, const TRect& Rect)
{
    TCanvas& Canvas = *Grid->Canvas();
    TOrvSyncableTable* Table = Parent ? FLocalParentTable : FLocalTable;
    if (Table == nullptr)
        return;
    WideString Text;
    bool Marked = false;
    if (ARow == 0) {
        Canvas.Font()->SetStyle(FontStyle(fsBold));
        Text = ACol == 0 ? Table->Name() : ACol == 1 ? WideString(u"Local") : WideString(u"Remote");
    } else if (ACol == 0) {
        // Field names come from the local table, also for a record that exists only remotely.
        TField* Field = FieldAt(Parent, 1, ARow);
        Text = Field ? Field->DisplayName() : WideString();
    } else {
        Text = CellText(Parent, ACol, ARow);
        Marked = !Parent && CellMarked(ACol, ARow);
    }
    Canvas.Brush()->SetColor(ARow == 0 || ACol == 0 ? Grid->FixedColor() : Marked ? clYellow : clWhite);
    Canvas.Font()->SetColor(clBlack);
    Canvas.FillRect(Rect);
    TRect R{Rect.Left, Rect.Top + 3, Rect.Right, Rect.Bottom};
    Canvas.Brush()->SetStyle(TBrushKind::Clear);
    Canvas.DrawText(CleanCaption(Text), R, ACol == 0 ? DT_LEFT : DT_CENTER);
    Canvas.Brush()->SetStyle(TBrushKind::Solid);
    // The canvas keeps its font between cells, so the bold of the heading row must be taken off
    // again.
    Canvas.Font()->SetStyle(TFontStyles(0));
    if (ARow > 0 && ACol > 0) {
        // Rows grow and do not shrink here, so the taller of the two values decides and drawing
        // again changes nothing more. With a text height of 13, two lines need 2 * 13 + 7 = 33.
        const int Wanted = LineCount(Text) * Canvas.TextHeight(u"Zy") + 7;
        if (Wanted > Grid->DefaultRowHeight() && Wanted > Grid->RowHeights(ARow))
            Grid->SetRowHeights(ARow, Wanted);
    }
}

void TOrvTableRecordViewForm::ParentGridDrawCell(TObject*, int ACol, int ARow, const TRect& Rect, TGridDrawState)
{
    DrawCell(ParentGrid, true, ACol, ARow, Rect);
}

void TOrvTableRecordViewForm::RecordGridDrawCell(TObject*, int ACol, int ARow, const TRect& Rect, TGridDrawState)
{
    DrawCell(RecordGrid, false, ACol, ARow, Rect);
}

void TOrvTableRecordViewForm::FormResize(TObject*)
{
    for (TOrvDrawGrid* Grid : {ParentGrid, RecordGrid}) {
        // The two value columns share what the name column leaves: 500 wide with a default of 100
        // gives (500 - 100) / 2 - 1 = 199 each. The minimum of 10 keeps the width positive in a
        // very narrow window.
        const int Width = std::max((Grid->ClientRect().Width() - Grid->DefaultColWidth()) / 2 - 1, 10);
        Grid->SetColWidths(1, Width);
        Grid->SetColWidths(2, Width);
    }
}

void TOrvTableRecordViewForm::CopyFieldAt(int Col, int Row)
{
    // Copying edits an existing record and does not create one, so both sides must have it.
    if (Row < 1 || !FLocalFound || !FRemoteFound)
        return;
    // A click in column 1 sends the local value to the remote table; other columns bring the
    // remote value to the local one.
    TOrvSyncableTable* Target = Col == 1 ? FRemoteTable : FLocalTable;
    TField* From = FieldAt(false, Col == 1 ? 1 : 2, Row);
    TField* To = FieldAt(false, Col == 1 ? 2 : 1, Row);
    if (From == nullptr || To == nullptr)
        return;
    // The table enters its edit state before PostChange is given the assignment.
    Target->Edit();
    PostChange(Target, [&] { To->SetAsVariant(From->GetAsVariant()); });
}

void TOrvTableRecordViewForm::RecordGridMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button != mbLeft || !(Shift & ssDouble))
        return;
    const TGridCoord Cell = RecordGrid->MouseCoord(X, Y);
    try {
        CopyFieldAt(Cell.X, Cell.Y);
    } catch (const std::exception& E) {
        // Shown here and not passed on, so the grid is still redrawn after a failed copy.
        Application()->ShowException(E);
    }
    RecordGrid->Invalidate();
}

void ShowRecord(TOrvSyncableTable* LocalTable, TOrvSyncableTable* LocalParentTable, TOrvSyncableTable* RemoteTable,
                TSyncItem* Item, TOrvSyncableTable* RemoteParentTable)
{
    // The form borrows the tables and the item, which must outlive the modal loop. The tables are
    // left on the record shown.
    TOrvTableRecordViewForm Form(nullptr);
    Form.Setup(LocalTable, LocalParentTable, RemoteTable, Item, RemoteParentTable);
    Form.ShowModal();
}
