/*
 * Checks how wide lists and their byte-string view read and write streams and files: which
 * encoding a mark selects, where the stream is left, and which bytes are written. Streams are
 * filled in memory by Load, while the file tests work in a temporary folder. Expected bytes are
 * spelled out, so a wrong byte order or a missing line break shows directly.
 */
#include "OrvClasses.h"

#include "OrvStringsForTests.h"
#include "OrvSystem.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string Contents(TMemoryStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
}

// Rewinds after writing, since the list reads from the stream's position and would otherwise find
// nothing.
void Load(TMemoryStream& stream, const std::string& bytes)
{
    stream.Clear();
    stream.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
    stream.SetPosition(0);
}

} // namespace

TEST(TOrvStringsFiles, LoadFromStreamReadsWhatTheMarkNames)
{
    struct Case {
        const char* name;
        std::string bytes;
        Lines lines;
    };
    // The lengths given keep the zero bytes, at which a plain literal would end as a string. The
    // literals are split where a following letter such as a or b would be read as part of the hex
    // escape. The case without a mark expects E9 and 80 to convert as in Windows-1252.
    const Case cases[] = {
        {"UTF-16LE", std::string("\xFF\xFE" "a\0\r\0\n\0b\0", 10), {u"a", u"b"}},
        {"UTF-16LE, odd last byte", std::string("\xFF\xFE" "a\0b", 5), {u"a"}},
        {"UTF-16BE", std::string("\xFE\xFF\0a\0\n\0b", 8), {u"a", u"b"}},
        {"UTF-8 with a supplementary character", "\xEF\xBB\xBF" "h\xC3\xA9\r\n\xF0\x9F\x98\x80", {u"h\u00E9", u"\U0001F600"}},
        {"malformed UTF-8", "\xEF\xBB\xBF" "a\xFF" "b", {u"a\uFFFDb"}},
        {"no mark", "caf\xE9\n\x80", {u"caf\u00E9", u"\u20AC"}},
        {"one byte", "x", {u"x"}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) {
        TMemoryStream stream;
        Load(stream, c.bytes);
        TOrvStringList list;
        list.LoadFromStream(&stream, true);
        EXPECT_EQ(LinesOf(list), c.lines) << c.name;
        // Everything is consumed, even the odd last byte that makes no unit.
        EXPECT_EQ(stream.Position(), static_cast<Int64>(c.bytes.size())) << c.name;
    }
}

TEST(TOrvStringsFiles, AutoDetectLeavesTheStreamBehindTheMark)
{
    struct Case {
        std::string bytes;
        TOrvStreamCharSet charSet;
        Int64 position;
    };
    // EF BB x is read as three bytes and given back, EF BB is given back after two, and a single
    // FF is not read at all.
    const Case cases[] = {
        {"\xFF\xFE", csUnicode, 2},
        {"\xFE\xFF" "ab", csUnicodeSwapped, 2},
        {"\xEF\xBB\xBF", csUtf8, 3},
        {"\xEF\xBB" "x", csAnsi, 0},
        {"\xEF\xBB", csAnsi, 0},
        {"\xFF", csAnsi, 0},
    };
    for (const Case& c : cases) {
        TMemoryStream stream;
        Load(stream, c.bytes);
        EXPECT_EQ(AutoDetectCharacterSet(&stream), c.charSet) << ::testing::PrintToString(c.bytes);
        EXPECT_EQ(stream.Position(), c.position) << ::testing::PrintToString(c.bytes);
    }
}

TEST(TOrvStringsFiles, OneByteFileIsAnsiButAStreamWithoutDetectionIsUtf16)
{
    TTempFolder folder;
    WriteBytes(folder.File("one.txt"), "x");
    TOrvStringList list;
    list.LoadFromFile(folder.WideFile("one.txt"));
    EXPECT_EQ(LinesOf(list), Lines{u"x"});
    EXPECT_EQ(list.LastFileCharSet(), csAnsi);

    TMemoryStream stream;
    Load(stream, "x");
    list.LoadFromStream(&stream, false);
    // One byte makes no UTF-16 unit, so the text is empty and the line loaded from the file is
    // cleared.
    EXPECT_EQ(list.Count(), 0);
}

TEST(TOrvStringsFiles, SaveWritesTheMarkAndABreakAfterEveryLine)
{
    TTempFolder folder;
    const std::string original("\xFF\xFE" "a\0\r\0\n\0b\0", 10);
    WriteBytes(folder.File("in.txt"), original);
    TOrvStringList list;
    list.LoadFromFile(folder.WideFile("in.txt"));
    EXPECT_EQ(list.LastFileCharSet(), csUnicode);
    list.SaveToFile(folder.WideFile("out.txt"));
    // The file read had no break after b; saving adds one, which makes four more bytes.
    EXPECT_EQ(ReadBytes(folder.File("out.txt")), original + std::string("\r\0\n\0", 4));

    TMemoryStream stream;
    list.SaveToStream(&stream, false);
    // Six units, a CR LF b CR LF, make twelve bytes when the mark is left out.
    EXPECT_EQ(Contents(stream), std::string("a\0\r\0\n\0b\0\r\0\n\0", 12));
}

TEST(TOrvStringsFiles, MissingFilesRaiseTheStreamErrors)
{
    TTempFolder folder;
    TOrvStringList list;
    const WideString missing = folder.WideFile("missing.txt");
    try {
        list.LoadFromFile(missing);
        // FAIL returns from the test when nothing was raised. An error of another type passes the
        // catch and fails the test as well.
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), u"Cannot open file " + missing);
    }
    const WideString unreachable = folder.WideFile("no/such/folder.txt");
    try {
        list.SaveToFile(unreachable);
        FAIL() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), u"Cannot create file " + unreachable);
    }
}

TEST(TAnsiStringsForWideStringsAdapter, StreamsConvertWithTheGivenCodePage)
{
    TOrvStringList list;
    TAnsiStrings* view = list.AnsiStrings();

    TMemoryStream stream;
    Load(stream, "skip\xE9t\xE9\r\nx");
    // Loading begins where the stream stands, so the four bytes of skip must not reach the list.
    stream.SetPosition(4);
    view->LoadFromStreamEx(&stream, 1252);
    EXPECT_EQ(LinesOf(list), (Lines{u"\u00E9t\u00E9", u"x"}));

    TMemoryStream utf8;
    view->SaveToStreamEx(&utf8, CP_UTF8);
    // The one byte E9 has become the two bytes C3 A9, and x has gained its line break.
    EXPECT_EQ(Contents(utf8), "\xC3\xA9t\xC3\xA9\r\nx\r\n");

    TMemoryStream system;
    view->SaveToStream(&system);
    // SaveToStream uses CP_ACP, so the expected E9 needs a system code page that places é as
    // Windows-1252 does.
    EXPECT_EQ(Contents(system), "\xE9t\xE9\r\nx\r\n");

    TTempFolder folder;
    view->SaveToFile(folder.WideFile("ansi.txt"));
    EXPECT_EQ(ReadBytes(folder.File("ansi.txt")), "\xE9t\xE9\r\nx\r\n");
}
