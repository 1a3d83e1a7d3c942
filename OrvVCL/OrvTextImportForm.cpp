/*
 * Shows a TOrvTextImport in a window and turns clicks and drags into calls on it. SetupForm must
 * run first, since the handlers work on the columns it loads. A mapping handler turns a mouse
 * position or list index into a column, changes the mapping through FImport and calls ShowMapping,
 * which rewrites grid and list from there, so the controls are only a view. FDragRow carries the
 * row of a grid drag from press to drop. PromptToImportText runs the whole sequence: file choice,
 * window, saving of the mapping.
 */
#include "OrvTextImportForm.h"

#include "ClassRegistry.h"
#include "Messages.h"
#include "OrvDialogs.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "OrvTable.h"

#include <algorithm>

namespace {
ORV_RESOURCESTRING(OrvTextImportForm, SImportTitle, "Import Text File");
ORV_RESOURCESTRING(OrvTextImportForm, SImportFilter,
                   "Comma Delimited Text (*.csv)|*.csv|Comma Delimited Text (*.txt)|*.txt");
// The leading space separates the count from the label's caption, as in "Data Being Imported (3
// records)".
ORV_RESOURCESTRING(OrvTextImportForm, SRecordCount, " (%d records)");

// Routes a control's double-clicks to Handler, passing the rest on.
void OnDoubleClick(TControl* Control, std::function<void()> Handler)
{
    TWindowProcedure Former = Control->WindowProc;
    Control->WindowProc = [Former, Handler = std::move(Handler)](TMessage& Message) {
        // The control handles the message first, so the grid's current row is already the clicked
        // one when the handler reads it.
        Former(Message);
        if (Message.Msg == WM_LBUTTONDBLCLK)
            Handler();
    };
}
} // namespace

TOrvTextImportForm::TOrvTextImportForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The comma expression makes the registrations part of a static's initialiser, so they run
    // once, for the first window, and before its controls are built.
    static const bool Registered =
        (RegisterOrvStdControlClasses(), RegisterOrvGridClasses(), RegisterOrvCommonControlClasses(),
         RegisterOrvMenuClasses(), true);
    (void)Registered;
    // MapGrid, TargetList and MatchCheck are null until this call, so code that touches them
    // belongs below it.
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    MapGrid->SetColWidths(0, 160);
    MapGrid->SetColWidths(1, 160);
    OnDoubleClick(MapGrid, [this] { GridRowDoubleClicked(MapGrid->Row()); });
    OnDoubleClick(TargetList, [this] { TargetDoubleClicked(TargetList->ItemIndex()); });
    MatchCheck->SetChecked(true);
}

const TClassInfo& TOrvTextImportForm::StaticClassInfo()
{
    using F = TOrvTextImportForm;
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TOrvTextImportForm", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"DataLabel", &F::DataLabel)
                                       .Field(u"MapGrid", &F::MapGrid)
                                       .Field(u"FieldsLabel", &F::FieldsLabel)
                                       .Field(u"TargetList", &F::TargetList)
                                       .Field(u"MatchCheck", &F::MatchCheck)
                                       .Field(u"ImportButton", &F::ImportButton)
                                       .Field(u"CancelButton", &F::CancelButton)
                                       .Field(u"StatusBar", &F::StatusBar)
                                       .Field(u"ExportMenu", &F::ExportMenu)
                                       .Field(u"ExportFieldNames1", &F::ExportFieldNames1)
                                       .Method(u"ConvertButtonClick", &F::ConvertButtonClick)
                                       .Method(u"MapGridMouseDown", &F::MapGridMouseDown)
                                       .Method(u"MapGridDragOver", &F::MapGridDragOver)
                                       .Method(u"MapGridDragDrop", &F::MapGridDragDrop)
                                       .Method(u"TargetListDragOver", &F::TargetListDragOver)
                                       .Method(u"TargetListDragDrop", &F::TargetListDragDrop)
                                       .Method(u"TargetListMouseUp", &F::TargetListMouseUp)
                                       .Method(u"ExportFieldNamesClick", &F::ExportFieldNamesClick)
                                       .Build();
    return Info;
}

