/*
 * Checks the field preparation on small in-memory data sets whose records are typed in through the
 * ordinary Append and Post calls. One fixture holds four gifts and a data link that counts
 * notifications, for the column widths. The other holds a single note record that is rewritten for
 * each text, for line breaks, handlers, number formats and copying.
 */
#include "OrvDataSetUtils.h"

#include "DBFields.h"
#include "FormatSettings.h"
#include "OrvDataSet.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

namespace {

class TGifts : public TOrvVarArrayDataSet {
public:
    TGifts() : TOrvVarArrayDataSet(nullptr) {}

protected:
    void InternalInitFieldDefs() override
    {
        // Clearing first keeps a repeated call from defining the fields twice.
        FieldDefs().Clear();
        FieldDefs().Add(u"Appeal", ftWideString, 40);
        FieldDefs().Add(u"Amount", ftInteger);
    }
};

// Counts the repaints a data set's controls would get.
class TControlWatch : public TDataLink {
public:
    int Changes = 0;

protected:
    // Full refreshes and single scroll steps go into one count, so a walk that notified at each
    // row would show up as several changes.
    void DataSetChanged() override { ++Changes; }
    void DataSetScrolled(int) override { ++Changes; }
};

struct PrepareFieldsTest : ::testing::Test {
    TGifts Gifts;
    TControlWatch Watch;

    PrepareFieldsTest()
    {
        Gifts.Open();
        for (const auto& [Appeal, Amount] : std::vector<std::pair<WideString, int>>{
                 {u"  Spring  ", 5}, {u"Building fund", 12345}, {u"Ü", 7}, {u"A much longer appeal past row two", 1}}) {
            // The data set is unsorted, so the rows stand in the order of this list; the width
            // tests rely on the long text being fourth.
            Gifts.Append();
            Gifts.FieldByName(u"Appeal")->SetAsString(Appeal);
            Gifts.FieldByName(u"Amount")->SetAsInteger(Amount);
            Gifts.Post();
        }
        // The data source has no owner, so the fixture's destructor deletes it, while the link and
        // the data set still exist.
        Watch.SetDataSource(new TDataSource(nullptr));
        Watch.DataSource()->SetDataSet(&Gifts);
        // Starting from the last row makes the later Bof() check prove that the call itself went
        // back to the first.
        Gifts.Last();
        Watch.Changes = 0;
    }
    ~PrepareFieldsTest() override { delete Watch.DataSource(); }

    int Width(const char16_t* Name) { return Gifts.FieldByName(Name)->DisplayWidth(); }
};

} // namespace

// Only the first rows count, trimmed; the minimum and the names raise the
// widths; the data set is left on its first row without its controls
// following each step of the walk.
TEST_F(PrepareFieldsTest, WidthsComeFromTheFirstRowsTrimmedTexts)
{
    // The trimmed texts are 6, 13 and 1 characters long, so 13 wins over the minimum of 2; "12345"
    // gives the 5.
    PrepareDataSetWideStringFields(&Gifts, 3, false, 2, nullptr);
    EXPECT_EQ(Width(u"Appeal"), 13) << "\"Building fund\"; the fourth row is not read";
    EXPECT_EQ(Width(u"Amount"), 5);
    EXPECT_TRUE(Gifts.Bof());
    EXPECT_EQ(Gifts.FieldByName(u"Appeal")->AsString(), u"  Spring  ");
    EXPECT_EQ(Watch.Changes, 1) << "one refresh when the controls come back";

    // Asking for 30 rows stops at the end after four. The fourth text has 33 characters; for
    // Amount the minimum of 8 beats both the name's 6 and the digits' 5.
    PrepareDataSetWideStringFields(&Gifts, 30, true, 8, nullptr);
    EXPECT_EQ(Width(u"Appeal"), 33);
    EXPECT_EQ(Width(u"Amount"), 8);

    const TFieldGetTextEvent Upper = [](TField* Sender, WideString& Text, bool) { Text = u"[" + Sender->AsString() + u"]"; };
    // The brackets shield the inner spaces from trimming: 10 characters plus 2 make 12.
    PrepareDataSetWideStringFields(&Gifts, 1, true, 0, Upper);
    EXPECT_EQ(Width(u"Appeal"), 12) << "the handler's text is measured";
    EXPECT_EQ(Width(u"Amount"), 6) << "at least the field's name";
    EXPECT_EQ(Gifts.FieldByName(u"Appeal")->DisplayText(), u"[  Spring  ]");
    EXPECT_FALSE(Gifts.FieldByName(u"Amount")->OnGetText);
}

