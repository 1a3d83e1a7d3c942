// The "Late Donor Report" dialog: the four lists of pledges by lateness,
// each of which can become the current contact group.
#pragma once

#include "LateDonorReport.h"
#include "OrvComCtrls.h"
#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

class TLateDonorReportForm : public TOrvVynForm {
public:
    explicit TLateDonorReportForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    void FormActivate(TObject* Sender);
    void LookupBtnClick(TObject* Sender);
    // Fills the four lists; run once, at the first activation.
    void CalculateLateDonors();

    TOrvLabel* OutstandingLabel = nullptr;
    TOrvListBox* OutstandingList = nullptr;
    TOrvButton* OutstandingBtn = nullptr;
    TOrvLabel* GoodLabel = nullptr;
    TOrvListBox* GoodList = nullptr;
    TOrvButton* GoodBtn = nullptr;
    TOrvLabel* Late30Label = nullptr;
    TOrvListBox* Late30List = nullptr;
    TOrvButton* Late30Btn = nullptr;
    TOrvLabel* Late60Label = nullptr;
    TOrvListBox* Late60List = nullptr;
    TOrvButton* Late60Btn = nullptr;
    TOrvProgressBar* ProgressBar = nullptr;
    TOrvButton* CloseBtn = nullptr;

private:
    bool FCalculated = false;
};

void ShowLateDonorReport();
