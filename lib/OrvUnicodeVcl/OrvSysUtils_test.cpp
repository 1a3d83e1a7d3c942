/*
 * Runs the buffer, string, file-name, file and folder routines against fixed inputs and checks
 * their exact results, edge cases included. Tables of cases serve routines that take one text or
 * one pair of modes, and straight sequences serve those where one call sets up the next. File
 * tests work on real entries inside a temporary folder, and those built on the fixture share its
 * helpers for naming, creating and listing them. Two tests switch the process's current folder for
 * relative names and put it back, and one changes the time zone for a single search.
 */
#include "OrvSysUtils.h"

#include "ScopedEnv.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ---- buffers ---------------------------------------------------------------------

TEST(OrvSysUtilsBuffers, CopyScanAndSearch)
{
    WideChar buffer[8];
    // Three units and a terminator are written, so four of the eight are used and "def" is left
    // out.
    StrLCopyW(buffer, u"abcdef", 3);
    EXPECT_EQ(WideString(buffer), u"abc");
    // The buffer now holds "xyz", and the end and scan checks below count their offsets in that
    // text.
    EXPECT_EQ(StrLenW(StrCopyW(buffer, u"xyz")), 3u);
    EXPECT_EQ(StrEndW(buffer), buffer + 3);

    EXPECT_EQ(StrScanW(buffer, u'y'), buffer + 1);
    EXPECT_EQ(StrScanW(buffer, u'\0'), buffer + 3); // the terminator is found
    EXPECT_EQ(StrScanW(buffer, u'q'), nullptr);

    const WideChar* text = u"abcabc";
    EXPECT_EQ(StrPosW(text, u"ca"), text + 2);
    EXPECT_EQ(StrPosW(text, u""), nullptr);
    EXPECT_EQ(StrPosW(u"", u"a"), nullptr);
    EXPECT_EQ(StrPosW(static_cast<const WideChar*>(nullptr), u"a"), nullptr);
    EXPECT_EQ(StrPosW(text, u"x"), nullptr);

    // The array is zero-filled behind the text. Moving six units one place up fills indexes 1 to
    // 6, and the zero at index 7 still ends the result. A plain forward copy would smear the first
    // "a" over the whole range instead.
    WideChar overlap[8] = u"abcdef";
    StrMoveW(overlap + 1, overlap, 6);
    EXPECT_EQ(WideString(overlap), u"aabcdef");
}

TEST(OrvSysUtilsBuffers, ByteTextsGoThroughTheConversionCodePage)
{
    WideChar buffer[8];
    // The limit of 2 leaves room for the euro sign and "x", so "yz" is dropped. The hex escape
    // ends at "x" because that is no hex digit.
    StrPLCopyW(buffer, "\x80xyz", 2); // code page 1252: 0x80 is the euro sign
    EXPECT_EQ(WideString(buffer), u"\u20ACx");
    StrPCopyW(buffer, "\xE9t\xE9");
    EXPECT_EQ(WideString(buffer), u"\u00E9t\u00E9");
}

TEST(OrvSysUtilsBuffers, AllocatedBlocksCarryTheirSize)
{
    WideChar* block = StrAllocW(10);
    Cardinal size = 0;
    // The size sits in the four bytes just before the returned pointer, hence the step back in
    // bytes and not in units. For 10 units it is 10 * 2 + 4 = 24.
    std::memcpy(&size, reinterpret_cast<Byte*>(block) - 4, 4);
    EXPECT_EQ(size, 10u * 2 + 4);
    StrDisposeW(block);

    WideChar* copy = StrNewW(u"hello");
    EXPECT_EQ(WideString(copy), u"hello");
    std::memcpy(&size, reinterpret_cast<Byte*>(copy) - 4, 4);
    // Five letters and the terminator make six units, so the prefix holds 6 * 2 + 4 = 16.
    EXPECT_EQ(size, 6u * 2 + 4);
    StrDisposeW(copy);
    EXPECT_EQ(StrNewW(nullptr), nullptr);
}

// ---- strings ---------------------------------------------------------------------

