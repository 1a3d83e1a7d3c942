/*
 * Joins the report builder to a grid and two exports. The form owns one in-memory report, opened
 * empty in the constructor and refilled by each click on Build, for everyone or for the current
 * group. The exports pass on whatever the report holds at that moment, so a changed choice has no
 * effect on them until the next build.
 */
#include "BirthdayReportForm.h"

#include "DBFields.h"
#include "DBLinks.h"
#include "OrvCSVDialogs.h"
#include "OrvExcelExport.h"
#include "OrvExtCtrls.h"
#include "OrvFilteredContactTable.h"
#include "OrvQVUtils.h"
#include "ZelConnection.h"
#include "ZelData.h"

#include <algorithm>

TBirthdayReportForm::TBirthdayReportForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    static const bool Registered =
        (RegisterOrvStdControlClasses(), RegisterOrvExtControlClasses(), RegisterOrvDBGridClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    FReport = new TBirthdayReportData(this);
    // Opened before the widths are set, because SetColumnWidths works on the fields, which are
    // there once the data set is open.
    FReport->Open();
    SetColumnWidths();
    FReportSource = new TDataSource(this);
    FReportSource->SetDataSet(FReport);
    ReportGrid->SetDataSource(FReportSource);
}

const TClassInfo& TBirthdayReportForm::StaticClassInfo()
{
    using F = TBirthdayReportForm;
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TBirthdayReportForm", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"WhoBox", &F::WhoBox)
                                       .Field(u"EveryoneRadio", &F::EveryoneRadio)
                                       .Field(u"CurrentGroupRadio", &F::CurrentGroupRadio)
                                       .Field(u"BirthdaysCheck", &F::BirthdaysCheck)
                                       .Field(u"AnniversariesCheck", &F::AnniversariesCheck)
                                       .Field(u"BuildBtn", &F::BuildBtn)
                                       .Field(u"ExportBtn", &F::ExportBtn)
                                       .Field(u"ExcelBtn", &F::ExcelBtn)
                                       .Field(u"ReportGrid", &F::ReportGrid)
                                       .Method(u"BuildBtnClick", &F::BuildBtnClick)
                                       .Method(u"ExportBtnClick", &F::ExportBtnClick)
                                       .Method(u"ExcelBtnClick", &F::ExcelBtnClick)
                                       .Build();
    return Info;
}

void TBirthdayReportForm::SetColumnWidths()
{
    // The names 18 characters wide; the long texts no wider than a line of
    // an address label, so that the row fits the window.
    for (int i = 0; i < FReport->FieldCount(); ++i) {
        TField* field = FReport->Fields().Fields(i);
        // Caps the width at 30 and leaves narrower fields alone: the 250-character address is
        // shown 30 wide.
        field->SetDisplayWidth(std::min(field->DisplayWidth(), 30));
    }
    // Has to follow the loop, which would otherwise leave these 50-character fields at 30.
    FReport->FieldByName(u"LastName")->SetDisplayWidth(18);
    FReport->FieldByName(u"FirstName")->SetDisplayWidth(18);
}

void TBirthdayReportForm::BuildBtnClick(TObject*)
{
    THourGlass hourGlass;
    // Only the current-group button narrows the report; in any other state everyone is taken.
    const WideString condition =
        CurrentGroupRadio->Checked() ? ZelData->DisplayContact->GroupSQL() : WideString(u"TRUE");
    // Hidden while the report under the grid is closed, refilled and sorted.
    ReportGrid->SetVisible(false);
    try {
        BuildBirthdayReport(ZelData->ZelConnection, condition, BirthdaysCheck->Checked(),
                            AnniversariesCheck->Checked(), FReport);
    } catch (...) {
        // The same two steps as after a successful build, so that an error does not leave the grid
        // hidden; the report may then hold only some of the rows.
        SetColumnWidths();
        ReportGrid->SetVisible(true);
        throw;
    }
    // The build closes and reopens the report, so the widths are set anew each time.
    SetColumnWidths();
    ReportGrid->SetVisible(true);
}

void TBirthdayReportForm::ExportBtnClick(TObject*) { PromptToExportDataSet(FReport, true); }

void TBirthdayReportForm::ExcelBtnClick(TObject*) { SendDataSetToExcel(FReport, true); }
