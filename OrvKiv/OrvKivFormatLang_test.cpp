/*
 * Checks an evaluator that turns a format text and a list of "Name=Value" strings into the text
 * the format describes. Most tests go through small wrappers that build the field list, so a case
 * names just the fields it fills. Outcome folds a raised EOrvGeneralError into the returned text,
 * which lets values and failure messages be compared in the same way. The later tests reach the
 * stack, the format checkers and the boolean texts directly. Field lists are local to each call or
 * test, so the tests can run in any order.
 */
#include "OrvKivFormatLang.h"

#include "ClassesErrors.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// The shipped formats of the United States.
const WideString UsGreeting =
    u"[ Missing_a_FirstName ] (((SpouseTitle <> '') and (SpouseGivenName = '')) or (GivenName = '')):\r\n"
    u"Title and SpouseTitle + ' ' + FamilyName;\r\n"
    u"\r\n"
    u"[ Default ]\r\n"
    u"GivenName and SpouseGivenName;";

// The first section leaves out the ', ' between city and state, so an address that lacks one of
// them shows no stray comma: with a state alone the line begins "IL", not ", IL". COUNTRY in
// capitals asks for the value in upper case.
const WideString UsAddress =
    u"[ If_No_City_Or_StateProvince ] (City = '') or (StateProvince = '') :\r\n"
    u"FullName + CRLF + StreetAddress + CRLF + City + StateProvince + '  ' + PostalCode + CRLF + COUNTRY;\r\n"
    u"\r\n"
    u"[ Default ]\r\n"
    u"FullName + CRLF + StreetAddress + CRLF + City + ', ' + StateProvince + '  ' + PostalCode + CRLF + COUNTRY;";

// The shipped full-name format of China, Japan and both Koreas: no ";" at the end.
const WideString EastAsianFullName =
    u"[ Different_Last_Name ] ((SpouseFamilyName <> '') and (SpouseFamilyName <> FamilyName)):\r\n"
    u"(FamilyName + ' ' + GivenName + ' ' + Title) and (SpouseFamilyName + ' ' + SpouseGivenName + ' ' + SpouseTitle);\r\n"
    u"\r\n"
    u"[ Missing_Spouse_Title ] (SpouseTitle = ''):\r\n"
    u"FamilyName + ' ' + GivenName and SpouseGivenName;\r\n"
    u"\r\n"
    u"[ Default ]\r\n"
    u"FamilyName + ' ' + GivenName + ' ' + Title and SpouseTitle";

// The shipped address format of Germany and Italy, which keeps its empty line.
const WideString GermanAddress =
    u"[ Default ]\r\n"
    u" FullName + CRLF + StreetAddress + CRLF + CRLF + PostalCode + ' ' + City + ' ' + StateProvince + CRLF + Country;";

// Both members are views, so the texts must outlive the call that uses them; the literals passed
// in these tests do.
struct TField {
    WideStringView Name;
    WideStringView Value;
};

// A field set of the given names, each empty unless Values gives it.
void FillFields(TOrvStrings& Fields, std::initializer_list<WideStringView> Names, std::initializer_list<TField> Values)
{
    // A name without a value still gets its line, as "City=", because the evaluator reports a name
    // missing from the list as an error and does not read it as empty.
    for (WideStringView name : Names) {
        WideString line = WideString(name) + u'=';
        // The match is exact in letter case. A value whose name is not in Names is dropped without
        // notice, and a name given twice gets both values joined.
        for (const TField& field : Values)
            if (field.Name == name)
                line += field.Value;
        Fields.Add(line);
    }
}

// AndWord is the text put between two joined values, not the operator itself: with u"y" the format
// still writes "and", and the result reads "Ana y Luis".
WideString CalculateName(const WideString& Format, std::initializer_list<TField> Values,
    const WideString& AndWord = u"and")
{
    TOrvStringList fields;
    // These nine names are the identifiers a name format can use here; another one, such as City,
    // would fail as unexpected.
    FillFields(fields, {u"Title", u"GivenName", u"MiddleName", u"FamilyName", u"Suffix", u"SpouseTitle",
        u"SpouseGivenName", u"SpouseMiddleName", u"SpouseFamilyName"}, Values);
    return CalculateValue(fields, Format, AndWord);
}

WideString CalculateAddress(const WideString& Format, std::initializer_list<TField> Values)
{
    TOrvStringList fields;
    FillFields(fields, {u"FullName", u"StreetAddress", u"City", u"StateProvince", u"PostalCode", u"Country"}, Values);
    return CalculateValue(fields, Format, u"and");
}

// The value of an address format on empty fields, or the message of its failure.
WideString Outcome(const WideString& Format)
{
    try {
        // With all the fields empty, City = '' holds and City <> '' does not, so a case steers the
        // choice of section by its condition alone.
        return CalculateAddress(Format, {});
    } catch (const EOrvGeneralError& e) {
        return e.Message();
    }
}

} // namespace