TEST(OrvSysUtilsStrings, StringReplace)
{
    // Rows of note: in "catalog cat" the match inside "catalog" fails the whole-word test and does
    // not use up the single replacement, so the later "cat" is still replaced. In
    // "concat,cat.cat\ncat" a comma, a full stop and a line feed all bound a word. "aaaa" gives
    // "bb" because the search goes on behind each match, so matches never overlap. An empty
    // pattern changes nothing.
    const struct {
        const char16_t* Text;
        const char16_t* Old;
        const char16_t* New;
        TReplaceFlags Flags;
        bool WholeWord;
        const char16_t* Result;
    } cases[] = {
        {u"cat catalog cat", u"cat", u"dog", rfReplaceAll, true, u"dog catalog dog"},
        {u"cat catalog cat", u"cat", u"dog", rfReplaceAll, false, u"dog dogalog dog"},
        {u"cat catalog cat", u"cat", u"dog", 0, false, u"dog catalog cat"},
        {u"catalog cat", u"cat", u"dog", 0, true, u"catalog dog"},
        {u"concat,cat.cat\ncat", u"cat", u"dog", rfReplaceAll, true, u"concat,dog.dog\ndog"},
        {u"Cat CAT cAt", u"cat", u"dog", rfReplaceAll | rfIgnoreCase, false, u"dog dog dog"},
        {u"A Cat's", u"CAT", u"dog", rfIgnoreCase, true, u"A dog's"}, // the rest keeps its case
        {u"Cat", u"cat", u"dog", rfReplaceAll, false, u"Cat"},
        {u"aaaa", u"aa", u"b", rfReplaceAll, false, u"bb"},
        {u"text", u"", u"x", rfReplaceAll, false, u"text"},
        {u"", u"a", u"x", rfReplaceAll, false, u""},
        {u"x\r\n\r\ny", u"\r\n\r\n", u"|", rfReplaceAll, false, u"x|y"},
    };
    // The UTF-8 forms are there for the failure message, which then names the row by its text and
    // pattern.
    for (const auto& c : cases)
        EXPECT_EQ(WideStringReplace(c.Text, c.Old, c.New, c.Flags, c.WholeWord), c.Result)
            << Utf16ToUtf8(c.Text) << " / " << Utf16ToUtf8(c.Old);
}

TEST(OrvSysUtilsStrings, SameTextIgnoresOnlyTheCaseOfLetters)
{
    EXPECT_TRUE(WideSameText(u"Zel Ärger", u"zEL äRGER"));
    EXPECT_TRUE(WideSameText(u"", u""));
    // An accent makes a different letter, not a different case, so these two differ.
    EXPECT_FALSE(WideSameText(u"Elise", u"Élise"));
    EXPECT_FALSE(WideSameText(u"abc", u"abc "));
}

TEST(OrvSysUtilsStrings, AdjustLineBreaksInEveryStyle)
{
    // The text holds every kind of break. Its last one, LF followed by CR, is not a pair and
    // counts as two breaks, which is why each result has an empty line before "f".
    const WideString mixed = u"a\rb\r\nc\nd\u2028e\n\rf";
    EXPECT_EQ(OrvAdjustLineBreaks(mixed, tlbsLF), u"a\nb\nc\nd\ne\n\nf");
    EXPECT_EQ(OrvAdjustLineBreaks(mixed, tlbsCRLF), u"a\r\nb\r\nc\r\nd\r\ne\r\n\r\nf");
    EXPECT_EQ(OrvAdjustLineBreaks(mixed, tlbsCR), u"a\rb\rc\rd\re\r\rf");
    // The first CR stands alone and the second joins the LF, so three units make two breaks.
    EXPECT_EQ(OrvAdjustLineBreaks(u"\r\r\n", tlbsLF), u"\n\n");
    EXPECT_EQ(OrvAdjustLineBreaks(u"", tlbsCRLF), u"");
}

