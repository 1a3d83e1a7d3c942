/*
 * Checks how a wide string list splits, joins, converts and reorders its lines. The tests drive a
 * TOrvStringList through its public calls and compare the outcome through LinesOf, which turns a
 * list into a vector that a single expectation can match. They build their own lists and share no
 * state, so their order doesn't matter. Table-driven tests print the input text on failure,
 * because the source position is the same for every row.
 */
#include "OrvClasses.h"

#include "OrvStringsForTests.h"
#include "OrvSysUtils.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Appends without clearing, so the list must be empty if these lines are to be its whole content.
void Fill(TOrvStrings& list, const Lines& lines)
{
    for (const WideString& line : lines)
        list.Add(line);
}

} // namespace

TEST(TOrvStrings, SetTextSplitsAtEveryKindOfBreak)
{
    struct Case {
        WideString text;
        Lines lines;
    };
    // CR LF is one break, but CR CR and LF CR are two and leave an empty line between them. A
    // break at the end starts no further line. A zero unit ends the text, and that row passes the
    // length 3 so that the string really holds the part after the zero.
    const Case cases[] = {
        {u"a\r\nb", {u"a", u"b"}},
        {u"a\r\rb", {u"a", u"", u"b"}},
        {u"a\n\rb", {u"a", u"", u"b"}},
        {u"a\u2028b", {u"a", u"b"}},
        {u"a\r\n", {u"a"}},
        {u"\r\n", {u""}},
        {WideString(u"a\0b", 3), {u"a"}},
        {u"", {}},
    };
    for (const Case& c : cases) {
        TOrvStringList list;
        // This line must be gone afterwards, even for the empty text, which shows that SetText
        // replaces rather than appends.
        list.Add(u"old");
        list.SetText(c.text);
        EXPECT_EQ(LinesOf(list), c.lines) << ::testing::PrintToString(c.text);
    }
}

TEST(TOrvStrings, TextEndsEveryLineWithCrLf)
{
    TOrvStringList list;
    EXPECT_EQ(list.Text(), u"");
    Fill(list, {u"a", u"", u"b"});
    // The last line gets its break too, and the empty middle line shows up as two breaks in a row.
    EXPECT_EQ(list.Text(), u"a\r\n\r\nb\r\n");
}

TEST(TOrvStrings, TextWIsAnOwnedZeroTerminatedCopyAndSetTextWReadsOne)
{
    TOrvStringList list;
    WideChar* empty = list.GetTextW();
    // An assertion that stops the test, since the next line reads through the pointer.
    ASSERT_NE(empty, nullptr) << "an empty list still gives a text to free";
    EXPECT_EQ(WideString(empty), u"");
    StrDisposeW(empty);

    Fill(list, {u"a", u"\u00E9b"});
    WideChar* text = list.GetTextW();
    list.Clear();
    EXPECT_EQ(WideString(text), u"a\r\n\u00E9b\r\n") << "the copy outlives the list's text";

    // SetTextW only reads the buffer, so it still has to be freed here.
    list.SetTextW(text);
    EXPECT_EQ(LinesOf(list), (Lines{u"a", u"\u00E9b"}));
    StrDisposeW(text);

    // Null acts as an empty text and removes the two lines set above.
    list.SetTextW(nullptr);
    EXPECT_EQ(list.Count(), 0);
}

TEST(TOrvStrings, CommaTextQuotesWhatNeedsItAndReadsItBack)
{
    TOrvStringList list;
    Fill(list, {u"a b", u"", u"c\"d"});
    const WideString text = list.CommaText();
    // A blank or a quote makes a line need quotes, and an inner quote is doubled. An empty line
    // among others needs none, as the commas already mark it.
    EXPECT_EQ(text, u"\"a b\",,\"c\"\"d\"");

    TOrvStringList back;
    // The semicolon shows that comma text is split at commas whatever was set before. Setting it
    // leaves the comma as the delimiter.
    back.SetDelimiter(u';');
    back.SetCommaText(text);
    EXPECT_EQ(LinesOf(back), LinesOf(list));
    EXPECT_EQ(back.Delimiter(), u',');

    TOrvStringList single;
    single.Add(u"");
    // A lone empty line is quoted, since an empty text would read back as no lines at all.
    EXPECT_EQ(single.CommaText(), u"\"\"");
}

TEST(TOrvStrings, CommaTextKeepsTheListsOwnDelimiter)
{
    TOrvStringList list;
    list.SetDelimiter(u';');
    list.SetQuoteChar(u'\'');
    Fill(list, {u"x,y", u"z"});
    // Reading CommaText uses comma and double quote for the moment, then puts the list's own pair
    // back. DelimitedText uses that pair, so the comma in x,y is ordinary there and needs no
    // quotes.
    EXPECT_EQ(list.CommaText(), u"\"x,y\",z");
    EXPECT_EQ(list.DelimitedText(), u"x,y;z");
    EXPECT_EQ(list.Delimiter(), u';');
    EXPECT_EQ(list.QuoteChar(), u'\'');
}

TEST(TOrvStrings, DelimitedTextSplitsAtDelimitersAndBlanks)
{
    struct Case {
        WideString text;
        Lines lines;
    };
    // Blanks separate as well, but those next to a delimiter or at the ends add no empty lines. A
    // trailing delimiter does add one, and quotes keep both commas and blanks.
    const Case cases[] = {
        {u"  x y,z  ", {u"x", u"y", u"z"}},
        {u"a,", {u"a", u""}},
        {u"a,,b", {u"a", u"", u"b"}},
        {u"\"p, q\" , r", {u"p, q", u"r"}},
        {u"   ", {}},
    };
    for (const Case& c : cases) {
        TOrvStringList list;
        list.SetDelimitedText(c.text);
        EXPECT_EQ(LinesOf(list), c.lines) << ::testing::PrintToString(c.text);
    }
}