TEST(OrvKivFormatLang, WorkedExamplesOfTheUnitedStates)
{
    // GivenName is filled and SpouseTitle is empty, so both halves of the first condition are
    // false and the default section gives the text.
    EXPECT_EQ(CalculateName(UsGreeting, {{u"GivenName", u"A"}, {u"SpouseGivenName", u"B"}}), u"A and B");
    // GivenName is empty here, so the first section holds: the titles are joined to "Mr. and
    // Mrs.", then the space and the family name follow.
    EXPECT_EQ(CalculateName(UsGreeting, {{u"Title", u"Mr."}, {u"SpouseTitle", u"Mrs."}, {u"FamilyName", u"C"}}),
        u"Mr. and Mrs. C");
    // The space after the empty titles goes when the family name is added.
    EXPECT_EQ(CalculateName(UsGreeting, {{u"FamilyName", u"C"}}), u"C");
    // The empty street line goes by the collapse, the empty country line by the trim.
    EXPECT_EQ(CalculateAddress(UsAddress,
                  {{u"FullName", u"A C"}, {u"City", u"Town"}, {u"StateProvince", u"IL"}, {u"PostalCode", u"62701"}}),
        u"A C\r\nTown, IL  62701");
}

TEST(OrvKivFormatLang, OperatorsApplyFromLeftToRight)
{
    // Read as (((Title and SpouseTitle) + ' ') + GivenName) ...: the titles are joined first.
    EXPECT_EQ(CalculateName(u"[Default] Title and SpouseTitle + ' ' + GivenName + ' ' + FamilyName;",
                  {{u"Title", u"Mr."}, {u"SpouseTitle", u"Mrs."}, {u"GivenName", u"A"}, {u"FamilyName", u"C"}}),
        u"Mr. and Mrs. A C");
    // A quoted space on the right stays; the trim follows field values only.
    EXPECT_EQ(CalculateName(u"[Default] FamilyName + ' ';", {}), u"");
    // This is the space that vanished at the end of the previous result; with '>' behind it, it
    // stays.
    EXPECT_EQ(CalculateName(u"[Default] '<' + FamilyName + ' ' + '>';", {}), u"< >");
    EXPECT_EQ(CalculateName(u"[Default] GivenName and SpouseGivenName;", {{u"GivenName", u"Ana"}, {u"SpouseGivenName",
                  u"Luis"}}, u"y"),
        u"Ana y Luis");
    // An empty operand takes the joining word with it, so the result is "B" and not "and B".
    EXPECT_EQ(CalculateName(u"[Default] GivenName and SpouseGivenName;", {{u"SpouseGivenName", u"B"}}), u"B");
    // The operator words are read in any letter case.
    EXPECT_EQ(CalculateName(u"[X] (GivenName = '') OR (FamilyName = ''): 'x'; [Default] GivenName And SpouseGivenName;",
                  {{u"GivenName", u"A"}, {u"FamilyName", u"C"}, {u"SpouseGivenName", u"B"}}),
        u"A and B");
    // Without the second pair of parentheses the second "=" meets the boolean from "or".
    EXPECT_EQ(Outcome(u"[A] (City = '') or StateProvince = '': City; [Default] City;"),
        u"Mismatched WideString and boolean types.");
    // The "or" gives true, and an empty country differs from 'x', so this "and" gets two booleans
    // and works as logic instead of joining texts.
    EXPECT_EQ(Outcome(u"[A] ((City = '') or (StateProvince = '')) and (Country <> 'x'): 'yes'; [Default] 'no';"),
        u"yes");
}

TEST(OrvKivFormatLang, IdentifierCaseChoosesTheValueCase)
{
    TOrvStringList fields;
    // The values come in another order than the names, and FillFields pairs them by name. The
    // blanks around Zürich go into the list as they are, so it is the evaluation that has to
    // remove them.
    FillFields(fields, {u"City", u"Country"}, {{u"Country", u"Côte d'Ivoire"}, {u"City", u"  Zürich "}});
    // All capitals put the value in upper case, all small letters in lower case, and the mixed
    // spellings here leave it as stored. The change reaches accented letters too: "ô" becomes "Ô".
    EXPECT_EQ(CalculateValue(fields, u"[Default] COUNTRY;", u"and"), u"CÔTE D'IVOIRE");
    EXPECT_EQ(CalculateValue(fields, u"[Default] country;", u"and"), u"côte d'ivoire");
    EXPECT_EQ(CalculateValue(fields, u"[Default] Country;", u"and"), u"Côte d'Ivoire");
    // Names match in any letter case; the stored value is trimmed.
    EXPECT_EQ(CalculateValue(fields, u"[Default] '(' + cItY + ')';", u"and"), u"(Zürich)");
}

