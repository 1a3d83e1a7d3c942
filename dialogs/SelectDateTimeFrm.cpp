/*
 * Asks for a date with an optional time of day, or for "Never". GetDateTime loads the form through
 * ShowValue, runs it modally and reads ChosenValue and ChosenNever back on mrOk. Dates and times
 * travel as one TDateTime, whole days plus a fraction for the time, which DayOf and TimeOf take
 * apart. The quick buttons fill the same controls from the current time plus the minutes in their
 * tags, so the result is read in one way however it was entered.
 */
#include "SelectDateTimeFrm.h"

#include "ClassRegistry.h"
#include "Clock.h"
#include "OrvCommonControls.h"
#include "OrvStdCtrls.h"

#include <cmath>

namespace {
constexpr int MinutesPerDay = 24 * 60;

// For 45000.75 DayOf gives 45000 and TimeOf gives 0.75, which is 18:00.
TDateTime DayOf(TDateTime Value) { return std::floor(Value); }
TDateTime TimeOf(TDateTime Value) { return Value - std::floor(Value); }
} // namespace

TQuickDateTime QuickDateTime(TDateTime Now, int Minutes)
{
    // Whole minutes, so that 23:30 and an hour are exactly 00:30.
    const double NowMinutes = std::round(Now * MinutesPerDay);
    const double Later = NowMinutes + Minutes;
    const double Day = std::floor(Later / MinutesPerDay);
    return {Day, (Later - Day * MinutesPerDay) / MinutesPerDay};
}

TSelectDateTimeForm::TSelectDateTimeForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    static const bool Registered =
        (RegisterOrvStdControlClasses(), RegisterOrvCommonControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    // The minutes QuickButtonClick adds. They are set after ConstructBaseClassForm, as the button
    // pointers are null until the form is built.
    FifteenMinBtn->SetTag(15);
    HalfHourBtn->SetTag(30);
    HourBtn->SetTag(60);
}

const TClassInfo& TSelectDateTimeForm::StaticClassInfo()
{
    using F = TSelectDateTimeForm;
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TSelectDateTimeForm", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"MonthCalendar1", &F::MonthCalendar1)
                                       .Field(u"DateTimePicker1", &F::DateTimePicker1)
                                       .Field(u"EnableTime", &F::EnableTime)
                                       .Field(u"NeverBox", &F::NeverBox)
                                       .Field(u"FifteenMinBtn", &F::FifteenMinBtn)
                                       .Field(u"HalfHourBtn", &F::HalfHourBtn)
                                       .Field(u"HourBtn", &F::HourBtn)
                                       .Field(u"OKBtn", &F::OKBtn)
                                       .Field(u"CancelBtn", &F::CancelBtn)
                                       .Method(u"EnableTimeClick", &F::EnableTimeClick)
                                       .Method(u"NeverBoxClick", &F::NeverBoxClick)
                                       .Method(u"QuickButtonClick", &F::QuickButtonClick)
                                       .Build();
    return Info;
}

void TSelectDateTimeForm::ShowValue(TDateTime Value, bool Never)
{
    MonthCalendar1->SetDate(DayOf(Value) == 0 ? DayOf(Date()) : DayOf(Value));
    // A time of exactly midnight has the fraction 0 and so counts as no time.
    const bool HasTime = TimeOf(Value) != 0;
    // Without a time the picker is preset to the current one, which is what the user sees on
    // ticking the box.
    DateTimePicker1->SetDateTime(HasTime ? TimeOf(Value) : TimeOf(Now()));
    EnableTime->SetChecked(HasTime);
    NeverBox->SetChecked(Never);
    // Both handlers are called directly, so enabling and visibility match the boxes without
    // relying on SetChecked to run them.
    EnableTimeClick(EnableTime);
    NeverBoxClick(NeverBox);
}

TDateTime TSelectDateTimeForm::ChosenValue() const
{
    TDateTime Value = MonthCalendar1->Date();
    // Just the picker's time of day is added, so a date part in it cannot shift the day. With the
    // box unticked the result is the calendar's date alone.
    if (EnableTime->Checked())
        Value += TimeOf(DateTimePicker1->DateTime());
    return Value;
}

bool TSelectDateTimeForm::ChosenNever() const { return NeverBox->Checked(); }

void TSelectDateTimeForm::EnableTimeClick(TObject*) { DateTimePicker1->SetEnabled(EnableTime->Checked()); }

void TSelectDateTimeForm::NeverBoxClick(TObject*)
{
    // Hiding the controls does not clear them: ChosenValue still reads the date behind "Never",
    // and unticking the box brings the same entries back.
    const bool Shown = !NeverBox->Checked();
    for (TControl* Control : std::initializer_list<TControl*>{MonthCalendar1, FifteenMinBtn, HalfHourBtn, HourBtn,
                                                              EnableTime, DateTimePicker1})
        Control->SetVisible(Shown);
}

void TSelectDateTimeForm::QuickButtonClick(TObject* Sender)
{
    // Sender must be a button with its minutes in Tag: HalfHourBtn at 23:45 gives the next day and
    // 00:15.
    const TQuickDateTime Later = QuickDateTime(Now(), static_cast<int>(static_cast<TComponent*>(Sender)->Tag()));
    MonthCalendar1->SetDate(Later.Day);
    EnableTime->SetChecked(true);
    EnableTimeClick(EnableTime);
    DateTimePicker1->SetDateTime(Later.TimeOfDay);
}

bool GetDateTime(TDateTime& Value, bool& Never)
{
    TSelectDateTimeForm Form(nullptr);
    Form.ShowValue(Value, Never);
    if (Form.ShowModal() != mrOk)
        return false;
    Value = Form.ChosenValue();
    Never = Form.ChosenNever();
    return true;
}
