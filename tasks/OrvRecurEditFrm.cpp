/*
 * Translates a recurrence pattern into the controls of a dialog and back, and keeps start date,
 * end date and number of occurrences in step. EditRecurrence loads the form through
 * InitializeDialogToPattern, shows it and reads the result with GetDlgPattern. In between,
 * SomethingChanged answers a user's edit by recalculating the dates and the description. FUpdating
 * is a nesting counter that makes SomethingChanged ignore changes the code itself makes, so each
 * increment needs its decrement. FAnchor holds the date from which the displayed start is derived.
 */
#include "OrvRecurEditFrm.h"

#include "DateUtils.h"
#include "FormatSettings.h"
#include "IntegerText.h"
#include "OrvMiscUtils.h"
#include "OrvQVListObjects.h"
#include "OrvSystem.h"

#include <cstdint>

ORV_RESOURCESTRING(OrvRecurEditFrm, SAnyDay, "day");
ORV_RESOURCESTRING(OrvRecurEditFrm, SWeekday, "weekday");
ORV_RESOURCESTRING(OrvRecurEditFrm, SWeekendDay, "weekend day");
ORV_RESOURCESTRING(OrvRecurEditFrm, SFirst, "first");
ORV_RESOURCESTRING(OrvRecurEditFrm, SSecond, "second");
ORV_RESOURCESTRING(OrvRecurEditFrm, SThird, "third");
ORV_RESOURCESTRING(OrvRecurEditFrm, SFourth, "fourth");
ORV_RESOURCESTRING(OrvRecurEditFrm, SLast, "last");

namespace {

// How far back a start date that the pattern cannot produce is searched.
constexpr int StartSearchDays = 45;
// Bit 0 is Sunday and bit 6 Saturday. All seven bits give 127, Monday to Friday 2 + 4 + 8 + 16 +
// 32 = 62, and Sunday with Saturday 1 + 64 = 65.
constexpr Integer MaskAnyDay = 127;
constexpr Integer MaskWeekday = 62;
constexpr Integer MaskWeekendDay = 65;

// DayOfWeek counts from 1 for Sunday, so a Wednesday (4) gives 1 << 3 = 8.
Integer DayBit(TOrvDate Day)
{
    return 1 << (DayOfWeek(Day) - 1);
}

// A positive integer, else 1 (and "1" in a non-empty edit).
Integer ReadPositive(TOrvEdit* Edit)
{
    Integer value = 0;
    if (TryStrToInt(Edit->Text(), value) && value > 0)
        return value;
    // An empty edit is left empty, so that the user can clear it and type a new number without a
    // "1" appearing in between. It still reads as 1.
    if (!Edit->Text().empty())
        Edit->SetText(u"1");
    return 1;
}

// Limits the day to 1 to 31 and shows the limit in the edit: "45" becomes 31, while "0" becomes 1
// through ReadPositive. Whether the month has that day is not checked here.
Integer ReadDayOfMonth(TOrvEdit* Edit)
{
    const Integer value = ReadPositive(Edit);
    if (value <= 31)
        return value;
    Edit->SetText(u"31");
    return 31;
}

void SetInt(TOrvEdit* Edit, Integer Value)
{
    Edit->SetText(IntToStr(Value));
}

} // namespace

// Takes the anchor itself if the pattern allows it, else the closest allowed day before it, and
// only when the search finds none the next occurrence after it. For a weekly pattern on Mondays,
// the anchor Wednesday 15 May 2024 gives Monday 13 May.
TOrvDate RecurStartDate(TOrvDate Anchor, const TRecurrencePattern& Pattern)
{
    if (IsDatePossibleOccurrence(Anchor, Pattern))
        return Anchor;
    for (TOrvDate day = Anchor - 1; day >= Anchor - StartSearchDays; --day)
        if (IsDatePossibleOccurrence(day, Pattern))
            return day;
    return GetNextOccurrence(Anchor, Pattern);
}

// Start counts as the first occurrence, so only Occurrences - 1 steps are taken. Three occurrences
// at two-day steps from 1 May end on 5 May; a count of 1 or less returns Start.
TOrvDate RecurEndDate(TOrvDate Start, const TRecurrencePattern& Pattern, Integer Occurrences)
{
    TOrvDate day = Start;
    for (Integer i = 1; i < Occurrences; ++i) {
        const TOrvDate next = GetNextOccurrence(day, Pattern);
        if (next <= day)
            break; // the pattern does not advance
        day = next;
    }
    return day;
}

