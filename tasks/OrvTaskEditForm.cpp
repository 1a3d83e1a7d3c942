/*
 * Edits a task or appointment in a modal form and applies the result to one new task, to a task
 * for each contact of a group, or to a set of existing tasks. A TTaskDataRec carries the data:
 * Prepare loads it into the controls and, after OK, ReadBack collects it again. Several tasks are
 * first merged into one record, in which differing fields hold a "not available" marker. The form
 * keeps the marker visible as text, strikeout or a grayed box, so an untouched field returns as
 * the marker. The calendar's date leads the day view and an unticked start date.
 */
#include "OrvTaskEditForm.h"

#include "Clock.h"
#include "CoolCalendar.h"
#include "DateTimeText.h"
#include "IntegerText.h"
#include "MeetingView.h"
#include "OrvContactTable.h"
#include "OrvDateCurrency.h"
#include "OrvFilteredContactTable.h"
#include "OrvMiscUtils.h"
#include "OrvMsgDialogs.h"
#include "OrvQVListObjects.h"
#include "OrvRecurEditFrm.h"
#include "OrvSeededTables.h"
#include "OrvSystem.h"
#include "OrvTaskTable.h"
#include "SysUtils.h"
#include "ZelConnection.h"
#include "ZelDatabaseTables.h"

#include <cstdint>

// Serves as data as well as display: text fields of a merged record hold this string when the
// tasks differ, and the code compares against it.
ORV_RESOURCESTRING(OrvTaskEditForm, SNotAvailable, "-N/A-");
ORV_RESOURCESTRING(OrvTaskEditForm, SNoTaskAppeal, "<none>");
ORV_RESOURCESTRING(OrvTaskEditForm, SOnce, "once");
ORV_RESOURCESTRING(OrvTaskEditForm, SLow, "Low");
ORV_RESOURCESTRING(OrvTaskEditForm, SNormal, "Normal");
ORV_RESOURCESTRING(OrvTaskEditForm, SHigh, "High");
ORV_RESOURCESTRING(OrvTaskEditForm, SPersonal, "Personal");
ORV_RESOURCESTRING(OrvTaskEditForm, SPrivate, "Private");
ORV_RESOURCESTRING(OrvTaskEditForm, SConfidential, "Confidential");
ORV_RESOURCESTRING(OrvTaskEditForm, SNotStarted, "Not Started");
ORV_RESOURCESTRING(OrvTaskEditForm, SInProgress, "Task in Progress");
ORV_RESOURCESTRING(OrvTaskEditForm, SComplete, "Task Complete");
ORV_RESOURCESTRING(OrvTaskEditForm, SWaiting, "Task Waiting");
ORV_RESOURCESTRING(OrvTaskEditForm, SDeferred, "Task Deferred");
ORV_RESOURCESTRING(OrvTaskEditForm, SFree, "Free");
ORV_RESOURCESTRING(OrvTaskEditForm, STentative, "Tentative");
ORV_RESOURCESTRING(OrvTaskEditForm, SBusy, "Busy");
ORV_RESOURCESTRING(OrvTaskEditForm, SOutOfOffice, "Out of Office");
ORV_RESOURCESTRING(OrvTaskEditForm, SMinutes, "minutes");
ORV_RESOURCESTRING(OrvTaskEditForm, SHours, "hours");
ORV_RESOURCESTRING(OrvTaskEditForm, SDays, "days");
ORV_RESOURCESTRING(OrvTaskEditForm, SCurrentGroup, "Current Group");
ORV_RESOURCESTRING(OrvTaskEditForm, SConfirmGroupTask,
                   "Are you sure you want to schedule this task for all %d contacts in this group?");
ORV_RESOURCESTRING(OrvTaskEditForm, SSchedulingGroup, "Scheduling Task for group");
ORV_RESOURCESTRING(OrvTaskEditForm, SAllTaskContacts, "All %d contacts.");
ORV_RESOURCESTRING(OrvTaskEditForm, SNeedsTaskID, "EditTaskIDs() needs at least one Taskid");

