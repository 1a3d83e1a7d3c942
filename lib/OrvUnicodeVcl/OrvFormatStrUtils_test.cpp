/*
 * Checks the format-string functions through their results: canonical text, specifier lists, type
 * codes, comparison of two formats, error messages and the advance formatting of floating-point
 * arguments. Most tests run a table of inputs through one function. Two helpers turn a filled list
 * and a raised error into plain values that can be compared.
 */
#include "OrvFormatStrUtils.h"

#include "OrvSysUtils.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

namespace {

std::vector<WideString> FormatArgs(const WideString& format)
{
    TOrvStringList list;
    // The leftover entry proves that GetFormatArgs clears the list; if it only appended, "stale"
    // would head every result, even the empty one for "100%".
    list.Add(u"stale");
    GetFormatArgs(format, &list);
    std::vector<WideString> args;
    for (int i = 0; i < list.Count(); ++i)
        args.push_back(list.Strings(i));
    return args;
}

// The message of the EOrvGeneralError that CompareFormatStrings raises, or "" when it passes.
std::string CompareMessage(const WideString& format1, const WideString& format2)
{
    // Only EOrvGeneralError becomes text, so an exception of an unrelated type still fails the
    // calling test.
    try {
        CompareFormatStrings(format1, format2);
        return "";
    } catch (const EOrvGeneralError& e) {
        return Utf16ToUtf8(e.Message());
    }
}

} // namespace