void TOrvTextImportForm::SetupForm(const WideString& SourceFile, TOrvTable* Table)
{
    FImport.Setup(SourceFile, Table);
    SetCaption(SourceFile);
    // The count is added to the caption the label already has, so a second SetupForm on one window
    // would add a second count.
    DataLabel->SetCaption(DataLabel->Caption() + WideFormat(WideLoadResString(&SRecordCount), {FImport.RecordCount()}));
    ShowMapping();
}

void TOrvTextImportForm::SetDuplicateMatching(bool Value, TSetDuplicateMatching Setter)
{
    FInitialMatching = Value;
    FSetMatching = std::move(Setter);
    MatchCheck->SetChecked(Value);
}

void TOrvTextImportForm::ShowMapping()
{
    // A source without columns still leaves one grid row. That row stands for no column, which is
    // why the handlers test against ColumnCount and not the grid's row count.
    MapGrid->SetRowCount(std::max(1, FImport.ColumnCount()));
    for (int Row = 0; Row < FImport.ColumnCount(); ++Row) {
        MapGrid->SetCells(0, Row, FImport.ColumnName(Row));
        MapGrid->SetCells(1, Row, FImport.Mapping(Row));
    }
    TargetList->Items()->Assign(FImport.Targets());
}

void TOrvTextImportForm::GridRowDoubleClicked(int Row)
{
    if (Row < 0 || Row >= FImport.ColumnCount())
        return;
    FImport.UnmapColumn(Row);
    ShowMapping();
}

void TOrvTextImportForm::TargetDoubleClicked(int Index)
{
    const int Row = MapGrid->Row();
    if (Index < 0 || Row < 0 || Row >= FImport.ColumnCount())
        return;
    // The field's name is passed, not its position; ShowMapping then refills the list, so Index is
    // stale after it.
    FImport.MapColumn(Row, TargetList->Items()->Get(Index));
    ShowMapping();
    // Moving on lets successive double-clicks fill successive columns; on the last row the
    // selection stays.
    if (Row + 1 < FImport.ColumnCount())
        MapGrid->SetRow(Row + 1);
}

int TOrvTextImportForm::ColumnAt(int X, int Y) const
{
    const TGridCoord Cell = MapGrid->MouseCoord(X, Y);
    // Grid row and source column share one number, since the grid shows no heading row. A point
    // below the last row gives -1.
    return Cell.X >= 0 && Cell.Y >= 0 && Cell.Y < FImport.ColumnCount() ? Cell.Y : -1;
}

bool TOrvTextImportForm::DraggingMappedRow(TObject* Source) const
{
    // The range tests come first because Mapping indexes its vector unchecked.
    return Source == MapGrid && FDragRow >= 0 && FDragRow < FImport.ColumnCount() &&
           !FImport.Mapping(FDragRow).empty();
}

void TOrvTextImportForm::MapGridMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The second press of a double-click is left out, as that gesture unmaps the row and should
    // not start a drag.
    if (Button != mbLeft || (Shift & ssDouble) != 0)
        return;
    FDragRow = ColumnAt(X, Y);
    // FDragRow is already set, so this asks about the row just pressed. BeginDrag(false) waits for
    // the mouse to move, which keeps a plain click a selection.
    if (DraggingMappedRow(MapGrid))
        MapGrid->BeginDrag(false);
}

void TOrvTextImportForm::MapGridDragOver(TObject*, TObject* Source, int X, int Y, TDragState, bool& Accept)
{
    const int Row = ColumnAt(X, Y);
    // A row is refused as its own target; a drag from the list needs a selected item, since the
    // drop takes its text.
    Accept = Row >= 0 && ((Source == TargetList && TargetList->ItemIndex() >= 0) ||
                          (DraggingMappedRow(Source) && Row != FDragRow));
}