// The reverse of RecurEndDate: counts the occurrences from Start up to and including EndBy. At
// two-day steps from 1 May until 6 May, the days 1, 3 and 5 give 3.
Integer RecurOccurrencesUntil(TOrvDate Start, TOrvDate EndBy, const TRecurrencePattern& Pattern)
{
    Integer count = 0;
    for (TOrvDate day = Start; day <= EndBy; ++count) {
        const TOrvDate next = GetNextOccurrence(day, Pattern);
        // A pattern that does not advance would loop forever. The break skips the loop's own
        // increment, so the current day is counted here.
        if (next <= day) {
            ++count;
            break;
        }
        day = next;
    }
    // An EndBy before Start leaves the count at 0, but a recurrence has at least its start day.
    return count < 1 ? 1 : count;
}

TOrvRecurEditForm::TOrvRecurEditForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The static initialiser registers the control classes once, at the first construction, and
    // before the form and its controls are built below.
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvExtControlClasses(),
                                    RegisterOrvCommonControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
}

const TClassInfo& TOrvRecurEditForm::StaticClassInfo()
{
    using F = TOrvRecurEditForm;
    // Built once, on first use. A control or handler that is added to the form must also be listed
    // here to be known to the class information by name.
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TOrvRecurEditForm", &TOrvVynForm::StaticClassInfo())
        .Field(u"KindPanel", &F::KindPanel)
        .Field(u"DailyRadio", &F::DailyRadio)
        .Field(u"WeeklyRadio", &F::WeeklyRadio)
        .Field(u"MonthlyRadio", &F::MonthlyRadio)
        .Field(u"YearlyRadio", &F::YearlyRadio)
        .Field(u"Notebook1", &F::Notebook1)
        .Field(u"DailyPage", &F::DailyPage)
        .Field(u"DayEveryRadio", &F::DayEveryRadio)
        .Field(u"DayInt1", &F::DayInt1)
        .Field(u"DayLabel1", &F::DayLabel1)
        .Field(u"DayWeekdayRadio", &F::DayWeekdayRadio)
        .Field(u"DayRegenRadio", &F::DayRegenRadio)
        .Field(u"DayInt2", &F::DayInt2)
        .Field(u"DayLabel2", &F::DayLabel2)
        .Field(u"WeeklyPage", &F::WeeklyPage)
        .Field(u"WeekEveryRadio", &F::WeekEveryRadio)
        .Field(u"WeekInt1", &F::WeekInt1)
        .Field(u"WeekLabel1", &F::WeekLabel1)
        .Field(u"Sunday", &F::Sunday)
        .Field(u"Monday", &F::Monday)
        .Field(u"Tuesday", &F::Tuesday)
        .Field(u"Wednesday", &F::Wednesday)
        .Field(u"Thursday", &F::Thursday)
        .Field(u"Friday", &F::Friday)
        .Field(u"Saturday", &F::Saturday)
        .Field(u"WeekRegenRadio", &F::WeekRegenRadio)
        .Field(u"WeekInt2", &F::WeekInt2)
        .Field(u"WeekLabel2", &F::WeekLabel2)
        .Field(u"MonthlyPage", &F::MonthlyPage)
        .Field(u"MonthDayRadio", &F::MonthDayRadio)
        .Field(u"M_DayOfMonth", &F::M_DayOfMonth)
        .Field(u"MonthLabel1", &F::MonthLabel1)
        .Field(u"MonthInt1", &F::MonthInt1)
        .Field(u"MonthLabel2", &F::MonthLabel2)
        .Field(u"MonthTheRadio", &F::MonthTheRadio)
        .Field(u"MonthNInstance", &F::MonthNInstance)
        .Field(u"MonthDayMask", &F::MonthDayMask)
        .Field(u"MonthLabel3", &F::MonthLabel3)
        .Field(u"MonthInt2", &F::MonthInt2)
        .Field(u"MonthLabel4", &F::MonthLabel4)
        .Field(u"MonthRegenRadio", &F::MonthRegenRadio)
        .Field(u"MonthInt3", &F::MonthInt3)
        .Field(u"MonthLabel5", &F::MonthLabel5)
        .Field(u"YearlyPage", &F::YearlyPage)
        .Field(u"YearEveryRadio", &F::YearEveryRadio)
        .Field(u"MonthOfYear1", &F::MonthOfYear1)
        .Field(u"Y_DayOfMonth", &F::Y_DayOfMonth)
        .Field(u"YearTheRadio", &F::YearTheRadio)
        .Field(u"YearNInstance", &F::YearNInstance)
        .Field(u"YearDayMask", &F::YearDayMask)
        .Field(u"YearLabel1", &F::YearLabel1)
        .Field(u"MonthOfYear2", &F::MonthOfYear2)
        .Field(u"YearRegenRadio", &F::YearRegenRadio)
        .Field(u"YearInt", &F::YearInt)
        .Field(u"YearLabel2", &F::YearLabel2)
        .Field(u"RangeBox", &F::RangeBox)
        .Field(u"StartLabel", &F::StartLabel)
        .Field(u"StartDate", &F::StartDate)
        .Field(u"NoEndRadio", &F::NoEndRadio)
        .Field(u"EndAfterRadio", &F::EndAfterRadio)
        .Field(u"EndAfterCount", &F::EndAfterCount)
        .Field(u"EndAfterLabel", &F::EndAfterLabel)
        .Field(u"EndByRadio", &F::EndByRadio)
        .Field(u"EndByDate", &F::EndByDate)
        .Field(u"RecurLbl", &F::RecurLbl)
        .Field(u"BitBtn3", &F::BitBtn3)
        .Field(u"OKBtn", &F::OKBtn)
        .Field(u"CancelBtn", &F::CancelBtn)
        .Method(u"FormCreate", &F::FormCreate)
        .Method(u"SomethingChanged", &F::SomethingChanged)
        .Method(u"BitBtn3Click", &F::BitBtn3Click)
        .Build();
    return Info;
}

