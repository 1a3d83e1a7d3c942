// The "Contribution Report" dialog: the gifts of every partner who gave in
// the chosen periods, per period, with extra contact fields and a totals
// row, handed to a CSV file or to the spreadsheet program.
#pragma once

#include "ContributionReport.h"
#include "OrvComCtrls.h"
#include "OrvCommonControls.h"
#include "OrvGrids.h"
#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

class TContributionReportForm : public TOrvVynForm {
public:
    explicit TContributionReportForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    void FormActivate(TObject* Sender);
    void UpdateBtnClick(TObject* Sender);
    void ExportBtnClick(TObject* Sender);
    void ExcelBtnClick(TObject* Sender);
    void ExtraFieldsBtnClick(TObject* Sender);

    // The report for today into the grid.
    void UpdateReport();
    // The comma text of the extra fields the next update shows.
    const WideString& ExtraFields() const { return FExtraFields; }
    void SetExtraFields(const WideString& Value) { FExtraFields = Value; }

    TOrvLabel* NumBlockLabel = nullptr;
    TOrvEdit* NumBlockEdit = nullptr;
    TOrvUpDown* NumBlockSpin = nullptr;
    TOrvComboBox* BlockSizeCombo = nullptr;
    TOrvCheckBox* WebGifts = nullptr;
    TOrvCheckBox* NonWebGifts = nullptr;
    TOrvCheckBox* PersonalGifts = nullptr;
    TOrvButton* UpdateBtn = nullptr;
    TOrvButton* ExportBtn = nullptr;
    TOrvButton* ExcelBtn = nullptr;
    TOrvButton* ExtraFieldsBtn = nullptr;
    TOrvProgressBar* ProgressBar = nullptr;
    TOrvStringGrid* GiftEntry = nullptr;

private:
    WideString FExtraFields;
    bool FUpdated = false;
};

// Writes Report into Grid: the period headers, "PARTNER NAME" and the extra
// fields' names, one row per partner and the "TOTALS" row.
void FillContributionGrid(TOrvStringGrid* Grid, const TContributionReport& Report);

void ShowContributionReport();
