/*
 * Checks the in-memory list: sorted insertion and duplicates, searches, sorting, change events,
 * index errors and capacity. Most tests compare the whole list after a call, which also shows that
 * a refused change left nothing behind. Errors are checked by their message, as several of them
 * share one exception type.
 */
#include "OrvClasses.h"

#include "OrvStringsForTests.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Counts the change events of a list.
struct EventCounter {
    // The handlers keep a pointer to this counter, so it must stay at its address for as long as
    // the list can send events.
    explicit EventCounter(TOrvStringList& list)
    {
        list.OnChanging = [this](TObject*) { ++changing; };
        list.OnChange = [this](TObject*) { ++changed; };
    }
    int changing = 0;
    int changed = 0;
};

} // namespace

TEST(TOrvStringList, SortedListHandlesDuplicatesAsAsked)
{
    TObject first;
    TObject second;
    TOrvStringList list;
    list.SetSorted(true);
    for (const WideString s : {u"b", u"d", u"a"})
        list.Add(s);
    EXPECT_EQ(LinesOf(list), (Lines{u"a", u"b", u"d"}));

    // Ignored: the present entry's index, the list unchanged.
    EXPECT_EQ(list.AddObject(u"B", &first), 1);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Objects(1), nullptr);

    list.SetDuplicates(dupError);
    try {
        list.Add(u"d");
        FAIL() << "no error";
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), u"String list does not allow duplicates");
    }
    // The error is raised before anything is inserted.
    EXPECT_EQ(list.Count(), 3);

    // Accepted: before the first equal string.
    list.SetDuplicates(dupAccept);
    EXPECT_EQ(list.AddObject(u"b", &first), 1);
    EXPECT_EQ(list.AddObject(u"b", &second), 1);
    EXPECT_EQ(list.Objects(1), &second);
    EXPECT_EQ(list.Objects(2), &first);
    // The order is now a, b with second, b with first, b without an object, d.
    EXPECT_EQ(list.Count(), 5);
}

TEST(TOrvStringList, SortedListRefusesPlacedChanges)
{
    TOrvStringList list;
    list.Add(u"b");
    list.Add(u"a");
    // Turning sorting on sorts the items already present.
    list.SetSorted(true);
    EXPECT_EQ(LinesOf(list), (Lines{u"a", u"b"}));
    // The plus turns each lambda into a plain function pointer; without it the two would have
    // different types and could not share one list.
    for (const auto& change : {+[](TOrvStringList& l) { l.Insert(0, u"c"); },
                               +[](TOrvStringList& l) { l.Put(0, u"c"); }}) {
        try {
            change(list);
            FAIL() << "no error";
        } catch (const EStringListError& e) {
            EXPECT_EQ(e.Message(), u"Operation not allowed on sorted list");
        }
    }
    EXPECT_EQ(LinesOf(list), (Lines{u"a", u"b"}));
    EXPECT_THROW(list.Move(0, 1), EStringListError);
    // Moving takes the item out before putting it back, so a refusal that came too late would
    // leave only b.
    EXPECT_EQ(LinesOf(list), (Lines{u"a", u"b"}));

    // A new value goes to its sorted place.
    list.SetValues(u"aa", u"1");
    EXPECT_EQ(LinesOf(list), (Lines{u"a", u"aa=1", u"b"}));

    list.SetSorted(false);
    list.Insert(0, u"c");
    EXPECT_EQ(list.Strings(0), u"c");
}

TEST(TOrvStringList, SearchesFollowCaseSensitivity)
{
    TOrvStringList list;
    list.SetSorted(true);
    for (const WideString s : {u"apple", u"Banana", u"cherry=red"})
        list.Add(s);
    EXPECT_EQ(list.IndexOf(u"banana"), 1);
    EXPECT_EQ(list.IndexOf(u"bananas"), -1);
    EXPECT_EQ(list.IndexOfName(u"CHERRY"), 2);
    EXPECT_EQ(list.IndexOfName(u"apple"), -1);
    int index = -1;
    EXPECT_FALSE(list.Find(u"b", index));
    // Nothing equals b, yet the index is set: it belongs after apple and before Banana.
    EXPECT_EQ(index, 1);

    list.SetCaseSensitive(true);
    // With case respected, banana no longer matches Banana.
    EXPECT_EQ(list.IndexOf(u"banana"), -1);
    EXPECT_EQ(list.IndexOf(u"Banana"), 1);

    TOrvStringList unsorted;
    unsorted.Add(u"X");
    // An unsorted list is scanned from the start, but it compares the same way and finds X for x.
    EXPECT_EQ(unsorted.IndexOf(u"x"), 0);
    EXPECT_EQ(unsorted.IndexOf(u"y"), -1);
}