// Fills the lists that InitializeDialogToPattern later selects from by index or by mask, so it has
// to run before it.
void TOrvRecurEditForm::FormCreate(TObject*)
{
    ++FUpdating;
    for (TOrvComboBox* masks : {MonthDayMask, YearDayMask}) {
        TOrvStrings* items = masks->Items();
        // Each entry carries its day mask as its object, which is what SetIntBox and GetIntBox
        // work with. This entry must stay first, because index 0 is the fallback for a mask that
        // is not in the list.
        items->AddObject(WideLoadResString(&SAnyDay), IDAsObject(MaskAnyDay));
        items->AddObject(WideLoadResString(&SWeekday), IDAsObject(MaskWeekday));
        items->AddObject(WideLoadResString(&SWeekendDay), IDAsObject(MaskWeekendDay));
        for (int day = 0; day < 7; ++day)
            items->AddObject(FormatSettings.LongDayNames[day], IDAsObject(1 << day));
    }
    // The order matters: the index plus 1 is the pattern's Instance, so "first" is 1 and "last" is
    // 5.
    for (TOrvComboBox* instances : {MonthNInstance, YearNInstance})
        for (const TResStringRec* name : {&SFirst, &SSecond, &SThird, &SFourth, &SLast})
            instances->Items()->Add(WideLoadResString(name));
    for (TOrvComboBox* months : {MonthOfYear1, MonthOfYear2})
        for (int month = 0; month < 12; ++month)
            months->Items()->Add(FormatSettings.LongMonthNames[month]);
    TOrvCheckBox* days[] = {Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday};
    for (int day = 0; day < 7; ++day)
        days[day]->SetCaption(FormatSettings.LongDayNames[day]);
    // Gives all the intervals a valid value, including those on pages that the loaded pattern does
    // not touch.
    for (TOrvEdit* interval : {DayInt1, DayInt2, WeekInt1, WeekInt2, MonthInt1, MonthInt2, MonthInt3, YearInt})
        SetInt(interval, 1);
    --FUpdating;
}