TEST(OrvSysUtilsStrings, ExtractQuotedStr)
{
    // Six quotes in a row read as the opening one, two doubled pairs and the closing one, so the
    // text is two quotes and the rest is " y". In the third row the last two quotes are a pair, so
    // the text has no closing quote and runs to the terminator.
    const struct {
        const char16_t* Text;
        WideChar Quote;
        const char16_t* Result;
        const char16_t* Rest; // where P stands afterwards
    } cases[] = {
        {u"\"ab\"\"c\"x", u'"', u"ab\"c", u"x"},
        {u"\"abc", u'"', u"abc", u""}, // no closing quote: nothing is cut off
        {u"\"a\"\"", u'"', u"a\"", u""},
        {u"\"\"", u'"', u"", u""},
        {u"\"\"\"\"\"\" y", u'"', u"\"\"", u" y"},
        {u"abc", u'"', u"", u"abc"},
        {u"'it''s' ok", u'\'', u"it's", u" ok"},
        {u"", u'"', u"", u""},
    };
    for (const auto& c : cases) {
        // The extraction moves the pointer, so each row starts from a fresh copy, and the rest can
        // be checked only after the call.
        const WideChar* p = c.Text;
        EXPECT_EQ(WideExtractQuotedStr(p, c.Quote), c.Result) << Utf16ToUtf8(c.Text);
        EXPECT_EQ(WideString(p), c.Rest) << Utf16ToUtf8(c.Text);
    }
    EXPECT_EQ(WideQuotedStr(u"a\"b", u'"'), u"\"a\"\"b\"");
    // A round trip: the three quotes in the text double to six, and two more enclose it. The
    // quoted string needs a name because the pointer walks through its buffer and must not outlive
    // it.
    const WideString quoted = WideQuotedStr(u"'x''", u'\'');
    const WideChar* p = quoted.c_str();
    EXPECT_EQ(WideExtractQuotedStr(p, u'\''), u"'x''");
    EXPECT_EQ(*p, u'\0');
}

TEST(OrvSysUtilsStrings, CaseAndCharacterClasses)
{
    EXPECT_EQ(Orv_WideUpperCase(u"abc\u00E9\u0436"), u"ABC\u00C9\u0416");
    EXPECT_EQ(Orv_WideLowerCase(u"ABC\u00C9\u0416"), u"abc\u00E9\u0436");
    // Positions count from 1: "the " takes 1 to 4, so "cat" starts at 5.
    EXPECT_EQ(WideTextPos(u"CaT", u"the cat"), 5);
    EXPECT_EQ(WideTextPos(u"dog", u"the cat"), 0);
    EXPECT_EQ(WideTextPos(u"", u"the cat"), 0);
    EXPECT_EQ(WideLastChar(u"ab"), u'b');
    EXPECT_EQ(WideLastChar(u""), u'\0');

    // The tab and the no-break space U+00A0 separate words just as the plain space does.
    for (const WideChar c : {u'\0', u' ', u'\t', u',', u'.', u'!', u'\u00A0'})
        EXPECT_TRUE(IsWordSeparator(c)) << int(c);
    for (const WideChar c : {u'a', u'Z', u'5', u'\u00E9', u'\u0436'})
        EXPECT_FALSE(IsWordSeparator(c)) << int(c);
    EXPECT_TRUE(IsWideCharDigit(u'7'));
    EXPECT_FALSE(IsWideCharDigit(u'x'));
    EXPECT_TRUE(IsWideCharSpace(u'\n'));
    EXPECT_TRUE(IsWideCharPunct(u';'));
    EXPECT_TRUE(IsWideCharAlphaNumeric(u'\u0436'));
    EXPECT_TRUE(IsWideCharAlphaNumeric(u'3'));
    EXPECT_FALSE(IsWideCharAlphaNumeric(u'-'));
}

TEST(OrvSysUtilsStrings, MappableToTheConversionCodePage)
{
    // The tests run with code page 1252.
    EXPECT_TRUE(IsWideCharMappableToAnsi(u'a'));
    // Code page 1252 has a place for the accented letter and the euro sign, but none for the
    // Cyrillic and Chinese characters below.
    EXPECT_TRUE(IsWideCharMappableToAnsi(u'\u00E9'));
    EXPECT_TRUE(IsWideCharMappableToAnsi(u'\u20AC'));
    EXPECT_FALSE(IsWideCharMappableToAnsi(u'\u0436'));
    EXPECT_FALSE(IsWideCharMappableToAnsi(u'\u4E2D'));
}

TEST(OrvSysUtilsStrings, RecognisesRichText)
{
    EXPECT_TRUE(IsRTF(u"{\\rtf1\\ansi}"));
    EXPECT_TRUE(IsRTF(u"{\\RTF"));
    EXPECT_TRUE(IsRTF(u"{urtf1"));
    // The text must reach the end of the marker: "{\rt" stops one letter short. Nothing may stand
    // before the brace either, not even a space.
    EXPECT_FALSE(IsRTF(u"{\\rt"));
    EXPECT_FALSE(IsRTF(u" {\\rtf1"));
}

