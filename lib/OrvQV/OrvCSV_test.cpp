/*
 * Covers reading and writing CSV from the parser up to whole files. Parse feeds bytes straight to
 * the parser and gathers its callbacks into rows, while CsvFileFixture writes files into a
 * temporary folder and loads them into a table. The later tests go the other way, from a table to
 * lines and files, and end by reading an export back. Encodings run through both halves: ANSI,
 * UTF-8 and UTF-16 in, ANSI or UTF-8 out.
 */
#include "OrvCSV.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using TRows = std::vector<std::vector<WideString>>;

// Collects cells through the parser's callbacks. There is one open row from the start and each
// finished row opens the next, so the last one is dropped at the end. Cells of a row that the
// parser failed to finish would be dropped with it, which makes a missing OnRowDone show up as a
// lost row.
TRows Parse(const std::string& Bytes, bool AutoTrim = false)
{
    TMemoryStream stream;
    if (!Bytes.empty())
        stream.WriteBuffer(Bytes.data(), static_cast<int>(Bytes.size()));
    stream.SetPosition(0);
    TRows rows(1);
    TOrvCSVParser parser;
    parser.AutoTrim = AutoTrim;
    parser.OnCellDone = [&](int Row, int Column, const WideString& Text) {
        // The parser's own row and column numbers must agree with the count of what has arrived,
        // both from 0.
        EXPECT_EQ(Row, static_cast<int>(rows.size()) - 1);
        EXPECT_EQ(Column, static_cast<int>(rows.back().size()));
        rows.back().push_back(Text);
    };
    parser.OnRowDone = [&](int) { rows.emplace_back(); };
    parser.ParseCSVStream(&stream, u',');
    rows.pop_back(); // the row after the last one that ended
    return rows;
}