// First sets defaults derived from the anchor on the weekly, monthly and yearly pages, then
// overwrites those the pattern defines. A user who switches to another kind thus finds values that
// fit the date.
void TOrvRecurEditForm::InitializeDialogToPattern(bool IsTask, TOrvDate Anchor, const TRecurrencePattern& Pattern)
{
    ++FUpdating;
    FIsTask = IsTask;
    FAnchor = Anchor;
    StartDate->SetDate(Anchor);
    // The pattern stores a count but no end date. The dialog therefore opens with "no end" or "end
    // after"; "end by" is just another way to enter the count.
    SetInt(EndAfterCount, Pattern.Occurrences);
    (Pattern.NoEndDate ? NoEndRadio : EndAfterRadio)->SetChecked(true);

    const TOrvDate day = Anchor;
    TOrvCheckBox* days[] = {Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday};
    days[DayOfWeek(day) - 1]->SetChecked(true);
    SetInt(M_DayOfMonth, GetDay(day));
    SetInt(Y_DayOfMonth, GetDay(day));
    // Days 1 to 7 give index 0, "first"; day 15 gives 14 / 7 = 2, "third"; days 29 to 31 give 4,
    // "last".
    MonthNInstance->SetItemIndex((GetDay(day) - 1) / 7);
    YearNInstance->SetItemIndex((GetDay(day) - 1) / 7);
    SetIntBox(MonthDayMask, DayBit(day));
    SetIntBox(YearDayMask, DayBit(day));
    MonthOfYear1->SetItemIndex(GetMonth(day) - 1);
    MonthOfYear2->SetItemIndex(GetMonth(day) - 1);

    if (!IsTask) {
        for (TControl* regenerate : std::initializer_list<TControl*>{
                 DayRegenRadio, DayInt2, DayLabel2, WeekRegenRadio, WeekInt2, WeekLabel2, MonthRegenRadio, MonthInt3,
                 MonthLabel5, YearRegenRadio, YearInt, YearLabel2})
            regenerate->SetVisible(false);
    }
    // Appointments never regenerate, whatever the stored flag says.
    const bool regenerate = IsTask && Pattern.Regenerate;
    // A mask without an entry of its own, such as 6 for Monday and Tuesday, may leave the list
    // without a selection; the first entry is then taken, so that GetDlgPattern has a mask to
    // read.
    const auto selectMask = [](TOrvComboBox* Masks, Integer Mask) {
        SetIntBox(Masks, Mask);
        if (Masks->ItemIndex() < 0)
            Masks->SetItemIndex(0);
    };
    // Types 2 and 5 name a day of the month, types 3 and 6 a certain weekday within it. Any number
    // without a case, 4 for instance, is shown as a plain daily pattern.
    switch (Pattern.RecurrenceType) {
    case 0:
        DailyRadio->SetChecked(true);
        if (regenerate) {
            DayRegenRadio->SetChecked(true);
            SetInt(DayInt2, Pattern.Interval);
        } else if (Pattern.DayOfWeekMask == MaskWeekday) {
            // "Every weekday" has no type of its own: it is a daily pattern with the mask 62, and
            // GetDlgPattern writes it the same way.
            DayWeekdayRadio->SetChecked(true);
        } else {
            DayEveryRadio->SetChecked(true);
            SetInt(DayInt1, Pattern.Interval);
        }
        break;
    case 1:
        WeeklyRadio->SetChecked(true);
        if (regenerate) {
            WeekRegenRadio->SetChecked(true);
            SetInt(WeekInt2, Pattern.Interval);
        } else {
            WeekEveryRadio->SetChecked(true);
            SetInt(WeekInt1, Pattern.Interval);
            // Sets or clears all seven boxes, so the anchor's weekday checked above does not
            // survive unless the mask contains it.
            for (int bit = 0; bit < 7; ++bit)
                days[bit]->SetChecked(DayInMask(1 << bit, Pattern.DayOfWeekMask));
        }
        break;
    case 2:
        MonthlyRadio->SetChecked(true);
        if (regenerate) {
            MonthRegenRadio->SetChecked(true);
            SetInt(MonthInt3, Pattern.Interval);
        } else {
            MonthDayRadio->SetChecked(true);
            SetInt(M_DayOfMonth, Pattern.DayOfMonth);
            SetInt(MonthInt1, Pattern.Interval);
        }
        break;
    case 3:
        MonthlyRadio->SetChecked(true);
        MonthTheRadio->SetChecked(true);
        MonthNInstance->SetItemIndex(Pattern.Instance - 1);
        selectMask(MonthDayMask, Pattern.DayOfWeekMask);
        SetInt(MonthInt2, Pattern.Interval);
        break;
    case 5:
        YearlyRadio->SetChecked(true);
        if (regenerate) {
            YearRegenRadio->SetChecked(true);
            SetInt(YearInt, Pattern.Interval);
        } else {
            YearEveryRadio->SetChecked(true);
            MonthOfYear1->SetItemIndex(Pattern.MonthOfYear - 1);
            SetInt(Y_DayOfMonth, Pattern.DayOfMonth);
        }
        break;
    case 6:
        YearlyRadio->SetChecked(true);
        YearTheRadio->SetChecked(true);
        YearNInstance->SetItemIndex(Pattern.Instance - 1);
        selectMask(YearDayMask, Pattern.DayOfWeekMask);
        MonthOfYear2->SetItemIndex(Pattern.MonthOfYear - 1);
        break;
    default:
        DailyRadio->SetChecked(true);
        DayEveryRadio->SetChecked(true);
        break;
    }
    // Called directly because SomethingChanged does nothing while FUpdating is raised. The dates
    // come before the description, since they can move the start date that it names.
    ShowKindPage();
    UpdateStartEndDates();
    RecurLbl->SetCaption(GetRecurDescription(StartDay(), GetDlgPattern()));
    --FUpdating;
}

