/*
 * Exercises the in-memory data sets through a small people table: positions, insertion order,
 * sorting, filtering, searching, bookmarks and the field limit. Records are added with Append and
 * Post, and most checks compare the names in presented order with the cursor's place. Because
 * closing discards the records, the tests open the data set before they fill it. The last test
 * compares variants directly, which needs no data set.
 */
#include "OrvDataSet.h"

#include "OrvDB.h"
#include "OrvQVVariants.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

namespace {

// A variant-array data set with the columns it is given.
class TPeople : public TOrvVarArrayDataSet {
public:
    explicit TPeople(int Columns = 0) : TOrvVarArrayDataSet(nullptr), FExtraColumns(Columns) {}

protected:
    // Name and Age come first, then the extra integer columns X0, X1 and so on, which serve only
    // to reach the field limit.
    void InternalInitFieldDefs() override
    {
        FieldDefs().Clear();
        FieldDefs().Add(u"Name", ftWideString, 40);
        FieldDefs().Add(u"Age", ftInteger);
        for (int i = 0; i < FExtraColumns; ++i)
            FieldDefs().Add(u"X" + AsciiToWide(std::to_string(i)), ftInteger);
    }

private:
    int FExtraColumns;
};

struct OrvDataSetFixture : ::testing::Test {
    TPeople People;

    // Needs an open data set and leaves the cursor on the new record, wherever the sort has put
    // it.
    void Add(const WideString& Name, int Age)
    {
        People.Append();
        People.FieldByName(u"Name")->SetAsString(Name);
        People.FieldByName(u"Age")->SetAsInteger(Age);
        People.Post();
    }

    // The names in the order the data set presents them.
    std::vector<WideString> Names()
    {
        // The walk moves the cursor, so the bookmark brings it back; checks of Current() and
        // RecNo() after Names() still see the earlier position.
        const TBookmark mark = People.Bookmark();
        std::vector<WideString> names;
        for (People.First(); !People.Eof(); People.Next())
            names.push_back(People.FieldByName(u"Name")->AsString());
        People.GotoBookmark(mark);
        return names;
    }

    WideString Current() { return People.FieldByName(u"Name")->AsString(); }
};

using TNames = std::vector<WideString>;

} // namespace

TEST_F(OrvDataSetFixture, AnEmptyDataSetIsAtBothEndsWithItsTextFieldsInTheLayersClasses)
{
    People.Open();
    EXPECT_TRUE(People.Bof());
    EXPECT_TRUE(People.Eof());
    EXPECT_EQ(People.RecNo(), 0);
    EXPECT_EQ(People.RecordCount(), 0);
    // Moving in an empty data set must neither raise nor leave it.
    People.Next();
    People.Prior();
    EXPECT_TRUE(People.IsEmpty());
    EXPECT_NE(dynamic_cast<TOrvWideStringField*>(People.FieldByName(u"Name")), nullptr);
    // Cancelling an insert into the empty data set leaves it empty and usable.
    People.Insert();
    People.Cancel();
    EXPECT_TRUE(People.IsEmpty());
}

TEST_F(OrvDataSetFixture, UnsortedRecordsGoWhereTheyAreInsertedUntilARefresh)
{
    People.Open();
    Add(u"a", 1);
    Add(u"b", 2);
    Add(u"c", 3);
    EXPECT_EQ(Names(), (TNames{u"a", u"b", u"c"}));
    People.First();
    People.Next();
    // The cursor is on "b", index 1, so the new record takes that index and "b" moves down; RecNo
    // counts from 1 and gives 2.
    People.Insert();
    People.FieldByName(u"Name")->SetAsString(u"new");
    People.Post();
    EXPECT_EQ(Names(), (TNames{u"a", u"new", u"b", u"c"}));
    EXPECT_EQ(People.RecNo(), 2);
    // The list is rebuilt from storage, where "new" was created last. It moves from second to
    // fourth place and the cursor stays on it.
    People.Refresh(); // the stored order: creation order
    EXPECT_EQ(Names(), (TNames{u"a", u"b", u"c", u"new"}));
    EXPECT_EQ(Current(), u"new");

    People.First();
    // After a deletion the cursor stands on the record that followed the deleted one.
    People.Delete();
    EXPECT_EQ(Names(), (TNames{u"b", u"c", u"new"}));
    EXPECT_EQ(Current(), u"b");

    People.Close();
    People.Open();
    EXPECT_EQ(People.RecordCount(), 0);
}

