/*
 * Checks the recurrence dialog in two ways: the fixture drives an unshown form by setting controls
 * and reporting the change, and the last test runs the modal dialog through EditRecurrence. A
 * pattern and an anchor date go in, and the expected results are read from the edits, from
 * StartDay and from GetDlgPattern. Patterns are given as positional MakePattern arguments, and
 * dates are fixed days of May 2024, so expected weekdays can be worked out by hand.
 */
#include "OrvRecurEditFrm.h"

#include "DateUtils.h"
#include "OpenForms.h"
#include "OrvMiscUtils.h"
#include "QueuedCalls.h"
#include "TaskTestDatabase.h"

#include <gtest/gtest.h>

namespace {

TOrvDate Day(Word Year, Word Month, Word DayOfMonth)
{
    return static_cast<TOrvDate>(EncodeDate(Year, Month, DayOfMonth));
}

// Every week on the days in Mask, ending after 10 occurrences. The mask has one bit per weekday
// from Sunday = 1, so Monday is 2, Wednesday 8 and Friday 32.
TRecurrencePattern Weekly(Integer Mask)
{
    return MakePattern(1, 1, Mask, 0, 0, 0, false, false, 10);
}

class RecurEditFormTest : public ::testing::Test {
protected:
    // FormCreate has to run before a test initializes the dialog, so the fixture calls it for each
    // new form.
    RecurEditFormTest() { FForm.FormCreate(&FForm); }
    // The user's change of a control, as its event reports it.
    void Change(TControl* Control) { FForm.SomethingChanged(Control); }