// Builds the pattern from the checked radio buttons and the controls that belong to them. Reading
// can also correct an edit's text, hence the raised FUpdating and the method not being const.
TRecurrencePattern TOrvRecurEditForm::GetDlgPattern()
{
    ++FUpdating;
    // Fields that the chosen kind does not use stay 0. The daily branch relies on this for its
    // type, which is 0.
    TRecurrencePattern pattern{};
    pattern.NoEndDate = NoEndRadio->Checked();
    // Read even when "no end" is checked, so the pattern keeps a count of at least 1.
    pattern.Occurrences = ReadPositive(EndAfterCount);
    pattern.Regenerate = false;
    // A regenerating pattern needs only type, interval and flag; its day and month fields stay 0.
    const auto regenerate = [&pattern](Integer Type, TOrvEdit* Interval) {
        pattern.RecurrenceType = Type;
        pattern.Interval = ReadPositive(Interval);
        pattern.Regenerate = true;
    };
    if (DailyRadio->Checked()) {
        if (DayRegenRadio->Checked()) {
            regenerate(0, DayInt2);
        } else if (DayWeekdayRadio->Checked()) {
            pattern.Interval = 1;
            pattern.DayOfWeekMask = MaskWeekday;
        } else {
            pattern.Interval = ReadPositive(DayInt1);
        }
    } else if (WeeklyRadio->Checked()) {
        pattern.RecurrenceType = 1;
        if (WeekRegenRadio->Checked()) {
            regenerate(1, WeekInt2);
        } else {
            pattern.Interval = ReadPositive(WeekInt1);
            const TOrvCheckBox* days[] = {Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday};
            // Adds one bit per checked box, so Sunday and Wednesday give 1 + 8 = 9. With no box
            // checked the mask is 0.
            for (int bit = 0; bit < 7; ++bit)
                if (days[bit]->Checked())
                    pattern.DayOfWeekMask += 1 << bit;
        }
    } else if (MonthlyRadio->Checked()) {
        if (MonthRegenRadio->Checked()) {
            regenerate(2, MonthInt3);
        } else if (MonthTheRadio->Checked()) {
            pattern.RecurrenceType = 3;
            pattern.Interval = ReadPositive(MonthInt2);
            // List indexes start at 0 and the pattern's values at 1; InitializeDialogToPattern
            // subtracts the 1 again.
            pattern.Instance = MonthNInstance->ItemIndex() + 1;
            pattern.DayOfWeekMask = GetIntBox(MonthDayMask);
        } else {
            pattern.RecurrenceType = 2;
            pattern.Interval = ReadPositive(MonthInt1);
            pattern.DayOfMonth = ReadDayOfMonth(M_DayOfMonth);
        }
    } else if (YearlyRadio->Checked()) {
        if (YearRegenRadio->Checked()) {
            regenerate(5, YearInt);
        } else if (YearTheRadio->Checked()) {
            pattern.RecurrenceType = 6;
            pattern.Instance = YearNInstance->ItemIndex() + 1;
            pattern.DayOfWeekMask = GetIntBox(YearDayMask);
            pattern.MonthOfYear = MonthOfYear2->ItemIndex() + 1;
        } else {
            pattern.RecurrenceType = 5;
            pattern.DayOfMonth = ReadDayOfMonth(Y_DayOfMonth);
            pattern.MonthOfYear = MonthOfYear1->ItemIndex() + 1;
        }
    }
    --FUpdating;
    return pattern;
}

TOrvDate TOrvRecurEditForm::StartDay() const
{
    return GetOrvDate(StartDate->Date());
}

// Shows the page of the checked kind and hides the others. The radio buttons hold the state; the
// pages merely follow them.
void TOrvRecurEditForm::ShowKindPage()
{
    DailyPage->SetVisible(DailyRadio->Checked());
    WeeklyPage->SetVisible(WeeklyRadio->Checked());
    MonthlyPage->SetVisible(MonthlyRadio->Checked());
    YearlyPage->SetVisible(YearlyRadio->Checked());
}

