#include "OrvExcelExport.h"

#include "OrvADOConnection.h"
#include "OrvScratchDatabase.h"
#include "OrvClasses.h"
#include "OrvGrids.h"
#include "OrvTable.h"
#include "Spreadsheet.h"
#include "StandInOpener.h"
#include "TempFolder.h"
#include "UnicodeText.h"
#include "ZipReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// "text", "number" or "missing" for the cell Ref of the sheet XML.
std::string CellKind(const std::string& Sheet, const std::string& Ref)
{
    // The closing quote in the search text keeps "A1" from matching "A10". The tag is then cut at
    // its ">", so the type of a later cell isn't read by mistake; a cell without t="s", even an
    // empty one, counts as a number.
    const std::size_t At = Sheet.find("<c r=\"" + Ref + "\"");
    if (At == std::string::npos)
        return "missing";
    const std::string Tag = Sheet.substr(At, Sheet.find('>', At) - At);
    return Tag.find("t=\"s\"") != std::string::npos ? "text" : "number";
}

TEST(OrvExcelExport, ValueTests)
{
    struct TCase {
        const char16_t* Text;
        bool Numeric;
        bool Integer;
    } Cases[] = {
        {u"", true, true},     {u"0", true, true},       {u"0.5", true, false}, {u"01730", false, true},
        {u"42", true, true},   {u"-7", true, true},      {u"12.50", true, false}, {u"$1,234.50", true, false},
        {u"abc", false, false}, {u"12/17/2026", false, false},
    };
    // The expectations assume a dollar sign, a comma for thousands and two currency decimals.
    // "01730" is the case where the two tests disagree: it converts to a whole number, but its
    // leading zero makes it text.
    for (const TCase& Case : Cases) {
        EXPECT_EQ(ConsiderAsNumeric(Case.Text), Case.Numeric) << Utf16ToUtf8(Case.Text);
        EXPECT_EQ(ConsiderAsInteger(Case.Text), Case.Integer) << Utf16ToUtf8(Case.Text);
    }
    EXPECT_EQ(GetNumericValue(u"").Kind, TSheetCell::ckEmpty);
    EXPECT_EQ(GetNumericValue(u"2.25").Number, 2.25);
    EXPECT_EQ(GetNumericValue(u"$1,234.50").Number, 1234.5);
    EXPECT_EQ(GetNumericValue(u"x").Kind, TSheetCell::ckText);
    EXPECT_EQ(CurrFmtStr(), u"0.00");
}

class OrvExcelExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Zip has its leading zero in the first row alone, Digits holds whole numbers as text,
        // Decimals mixes "1.5" with "2", and one name looks like a formula.
        for (const char16_t* Sql : {
                 u"CREATE TABLE T (ID LONG NOT NULL CONSTRAINT ID PRIMARY KEY, Name TEXT(50), Zip TEXT(10), "
                 u"Amount CURRENCY, Given DATETIME, Digits TEXT(10), Decimals TEXT(10))",
                 u"INSERT INTO T VALUES (1, 'Zoë 北京', '01730', 12.5, #3/1/2005#, '17', '1.5')",
                 u"INSERT INTO T VALUES (2, '=1+1', '98101', 3, #12/24/2006#, '250', '2')",
             })
            Connection.Execute(Sql);
        Table.SetConnection(&Connection);
        Table.SetCommandText(u"SELECT * FROM T ORDER BY ID");
        Table.Open();
    }

    // Folder and Connection refer into Scratch, so it must come first; Table comes last and is
    // therefore destroyed before the connection it uses.
    TOrvScratchDatabase Scratch;
    TTempFolder& Folder = Scratch.Folder;
    TOrvMdbConnection& Connection = Scratch.Connection;
    TOrvTable Table{nullptr};
};

