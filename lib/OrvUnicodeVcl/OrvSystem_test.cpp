/*
 * Compares the conversions, resource strings and command-line parser with tables of expected
 * results, and checks the Unicode encodings again by round trips over the whole range of UTF-16
 * units. Reading and writing have separate UTF-7 tables because several byte forms can read as the
 * same text, while the well-formed UTF-8 cases run in both directions. The conversion code page,
 * the command line and the resource modules are state outside the test objects, so the tests that
 * change them put them back or free them. The code page expectations rest on the locale the tests
 * run in.
 */
#include "OrvSystem.h"

#include "CommandLine.h"
#include "OrvSysUtils.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Both members are zero-terminated, so a case cannot hold U+0000; the round-trip tests cover that
// unit.
struct TextCase {
    const char16_t* Text;
    const char* Bytes;
};

// ---- UTF-7 ------------------------------------------------------------------

TEST(OrvSystemUtf7Test, ShiftSequencesCloseOnlyWhereTheyMust)
{
    // U+00E9 is the 16 bits 0000000011101001. Cut into sixes and padded with two zero bits they
    // are 0, 14 and 36, which gives "AOk". A second U+00E9 in the same shift goes on from the four
    // bits left over, so the pair takes six characters, "AOkA6Q", not twice three.
    const TextCase cases[] = {
        {u"", ""},
        {u"+", "+-"},
        {u"A+B", "A+-B"},
        {u"\u00E9", "+AOk"},        // no minus at the end of the text
        {u"\u00E9.", "+AOk."},      // a full stop cannot be read as base64
        {u"\u00E9a", "+AOk-a"},     // a letter could
        {u"\u00E9-", "+AOk--"},
        {u"\u00E9+", "+AOk-+-"},
        {u"\u00E9\u00E9", "+AOkA6Q"},
        {u"Hi Mom -\u263A-!", "Hi Mom -+Jjo--!"},
        {u"\u65E5\u672C\u8A9E", "+ZeVnLIqe"},
        {u"~\\", "+AH4AXA"},        // outside Set D and Set O: shifted
        {u"!\"#$%&*;<=>@[]^_`{|} \t\r\n", "!\"#$%&*;<=>@[]^_`{|} \t\r\n"},
        {u"a\x01" "b", "a+AAE-b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WideStringToUTF7(c.Text), c.Bytes) << c.Bytes;
}

TEST(OrvSystemUtf7Test, ReadingAbsorbsTheClosingMinus)
{
    // Not the writer's table turned round: "+AOk" and "+AOk-" both read as U+00E9, and a second
    // minus is text. Only a minus directly after the plus makes a literal plus.
    const TextCase cases[] = {
        {u"", ""},
        {u"+", "+-"},
        {u"\u00E9", "+AOk"},
        {u"\u00E9", "+AOk-"},
        {u"\u00E9.", "+AOk."},
        {u"\u00E9a", "+AOk-a"},
        {u"\u00E9-", "+AOk--"},
        {u"\u00E9+", "+AOk-+-"},
        {u"\u00E9\u00E9", "+AOkA6Q"},
        {u"Hi Mom -\u263A-!", "Hi Mom -+Jjo--!"},
        {u"\u65E5\u672C\u8A9E", "+ZeVnLIqe-"},
        {u"~\\", "~\\"},             // written directly by others: read as it stands
    };
    for (const auto& c : cases)
        EXPECT_EQ(UTF7ToWideString(c.Bytes), c.Text) << c.Bytes;
}

TEST(OrvSystemUtf7Test, TextsThatAreNotUtf7AreRefused)
{
    // A shift must give at least one unit and leave only zero bits. In "+AOl" the three values
    // make 18 bits; 16 form U+00E9 and the last two are 01, since l is 37 where k is 36, so the
    // text is refused.
    const char* invalid[] = {
        "+ ",       // a shift that gives nothing
        "+",
        "ab+",
        "+AA-",     // 12 bits: still no character
        "+AOl",     // the padding bits are not zero
        "\x80",
        "ab\x80\x63\x64", // a byte above 0x7F inside the text
        "+AOk\xC3",
    };
    for (const char* text : invalid) {
        // Caught by hand because the message is checked as well as the type. ADD_FAILURE does not
        // throw, so the loop goes on to the remaining texts; an exception of another type leaves
        // the loop and fails the test.
        try {
            UTF7ToWideString(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const EOrvGeneralError& error) {
            EXPECT_EQ(error.Message(), u"Invalid UTF7");
        }
    }
}

TEST(OrvSystemUtf7Test, EveryUnitSurvivesTheRoundTrip)
{
    WideString all;
    // The counter is wider than a UTF-16 unit on purpose: a 16-bit one would wrap from 0xFFFF to 0
    // and the loop would not end.
    for (char32_t c = 0; c < 0x10000; ++c)
        all += static_cast<WideChar>(c);
    EXPECT_EQ(UTF7ToWideString(WideStringToUTF7(all)), all);
    // Alternating direct and shifted characters, and lone surrogates.
    const WideString mixed = u"a\u00E9-b\u00E9+c\u00E9.\xD800x\xDC00\U0001F600+-";
    EXPECT_EQ(UTF7ToWideString(WideStringToUTF7(mixed)), mixed);
}

// ---- UTF-8 ------------------------------------------------------------------

TEST(OrvSystemUtf8Test, EachCharacterIsWrittenInItsShortestForm)
{
    // The limits of the lengths are here: U+007F is the last character of one byte, U+07FF of two,
    // U+FFFF of three, and U+10000 and U+10FFFF are the ends of the four-byte range. A low
    // surrogate before a high one is no pair and stays two sequences. Literals are split before a
    // letter such as a because a hex escape takes in all hex digits that follow it.
    const TextCase cases[] = {
        {u"", ""},
        {u"A\u007F", "A\x7F"},
        {u"\u00E9\u07FF", "\xC3\xA9\xDF\xBF"},
        {u"\u20AC\uFFFF", "\xE2\x82\xAC\xEF\xBF\xBF"},
        {u"\U00010000", "\xF0\x90\x80\x80"},
        {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        // Lone surrogates keep a form of their own, so nothing is lost.
        {u"\xD800", "\xED\xA0\x80"},
        {u"\xDC00" "a", "\xED\xB0\x80" "a"},
        {u"\xDC00\xD800", "\xED\xB0\x80\xED\xA0\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WideStringToUTF8(c.Text), c.Bytes) << c.Bytes;
        EXPECT_EQ(UTF8ToWideString(c.Bytes), c.Text) << c.Bytes;
    }
}

TEST(OrvSystemUtf8Test, SurrogatesWrittenAsTwoSequencesStillRead)
{
    // The reader has no special case for pairs. ED A0 80 gives the unit D800 and ED B0 80 the unit
    // DC00, and side by side in the result they are U+10000. In the second text the units are D83D
    // and DE00.
    EXPECT_EQ(UTF8ToWideString("\xED\xA0\x80\xED\xB0\x80"), u"\U00010000");
    EXPECT_EQ(UTF8ToWideString("a\xED\xA0\xBD\xED\xB8\x80" "b"), u"a\U0001F600b");
}

TEST(OrvSystemUtf8Test, EveryMalformedByteReadsAsAReplacementCharacter)
{
    // A failed sequence uses up one byte only, and reading starts again at the next. In E2 28 A1
    // the lead byte fails, 28 is then read as an ordinary parenthesis, and A1 fails as a
    // continuation byte without a lead. Skipping the whole expected length would lose the
    // parenthesis.
    const TextCase cases[] = {
        {u"a\uFFFD" "b", "a\x80" "b"},                   // a continuation byte without a lead
        {u"\uFFFD\uFFFD", "\xE2\x82"},                   // cut off by the end
        {u"\uFFFD(\uFFFD", "\xE2\x28\xA1"},              // a continuation byte missing
        {u"\uFFFD\uFFFD", "\xC0\xAF"},                   // overlong
        {u"\uFFFD\uFFFD\uFFFD", "\xE0\x80\xAF"},         // overlong
        {u"\uFFFD\uFFFD\uFFFD\uFFFD", "\xF4\x90\x80\x80"}, // beyond U+10FFFF
        {u"\uFFFD\uFFFD", "\xFE\xFF"},
        {u"\u00E9\uFFFD\u00E9", "\xC3\xA9\xC3\xC3\xA9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UTF8ToWideString(c.Bytes), c.Text) << c.Bytes;
}

TEST(OrvSystemUtf8Test, EveryUtf16TextSurvivesTheRoundTrip)
{
    // In ascending order DBFF is followed by DC00, so these two units are written as one four-byte
    // sequence, U+10FC00, while the other surrogates in the run are written alone.
    WideString all;
    for (char32_t c = 0; c < 0x10000; ++c)
        all += static_cast<WideChar>(c);
    // The four surrogates at the end read as a lone high one, a pair and a lone low one: a high
    // surrogate joins only with the unit directly after it.
    all += u"\U00010000\U0010FFFF\xD800\xD800\xDC00\xDC00";
    EXPECT_EQ(UTF8ToWideString(WideStringToUTF8(all)), all);
}

// ---- code pages -------------------------------------------------------------

TEST(OrvSystemCodePageTest, ConversionsByCodePage)
{
    // A row has to hold in both directions, so texts that lose characters in their code page are
    // tested apart from the table.
    struct Case {
        Cardinal CodePage;
        const char16_t* Text;
        const char* Bytes;
    };
    const Case cases[] = {
        {CP_UTF7, u"\u00E9.", "+AOk."},
        {CP_UTF8, u"\U00010000", "\xF0\x90\x80\x80"},
        {1251, u"\u0416", "\xC6"},
        {932, u"\u65E5\u672C", "\x93\xFA\x96\x7B"},
        {CP_ACP, u"\u20AC", "\x80"},
        {CP_THREAD_ACP, u"\u00C6", "\xC6"},
        {1252, u"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringToWideStringEx(c.Bytes, c.CodePage), c.Text) << c.CodePage;
        EXPECT_EQ(WideStringToStringEx(c.Text, c.CodePage), c.Bytes) << c.CodePage;
    }
    // U+0416 has no place in 1252, so the system puts its default character there and the text
    // cannot be turned back.
    EXPECT_EQ(WideStringToStringEx(u"a\u0416", 1252), "a?");
    // The UTF-7 error passes through the general routine; it does not become an empty result, as a
    // failure of the system's conversion does.
    EXPECT_THROW(StringToWideStringEx("+ ", CP_UTF7), EOrvGeneralError);
}

TEST(OrvSystemCodePageTest, LocalesAndTheKeyboardHaveCodePages)
{
    EXPECT_EQ(LCIDToCodePage(0x0409), 1252u);
    EXPECT_EQ(LCIDToCodePage(0x0419), 1251u);
    EXPECT_EQ(LCIDToCodePage(0x0411), 932u);
    EXPECT_EQ(LCIDToCodePage(0x7C7C), 1252u); // no such locale: the system code page
    // The tests run as English (United States).
    EXPECT_EQ(KeyboardCodePage(), 1252u);
}

TEST(OrvSystemCodePageTest, TypedCharactersBecomeUtf16)
{
    // Of the codes below 256 only 0x80 shows that a conversion took place: 0x41 and 0xC6 have the
    // same value in 1252 and in UTF-16. 0x0416 is too large for a byte and skips the code page.
    EXPECT_EQ(KeyUnicode(0x41), u'A');
    EXPECT_EQ(KeyUnicode(0x80), u'\u20AC');
    EXPECT_EQ(KeyUnicode(0xC6), u'\u00C6');
    EXPECT_EQ(KeyUnicode(0x0416), u'\u0416'); // already UTF-16
}

TEST(OrvSystemCodePageTest, ConversionCodePageFollowsInstallAndUninstall)
{
    // The setting belongs to the whole process. Flags 1, 4 and 8 together lack bit 2 and change
    // nothing; 15 contains it. The EXPECT macros let the test go on after a failure, so the
    // uninstall at the end still restores the value that later tests, such as those of byte
    // resource strings, start from.
    EXPECT_EQ(ConversionCodePage(), CP_THREAD_ACP);
    InstallOrvSystemUpdates(1 | 4 | 8);
    EXPECT_EQ(ConversionCodePage(), CP_THREAD_ACP);
    InstallOrvSystemUpdates(15);
    EXPECT_EQ(ConversionCodePage(), CP_ACP);
    InstallOrvSystemUpdates(2);
    EXPECT_EQ(ConversionCodePage(), CP_ACP);
    UninstallSystemOverrides();
    EXPECT_EQ(ConversionCodePage(), CP_THREAD_ACP);
}

TEST(OrvSystemTest, StrSwapByteOrderStopsAtTheTerminator)
{
    // The unit after the terminator repeats the first one, so a loop running past the zero would
    // show as 0x3412.
    WideChar text[] = {0x1234, 0x00FF, 0xFEFF, 0, 0x1234};
    StrSwapByteOrder(text);
    EXPECT_EQ(text[0], 0x3412);
    EXPECT_EQ(text[1], 0xFF00);
    EXPECT_EQ(text[2], 0xFFFE);
    EXPECT_EQ(text[4], 0x1234);
    StrSwapByteOrder(nullptr);
}

// ---- resource strings -------------------------------------------------------

class OrvSystemResStringTest : public ::testing::Test {
protected:
    void TearDown() override { FreeResourceModule(Module); }

    // A record takes an identifier above 0xFFFF as the address of its text. The string literals
    // passed here live as long as the program, so the record may keep the bare address.
    std::uintptr_t AddressOf(const char* text) { return reinterpret_cast<std::uintptr_t>(text); }

    // The records point to this member and do not copy its value, so it has to outlive them. A
    // fixture object is made for each test, which gives each one a fresh module.
    HINSTANCE Module = CreateResourceModule(u"/opt/orv/OrvZel");
};

TEST_F(OrvSystemResStringTest, ByteTextsAreUtf8AfterTheMarkAndInTheConversionCodePageOtherwise)
{
    // The mark counts only when text follows it; alone, its three bytes are read in the conversion
    // code page. The records have no name, so the string tables are not searched first.
    const TextCase cases[] = {
        {u"Gr\u00FC\u00DFe \u0416", "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e \xD0\x96"},
        {u"\u00EF\u00BB\u00BF", "\xEF\xBB\xBF"}, // the mark alone is not UTF-8
        {u"\u00C6 \u20AC", "\xC6 \x80"},
        {u"", ""},
    };
    for (const auto& c : cases) {
        const TResStringRec record{&Module, AddressOf(c.Bytes)};
        EXPECT_EQ(WideLoadResString(&record), c.Text) << c.Bytes;
    }
    EXPECT_EQ(WideLoadResString(nullptr), u"");
}

TEST_F(OrvSystemResStringTest, StringTableTextsComeWholeFromTheResourceSource)
{
    // Longer than any parameter the command line allows, to show that no fixed buffer cuts the
    // text: the loader asks for the length first and then fills a string of that size.
    const WideString longText(5000, u'\u0416');
    SetStringTableEntry(Module, 64451, u"Version \u0416");
    SetStringTableEntry(Module, 64452, longText);
    const TResStringRec version{&Module, 64451};
    const TResStringRec longRecord{&Module, 64452};
    EXPECT_EQ(WideLoadResString(&version), u"Version \u0416");
    EXPECT_EQ(WideLoadResString(&longRecord), longText);

    // The record stays the same throughout. The resource source is looked up at each load, so
    // redirecting the module changes the text at once, and freeing the translation brings the
    // module's own text back. TearDown frees only Module, so the translation has to be freed here.
    const HINSTANCE translation = CreateResourceModule(u"/opt/orv/OrvZel.rus");
    SetStringTableEntry(translation, 64451, u"\u0412\u0435\u0440\u0441\u0438\u044F");
    SetResourceHInstance(Module, translation);
    EXPECT_EQ(WideLoadResString(&version), u"\u0412\u0435\u0440\u0441\u0438\u044F");
    FreeResourceModule(translation);
    EXPECT_EQ(WideLoadResString(&version), u"Version \u0416");
}

// ---- command line -----------------------------------------------------------

class OrvSystemParamTest : public ::testing::Test {
protected:
    void TearDown() override { SetProgramCommandLine(saved); }
    // Read while the fixture is constructed, before the test body replaces the command line of the
    // process; TearDown puts it back even when an ASSERT ends the test early.
    WideString saved = GetCommandLineW();
};

TEST_F(OrvSystemParamTest, QuotesGroupAndVanish)
{
    // Quotes only switch the quoted state, so an empty pair inside a word adds nothing and does
    // not split it. An index past the end or below zero gives an empty text, just as an empty
    // parameter does; only the count tells them apart.
    SetProgramCommandLine(u"prog \"a b\" \"\"c\"\"d");
    EXPECT_EQ(WideParamCount(), 2);
    EXPECT_EQ(WideParamStr(1), u"a b");
    EXPECT_EQ(WideParamStr(2), u"cd");
    EXPECT_EQ(WideParamStr(3), u"");
    EXPECT_EQ(WideParamStr(-1), u"");
}

TEST_F(OrvSystemParamTest, ParsingRules)
{
    struct Case {
        const char16_t* Line;
        std::vector<WideString> Params;
    };
    // The expected lists leave out parameter 0. In the line with backslashes, two before a quote
    // give one and the quote closes the part, three give one and a literal quote, and one before a
    // space stays as it is. Characters 1 to 32 separate parameters, and an unclosed quote runs to
    // the end of the line.
    const Case cases[] = {
        {u"", {}},
        {u"\"C:\\Program Files\\prog.exe\"", {}},
        {u"prog\t one\x01two  \r\n", {u"one", u"two"}},
        {u"prog \"\" \"\" x", {u"", u"", u"x"}},
        {u"prog \"say \\\"hi\\\"\" end\\ \"a b\\\\\" c\\\\\\\"d", {u"say \"hi\"", u"end\\", u"a b\\", u"c\\\"d"}},
        {u"prog a\"b c\"d \"unclosed e", {u"ab cd", u"unclosed e"}},
        {u"prog \" \" \"\u00E9\"", {u" ", u"\u00E9"}},
    };
    for (const auto& c : cases) {
        SetProgramCommandLine(c.Line);
        std::vector<WideString> params;
        for (Integer i = 1; i <= WideParamCount(); ++i)
            params.push_back(WideParamStr(i));
        EXPECT_EQ(params, c.Params) << testing::PrintToString(WideString(c.Line));
    }
}

TEST_F(OrvSystemParamTest, TheProgramsArgumentsComeBackAsGiven)
{
    // Arguments that a careless join would damage: empty ones, the last included, embedded quotes,
    // white space, and a backslash at the end of a text with a space, where a closing quote after
    // it would be taken as escaped.
    const char* argv[] = {"/opt/orv/OrvZel", "/home/u/say \"hi\".zel", "", "end\\", "a b\\", "\\\"", "\xC3\xA9 \t", ""};
    SetProgramArguments(static_cast<int>(std::size(argv)), argv);
    // ASSERT, because the loop below relies on exactly seven parameters after the program name.
    ASSERT_EQ(WideParamCount(), 7);
    for (Integer i = 1; i <= 7; ++i)
        EXPECT_EQ(WideParamStr(i), Utf8ToUtf16(argv[i])) << i;
    EXPECT_EQ(WideParamStr(8), u"");
}

TEST_F(OrvSystemParamTest, AParameterHoldsAtMost4096Characters)
{
    // The parser drops the last 904 characters but still walks over them. If it stopped at the
    // limit, they would come back as parameter 2 in place of "next".
    SetProgramCommandLine(u"prog " + WideString(5000, u'x') + u" next");
    EXPECT_EQ(WideParamStr(1), WideString(4096, u'x'));
    EXPECT_EQ(WideParamStr(2), u"next");
}

TEST_F(OrvSystemParamTest, ParameterZeroIsTheProgramFile)
{
    // The typed name differs from the program file, so a result taken from the command line would
    // fail the comparison.
    SetProgramCommandLine(u"typed-name a");
    WideChar buffer[4096];
    const DWORD length = GetModuleFileNameW(HInstance, buffer, 4096);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(WideParamStr(0), WideString(buffer, length));
}

} // namespace
