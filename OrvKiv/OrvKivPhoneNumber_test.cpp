/*
 * Checks the splitting and building of phone numbers against tables of cases, and the names of the
 * phone types. The parse cases compare the three parts with expected values. The build cases also
 * parse the built text again, which ties the two routines together: a change that alters one of
 * them alone fails here. Plain tests cover blank parts and types out of range.
 */
#include "OrvKivPhoneNumber.h"

#include "OrvSysUtils.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

namespace {

// One typed text with the default code handed in and the three parts expected back.
struct TParseCase {
    WideString Text;
    Integer DefaultCode;
    // Equals DefaultCode where the text gives no usable code, as for "+" with default 61.
    Integer CountryCode;
    WideString AreaCode;
    WideString LocalNumber;
};

class ParsePhoneCases : public testing::TestWithParam<TParseCase> {};

} // namespace

TEST_P(ParsePhoneCases, SplitsIntoCodeAreaAndNumber)
{
    const TParseCase& c = GetParam();
    // The outputs start with values no case expects, so a part that ParsePhone left unset would
    // show up.
    Integer code = -1;
    WideString number = u"stale";
    WideString area = u"stale";
    ParsePhone(c.Text, c.DefaultCode, code, number, area);
    EXPECT_EQ(code, c.CountryCode);
    EXPECT_EQ(Utf16ToUtf8(area), Utf16ToUtf8(c.AreaCode));
    EXPECT_EQ(Utf16ToUtf8(number), Utf16ToUtf8(c.LocalNumber));
}

// The first case in steps: "+44" gives code 44, the parentheses give area 20, and the rest without
// its leading space is "7946 0000". For "555-0100" the first run is 555, and the hyphen is dropped
// before 0100.
INSTANTIATE_TEST_SUITE_P(Texts, ParsePhoneCases,
    testing::Values(
        TParseCase{u"+44 (20) 7946 0000", 1, 44, u"20", u"7946 0000"},
        TParseCase{u"555-0100", 1, 1, u"555", u"0100"},
        // An empty pair of parentheses keeps a punctuated number whole.
        TParseCase{u"() 555-0100", 1, 1, u"", u"555-0100"},
        TParseCase{u"  020 7946 0000 ", 44, 44, u"020", u"7946 0000"},
        TParseCase{u"+ 49 30 1234", 1, 49, u"30", u"1234"},
        TParseCase{u"+49(30)1234", 1, 49, u"30", u"1234"},
        TParseCase{u"+1 555 0100", 1, 1, u"555", u"0100"},
        // A single run is the number, not an area code.
        TParseCase{u"5550100", 1, 1, u"", u"5550100"},
        TParseCase{u"--5550100", 1, 1, u"", u"5550100"},
        // Parentheses name the area even with nothing behind them.
        TParseCase{u"(555)", 1, 1, u"555", u""},
        // Something alphanumeric before the "(": the parentheses are no area.
        TParseCase{u"ext (5) 123", 1, 1, u"ext", u"5) 123"},
        TParseCase{u"+", 61, 61, u"", u""},
        TParseCase{u"+(20) 1234", 7, 7, u"20", u"1234"},
        TParseCase{u"   ", 1, 1, u"", u""},
        TParseCase{u"0800 FLOWERS", 1, 1, u"0800", u"FLOWERS"},
        // Digits far too many for a country code stay with the number.
        TParseCase{u"+99999999999 123", 1, 1, u"99999999999", u"123"}));

namespace {

// The parts to join and the text expected. The parts are given already trimmed, because parsing
// must return them unchanged.
struct TBuildCase {
    Integer CountryCode;
    WideString AreaCode;
    WideString LocalNumber;
    bool WithCountryCode;
    WideString Expected;
};

class BuildCanonicalPhoneCases : public testing::TestWithParam<TBuildCase> {};

} // namespace