namespace {

// The marker for integer fields, the counterpart of "-N/A-" in text fields.
constexpr Integer NotAvailable = -2;
constexpr Integer ToDoTaskType = 3;
// The status values must match those given to StatusBox in Prepare, since StatusForPercent's
// result is selected there.
constexpr Integer StatusNotStarted = 0;
constexpr Integer StatusInProgress = 1;
constexpr Integer StatusComplete = 2;
// These two are also the unit values stored in the length boxes, so number times unit gives
// minutes directly.
constexpr Integer MinutesPerDay = 1440;
constexpr Integer MinutesPerHour = 60;

WideString NotAvailableText()
{
    return WideLoadResString(&SNotAvailable);
}

// Empty or "-N/A-".
bool IsBlank(const WideString& Text)
{
    return Text.empty() || Text == NotAvailableText();
}

// Adds each text with its value stored as the item's object, so the boxes are read and set by
// value and not by position. Existing items are kept: a second Prepare on the same form would
// double the lists. GetTaskData builds a new form for each call.
void FillBox(TOrvComboBox* Box, std::initializer_list<std::pair<const TResStringRec*, Integer>> Items)
{
    for (const auto& [text, value] : Items)
        Box->Items()->AddObject(WideLoadResString(text), IDAsObject(value));
}

// The strikeout is state, not decoration: ReadBack takes a struck-out control as "not available".
// The whole font style is replaced, so other styles such as bold are lost.
void SetStrikeOut(TControl* Control, bool On)
{
    Control->Font()->SetStyle(On ? FontStyle(fsStrikeOut) : 0);
}

bool StruckOut(const TControl* Control)
{
    return (Control->Font()->Style() & FontStyle(fsStrikeOut)) != 0;
}

// Once Merged holds the marker it stays there, because a later value either differs from it or is
// the marker itself. Merging "a", "b" and "a" therefore ends as "-N/A-".
void MergeText(WideString& Merged, const WideString& Other)
{
    if (Merged != Other)
        Merged = NotAvailableText();
}

// Works like MergeText: 1, 1 and 2 give the marker, and a further 1 does not bring the value back.
void MergeInt(Integer& Merged, Integer Other)
{
    if (Merged != Other)
        Merged = NotAvailable;
}

} // namespace

// Splits minutes into a number and the largest unit that divides them exactly, so nothing is
// rounded: 2880 is 2 days, 120 is 2 hours, and 90 stays 90 minutes. Zero divides by everything and
// shows as 0 days. The marker passes into both results.
void LengthToText(Integer Minutes, WideString& Number, Integer& Unit)
{
    if (Minutes == NotAvailable) {
        Number = NotAvailableText();
        Unit = NotAvailable;
        return;
    }
    // Days must be tested before hours, since every whole day is also a whole number of hours:
    // 1440 would otherwise show as 24 hours.
    if (Minutes % MinutesPerDay == 0)
        Unit = MinutesPerDay;
    else if (Minutes % MinutesPerHour == 0)
        Unit = MinutesPerHour;
    else
        Unit = 1;
    Number = IntToStr(Minutes / Unit);
}

// The inverse of LengthToText: "2" with unit 60 gives 120. A "not available" unit wins over
// whatever the number says. Text that is not an integer gives Previous, which is already in
// minutes and so is not multiplied.
Integer LengthFromText(const WideString& Number, Integer Unit, Integer Previous)
{
    if (Unit == NotAvailable)
        return NotAvailable;
    Integer value = 0;
    if (!TryStrToInt(Number, value))
        return Previous;
    return value * Unit;
}

// Keeps the status in step with the percentage. 100 forces complete; a complete task that drops to
// 40 becomes in progress, and one that drops to 0 becomes not started. Other statuses are left
// alone, so a waiting task at 50 percent stays waiting.
Integer StatusForPercent(Integer Percent, Integer Status)
{
    if (Percent == 100)
        return StatusComplete;
    if (Status == StatusComplete)
        return Percent != 0 ? StatusInProgress : StatusNotStarted;
    return Status;
}

// Folds Other into Merged field by field, so calling it for each further task leaves real values
// just where all of them agree. IsRecurring, Pattern and RecurrenceChanged are not merged: they
// stay those of the record Merged started from.
void MergeTaskDataRec(TTaskDataRec& Merged, const TTaskDataRec& Other)
{
    MergeText(Merged.WhenDate, Other.WhenDate);
    MergeText(Merged.WhenTime, Other.WhenTime);
    MergeInt(Merged.TaskTypeID, Other.TaskTypeID);
    MergeInt(Merged.AppealID, Other.AppealID);
    MergeInt(Merged.ApptLength, Other.ApptLength);
    MergeText(Merged.TaskDesc, Other.TaskDesc);
    MergeText(Merged.StartDate, Other.StartDate);
    MergeInt(Merged.Status, Other.Status);
    MergeInt(Merged.Importance, Other.Importance);
    MergeInt(Merged.PercentComplete, Other.PercentComplete);
    MergeInt(Merged.Sensitivity, Other.Sensitivity);
    MergeInt(Merged.TotalWork, Other.TotalWork);
    MergeInt(Merged.ActualWork, Other.ActualWork);
    MergeText(Merged.Notes, Other.Notes);
    MergeText(Merged.Mileage, Other.Mileage);
    MergeText(Merged.BillingInfo, Other.BillingInfo);
    MergeText(Merged.Companies, Other.Companies);
    MergeText(Merged.Categories, Other.Categories);
    MergeInt(Merged.AllDayEvent, Other.AllDayEvent);
    MergeInt(Merged.BusyStatus, Other.BusyStatus);
    MergeText(Merged.Location, Other.Location);
}

