/*
 * Tests the contact helpers in three settings. Names, message classes, stamps and years need no
 * data and run as plain tests, the years under a pinned clock. The birthday rules run against the
 * fields of a contact row that is appended and then cancelled. The contact search runs over a list
 * of items built in the test, where an expected result is a position in that list.
 */
#include "OrvOutlookSyncUtil.h"

#include "Clock.h"
#include "DateUtils.h"
#include "OutlookSyncFixture.h"

#include <gtest/gtest.h>

TEST(OrvOutlookSyncUtil, NamesClassesAndStampTexts)
{
    EXPECT_EQ(GetUserPropNameFor_OrvID(12), u"OrvZel.12.ID");
    EXPECT_EQ(GetUserPropNameFor_LastSyncLocal(12), u"OrvZel.12.LastSyncLocal");
    EXPECT_EQ(GetUserPropNameFor_LastSyncRemote(12), u"OrvZel.12.LastSyncRemote");
    EXPECT_EQ(GetUserPropNameFor_NotIDs(12), u"OrvZel.12.NotIDs");
    for (const auto& [Actual, Matches] : std::vector<std::pair<const char16_t*, bool>>{
             {u"IPM.Contact", true}, {u"ipm.contact", true}, {u"IPM.Contact.Custom", true},
             {u"IPM.ContactX", false}, {u"IPM.Task", false}})
        EXPECT_EQ(MsgClassMatches(u"IPM.Contact", Actual), Matches) << Utf16ToUtf8(Actual);
    const TDateTime Stamp = EncodeDate(2024, 5, 15) + EncodeTime(10, 30, 1, 250);
    // 15 May 2024 is day 45427, or 3924892800000 milliseconds; 10:30:01.250 adds 37801250.
    EXPECT_EQ(DateTimeToOutlookStr(Stamp), u"3924930601250");
    EXPECT_NEAR(OutlookStrToDateTime(DateTimeToOutlookStr(Stamp)), Stamp, 1e-9);
    for (const char16_t* Bad : {u"", u"12x", u"abc"})
        EXPECT_EQ(OutlookStrToDateTime(Bad), 0.0);
}

TEST(OrvOutlookSyncUtil, TwoDigitAndFarYearsComeIntoThePastCentury)
{
    // The expected years hold only for 2026, so the clock is fixed there. 25 and 26 then lie on
    // the two sides of the border, and 1850 and 1700 on the two sides of the 200-year limit.
    TFixedClock Clock(EncodeDate(2026, 3, 1));
    for (const auto& [Year, Best] : std::vector<std::pair<Integer, Integer>>{
             {25, 2025}, {26, 1926}, {30, 1930}, {20, 2020}, {1850, 1850}, {1700, 2000}})
        EXPECT_EQ(BestYearInPastCentury(Year), Best) << Year;
}

using OrvOutlookSyncDates = ContactTableFixture;

TEST_F(OrvOutlookSyncDates, BirthdaysTravelWithOrWithoutTheirYear)
{
    FContacts->Append();
    SetText(u"LastName", u"Dates");
    TField* Month = Field(u"BirthdayMonth");
    TField* Day = Field(u"BirthdayDay");
    TField* Year = Field(u"BirthdayYear");
    struct Case {
        const char16_t *M, *D, *Y;
        TPartialDate Expected;
    };
    // The expected dates read year, month, day, with 0 for no year. 30 February without a year is
    // cut to the 29th, but 29 February in 2023 to the 28th; a missing month empties the whole date
    // even though day and year are filled.
    for (const Case& C : std::vector<Case>{{u"2", u"29", u"", {0, 2, 29}},
                                           {u"2", u"30", u"", {0, 2, 29}},
                                           {u"2", u"29", u"2023", {2023, 2, 28}},
                                           {u"7", u"4", u"76", {1976, 7, 4}},
                                           {u"", u"4", u"1976", {}}}) {
        SetText(u"BirthdayMonth", C.M);
        SetText(u"BirthdayDay", C.D);
        SetText(u"BirthdayYear", C.Y);
        EXPECT_EQ(OrvZelDateToOutlook(Month, Day, Year), C.Expected) << Utf16ToUtf8(C.D);
    }
    // A birthday removed in the address book clears month and day, not a stored year.
    SetText(u"BirthdayMonth", u"7");
    SetText(u"BirthdayDay", u"4");
    SetText(u"BirthdayYear", u"1976");
    OutlookDateToOrvZel(Month, Day, Year, {});
    EXPECT_TRUE(Month->IsNull());
    EXPECT_TRUE(Day->IsNull());
    EXPECT_EQ(Text(u"BirthdayYear"), u"1976");
    // The year 0 in this date must leave the 1976 that survived the clearing above.
    OutlookDateToOrvZel(Month, Day, Year, {0, 2, 29});
    EXPECT_EQ(Text(u"BirthdayMonth") + u"/" + Text(u"BirthdayDay") + u"/" + Text(u"BirthdayYear"), u"2/29/1976");
    // The row was never posted, so the test leaves no contact behind.
    FContacts->Cancel();
}

