// The task editor: the one dialog through which a task or an appointment is
// planned for a contact or a whole group, or one or several tasks are
// changed at once. A task of type 1 is an appointment and shows the
// appointment controls instead of the task controls.
//
// Invariants:
//  - Several tasks edited at once show every value that differs as not
//    available ("-N/A-" or -2), and such a value reaches no task unless the
//    user changes it.
//  - The dialog never leaves a table in edit state; ApplyTaskDataRec posts.
#pragma once

#include "OrvCommonControls.h"
#include "OrvComCtrls.h"
#include "OrvExtCtrls.h"
#include "OrvStdCtrls.h"
#include "OrvTaskTable.h"
#include "OrvVynForms.h"

#include <vector>

class TCoolCalendar;
class TMeetingView;
class TOrvAppealTable;
class TOrvContactTable;
class TOrvCoreContactTable;
class TOrvFilteredContactTable;
class TOrvTaskReasonTable;
class TOrvTaskTypeTable;
class TOrvZelDatabase;

// A length in minutes as shown: the number in the largest unit (1440 days,
// 60 hours, 1 minutes) that divides it; 0 is 0 days; -2 is "-N/A-" with unit -2.
void LengthToText(Integer Minutes, WideString& Number, Integer& Unit);
// The minutes typed: Unit -2 gives -2; a number that does not read keeps Previous.
Integer LengthFromText(const WideString& Number, Integer Unit, Integer Previous);
// The status after "% Done" became Percent: 100 completes; another value
// while complete goes back to in progress, or not started at 0.
Integer StatusForPercent(Integer Percent, Integer Status);
// Marks in Merged every value that differs in Other as not available.
void MergeTaskDataRec(TTaskDataRec& Merged, const TTaskDataRec& Other);

class TOrvTaskForm : public TOrvVynForm {
public:
    explicit TOrvTaskForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    void Prepare(const WideString& DisplayName, const TTaskDataRec& Rec, TOrvTaskTypeTable* TaskTypes,
                 TOrvCoreContactTable* Contacts, TOrvAppealTable* Appeals, TOrvTaskReasonTable* TaskReasons);
    // Writes the dialog's values into Rec.
    void ReadBack(TTaskDataRec& Rec);
    bool IsAppointment() const;

    void TaskTypeComboChange(TObject* Sender);
    void WhenDateExit(TObject* Sender);
    void WhenTimeExit(TObject* Sender);
    void WhenTimeChange(TObject* Sender);
    void AnyTimeBtnClick(TObject* Sender);
    void CoolCalendar1Change(TObject* Sender);
    void MeetingView1TimeClick(TObject* Sender, TOrvDate Date, double Time);
    void EditRecurBtnClick(TObject* Sender);
    void StartDateEditChange(TObject* Sender);
    void PctDoneEditChange(TObject* Sender);
    void SelectDescBtnClick(TObject* Sender);
    void SetupAppealsBtnClick(TObject* Sender);

