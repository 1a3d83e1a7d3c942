/*
 * Works with three saved queries: a summary that opens with the form, and two detail lists, gifts
 * and history, that stay closed until ShowAppealDetails filters them on the summary's current row.
 * Lookup and the two exports take their rows from the tab being shown. While that list is closed
 * the exports fall back to the summary, whereas Lookup does nothing. The queries all use the data
 * module's connection, so ZelData must exist before the form is constructed.
 */
#include "AppealTrackForm.h"

#include "ADODataSet.h"
#include "AdoRecordset.h"
#include "DBLinks.h"
#include "OrvContactsForm.h"
#include "OrvCSVDialogs.h"
#include "OrvExcelExport.h"
#include "OrvExtCtrls.h"
#include "OrvFilteredContactTable.h"
#include "OrvQVDBUtils.h"
#include "OrvSeededTables.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "OrvWideFormat.h"
#include "ZelConnection.h"
#include "ZelData.h"

#include <unordered_set>

ORV_RESOURCESTRING(AppealTrackForm, SHistoryGroup, "History: ");
ORV_RESOURCESTRING(AppealTrackForm, SGiftsGroup, "Gifts: ");

// The description stands between single quotes in the filter, so it goes through FixSQLText first:
// the apostrophe in "Sam's letter" would otherwise end the literal early.
WideString AppealFilter(const WideString& AppealDescription)
{
    return WideFormat(u"AppealDescription = '%s'", {FixSQLText(AppealDescription)});
}

TField* ContactIDField(TADODataSet* DataSet)
{
    if (TField* field = DataSet->FindField(u"ContactID"))
        return field;
    // The recordset may be null, and the loop condition then skips the search. The base column is
    // compared in upper case, so the case of its name does not matter; the field itself is then
    // fetched under the name the recordset gives it, such as "ContactID:1".
    const TAdoRecordset* rows = DataSet->Recordset();
    for (int i = 0; rows && i < rows->FieldCount(); ++i)
        if (Orv_WideUpperCase(rows->Field(i).Info.BaseColumn) == u"CONTACTID")
            if (TField* field = DataSet->FindField(rows->Field(i).Info.Name))
                return field;
    return DataSet->FieldByName(u"ContactID");
}

std::vector<Integer> DistinctContactIDs(TADODataSet* DataSet)
{
    std::vector<Integer> ids;
    std::unordered_set<Integer> seen;
    TField* field = ContactIDField(DataSet);
    // insert reports true only for a key not met before, so rows 11, 12, 11 give {11, 12}. The
    // walk moves the data set's cursor and leaves it at the end.
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
        if (seen.insert(field->AsInteger()).second)
            ids.push_back(field->AsInteger());
    return ids;
}

TAppealTrackForm::TAppealTrackForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The comma expression runs the registrations once, at the first construction; later forms
    // skip them.
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvExtControlClasses(),
                                    RegisterOrvCommonControlClasses(), RegisterOrvDBGridClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    // MakeQuery dereferences the grid it is given, and the grid members are null until
    // ConstructBaseClassForm has filled them, so the queries have to come after it.
    FAppealInfo = MakeQuery(u"_AppealInfo", AppealGrid);
    FGiftByAppeal = MakeQuery(u"_GiftByAppeal", GiftGrid);
    FHistoryByAppeal = MakeQuery(u"_HistoryByAppeal", HistoryGrid);
    // Only the summary is opened here. LookupBtnClick and ShownDataSet take a closed detail list
    // to mean that no appeal has been chosen yet.
    FAppealInfo->Open();
}

const TClassInfo& TAppealTrackForm::StaticClassInfo()
{
    using F = TAppealTrackForm;
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TAppealTrackForm", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"AppealGrid", &F::AppealGrid)
                                       .Field(u"DetailPages", &F::DetailPages)
                                       .Field(u"HistoryTab", &F::HistoryTab)
                                       .Field(u"GiftsTab", &F::GiftsTab)
                                       .Field(u"HistoryGrid", &F::HistoryGrid)
                                       .Field(u"GiftGrid", &F::GiftGrid)
                                       .Field(u"SetupBtn", &F::SetupBtn)
                                       .Field(u"LookupBtn", &F::LookupBtn)
                                       .Field(u"ExportBtn", &F::ExportBtn)
                                       .Field(u"ExcelBtn", &F::ExcelBtn)
                                       .Field(u"CloseBtn", &F::CloseBtn)
                                       .Method(u"SetupBtnClick", &F::SetupBtnClick)
                                       .Method(u"AppealGridMouseDown", &F::AppealGridMouseDown)
                                       .Method(u"LookupBtnClick", &F::LookupBtnClick)
                                       .Method(u"ExportBtnClick", &F::ExportBtnClick)
                                       .Method(u"ExcelBtnClick", &F::ExcelBtnClick)
                                       .Build();
    return Info;
}