TEST(OrvFormatStrUtils, CanonicalFormGivesEverySpecifierItsIndex)
{
    struct Case { const char16_t* format; const char16_t* canonical; };
    // In "%*.*f %d" the width, the precision and the value take arguments 0, 1 and 2, so the "%d"
    // gets 3. After an explicit "%1:d" the next implicit specifier continues with 2.
    const Case cases[] = {
        {u"%s is %d", u"%0:s is %1:d"},
        {u"%d%%", u"%d%%"},                       // one implicit specifier: unchanged
        {u"%1:s %0:s", u"%1:s %0:s"},             // only explicit ones: unchanged
        {u"%s %1:d %s", u"%0:s %1:d %2:s"},
        {u"%*.*f %d", u"%0:*.*f %3:d"},
        {u"%-10s|%5.2f", u"%0:-10s|%1:5.2f"},
        {u"100% done", u"100% done"},
        {u"", u""},
        {u"no specifier", u"no specifier"},
        {u"%s and 100%", u"%s and 100%"},
        {u"%s%s", u"%0:s%1:s"},
        {u"% s %s %d", u"% s %0:s %1:d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf16ToUtf8(GetCanonicalFormatStr(c.format)), Utf16ToUtf8(c.canonical)) << Utf16ToUtf8(c.format);
}

TEST(OrvFormatStrUtils, ListsTheSpecifiersAndTheirTypes)
{
    // The list carries the index even for a lone "%d", whose canonical text stays without one.
    EXPECT_EQ(FormatArgs(u"%d%%"), std::vector<WideString>{u"%0:d"});
    EXPECT_EQ(FormatArgs(u"100%"), std::vector<WideString>{});
    EXPECT_EQ(FormatArgs(u"%*.*f then %d"), (std::vector<WideString>{u"%0:*.*f", u"%3:d"}));
    EXPECT_EQ(FormatArgs(u"%s %1:d %s"), (std::vector<WideString>{u"%0:s", u"%1:d", u"%2:s"}));

    struct Case { const char16_t* specifier; int type; };
    const Case types[] = {{u"%0:d", 0}, {u"%U", 0}, {u"%1:x", 0}, {u"%e", 1}, {u"%F", 1}, {u"%g", 1},
                          {u"%m", 1},   {u"%N", 1}, {u"%p", 2},   {u"%S", 3}};
    for (const Case& c : types)
        EXPECT_EQ(GetFormatSpecifierType(c.specifier), c.type) << Utf16ToUtf8(c.specifier);
    try {
        GetFormatSpecifierType(u"%0:q");
        ADD_FAILURE();
    } catch (const EOrvInternalError& e) {
        EXPECT_EQ(e.Message(), u"Internal Error: Unexpected format type (q)");
    }

    EXPECT_EQ(GetExplicitIndex(u"%12:d"), 12);
    EXPECT_EQ(GetExplicitIndex(u"%d"), -1);
    TOrvStringList specifiers;
    // The four specifiers take the indexes 0, 4, 5 and 1, so the maximum is 5 and the type list
    // has 6 entries.
    for (const char16_t* s : {u"%s", u"%4:d", u"%s", u"%1:s"})
        specifiers.Add(s);
    EXPECT_EQ(GetMaxIndex(&specifiers), 5);
    std::vector<TFormatArgEntry> typeList;
    UpdateTypeList(&specifiers, typeList);
    ASSERT_EQ(typeList.size(), 6u);
    EXPECT_EQ(typeList[1].Text, u"%1:s");
    EXPECT_EQ(typeList[2].Text, u"");
    // Code 0 means an integer here, but an entry without a specifier has 0 too; only its empty
    // Text tells them apart.
    EXPECT_EQ(typeList[4].TypeCode, 0);
    EXPECT_EQ(typeList[5].TypeCode, 3);
}

TEST(OrvFormatStrUtils, ComparesTheArgumentsOfTwoFormats)
{
    EXPECT_EQ(CompareMessage(u"%s %1:d %s", u"%s %d %s"), "");
    EXPECT_EQ(CompareMessage(u"%0:s %1:d", u"%1:d %0:s"), "");
    EXPECT_EQ(CompareMessage(u"%d items", u"%s items"), "Argument types for index 0 do not match. (%0:d <> %0:s)");
    EXPECT_EQ(CompareMessage(u"%s", u"%s %s"), "Number of format specifiers do not match.");
    // Both formats reach index 1, so the counts agree; the difference shows at index 0, which
    // "%1:s" leaves unused.
    EXPECT_EQ(CompareMessage(u"%s %s", u"%1:s"), "Argument types for index 0 do not match. (%0:s <> )");
    EXPECT_EQ(CompareMessage(u"%f", u"%.2n"), "");
    EXPECT_EQ(CompareMessage(u"no args", u"keine"), "");
    // This conflict lies inside the first format, whose two specifiers want different types for
    // argument 0.
    EXPECT_EQ(CompareMessage(u"%0:s %0:d", u"%s"), "Argument types for index 0 do not match. (%0:s <> %0:d)");
}

TEST(OrvFormatStrUtils, MalformedSpecifiersAreRefused)
{
    struct Case { const char16_t* format; const char16_t* message; };
    // The message holds the text parsed so far, with the implied index filled in, followed by the
    // rest of the format.
    const Case cases[] = {
        {u"%1234567d", u"Invalid Format Specifier: %0:1234567d"},
        {u"a %.f b", u"Invalid Format Specifier: a %0:.f b"},
        {u"%5", u"Invalid Format Specifier: %0:5"},
        {u"%z", u"Invalid Format Specifier: %0:z"},
        {u"%1:.xs", u"Invalid Format Specifier: %1:.xs"},
    };
    for (const Case& c : cases) {
        try {
            GetCanonicalFormatStr(c.format);
            ADD_FAILURE() << Utf16ToUtf8(c.format);
        } catch (const EOrvGeneralError& e) {
            EXPECT_EQ(Utf16ToUtf8(e.Message()), Utf16ToUtf8(c.message));
        }
    }
}

TEST(OrvFormatStrUtils, FloatingSpecifiersAreFormattedInAdvance)
{
    TFormatSettings de;
    GetLocaleFormatSettings(0x0407, de);
    // The "%.*f" takes its precision 2 from argument 3 and its value from argument 4. The "%d"
    // keeps index 2, since the argument array is not shortened.
    const TVarRec args[] = {WideString(u"Total"), 1234.5, 7, 2, Currency(3)};
    EXPECT_EQ(ReplaceFloatingArgumentsInFormatString(u"%s: %m (%d%%), %.*f", args, &de),
              u"%0:s: 1.234,50 € (%2:d%%), 3,00");
    TFormatSettings percent = de;
    // The result is still a format string, so a "%" that comes from the currency text must be
    // doubled to stay literal.
    percent.CurrencyString = u"P%";
    EXPECT_EQ(ReplaceFloatingArgumentsInFormatString(u"%1:m", args, &percent), u"1.234,50 P%%");
}