TEST(TOrvStrings, NamesAndValues)
{
    TOrvStringList list;
    Fill(list, {u"KEY=1", u"plain", u"other=a=b"});
    EXPECT_EQ(list.Names(0), u"KEY");
    // Without an equals sign a line has no name, so IndexOfName doesn't find it by its whole text
    // either.
    EXPECT_EQ(list.Names(1), u"");
    EXPECT_EQ(list.Values(u"key"), u"1");
    // The split is at the first equals sign; later ones belong to the value.
    EXPECT_EQ(list.Values(u"other"), u"a=b");
    EXPECT_EQ(list.Values(u"missing"), u"");
    EXPECT_EQ(list.ValueFromIndex(1), u"");
    EXPECT_EQ(list.ValueFromIndex(-1), u"");
    EXPECT_EQ(list.IndexOfName(u"plain"), -1);

    list.SetValues(u"new", u"2");
    EXPECT_EQ(list.Strings(3), u"new=2");
    list.SetValues(u"other", u"c");
    EXPECT_EQ(list.Strings(2), u"other=c");
    // An empty value deletes the line, and names match without regard to case, so this removes
    // KEY=1.
    list.SetValues(u"Key", u"");
    EXPECT_EQ(LinesOf(list), (Lines{u"plain", u"other=c", u"new=2"}));
}

TEST(TOrvStrings, AssignCopiesWideListsAndConvertsByteLists)
{
    TObject marker;
    TOrvStringList source;
    source.SetDelimiter(u';');
    source.AddObject(u"caf\u00E9", &marker);

    TOrvStringList copy;
    copy.Add(u"old");
    copy.Assign(&source);
    EXPECT_EQ(LinesOf(copy), Lines{u"caf\u00E9"});
    EXPECT_EQ(copy.Objects(0), &marker);
    EXPECT_EQ(copy.Delimiter(), u';');

    // Assigning a list to itself must not clear it first.
    copy.Assign(&copy);
    EXPECT_EQ(copy.Count(), 1);

    TStringList bytes;
    bytes.Assign(&source);
    ASSERT_EQ(bytes.Count(), 1);
    // Expects a conversion code page in which this letter is the single byte E9.
    EXPECT_EQ(bytes.Strings(0), "caf\xE9");
    EXPECT_EQ(bytes.Objects(0), &marker);

    bytes.Add("na\xEFve");
    TOrvStringList fromBytes;
    fromBytes.Assign(&bytes);
    EXPECT_EQ(LinesOf(fromBytes), (Lines{u"caf\u00E9", u"na\u00EFve"}));

    TPersistent other;
    EXPECT_THROW(fromBytes.Assign(&other), EConvertError);
}

TEST(TOrvStrings, AnsiStringsViewConvertsThroughTheCodePage)
{
    TOrvStringList list;
    TAnsiStrings* view = list.AnsiStrings();
    view->Add("\xE9t\xE9");
    list.Add(u"\u4E2D");
    EXPECT_EQ(list.Strings(0), u"\u00E9t\u00E9");
    EXPECT_EQ(view->Count(), 2);
    // The code page has no byte for this character, so the view shows a question mark while the
    // list keeps the original.
    EXPECT_EQ(view->Strings(1), "?");
    view->Put(1, "x");
    view->Delete(0);
    EXPECT_EQ(LinesOf(list), Lines{u"x"});
}

TEST(TOrvStrings, MoveAndExchangeCarryTheObjects)
{
    TObject first;
    TObject third;
    TOrvStringList list;
    list.AddObject(u"a", &first);
    list.Add(u"b");
    list.AddObject(u"c", &third);
    // The line is taken out and put back at index 2, so the other two shift down by one.
    list.Move(0, 2);
    EXPECT_EQ(LinesOf(list), (Lines{u"b", u"c", u"a"}));
    EXPECT_EQ(list.Objects(2), &first);
    list.Exchange(0, 1);
    EXPECT_EQ(LinesOf(list), (Lines{u"c", u"b", u"a"}));
    EXPECT_EQ(list.Objects(0), &third);
    EXPECT_EQ(list.IndexOfObject(&first), 2);
}

TEST(TOrvStrings, EqualsComparesExactly)
{
    TOrvStringList a;
    TOrvStringList b;
    Fill(a, {u"x", u"y"});
    Fill(b, {u"x", u"Y"});
    EXPECT_FALSE(a.Equals(&b));
    b.Put(1, u"y");
    EXPECT_TRUE(a.Equals(&b));
    b.Add(u"z");
    EXPECT_FALSE(a.Equals(&b));
}

TEST(TOrvStrings, AdapterIsReferencedAndReleasedInTurn)
{
    // Writes to a log outside the list, so the release made by the list's destructor can still be
    // read.
    struct Recorder : IWideStringsAdapter {
        explicit Recorder(std::vector<std::string>& log) : log(log) {}
        void ReferenceStrings(TOrvStrings* Strings) override { log.push_back(Strings ? "reference" : "null"); }
        void ReleaseStrings() override { log.push_back("release"); }
        std::vector<std::string>& log;
    };
    std::vector<std::string> first;
    std::vector<std::string> second;
    {
        TOrvStringList list;
        list.SetAdapter(std::make_shared<Recorder>(first));
        list.SetAdapter(std::make_shared<Recorder>(second));
        EXPECT_EQ(first, (std::vector<std::string>{"reference", "release"}));
        EXPECT_EQ(second, std::vector<std::string>{"reference"});
    }
    EXPECT_EQ(second, (std::vector<std::string>{"reference", "release"}));
}