    TOrvRecurEditForm FForm{nullptr};
};

TEST_F(RecurEditFormTest, TheAnchorPresetsEveryPageAndThePatternItsOwn)
{
    // Wednesday 15 May 2024.
    FForm.InitializeDialogToPattern(true, Day(2024, 5, 15), MakePattern(2, 2, 0, 0, 20, 0, false, true, 0));
    EXPECT_TRUE(FForm.Wednesday->Checked());
    EXPECT_FALSE(FForm.Monday->Checked());
    // The 15th is the third Wednesday because days 15 to 21 hold the third of each weekday.
    EXPECT_EQ(FForm.MonthNInstance->Text(), u"third");
    EXPECT_EQ(FForm.MonthDayMask->Text(), u"Wednesday");
    EXPECT_EQ(FForm.YearDayMask->Text(), u"Wednesday");
    EXPECT_EQ(FForm.MonthOfYear2->Text(), u"May");
    EXPECT_EQ(FForm.Y_DayOfMonth->Text(), u"15");
    // The monthly pattern's own values.
    EXPECT_TRUE(FForm.MonthlyRadio->Checked());
    EXPECT_TRUE(FForm.MonthlyPage->Visible());
    EXPECT_FALSE(FForm.DailyPage->Visible());
    EXPECT_TRUE(FForm.MonthDayRadio->Checked());
    EXPECT_EQ(FForm.M_DayOfMonth->Text(), u"20");
    EXPECT_EQ(FForm.MonthInt1->Text(), u"2");
    EXPECT_TRUE(FForm.NoEndRadio->Checked());
    // The pattern went in with 0 occurrences and comes back with 1; the other values survive the
    // round trip.
    EXPECT_EQ(FForm.GetDlgPattern(), MakePattern(2, 2, 0, 0, 20, 0, false, true, 1));
    EXPECT_FALSE(FForm.RecurLbl->Caption().empty());
}

TEST_F(RecurEditFormTest, EveryWeekdayFromASaturdayStartsTheFridayBefore)
{
    // 18 May 2024 is a Saturday, which an every-weekday pattern cannot produce, so the start moves
    // back to the latest day that fits.
    FForm.InitializeDialogToPattern(true, Day(2024, 5, 18), GetDefaultPattern());
    FForm.DayWeekdayRadio->SetChecked(true);
    Change(FForm.DayWeekdayRadio);
    EXPECT_EQ(FForm.StartDay(), Day(2024, 5, 17));
    // Monday to Friday: 2 + 4 + 8 + 16 + 32.
    EXPECT_EQ(FForm.GetDlgPattern().DayOfWeekMask, 62);
}

TEST_F(RecurEditFormTest, TheEndFieldsFollowEachOther)
{
    // Weekly on Monday from Monday 6 May 2024.
    FForm.InitializeDialogToPattern(true, Day(2024, 5, 6), Weekly(2));
    // The first occurrence counts, so the tenth is 9 weeks, or 63 days, after 6 May.
    EXPECT_EQ(GetOrvDate(FForm.EndByDate->Date()), Day(2024, 7, 8)); // 10 occurrences
    const struct {
        TOrvDate EndBy;
        // Occurrences fall on 6, 13, 20 and 27 May. An end on the 27th includes it and gives 4,
        // one day earlier gives 3, and an end before the start still gives 1.
        const char16_t* Count;
    } cases[] = {{Day(2024, 5, 27), u"4"}, {Day(2024, 5, 26), u"3"}, {Day(2024, 5, 1), u"1"}};
    for (const auto& c : cases) {
        FForm.EndByDate->SetDate(c.EndBy);
        Change(FForm.EndByDate);
        EXPECT_TRUE(FForm.EndByRadio->Checked());
        EXPECT_EQ(FForm.EndAfterCount->Text(), c.Count);
    }
}

TEST_F(RecurEditFormTest, NumbersOutOfRangeAreSetRight)
{
    FForm.InitializeDialogToPattern(true, Day(2024, 5, 15), GetDefaultPattern());
    // Each edit is typed into on the page of its kind.
    const struct {
        TOrvRadioButton* Kind;
        TOrvEdit* Edit;
        const char16_t* Typed;
        // Zero and unreadable text become 1, numbers beyond the range go to its nearer end, and a
        // valid 3 stays. The emptied YearInt is left empty.
        const char16_t* Shown;
    } cases[] = {{FForm.DailyRadio, FForm.DayInt1, u"0", u"1"},
                 {FForm.WeeklyRadio, FForm.WeekInt1, u"many", u"1"},
                 {FForm.MonthlyRadio, FForm.MonthInt1, u"3", u"3"},
                 {FForm.MonthlyRadio, FForm.M_DayOfMonth, u"40", u"31"},
                 {FForm.YearlyRadio, FForm.Y_DayOfMonth, u"-2", u"1"},
                 {FForm.YearlyRadio, FForm.YearInt, u"", u""}};
    // The cases share one form and run in order, which the check after the loop relies on.
    for (const auto& c : cases) {
        c.Kind->SetChecked(true);
        c.Edit->SetText(c.Typed);
        Change(c.Edit);
        EXPECT_EQ(c.Edit->Text(), c.Shown) << Utf16ToUtf8(c.Edit->Name());
    }
    // The last change chose the yearly regenerate row.
    EXPECT_TRUE(FForm.YearRegenRadio->Checked());
}

TEST_F(RecurEditFormTest, AnAppointmentNeverRegenerates)
{
    // The pattern asks for regeneration every 2 weeks. For an appointment the interval has to move
    // to the plain weekly row instead of being lost with the hidden one.
    FForm.InitializeDialogToPattern(false, Day(2024, 5, 15), MakePattern(1, 2, 8, 0, 0, 0, true, true, 0));
    for (TControl* row : std::initializer_list<TControl*>{FForm.DayRegenRadio, FForm.WeekRegenRadio,
                                                          FForm.MonthRegenRadio, FForm.YearRegenRadio})
        EXPECT_FALSE(row->Visible());
    EXPECT_TRUE(FForm.WeekEveryRadio->Checked());
    EXPECT_EQ(FForm.WeekInt1->Text(), u"2");
    EXPECT_FALSE(FForm.GetDlgPattern().Regenerate);
}

TEST(EditRecurrenceTest, OkWritesBackCancelAndRemoveDoNot)
{
    TOrvDate date = Day(2024, 5, 15);
    TRecurrencePattern pattern = GetDefaultPattern();
    // The action must be registered before EditRecurrence is called, since that call does not
    // return until the dialog closes.
    WhenShown<TOrvRecurEditForm>([](TOrvRecurEditForm* form) {
        EXPECT_EQ(form->Caption(), u"Task Recurrence");
        form->WeeklyRadio->SetChecked(true);
        form->Friday->SetChecked(true);
        form->SomethingChanged(form->Friday);
        ScreenshotForm(form, "RecurEditForm");
        form->OKBtn->Click();
    });
    EXPECT_EQ(EditRecurrence(true, date, pattern), reConfirmed);
    EXPECT_EQ(pattern.RecurrenceType, 1);
    // Wednesday was preset from the start date, 15 May, and the test added Friday.
    EXPECT_EQ(pattern.DayOfWeekMask, 8 + 32);
    EXPECT_EQ(date, Day(2024, 5, 15));

    WhenShown<TOrvRecurEditForm>([](TOrvRecurEditForm* form) {
        // The dialog is changed before it is cancelled, so a pattern that is still weekly proves
        // the edit was dropped.
        form->MonthlyRadio->SetChecked(true);
        form->CancelBtn->Click();
    });
    EXPECT_EQ(EditRecurrence(true, date, pattern), reCancelled);
    EXPECT_EQ(pattern.RecurrenceType, 1);

    WhenShown<TOrvRecurEditForm>([](TOrvRecurEditForm* form) { form->BitBtn3->Click(); });
    EXPECT_EQ(EditRecurrence(true, date, pattern), reRemoved);
    EXPECT_EQ(pattern.RecurrenceType, 1);
}

} // namespace