namespace {

class TNotes : public TOrvVarArrayDataSet {
public:
    TNotes() : TOrvVarArrayDataSet(nullptr) {}

protected:
    void InternalInitFieldDefs() override
    {
        FieldDefs().Clear();
        FieldDefs().Add(u"Note", ftWideString, 200);
        FieldDefs().Add(u"Amount", ftFloat);
        FieldDefs().Add(u"Total", ftBCD);
        FieldDefs().Add(u"Count", ftInteger);
    }
};

struct OneLineFieldsTest : ::testing::Test {
    TNotes Notes;
    OneLineFieldsTest()
    {
        Notes.Open();
        Notes.Append();
        Notes.FieldByName(u"Amount")->SetAsFloat(2.5);
        Notes.FieldByName(u"Total")->SetAsFloat(1234.5);
        Notes.FieldByName(u"Count")->SetAsInteger(3);
        Notes.Post();
    }
    // Stores Text in the fixture's only record and reads it back, so the conversion sees a posted
    // field value.
    WideString Pretty(const WideString& Text)
    {
        Notes.Edit();
        Notes.FieldByName(u"Note")->SetAsString(Text);
        Notes.Post();
        return GetWideStringFieldPrettyText(Notes.FieldByName(u"Note"));
    }
};

} // namespace

TEST_F(OneLineFieldsTest, LineBreaksOfEveryKindAndRichTextShowOnOneLine)
{
    const struct {
        const char16_t* Text;
        const char16_t* Shown;
    } Cases[] = {
        {u"a\r\nb\rc\nd", u"a \u00B6 b \u00B6 c \u00B6 d"},
        {u"\n\r", u" \u00B6  \u00B6 "},
        {u"plain", u"plain"},
        {u"{\\rtf1\\ansi Dear\\par Friend}", u"Dear \u00B6 Friend"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(Pretty(Case.Text), Case.Shown) << Utf16ToUtf8(Case.Text);
}

TEST_F(OneLineFieldsTest, TextHandlersGoToWideStringFieldsOnly)
{
    SetAllWideStringFields_OnGetText(&Notes, [](TField*, WideString& Text, bool) { Text = u"shown"; });
    EXPECT_EQ(Notes.FieldByName(u"Note")->DisplayText(), u"shown");
    EXPECT_EQ(Notes.FieldByName(u"Count")->DisplayText(), u"3");
}

TEST_F(OneLineFieldsTest, NumbersShowTheCurrencyDecimalsOfTheLocale)
{
    // The decimals are a global setting. The fields keep the finished format text, so the setting
    // can be restored before the checks without changing their results.
    const Byte Saved = FormatSettings.CurrencyDecimals;
    FormatSettings.CurrencyDecimals = 3;
    PrepDataSetNumericFields(&Notes);
    FormatSettings.CurrencyDecimals = Saved;
    EXPECT_EQ(static_cast<TFloatField*>(Notes.FieldByName(u"Amount"))->DisplayFormat(), u"#.000");
    EXPECT_EQ(Notes.FieldByName(u"Amount")->DisplayText(), u"2.500");
    EXPECT_EQ(static_cast<TBCDField*>(Notes.FieldByName(u"Total"))->DisplayFormat(), u"#.000");
    EXPECT_EQ(Notes.FieldByName(u"Count")->DisplayText(), u"3");
}

TEST_F(OneLineFieldsTest, CopyFieldsGivesTheTargetOnlyTheValuesThatDiffer)
{
    TNotes Target;
    Target.Open();
    Target.Append();
    // These values repeat the fixture's record, and Note stays unset in both, so the first copy
    // finds no difference.
    Target.FieldByName(u"Amount")->SetAsFloat(2.5);
    Target.FieldByName(u"Total")->SetAsFloat(1234.5);
    Target.FieldByName(u"Count")->SetAsInteger(3);
    Target.Post();

    Target.Edit();
    CopyFields(&Notes, &Target);
    EXPECT_FALSE(Target.Modified()) << "equal records change nothing";

    Notes.Edit();
    Notes.FieldByName(u"Note")->SetAsString(u"thanks");
    Notes.FieldByName(u"Count")->Clear();
    Notes.Post();
    // Target is still in the edit state begun before the first copy. This time a new text and a
    // cleared number differ, which shows that Null is copied like a value.
    CopyFields(&Notes, &Target);
    EXPECT_TRUE(Target.Modified());
    Target.Post();
    EXPECT_EQ(Target.FieldByName(u"Note")->GetAsString(), u"thanks");
    EXPECT_TRUE(Target.FieldByName(u"Count")->IsNull());
    EXPECT_EQ(Target.FieldByName(u"Amount")->GetAsFloat(), 2.5);
}
