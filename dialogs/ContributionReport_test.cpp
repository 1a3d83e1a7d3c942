/*
 * Checks the report from the SQL condition through the sums to the exported files, on a small
 * database with gifts placed around the edges of the range. Calc fixes the date and the periods,
 * so the expected labels and sums are constants. The last test sends the same report through the
 * grid to a workbook and a CSV file and reads both back.
 */
#include "ContributionReport.h"

#include "ContributionReportForm.h"
#include "GiftTestDatabase.h"
#include "OrvCSVGrid.h"
#include "OrvExcelExport.h"
#include "StandInOpener.h"
#include "TempFolder.h"
#include "UnicodeText.h"
#include "ZipReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// Today is 15 November 2026: four quarters reach back to December 2025,
// one month before the first calendar quarter.
class ContributionReportTest : public GiftDatabaseTest {
protected:
    // The contacts are added out of name order, so a report sorted by ContactID would fail.
    // Baker's one gift falls a day before the range begins, so Baker must not appear at all.
    ContributionReportTest()
    {
        AddContact(10, u", FileAs", u", 'Young, Zoë 北京'");
        AddContact(11, u", FileAs, MailingCity", u", 'Adams, Bob', 'Boston'");
        AddContact(12, u", FileAs", u", 'Baker, Di'");
        AddGift(1, 10, u"12/10/2025", u"15");  // before the first aligned quarter
        AddGift(2, 11, u"1/5/2026", u"20");
        AddGift(3, 11, u"3/31/2026", u"5");
        AddGift(4, 11, u"11/2/2026", u"7.5");  // the current quarter, partly elapsed
        AddGift(5, 12, u"11/30/2025", u"99");  // before the range
        // Makes gift 4 the one personal gift, which the test of a single kind relies on.
        ExecuteRaw(u"UPDATE Gift SET PersonallyReceived = TRUE WHERE GiftID = 4");
    }

    TContributionReport Calc(const WideString& Condition, const std::vector<WideString>& Extras = {})
    {
        TContributionReport report;
        CalcContributionReport(&Connection(), 4, 3, Condition, Extras, EncodeDate(2026, 11, 15), report);
        return report;
    }
};

} // namespace

TEST_F(ContributionReportTest, QuartersCoverTheWholeRange)
{
    const TContributionReport report = Calc(u"TRUE", ContributionExtraFields(&Connection(), u"FileAs,MailingCity"));
    // The first label is December and not January, because the oldest period begins with the
    // range.
    EXPECT_EQ(report.PeriodLabels, (std::vector<WideString>{u"Dec-25", u"Apr-26", u"Jul-26", u"Oct-26"}));
    EXPECT_EQ(report.ExtraFields, std::vector<WideString>{u"MailingCity"});
    ASSERT_EQ(report.Rows.size(), 2u);
    EXPECT_EQ(report.Rows[0].FileAs, u"Adams, Bob");
    // The January and March gifts of 20 and 5 fall into the oldest period together, and the
    // quarters without gifts hold zero.
    EXPECT_EQ(report.Rows[0].Sums, (std::vector<Currency>{Money(25), Money(0), Money(0), Money(7.5)}));
    EXPECT_EQ(report.Rows[0].Extras, std::vector<WideString>{u"Boston"});
    EXPECT_EQ(report.Rows[1].FileAs, u"Young, Zoë 北京");
    EXPECT_EQ(report.Rows[1].Sums[0], Money(15));
    // The 40 is 25 from Adams and 15 from Young; Baker's 99 would show here if the range began too
    // early.
    EXPECT_EQ(report.Totals, (std::vector<Currency>{Money(40), Money(0), Money(0), Money(7.5)}));

    // Personal gifts only; none of the kinds: nobody.
    EXPECT_EQ(Calc(ContributionGiftCondition(false, false, true)).Rows.size(), 1u);
    // The condition "FALSE" finds no sums, so the calculation returns before it reads the
    // contacts.
    EXPECT_TRUE(Calc(ContributionGiftCondition(false, false, false)).Rows.empty());
}

TEST_F(ContributionReportTest, GiftConditionsAndExtraFields)
{
    EXPECT_EQ(ContributionGiftCondition(true, true, true), u"TRUE");
    EXPECT_EQ(ContributionGiftCondition(false, false, false), u"FALSE");
    // The parts keep the order web, non-web, personal, and a kind that is not chosen leaves no
    // stray OR.
    EXPECT_EQ(ContributionGiftCondition(true, false, true),
              u"((PersonallyReceived = FALSE) AND (OrgDonationID IS NOT NULL)) OR (PersonallyReceived = TRUE)");
    // A last unknown name is dropped; one before the last is an error.
    EXPECT_EQ(ContributionExtraFields(&Connection(), u"Phone,Nonsense"), std::vector<WideString>{u"Phone"});
    EXPECT_THROW(ContributionExtraFields(&Connection(), u"Nonsense,Phone"), EDatabaseError);
}

TEST_F(ContributionReportTest, TheGridGoesToTheSpreadsheetCellByCell)
{
    TOrvStringGrid grid(nullptr);
    FillContributionGrid(&grid, Calc(u"TRUE"));
    // One header, two partners and the totals.
    ASSERT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.Cells(4, 0), u"PARTNER NAME");
    EXPECT_EQ(grid.Cells(4, 3), u"TOTALS");
    // Adams gave nothing in the second period, and a zero amount is shown as an empty cell.
    EXPECT_EQ(grid.Cells(1, 1), u"");
    EXPECT_EQ(grid.ColWidths(4), 144);

    // Stands in for the desktop's way of opening files, so the test gets the workbook's path and
    // can unpack it.
    TStandInOpener opener;
    opener.SetDefaultProgram("calc.desktop");
    SendStringGridToExcel(&grid);
    const std::string opened = opener.Next();
    ASSERT_NE(opened.find(".xlsx"), std::string::npos) << opened;
    const std::string strings = ReadZipMember(opened, "xl/sharedStrings.xml");
    const std::string sheet = ReadZipMember(opened, "xl/worksheets/sheet1.xml");
    for (const char* text : {"PARTNER NAME", "TOTALS", "Adams, Bob", "Young, Zoë 北京", "Dec-25"})
        EXPECT_NE(strings.find(text), std::string::npos) << text;
    // A name the system code page cannot hold reaches the CSV file whole:
    // the file is UTF-8 with its byte-order mark.
    TTempFolder folder;
    ExportStringGridToCSVFile(&grid, folder.WideFile("report.csv"));
    // Binary mode keeps the bytes as written, so the mark at the start can be compared.
    std::ifstream in(folder.File("report.csv"), std::ios::binary);
    const std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(csv.find("Young, Zoë 北京"), std::string::npos);

    // Amounts are numbers: the totals row's first cell holds 40.
    const std::size_t at = sheet.find("<c r=\"A4\"");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(sheet.substr(at, sheet.find("</c>", at) - at).find("<v>40</v>"), std::string::npos);
}