// Returns the query still closed. The query and its data source are owned by the form, so nothing
// deletes them by hand. Name goes into the SQL as it stands and must be a plain query name.
TADODataSet* TAppealTrackForm::MakeQuery(const WideString& Name, TOrvDBGrid* Grid)
{
    auto* query = new TADODataSet(this);
    query->SetConnection(ZelData->ZelConnection);
    query->SetCommandText(u"select * from " + Name);
    auto* source = new TDataSource(this);
    source->SetDataSet(query);
    Grid->SetDataSource(source);
    return query;
}

void TAppealTrackForm::SetupBtnClick(TObject*)
{
    if (ZelData->Appeal->PromptToEditList()) {
        // Closing and opening runs the summary query again, so that changes to the appeals show.
        // The detail lists are left alone and keep their filter.
        FAppealInfo->Close();
        FAppealInfo->Open();
    }
}

void TAppealTrackForm::AppealGridMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The double-click arrives as a mouse-down with ssDouble set. MouseCoord turns the pixels into
    // a grid cell, whose X is the column that picks the tab.
    if (Button == mbLeft && (Shift & ssDouble) != 0)
        ShowAppealDetails(AppealGrid->MouseCoord(X, Y).X);
}

void TAppealTrackForm::ShowAppealDetails(int GridColumn)
{
    // An empty summary has no current appeal to filter on; the tab is still chosen below.
    if (!FAppealInfo->IsEmpty()) {
        const WideString filter = AppealFilter(FAppealInfo->FieldByName(u"AppealDescription")->AsString());
        for (TADODataSet* details : {FGiftByAppeal, FHistoryByAppeal}) {
            // The filter is set before the first opening, so a list never opens with the rows of
            // other appeals. A list that is already open only gets the new filter.
            details->SetFilterText(filter);
            details->SetFiltered(true);
            if (!details->Active())
                details->Open();
        }
    }
    // Any other column, such as 1, leaves the tab as it is.
    if (GridColumn == 2)
        DetailPages->SetActivePage(HistoryTab);
    else if (GridColumn == 3 || GridColumn == 4)
        DetailPages->SetActivePage(GiftsTab);
}

TDataSet* TAppealTrackForm::ShownDataSet()
{
    TDataSet* shown = DetailPages->ActivePage() == GiftsTab ? static_cast<TDataSet*>(FGiftByAppeal)
                                                            : static_cast<TDataSet*>(FHistoryByAppeal);
    return shown->Active() ? shown : FAppealInfo;
}

void TAppealTrackForm::LookupBtnClick(TObject*)
{
    const bool gifts = DetailPages->ActivePage() == GiftsTab;
    TADODataSet* shown = gifts ? FGiftByAppeal : FHistoryByAppeal;
    // Without rows the current group is kept and the dialog stays open.
    if (!shown->Active() || shown->IsEmpty())
        return;
    const std::vector<Integer> ids = DistinctContactIDs(shown);
    // The new group replaces the current one and is named after the tab and the appeal, for
    // example "Gifts: Sam's letter".
    ZelData->DisplayContact->FilterTheseContactIDs(
        WideLoadResString(gifts ? &SGiftsGroup : &SHistoryGroup) +
            FAppealInfo->FieldByName(u"AppealDescription")->AsString(),
        ids, foReplace);
    ShowContactsForm();
    SetModalResult(mrOk);
}

void TAppealTrackForm::ExportBtnClick(TObject*)
{
    TDataSet* shown = ShownDataSet();
    if (shown->Active() && !shown->IsEmpty())
        PromptToExportDataSet(shown, true);
}

void TAppealTrackForm::ExcelBtnClick(TObject*)
{
    TDataSet* shown = ShownDataSet();
    if (shown->Active() && !shown->IsEmpty())
        SendDataSetToExcel(shown, true);
}
