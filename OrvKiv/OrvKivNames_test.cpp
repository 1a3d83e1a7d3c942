/*
 * Checks how a name record turns into its file-as, short, greeting and full-name texts, and when a
 * stored text survives a change of the names behind it. One parameterized suite sends each record
 * through four routines that look up its country in a shared table. A plain test covers the
 * helpers that need no table. A second parameterized suite gives ChooseDerivedText a record before
 * and after an edit and checks both the text and the custom mark it returns.
 */
#include "OrvKivNames.h"

#include "OrvKivCountryUpdate.h"
#include "OrvKivNameInfo.h"
#include "UnicodeText.h"
#include "Utf8ForTests.h"

#include <gtest/gtest.h>

namespace {

// The spouse arguments can be left off from the right: four arguments make a single person, and a
// spouse given without SpouseFamily is one who shares the family name.
TNameRec Person(Integer CountryID, WideString Title, WideString Given, WideString Family, WideString SpouseTitle = {},
                WideString SpouseGiven = {}, WideString SpouseFamily = {})
{
    TNameRec name;
    name.CountryID = CountryID;
    name.Title = std::move(Title);
    name.GivenName = std::move(Given);
    name.FamilyName = std::move(Family);
    name.SpouseTitle = std::move(SpouseTitle);
    name.SpouseGivenName = std::move(SpouseGiven);
    name.SpouseFamilyName = std::move(SpouseFamily);
    return name;
}

// Sets the flag together with the name; the personal parts keep the defaults of TNameRec.
TNameRec Organization(Integer CountryID, WideString Name)
{
    TNameRec name;
    name.CountryID = CountryID;
    name.IsOrganization = true;
    name.OrganizationName = std::move(Name);
    return name;
}

// Name becomes the last part of the GoogleTest test name, so it must be unique within the list and
// made of letters and digits without blanks.
struct TNameCase {
    const char* Name;
    TNameRec Rec;
    WideString FileAs;
    WideString ShortName;
    WideString Greeting;
    WideString FullName;
};

// The shipped list itself is the country data set.
class DerivedNames : public testing::TestWithParam<TNameCase> {
protected:
    // GoogleTest counts the parameterized tests and the TEST_F below as two suites, so this pair
    // runs once for each. The table has no owner, so TearDownTestSuite must delete it; setting the
    // pointer back to null keeps the next suite from seeing a dead table.
    static void SetUpTestSuite()
    {
        Countries = new TKivCountryUpdateTable(nullptr);
        Countries->OpenFromResource();
    }
    static void TearDownTestSuite()
    {
        delete Countries;
        Countries = nullptr;
    }
    static TKivCountryUpdateTable* Countries;
};

TKivCountryUpdateTable* DerivedNames::Countries = nullptr;

} // namespace

// The checks are EXPECT, not ASSERT, so one run shows every one of the four texts that differs.
TEST_P(DerivedNames, FollowTheCountryFormatsAndAndWord)
{
    const TNameCase& c = GetParam();
    EXPECT_EQ(Utf8(GetFileAs(c.Rec, Countries)), Utf8(c.FileAs));
    EXPECT_EQ(Utf8(GetShortName(c.Rec, Countries)), Utf8(c.ShortName));
    EXPECT_EQ(Utf8(GetGreeting(c.Rec, Countries)), Utf8(c.Greeting));
    EXPECT_EQ(Utf8(GetFullName(c.Rec, Countries)), Utf8(c.FullName));
}