TOrvTaskForm::TOrvTaskForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // A static initializer runs once per process, so creating more forms does not register the
    // classes again. It stands before the form is built because building it needs the control
    // classes.
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvExtControlClasses(),
                                    RegisterOrvCommonControlClasses(), RegisterOrvComCtrlClasses(), true);
    (void)Registered;
    // The control members are usable only after this call; the panels below serve as parents for
    // the controls made in code.
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    CoolCalendar1 = new TCoolCalendar(this);
    CoolCalendar1->SetParent(CalendarPanel);
    CoolCalendar1->SetAlign(alClient);
    // The calendar and the meeting view are created here, so their events are connected here too
    // and do not appear in the class info table.
    CoolCalendar1->OnChange = [this](TObject* Sender) { CoolCalendar1Change(Sender); };
    MeetingView1 = new TMeetingView(this);
    MeetingView1->SetParent(DayViewPanel);
    MeetingView1->SetAlign(alClient);
    MeetingView1->SetDateFormatType(ddfShortDate);
    MeetingView1->OnTimeClick = [this](TObject* Sender, TOrvDate Date, double Time) {
        MeetingView1TimeClick(Sender, Date, Time);
    };
    // Both panels share one parent and one top left corner, so they take the same place on the
    // details page. TaskTypeComboChange shows one and hides the other.
    ApptPanel->SetParent(TaskPanel->Parent());
    ApptPanel->SetBounds(TaskPanel->Left(), TaskPanel->Top(), ApptPanel->Width(), ApptPanel->Height());
}

const TClassInfo& TOrvTaskForm::StaticClassInfo()
{
    using F = TOrvTaskForm;
    // Built on the first call and shared by later ones. The names are plain strings that the
    // compiler does not check against the members, so a renamed control or handler needs its
    // string looked at as well.
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TOrvTaskForm", &TOrvVynForm::StaticClassInfo())
        .Field(u"NameLabel", &F::NameLabel)
        .Field(u"NameEdit", &F::NameEdit)
        .Field(u"Pages", &F::Pages)
        .Field(u"WhenSheet", &F::WhenSheet)
        .Field(u"TaskTypeLabel", &F::TaskTypeLabel)
        .Field(u"TaskTypeCombo", &F::TaskTypeCombo)
        .Field(u"AllDayBox", &F::AllDayBox)
        .Field(u"WhenLabel", &F::WhenLabel)
        .Field(u"WhenDate", &F::WhenDate)
        .Field(u"TimeLabel", &F::TimeLabel)
        .Field(u"WhenTime", &F::WhenTime)
        .Field(u"AnyTimeBtn", &F::AnyTimeBtn)
        .Field(u"LengthLabel", &F::LengthLabel)
        .Field(u"LengthEdit", &F::LengthEdit)
        .Field(u"LengthTypeBox", &F::LengthTypeBox)
        .Field(u"AppealLabel", &F::AppealLabel)
        .Field(u"AppealCombo", &F::AppealCombo)
        .Field(u"SetupAppealsBtn", &F::SetupAppealsBtn)
        .Field(u"ReasonLabel", &F::ReasonLabel)
        .Field(u"ReasonEdit", &F::ReasonEdit)
        .Field(u"SelectDescBtn", &F::SelectDescBtn)
        .Field(u"HowOftenLabel", &F::HowOftenLabel)
        .Field(u"RecurLbl", &F::RecurLbl)
        .Field(u"EditRecurBtn", &F::EditRecurBtn)
        .Field(u"CalendarPanel", &F::CalendarPanel)
        .Field(u"DayViewPanel", &F::DayViewPanel)
        .Field(u"DetailsSheet", &F::DetailsSheet)
        .Field(u"TaskPanel", &F::TaskPanel)
        .Field(u"TotalWorkLabel", &F::TotalWorkLabel)
        .Field(u"TotalWorkEdit", &F::TotalWorkEdit)
        .Field(u"TotalLengthBox", &F::TotalLengthBox)
        .Field(u"ActualWorkLabel", &F::ActualWorkLabel)
        .Field(u"ActualWorkEdit", &F::ActualWorkEdit)
        .Field(u"ActualLengthBox", &F::ActualLengthBox)
        .Field(u"PctDoneLabel", &F::PctDoneLabel)
        .Field(u"PctDoneEdit", &F::PctDoneEdit)
        .Field(u"StatusLabel", &F::StatusLabel)
        .Field(u"StatusBox", &F::StatusBox)
        .Field(u"StartDateLabel", &F::StartDateLabel)
        .Field(u"StartDateEdit", &F::StartDateEdit)
        .Field(u"ApptPanel", &F::ApptPanel)
        .Field(u"BusyStatusLabel", &F::BusyStatusLabel)
        .Field(u"BusyStatusBox", &F::BusyStatusBox)
        .Field(u"LocationLabel", &F::LocationLabel)
        .Field(u"LocationEdit", &F::LocationEdit)
        .Field(u"ImportanceLabel", &F::ImportanceLabel)
        .Field(u"ImportanceBox", &F::ImportanceBox)
        .Field(u"SensitivityLabel", &F::SensitivityLabel)
        .Field(u"SensitivityBox", &F::SensitivityBox)
        .Field(u"CompaniesLabel", &F::CompaniesLabel)
        .Field(u"CompaniesEdit", &F::CompaniesEdit)
        .Field(u"MileageLabel", &F::MileageLabel)
        .Field(u"MileageEdit", &F::MileageEdit)
        .Field(u"BillingInfoLabel", &F::BillingInfoLabel)
        .Field(u"BillingInfoEdit", &F::BillingInfoEdit)
        .Field(u"NotesLabel", &F::NotesLabel)
        .Field(u"NotesMemo", &F::NotesMemo)
        .Field(u"CategoriesLabel", &F::CategoriesLabel)
        .Field(u"CategoriesEdit", &F::CategoriesEdit)
        .Field(u"OKBtn", &F::OKBtn)
        .Field(u"CancelBtn", &F::CancelBtn)
        .Method(u"TaskTypeComboChange", &F::TaskTypeComboChange)
        .Method(u"WhenDateExit", &F::WhenDateExit)
        .Method(u"WhenTimeExit", &F::WhenTimeExit)
        .Method(u"WhenTimeChange", &F::WhenTimeChange)
        .Method(u"AnyTimeBtnClick", &F::AnyTimeBtnClick)
        .Method(u"EditRecurBtnClick", &F::EditRecurBtnClick)
        .Method(u"StartDateEditChange", &F::StartDateEditChange)
        .Method(u"PctDoneEditChange", &F::PctDoneEditChange)
        .Method(u"SelectDescBtnClick", &F::SelectDescBtnClick)
        .Method(u"SetupAppealsBtnClick", &F::SetupAppealsBtnClick)
        .Build();
    return Info;
}

