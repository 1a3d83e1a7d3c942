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
ORV_RESOURCESTRING(OrvTextImportForm, SRecordCount, " (%d records)");

// Routes a control's double-clicks to Handler, passing the rest on.
void OnDoubleClick(TControl* Control, std::function<void()> Handler)
{
    TWindowProcedure Former = Control->WindowProc;
    Control->WindowProc = [Former, Handler = std::move(Handler)](TMessage& Message) {
        Former(Message);
        if (Message.Msg == WM_LBUTTONDBLCLK)
            Handler();
    };
}
} // namespace

TOrvTextImportForm::TOrvTextImportForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    static const bool Registered =
        (RegisterOrvStdControlClasses(), RegisterOrvGridClasses(), RegisterOrvCommonControlClasses(), true);
    (void)Registered;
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
                                       .Method(u"ConvertButtonClick", &F::ConvertButtonClick)
                                       .Build();
    return Info;
}

void TOrvTextImportForm::SetupForm(const WideString& SourceFile, TOrvTable* Table)
{
    FImport.Setup(SourceFile, Table);
    SetCaption(SourceFile);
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
    FImport.MapColumn(Row, TargetList->Items()->Get(Index));
    ShowMapping();
    if (Row + 1 < FImport.ColumnCount())
        MapGrid->SetRow(Row + 1);
}

void TOrvTextImportForm::DeleteImportedRecordIDs(const std::vector<Integer>& IDs)
{
    if (FDeleteIDs)
        FDeleteIDs(IDs);
}

void TOrvTextImportForm::ConvertButtonClick(TObject*)
{
    FImport.Import(MatchCheck->Checked(), FInitialMatching, FSetMatching,
                   [this](const std::vector<Integer>& IDs) { DeleteImportedRecordIDs(IDs); },
                   [this](const WideString& Counter) {
                       StatusBar->SetSimpleText(Counter);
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
