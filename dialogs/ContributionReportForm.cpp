/*
 * Runs the dialog that turns the settings on screen into a report and shows it in a string grid.
 * The first activation and the update button both go through UpdateReport, which reads the
 * controls, has the report calculated and then fills the grid. The export buttons pass on the grid
 * as it stands, so changed settings reach an export after the next update. The extra fields are
 * kept as comma text, which starts from the default stored in the database and can be replaced in
 * the field dialog.
 */
#include "ContributionReportForm.h"

#include "Clock.h"
#include "ExportCurrentGroupForm.h"
#include "OrvCSVDialogs.h"
#include "OrvCSVGrid.h"
#include "OrvExcelExport.h"
#include "OrvExtCtrls.h"
#include "OrvFilteredContactTable.h"
#include "OrvQVForms.h"
#include "OrvQVUtils.h"
#include "DbPropLink.h"
#include "IntegerText.h"
#include "OrvSystem.h"
#include "OrvZelUtils.h"
#include "ZelConnection.h"
#include "ZelData.h"

#include <algorithm>

ORV_RESOURCESTRING(ContributionReportForm, SPartnerName, "PARTNER NAME");
ORV_RESOURCESTRING(ContributionReportForm, STotals, "TOTALS");
ORV_RESOURCESTRING(ContributionReportForm, SMonths, "month(s)");
ORV_RESOURCESTRING(ContributionReportForm, SQuarters, "quarter(s)");
ORV_RESOURCESTRING(ContributionReportForm, SYears, "year(s)");

namespace {

// A zero sum becomes an empty cell, so the periods with gifts stand out.
WideString AmountText(Currency Amount) { return Amount == Currency() ? WideString() : OrvZelCurrToStr(Amount); }

} // namespace

// The period columns come first, then the name, then the extra fields; the header is row 0 and the
// totals are the last row. Four periods, one extra field and two partners make 6 columns and 4
// rows, with names in column 4 and totals in row 3. Every row of the report must hold as many sums
// and extras as there are labels and fields.
void FillContributionGrid(TOrvStringGrid* Grid, const TContributionReport& Report)
{
    const int periods = static_cast<int>(Report.PeriodLabels.size());
    const int extras = static_cast<int>(Report.ExtraFields.size());
    const int rows = static_cast<int>(Report.Rows.size());
    Grid->BeginUpdate();
    Grid->SetFixedCols(0);
    Grid->SetColCount(periods + 1 + extras);
    // Set before FixedRows, as a grid needs more rows than fixed ones. Header and totals make at
    // least two rows, even when nobody gave.
    Grid->SetRowCount(rows + 2);
    Grid->SetFixedRows(1);
    // The grid may still hold an earlier report. The totals row writes nothing under the extra
    // fields, so old texts would stay there.
    for (int c = 0; c < Grid->ColCount(); ++c)
        Grid->Cols(c)->Clear();
    for (int c = 0; c < periods; ++c) {
        Grid->SetColWidths(c, Grid->DefaultColWidth());
        Grid->SetCells(c, 0, Report.PeriodLabels[static_cast<std::size_t>(c)]);
    }
    Grid->SetCells(periods, 0, WideLoadResString(&SPartnerName));
    Grid->SetColWidths(periods, 144);
    for (int k = 0; k < extras; ++k) {
        Grid->SetCells(periods + 1 + k, 0, Report.ExtraFields[static_cast<std::size_t>(k)]);
        Grid->SetColWidths(periods + 1 + k, 80);
    }
    for (int r = 0; r < rows; ++r) {
        const TContributionRow& row = Report.Rows[static_cast<std::size_t>(r)];
        for (int c = 0; c < periods; ++c)
            Grid->SetCells(c, r + 1, AmountText(row.Sums[static_cast<std::size_t>(c)]));
        Grid->SetCells(periods, r + 1, row.FileAs);
        for (int k = 0; k < extras; ++k)
            Grid->SetCells(periods + 1 + k, r + 1, row.Extras[static_cast<std::size_t>(k)]);
    }
    for (int c = 0; c < periods; ++c)
        Grid->SetCells(c, rows + 1, AmountText(Report.Totals[static_cast<std::size_t>(c)]));
    Grid->SetCells(periods, rows + 1, WideLoadResString(&STotals));
    Grid->EndUpdate();
}

TContributionReportForm::TContributionReportForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The control classes must be registered before the form is built, since its controls are
    // created by class name. The static makes this happen once, however many forms are opened.
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvExtControlClasses(),
                                    RegisterOrvComCtrlClasses(), RegisterOrvCommonControlClasses(),
                                    RegisterOrvGridClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    // The order must match monthsPerKind in UpdateReport, which is indexed by the chosen item: 0
    // is 1 month, 1 is 3 and 2 is 12.
    for (const TResStringRec* kind : {&SMonths, &SQuarters, &SYears})
        BlockSizeCombo->Items()->Add(WideLoadResString(kind));
    BlockSizeCombo->SetItemIndex(0);
    FExtraFields = ZelData->ZelConnection->GetStrProp(skDefaultExportFields);
    // Wide enough to show the last button.
    const int needed = ExcelBtn->Left() + ExcelBtn->Width() + 10;
    if (ClientWidth() < needed)
        SetClientWidth(needed);
}