// Loads Rec into the controls. The lists are filled first because a value can be selected only
// once its item exists, and the visibility handlers run last because they read the loaded
// controls.
void TOrvTaskForm::Prepare(const WideString& DisplayName, const TTaskDataRec& Rec, TOrvTaskTypeTable* TaskTypes,
                           TOrvCoreContactTable* Contacts, TOrvAppealTable* Appeals,
                           TOrvTaskReasonTable* TaskReasons)
{
    // Kept for ReadBack, which falls back to the original lengths when a length edit does not hold
    // a number.
    FRec = Rec;
    FAppeals = Appeals;
    FTaskReasons = TaskReasons;
    FillBox(ImportanceBox, {{&SLow, 0}, {&SNormal, 1}, {&SHigh, 2}});
    FillBox(SensitivityBox, {{&SNormal, 0}, {&SPersonal, 1}, {&SPrivate, 2}, {&SConfidential, 3}});
    FillBox(StatusBox,
            {{&SNotStarted, 0}, {&SInProgress, 1}, {&SComplete, 2}, {&SWaiting, 3}, {&SDeferred, 4}});
    FillBox(BusyStatusBox, {{&SFree, 0}, {&STentative, 1}, {&SBusy, 2}, {&SOutOfOffice, 3}});
    for (TOrvComboBox* units : {LengthTypeBox, TotalLengthBox, ActualLengthBox})
        FillBox(units, {{&SMinutes, 1}, {&SHours, MinutesPerHour}, {&SDays, MinutesPerDay}});
    TaskTypes->GetDescStrings(TaskTypeCombo->Items(), true);
    FillAppeals();

    NameEdit->SetText(DisplayName);
    WhenDate->SetText(Rec.WhenDate);
    WhenTime->SetText(Rec.WhenTime);
    SetIntBox(TaskTypeCombo, Rec.TaskTypeID);
    SetIntBox(AppealCombo, Rec.AppealID);
    ReasonEdit->SetText(Rec.TaskDesc);
    SetLength(LengthEdit, LengthTypeBox, Rec.ApptLength);
    FPattern = Rec.Pattern;
    FIsRecurring = Rec.IsRecurring;
    FRecurrenceChanged = false;

    // The start date has three states: differing dates are unticked and struck out, a known date
    // is ticked, and no date is just unticked. ReadBack tells them apart by the same two
    // properties.
    if (Rec.StartDate == NotAvailableText()) {
        StartDateEdit->SetChecked(false);
        SetStrikeOut(StartDateEdit, true);
    } else if (!Rec.StartDate.empty()) {
        StartDateEdit->SetDate(OrvStrToDate(Rec.StartDate));
        StartDateEdit->SetChecked(true);
    } else {
        StartDateEdit->SetChecked(false);
    }
    SetIntBox(StatusBox, Rec.Status);
    SetIntBox(ImportanceBox, Rec.Importance);
    SetIntBox(SensitivityBox, Rec.Sensitivity);
    if (Rec.PercentComplete == NotAvailable) {
        // No number is put in the edit here; the strikeout alone carries the marker to ReadBack.
        SetStrikeOut(PctDoneEdit, true);
    } else {
        PctDoneEdit->SetText(IntToStr(Rec.PercentComplete));
        SetStrikeOut(PctDoneEdit, false);
    }
    SetLength(TotalWorkEdit, TotalLengthBox, Rec.TotalWork);
    SetLength(ActualWorkEdit, ActualLengthBox, Rec.ActualWork);
    NotesMemo->SetText(Rec.Notes);
    MileageEdit->SetText(Rec.Mileage);
    BillingInfoEdit->SetText(Rec.BillingInfo);
    CompaniesEdit->SetText(Rec.Companies);
    CategoriesEdit->SetText(Rec.Categories);

    // The calendar needs a real date, so it shows today when the record has none or the tasks
    // differ. WhenDate keeps its own text.
    CoolCalendar1->SetDate(IsBlank(Rec.WhenDate) ? Date() : OrvStrToDate(Rec.WhenDate));
    MeetingView1->SetContactTable(Contacts);
    // Needs the calendar date from above; it also gives an unticked start date that day as its
    // suggestion.
    SyncSecondaryDates();

    // A grayed box stands for the marker and is turned back into it by ReadBack.
    AllDayBox->SetState(Rec.AllDayEvent == NotAvailable ? cbGrayed : Rec.AllDayEvent == 1 ? cbChecked : cbUnchecked);
    SetIntBox(BusyStatusBox, Rec.BusyStatus);
    LocationEdit->SetText(Rec.Location);

    // Brings the visible controls, the button state and the recurrence text into line with what
    // was loaded. The task type, the all-day state and the calendar date must be set by now.
    TaskTypeComboChange(TaskTypeCombo);
    WhenTimeChange(WhenTime);
    ShowRecurrence();
}