TEST(OrvSysUtilsStrings, DoubleTerminatedLists)
{
    // An array and not a pointer, so that the embedded zeros count. "one" starts at index 0, "two"
    // at 4 and "three" at 8; the zero written last is at 13 and the literal's own at 14, which
    // makes 15 units in all.
    const WideChar list[] = u"one\0two\0three\0"; // and the literal's own terminator
    EXPECT_EQ(FindDoubleTerminator(list), list + 13);
    EXPECT_EQ(ExtractStringArrayStr(list), WideString(list, 15));
    EXPECT_EQ(ExtractStringsFromStringArray(list), (std::vector<WideString>{u"one", u"two", u"three"}));

    const WideChar* p = list;
    EXPECT_EQ(ExtractStringFromStringArray(p), u"one");
    // Three letters and their terminator are passed, which leaves the pointer on "two".
    EXPECT_EQ(p, list + 4);

    // Two zeros and nothing else: the first text is already the empty one that ends the list.
    const WideChar empty[] = u"\0";
    EXPECT_EQ(FindDoubleTerminator(empty), empty);
    EXPECT_TRUE(ExtractStringsFromStringArray(empty).empty());

    const WideChar* q = u"a,b";
    const WideChar* start = q;
    EXPECT_EQ(ExtractStringFromStringArray(q, u','), u"a");
    EXPECT_EQ(ExtractStringFromStringArray(q, u','), u"b");
    EXPECT_EQ(q, start + 3); // stays on the terminator
    // The empty text between the two commas ends the list, so "z" is never reached.
    EXPECT_EQ(ExtractStringsFromStringArray(u"x,y,,z", u','), (std::vector<WideString>{u"x", u"y"}));
}

// ---- file names --------------------------------------------------------------------

TEST(OrvSysUtilsFileNames, SplitPosixPaths)
{
    // Only the last path element can supply an extension, so the dot in "/a.b/c" does not count,
    // while a name such as ".profile" is all extension. "/a//b" keeps both delimiters in its
    // folder because the last one follows another.
    const struct {
        const char16_t* Name;
        const char16_t* Path;
        const char16_t* FileName;
        const char16_t* Ext;
        const char16_t* Dir;
    } cases[] = {
        {u"/a/b.txt", u"/a/", u"b.txt", u".txt", u"/a"},
        {u"/", u"/", u"", u"", u"/"}, // the root keeps its "/"
        {u"/b.txt", u"/", u"b.txt", u".txt", u"/"},
        {u"/a.b/c", u"/a.b/", u"c", u"", u"/a.b"},
        {u"rel/x.tar.gz", u"rel/", u"x.tar.gz", u".gz", u"rel"},
        {u"plain", u"", u"plain", u"", u""},
        {u"/a//b", u"/a//", u"b", u"", u"/a//"},
        {u"/x/.profile", u"/x/", u".profile", u".profile", u"/x"},
        {u"C:\\a\\b.txt", u"", u"C:\\a\\b.txt", u".txt", u""}, // a backslash is a plain character
        {u"", u"", u"", u"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.Name));
        EXPECT_EQ(WideExtractFilePath(c.Name), c.Path);
        EXPECT_EQ(WideExtractFileName(c.Name), c.FileName);
        EXPECT_EQ(WideExtractFileExt(c.Name), c.Ext);
        EXPECT_EQ(WideExtractFileDir(c.Name), c.Dir);
        EXPECT_EQ(WideExtractFileDrive(c.Name), u"");
    }
    EXPECT_EQ(WideExtractFileDrive(u"//srv/share/x"), u"");
}

TEST(OrvSysUtilsFileNames, ChangeExtensionAndDelimiters)
{
    EXPECT_EQ(WideChangeFileExt(u"/a/c.old", u".new"), u"/a/c.new");
    EXPECT_EQ(WideChangeFileExt(u"/a/c.old", u""), u"/a/c");
    // The only dot belongs to the folder, so there is no extension to replace and the new one is
    // appended.
    EXPECT_EQ(WideChangeFileExt(u"/a.b/c", u".txt"), u"/a.b/c.txt");
    EXPECT_EQ(WideChangeFileExt(u"", u".txt"), u".txt");

    EXPECT_EQ(WideExcludeTrailingBackslash(u"/a/"), u"/a");
    EXPECT_EQ(WideExcludeTrailingBackslash(u"/a"), u"/a");
    EXPECT_EQ(WideExcludeTrailingBackslash(u"/"), u"");
    EXPECT_EQ(WideExcludeTrailingBackslash(u""), u"");

    EXPECT_TRUE(WideIsPathDelimiter(u"a/", 2));
    EXPECT_FALSE(WideIsPathDelimiter(u"a/", 1));
    EXPECT_FALSE(WideIsPathDelimiter(u"a/", 0));
    // Position 3 lies behind the two-character text; like position 0 it gives false and no error.
    EXPECT_FALSE(WideIsPathDelimiter(u"a/", 3));
    EXPECT_TRUE(WideIsDelimiter(u";,", u"a,b", 2));
    EXPECT_FALSE(WideIsDelimiter(u";,", u"a,b", 4));
    // Either delimiter may match and the rightmost wins: the dot is at 3 and the last "/" at 5.
    EXPECT_EQ(WideLastDelimiter(u"./", u"/a.b/c"), 5);
    EXPECT_EQ(WideLastDelimiter(u".", u"abc"), 0);
}

TEST(OrvSysUtilsFileNames, ExpandAndShortNames)
{
    EXPECT_EQ(WideExpandFileName(u"/a/./b/../c"), u"/a/c");
    EXPECT_EQ(WideExpandFileName(u""), u"");
    // The input is 1 + 150 + 1 + 150 + 5 = 307 units long. The ".." removes the element made of
    // "y", which leaves 153.
    const WideString deep = u"/" + WideString(150, u'x') + u"/" + WideString(150, u'y') + u"/../z";
    EXPECT_EQ(WideExpandFileName(deep), u"/" + WideString(150, u'x') + u"/z"); // longer than 260 units
    EXPECT_EQ(WideExtractShortPathName(u"/some/Long Name.txt"), u"/some/Long Name.txt");

    TTempFolder folder;
    // The current folder belongs to the whole process, so it is saved here and restored before the
    // test ends; otherwise later relative names would resolve somewhere else.
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(folder.Path().c_str()), 0);
    // Nothing here creates "sub", so the ".." has to be resolved from the text of the name alone.
    EXPECT_EQ(WideExpandFileName(u"sub/../f.txt"), folder.WidePath() + u"/f.txt");
    ASSERT_EQ(::chdir(previous), 0);
}

