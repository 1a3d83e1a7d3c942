// The native month calendar: what the user selects with the keyboard.
#include "DateTimePickers.h"

#include "Forms.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Puts calendars and pickers on a form, shows it and inspects the Qt widget behind Handle, which
// must be the widget's own pointer for the casts to hold. Here the keys go to the calendar's day
// view, and each step starts from the range the last one left: Right with shift moves the end from
// 45000 to 45001 and then 45002, and Right alone leaves the single day 45003.
TEST(QtComCtrls, ARangeCalendarExtendsItsRangeWithShiftAndRestartsWithoutIt)
{
    TForm Form(nullptr);
    auto* Calendar = new TMonthCalendar(&Form);
    Calendar->SetParent(&Form);
    Calendar->SetMultiSelect(true);
    Calendar->SetDate(45000); // 15 March 2023
    Form.Show();
    auto* Native = reinterpret_cast<QCalendarWidget*>(Calendar->Handle());
    auto* Days = Native->findChild<QAbstractItemView*>();
    ASSERT_NE(Days, nullptr);
    int Clicks = 0;
    Calendar->OnClick = [&](TObject*) { ++Clicks; };

    const struct {
        Qt::KeyboardModifiers Modifiers;
        double From, To;
    } Steps[] = {
        {Qt::ShiftModifier, 45000, 45001},
        {Qt::ShiftModifier, 45000, 45002},
        {Qt::NoModifier, 45003, 45003},
    };
    for (const auto& Step : Steps) {
        QTest::keyClick(Days, Qt::Key_Right, Step.Modifiers);
        EXPECT_EQ(Calendar->Date(), Step.From);
        EXPECT_EQ(Calendar->EndDate(), Step.To);
    }
    // One OnClick for each key press, whether it extends the range or restarts it.
    EXPECT_EQ(Clicks, 3);
}

TEST(QtComCtrls, ATimePickerShowsTheTimeOfDayInTheUsersClock)
{
    TForm Form(nullptr);
    auto* Picker = new TDateTimePicker(&Form);
    Picker->SetParent(&Form);
    Picker->SetKind(dtkTime);
    Picker->SetDateTime(23.5 / 24); // 23:30, no day
    Form.Show();
    auto* Edit = reinterpret_cast<QWidget*>(Picker->Handle())->findChild<QDateTimeEdit*>();
    ASSERT_NE(Edit, nullptr);
    EXPECT_EQ(Edit->text(), QStringLiteral("11:30:00 PM"));
}

TEST(QtComCtrls, CalendarWeeksStartOnTheFirstDayOfTheUsersLocale)
{
    const char* Before = std::getenv("LANG");
    // Copied, since setenv may invalidate the pointer getenv returned. Before is later only
    // compared with null, which tells an unset LANG from an empty one.
    const std::string Kept = Before != nullptr ? Before : "";
    const struct {
        const char* Lang;
        Qt::DayOfWeek First;
    } Cases[] = {{"en_US.UTF-8", Qt::Sunday}, {"de_DE.UTF-8", Qt::Monday}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Lang);
        // Set before the controls are made, because they read the locale's first day when their
        // widgets are constructed.
        setenv("LANG", Case.Lang, 1);
        TForm Form(nullptr);
        auto* Calendar = new TMonthCalendar(&Form);
        Calendar->SetParent(&Form);
        auto* Picker = new TDateTimePicker(&Form);
        Picker->SetParent(&Form);
        Form.Show();
        EXPECT_EQ(reinterpret_cast<QCalendarWidget*>(Calendar->Handle())->firstDayOfWeek(), Case.First);
        auto* Edit = reinterpret_cast<QWidget*>(Picker->Handle())->findChild<QDateTimeEdit*>();
        ASSERT_NE(Edit, nullptr);
        EXPECT_EQ(Edit->calendarWidget()->firstDayOfWeek(), Case.First) << "the drop-down's month";
    }
    if (Before != nullptr)
        setenv("LANG", Kept.c_str(), 1);
    else
        unsetenv("LANG");
}