// The inverse of Prepare: writes the controls into Rec, turning strikeouts and the grayed box back
// into markers. GetTaskData calls it only after OK.
void TOrvTaskForm::ReadBack(TTaskDataRec& Rec)
{
    Rec.TaskTypeID = GetIntBox(TaskTypeCombo);
    Rec.AppealID = GetIntBox(AppealCombo);
    Rec.TaskDesc = ReasonEdit->Text();
    Rec.WhenDate = WhenDate->Text();
    Rec.WhenTime = WhenTime->Text();
    Rec.ApptLength = GetLength(LengthEdit, LengthTypeBox, FRec.ApptLength);
    // An all-day appointment starts at midnight and lasts 1440 minutes, whatever the hidden time
    // and length controls still hold. The type is checked too, so a box left ticked does not
    // change the time of another kind of task.
    if (IsAppointment() && AllDayBox->State() == cbChecked) {
        Rec.WhenTime = TimeToStr(0);
        Rec.ApptLength = MinutesPerDay;
    }
    Rec.RecurrenceChanged = FRecurrenceChanged;
    Rec.IsRecurring = FIsRecurring;
    Rec.Pattern = FPattern;
    // The strikeout is tested before the tick, because a struck-out date is unticked as well and
    // would otherwise be read as no date.
    if (StruckOut(StartDateEdit))
        Rec.StartDate = NotAvailableText();
    else
        Rec.StartDate = StartDateEdit->Checked() ? DateToStr(StartDateEdit->Date()) : WideString();
    Rec.Status = GetIntBox(StatusBox);
    Rec.Importance = GetIntBox(ImportanceBox);
    Rec.Sensitivity = GetIntBox(SensitivityBox);
    // Without a strikeout, empty or unreadable text counts as 0 percent.
    Rec.PercentComplete = StruckOut(PctDoneEdit) ? NotAvailable : StrToIntDef(PctDoneEdit->Text(), 0);
    Rec.TotalWork = GetLength(TotalWorkEdit, TotalLengthBox, FRec.TotalWork);
    Rec.ActualWork = GetLength(ActualWorkEdit, ActualLengthBox, FRec.ActualWork);
    Rec.Notes = NotesMemo->Text();
    Rec.Mileage = MileageEdit->Text();
    Rec.BillingInfo = BillingInfoEdit->Text();
    Rec.Companies = CompaniesEdit->Text();
    Rec.Categories = CategoriesEdit->Text();
    Rec.AllDayEvent = AllDayBox->State() == cbGrayed ? NotAvailable : AllDayBox->State() == cbChecked ? 1 : 0;
    Rec.BusyStatus = GetIntBox(BusyStatusBox);
    Rec.Location = LocationEdit->Text();
}

// Goes by the type now selected in the combo, not by the record that was loaded, so it follows the
// user's changes.
bool TOrvTaskForm::IsAppointment() const
{
    return GetIntBox(TaskTypeCombo) == ApptTaskType;
}

