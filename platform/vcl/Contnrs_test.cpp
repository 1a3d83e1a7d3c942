/*
 * Checks who frees a component in a TComponentList: the list, the caller or code elsewhere. Each
 * component adds one to a counter in the test when it dies, so the count after each step tells a
 * missing free from a double one.
 */
#include "Contnrs.h"

#include "ClassesErrors.h"

#include <gtest/gtest.h>

namespace {

// Counts its own destruction, so a double free or a leak shows.
class TCountedComponent : public TComponent {
public:
    explicit TCountedComponent(int& Freed) : TComponent(nullptr), FFreed(Freed) {}
    ~TCountedComponent() override { ++FFreed; }

private:
    int& FFreed;
};

TEST(ContnrsTest, AnOwningListFreesWhatItDeletesButNotWhatItExtracts)
{
    int freed = 0;
    auto* a = new TCountedComponent(freed);
    auto* b = new TCountedComponent(freed);
    auto* c = new TCountedComponent(freed);
    {
        // Owning is the default. The inner scope ends the list while the counter and b are still
        // there to be checked.
        TComponentList list;
        EXPECT_EQ(list.Add(a), 0);
        EXPECT_EQ(list.Add(b), 1);
        EXPECT_EQ(list.Add(c), 2);
        EXPECT_EQ(list.Remove(a), 0);
        EXPECT_EQ(freed, 1);
        EXPECT_EQ(list.Extract(b), b);
        EXPECT_EQ(freed, 1);
        EXPECT_EQ(list.Count(), 1);
        EXPECT_EQ(list.Remove(b), -1);
        // Only c is left, at index 0, so index 1 is just past the end.
        EXPECT_THROW(list.Items(1), EListError);
    }
    EXPECT_EQ(freed, 2); // c went with the list
    delete b;
    EXPECT_EQ(freed, 3);
}

TEST(ContnrsTest, AComponentFreedElsewhereLeavesTheList)
{
    for (bool owns : {true, false}) {
        int freed = 0;
        auto* a = new TCountedComponent(freed);
        auto* b = new TCountedComponent(freed);
        TComponentList list(owns);
        list.Add(a);
        list.Add(b);
        list.Add(a);
        // Here a holds places 0 and 2; both must go, which leaves b at index 0.
        delete a;
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.Items(0), b);
        EXPECT_EQ(freed, 1);
        list.Clear();
        // An owning list has now freed b as well; otherwise b is left to the test.
        EXPECT_EQ(freed, owns ? 2 : 1);
        if (!owns)
            delete b;
    }
}

} // namespace