// ---- files and folders -----------------------------------------------------------------

class OrvSysUtilsFiles : public ::testing::Test {
protected:
    WideString Name(const std::string& name) const { return Folder.WideFile(name); }
    void MakeFile(const std::string& name, const std::string& contents = "x") const
    {
        // The temporary stream is closed at the end of the statement, so the contents are on disk
        // and no handle stays open when the caller goes on.
        std::ofstream(Folder.File(name)) << contents;
    }
    // Lists everything in the folder that the attribute mask lets through. A set is used so that
    // the order in which the system returns the entries does not matter.
    std::set<WideString> FindAll(Integer attr) const
    {
        std::set<WideString> names;
        TSearchRecW search;
        Integer result = WideFindFirst(Name("*"), attr, search);
        for (; result == 0; result = WideFindNext(search))
            names.insert(search.Name);
        // The loop stops on any non-zero result, and this tells a search that ran to its end from
        // one that broke off with another error.
        EXPECT_EQ(result, Integer(ERROR_NO_MORE_FILES));
        WideFindClose(search);
        EXPECT_EQ(search.FindHandle, INVALID_HANDLE_VALUE);
        return names;
    }

    TTempFolder Folder;
};

TEST_F(OrvSysUtilsFiles, CreateAndOpenModes)
{
    // This handle stays open over the next attempt to open the file, which is what makes that
    // attempt fail. The four bytes written through it are read back near the end of the test.
    const HANDLE created = WideFileCreate(Name("f"));
    ASSERT_NE(created, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(created, "data", 4, &written, nullptr));
    // Created files are shared with nobody.
    EXPECT_EQ(WideFileOpen(Name("f"), fmOpenRead | fmShareDenyNone), INVALID_HANDLE_VALUE);
    CloseHandle(created);

    // The second open is tried while the first handle is still held. What the first one shares
    // decides the outcome, since in no row does the second one's sharing forbid the first one's
    // access. Compat, the value 0, shuts others out just as exclusive does.
    const struct {
        Cardinal First, Second;
        bool SecondOpens;
    } cases[] = {
        {fmOpenRead | fmShareDenyWrite, fmOpenWrite | fmShareDenyNone, false}, // writers shut out
        {fmOpenRead | fmShareDenyWrite, fmOpenRead | fmShareDenyWrite, true},
        {fmOpenReadWrite | fmShareExclusive, fmOpenRead | fmShareDenyNone, false},
        {fmOpenReadWrite | fmShareCompat, fmOpenRead | fmShareDenyNone, false},
        {fmOpenRead | fmShareDenyRead, fmOpenRead | fmShareDenyNone, false},
        {fmOpenRead | fmShareDenyRead, fmOpenWrite | fmShareDenyNone, true},
        {fmOpenWrite | fmShareDenyNone, fmOpenReadWrite | fmShareDenyNone, true},
    };
    for (const auto& c : cases) {
        // Modes print in hex, so access and sharing can be read off as digits: the first row shows
        // "20 then 41".
        SCOPED_TRACE(testing::Message() << std::hex << c.First << " then " << c.Second);
        const HANDLE first = WideFileOpen(Name("f"), c.First);
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        const HANDLE second = WideFileOpen(Name("f"), c.Second);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.SecondOpens);
        if (second != INVALID_HANDLE_VALUE)
            CloseHandle(second);
        CloseHandle(first);
    }

    const HANDLE reader = WideFileOpen(Name("f"), fmOpenRead);
    char buffer[8] = {};
    DWORD count = 0;
    EXPECT_TRUE(ReadFile(reader, buffer, sizeof buffer, &count, nullptr));
    // Eight bytes are asked for and four arrive, so the string is built from the count and not
    // from the buffer's size.
    EXPECT_EQ(std::string(buffer, count), "data");
    CloseHandle(reader);

    EXPECT_EQ(WideFileOpen(Name("missing"), fmOpenRead), INVALID_HANDLE_VALUE);
    // The file exists, so it is the mode that raises: 3 lies above fmOpenReadWrite, and 0x50 above
    // fmShareDenyNone. A missing file, by contrast, is reported through the result.
    EXPECT_THROW(WideFileOpen(Name("f"), 3), ERangeError);
    EXPECT_THROW(WideFileOpen(Name("f"), 0x50), ERangeError);
}