// Finds the option that a control belongs to, so that editing a value also selects its option:
// ticking Friday returns WeekEveryRadio. Radio buttons and StartDate are not in the table and
// return null, which leaves the selection alone. A new input control needs an entry here.
TOrvRadioButton* TOrvRecurEditForm::RadioForControl(TObject* Sender) const
{
    const struct {
        const TObject* Control;
        TOrvRadioButton* Radio;
    } map[] = {
        {DayInt1, DayEveryRadio},       {DayInt2, DayRegenRadio},         {WeekInt1, WeekEveryRadio},
        {Sunday, WeekEveryRadio},       {Monday, WeekEveryRadio},         {Tuesday, WeekEveryRadio},
        {Wednesday, WeekEveryRadio},    {Thursday, WeekEveryRadio},       {Friday, WeekEveryRadio},
        {Saturday, WeekEveryRadio},     {WeekInt2, WeekRegenRadio},       {M_DayOfMonth, MonthDayRadio},
        {MonthInt1, MonthDayRadio},     {MonthNInstance, MonthTheRadio},  {MonthDayMask, MonthTheRadio},
        {MonthInt2, MonthTheRadio},     {MonthInt3, MonthRegenRadio},     {MonthOfYear1, YearEveryRadio},
        {Y_DayOfMonth, YearEveryRadio}, {YearNInstance, YearTheRadio},    {YearDayMask, YearTheRadio},
        {MonthOfYear2, YearTheRadio},   {YearInt, YearRegenRadio},        {EndAfterCount, EndAfterRadio},
        {EndByDate, EndByRadio},
    };
    for (const auto& entry : map)
        if (entry.Control == Sender)
            return entry.Radio;
    return nullptr;
}

void TOrvRecurEditForm::SomethingChanged(TObject* Sender)
{
    // The steps below set controls themselves; without this test their change events would lead
    // back into this method.
    if (FUpdating > 0)
        return;
    ++FUpdating;
    ShowKindPage();
    // Only a start date entered by the user moves the anchor, not a calculated one. With the
    // anchor on Wednesday 15 May 2024, a weekly Monday pattern shows 13 May, and going back to a
    // daily pattern shows 15 May again instead of drifting.
    if (Sender == StartDate)
        FAnchor = StartDay();
    // Must come before the dates are updated, because GetDlgPattern reads only the values of the
    // option that is checked.
    if (TOrvRadioButton* radio = RadioForControl(Sender))
        radio->SetChecked(true);
    UpdateStartEndDates();
    // Reads the pattern anew, since UpdateStartEndDates may just have changed the number of
    // occurrences.
    RecurLbl->SetCaption(GetRecurDescription(StartDay(), GetDlgPattern()));
    --FUpdating;
}

// Recalculates the start from the anchor and then whichever end value the user did not enter. It
// can raise FUpdating again although its callers already hold it, because the counter nests.
void TOrvRecurEditForm::UpdateStartEndDates()
{
    ++FUpdating;
    const TRecurrencePattern pattern = GetDlgPattern();
    const TOrvDate start = RecurStartDate(FAnchor, pattern);
    StartDate->SetDate(start);
    // With "end by" checked the date is the input and the count follows from it. Otherwise the
    // count is the input and the date follows, even when "no end" is checked.
    if (EndByRadio->Checked())
        SetInt(EndAfterCount, RecurOccurrencesUntil(start, GetOrvDate(EndByDate->Date()), pattern));
    else
        EndByDate->SetDate(RecurEndDate(start, pattern, pattern.Occurrences));
    --FUpdating;
}

// Closes the dialog with the same result as OK, so FRemoved is what tells EditRecurrence the two
// apart.
void TOrvRecurEditForm::BitBtn3Click(TObject*)
{
    FRemoved = true;
    SetModalResult(mrOk);
}

// Date and Pattern are both input and output. They change only when the result is reConfirmed;
// after a cancel or a removal the caller's values are as before.
TRecurEditResult EditRecurrence(bool IsTask, TOrvDate& Date, TRecurrencePattern& Pattern)
{
    TOrvRecurEditForm form(nullptr);
    form.InitializeDialogToPattern(IsTask, Date, Pattern);
    if (form.ShowModal() != mrOk)
        return reCancelled;
    // Has to be tested before the values are read back, as a removal also arrives here with mrOk.
    if (form.Removed())
        return reRemoved;
    Pattern = form.GetDlgPattern();
    // This is the calculated start shown in the dialog, so it can differ from the date passed in
    // even if the user never touched it.
    Date = form.StartDay();
    return reConfirmed;
}
