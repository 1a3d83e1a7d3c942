/*
 * Exports one small grid, with gaps, quotes, a line break and accents in its cells, first to
 * strings and then to a file, and compares the exact text of both.
 */
#include "OrvCSVGrid.h"

#include "OrvSysUtils.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {
std::string ReadBytes(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}
} // namespace

TEST(OrvCSVGrid, EveryRowAndCellFixedOnesIncluded)
{
    TOrvStringGrid Grid(nullptr);
    Grid.SetColCount(3);
    Grid.SetRowCount(3);
    Grid.SetCells(0, 0, u"Name");
    Grid.SetCells(1, 0, u"Note");
    Grid.SetCells(0, 1, u"Ann");
    Grid.SetCells(1, 1, u"said \"hi\"\r\nbye");
    Grid.SetCells(2, 2, u"été");
    TOrvStringList Lines;
    // Shows that the list is cleared: if this line survived, the count below would be 4.
    Lines.Add(u"stale");
    ExportStringGridToCSVStrings(&Grid, &Lines);
    ASSERT_EQ(Lines.Count(), 3);
    EXPECT_EQ(Lines.Strings(0), u"\"Name\",\"Note\",\"\"");
    // The CR LF inside the cell is written as a bare LF, which keeps it apart from the CR LF that
    // ends a row in the file.
    EXPECT_EQ(Lines.Strings(1), u"\"Ann\",\"said \"\"hi\"\"\nbye\",\"\"");
    EXPECT_EQ(Lines.Strings(2), u"\"\",\"\",\"été\"");
    EXPECT_THROW(ExportStringGridToCSVStrings(&Grid, nullptr), EOrvInternalError);

    // The file is ANSI text with CR LF line ends.
    TTempFolder Folder;
    ExportStringGridToCSVFile(&Grid, Folder.WideFile("grid.csv"));
    EXPECT_EQ(ReadBytes(Folder.File("grid.csv")),
              "\"Name\",\"Note\",\"\"\r\n\"Ann\",\"said \"\"hi\"\"\nbye\",\"\"\r\n\"\",\"\",\"\xE9t\xE9\"\r\n");
}