// The expected texts rest on the formats and and-words in the shipped list, so a change to that
// data can need a change here. In the US rows, two titles with a shared family name fold into "Mr.
// and Mrs. John Smith", which drops Mary; her own family name Jones brings back both names in
// full; and with no titles the full name is "John and Mary Smith". Without given names the
// greeting falls back to the titles. For country 392 only the full name puts the family name
// first.
INSTANTIATE_TEST_SUITE_P(ShippedList, DerivedNames,
    testing::Values(
        TNameCase{"UsCouple", Person(840, u"Mr.", u"John", u"Smith", u"Mrs.", u"Mary"), u"Smith, John and Mary",
            u"John and Mary Smith", u"John and Mary", u"Mr. and Mrs. John Smith"},
        TNameCase{"UsSinglePerson", Person(840, u"Dr.", u"Jane", u"Doe"), u"Doe, Jane", u"Jane Doe", u"Jane",
            u"Dr. Jane Doe"},
        TNameCase{"UsCoupleWithTwoFamilyNames", Person(840, u"Mr.", u"John", u"Smith", u"Mrs.", u"Mary", u"Jones"),
            u"Smith, John and Mary (Jones)", u"John Smith and Mary Jones", u"John and Mary",
            u"Mr. John Smith and Mrs. Mary Jones"},
        TNameCase{"UsCoupleWithoutGivenNames", Person(840, u"Mr.", u"", u"Smith", u"Mrs."), u"Smith", u"Smith",
            u"Mr. and Mrs. Smith", u"Mr. and Mrs. Smith"},
        TNameCase{"UsPartsAreTrimmed", Person(840, u" Mr. ", u"\tJohn", u"Smith  ", u"", u" Mary "),
            u"Smith, John and Mary", u"John and Mary Smith", u"John and Mary", u"John and Mary Smith"},
        TNameCase{"GivenNamesOnly", Person(840, u"", u"Bob", u""), u"Bob", u"Bob", u"Bob", u"Bob"},
        TNameCase{"MexicanCoupleUsesY", Person(484, u"Sr.", u"Juan", u"P\u00e9rez", u"Sra.", u"Mar\u00eda"),
            u"P\u00e9rez, Juan y Mar\u00eda", u"Juan y Mar\u00eda P\u00e9rez", u"Juan y Mar\u00eda",
            u"Sr. Juan P\u00e9rez y Sra."},
        TNameCase{"GermanCoupleWithoutMiddleName", Person(276, u"Herr", u"Hans", u"M\u00fcller", u"Frau", u"Anna"),
            u"M\u00fcller, Hans and Anna", u"Hans and Anna M\u00fcller", u"Hans and Anna",
            u"Herr and Frau Hans M\u00fcller"},
        TNameCase{"JapaneseFamilyNameFirst", Person(392, u"Mr.", u"Taro", u"Tanaka"), u"Tanaka, Taro", u"Taro Tanaka",
            u"Taro", u"Tanaka Taro"},
        TNameCase{"Organization", Organization(826, u" Grace Church "), u"Grace Church", u"Grace Church",
            u"Grace Church", u"Grace Church"}),
    [](const testing::TestParamInfo<TNameCase>& Info) { return std::string(Info.param.Name); });

// Shares the fixture only for its country table. It is no parameterized test, so it must not call
// GetParam() and builds its own record.
TEST_F(DerivedNames, UnknownCountryIsRefused)
{
    try {
        GetGreeting(Person(4242, u"", u"A", u"C"), Countries);
        // Reached only when GetGreeting returns normally; without it a missing exception would
        // pass unnoticed.
        ADD_FAILURE();
    } catch (const EOrvInternalError& e) {
        EXPECT_EQ(e.Message(), u"Internal Error: Can not find CountryID 4242.");
    }
}

TEST(NameRoutines, CombinedWordsFileAsEnglishAndHalves)
{
    // Both words are trimmed, and the and-word with its blanks appears only when both are left
    // non-empty: " A " and "B" give "A and B", but "A" and "  " give just "A".
    EXPECT_EQ(GetCombinedWords(u" A ", u"B", u"and"), u"A and B");
    EXPECT_EQ(GetCombinedWords(u"", u" B", u"and"), u"B");
    EXPECT_EQ(GetCombinedWords(u"A", u"  ", u"y"), u"A");

    struct TFileAsCase {
        WideString First, Spouse, Last, Company, Expected;
    };
    // The company counts only when first, spouse and last are all blank: "John" with "Acme" stays
    // "John". A blank first name leaves no stray and-word, so " ", "Mary" and " Smith " give
    // "Smith, Mary".
    for (const TFileAsCase& c : {TFileAsCase{u"John", u"Mary", u"Smith", u"", u"Smith, John and Mary"},
                                 TFileAsCase{u" ", u"Mary", u" Smith ", u"Acme", u"Smith, Mary"},
                                 TFileAsCase{u"John", u"", u"", u"Acme", u"John"},
                                 TFileAsCase{u"", u"", u"Smith", u"Acme", u"Smith"},
                                 TFileAsCase{u"", u" ", u"", u"  Grace Church ", u"Grace Church"}})
        EXPECT_EQ(Utf8(GetOrvStyleFileAs_English(c.First, c.Spouse, c.Last, c.Company)), Utf8(c.Expected));

    struct THalvesCase {
        WideString Text, Primary, Spouse;
    };
    // The text is cut at the separator and the halves are not trimmed: "John and  Mary" loses one
    // blank on each side of "and", which leaves " Mary". The match is case-sensitive, so "John AND
    // Mary" stays whole with an empty spouse half.
    for (const THalvesCase& c : {THalvesCase{u"John & Mary", u"John", u"Mary"},
                                 // " & " is tried before " and ", wherever it stands.
                                 THalvesCase{u"John and Mary & Sue", u"John and Mary", u"Sue"},
                                 THalvesCase{u"John and  Mary", u"John", u" Mary"},
                                 THalvesCase{u"John AND Mary", u"John AND Mary", u""},
                                 THalvesCase{u"a @ b", u"a", u"b"},
                                 THalvesCase{u"John", u"John", u""}}) {
        EXPECT_EQ(Utf8(GetPrimaryHalf(c.Text)), Utf8(c.Primary));
        EXPECT_EQ(Utf8(GetSpouseHalf(c.Text)), Utf8(c.Spouse));
    }
}

