/*
 * These tests pin down the behaviour of the pointer, integer and component lists: how the storage
 * shifts and grows, which error a bad argument raises, what the change callback hears, and how
 * sorting, merging and text conversion come out. The pointer-list tests store small integers cast
 * to pointers, so contents can be written and compared as plain numbers. Fill loads such numbers
 * into a list, Items reads them back for comparison, and Raised turns an expected exception into
 * its message, so that error class and text are checked in one step.
 */
#include "OrvQVClasses.h"

#include "ClassesErrors.h"
#include "OrvSysUtils.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

namespace {

void* Item(std::intptr_t value)
{
    return reinterpret_cast<void*>(value);
}

std::vector<std::intptr_t> Items(const TOrvList& list)
{
    std::vector<std::intptr_t> items;
    for (int i = 0; i < list.Count(); ++i)
        items.push_back(reinterpret_cast<std::intptr_t>(list.Get(i)));
    return items;
}

void Fill(TOrvList& list, std::initializer_list<std::intptr_t> values)
{
    list.Clear();
    for (std::intptr_t value : values)
        list.Add(Item(value));
}

// An exception of a class other than TError passes through uncaught and fails the test, so the
// class is checked along with the text. The closing marker text makes a call that raises nothing
// show up as a mismatch.
template <class TError>
WideString Raised(const std::function<void()>& action)
{
    try {
        action();
    } catch (const TError& e) {
        return e.Message();
    }
    return u"(nothing raised)";
}

TEST(OrvListTest, InsertingAtTheFrontUsesTheFrontGap)
{
    TOrvList list;
    // Room for all 1000 items is reserved first, so address changes in the loop come from front
    // insertion and not from a full list.
    list.SetCapacity(2000);
    list.Add(Item(0));
    int moved = 0;
    for (std::intptr_t i = 1; i < 1000; ++i) {
        void** before = list.List();
        list.Insert(0, Item(i));
        // Only the first-item address changes; the items already there stay put.
        if (list.List() + 1 != before)
            ++moved;
    }
    EXPECT_LE(moved, 12); // the few times the front gap itself had to be made
    ASSERT_EQ(list.Count(), 1000);
    // Each value went in ahead of the earlier ones, so the numbers run downwards: index 0 holds
    // 999 and index 999 holds 0.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(list.Get(i), Item(999 - i));

    // Deleting near the front closes up from the front as well.
    void** before = list.List();
    // Indexes 1 and 2 hold 998 and 997. One item lies before the hole and 997 lie after it, so
    // moving the one up by two slots is the cheap way, and the first item then sits at before + 2.
    list.Delete(1, 2);
    EXPECT_EQ(list.List(), before + 2);
    EXPECT_EQ(list.Get(0), Item(999));
    EXPECT_EQ(list.Get(1), Item(996));
}

TEST(OrvListTest, CapacityGrowsByTheDeltaOfItsSize)
{
    TOrvList list;
    // The capacity changes when an item no longer fits: steps of 4 up to 12, then the 13th item
    // adds 16 and gives 28.
    const int expected[] = {4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 28};
    for (int capacity : expected) {
        list.Add(Item(1));
        EXPECT_EQ(list.Capacity(), capacity) << "after " << list.Count() << " items";
    }
    // From 1000 the expected step is a quarter of the size, 250. From 80000 a quarter would be
    // 20000, but the expected step is 0x4000, or 16384, so the growth is capped.
    list.SetCount(1000);
    list.Grow();
    EXPECT_EQ(list.Capacity(), 1250);
    list.SetCapacity(80000);
    list.Grow();
    EXPECT_EQ(list.Capacity(), 80000 + 0x4000);
}

TEST(OrvListTest, ChecksRaiseTheirErrorsAndLeaveTheListAlone)
{
    TOrvList list;
    Fill(list, {1, 2, 3});
    EXPECT_EQ(Raised<EOrvInternalError>([&] { list.Delete(0, 0); }),
              u"Internal Error: DelCount must be greater than 0. (0)");
    // Index 2 is valid by itself, but two items from there run past the end of three. The message
    // names the start index.
    EXPECT_EQ(Raised<EListError>([&] { list.Delete(2, 2); }), u"List index out of bounds (2)");
    EXPECT_EQ(Raised<EListError>([&] { list.Insert(4, Item(9)); }), u"List index out of bounds (4)");
    EXPECT_EQ(Raised<EListError>([&] { list.Get(-1); }), u"List index out of bounds (-1)");
    EXPECT_EQ(Raised<EListError>([&] { list.SetCount(-1); }), u"List count out of bounds (-1)");
    // Three items do not fit in two slots, so the list refuses to shrink below its count.
    EXPECT_EQ(Raised<EOrvGeneralError>([&] { list.SetCapacity(2); }), u"List capacity out of bounds (2)");
    EXPECT_EQ(Items(list), (std::vector<std::intptr_t>{1, 2, 3}));
    list.Delete(list.Count() - 1, 1);
    EXPECT_EQ(Items(list), (std::vector<std::intptr_t>{1, 2}));
}

TEST(OrvListTest, NotificationsForNonNilItemsOnly)
{
    TOrvList list;
    std::vector<std::pair<std::intptr_t, TListNotification>> seen;
    list.OnNotify = [&](void* item, TListNotification action) {
        seen.emplace_back(reinterpret_cast<std::intptr_t>(item), action);
    };
    list.Add(Item(5));
    list.Add(nullptr);
    list.Insert(0, Item(6));
    list.Add(Item(7));
    list.Delete(1, 2); // 6, [5, nil], 7
    list.SetCount(0);  // 6 and 7
    // The nil item leaves no entry, neither when added nor when deleted. Shrinking through
    // SetCount reports lnDeleted just as Delete does, front to back.
    const std::vector<std::pair<std::intptr_t, TListNotification>> expected = {
        {5, lnAdded}, {6, lnAdded}, {7, lnAdded}, {5, lnDeleted}, {6, lnDeleted}, {7, lnDeleted}};
    EXPECT_EQ(seen, expected);
}

TEST(OrvListTest, SortAndAssignOperators)
{
    TOrvList list;
    Fill(list, {5, 1, 4, 1, 3});
    // Subtracting gives the negative, zero or positive result a comparison needs; the cast to int
    // relies on the values being small.
    list.Sort([](void* a, void* b) {
        return static_cast<int>(reinterpret_cast<std::intptr_t>(a) - reinterpret_cast<std::intptr_t>(b));
    });
    EXPECT_EQ(Items(list), (std::vector<std::intptr_t>{1, 1, 3, 4, 5}));

    TOrvList a, b;
    Fill(a, {1, 2});
    Fill(b, {2, 3});
    struct Case {
        TListAssignOp Op;
        std::vector<std::intptr_t> Expected;
    } cases[] = {
        {laCopy, {2, 3}},  {laAnd, {2}},       {laOr, {1, 2, 3}},
        {laXor, {1, 3}},   {laSrcUnbind, {1}}, {laDestUnbind, {3}},
    };
    // The target starts as {1, 2} and the source is {2, 3}. laSrcUnbind leaves what the target
    // alone had, 1, and laDestUnbind what the source alone had, 3.
    for (const Case& c : cases) {
        TOrvList target;
        Fill(target, {1, 2});
        target.Assign(&b, c.Op);
        EXPECT_EQ(Items(target), c.Expected) << "operator " << c.Op;
    }
    TOrvList target;
    target.Assign(&a, laOr, &b);
    EXPECT_EQ(Items(target), (std::vector<std::intptr_t>{1, 2, 3}));
    // Assigning a list to itself must not empty it before it is read.
    target.Assign(&target);
    EXPECT_EQ(Items(target), (std::vector<std::intptr_t>{1, 2, 3}));
}

TEST(OrvIntegerListTest, SortedListsKeepDuplicatesAndPutNewValuesBeforeTheirEquals)
{
    TOrvIntegerList list;
    list.SetSorted(true);
    for (Integer value : {5, 3, 5, 1})
        list.Add(value);
    EXPECT_EQ(list.GetIntArray(), (std::vector<Integer>{1, 3, 5, 5}));
    EXPECT_EQ(list.IndexOf(5), 2);
    // Equal integers look alike, so the returned index is what shows that the new 5 went in front
    // of the two already there.
    EXPECT_EQ(list.Add(5), 2);
    int index = -1;
    // A failed search still sets the index to the place where the value would go: 4 belongs before
    // the first 5, at 2.
    EXPECT_FALSE(list.Find(4, index));
    EXPECT_EQ(index, 2);
    list.DeleteValue(3);
    EXPECT_EQ(list.CommaText(), u"1, 5, 5, 5");

    list.SetSorted(false);
    list.Add(2);
    EXPECT_EQ(list.CommaText(), u"1, 5, 5, 5, 2");
    list.SetSorted(true);
    EXPECT_EQ(list.CommaText(), u"1, 2, 5, 5, 5");
}

TEST(OrvIntegerListTest, CommaTextKeepsTheNumbersAndSkipsTheRest)
{
    TOrvIntegerList list;
    struct Case {
        WideString Text;
        std::vector<Integer> Expected;
    } cases[] = {
        {u"1, x, 3", {1, 3}},
        {u"-7,\"12\", ,2147483648,0", {-7, 12, 0}},
        {u"", {}},
    };
    // The second text has a quoted number, which is read, a blank entry, and 2147483648, one more
    // than a 32-bit Integer holds; the last two are dropped.
    for (const Case& c : cases) {
        list.SetCommaText(c.Text);
        EXPECT_EQ(list.GetIntArray(), c.Expected) << Utf16ToUtf8(c.Text);
    }
    EXPECT_EQ(list.CommaText(), u"");

    std::vector<std::pair<Integer, TListNotification>> seen;
    list.OnNotify = [&](Integer value, TListNotification action) { seen.emplace_back(value, action); };
    list.LoadFromIntArray({4, 9});
    TOrvIntegerList copy;
    copy.LoadFromIntList(&list);
    // Clearing the source shows that the copy owns its values, and it also produces the two
    // lnDeleted entries expected below.
    list.Clear();
    EXPECT_EQ(copy.GetIntArray(), (std::vector<Integer>{4, 9}));
    EXPECT_EQ(seen, (std::vector<std::pair<Integer, TListNotification>>{
                        {4, lnAdded}, {9, lnAdded}, {4, lnDeleted}, {9, lnDeleted}}));
}

TEST(OrvComponentListTest, TellsOfEveryItemThatComesOrGoes)
{
    std::vector<std::pair<void*, TListNotification>> heard;
    auto* kept = new TComponent(nullptr);
    auto* freedElsewhere = new TComponent(nullptr);
    auto* deleted = new TComponent(nullptr);
    {
        // The inner scope destroys the list before the comparison, so anything its destructor
        // reported would be caught too.
        TOrvComponentList list;
        list.OnNotify = [&](void* Item, TListNotification Action) { heard.emplace_back(Item, Action); };
        list.Add(kept);
        list.Add(freedElsewhere);
        list.Add(deleted);
        list.Extract(kept);
        // A component freed elsewhere leaves the list by itself and is reported as extracted, not
        // deleted.
        delete freedElsewhere;
        list.Remove(deleted);
        EXPECT_EQ(list.Count(), 0);
    }
    const std::vector<std::pair<void*, TListNotification>> expected = {
        {kept, lnAdded},        {freedElsewhere, lnAdded},     {deleted, lnAdded},
        {kept, lnExtracted},    {freedElsewhere, lnExtracted}, {deleted, lnDeleted},
    };
    EXPECT_EQ(heard, expected);
    // Extract handed this component back unfreed, so the test has to delete it.
    delete kept;
}

} // namespace