using OrvOutlookContactFind = OutlookSyncFixture;

TEST_F(OrvOutlookContactFind, TheCascadeNarrowsByPostalCodeStreetAndPlace)
{
    std::vector<TContactItem> Items;
    auto Add = [&](const WideString& First, const WideString& Code, const WideString& Street, const WideString& City,
                   const WideString& FullName) {
        TContactItem Item = TContactItem::Create(FFolder);
        Item.Set(u"LastName", u"Smith");
        Item.Set(u"FirstName", First);
        Item.Set(u"Spouse", u"Bob");
        Item.Set(u"HomeAddressPostalCode", Code);
        Item.Set(u"HomeAddressStreet", Street);
        Item.Set(u"HomeAddressCity", City);
        Item.Set(u"FullName", FullName);
        // The three Anns share the id 7 and only Cy has 8, which gives the id search below one
        // ambiguous and one clear case.
        Item.SetUserProperty(u"OrvZel.1.ID", olUserNumber, First == u"Ann" ? u"7" : u"8");
        Items.push_back(Item);
    };
    Add(u"Ann", u"11111", u"1 Elm", u"Aston", u"Ann Smith");
    Add(u"Ann", u"62701", u"2 Oak", u"Boston", u"A. Smith");
    Add(u"Ann", u"62701", u"3 Ash", u"Boston", u"Ann Smith");
    Add(u"Cy", u"62701", u"3 Ash", u"Boston", u"Cy Smith");
    struct Case {
        const char16_t *First, *Code, *Street, *City;
        int Expected;
    };
    // Cy is found by names alone, "ann" by the single item with code 11111. Code 62701 leaves
    // items 1 and 2: the street 3 Ash picks 2, an unknown street the first, 1. An unknown code
    // falls back on the city, where Boston gives 1, and then on the first Ann, 0. Dee fails at the
    // names, although the address fits.
    for (const Case& C : std::vector<Case>{{u"Cy", u"", u"", u"", 3},
                                           {u"ann", u"11111", u"", u"", 0},
                                           {u"Ann", u"62701", u"3 Ash", u"", 2},
                                           {u"Ann", u"62701", u"9 Fir", u"", 1},
                                           {u"Ann", u"99999", u"", u"Boston", 1},
                                           {u"Ann", u"99999", u"", u"Nowhere", 0},
                                           {u"Dee", u"62701", u"3 Ash", u"Boston", -1}})
        EXPECT_EQ(FindOutlookContactItem(Items, C.First, u"Bob", C.Code, u"", C.City, C.Street, u"Smith"), C.Expected)
            << Utf16ToUtf8(C.First) << " " << Utf16ToUtf8(C.Code);
    EXPECT_EQ(FindOutlookContactItemByFullName(Items, u"Cy Smith"), 3);
    // Items 0 and 2 both carry this full name, so neither is chosen.
    EXPECT_EQ(FindOutlookContactItemByFullName(Items, u"Ann Smith"), -1);
    EXPECT_EQ(FindOutlookContactItemByID(Items, u"OrvZel.1.ID", 8), 3);
    EXPECT_EQ(FindOutlookContactItemByID(Items, u"OrvZel.1.ID", 7), -1);
}
