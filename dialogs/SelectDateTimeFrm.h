// The picker for a date with an optional time of day, or "Never": the
// contacts window asks it for a contact's next-ask date.
#pragma once

#include "OrvVynForms.h"

class TOrvButton;
class TOrvCheckBox;
class TOrvDateTimePicker;
class TOrvMonthCalendar;

// What a quick button shows: the day and the time of day Minutes from Now,
// the day moving on past midnight.
struct TQuickDateTime {
    TDateTime Day = 0;
    TDateTime TimeOfDay = 0;
};
TQuickDateTime QuickDateTime(TDateTime Now, int Minutes);

class TSelectDateTimeForm : public TOrvVynForm {
public:
    explicit TSelectDateTimeForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Shows Value (a date part 0: today; a time part 0: no time) and Never.
    void ShowValue(TDateTime Value, bool Never);
    // The date shown, with the time of day when the time is enabled.
    TDateTime ChosenValue() const;
    bool ChosenNever() const;

    void EnableTimeClick(TObject* Sender);
    void NeverBoxClick(TObject* Sender);
    void QuickButtonClick(TObject* Sender);

    TOrvMonthCalendar* MonthCalendar1 = nullptr;
    TOrvDateTimePicker* DateTimePicker1 = nullptr;
    TOrvCheckBox* EnableTime = nullptr;
    TOrvCheckBox* NeverBox = nullptr;
    TOrvButton* FifteenMinBtn = nullptr;
    TOrvButton* HalfHourBtn = nullptr;
    TOrvButton* HourBtn = nullptr;
    TOrvButton* OKBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;
};

// Asks for a date and time; true on OK with Value and Never set, false on
// Cancel with both as they were.
bool GetDateTime(TDateTime& Value, bool& Never);
