/*
 * Checks the name helpers on their own, then a whole build on a test database whose contacts lack
 * different names and days. The rows are compared as text in report order, so the sort is tested
 * along with the contents.
 */
#include "BirthdayReport.h"

#include "GiftTestDatabase.h"

#include <gtest/gtest.h>

TEST(BirthdayReport, NamesOfCouplesAndSpouses)
{
    // The blanks around the names must be gone before they are joined.
    EXPECT_EQ(GetBothFirstNames(u" Ann ", u"Bob"), u"Ann and Bob");
    EXPECT_EQ(GetBothFirstNames(u"", u"Bob "), u"Bob");
    EXPECT_EQ(GetBothFirstNames(u"", u""), u"");
    EXPECT_EQ(GetASpouseName(u"Ann", u" Bob"), u"Bob");
    EXPECT_EQ(GetASpouseName(u"Ann", u""), u"(Ann's spouse)");
    EXPECT_EQ(GetASpouseName(u"", u""), u"(spouse)");
}

class BirthdayReportTest : public GiftDatabaseTest {};

TEST_F(BirthdayReportTest, RowsComeOutByMonthDayAndNames)
{
    const char16_t* columns = u", LastName, FirstName, Spouse, BirthdayMonth, BirthdayDay, AnniversaryMonth, "
                              u"AnniversaryDay, SpouseBirthdayMonth, SpouseBirthdayDay, MailingCity";
    // Gives two rows: his own birthday on 5/2 and, on 1/9, that of a spouse without a name, who is
    // called "(Cy's spouse)".
    AddContact(10, columns, u", 'Young', 'Cy', '', 5, 2, NULL, NULL, 1, 9, 'Boston'");
    AddContact(11, columns, u", 'Adams', '', 'Di', 5, NULL, 5, 2, NULL, NULL, 'Denver'");
    // Bo has no birthday, so only Al is listed. Three events share 5/2, which leaves the family
    // names to settle their order.
    AddContact(12, columns, u", 'Baker', 'Al', 'Bo', 5, 2, NULL, NULL, NULL, NULL, ''");
    TBirthdayReportData report(nullptr);
    BuildBirthdayReport(&Connection(), u"TRUE", true, true, &report);
    std::vector<WideString> rows;
    for (report.First(); !report.Eof(); report.Next())
        rows.push_back(report.FieldByName(u"Month")->AsString() + u"/" + report.FieldByName(u"Day")->AsString() +
                       u" " + report.FieldByName(u"LastName")->AsString() + u" " +
                       report.FieldByName(u"FirstName")->AsString() + u" " + report.FieldByName(u"Type")->AsString());
    // Adams's birthday has no day; his anniversary names the spouse alone.
    EXPECT_EQ(rows, (std::vector<WideString>{u"1/9 Young (Cy's spouse) Birthday", u"5/2 Adams Di Anniversary",
                                             u"5/2 Baker Al Birthday", u"5/2 Young Cy Birthday"}));

    // The current group alone.
    BuildBirthdayReport(&Connection(), u"ContactID = 12", true, false, &report);
    // The same report object held four rows before, so a count of 1 also shows that it was
    // emptied.
    EXPECT_EQ(report.RecordCount(), 1);
}
