/*
 * Tests the date range dialog as a user would drive it, its placement on the screen and the range
 * rules of the calendar control. The dialog is modal, so each action is queued first and runs once
 * the dialog is open. The ranges passed to the callback are recorded in order and compared as a
 * whole. A pick is imitated by setting the dates and sending the notification of the native
 * calendar.
 */
#include "TaskListPickDateRangeFrm.h"

#include "Clock.h"
#include "DateTimePickers.h"
#include "FormTestSupport.h"
#include "Forms.h"
#include "OpenForms.h"
#include "QueuedCalls.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using TRanges = std::vector<std::pair<TOrvDate, TOrvDate>>;

// The user's pick: the calendar's range as the native calendar reports it.
void PickRange(TPickDateRangeForm* Form, TOrvDate From, TOrvDate To)
{
    // The dates are set first, because the notification makes the form read them back and report
    // them.
    Form->MonthCalendar1->SetDate(From);
    Form->MonthCalendar1->SetEndDate(To);
    NMHDR header;
    header.hwndFrom = Form->MonthCalendar1->Handle();
    header.code = MCN_SELCHANGE;
    Form->MonthCalendar1->Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
}

class PickDateRangeTest : public testing::Test {
protected:
    // The clock stands at 9:36 in the morning, while the ranges expected below are whole days.
    PickDateRangeTest() : Clock(SafeEncodeDate(2024, 5, 20) + 0.4)
    {
        Host->SetBounds(300, 500, 400, 300);
        List = new TOrvButton(Host.get());
        List->SetParent(Host.get());
        List->SetBounds(10, 20, 200, 100);
    }
    // Queues Act and then opens the dialog, which blocks until it is closed. Act therefore has to
    // end by pressing a button, or the call would not return.
    bool Pick(std::function<void(TPickDateRangeForm*)> Act)
    {
        QueueCall([Act] {
            auto* form = FindOpenForm<TPickDateRangeForm>();
            ASSERT_NE(form, nullptr);
            Act(form);
        });
        return PickDateRange(List, 0, Today - 1, [this](TOrvDate From, TOrvDate To) { Applied.emplace_back(From, To); });
    }

    const TOrvDate Today = SafeEncodeDate(2024, 5, 20);
    TFixedClock Clock;
    std::unique_ptr<TForm> Host = std::make_unique<TForm>(nullptr);
    TOrvButton* List = nullptr;
    TRanges Applied;
};

TEST_F(PickDateRangeTest, EveryPickIsAppliedAtOnceAndCancelRestoresThePreviousRange)
{
    WideString caption;
    bool placedAboveTheList = false;
    // Caption and position are noted inside the action, as the form exists only while
    // PickDateRange runs.
    EXPECT_FALSE(Pick([&](TPickDateRangeForm* form) {
        caption = form->Caption();
        const TPoint list = List->ClientToScreen(TPoint{0, 0});
        placedAboveTheList = form->Left() == list.X && form->Top() == std::max(list.Y - form->Height(), 0);
        PickRange(form, Today - 3, Today + 1);
        PickRange(form, Today + 2, Today + 2);
        form->CancelBtn->Click();
    }));
    EXPECT_EQ(caption, u"Pick Date Range...");
    EXPECT_TRUE(placedAboveTheList);
    // The opening reports today, each pick adds one range, and Cancel adds the previous one, from
    // 0 to yesterday.
    EXPECT_EQ(Applied, (TRanges{{Today, Today}, {Today - 3, Today + 1}, {Today + 2, Today + 2}, {0, Today - 1}}));

    Applied.clear();
    EXPECT_TRUE(Pick([&](TPickDateRangeForm* form) {
        PickRange(form, Today - 7, Today);
        form->OKBtn->Click();
    }));
    // OK adds nothing after the last pick, so that range stays in force.
    EXPECT_EQ(Applied, (TRanges{{Today, Today}, {Today - 7, Today}}));
}

TEST(PickDateRangePlacement, AFormWithoutRoomAboveTheControlGoesToTheTopOfTheScreen)
{
    TForm host(nullptr);
    host.SetBounds(0, 0, 400, 300);
    auto* control = new TOrvButton(&host);
    control->SetParent(&host);
    // The control sits 5 pixels below the top of its host, which leaves no room for the form above
    // it.
    control->SetBounds(10, 5, 100, 20);
    TPickDateRangeForm form(nullptr);
    PlaceFormAboveControl(&form, control);
    EXPECT_EQ(form.Top(), 0);
    EXPECT_EQ(form.Left(), control->ClientToScreen(TPoint{0, 0}).X);
    // Fixed days keep the selection in the saved picture the same whatever the date of the run.
    form.MonthCalendar1->SetDate(45430);
    form.MonthCalendar1->SetEndDate(45434);
    ShowAndSaveTestArtifact(form, "pick-date-range");
}

TEST(RangeCalendar, TheRangeSurvivesTheNativeCalendarAndNeverEndsBeforeItStarts)
{
    TForm host(nullptr);
    auto* calendar = new TOrvMonthCalendar(&host);
    calendar->SetParent(&host);
    calendar->SetMultiSelect(true);
    calendar->SetDate(45000);
    calendar->SetEndDate(45004);
    // Creates the native window after the range is set, so the range has to be carried over into
    // it.
    calendar->HandleNeeded();
    int clicks = 0;
    calendar->OnClick = [&](TObject*) { ++clicks; };
    NMHDR header;
    header.hwndFrom = calendar->Handle();
    header.code = MCN_SELCHANGE;
    calendar->Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    // The notification must raise one click and leave both dates as they were.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(calendar->Date(), 45000);
    EXPECT_EQ(calendar->EndDate(), 45004);

    // The end moved before the start pulls the start along to 44990. In turn a start of 44995,
    // past that end, pulls the end along.
    calendar->SetEndDate(44990);
    EXPECT_EQ(calendar->Date(), 44990);
    calendar->SetDate(44995);
    EXPECT_EQ(calendar->EndDate(), 44995);

    // Without multiple selection both ends are the same day.
    calendar->SetMultiSelect(false);
    calendar->SetDate(45010);
    calendar->Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(calendar->Date(), 45010);
    EXPECT_EQ(calendar->EndDate(), 45010);
}

} // namespace
