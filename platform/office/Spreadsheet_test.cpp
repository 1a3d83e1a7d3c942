/*
 * Writes small workbooks to a temporary folder and searches the XML inside the .xlsx package for
 * the expected cells, formats and widths. Text lives in the shared strings part and numbers in the
 * sheet part, so the tests look in both.
 */
#include "Spreadsheet.h"

#include "SysUtils.h"
#include "TempFolder.h"
#include "UnicodeText.h"
#include "ZipReader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

std::string SheetXml(const std::string& File) { return ReadZipMember(File, "xl/worksheets/sheet1.xml"); }

TEST(Spreadsheet, TextStaysTextNumbersStayNumbers)
{
    TTempFolder Folder;
    TWorksheetData Data;
    Data.WithHeader = true;
    Data.Rows = {{TSheetCell::MakeText(u"Name"), TSheetCell::MakeText(u"Amount")},
                 {TSheetCell::MakeText(u"=1+1"), TSheetCell::MakeNumber(12.5)},
                 {TSheetCell::MakeText(u"Zoë 北京"), TSheetCell::MakeNumber(-3)},
                 {TSheetCell::MakeText(u"two\nlines"), {}}};
    // The empty entry leaves the first column on the general format; "0.00" reaches the number
    // cells of the second.
    Data.ColumnNumberFormats = {u"", u"0.00"};
    WriteXlsxWorkbook(Folder.WideFile("a.xlsx"), Data);

    const std::string Sheet = SheetXml(Folder.File("a.xlsx"));
    const std::string Strings = ReadZipMember(Folder.File("a.xlsx"), "xl/sharedStrings.xml");
    EXPECT_EQ(Sheet.find("<f>"), std::string::npos) << "no formula may be written";
    EXPECT_NE(Strings.find("=1+1"), std::string::npos);
    EXPECT_NE(Strings.find("Zoë 北京"), std::string::npos);
    EXPECT_NE(Sheet.find("<v>12.5</v>"), std::string::npos);
    EXPECT_NE(Sheet.find("<v>-3</v>"), std::string::npos);
    EXPECT_NE(ReadZipMember(Folder.File("a.xlsx"), "xl/styles.xml").find("formatCode=\"0.00\""), std::string::npos);
    // Two lines ask for 30 points, which the sheet stores as a custom height.
    EXPECT_NE(Sheet.find("customHeight=\"1\""), std::string::npos) << "the two-line row grows";
    struct stat Info{};
    ASSERT_EQ(::stat(Folder.File("a.xlsx").c_str(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 0777, 0600u);
}

TEST(Spreadsheet, ColumnWidthIsBounded)
{
    TTempFolder Folder;
    TWorksheetData Data;
    Data.MaxColumnWidth = 40;
    Data.Rows = {{TSheetCell::MakeText(WideString(300, u'x')), TSheetCell::MakeText(u"abc")}};
    WriteXlsxWorkbook(Folder.WideFile("w.xlsx"), Data);
    const std::string Sheet = SheetXml(Folder.File("w.xlsx"));
    // The stored width adds 5 pixels of padding to digits 7 pixels wide: (40 * 7 + 5) / 7, cut
    // down to a multiple of 1/256, is 40.7109375.
    EXPECT_NE(Sheet.find("width=\"40.7109375\""), std::string::npos) << Sheet;
    EXPECT_NE(ReadZipMember(Folder.File("w.xlsx"), "xl/sharedStrings.xml").find(std::string(300, 'x')), std::string::npos)
        << "the whole text is kept";
}

TEST(Spreadsheet, UnwritableFileRaises)
{
    TWorksheetData Data;
    Data.Rows = {{TSheetCell::MakeText(u"x")}};
    // The folder does not exist, so the failure appears when the workbook is closed and its file
    // is created.
    EXPECT_THROW(WriteXlsxWorkbook(u"/nonexistent-folder/x.xlsx", Data), Exception);
}

} // namespace