TEST(TOrvStringList, SortOrdersManyDuplicatesAndKeepsEveryItem)
{
    TOrvStringList list;
    std::vector<int> counts(5);
    // A fixed seed gives the same 300 strings on every run, and the unsigned arithmetic wraps
    // without overflowing.
    unsigned seed = 7;
    for (int i = 0; i < 300; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int letter = static_cast<int>((seed >> 16) % 5);
        ++counts[letter];
        // The five strings are a, B, c, D and e. Mixed case makes a sort by plain character codes
        // fail, as that would put B and D before a.
        list.Add(WideString(1, static_cast<WideChar>((letter % 2 ? u'A' : u'a') + letter)));
    }
    list.Sort();
    std::vector<int> seen(5);
    for (int i = 0; i < list.Count(); ++i) {
        const WideChar c = list.Strings(i)[0];
        ++seen[(c >= u'a' ? c - u'a' : c - u'A')];
        if (i > 0) {
            // Setting bit 0x20 turns an ASCII capital into its small letter, so the check ignores
            // case as the list does.
            EXPECT_LE(list.Strings(i - 1)[0] | 0x20, c | 0x20) << i;
        }
    }
    // Order alone would not show an item that was lost or doubled by the exchanges.
    EXPECT_EQ(seen, counts);
}

TEST(TOrvStringList, EventsComeOncePerUpdate)
{
    TOrvStringList list;
    EventCounter events(list);

    list.Add(u"a");
    EXPECT_EQ(events.changing, 1);
    EXPECT_EQ(events.changed, 1);

    list.SetText(u"x\r\ny\r\nz");
    // Clearing and adding three lines count as one update with one pair of events.
    EXPECT_EQ(events.changing, 2);
    EXPECT_EQ(events.changed, 2);

    list.BeginUpdate();
    list.Add(u"p");
    list.Delete(0);
    list.Sort();
    // Three changes were made, but the closing event waits for EndUpdate. The opening one came
    // with BeginUpdate.
    EXPECT_EQ(events.changed, 2);
    list.EndUpdate();
    EXPECT_EQ(events.changing, 3);
    EXPECT_EQ(events.changed, 3);

    list.Clear();
    list.Clear();
    // The second Clear finds the list empty and sends nothing, so the count rises by one only.
    EXPECT_EQ(events.changed, 4);
}

TEST(TOrvStringList, BadIndexesRaiseAndChangeNothing)
{
    TOrvStringList list;
    list.Add(u"a");
    list.Add(u"b");
    struct Case {
        void (*call)(TOrvStringList&);
        const char16_t* message;
    };
    // Insert is tried with 3, since 2 would be a valid append to two items. In the last case both
    // indexes are bad, and the message names the first.
    const Case cases[] = {
        {[](TOrvStringList& l) { l.Get(2); }, u"List index out of bounds (2)"},
        {[](TOrvStringList& l) { l.Delete(-1); }, u"List index out of bounds (-1)"},
        {[](TOrvStringList& l) { l.Insert(3, u"x"); }, u"List index out of bounds (3)"},
        {[](TOrvStringList& l) { l.PutObject(2, nullptr); }, u"List index out of bounds (2)"},
        {[](TOrvStringList& l) { l.Exchange(0, 5); }, u"List index out of bounds (5)"},
        {[](TOrvStringList& l) { l.Exchange(7, 5); }, u"List index out of bounds (7)"},
    };
    for (const Case& c : cases) {
        try {
            c.call(list);
            // Unlike FAIL this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << ::testing::PrintToString(WideString(c.message));
        } catch (const EStringListError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    EXPECT_EQ(LinesOf(list), (Lines{u"a", u"b"}));
}

TEST(TOrvStringList, GrowsItsCapacityInSteps)
{
    TOrvStringList list;
    list.Add(u"1");
    EXPECT_EQ(list.Capacity(), 4);
    for (int i = 0; i < 8; ++i)
        list.Add(u"n");
    // Nine items have taken the capacity from 4 over 8 to 12.
    EXPECT_EQ(list.Capacity(), 12);
    list.SetCapacity(2);
    // The request for 2 is raised to the nine items held.
    EXPECT_EQ(list.Capacity(), 9);
    list.Clear();
    EXPECT_EQ(list.Capacity(), 0);
}