TEST_F(OrvSysUtilsFiles, ExistenceAttributesRenameCopyDelete)
{
    MakeFile("f", "contents");
    ASSERT_TRUE(WideForceDirectories(Name("d")));
    EXPECT_TRUE(WideFileExists(Name("f")));
    EXPECT_FALSE(WideFileExists(Name("d")));
    EXPECT_TRUE(WideDirectoryExists(Name("d")));
    EXPECT_FALSE(WideDirectoryExists(Name("f")));
    EXPECT_FALSE(WideFileExists(Name("missing")));

    EXPECT_EQ(WideFileGetAttr(Name("f")), Cardinal(faArchive));
    EXPECT_EQ(WideFileGetAttr(Name("missing")), INVALID_FILE_ATTRIBUTES);
    // Only the read-only bit is passed, yet the archive bit is still there when the attributes are
    // read back: 0x20 | 0x01 = 0x21.
    ASSERT_TRUE(WideFileSetAttr(Name("f"), faReadOnly));
    EXPECT_EQ(WideFileGetAttr(Name("f")), Cardinal(faArchive | faReadOnly));
    EXPECT_FALSE(WideDeleteFile(Name("f")));
    // Clears the read-only bit that has just blocked the deletion, so that it plays no part in the
    // steps below.
    ASSERT_TRUE(WideFileSetAttr(Name("f"), 0));

    // The order matters from here on. The first copy creates "g", which makes the second fail and
    // the third overwrite; the rename is refused while "g" exists and succeeds with a free name in
    // "d". The second deletion fails because the first has removed the file.
    EXPECT_TRUE(WideCopyFile(Name("f"), Name("g"), true));
    EXPECT_FALSE(WideCopyFile(Name("f"), Name("g"), true));
    EXPECT_TRUE(WideCopyFile(Name("f"), Name("g"), false));
    EXPECT_FALSE(WideRenameFile(Name("f"), Name("g")));
    EXPECT_TRUE(WideRenameFile(Name("f"), Name("d/h")));
    EXPECT_TRUE(WideFileExists(Name("d/h")));
    EXPECT_TRUE(WideDeleteFile(Name("g")));
    EXPECT_FALSE(WideDeleteFile(Name("g")));
}