TEST_F(OrvDataSetFixture, SortedInsertsGoBeforeRecordsThatCompareEqualIgnoringCase)
{
    // "A" goes before "b"; then "a" equals "A" without regard to case and therefore goes before
    // it, giving a, A, b.
    People.SetSort(u"Name");
    People.Open();
    Add(u"b", 1);
    Add(u"A", 2);
    Add(u"a", 3);
    EXPECT_EQ(Names(), (TNames{u"a", u"A", u"b"}));
    EXPECT_EQ(Current(), u"a");

    // Editing the sort field moves the record at once and the cursor follows it.
    People.Locate(u"Name", Variant(u"b"), 0);
    // The record of age 1 is renamed from "b" to "0", which moves it from third place to first.
    People.Edit();
    People.FieldByName(u"Name")->SetAsString(u"0");
    People.Post();
    EXPECT_EQ(Names(), (TNames{u"0", u"a", u"A"}));
    EXPECT_EQ(Current(), u"0");
    EXPECT_EQ(People.RecNo(), 1);

    // The ages are 1 for "0", 2 for "A" and 3 for "a", so Age alone decides and the two letters
    // change places.
    People.SetSort(u"Age;Name");
    EXPECT_EQ(Names(), (TNames{u"0", u"A", u"a"}));
    People.SetSort(u"");
    EXPECT_EQ(Names(), (TNames{u"0", u"A", u"a"})); // creation order
}

TEST_F(OrvDataSetFixture, ASortOnAMissingFieldFailsTheOpenAndIsDropped)
{
    // A closed data set accepts any sort text; the name is looked up when it opens. The failed
    // open clears the sort, so the second open succeeds.
    People.SetSort(u"Nmae");
    try {
        People.Open();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), u"Field 'Nmae' not found");
    }
    EXPECT_FALSE(People.Active());
    EXPECT_EQ(People.Sort(), u"");
    People.Open();
    EXPECT_TRUE(People.Active());
}

TEST_F(OrvDataSetFixture, FilterRecordDecidesWhatIsShown)
{
    People.Open();
    Add(u"x", 10);
    Add(u"y", 20);
    Add(u"z", 30);
    // A handler alone filters nothing; the count changes only once Filtered is set as well.
    People.SetOnFilterRecord([](TDataSet* DataSet, bool& Accept) {
        Accept = DataSet->FieldByName(u"Age")->AsInteger() >= 20;
    });
    EXPECT_EQ(People.RecordCount(), 3); // not filtered yet
    People.SetFiltered(true);
    EXPECT_EQ(Names(), (TNames{u"y", u"z"}));

    // A handler that never accepts hides everything.
    People.SetOnFilterRecord([](TDataSet*, bool&) {});
    // Accept starts out false, so a handler that leaves it alone rejects the record.
    EXPECT_EQ(People.RecordCount(), 0);
    EXPECT_TRUE(People.IsEmpty());
    People.SetFiltered(false);
    EXPECT_EQ(People.RecordCount(), 3);

    // Filtering is off at this point, so removing the handler and setting a text are accepted;
    // turning the filter on with only a text raises.
    People.SetOnFilterRecord(nullptr);
    People.SetFilterText(u"Age > 5");
    EXPECT_THROW(People.SetFiltered(true), EOrvGeneralError);
}

TEST_F(OrvDataSetFixture, LocateAndLookup)
{
    People.Open();
    Add(u"Ann", 30);
    Add(u"bob", 40);
    Add(u"Bob", 50);
    Add(u"Carl", 40);

    EXPECT_FALSE(People.Locate(u"Nmae", Variant(u"Ann"), 0)); // a misspelt field is "not found"
    EXPECT_FALSE(People.Locate(u"Age", Variant(u"forty"), 0));
    // Two records have age 40, and the first in presented order, "bob", is found.
    ASSERT_TRUE(People.Locate(u"Age", Variant(40), 0));
    EXPECT_EQ(Current(), u"bob");
    ASSERT_TRUE(People.Locate(u"Name", Variant(u"BOB"), loCaseInsensitive));
    EXPECT_EQ(Current(), u"bob");
    // Both values must match the same record; exact case rules out "bob", so only the third record
    // fits.
    ASSERT_TRUE(People.Locate(u"Name;Age", VarArrayOf({u"Bob", 50}), 0));
    EXPECT_EQ(People.RecNo(), 3);
    ASSERT_TRUE(People.Locate(u"Name", Variant(u"ca"), loCaseInsensitive | loPartialKey));
    EXPECT_EQ(Current(), u"Carl");

    // On exactly the sort fields the binary search finds the first of equal records.
    People.SetSort(u"Name");
    // The order is now Ann, bob, Bob, Carl. Both middle records equal the key, and the search must
    // return the first of them, not just one it happens to meet.
    ASSERT_TRUE(People.Locate(u"Name", Variant(u"BOB"), loCaseInsensitive));
    EXPECT_EQ(People.RecNo(), 2);
    EXPECT_EQ(Current(), u"bob");

    People.First();
    EXPECT_EQ(People.Lookup(u"Age", Variant(50), u"Name").AsWideString(), u"Bob");
    // Several result fields come back as an array in the order they were named, so element 1 is
    // Age.
    const Variant both = People.Lookup(u"Name", Variant(u"Carl"), u"Name;Age");
    EXPECT_EQ(both[1].AsInteger(), 40);
    EXPECT_TRUE(People.Lookup(u"Name", Variant(u"Zed"), u"Age").IsNull());
    EXPECT_EQ(People.RecNo(), 1); // Lookup does not move
}