// Shows minutes as a number and a unit; GetLength puts the two together again. 90 becomes "90"
// with unit 1 and reads back as 90.
void TOrvTaskForm::SetLength(TOrvEdit* Edit, TOrvComboBox* Units, Integer Minutes)
{
    WideString number;
    Integer unit = 1;
    LengthToText(Minutes, number, unit);
    Edit->SetText(number);
    SetIntBox(Units, unit);
}

Integer TOrvTaskForm::GetLength(TOrvEdit* Edit, TOrvComboBox* Units, Integer Previous) const
{
    return LengthFromText(Edit->Text(), GetIntBox(Units), Previous);
}

void TOrvTaskForm::FillAppeals()
{
    TOrvStrings* items = AppealCombo->Items();
    items->Clear();
    FAppeals->GetDescStrings(items, true);
    items->InsertObject(0, WideLoadResString(&SNoTaskAppeal), IDAsObject(0));
}

// Moves the day view to the calendar's date. A start date the user has not ticked follows as well,
// while a ticked one is kept.
void TOrvTaskForm::SyncSecondaryDates()
{
    MeetingView1->SetFirstDate(GetOrvDate(CoolCalendar1->Date()));
    if (!StartDateEdit->Checked()) {
        StartDateEdit->SetDate(CoolCalendar1->Date());
        // Makes sure the box stays unticked after the date was set: ReadBack would save a ticked
        // date as the task's start date.
        StartDateEdit->SetChecked(false);
    }
}

// The description is worked out from the calendar date as well as the pattern, so the calendar
// must be up to date before this is called.
void TOrvTaskForm::ShowRecurrence()
{
    RecurLbl->SetText(FIsRecurring ? GetRecurDescription(GetOrvDate(CoolCalendar1->Date()), FPattern)
                                   : WideLoadResString(&SOnce));
}

// Sets what is visible from the type and the all-day box. A task shows the time but no length, an
// appointment with the box unticked shows both, and one with it ticked or grayed shows neither.
void TOrvTaskForm::TaskTypeComboChange(TObject*)
{
    const bool appointment = IsAppointment();
    const TCheckBoxState allDay = AllDayBox->State();
    AllDayBox->SetVisible(appointment);
    const bool showLength = appointment && allDay == cbUnchecked;
    LengthLabel->SetVisible(showLength);
    LengthEdit->SetVisible(showLength);
    LengthTypeBox->SetVisible(showLength);
    // Grayed counts like ticked here: while the tasks differ in this field, time and length stay
    // hidden.
    const bool showTime = !(appointment && allDay != cbUnchecked);
    TimeLabel->SetVisible(showTime);
    WhenTime->SetVisible(showTime);
    AnyTimeBtn->SetVisible(showTime);
    TaskPanel->SetVisible(!appointment);
    ApptPanel->SetVisible(appointment);
}

// Takes a typed date over into the calendar and what depends on it. An empty text or the marker is
// allowed and leaves the calendar where it is.
void TOrvTaskForm::WhenDateExit(TObject*)
{
    if (IsBlank(WhenDate->Text()))
        return;
    try {
        CoolCalendar1->SetDate(OrvStrToDate(WhenDate->Text()));
        SyncSecondaryDates();
    } catch (const EConvertError& error) {
        // Unreadable text is replaced by the calendar's last date before the message appears, so
        // the edit and the calendar agree again.
        WhenDate->SetText(DateToStr(CoolCalendar1->Date()));
        WideShowMessage(error.Message());
    }
}

void TOrvTaskForm::WhenTimeExit(TObject*)
{
    if (IsBlank(WhenTime->Text()))
        return;
    try {
        // Called just for its exception: the time is checked but not stored, and unreadable text
        // stays in the edit for the user to correct.
        OrvStrToTime(WhenTime->Text());
    } catch (const EConvertError& error) {
        WideShowMessage(error.Message());
    }
}

// The marker is text too, so the button is enabled for tasks with differing times and can clear
// them all to no time.
void TOrvTaskForm::WhenTimeChange(TObject*)
{
    AnyTimeBtn->SetEnabled(!WhenTime->Text().empty());
}

void TOrvTaskForm::AnyTimeBtnClick(TObject*)
{
    WhenTime->SetText(WideString());
}

// Writes the chosen day over whatever WhenDate held, the marker included.
void TOrvTaskForm::CoolCalendar1Change(TObject*)
{
    WhenDate->SetText(DateToStr(CoolCalendar1->Date()));
    SyncSecondaryDates();
}

// Takes just the time of the click, snapped to a half hour; the date passed by the view is not
// used.
void TOrvTaskForm::MeetingView1TimeClick(TObject*, TOrvDate, double Time)
{
    WhenTime->SetText(TimeToStr(SnapToHalfHour(Time)));
}

