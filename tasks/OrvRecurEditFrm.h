// The recurrence dialog: the pattern of a recurring task or appointment by
// kind (daily, weekly, monthly, yearly, or regenerated after completion for
// tasks) and its range. While the user edits, the start date stays on a
// date the pattern can produce and the end fields agree with each other.
#pragma once

#include "OrvCommonControls.h"
#include "OrvExtCtrls.h"
#include "OrvQVUtils.h"
#include "OrvRecurrence.h"
#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

// Answers of EditRecurrence.
enum TRecurEditResult { reConfirmed = 0, reCancelled = 1, reRemoved = 2 };

// The date the pattern can produce nearest Anchor: Anchor itself, else the
// latest possible date of the 45 days before, else the next occurrence after.
TOrvDate RecurStartDate(TOrvDate Anchor, const TRecurrencePattern& Pattern);
// Start advanced Occurrences - 1 times.
TOrvDate RecurEndDate(TOrvDate Start, const TRecurrencePattern& Pattern, Integer Occurrences);
// The occurrences from Start up to EndBy; at least 1.
Integer RecurOccurrencesUntil(TOrvDate Start, TOrvDate EndBy, const TRecurrencePattern& Pattern);

class TOrvRecurEditForm : public TOrvVynForm {
public:
    explicit TOrvRecurEditForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    void InitializeDialogToPattern(bool IsTask, TOrvDate Anchor, const TRecurrencePattern& Pattern);
    // The pattern the dialog shows; numbers that do not read are put right
    // in their edits.
    TRecurrencePattern GetDlgPattern();
    TOrvDate StartDay() const;
    bool Removed() const { return FRemoved; }

    void FormCreate(TObject* Sender);
    void SomethingChanged(TObject* Sender);
    void BitBtn3Click(TObject* Sender);

    TOrvPanel* KindPanel = nullptr;
    TOrvRadioButton* DailyRadio = nullptr;
    TOrvRadioButton* WeeklyRadio = nullptr;
    TOrvRadioButton* MonthlyRadio = nullptr;
    TOrvRadioButton* YearlyRadio = nullptr;
    TOrvPanel* Notebook1 = nullptr;
    TOrvPanel* DailyPage = nullptr;
    TOrvRadioButton* DayEveryRadio = nullptr;
    TOrvEdit* DayInt1 = nullptr;
    TOrvLabel* DayLabel1 = nullptr;
    TOrvRadioButton* DayWeekdayRadio = nullptr;
    TOrvRadioButton* DayRegenRadio = nullptr;
    TOrvEdit* DayInt2 = nullptr;
    TOrvLabel* DayLabel2 = nullptr;
    TOrvPanel* WeeklyPage = nullptr;
    TOrvRadioButton* WeekEveryRadio = nullptr;
    TOrvEdit* WeekInt1 = nullptr;
    TOrvLabel* WeekLabel1 = nullptr;
    TOrvCheckBox* Sunday = nullptr;
    TOrvCheckBox* Monday = nullptr;
    TOrvCheckBox* Tuesday = nullptr;
    TOrvCheckBox* Wednesday = nullptr;
    TOrvCheckBox* Thursday = nullptr;
    TOrvCheckBox* Friday = nullptr;
    TOrvCheckBox* Saturday = nullptr;
    TOrvRadioButton* WeekRegenRadio = nullptr;
    TOrvEdit* WeekInt2 = nullptr;
    TOrvLabel* WeekLabel2 = nullptr;
    TOrvPanel* MonthlyPage = nullptr;
    TOrvRadioButton* MonthDayRadio = nullptr;
    TOrvEdit* M_DayOfMonth = nullptr;
    TOrvLabel* MonthLabel1 = nullptr;
    TOrvEdit* MonthInt1 = nullptr;
    TOrvLabel* MonthLabel2 = nullptr;
    TOrvRadioButton* MonthTheRadio = nullptr;
    TOrvComboBox* MonthNInstance = nullptr;
    TOrvComboBox* MonthDayMask = nullptr;
    TOrvLabel* MonthLabel3 = nullptr;
    TOrvEdit* MonthInt2 = nullptr;
    TOrvLabel* MonthLabel4 = nullptr;
    TOrvRadioButton* MonthRegenRadio = nullptr;
    TOrvEdit* MonthInt3 = nullptr;
    TOrvLabel* MonthLabel5 = nullptr;
    TOrvPanel* YearlyPage = nullptr;
    TOrvRadioButton* YearEveryRadio = nullptr;
    TOrvComboBox* MonthOfYear1 = nullptr;
    TOrvEdit* Y_DayOfMonth = nullptr;
    TOrvRadioButton* YearTheRadio = nullptr;
    TOrvComboBox* YearNInstance = nullptr;
    TOrvComboBox* YearDayMask = nullptr;
    TOrvLabel* YearLabel1 = nullptr;
    TOrvComboBox* MonthOfYear2 = nullptr;
    TOrvRadioButton* YearRegenRadio = nullptr;
    TOrvEdit* YearInt = nullptr;
    TOrvLabel* YearLabel2 = nullptr;
    TOrvGroupBox* RangeBox = nullptr;
    TOrvLabel* StartLabel = nullptr;
    TOrvDateTimePicker* StartDate = nullptr;
    TOrvRadioButton* NoEndRadio = nullptr;
    TOrvRadioButton* EndAfterRadio = nullptr;
    TOrvEdit* EndAfterCount = nullptr;
    TOrvLabel* EndAfterLabel = nullptr;
    TOrvRadioButton* EndByRadio = nullptr;
    TOrvDateTimePicker* EndByDate = nullptr;
    TOrvLabel* RecurLbl = nullptr;
    TOrvButton* BitBtn3 = nullptr;
    TOrvButton* OKBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;
private:
    void UpdateStartEndDates();
    void ShowKindPage();
    // The radio button that a change of Sender chooses; nullptr for none.
    TOrvRadioButton* RadioForControl(TObject* Sender) const;

    TOrvDate FAnchor = 0;
    bool FIsTask = true;
    bool FRemoved = false;
    int FUpdating = 0;
};

// Edits Pattern starting at Date. Confirmed: Pattern and Date (the dialog's
// start date) are written back; cancelled or removed: nothing is written.
TRecurEditResult EditRecurrence(bool IsTask, TOrvDate& Date, TRecurrencePattern& Pattern);