namespace {

// StoredIsCustom is the mark before the call and ExpectedIsCustom the mark it must hand back. Old
// and New hold the name parts before and after the edit; Computed is the text the routine may fall
// back on.
struct TChoiceCase {
    const char* Name;
    WideString Stored;
    bool StoredIsCustom;
    bool ChangedInEdit;
    WideString Computed;
    TNameRec Old;
    TNameRec New;
    WideString Expected;
    bool ExpectedIsCustom;
};

class DerivedTextChoice : public testing::TestWithParam<TChoiceCase> {};

} // namespace

TEST_P(DerivedTextChoice, KeepsAndFollowsCustomTexts)
{
    const TChoiceCase& c = GetParam();
    // Starts as the opposite of the expected mark, so a path that forgets to set the output fails
    // the test.
    bool isCustom = !c.ExpectedIsCustom;
    EXPECT_EQ(Utf8(ChooseDerivedText(c.Stored, c.StoredIsCustom, c.ChangedInEdit, c.Computed, c.Old, c.New, isCustom)),
              Utf8(c.Expected));
    EXPECT_EQ(isCustom, c.ExpectedIsCustom);
}

// A custom text has each changed part replaced when the old part occurs in it exactly once: " Dear
// E " becomes "Dear F", trimmed, while "Dear E and E" is ambiguous and stays. The match respects
// case, or the "e" in "Dear" would count as well, and it works inside words: Smith to Smyth turns
// "The Smiths" into "The Smyths". A blank text, or one equal to the computed text, loses the
// custom mark.
INSTANTIATE_TEST_SUITE_P(Cases, DerivedTextChoice,
    testing::Values(
        TChoiceCase{"NotCustomTakesTheComputedText", u"E", false, false, u"F", Person(840, u"", u"E", u""),
            Person(840, u"", u"F", u""), u"F", false},
        TChoiceCase{"CustomFollowsAPartThatOccursOnce", u" Dear E ", true, false, u"F", Person(840, u"", u"E", u""),
            Person(840, u"", u"F", u""), u"Dear F", true},
        TChoiceCase{"CustomKeepsAPartThatOccursTwice", u"Dear E and E", true, false, u"F", Person(840, u"", u"E", u""),
            Person(840, u"", u"F", u""), u"Dear E and E", true},
        TChoiceCase{"FamilyNamesFollowBeforeGivenNames", u"The Smiths: John & Mary", true, false, u"John and Mary",
            Person(840, u"", u"John", u"Smith", u"", u"Mary"), Person(840, u"", u"Jack", u"Smyth", u"", u"Mary"),
            u"The Smyths: Jack & Mary", true},
        TChoiceCase{"CustomEqualToComputedLosesItsMark", u"John and Mary", true, false, u"John and Mary",
            Person(840, u"", u"John", u""), Person(840, u"", u"John", u""), u"John and Mary", false},
        TChoiceCase{"ATextTheUserJustTypedBecomesCustom", u"Hi John", false, true, u"John",
            Person(840, u"", u"John", u""), Person(840, u"", u"John", u""), u"Hi John", true},
        TChoiceCase{"AnEmptyCustomTextTakesTheComputedOne", u"  ", true, true, u"John",
            Person(840, u"", u"John", u""), Person(840, u"", u"John", u""), u"John", false},
        TChoiceCase{"OrganizationNameFollows", u"The Grace Church Board", true, false, u"Grace Chapel",
            Organization(840, u"Grace Church"), Organization(840, u"Grace Chapel"), u"The Grace Chapel Board", true}),
    [](const testing::TestParamInfo<TChoiceCase>& Info) { return std::string(Info.param.Name); });