    TOrvLabel* NameLabel = nullptr;
    TOrvEdit* NameEdit = nullptr;
    TOrvPageControl* Pages = nullptr;
    TOrvTabSheet* WhenSheet = nullptr;
    TOrvLabel* TaskTypeLabel = nullptr;
    TOrvComboBox* TaskTypeCombo = nullptr;
    TOrvCheckBox* AllDayBox = nullptr;
    TOrvLabel* WhenLabel = nullptr;
    TOrvEdit* WhenDate = nullptr;
    TOrvLabel* TimeLabel = nullptr;
    TOrvEdit* WhenTime = nullptr;
    TOrvButton* AnyTimeBtn = nullptr;
    TOrvLabel* LengthLabel = nullptr;
    TOrvEdit* LengthEdit = nullptr;
    TOrvComboBox* LengthTypeBox = nullptr;
    TOrvLabel* AppealLabel = nullptr;
    TOrvComboBox* AppealCombo = nullptr;
    TOrvButton* SetupAppealsBtn = nullptr;
    TOrvLabel* ReasonLabel = nullptr;
    TOrvEdit* ReasonEdit = nullptr;
    TOrvButton* SelectDescBtn = nullptr;
    TOrvLabel* HowOftenLabel = nullptr;
    TOrvMemo* RecurLbl = nullptr;
    TOrvButton* EditRecurBtn = nullptr;
    TOrvPanel* CalendarPanel = nullptr;
    TOrvPanel* DayViewPanel = nullptr;
    TOrvTabSheet* DetailsSheet = nullptr;
    TOrvPanel* TaskPanel = nullptr;
    TOrvLabel* TotalWorkLabel = nullptr;
    TOrvEdit* TotalWorkEdit = nullptr;
    TOrvComboBox* TotalLengthBox = nullptr;
    TOrvLabel* ActualWorkLabel = nullptr;
    TOrvEdit* ActualWorkEdit = nullptr;
    TOrvComboBox* ActualLengthBox = nullptr;
    TOrvLabel* PctDoneLabel = nullptr;
    TOrvEdit* PctDoneEdit = nullptr;
    TOrvLabel* StatusLabel = nullptr;
    TOrvComboBox* StatusBox = nullptr;
    TOrvLabel* StartDateLabel = nullptr;
    TOrvDateTimePicker* StartDateEdit = nullptr;
    TOrvPanel* ApptPanel = nullptr;
    TOrvLabel* BusyStatusLabel = nullptr;
    TOrvComboBox* BusyStatusBox = nullptr;
    TOrvLabel* LocationLabel = nullptr;
    TOrvEdit* LocationEdit = nullptr;
    TOrvLabel* ImportanceLabel = nullptr;
    TOrvComboBox* ImportanceBox = nullptr;
    TOrvLabel* SensitivityLabel = nullptr;
    TOrvComboBox* SensitivityBox = nullptr;
    TOrvLabel* CompaniesLabel = nullptr;
    TOrvEdit* CompaniesEdit = nullptr;
    TOrvLabel* MileageLabel = nullptr;
    TOrvEdit* MileageEdit = nullptr;
    TOrvLabel* BillingInfoLabel = nullptr;
    TOrvEdit* BillingInfoEdit = nullptr;
    TOrvLabel* NotesLabel = nullptr;
    TOrvMemo* NotesMemo = nullptr;
    TOrvLabel* CategoriesLabel = nullptr;
    TOrvEdit* CategoriesEdit = nullptr;
    TOrvButton* OKBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;
    TCoolCalendar* CoolCalendar1 = nullptr;
    TMeetingView* MeetingView1 = nullptr;

private:
    void FillAppeals();
    void SyncSecondaryDates();
    void ShowRecurrence();
    void SetLength(TOrvEdit* Edit, TOrvComboBox* Units, Integer Minutes);
    Integer GetLength(TOrvEdit* Edit, TOrvComboBox* Units, Integer Previous) const;

    TTaskDataRec FRec;
    TRecurrencePattern FPattern{};
    bool FIsRecurring = false;
    bool FRecurrenceChanged = false;
    TOrvAppealTable* FAppeals = nullptr;
    TOrvTaskReasonTable* FTaskReasons = nullptr;
};

// Shows Rec for DisplayName; on OK (1) Rec takes the dialog's values.
int GetTaskData(const WideString& DisplayName, TTaskDataRec& Rec, TOrvTaskTypeTable* TaskTypes,
                TOrvCoreContactTable* Contacts, TOrvAppealTable* Appeals, TOrvTaskReasonTable* TaskReasons);
// Plans one task of TaskTypeID for ContactID.
void NewTask(TOrvCoreContactTable* Contacts, TOrvTaskTable* Tasks, TOrvTaskTypeTable* TaskTypes,
             TOrvTaskReasonTable* TaskReasons, TOrvAppealTable* Appeals, const WideString& DisplayName,
             Integer ContactID, Integer TaskTypeID);
// Plans one task for every contact of the current group.
void GroupScheduleTask(TOrvFilteredContactTable* Group, TOrvTaskTable* Tasks, TOrvTaskTypeTable* TaskTypes,
                       TOrvAppealTable* Appeals, TOrvTaskReasonTable* TaskReasons);
// Edits the tasks whose ids (decimal texts) are given, at once.
void EditTaskIDs(TOrvZelDatabase* Database, const std::vector<WideString>& TaskIDs);