// Runs the recurrence dialog on copies of the date and pattern, so the form's own values change
// only on a confirmed result. OK and Cancel are hidden meanwhile and are shown again on the normal
// path and on an exception.
void TOrvTaskForm::EditRecurBtnClick(TObject*)
{
    OKBtn->SetVisible(false);
    CancelBtn->SetVisible(false);
    TRecurEditResult result = reCancelled;
    TOrvDate date = GetOrvDate(CoolCalendar1->Date());
    TRecurrencePattern pattern = FPattern;
    try {
        result = EditRecurrence(!IsAppointment(), date, pattern);
    } catch (...) {
        OKBtn->SetVisible(true);
        CancelBtn->SetVisible(true);
        throw;
    }
    OKBtn->SetVisible(true);
    CancelBtn->SetVisible(true);
    if (result == reConfirmed) {
        FPattern = pattern;
        FRecurrenceChanged = true;
        FIsRecurring = true;
        // Unticked first, so that the date change below carries the start date along. With the
        // strikeout gone as well, ReadBack returns an empty start date and no marker.
        StartDateEdit->SetChecked(false);
        SetStrikeOut(StartDateEdit, false);
        CoolCalendar1->SetDate(date);
        // Called directly so that WhenDate and the dependent dates take the start date the dialog
        // settled on, which may differ from the one passed in.
        CoolCalendar1Change(CoolCalendar1);
    } else if (result == reRemoved) {
        FRecurrenceChanged = true;
        // The pattern itself is kept; the flag alone decides whether the task recurs.
        FIsRecurring = false;
    }
    ShowRecurrence();
}

// A change replaces the marker, so from here on ReadBack uses the picker's tick and date.
void TOrvTaskForm::StartDateEditChange(TObject*)
{
    SetStrikeOut(StartDateEdit, false);
}

// Drops the marker on a change, even to empty text, and then adjusts the status if the text is a
// number. Going from 100 to 10 turns a complete task into one in progress.
void TOrvTaskForm::PctDoneEditChange(TObject*)
{
    SetStrikeOut(PctDoneEdit, false);
    Integer percent = 0;
    if (!TryStrToInt(PctDoneEdit->Text(), percent))
        return;
    const Integer status = GetIntBox(StatusBox);
    const Integer next = StatusForPercent(percent, status);
    // The box is set only for a real change, so a status that differs between merged tasks is not
    // touched by, say, 50 percent.
    if (next != status)
        SetIntBox(StatusBox, next);
}

void TOrvTaskForm::SelectDescBtnClick(TObject*)
{
    // Starts as the current text, so the edit keeps its content if PickFrom leaves the variable
    // unchanged.
    WideString chosen = ReasonEdit->Text();
    FTaskReasons->PickFrom(ReasonEdit->Text(), chosen);
    ReasonEdit->SetText(chosen);
}

// Remembers the chosen appeal by ID, not by position, since editing the list can move or remove
// entries.
void TOrvTaskForm::SetupAppealsBtnClick(TObject*)
{
    const Integer chosen = GetIntBox(AppealCombo);
    if (!FAppeals->PromptToEditList())
        return;
    FillAppeals();
    SetIntBox(AppealCombo, chosen);
    if (AppealCombo->ItemIndex() < 0)
        AppealCombo->SetItemIndex(0);
}

// Shows the form for Rec and returns the modal result. Rec is written only for mrOk, so callers
// can drop it on any other answer. The tables are checked before the form is built because Prepare
// uses them right away.
int GetTaskData(const WideString& DisplayName, TTaskDataRec& Rec, TOrvTaskTypeTable* TaskTypes,
                TOrvCoreContactTable* Contacts, TOrvAppealTable* Appeals, TOrvTaskReasonTable* TaskReasons)
{
    ForceAssigned(TaskTypes, u"TaskTypeTable");
    ForceAssigned(TaskReasons, u"TaskReasonTable");
    ForceAssigned(Contacts, u"ContactTable");
    ForceAssigned(Appeals, u"AppealTable");
    TOrvTaskForm form(nullptr);
    form.Prepare(DisplayName, Rec, TaskTypes, Contacts, Appeals, TaskReasons);
    const int result = form.ShowModal();
    if (result == mrOk)
        form.ReadBack(Rec);
    return result;
}

void NewTask(TOrvCoreContactTable* Contacts, TOrvTaskTable* Tasks, TOrvTaskTypeTable* TaskTypes,
             TOrvTaskReasonTable* TaskReasons, TOrvAppealTable* Appeals, const WideString& DisplayName,
             Integer ContactID, Integer TaskTypeID)
{
    ForceAssigned(Contacts, u"ContactTable");
    ForceAssigned(Tasks, u"TaskTable");
    TTaskDataRec rec = GetDefaultTaskDataRec(TaskTypeID);
    // Copied before the dialog overwrites rec, so that both states can be handed to
    // ApplyTaskDataRec.
    const TTaskDataRec unedited = rec;
    if (GetTaskData(DisplayName, rec, TaskTypes, Contacts, Appeals, TaskReasons) != mrOk)
        return;
    // The record is begun only after OK, so cancelling leaves no half-made task behind. The
    // contact is set first, then the edited fields are applied.
    Tasks->Append();
    Tasks->SetQContactID(ContactID);
    TOrvTaskTable::ApplyTaskDataRec(*Tasks, unedited, rec, true);
}