// Builds the text, then feeds it back to ParsePhone and expects the original parts.
TEST_P(BuildCanonicalPhoneCases, WritesTheCanonicalTextThatParsesBackToTheSameParts)
{
    const TBuildCase& c = GetParam();
    const WideString text = BuildCanonicalPhone(c.CountryCode, c.AreaCode, c.LocalNumber, c.WithCountryCode);
    EXPECT_EQ(Utf16ToUtf8(text), Utf16ToUtf8(c.Expected));
    // An empty text holds no parts to compare.
    if (text.empty())
        return;
    Integer code = 0;
    WideString number;
    WideString area;
    // When the text carries the code, the default is the unrelated 999, so the right code can come
    // only from the text. Otherwise the text has no code and the default must supply it.
    ParsePhone(text, c.WithCountryCode ? 999 : c.CountryCode, code, number, area);
    EXPECT_EQ(code, c.CountryCode);
    EXPECT_EQ(Utf16ToUtf8(area), Utf16ToUtf8(c.AreaCode));
    EXPECT_EQ(Utf16ToUtf8(number), Utf16ToUtf8(c.LocalNumber));
}

INSTANTIATE_TEST_SUITE_P(Parts, BuildCanonicalPhoneCases,
    testing::Values(TBuildCase{44, u"20", u"7946 0000", true, u"+44 (20) 7946 0000"},
        TBuildCase{44, u"020", u"7946 0000", false, u"(020) 7946 0000"},
        TBuildCase{1, u"", u"555-0100", false, u"() 555-0100"},
        TBuildCase{1, u"", u"5550100", true, u"+1 5550100"},
        TBuildCase{1, u"", u"5550100", false, u"5550100"},
        TBuildCase{1, u"555", u"0100", false, u"(555) 0100"},
        TBuildCase{1, u"", u"", true, u""}));

// Blank parts give an empty text even with the country code asked for, so a lone "+1" is never
// written.
TEST(BuildCanonicalPhone, TrimsThePartsAndGivesNothingForBlankParts)
{
    EXPECT_EQ(BuildCanonicalPhone(1, u"  ", u" \t", true), u"");
    EXPECT_EQ(BuildCanonicalPhone(1, u" 555 ", u" 0100 ", false), u"(555) 0100");
}

TEST(PhoneTypes, NamesLabelsAndDescriptions)
{
    EXPECT_EQ(GetPhoneFieldName(ptHome), u"HomePhone");
    EXPECT_EQ(GetPhoneFieldName(ptPager), u"PagerNumber");
    EXPECT_EQ(GetPhoneFieldName(ptTTYTDD), u"TTYTDDPhone");
    EXPECT_EQ(GetPhoneOperationalFieldName(ptMobile), u"MobilePhoneIsOperational");
    EXPECT_EQ(GetPhoneCountryIDFieldName(ptHomeFax), u"HomeFaxCountryID");
    EXPECT_EQ(GetPhoneFieldLabel(ptTTYTDD), u"TTY/TDD Phone");
    // Written out in enum order, so a row moved or dropped in the table is noticed.
    const WideString descriptions[PhoneTypeCount] = {u"Home", u"Home 2", u"Home Fax", u"Business", u"Business 2",
        u"Business Fax", u"Company Main", u"Assistant", u"Other", u"Other Fax", u"Car", u"Mobile", u"Pager",
        u"Callback", u"ISDN", u"Primary", u"Radio", u"Telex", u"TTY/TDD"};
    for (int type = 0; type < PhoneTypeCount; ++type)
        EXPECT_EQ(GetDescriptionForPhoneType(type), descriptions[type]) << type;
    // The values just outside the range at both ends, -1 and 19.
    for (int type : {-1, PhoneTypeCount}) {
        try {
            GetDescriptionForPhoneType(type);
            ADD_FAILURE() << type;
        } catch (const EOrvInternalError& e) {
            EXPECT_EQ(e.Message(), u"Internal Error: Unexpected PhoneType.");
        }
    }
}
