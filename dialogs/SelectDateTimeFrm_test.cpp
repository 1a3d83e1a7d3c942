#include "SelectDateTimeFrm.h"

#include "Clock.h"
#include "DateUtils.h"
#include "FormTestSupport.h"
#include "OpenForms.h"
#include "OrvCommonControls.h"
#include "OrvStdCtrls.h"
#include "QueuedCalls.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TDateTime At(int Hour, int Minute) { return (Hour * 60 + Minute) / 1440.0; }

// Shows the picker over Value and Never, lets Act work on it as the user
// would, and answers what GetDateTime answered.
bool Pick(TDateTime& Value, bool& Never, std::function<void(TSelectDateTimeForm*)> Act)
{
    QueueCall([Act] {
        auto* Form = FindOpenForm<TSelectDateTimeForm>();
        ASSERT_NE(Form, nullptr);
        Act(Form);
        if (Form->ModalResult() == mrNone)
            Form->SetModalResult(mrCancel);
    });
    return GetDateTime(Value, Never);
}

} // namespace

TEST(SelectDateTimeFormTest, QuickButtonsMoveOnToTheNextDayPastMidnight)
{
    const TDateTime Day = EncodeDate(2026, 3, 14);
    const struct {
        TDateTime Now;
        int Minutes;
        TDateTime Day, Time;
    } Cases[] = {
        {Day + At(10, 0), 15, Day, At(10, 15)},
        {Day + At(23, 30), 60, Day + 1, At(0, 30)},
        {Day + At(23, 50), 15, Day + 1, At(0, 5)},
        {Day + At(12, 0), 30, Day, At(12, 30)},
    };
    for (const auto& Case : Cases) {
        const TQuickDateTime Got = QuickDateTime(Case.Now, Case.Minutes);
        EXPECT_EQ(Got.Day, Case.Day) << Case.Minutes;
        EXPECT_NEAR(Got.TimeOfDay, Case.Time, 1e-9) << Case.Minutes;
    }
}

TEST(SelectDateTimeFormTest, OpensOnTheValueAndAnswersTheChoice)
{
    const TDateTime Today = EncodeDate(2026, 3, 14);
    TFixedClock Clock(Today + At(23, 30));

    // Midnight exactly: no time; OK without ticking it gives the date alone.
    TDateTime Value = Today + 3;
    bool Never = false;
    EXPECT_TRUE(Pick(Value, Never, [&](TSelectDateTimeForm* Form) {
        EXPECT_FALSE(Form->EnableTime->Checked());
        EXPECT_FALSE(Form->DateTimePicker1->Enabled());
        EXPECT_NEAR(Form->DateTimePicker1->DateTime() - std::floor(Form->DateTimePicker1->DateTime()), At(23, 30), 1e-6)
            << "the current time waits in the picker";
        EXPECT_EQ(Form->MonthCalendar1->Date(), Today + 3);
        ShowAndSaveTestArtifact(*Form, "SelectDateTimeForm");
        Form->OKBtn->Click();
    }));
    EXPECT_EQ(Value, Today + 3);
    EXPECT_FALSE(Never);

    // "in an hour" at 23:30 is 00:30 of the next day.
    EXPECT_TRUE(Pick(Value, Never, [](TSelectDateTimeForm* Form) {
        Form->HourBtn->Click();
        EXPECT_TRUE(Form->EnableTime->Checked());
        Form->OKBtn->Click();
    }));
    EXPECT_NEAR(Value, Today + 1 + At(0, 30), 1e-6);

    // A value with a time shows it; Never hides the date; Cancel changes nothing.
    Value = Today + At(9, 45);
    EXPECT_FALSE(Pick(Value, Never, [](TSelectDateTimeForm* Form) {
        EXPECT_TRUE(Form->EnableTime->Checked());
        Form->NeverBox->SetChecked(true);
        Form->NeverBoxClick(Form->NeverBox);
        EXPECT_FALSE(Form->MonthCalendar1->Visible());
        EXPECT_FALSE(Form->HourBtn->Visible());
        Form->CancelBtn->Click();
    }));
    EXPECT_EQ(Value, Today + At(9, 45));
    EXPECT_FALSE(Never);

    // A date of 0 opens on today.
    Value = 0;
    EXPECT_TRUE(Pick(Value, Never, [](TSelectDateTimeForm* Form) {
        Form->NeverBox->SetChecked(true);
        Form->OKBtn->Click();
    }));
    EXPECT_EQ(Value, Today);
    EXPECT_TRUE(Never);
}