TEST(OrvKivFormatLang, EmptyLinesCollapseUnlessTheFormatWritesCrlfPlusCrlf)
{
    // The empty street stands between the first two breaks, and all three breaks before the postal
    // code stay, because the format itself writes CRLF + CRLF. The blank and the break after
    // Berlin go, as state and country are empty.
    EXPECT_EQ(CalculateAddress(GermanAddress, {{u"FullName", u"A"}, {u"PostalCode", u"10115"}, {u"City", u"Berlin"}}),
        u"A\r\n\r\n\r\n10115 Berlin");
    // A single pass: three line breaks in a row become two.
    EXPECT_EQ(CalculateAddress(u"[Default] FullName + CR + CRLF + cr + City;", {{u"FullName", u"A"}, {u"City", u"B"}}),
        u"A\r\n\r\nB");
}

TEST(OrvKivFormatLang, SectionSelection)
{
    // The spouse has a title but no family name, so both conditions fail and the default applies.
    // Read from the left, "C A Mr." is complete before "and" joins it with "Mrs."; the spouse's
    // given name is not used.
    EXPECT_EQ(CalculateName(EastAsianFullName, {{u"Title", u"Mr."}, {u"GivenName", u"A"}, {u"FamilyName", u"C"},
                                                   {u"SpouseTitle", u"Mrs."}, {u"SpouseGivenName", u"B"}}),
        u"C A Mr. and Mrs.");
    // Without a spouse title the second section holds, and "C A" is joined with "B".
    EXPECT_EQ(CalculateName(EastAsianFullName, {{u"GivenName", u"A"}, {u"FamilyName", u"C"}, {u"SpouseGivenName", u"B"}}),
        u"C A and B");
    // No section holds and none is the default: the last section's value.
    EXPECT_EQ(CalculateAddress(u"[One] City <> '': 'one'; [Two] City <> '': 'two';", {}), u"two");
    // A section before the matching one is still evaluated in full.
    EXPECT_EQ(Outcome(u"[One] City = '': Unknown; [Default] 'x';"), u"Unexpected Identifier: Unknown");
    // An empty format gives an empty text and no error here, while TestFormatDef refuses the same
    // input.
    EXPECT_EQ(Outcome(u""), u"");
}

TEST(OrvKivFormatLang, UnicodeTextIsEvaluatedNotNarrowed)
{
    // #128512 lies above 65535 and needs two UTF-16 units, D83D and DE00, so the code must not be
    // cut to 16 bits. The doubled quote inside the quotes stands for a single one.
    EXPECT_EQ(CalculateAddress(u"[Default] 'Ελλάδα ' + #8364 + #128512 + 'it''s';", {}), u"Ελλάδα €😀it's");
    // Quoted pieces and # codes written side by side form one constant, with no plus between them.
    EXPECT_EQ(CalculateAddress(u"[Default] 'a'#13#10'b';", {}), u"a\r\nb");
}

