// The "Birthdays and Anniversaries" dialog: the report of birthdays and
// wedding anniversaries of everyone or of the current group, handed to a
// CSV file or to the spreadsheet program.
#pragma once

#include "BirthdayReport.h"
#include "OrvDBGrids.h"
#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

class TDataSource;

class TBirthdayReportForm : public TOrvVynForm {
public:
    explicit TBirthdayReportForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    void BuildBtnClick(TObject* Sender);
    void ExportBtnClick(TObject* Sender);
    void ExcelBtnClick(TObject* Sender);

    TBirthdayReportData* Report() const { return FReport; }

    TOrvGroupBox* WhoBox = nullptr;
    TOrvRadioButton* EveryoneRadio = nullptr;
    TOrvRadioButton* CurrentGroupRadio = nullptr;
    TOrvCheckBox* BirthdaysCheck = nullptr;
    TOrvCheckBox* AnniversariesCheck = nullptr;
    TOrvButton* BuildBtn = nullptr;
    TOrvButton* ExportBtn = nullptr;
    TOrvButton* ExcelBtn = nullptr;
    TOrvDBGrid* ReportGrid = nullptr;

private:
    void SetColumnWidths();

    TBirthdayReportData* FReport = nullptr;
    TDataSource* FReportSource = nullptr;
};
