/*
 * Fills one list item by item and another through AddObjectsAtOnce and expects the same strings
 * and objects at each index. Every item has its own object, so a changed order among equal strings
 * is noticed.
 */
#include "OrvStringListBatch.h"

#include <gtest/gtest.h>

TEST(OrvStringListBatch, AddingManyAtOnceGivesWhatAddingEachGives)
{
    TObject objects[6];
    const std::vector<std::pair<WideString, TObject*>> items = {
        {u"b", &objects[0]}, {u"A", &objects[1]}, {u"B", &objects[2]},
        {u"c", &objects[3]}, {u"a", &objects[4]}, {u"b", &objects[5]},
    };
    struct Case {
        bool Sorted;
        bool CaseSensitive;
        TDuplicates Duplicates;
    };
    // In the last case the list is unsorted: AddObject then ignores the duplicates setting, and
    // all items follow in the order given.
    for (const Case c : {Case{true, false, dupIgnore}, Case{true, false, dupAccept}, Case{true, true, dupAccept},
                         Case{false, false, dupIgnore}}) {
        TOrvStringList each, atOnce;
        for (TOrvStringList* list : {&each, &atOnce}) {
            list->SetSorted(c.Sorted);
            list->SetCaseSensitive(c.CaseSensitive);
            list->SetDuplicates(c.Duplicates);
            // Makes the batch meet a string that is already there, this one without an object.
            list->Add(u"b");
        }
        for (const auto& [text, object] : items)
            each.AddObject(text, object);
        AddObjectsAtOnce(atOnce, items);
        ASSERT_EQ(atOnce.Count(), each.Count());
        for (int i = 0; i < each.Count(); ++i) {
            EXPECT_EQ(atOnce.Strings(i), each.Strings(i)) << c.Sorted << c.CaseSensitive << c.Duplicates << i;
            EXPECT_EQ(atOnce.Objects(i), each.Objects(i)) << c.Sorted << c.CaseSensitive << c.Duplicates << i;
        }
    }
}