TEST(OrvKivFormatLang, FailureTexts)
{
    struct TCase {
        WideStringView Format;
        WideStringView Message;
    };
    const TCase cases[] = {
        {u"[Default] City + Region;", u"Unexpected Identifier: Region"},
        {u"[A] (City = '') or StateProvince = '': City; [Default] City;", u"Mismatched WideString and boolean types."},
        {u"[Default] City = '';", u"Expected WideString value."},
        {u"[Default] (City = '') + (City = '');", u"Expected WideString value."},
        {u"[A] City: City; [Default] City;", u"Expected True/False value."},
        {u"[A] City or City: City; [Default] City;", u"Expected True/False value."},
        {u"[Default] City City;", u"Expression was not complete."},
        {u"[Default] (City;", u"Expression was not complete."},
        {u"[Default] ;", u"Expression was not complete."},
        {u"[Default]\r\nCity +\r\n  -1;", u"Identifier expected on line 3"},
        {u"[Default] City : Country;", u"Identifier expected on line 1"},
        {u"[A] City = 'x': City;\r\n\r\nDefault City;", u"''['' expected on line 3"},
        {u"[ 7 ] City;", u"Identifier expected on line 1"},
        {u"[Default City;", u"'']'' expected on line 1"},
        {u"[A] City < '':\r\nCity; [Default] City;", u"''>'' expected on line 1"},
        {u"[Default]\n'abc;", u"Invalid string constant on line 2"},
        {u"[Default] 'a\r\nb';", u"Invalid string constant on line 1"},
        {u"[Default] # + City;", u"Invalid string constant on line 1"},
        {u"[Default] #1114112;", u"Invalid string constant on line 1"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, and the format printed with it tells which
    // case failed.
    for (const TCase& c : cases)
        EXPECT_EQ(Outcome(WideString(c.Format)), c.Message) << Utf16ToUtf8(c.Format);
}

TEST(OrvKivFormatLang, MissingOperandsReadAnEmptyStack)
{
    TOrvStringList fields;
    GetTestAddressFields(fields);
    // The plus has a single value where it needs two. The failure is an EStringListError from the
    // stack, not one of the worded messages tested above.
    EXPECT_THROW(CalculateValue(fields, u"[Default] City +;", u"and"), EStringListError);
    EXPECT_THROW(CalculateValue(fields, u"[Default] City);", u"and"), EStringListError);
    TStringStack stack;
    // Pop on an empty stack raises instead of giving an empty text; a caller cannot use it to ask
    // whether something is left.
    EXPECT_THROW(stack.Pop(), EStringListError);
    stack.Push(u"a", 1);
    stack.Push(u"b", 0);
    // Text and number belong to one entry, and peeking removes nothing: the Pop that returns "b"
    // also takes its 0 away, which brings "a" and its 1 to the top.
    EXPECT_EQ(stack.PeekObject(), 0);
    EXPECT_EQ(stack.Pop(), u"b");
    EXPECT_EQ(stack.PeekObject(), 1);
    EXPECT_EQ(stack.Peek(), u"a");
}

TEST(OrvKivFormatLang, TestFormatDefReportsEverySection)
{
    TOrvStringList fields;
    GetTestNameFields(fields);
    // Both sections are reported, each below its own title, although at most one would be chosen
    // for a contact. The expected text also shows that the test fields hold their own names as
    // values.
    EXPECT_EQ(TestFormatDef(fields, UsGreeting, u"and"),
        u"[ Missing_a_FirstName ]\r\nTitle and SpouseTitle FamilyName\r\n\r\n"
        u"[ Default ]\r\nGivenName and SpouseGivenName");

    // A named section alone, an empty format and one made of blanks and a break must all be
    // refused with the same message.
    for (WideStringView format : {u"[One] GivenName = '': 'one';", u"", u"  \r\n"}) {
        // The try is written out because the message is compared as well as the type. ADD_FAILURE
        // records the miss without leaving the loop, so the other formats still run.
        try {
            TestFormatDef(fields, WideString(format), u"and");
            ADD_FAILURE() << "a format without a default section at its end must fail";
        } catch (const EOrvGeneralError& e) {
            EXPECT_EQ(e.Message(), u"No DEFAULT section at end.");
        }
    }
    // The word "default" is recognised in any letter case but reported as written, and the last
    // section needs no ";".
    EXPECT_EQ(TestFormatDef(fields, u"[default] 'x'", u"and"), u"[ default ]\r\nx");
}

TEST(OrvKivFormatLang, TestFormatNamesTheFormatAndTheFailure)
{
    // The flag chooses the fields the format is tried on: true stands for the address fields,
    // false for the name fields. That is why City is unknown in the name format below.
    EXPECT_NO_THROW(TestFormat(true, UsAddress, u"Address"));
    EXPECT_NO_THROW(TestFormat(false, EastAsianFullName, u"Full Name"));
    try {
        TestFormat(false, u"[Default] City;", u"Greeting");
        FAIL() << "an address field in a name format must fail";
    } catch (const EOrvInternalError& e) {
        EXPECT_EQ(e.Message(), u"Format is not in proper form: Greeting\r\n\r\nUnexpected Identifier: City");
    }
    // The stack's list error also comes out as an EOrvInternalError, with its own message set
    // below the name of the format and an empty line.
    try {
        TestFormat(true, u"[Default] City +;", u"Address");
        FAIL() << "a missing operand must fail";
    } catch (const EOrvInternalError& e) {
        EXPECT_EQ(e.Message(), u"Format is not in proper form: Address\r\n\r\nList index out of bounds (-1)");
    }
}

TEST(OrvKivFormatLang, BooleanTexts)
{
    // A boolean is held as a marked text, the word followed by a fixed identifier, so a field
    // value or constant that merely reads "TRUE" is not taken for one.
    EXPECT_TRUE(IsBool(GetBoolStr(true)));
    EXPECT_TRUE(IsBool(GetBoolStr(false)));
    EXPECT_FALSE(IsBool(u"TRUE"));
    // Both texts are spelled out in full, so a change to either marker shows up here.
    EXPECT_TRUE(GetBoolVal(u"TRUE_7C97990F-7488-489A-A7FF-9601CE2CDF6C"));
    EXPECT_FALSE(GetBoolVal(u"FALSE_5FFEC50C-638E-4FDF-82B5-47A727426C1A"));
    // A text that is neither marker raises an error; it does not count as false.
    EXPECT_THROW(GetBoolVal(u"true"), EOrvGeneralError);
}
