/*
 * Checks the order, IDs, change reports and copying of collections, with a subclass that records
 * the argument of every Update call.
 */
#include "Collections.h"

#include "StreamTestComponents.h"

#include <gtest/gtest.h>

namespace {
class TCountingCollection : public TCollection {
public:
    TCountingCollection() : TCollection(TTestColumn::StaticClassInfo()) {}
    std::vector<TCollectionItem*> Updates;

protected:
    void Update(TCollectionItem* Item) override { Updates.push_back(Item); }
};
} // namespace

TEST(Collections, ItemsKeepTheirIdsAndReportChangesOnce)
{
    TCountingCollection Columns;
    auto* First = static_cast<TTestColumn*>(Columns.Add());
    // Inserting at 0 moves First to position 1, while its ID stays.
    auto* Second = static_cast<TTestColumn*>(Columns.Insert(0));
    EXPECT_EQ(Columns.Items(0), Second);
    EXPECT_EQ(First->Index(), 1);
    EXPECT_EQ(Columns.FindItemID(First->ID()), First);
    EXPECT_NE(First->ID(), Second->ID());
    EXPECT_THROW(Columns.Items(2), EListError);

    delete Second; // an item freed on its own leaves its collection
    ASSERT_EQ(Columns.Count(), 1);
    EXPECT_EQ(First->Index(), 0);

    // Drops the reports of the adds and the delete above, so only the batch below counts.
    Columns.Updates.clear();
    Columns.BeginUpdate();
    Columns.Add();
    Columns.Add();
    Columns.Delete(0);
    EXPECT_TRUE(Columns.Updates.empty());
    Columns.EndUpdate();
    // Three changes make one report, and nullptr stands for any number of items.
    EXPECT_EQ(Columns.Updates, std::vector<TCollectionItem*>{nullptr});
}

TEST(Collections, AssignCopiesItemByItem)
{
    TCollection Source(TTestColumn::StaticClassInfo());
    static_cast<TTestColumn*>(Source.Add())->Title = u"Name";
    static_cast<TTestColumn*>(Source.Add())->Width = 7;
    TCollection Copy(TTestColumn::StaticClassInfo());
    // The three items already there must go: an Assign that only appended would leave five.
    Copy.Add();
    Copy.Add();
    Copy.Add();
    Copy.Assign(&Source);
    ASSERT_EQ(Copy.Count(), 2);
    EXPECT_EQ(static_cast<TTestColumn*>(Copy.Items(0))->Title, u"Name");
    EXPECT_EQ(static_cast<TTestColumn*>(Copy.Items(1))->Width, 7);
    EXPECT_NE(Copy.Items(0), Source.Items(0));
}