TEST_F(OrvDataSetFixture, QuickFindOnTheSortFields)
{
    People.SetSort(u"Name");
    People.Open();
    for (const char16_t* name : {u"apple", u"Apple", u"banana", u"cherry"})
        Add(name, 1);
    // "Apple" was added after "apple" and went before it, so the order is Apple, apple, banana,
    // cherry.
    int index = -1;
    EXPECT_TRUE(People.QuickFind(Variant(u"APPLE"), index, true, dcoCaseInsensitive));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(People.QuickFind(Variant(u"blueberry"), index, true, dcoCaseInsensitive));
    EXPECT_EQ(index, 3); // where it would go
    // The record texts are cut to two characters for the comparison, so "banana" at index 2 equals
    // "ba".
    EXPECT_TRUE(People.QuickFind(Variant(u"ba"), index, true, dcoCaseInsensitive | dcoPartial));
    EXPECT_EQ(index, 2);
    // Without sort fields there is nothing to search on, which is an error and not a "not found".
    People.SetSort(u"");
    EXPECT_THROW(People.QuickFind(Variant(u"x"), index, true, 0), EOrvInternalError);
}

TEST_F(OrvDataSetFixture, BookmarksNameRecordsUntilTheyGo)
{
    People.Open();
    Add(u"a", 1);
    Add(u"b", 2);
    People.First();
    const TBookmark first = People.Bookmark();
    People.Last();
    const TBookmark last = People.Bookmark();
    // Bookmarks compare by their records' places in the list, here 0 and 1.
    EXPECT_EQ(People.CompareBookmarks(first, last), -1);
    EXPECT_TRUE(People.BookmarkValid(first));
    People.GotoBookmark(first);
    EXPECT_EQ(Current(), u"a");
    // The deletion ends the life of the handle that the bookmark holds, so it turns invalid and
    // going to it raises.
    People.Delete();
    EXPECT_FALSE(People.BookmarkValid(first));
    try {
        People.GotoBookmark(first);
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), u"Bookmark not found.");
    }
    // Only one record is left, so 5 is taken as the last valid number, 1.
    People.SetRecNo(5); // clamped
    EXPECT_EQ(Current(), u"b");
}

TEST(OrvDataSetLimits, FieldCountIsLimited)
{
    // Name and Age add two to the extra columns: 4094 gives one field too many, while 4093 gives
    // exactly the 4095 allowed.
    TPeople wide(4094); // 4096 fields
    EXPECT_THROW(wide.Open(), EOrvInternalError);
    EXPECT_FALSE(wide.Active());
    TPeople widest(4093); // 4095 fields
    widest.Open();
    EXPECT_TRUE(widest.Active());
}

TEST(OrvQVVariants, EqualityAndOrderOfVariants)
{
    EXPECT_TRUE(VariantsEqual(Null(), Null(), 0));
    // Equality tells Null from Empty, whereas the ordering below treats them as the same.
    EXPECT_FALSE(VariantsEqual(Null(), Variant(), 0));
    EXPECT_FALSE(VariantsEqual(Variant(0), Variant(), 0));
    EXPECT_TRUE(VariantsEqual(Variant(u"abc"), Variant(u"ABC"), dcoCaseInsensitive));
    EXPECT_FALSE(VariantsEqual(Variant(u"abc"), Variant(u"ABC"), 0));
    EXPECT_FALSE(VariantsEqual(Variant(u"x"), Variant(1), 0)); // the comparison raises
    EXPECT_TRUE(VariantsEqual(VarArrayOf({1, u"a"}), VarArrayOf({1, u"a"}), dcoCaseInsensitive));
    EXPECT_FALSE(VariantsEqual(VarArrayOf({1, u"a"}), VarArrayOf({1, u"A"}), dcoCaseInsensitive)); // elements exact
    EXPECT_FALSE(VariantsEqual(VarArrayOf({1}), Variant(1), 0));

    EXPECT_LT(CompareVariants(Null(), Variant(-5), 0), 0);
    EXPECT_EQ(CompareVariants(Null(), Variant(), 0), 0);
    // Values that cannot be compared are unequal for VariantsEqual but order as 0 here, so a
    // result of 0 does not prove equality.
    EXPECT_EQ(CompareVariants(Variant(u"x"), Variant(1), 0), 0); // cannot be compared
    EXPECT_LT(CompareVariants(VarArrayOf({1, 2}), VarArrayOf({1, 3}), 0), 0);
    // Arrays are compared element by element, so different lengths and nested arrays raise.
    EXPECT_THROW(CompareVariants(VarArrayOf({1}), VarArrayOf({1, 2}), 0), EOrvInternalError);
    EXPECT_THROW(CompareVariants(VarArrayOf({VarArrayOf({1})}), VarArrayOf({VarArrayOf({1})}), 0), EOrvInternalError);
    EXPECT_EQ(VarToInt(Null()), 0);
    EXPECT_EQ(VarToInt(Variant(u"7")), 7);
}