TEST_F(OrvSysUtilsFiles, ForceDirectories)
{
    EXPECT_TRUE(WideForceDirectories(Name("a/b/c/")));
    EXPECT_TRUE(WideDirectoryExists(Name("a/b/c")));
    EXPECT_TRUE(WideForceDirectories(Name("a/b")));   // there already
    EXPECT_TRUE(WideForceDirectories(Name("a//x//"))); // repeated delimiters
    EXPECT_TRUE(WideDirectoryExists(Name("a/x")));
    EXPECT_TRUE(WideForceDirectories(u"/"));

    MakeFile("file");
    // A plain file stands where a folder is needed, first as the parent and then as the target
    // itself. Neither case raises; both return false.
    EXPECT_FALSE(WideForceDirectories(Name("file/sub")));
    EXPECT_FALSE(WideForceDirectories(Name("file")));

    // Written as a try block because the message is checked as well as the type; FAIL catches the
    // case where nothing is raised.
    try {
        WideForceDirectories(u"");
        FAIL() << "an empty name must raise";
    } catch (const EOrvGeneralError& e) {
        EXPECT_EQ(e.Message(), u"Unable to create directory");
    }

    // Relative names, short ones too, are made in the current folder or fail.
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(Folder.Path().c_str()), 0);
    EXPECT_TRUE(WideForceDirectories(u"r"));
    EXPECT_TRUE(WideForceDirectories(u"rel/sub"));
    // The fixture's folder is the current one at this point, so this file is the very entry that
    // the relative name "ab" refers to.
    MakeFile("ab");
    EXPECT_FALSE(WideForceDirectories(u"ab"));
    ASSERT_EQ(::chdir(previous), 0);
    EXPECT_TRUE(WideDirectoryExists(Name("r")));
    EXPECT_TRUE(WideDirectoryExists(Name("rel/sub")));
}

TEST_F(OrvSysUtilsFiles, FindFirstSkipsWhatIsNotAskedFor)
{
    MakeFile("a.txt");
    MakeFile(".hidden");
    ASSERT_TRUE(WideForceDirectories(Name("sub")));
    using Names = std::set<WideString>;
    // The file is listed although it carries the archive attribute and the mask is 0.
    EXPECT_EQ(FindAll(0), (Names{u"a.txt"}));
    EXPECT_EQ(FindAll(faHidden), (Names{u"a.txt", u".hidden"}));
    // "." and ".." count as folders but not as hidden, despite the leading dot that hides
    // ".hidden".
    EXPECT_EQ(FindAll(faDirectory), (Names{u"a.txt", u"sub", u".", u".."}));
    EXPECT_EQ(FindAll(faAnyFile), (Names{u"a.txt", u".hidden", u"sub", u".", u".."}));
    EXPECT_EQ(FindAll(faReadOnly | faArchive), (Names{u"a.txt"})); // those two never exclude

    TSearchRecW search;
    // No name matches the pattern here, while in the search for "sub" below a name matches but its
    // attribute excludes it. The two cases give different error codes, and both leave the handle
    // invalid.
    EXPECT_EQ(WideFindFirst(Name("*.none"), faAnyFile, search), Integer(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(search.FindHandle, INVALID_HANDLE_VALUE);
    // Every entry excluded: an error, and the search is closed.
    EXPECT_EQ(WideFindFirst(Name("sub"), 0, search), Integer(ERROR_NO_MORE_FILES));
    EXPECT_EQ(search.FindHandle, INVALID_HANDLE_VALUE);
}

TEST_F(OrvSysUtilsFiles, FindFirstFillsTheRecord)
{
    MakeFile("f.bin", std::string(1234, 'z'));
    MakeFile("old.bin");
    // The access time is left alone and only the last write is set. The assertion sits in the
    // lambda, so a failure leaves the lambda but does not stop the test.
    const auto setTime = [&](const std::string& name, time_t seconds) {
        const timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, Folder.File(name).c_str(), times, 0), 0);
    };
    setTime("f.bin", 1614834367); // 2021-03-04 05:06:07 UTC
    setTime("old.bin", 86400);    // 1970, before DOS dates begin

    TSearchRecW search;
    {
        // In a POSIX zone text a positive offset lies west of UTC, so 05:06:07 UTC becomes
        // 03:06:07 local time. The tzset calls make the C library read the variable again, once
        // inside the scope and once after it.
        TScopedEnv zone("TZ", "UTC+2"); // two hours behind UTC
        ::tzset();
        // The search has to run inside the scope because the local time is worked out as the
        // record is filled; the fields can be checked later.
        ASSERT_EQ(WideFindFirst(Name("f.bin"), faAnyFile, search), 0);
        WideFindClose(search);
    }
    ::tzset();
    EXPECT_EQ(search.Name, u"f.bin");
    EXPECT_EQ(search.Size, 1234);
    EXPECT_EQ(search.Attr, faArchive);
    const Cardinal date = ((2021 - 1980) << 9) | (3 << 5) | 4;
    // DOS times count seconds in steps of two, so 7 seconds are stored as 3.
    const Cardinal clock = (3 << 11) | (6 << 5) | 3;
    EXPECT_EQ(Cardinal(search.Time), (date << 16) | clock);

    ASSERT_EQ(WideFindFirst(Name("old.bin"), faAnyFile, search), 0);
    WideFindClose(search);
    // An earlier date is raised to the first one the format can hold: year 0, month 1 and day 1,
    // with a time of zero.
    EXPECT_EQ(Cardinal(search.Time), ((1u << 5 | 1u) << 16)); // 1 January 1980, midnight
}