// Cell references of the second data row, in column order ID..Decimals.
TEST_F(OrvExcelExportTest, WorkbookHoldsTypedColumnsAndTextAsText)
{
    // The header takes sheet row 1, so row 2 holds ID 1 and row 3 holds ID 2.
    const std::string File = Folder.File("out.xlsx");
    WriteDataSetWorkbook(&Table, true, Utf8ToUtf16(File));
    const std::string Sheet = ReadZipMember(File, "xl/worksheets/sheet1.xml");
    const std::string Strings = ReadZipMember(File, "xl/sharedStrings.xml");
    const std::string Styles = ReadZipMember(File, "xl/styles.xml");

    for (const char* Text : {"Name", "Zip", "Zoë 北京", "=1+1", "01730", "98101", "3/1/2005", "12/24/2006"})
        EXPECT_NE(Strings.find(std::string(">") + Text + "<"), std::string::npos) << Text;
    // "=1+1" must arrive as a string; a formula would show up as an <f> element.
    EXPECT_EQ(Sheet.find("<f>"), std::string::npos);
    // Numbers: the key, the amount, the digit texts and the decimal texts.
    // The key, the amount and the digit and decimal texts are numbers.
    for (const char* Cell : {"A2", "D2", "F2", "G2", "G3"})
        EXPECT_EQ(CellKind(Sheet, Cell), "number") << Cell;
    EXPECT_NE(Sheet.find("<v>12.5</v>"), std::string::npos);
    EXPECT_NE(Sheet.find("<v>250</v>"), std::string::npos);
    // The postal codes stay text, the leading-zero one and the others.
    EXPECT_EQ(CellKind(Sheet, "C2"), "text");
    // "98101" would pass as a number by itself; "01730" in the row above has made the whole column
    // text.
    EXPECT_EQ(CellKind(Sheet, "C3"), "text");
    EXPECT_EQ(CellKind(Sheet, "B3"), "text");
    EXPECT_NE(Styles.find("formatCode=\"0.00\""), std::string::npos);
    EXPECT_NE(Styles.find("<b/><i/><u/>"), std::string::npos) << Styles;
}

TEST(OrvExcelExportOpen, WithoutSpreadsheetProgramAGridOpensAsCsvWithItsCaptions)
{
    TStandInOpener Opener;
    Opener.SetDefaultProgram("");
    // With a program present the same call would write a workbook, so the test stops here if the
    // setup failed.
    ASSERT_FALSE(ExcelInstalled());

    TOrvStringGrid Grid(nullptr);
    Grid.SetColCount(2);
    Grid.SetRowCount(2);
    Grid.SetFixedRows(1);
    Grid.SetFixedCols(0);
    Grid.SetCells(0, 0, u"Name");
    Grid.SetCells(1, 0, u"Total");
    Grid.SetCells(0, 1, u"Ann");
    Grid.SetCells(1, 1, u"5");
    SendStringGridToExcel(&Grid);
    const std::string Opened = Opener.Next();
    ASSERT_NE(Opened.find(".csv"), std::string::npos) << Opened;
    // Binary mode keeps the carriage returns, which the comparison below expects after each line,
    // the last included.
    std::ifstream In(Opened, std::ios::binary);
    const std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    EXPECT_EQ(Text, "\"Name\",\"Total\"\r\n\"Ann\",\"5\"\r\n");
}

TEST(OrvExcelExportOpen, WithSpreadsheetProgramCsvLinesOpenAsWorkbook)
{
    TStandInOpener Opener;
    Opener.SetDefaultProgram("calc.desktop");
    ASSERT_TRUE(ExcelInstalled());

    TOrvStringList Lines;
    Lines.Add(u"\"Name\",\"Postal\"");
    Lines.Add(u"\"@home\",\"01730\"");
    SendCSVStringsToExcel(&Lines, true);
    const std::string Opened = Opener.Next();
    ASSERT_NE(Opened.find(".xlsx"), std::string::npos) << Opened;
    const std::string Strings = ReadZipMember(Opened, "xl/sharedStrings.xml");
    EXPECT_NE(Strings.find(">@home<"), std::string::npos);
    // The leading zero has to survive both the loading into the CSV table and the choice of column
    // kind.
    EXPECT_NE(Strings.find(">01730<"), std::string::npos);
}

} // namespace
