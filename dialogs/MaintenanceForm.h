// The "Database Maintenance" dialog: runs the jobs of DatabaseMaintenance.h
// from its buttons and lists the contacts a job found; a double click makes
// the listed contacts the current group.
#pragma once

#include "DatabaseMaintenance.h"
#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

#include <functional>
#include <vector>

class TMaintenanceForm : public TOrvVynForm {
public:
    explicit TMaintenanceForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    void CheckDuplicatesBtnClick(TObject* Sender);
    void FixRtfNotesBtnClick(TObject* Sender);
    void SplitTitlesBtnClick(TObject* Sender);
    void SplitFirstNamesBtnClick(TObject* Sender);
    void FixMemoFieldsBtnClick(TObject* Sender);
    void HistoryDataBtnClick(TObject* Sender);
    void MoneyDataBtnClick(TObject* Sender);
    void MailingDataBtnClick(TObject* Sender);
    void AccountDataBtnClick(TObject* Sender);
    // A double click makes the listed contacts the current group.
    void ResultListMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ResultListDblClick(TObject* Sender);

    // The contact of each line of the list (0 for the header line).
    const std::vector<Integer>& LineIDs() const { return FLineIDs; }
    const WideString& GroupTitle() const { return FGroupTitle; }

    TOrvListBox* ResultList = nullptr;
    TOrvButton* ExitBtn = nullptr;
    TOrvButton* CheckDuplicatesBtn = nullptr;
    TOrvButton* FixRtfNotesBtn = nullptr;
    TOrvButton* SplitTitlesBtn = nullptr;
    TOrvButton* SplitFirstNamesBtn = nullptr;
    TOrvButton* FixMemoFieldsBtn = nullptr;
    TOrvGroupBox* RecalculateBox = nullptr;
    TOrvButton* HistoryDataBtn = nullptr;
    TOrvButton* MoneyDataBtn = nullptr;
    TOrvButton* MailingDataBtn = nullptr;
    TOrvButton* AccountDataBtn = nullptr;

private:
    // Clears the list, runs Job and lists what it found, with the header
    // line, also when the job ended with an error or Cancel.
    void RunListingJob(const std::function<void(TMaintenanceLines&)>& Job, const WideString& Title);

    std::vector<Integer> FLineIDs;
    WideString FGroupTitle;
};

// Posts the shown contact's pending edits, then shows the dialog modally.
void ShowMaintenanceForm();
