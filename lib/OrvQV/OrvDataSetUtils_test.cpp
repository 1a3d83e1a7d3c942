#include "OrvDataSetUtils.h"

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
            Gifts.Append();
            Gifts.FieldByName(u"Appeal")->SetAsString(Appeal);
            Gifts.FieldByName(u"Amount")->SetAsInteger(Amount);
            Gifts.Post();
        }
        Watch.SetDataSource(new TDataSource(nullptr));
        Watch.DataSource()->SetDataSet(&Gifts);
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
    PrepareDataSetWideStringFields(&Gifts, 3, false, 2, nullptr);
    EXPECT_EQ(Width(u"Appeal"), 13) << "\"Building fund\"; the fourth row is not read";
    EXPECT_EQ(Width(u"Amount"), 5);
    EXPECT_TRUE(Gifts.Bof());
    EXPECT_EQ(Gifts.FieldByName(u"Appeal")->AsString(), u"  Spring  ");
    EXPECT_EQ(Watch.Changes, 1) << "one refresh when the controls come back";

    PrepareDataSetWideStringFields(&Gifts, 30, true, 8, nullptr);
    EXPECT_EQ(Width(u"Appeal"), 33);
    EXPECT_EQ(Width(u"Amount"), 8);

    const TFieldGetTextEvent Upper = [](TField* Sender, WideString& Text, bool) { Text = u"[" + Sender->AsString() + u"]"; };
    PrepareDataSetWideStringFields(&Gifts, 1, true, 0, Upper);
    EXPECT_EQ(Width(u"Appeal"), 12) << "the handler's text is measured";
    EXPECT_EQ(Width(u"Amount"), 6) << "at least the field's name";
    EXPECT_EQ(Gifts.FieldByName(u"Appeal")->DisplayText(), u"[  Spring  ]");
    EXPECT_FALSE(Gifts.FieldByName(u"Amount")->OnGetText);
}