TEST(OrvSysUtilsSystem, ModuleFileNameAndChecks)
{
    const WideString program = WideGetModuleFileName(nullptr);
    EXPECT_TRUE(WideFileExists(program)) << Utf16ToUtf8(program);
    EXPECT_EQ(program.front(), u'/');

    EXPECT_EQ(WinCheckH(42), 42);
    // The check takes its error from GetLastError, so the code has to be set just before the call.
    SetLastError(ERROR_FILE_NOT_FOUND);
    try {
        WinCheckH(0);
        FAIL() << "a null handle must raise";
    } catch (const EOSError& e) {
        EXPECT_EQ(e.ErrorCode(), int(ERROR_FILE_NOT_FOUND));
        EXPECT_EQ(e.Message(), u"System Error.  Code: 2.\r\nThe system cannot find the file specified.");
    }
    int value = 0;
    EXPECT_EQ(WinCheckP(&value), &value);
    SetLastError(ERROR_ACCESS_DENIED);
    // The cast gives the template a pointer type to deduce T from, which a bare nullptr would not.
    EXPECT_THROW(WinCheckP(static_cast<int*>(nullptr)), EOSError);
}

TEST(OrvSysUtilsTest, FileAgeIsTheLocalDosStampOfAFile)
{
    TTempFolder Folder;
    std::ofstream(Folder.File("f.txt")) << "x";
    // 15 March 2021, 10:20:30 local time.
    std::tm Local{};
    // The year counts from 1900 and the month from 0, so 121 and 2 stand for March 2021.
    Local.tm_year = 121;
    Local.tm_mon = 2;
    Local.tm_mday = 15;
    Local.tm_hour = 10;
    Local.tm_min = 20;
    Local.tm_sec = 30;
    // A negative value lets mktime find out whether daylight saving time applies. As mktime also
    // reads the fields as local time, the expected stamp holds in whatever zone the test runs.
    Local.tm_isdst = -1;
    const timespec Times[2] = {{std::mktime(&Local), 0}, {std::mktime(&Local), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Folder.File("f.txt").c_str(), Times, 0), 0);
    // The date word is 41 << 9 | 3 << 5 | 15 = 21103. The time word is 10 << 11 | 20 << 5 | 15 =
    // 10895, with the 30 seconds halved to 15.
    const Integer Expected = Integer((((2021 - 1980) << 9) | (3 << 5) | 15) << 16 | ((10 << 11) | (20 << 5) | 15));
    EXPECT_EQ(WideFileAge(Folder.WideFile("f.txt")), Expected);
    EXPECT_EQ(WideFileAge(Folder.WidePath()), -1);
    EXPECT_EQ(WideFileAge(Folder.WideFile("gone")), -1);
    EXPECT_EQ(WideFileAge(u""), -1);
}

} // namespace