void TOrvTextImportForm::MapGridDragDrop(TObject*, TObject* Source, int X, int Y)
{
    const int Row = ColumnAt(X, Y);
    if (Row < 0)
        return;
    if (Source == TargetList && TargetList->ItemIndex() >= 0)
        FImport.MapColumn(Row, TargetList->Items()->Get(TargetList->ItemIndex()));
    else if (DraggingMappedRow(Source))
        FImport.MoveMapping(FDragRow, Row);
    else
        return;
    ShowMapping();
    MapGrid->SetRow(Row);
}

void TOrvTextImportForm::TargetListDragOver(TObject*, TObject* Source, int, int, TDragState, bool& Accept)
{
    Accept = DraggingMappedRow(Source);
}

void TOrvTextImportForm::TargetListDragDrop(TObject*, TObject* Source, int, int)
{
    if (!DraggingMappedRow(Source))
        return;
    FImport.UnmapColumn(FDragRow);
    ShowMapping();
}

void TOrvTextImportForm::TargetListMouseUp(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button != mbRight || (Shift & ssCtrl) == 0)
        return;
    // Popup expects screen coordinates, while the event gives them relative to the list.
    const TPoint Screen = TargetList->ClientToScreen({X, Y});
    ExportMenu->SetPopupComponent(TargetList);
    ExportMenu->Popup(Screen.X, Screen.Y);
}

void TOrvTextImportForm::ExportFieldNamesClick(TObject*)
{
    TOrvSaveDialog Dialog(nullptr);
    Dialog.SetDefaultExt(u"txt");
    if (Dialog.Execute())
        FImport.Targets()->SaveToFile(Dialog.FileName());
}

void TOrvTextImportForm::DeleteImportedRecordIDs(const std::vector<Integer>& IDs)
{
    if (FDeleteIDs)
        FDeleteIDs(IDs);
}

void TOrvTextImportForm::ConvertButtonClick(TObject*)
{
    // An exception from Import skips SetModalResult below, so giving up or failing does not close
    // the window as a finished import would.
    FImport.Import(MatchCheck->Checked(), FInitialMatching, FSetMatching,
                   [this](const std::vector<Integer>& IDs) { DeleteImportedRecordIDs(IDs); },
                   [this](const WideString& Counter) {
                       StatusBar->SetSimpleText(Counter);
                       // Import keeps this thread busy until it returns, so waiting messages are
                       // handled here to let the counter be painted meanwhile.
                       Application()->ProcessMessages();
                   });
    SetModalResult(mrOk);
}

void PromptToImportText(TOrvTable* Table, bool DuplicateMatching, const TSetDuplicateMatching& SetMatching,
                        const TDeleteImportedIDs& DeleteIDs)
{
    if (Table == nullptr)
        throw EOrvInternalError(u"Internal Error: No ImportToDataSet specified for TOrvTextImporter.");
    TOrvOpenDialog Dialog(nullptr);
    Dialog.SetTitle(WideLoadResString(&SImportTitle));
    Dialog.SetDefaultExt(u"csv");
    Dialog.SetFilter(WideLoadResString(&SImportFilter));
    Dialog.SetOptions(Dialog.Options() | OpenOption(ofFileMustExist));
    if (!Dialog.Execute())
        return;
    TOrvTextImportForm Form(nullptr);
    // Kept outside the try: SaveFieldMappings needs the map file name and columns that SetupForm
    // sets, so a failed setup saves nothing.
    Form.SetupForm(Dialog.FileName(), Table);
    Form.SetDuplicateMatching(DuplicateMatching, SetMatching);
    Form.SetDeleteRoutine(DeleteIDs);
    try {
        Form.ShowModal();
    } catch (...) {
        Form.SaveFieldMappings();
        throw;
    }
    Form.SaveFieldMappings();
}