// Asks for one task and adds it for every contact in the group. The user fills in the form first
// and then confirms the number of contacts; an answer other than Yes writes nothing.
void GroupScheduleTask(TOrvFilteredContactTable* Group, TOrvTaskTable* Tasks, TOrvTaskTypeTable* TaskTypes,
                       TOrvAppealTable* Appeals, TOrvTaskReasonTable* TaskReasons)
{
    ForceAssigned(Group, u"ContactTable");
    ForceAssigned(Tasks, u"TaskTable");
    TTaskDataRec rec = GetDefaultTaskDataRec(ToDoTaskType);
    if (GetTaskData(WideLoadResString(&SCurrentGroup), rec, TaskTypes, Group, Appeals, TaskReasons) != mrOk)
        return;
    // An inactive table is not asked for its count and is reported as 0 contacts.
    const int count = Group->Active() ? Group->RecordCount() : 0;
    if (WideMessageDlg(WideFormat(WideLoadResString(&SConfirmGroupTask), {count}), mtConfirmation, mbYesNoCancel, 0) !=
        mrYes)
        return;
    // Each lock must be matched by one unlock, so the exception path releases it before passing
    // the error on.
    Tasks->LockUpdate();
    try {
        Group->ForEachRecord(Group->IDField(), WideLoadResString(&SSchedulingGroup) + u"...", false,
                             [Tasks](void* Data, TOrvTable* Table, TField* Field) {
                                 Tasks->AddToTaskWithPTDR(Data, Table, Field);
                             },
                             &rec);
    } catch (...) {
        Tasks->UnlockUpdate();
        throw;
    }
    Tasks->UnlockUpdate();
}

// Edits one or more existing tasks in a single form. The tasks are read and merged, shown once,
// and after OK each one is visited again to receive the changes. An empty list raises an error
// before a table is touched.
void EditTaskIDs(TOrvZelDatabase* Database, const std::vector<WideString>& TaskIDs)
{
    if (TaskIDs.empty())
        throw EOrvInternalError(WideLoadResString(&SNeedsTaskID));
    auto* tasks = DatabaseTable<TOrvTaskTable>(Database, TOrvZelDatabase::tsTask, u"Task");
    auto* contacts = DatabaseTable<TOrvContactTable>(Database, TOrvZelDatabase::tsContact, u"Contact");
    auto* group = DatabaseTable<TOrvFilteredContactTable>(Database, TOrvZelDatabase::tsFilteredContact,
                                                          u"FilteredContact");
    auto* taskTypes = DatabaseTable<TOrvTaskTypeTable>(Database, TOrvZelDatabase::tsTaskType, u"TaskType");
    auto* taskReasons = DatabaseTable<TOrvTaskReasonTable>(Database, TOrvZelDatabase::tsTaskReason, u"TaskReason");
    auto* appeals = DatabaseTable<TOrvAppealTable>(Database, TOrvZelDatabase::tsAppeal, u"Appeal");

    TTaskDataRec merged;
    tasks->ForceID(StrToInt(TaskIDs.front()));
    tasks->StartTaskDataRec(merged);
    // Must be read while the first task is current, because the loop below moves the table on.
    const Integer firstContact = tasks->GetQContactID();
    for (std::size_t i = 1; i < TaskIDs.size(); ++i) {
        tasks->ForceID(StrToInt(TaskIDs[i]));
        TTaskDataRec other;
        tasks->StartTaskDataRec(other);
        MergeTaskDataRec(merged, other);
    }
    // The state before editing, markers included. A field the user leaves alone is equal in both
    // records, which lets an untouched marker be told from a new value.
    const TTaskDataRec unedited = merged;
    const WideString name = TaskIDs.size() == 1
                                ? contacts->FullNameForID(firstContact)
                                : WideFormat(WideLoadResString(&SAllTaskContacts), {static_cast<int>(TaskIDs.size())});
    if (GetTaskData(name, merged, taskTypes, group, appeals, taskReasons) != mrOk)
        return;
    tasks->LockUpdate();
    try {
        for (const WideString& id : TaskIDs) {
            // Applying works on the current record, so each task has to be made current first.
            tasks->ForceID(StrToInt(id));
            TOrvTaskTable::ApplyTaskDataRec(*tasks, unedited, merged, false);
        }
    } catch (...) {
        tasks->UnlockUpdate();
        throw;
    }
    tasks->UnlockUpdate();
}