// Links the names used in the form's stored layout to members and handlers. The names must agree
// with that layout, and the control pointers are set through this table while the constructor
// builds the form.
const TClassInfo& TContributionReportForm::StaticClassInfo()
{
    using F = TContributionReportForm;
    static const TClassInfo Info =
        TClassInfoBuilder<F>(u"TContributionReportForm", &TOrvVynForm::StaticClassInfo())
            .Field(u"NumBlockLabel", &F::NumBlockLabel)
            .Field(u"NumBlockEdit", &F::NumBlockEdit)
            .Field(u"NumBlockSpin", &F::NumBlockSpin)
            .Field(u"BlockSizeCombo", &F::BlockSizeCombo)
            .Field(u"WebGifts", &F::WebGifts)
            .Field(u"NonWebGifts", &F::NonWebGifts)
            .Field(u"PersonalGifts", &F::PersonalGifts)
            .Field(u"UpdateBtn", &F::UpdateBtn)
            .Field(u"ExportBtn", &F::ExportBtn)
            .Field(u"ExcelBtn", &F::ExcelBtn)
            .Field(u"ExtraFieldsBtn", &F::ExtraFieldsBtn)
            .Field(u"ProgressBar", &F::ProgressBar)
            .Field(u"GiftEntry", &F::GiftEntry)
            .Method(u"FormActivate", &F::FormActivate)
            .Method(u"UpdateBtnClick", &F::UpdateBtnClick)
            .Method(u"ExportBtnClick", &F::ExportBtnClick)
            .Method(u"ExcelBtnClick", &F::ExcelBtnClick)
            .Method(u"ExtraFieldsBtnClick", &F::ExtraFieldsBtnClick)
            .Build();
    return Info;
}

void TContributionReportForm::FormActivate(TObject*)
{
    // A form can be activated many times, and coming back to it should not recalculate the report.
    // The flag is set before the update, so an update that fails is not repeated at the next
    // activation; the update button still works.
    if (FUpdated)
        return;
    FUpdated = true;
    UpdateReport();
}

void TContributionReportForm::UpdateBtnClick(TObject*) { UpdateReport(); }

void TContributionReportForm::UpdateReport()
{
    THourGlass hourGlass;
    static const int monthsPerKind[] = {1, 3, 12};
    // With nothing chosen the index is -1, which the clamp turns into months.
    const int kind = std::clamp(BlockSizeCombo->ItemIndex(), 0, 2);
    // What the user typed counts, as much as what the arrows set.
    const int periods = std::clamp(static_cast<int>(StrToIntDef(NumBlockEdit->Text(), NumBlockSpin->Position())), 1,
                                   512);
    NumBlockSpin->SetPosition(periods);
    TOrvZelConnection* connection = ZelData->ZelConnection;
    TContributionReport report;
    // An unknown extra field or a failed query raises an error here, before the grid is touched,
    // so the previous report stays on screen.
    CalcContributionReport(connection, periods, monthsPerKind[kind],
                           ContributionGiftCondition(WebGifts->Checked(), NonWebGifts->Checked(),
                                                     PersonalGifts->Checked()),
                           ContributionExtraFields(connection, FExtraFields), Date(), report);
    FillContributionGrid(GiftEntry, report);
}

void TContributionReportForm::ExportBtnClick(TObject*)
{
    TOrvSaveDialog dialog(nullptr);
    dialog.SetFilter(u"Comma Seperated Values|*.csv|Text|*.txt");
    dialog.SetDefaultExt(u"csv");
    dialog.SetOptions(OpenOption(ofOverwritePrompt) | OpenOption(ofHideReadOnly) | OpenOption(ofEnableSizing));
    // Cancelling writes nothing. Both file types go through the same CSV export.
    if (dialog.Execute())
        ExportStringGridToCSVFile(GiftEntry, dialog.FileName());
}

void TContributionReportForm::ExcelBtnClick(TObject*) { SendStringGridToExcel(GiftEntry); }

void TContributionReportForm::ExtraFieldsBtnClick(TObject*)
{
    WideString chosen;
    // The dialog opens with the stored default, not with the fields now in use, and the callback
    // lets it save a new default. A separate variable takes the choice, so cancelling keeps the
    // current fields. The grid is not recalculated here.
    TZelData* data = ZelData;
    if (GetExportFieldList(data->DisplayContact, data->ZelConnection->GetStrProp(skDefaultExportFields), chosen,
                           [data](const WideString& Text) { data->SaveDefaultExportFields(Text); }))
        FExtraFields = chosen;
}

void ShowContributionReport() { ShowModalAndFree<TContributionReportForm>(); }
