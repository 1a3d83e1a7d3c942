/*
 * Checks the chart against a small gift database in blocks of three months, so that the expected
 * bars and averages can be worked out by hand. The fixture ties a contact table to the chart; the
 * tests then move to a contact, switch the group mode or change the filter, and read the points of
 * the series. The last test draws the chart on a form and counts coloured pixels.
 */
#include "OrvContactGiftChart.h"

#include "FormTestSupport.h"
#include "GiftTestDatabase.h"
#include "OrvFilteredContactTable.h"
#include "OrvForms.h"

#include <gtest/gtest.h>

namespace {

// Today is 15 May 2024: thirteen quarters run from April 2021 to the
// unfinished quarter of April 2024.
class ContactGiftChartTest : public GiftDatabaseTest {
protected:
    ContactGiftChartTest() : GiftDatabaseTest(true)
    {
        const WideString columns = u", FileAs, LastName";
        AddContact(7, columns, u", 'Smith', 'Smith'");
        AddContact(42, columns, u", 'Miller', 'Miller'");
        AddContact(50, columns, u", 'Nobody', 'Nobody'");
        AddGift(1, 42, u"3/31/2021", u"9999"); // before the oldest quarter
        AddGift(2, 42, u"5/10/2021", u"130");
        // This gift and the next both fall in January to March 2022, so they share one bar of 260.
        AddGift(3, 42, u"2/1/2022", u"200");
        AddGift(4, 42, u"3/31/2022", u"60");
        AddGift(5, 42, u"5/1/2024", u"520");
        // Another contact's gift in the newest quarter: it must stay out of contact 42's chart but
        // counts for the group.
        AddGift(6, 7, u"4/10/2024", u"1000");
        Contacts = std::make_unique<TOrvFilteredContactTable>(nullptr);
        Contacts->SetConnection(&Connection());
        Contacts->Open();
        Chart = std::make_unique<TOrvContactGiftChart>(nullptr);
        Chart->SetBlockSize(3);
        Chart->SetContactTable(Contacts.get());
    }
    ~ContactGiftChartTest() override
    {
        // The chart is linked to the contact table, so the chart goes first.
        Chart.reset();
        Contacts.reset();
    }

    // A failing ASSERT_TRUE leaves only this helper; the calling test goes on.
    void GoTo(Integer ID) { ASSERT_TRUE(Contacts->Locate(u"ContactID", Variant(ID), {})); }

    std::vector<double> Values(TChartSeries* Series)
    {
        std::vector<double> out;
        for (const TChartPoint& Point : Series->Points)
            out.push_back(Point.Value);
        return out;
    }

    std::unique_ptr<TOrvFilteredContactTable> Contacts;
    std::unique_ptr<TOrvContactGiftChart> Chart;
};

TEST_F(ContactGiftChartTest, QuarterlyBarsCarryTheRunningAverageOfTheBarsUpToThem)
{
    auto GiftsByContactDate = OpenGiftsByContactDate();
    // From the database, and from a gift table walked in contact and date order.
    for (TOrvCoreGiftTable* Gifts : {static_cast<TOrvCoreGiftTable*>(nullptr), GiftsByContactDate.get()}) {
        Chart->SetGiftTable(Gifts);
        GoTo(42);
        ASSERT_EQ(Chart->BarSeries()->Count(), 13);
        // Bar 0 is April to June 2021, bar 3 is January to March 2022 with 200 + 60, and bar 12
        // starts in April 2024. The 9999 shows up nowhere.
        EXPECT_EQ(Values(Chart->BarSeries()), (std::vector<double>{130, 0, 0, 260, 0, 0, 0, 0, 0, 0, 0, 0, 520}));
        EXPECT_EQ(Chart->BarSeries()->Points.front().Label, u"Apr-21");
        EXPECT_EQ(Chart->BarSeries()->Points.back().Label, u"Apr-24");
        const std::vector<double> Line = Values(Chart->LineSeries());
        ASSERT_EQ(Line.size(), 13u);
        // Blocks without gifts count in the divisor: 130 / 1, 130 / 2, (130 + 260) / 4 and (130 +
        // 260 + 520) / 13.
        EXPECT_EQ(Line[0], 130);
        EXPECT_EQ(Line[1], 65);
        EXPECT_EQ(Line[3], 97.5);
        EXPECT_EQ(Line[12], 70);
        EXPECT_EQ(Chart->BarSeries()->PointColor(5), clRed);
        EXPECT_TRUE(Chart->AxisGridsVisible);
    }
}

TEST_F(ContactGiftChartTest, AContactWithoutGiftsInThePeriodLeavesTheChartEmptyWithoutGrids)
{
    GoTo(50);
    EXPECT_EQ(Chart->BarSeries()->Count(), 0);
    EXPECT_EQ(Chart->LineSeries()->Count(), 0);
    EXPECT_FALSE(Chart->AxisGridsVisible);
}

TEST_F(ContactGiftChartTest, TheGroupChartFollowsTheGroupAndNotTheContact)
{
    GoTo(42);
    Chart->SetGroupMode(true);
    // The newest quarter holds 520 from contact 42 and 1000 from contact 7.
    EXPECT_EQ(Chart->BarSeries()->Points.back().Value, 1520);
    // A new gift shows only once the chart is rebuilt: moving to another
    // contact does not rebuild a group chart, a new group does.
    AddGift(7, 7, u"5/2/2024", u"1");
    GoTo(7);
    EXPECT_EQ(Chart->BarSeries()->Points.back().Value, 1520);
    Contacts->CustomFilterContacts(u"Smith", u"Contact.LastName = 'Smith'", {}, foReplace);
    // The filter leaves contact 7 alone, whose gifts are now 1000 + 1.
    EXPECT_EQ(Chart->BarSeries()->Points.back().Value, 1001);

    // Back in contact mode the chart is the contact's again.
    Chart->SetGroupMode(false);
    // Contact 7 is the current record, so the same figure now comes from its ID instead of the
    // group's SQL.
    EXPECT_EQ(Chart->BarSeries()->Points.back().Value, 1001);
    Contacts->UnFilterContact();
    GoTo(42);
    EXPECT_EQ(Chart->BarSeries()->Points.back().Value, 520);
}

TEST_F(ContactGiftChartTest, DrawsRedBarsAndAGreenLine)
{
    TOrvForm Form(nullptr);
    Form.SetBounds(0, 0, 640, 320);
    Chart->SetParent(&Form);
    Chart->SetAlign(alClient);
    GoTo(42);
    Form.Show();
    Application()->ProcessMessages();
    TBitmap Image;
    Image.SetHandle(WidgetSet().GrabWindow(Form.Handle()));
    SaveTestArtifact(Image, "contact_gift_chart");
    EXPECT_GT(CountPixelsNear(Image, clRed, 0x10), 1000);
    EXPECT_GT(CountPixelsNear(Image, clGreen, 0x20), 100);
    // The form is local while the chart belongs to the fixture, so they are parted before the form
    // is destroyed.
    Chart->SetParent(nullptr);
}

} // namespace
