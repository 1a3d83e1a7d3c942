/*
 * Checks the meeting view on two levels: the free layout functions with plain numbers, and the
 * whole view on a form over a task database. The view tests add their tasks first, then show the
 * form and connect the contact table, and read positions back from the grid and memos. A last test
 * covers the calendar control's change event.
 */
#include "MeetingView.h"

#include "CoolCalendar.h"
#include "DateTimePickers.h"
#include "Messages.h"
#include "TaskTestDatabase.h"

#include <gtest/gtest.h>

namespace {

// A time as a fraction of a day: 9:30 is 570 / 1440.
double At(int Hour, int Minute)
{
    return (Hour * 60 + Minute) / 1440.0;
}

// At hour height 16 an hour takes 17 pixels with its grid line, so 9:00 is at 153 and a full day
// is 24 * 17 = 408 high. Lefts step by 101, the day width and its line.
TEST(MeetingLayoutTest, MemosStandAtTheirTimeAndLength)
{
    const struct {
        int DayOffset;
        double Time;
        int Length;
        TRect Expected;
    } cases[] = {
        {0, At(9, 0), 30, Bounds(44, 153, 100, 13)},   // 8.5 pixels raised to 13
        {1, At(9, 0), 120, Bounds(145, 153, 100, 34)},
        {2, 0, 1440, Bounds(246, 0, 100, 408)},        // all day: the whole column
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApptMemoBounds(43, 100, 16, c.DayOffset, c.Time, c.Length), c.Expected);
    EXPECT_EQ(MeetingDayWidth(346, 43, 3), 100);
}

// The rows on both sides of noon and the two ends of the day are where the 12-hour form can go
// wrong.
TEST(MeetingLayoutTest, HoursReadInTwelveHourForm)
{
    const struct {
        int Row;
        const char16_t* Hour;
        const char16_t* Suffix;
    } cases[] = {{0, u"12", u" AM"}, {1, u"1", u" AM"}, {11, u"11", u" AM"}, {12, u"12", u" PM"}, {23, u"11", u" PM"}};
    for (const auto& c : cases) {
        WideString hour, suffix;
        HourCaption(c.Row, hour, suffix);
        EXPECT_EQ(hour, c.Hour);
        EXPECT_EQ(suffix, c.Suffix);
    }
}

// The exact quarters show the tie rule: 10:15 is step 20.5 and goes down to 20, 10:45 is 21.5 and
// goes up to 22, and 11:15 is 22.5 and goes down to 22. At 23:50 the result is 1.0, not 0.
TEST(MeetingLayoutTest, ClickedTimesSnapToTheNearestHalfHour)
{
    const struct {
        double Clicked, Snapped;
    } cases[] = {{At(10, 14), At(10, 0)}, {At(10, 16), At(10, 30)}, {At(10, 15), At(10, 0)},
                 {At(10, 45), At(11, 0)}, {At(11, 15), At(11, 0)},  {At(23, 50), At(24, 0)}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(SnapToHalfHour(c.Clicked), c.Snapped);
}

// 23:30 plus an hour ends at about 1.02 days, so the end line carries the next day's date; the
// 9:00 case stays below 1 and shows the time alone.
TEST(MeetingLayoutTest, AMemoPastMidnightEndsOnTheNextDay)
{
    TTaskInfo info;
    info.TaskDesc = u"Late visit";
    info.FileAs = u"Miller, Ann";
    info.WhenDate = static_cast<TOrvDate>(EncodeDate(2024, 5, 20));
    info.WhenTime = At(23, 30);
    info.ApptLength = 60;
    EXPECT_EQ(ApptMemoText(info), u"Late visit\r\nMiller, Ann\r\nStarts at 11:30:00 PM\r\nEnds at 5/21/2024 12:30:00 AM");
    info.WhenTime = At(9, 0);
    EXPECT_EQ(ApptMemoText(info), u"Late visit\r\nMiller, Ann\r\nStarts at 9:00:00 AM\r\nEnds at 10:00:00 AM");
}

// Shows the seven days from 20 May 2024. No contact table is set here, so each test adds its tasks
// before connecting it.
class MeetingViewTest : public TaskDatabaseTest {
protected:
    MeetingViewTest()
    {
        FForm.SetBounds(0, 0, 700, 250);
        FView = new TMeetingView(&FForm);
        FView->SetParent(&FForm);
        FView->SetAlign(alClient);
        FView->SetFirstDate(Day(2024, 5, 20));
        FView->SetNumDays(7);
    }
    // Lands 5 pixels in from the column's edge, clear of the grid line.
    int DayX(int Offset) const
    {
        return FView->Grid()->ColWidths(0) + Offset * (FView->Grid()->ColWidths(1) + 1) + 5;
    }
    // The cast cuts down to a pixel that may lie before the time, so one is added: 9:10 gives
    // 155.8, cut to 155 and raised to 156, which reads back as just after 9:10.
    int TimeY(double Time) const { return static_cast<int>(Time * 24 * (FView->HourHeight() + 1)) + 1; }

    TForm FForm{nullptr};
    TMeetingView* FView = nullptr;
};

// The second task has no time: it must be in the list but have no memo. The delete at the end is
// made on the task table alone, so a count of 1 shows that the view reloaded without being told.
TEST_F(MeetingViewTest, TheViewShowsTheAppointmentsOfItsDaysAndFollowsTheTaskTable)
{
    AddTask(1, 11, 1, u"5/20/2024", u", WhenTime, ApptLength, TaskDesc", u", #9:00:00#, 30, 'Coffee'");
    AddTask(2, 12, 1, u"5/21/2024", u", TaskDesc", u", 'Any time'");
    FForm.Show();
    FView->SetContactTable(ZelData->Contact);
    ASSERT_EQ(FView->Appts().Count(), 2);
    for (int i = 0; i < FView->Appts().Count(); ++i) {
        const TApptItem* item = FView->Appts().GetItem(i);
        if (item->Info.TaskID == 1) {
            ASSERT_NE(item->Memo, nullptr);
            EXPECT_EQ(item->Memo->Top(), 153);
            EXPECT_EQ(item->Memo->Height(), 13);
        } else {
            EXPECT_EQ(item->Memo, nullptr); // no time: not drawn
        }
    }
    // 8 AM at the top: eight rows of 16 pixels, each with its grid line.
    EXPECT_EQ(FView->ScrollBox()->VertScrollPosition(), 8 * (16 + 1));

    // A post on the task channel reloads every open view.
    ZelData->Task->Requery();
    ZelData->Task->ForceID(2);
    ZelData->Task->Delete();
    EXPECT_EQ(FView->Appts().Count(), 1);
}

// The appointment runs from 9:00 to 9:30, so 9:35 lies within the hint's slack but outside the
// span for a double click. One pixel is about 3.5 minutes, which is why times are compared with a
// tolerance of 5.
TEST_F(MeetingViewTest, HintsClicksAndDoubleClicksFindTheirAppointment)
{
    AddTask(1, 11, 1, u"5/21/2024", u", WhenTime, ApptLength, TaskDesc", u", #9:00:00#, 30, 'Coffee'");
    FForm.Show();
    FView->SetContactTable(ZelData->Contact);
    TOrvDate newDay = 0, clickedDay = 0;
    double newTime = -1, clickedTime = -1;
    Integer edited = 0;
    FView->OnNewMeeting = [&](TObject*, TOrvDate Date, double Time) { newDay = Date, newTime = Time; };
    FView->OnTimeClick = [&](TObject*, TOrvDate Date, double Time) { clickedDay = Date, clickedTime = Time; };
    FView->OnEditMeeting = [&](TObject*, Integer, Integer TaskID) { edited = TaskID; };

    EXPECT_NE(FView->HintAt(DayX(1), TimeY(At(9, 10))).find(u"Coffee"), WideString::npos);
    EXPECT_NE(FView->HintAt(DayX(1), TimeY(At(9, 35))).find(u"Coffee"), WideString::npos);
    EXPECT_EQ(FView->HintAt(DayX(1), TimeY(At(9, 45))), u"");
    EXPECT_EQ(FView->HintAt(DayX(0), TimeY(At(9, 10))), u"");

    FView->GridClick(DayX(2), TimeY(At(14, 0)));
    EXPECT_EQ(clickedDay, Day(2024, 5, 22));
    EXPECT_NEAR(clickedTime, At(14, 0), 5.0 / 1440);

    FView->GridDoubleClick(DayX(1), TimeY(At(9, 10)));
    EXPECT_EQ(edited, 1);
    FView->GridDoubleClick(DayX(1), TimeY(At(9, 35))); // past the end: a new meeting
    EXPECT_EQ(newDay, Day(2024, 5, 21));
    EXPECT_NEAR(newTime, At(9, 35), 5.0 / 1440);
    ScreenshotForm(&FForm, "MeetingView");
}

// Needs no contact table, because captions come from the layout alone. Each setter lays out at
// once, so they can be read back directly.
TEST_F(MeetingViewTest, DayCaptionsFollowTheFormatType)
{
    FView->SetNumDays(2);
    FView->SetDateFormatType(ddfCustom);
    FView->SetCustomDateFormat(u"ddd d");
    EXPECT_EQ(FView->DayLabel(0)->Caption(), u"Mon 20");
    EXPECT_EQ(FView->DayLabel(1)->Caption(), u"Tue 21");
    EXPECT_EQ(FView->DayLabel(0)->Hint(), u"Monday, May 20, 2024");
    FView->SetCustomDateFormat(u"");
    EXPECT_EQ(FView->DayLabel(0)->Caption(), u"No Format Specified.");
    FView->SetDateFormatType(ddfShortDate);
    EXPECT_EQ(FView->DayLabel(1)->Caption(), u"5/21/2024");
    FView->SetDateFormatType(ddfLongDate);
    // The long date is now the caption, so the earlier hint must be gone.
    EXPECT_EQ(FView->DayLabel(0)->Hint(), u"");
    // Today, 15 May 2024, is bold.
    FView->SetFirstDate(Day(2024, 5, 15));
    EXPECT_TRUE(FView->DayLabel(0)->Font()->Style() & FontStyle(fsBold));
    EXPECT_FALSE(FView->DayLabel(1)->Font()->Style() & FontStyle(fsBold));
}

// Setting the date from code must stay silent, while the notification the control sends for a new
// selection must raise OnChange once.
TEST(CoolCalendarTest, AUserChangeOfTheDayIsReported)
{
    TForm form(nullptr);
    auto* calendar = new TCoolCalendar(&form);
    calendar->SetParent(&form);
    int changes = 0;
    calendar->OnChange = [&changes](TObject*) { ++changes; };
    form.Show();
    calendar->SetDate(EncodeDate(2024, 5, 20));
    EXPECT_EQ(changes, 0);
    NMHDR header{};
    header.code = MCN_SELCHANGE;
    // Sends the notification by hand in place of a user's click; the selection itself does not
    // move, so the date stays as set.
    calendar->Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(calendar->Date(), EncodeDate(2024, 5, 20));
}

} // namespace