// Encodes by hand, byte order mark first, so that the test does not lean on the host's byte order.
// U+0416 becomes 16 04 in little-endian and 04 16 in big-endian.
std::string Utf16(const WideString& Text, bool BigEndian)
{
    std::string bytes = BigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (WideChar c : Text) {
        const char high = static_cast<char>(c >> 8);
        const char low = static_cast<char>(c & 0xFF);
        bytes += BigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// A temporary folder and one table per test. Tests that load several files reuse the table, so
// they also check that a load replaces the fields and records before it.
struct CsvFileFixture : ::testing::Test {
    TTempFolder Folder;
    TOrvCSVTable Table{nullptr};

    WideString Write(const std::string& Name, const std::string& Bytes)
    {
        // Binary mode keeps the line breaks as given. The stream is a temporary, so the file is
        // closed before its name is returned.
        std::ofstream(Folder.File(Name), std::ios::binary) << Bytes;
        return Folder.WideFile(Name);
    }

    std::vector<WideString> FieldNames()
    {
        std::vector<WideString> names;
        for (int i = 0; i < Table.FieldCount(); ++i)
            names.push_back(Table.Fields()[i]->FieldName());
        return names;
    }

    // Walks the table from the first record and leaves it at the end; a test that goes on to edit
    // must position it again.
    TRows Records()
    {
        TRows rows;
        for (Table.First(); !Table.Eof(); Table.Next()) {
            rows.emplace_back();
            for (int i = 0; i < Table.FieldCount(); ++i) {
                // A cell the file did not have must read as an empty string, not as null.
                EXPECT_FALSE(Table.Fields()[i]->IsNull());
                rows.back().push_back(Table.Fields()[i]->AsString());
            }
        }
        return rows;
    }
};

} // namespace

TEST(CsvParser, CellsRowsAndQuotes)
{
    struct Case {
        const char* Name;
        std::string Input;
        TRows Expected;
    };
    // Each case pins one rule of the grammar. A separator opens a cell only if something follows
    // it on the row, so "a,b," has two cells while ",a" has two as well, the first one empty. A
    // closing quote ends the quoting for the rest of the cell, which is why the last quote of
    // "ab"c" stays in the text.
    const Case cases[] = {
        {"plain", "a,b\r\n1,2", {{u"a", u"b"}, {u"1", u"2"}}},
        {"trailing separator gives no empty cell", "a,b,\n1", {{u"a", u"b"}, {u"1"}}},
        {"leading separator gives an empty cell", ",a", {{u"", u"a"}}},
        {"doubled quotes", "\"x\"\"y\",z", {{u"x\"y", u"z"}}},
        {"quote after the closing quote is ordinary", "\"ab\"c\"", {{u"ab" u"c\""}}},
        {"quote inside an unquoted cell", "x \"y\" z", {{u"x \"y\" z"}}},
        {"quoted line breaks become CR LF", "\"a\nb\",\"c\r\nd\",\"e\rf\"", {{u"a\r\nb", u"c\r\nd", u"e\r\nf"}}},
        {"quoted separator", "\"a,b\",c", {{u"a,b", u"c"}}},
        {"empty line is a row without cells", "a\n\nb", {{u"a"}, {}, {u"b"}}},
        {"final line break adds no row", "a\r\n", {{u"a"}}},
        {"CR alone ends a row", "a\rb", {{u"a"}, {u"b"}}},
        {"open quote takes the rest", "\"open,\nrest", {{u"open,\r\nrest"}}},
        {"doubled curly quotes become single", "\x93\x93q\x94\x94,\x93x", {{u"\u201Cq\u201D", u"\u201Cx"}}},
        {"ANSI through the code page", "\x80 \xE9", {{u"\u20AC \u00E9"}}},
        {"UTF-8 with its mark", "\xEF\xBB\xBF\xD0\x96,\xE2\x82\xAC", {{u"\u0416", u"\u20AC"}}},
        {"empty input", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.Input), c.Expected) << c.Name;

    // Trimming takes spaces and tabs around a cell, and also those inside its quotes.
    EXPECT_EQ(Parse(" a ,\tb\t,\" c \"", true), (TRows{{u"a", u"b", u"c"}}));
}

TEST(CsvParser, Utf16OfBothByteOrdersReadsTheSame)
{
    // Holds a letter outside ASCII, a doubled quote and a CR LF, so swapped bytes would spoil the
    // structure as well as the text.
    const WideString text = u"\u0416a,\"b\"\"\u4E2D\"\r\n1,2";
    const TRows expected{{u"\u0416a", u"b\"\u4E2D"}, {u"1", u"2"}};
    EXPECT_EQ(Parse(Utf16(text, false)), expected);
    EXPECT_EQ(Parse(Utf16(text, true)), expected);
}

TEST(CsvParser, StateCarriesAcrossReadBlocks)
{
    // Many rows, so that the blocks read from the stream end in every
    // position of a row: inside doubled quotes, between CR and LF, ...
    const std::string row = "\"a\"\"b\",\"c\r\nd\",e\r\n";
    // One row is 17 characters long. That shares no factor with a block size that is a power of
    // two, so successive blocks would end at shifting places in the row.
    std::string ansi;
    WideString wide;
    for (int i = 0; i < 40000; ++i) {
        ansi += row;
        wide += u"\"a\"\"b\",\"c\r\nd\",e\r\n";
    }
    for (const TRows& rows : {Parse(ansi), Parse(Utf16(wide, false))}) {
        ASSERT_EQ(rows.size(), 40000u);
        for (const auto& cells : rows)
            ASSERT_EQ(cells, (std::vector<WideString>{u"a\"b", u"c\r\nd", u"e"}));
    }
}

TEST_F(CsvFileFixture, FieldsComeFromTheHeaderRow)
{
    Table.LoadFromFile(Write("a.csv", "a,b\r\n1,2"));
    EXPECT_EQ(FieldNames(), (std::vector<WideString>{u"a", u"b"}));
    EXPECT_EQ(Records(), (TRows{{u"1", u"2"}}));
    EXPECT_EQ(Table.FieldByName(u"a")->DataType(), ftWideString);

    // An empty name and a repeated one, compared without regard to case, are replaced by "Field"
    // and the column number, counted from 1.
    Table.LoadFromFile(Write("b.csv", "Name,,name\nx"));
    EXPECT_EQ(FieldNames(), (std::vector<WideString>{u"Name", u"Field2", u"Field3"}));

    Table.Close();
    // With the option off the first row is data: p and q become a record and the fields take
    // numbered names.
    Table.SetFirstRowHasFieldNames(false);
    Table.LoadFromFile(Write("c.csv", "p,q\n"));
    EXPECT_EQ(FieldNames(), (std::vector<WideString>{u"Field1", u"Field2"}));
    EXPECT_EQ(Records(), (TRows{{u"p", u"q"}}));
}

TEST_F(CsvFileFixture, WideHeadersAreNamedOnceAndRefusedPastTheFieldLimit)
{
    // 4095 equal names: the first keeps its name, the rest take the numbers
    // of their columns (each taken name once, not every column per cell).
    std::string header = "x";
    for (int i = 1; i < MaxDataSetFieldCount; ++i)
        header += ",x";
    // A header of exactly the limit must still load; the row below it fills just the first column.
    Table.LoadFromFile(Write("widest.csv", header + "\r\n1"));
    ASSERT_EQ(Table.FieldCount(), MaxDataSetFieldCount);
    EXPECT_EQ(Table.Fields()[0]->FieldName(), u"x");
    EXPECT_EQ(Table.Fields()[1]->FieldName(), u"Field2");
    EXPECT_EQ(Table.Fields()[MaxDataSetFieldCount - 1]->FieldName(), u"Field4095");

    // Past the limit the file is refused as soon as the column is read, in a
    // header or in a row.
    const std::string cells(1000000, ',');
    for (const std::string& bytes : {cells, "a\r\n" + cells}) {
        const WideString file = Write("wide.csv", bytes);
        try {
            Table.LoadFromFile(file);
            ADD_FAILURE() << "a file of a million columns was read";
        } catch (const EOrvInternalError& E) {
            EXPECT_EQ(E.Message(), file + u" has more than 4095 columns.");
        }
        // Also holds for the second file, whose header was fine and whose row was too wide:
        // nothing half loaded stays open.
        EXPECT_FALSE(Table.Active());
    }
}

TEST_F(CsvFileFixture, RowsOfAnyLengthAndBlankLines)
{
    Table.LoadFromFile(Write("d.csv", "a,b\n1\n2,3,4\n\n\n5,6\n\n\n"));
    EXPECT_EQ(FieldNames(), (std::vector<WideString>{u"a", u"b", u"Field3"}));
    // The longest row sets the number of fields, so the third column appears through "2,3,4".
    // Blank lines between records count as empty records, while the two after "5,6" are dropped.
    EXPECT_EQ(Records(), (TRows{{u"1", u"", u""}, {u"2", u"3", u"4"}, {u"", u"", u""}, {u"", u"", u""}, {u"5", u"6", u""}}));
    // Field sizes: the longest cell, at least MinFieldSize.
    EXPECT_EQ(Table.FieldByName(u"a")->Size(), 1);
    Table.Close();
    Table.SetMinFieldSize(5);
    // Reopening builds the fields anew with the new minimum: the longest cell of b has one
    // character, so its size is now 5.
    Table.Open();
    EXPECT_EQ(Table.FieldByName(u"b")->Size(), 5);
}

// Edits a loaded table in each way, sorts it, and then reopens it to see that the edits stayed in
// memory.
TEST_F(CsvFileFixture, LoadedRecordsTakeEditsInsertsDeletesAndSorting)
{
    Table.LoadFromFile(Write("e.csv", "a,b\n2,caf\xE9\n1\n3,z\n"));
    Table.First();
    Table.Edit();
    // Replaces text that came from an ANSI file with a letter its code page lacks; a record must
    // not be tied to the encoding it was loaded from.
    Table.FieldByName(u"b")->SetAsString(u"\u0416");
    Table.Post();
    Table.Append();
    Table.FieldByName(u"a")->SetAsString(u"0");
    Table.FieldByName(u"b")->SetAsString(u"new");
    Table.Post();
    // The field is text, so the key is the string "3" and not a number.
    ASSERT_TRUE(Table.Locate(u"a", Variant(u"3"), 0));
    Table.Delete();
    EXPECT_EQ(Records(), (TRows{{u"2", u"\u0416"}, {u"1", u""}, {u"0", u"new"}}));
    Table.SetSort(u"a");
    EXPECT_EQ(Records(), (TRows{{u"0", u"new"}, {u"1", u""}, {u"2", u"\u0416"}}));
    Table.Close();
    Table.SetSort(u"");
    // Opening reads the file again: the edit, the new record and the deletion are gone, and with
    // the sort cleared the records stand in file order.
    Table.Open();
    EXPECT_EQ(Records(), (TRows{{u"2", u"caf\u00E9"}, {u"1", u""}, {u"3", u"z"}}));
}

// The same text in both byte orders must give the same records. The little-endian result is
// compared with literal text too, since two equal mistakes would otherwise pass.
TEST_F(CsvFileFixture, BigEndianFilesReadLikeTheirTwins)
{
    const WideString text = u"N\u00E4me\r\n\u0416\u4E2D\r\n";
    Table.LoadFromFile(Write("le.csv", Utf16(text, false)));
    const TRows little = Records();
    Table.LoadFromFile(Write("be.csv", Utf16(text, true)));
    EXPECT_EQ(Records(), little);
    EXPECT_EQ(little, (TRows{{u"\u0416\u4E2D"}}));
    EXPECT_EQ(FieldNames(), (std::vector<WideString>{u"N\u00E4me"}));
}

TEST_F(CsvFileFixture, AMissingFileLeavesTheTableClosed)
{
    // The failed load must leave the table usable, which the rename below proves: an open table
    // refuses a new file name.
    EXPECT_THROW(Table.LoadFromFile(Folder.WideFile("none.csv")), EOrvInternalError);
    EXPECT_FALSE(Table.Active());
    Table.SetFileName(u"x"); // allowed while closed
}

TEST_F(CsvFileFixture, LoadsFromStrings)
{
    TOrvStringList lines;
    lines.Add(u"K,V");
    lines.Add(u"\u0416,\"1,2\"");
    Table.LoadFromStrings(&lines);
    EXPECT_EQ(Records(), (TRows{{u"\u0416", u"1,2"}}));
    // The table is open after the load, and the file name may not change while it is.
    EXPECT_THROW(Table.SetFileName(u"other.csv"), EDatabaseError);
}

TEST(CsvWriter, CellsAreQuotedWithTheirQuotesDoubled)
{
    EXPECT_EQ(CSV_Cell(u""), u"\"\"");
    EXPECT_EQ(CSV_Cell(u"say \"hi\""), u"\"say \"\"hi\"\"\"");
    // CR LF, CR and LF each become one LF, so a break inside a cell differs from the CR LF between
    // rows.
    EXPECT_EQ(CSV_Cell(u"a\r\nb\rc\nd"), u"\"a\nb\nc\nd\"");
    // Curly quotes are doubled like straight ones, because the parser turns a doubled curly quote
    // back into a single one.
    EXPECT_EQ(CSV_Cell(u"\u201Cq\u201D"), u"\"\u201C\u201Cq\u201D\u201D\"");
    WideString line;
    Csv_AddValue(line, u"a");
    Csv_AddValue(line, u"");
    // An empty value still takes its place as a pair of quotes, so later columns do not shift.
    EXPECT_EQ(line, u"\"a\",\"\"");
}

TEST_F(CsvFileFixture, RichTextCellsAreWrittenAsTheirPlainText)
{
    // Ann's memo is real rich text: its font and colour tables vanish, \par becomes a line break,
    // the closing one is dropped, and \'80 turns into the euro sign through the code page. Bob's
    // memo starts with a brace but not with {\rtf, so it must come out as typed.
    Table.LoadFromFile(Write("memo.csv",
        "Name,Memo\n"
        "Ann,\"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}"
        "\\f0 Called \\cf1 Tuesday\\cf0\\par Will give \\'80 50\\par}\"\n"
        "Bob,\"{\\rt not rich\"\n"));
    Table.First();
    EXPECT_EQ(GetCsvLineForRecord(&Table), u"\"Ann\",\"Called Tuesday\nWill give \u20AC 50\"");
    Table.Next();
    EXPECT_EQ(GetCsvLineForRecord(&Table), u"\"Bob\",\"{\\rt not rich\"");
}

// Exports a table, loads the result into a second table and compares the records, once with text
// that fits the code page and once with text that does not.
TEST_F(CsvFileFixture, ExportedFilesReadBackUnchanged)
{
    Table.LoadFromFile(Write("src.csv", "Name,Note\n\"caf\xE9\",\"two\nlines\"\n\"say \"\"hi\"\"\",\x93q\x94\n"));
    TOrvStringList lines;
    ExportDataSetToCsvStrings(&Table, &lines, true);
    // The export moves the table's own cursor to the end and leaves it there, but it must enable
    // the controls again.
    EXPECT_TRUE(Table.Eof());
    EXPECT_FALSE(Table.ControlsDisabled());
    ASSERT_EQ(lines.Count(), 3);
    EXPECT_EQ(lines.Strings(0), u"\"Name\",\"Note\"");
    EXPECT_EQ(lines.Strings(1), u"\"caf\u00E9\",\"two\nlines\"");

    // Everything fits the system code page: written as ANSI.
    const WideString ansiFile = Folder.WideFile("ansi.csv");
    ExportDataSetToCsvFile(&Table, ansiFile, true);
    std::ifstream ansiIn(Folder.File("ansi.csv"), std::ios::binary);
    const std::string ansiBytes((std::istreambuf_iterator<char>(ansiIn)), std::istreambuf_iterator<char>());
    const std::string start = "\"Name\",\"Note\"\r\n\"caf\xE9\",\"two\nlines\"\r\n";
    EXPECT_EQ(ansiBytes.substr(0, start.size()), start);

    const TRows original = Records();
    TOrvCSVTable copy{nullptr};
    copy.LoadFromFile(ansiFile);
    TRows copied;
    for (copy.First(); !copy.Eof(); copy.Next())
        copied.push_back({copy.Fields()[0]->AsString(), copy.Fields()[1]->AsString()});
    // The line break survives the trip in three forms: loading made it CR LF, the export wrote LF,
    // and loading the copy makes it CR LF again.
    EXPECT_EQ(copied, original);

    // A character outside the system code page: UTF-8 with its mark, nothing lost.
    Table.First();
    Table.Edit();
    Table.FieldByName(u"Note")->SetAsString(u"\u0416\u4E2D");
    Table.Post();
    const WideString utf8File = Folder.WideFile("utf8.csv");
    ExportDataSetToCsvFile(&Table, utf8File, false);
    std::ifstream utf8In(Folder.File("utf8.csv"), std::ios::binary);
    const std::string utf8Bytes((std::istreambuf_iterator<char>(utf8In)), std::istreambuf_iterator<char>());
    EXPECT_EQ(utf8Bytes.substr(0, 3), "\xEF\xBB\xBF");
    // This file was exported without a header, so its first row must be read as a record.
    copy.SetFirstRowHasFieldNames(false);
    copy.LoadFromFile(utf8File);
    EXPECT_EQ(copy.Fields()[1]->AsString(), u"\u0416\u4E2D");

    EXPECT_THROW(ExportDataSetToCsvStrings(nullptr, &lines, false), EOrvInternalError);
    EXPECT_THROW(ExportDataSetToCsvStrings(&Table, nullptr, false), EOrvInternalError);
}
