/*
 * Checks where the bands and their companions land and which tab orders they get, and that a bad
 * order is reported without moving anything. The fixture builds three bands on a form and collects
 * the messages passed to the application's exception handler in Shown, since the arrangement
 * itself raises nothing to its caller.
 */
#include "OrvKivDataEntryOrder.h"

#include "Controls.h"
#include "Forms.h"
#include "OrvStdCtrls.h"
#include "OrvSysUtils.h"

#include <gtest/gtest.h>

namespace {

// Three bands of an edit with its label (and, in band 3, a second edit to
// the right), 21 pixels high, 4 pixels apart, starting at 10.
class BandLayout : public ::testing::Test {
protected:
    BandLayout()
    {
        // Gives edits at 10, 35 and 60 with tab orders 4, 5 and 6, and each label 3 pixels below
        // its edit's top.
        for (int I = 0; I < 3; ++I) {
            Edits[I] = Place(new TOrvEdit(&FForm), 10 + I * 25, I + 4);
            Labels[I] = Place(new TOrvLabel(&FForm), 13 + I * 25, -1);
        }
        Second = Place(new TOrvEdit(&FForm), 60, 9);
        FHelper.AddDataEntryControlSet(Edits[0], {Labels[0]});
        FHelper.AddDataEntryControlSet(Edits[1], {Labels[1]});
        FHelper.AddDataEntryControlSet(Edits[2], {Labels[2], Second});
        Application()->OnException = [this](TObject*, const std::exception& E) {
            Shown.push_back(dynamic_cast<const Exception&>(E).Message());
        };
    }
    // The handler captures this fixture, so it must not outlive it.
    ~BandLayout() override { Application()->OnException = nullptr; }

    template <class T> T* Place(T* Control, int Top, int TabOrder)
    {
        Control->SetParent(&FForm);
        Control->SetBounds(8, Top, 100, 21);
        // A label has no tab order, so the -1 passed for it is never used.
        if constexpr (std::is_base_of_v<TWinControl, T>)
            Control->SetTabOrder(TabOrder);
        return Control;
    }

    TForm FForm{nullptr};
    THorzBandDataEntryOrderHelper FHelper{&FForm};
    TOrvEdit* Edits[3] = {};
    TOrvLabel* Labels[3] = {};
    TOrvEdit* Second = nullptr;
    std::vector<WideString> Shown;
};

TEST_F(BandLayout, BandsTakeTheOrderedPlacesAndTabOrderWithTheirCompanions)
{
    FHelper.ArrangeDataEntryControls({3, 1, 2}, 3);
    EXPECT_TRUE(Shown.empty());
    EXPECT_EQ(Edits[2]->Top(), 10);
    EXPECT_EQ(Labels[2]->Top(), 13);
    EXPECT_EQ(Second->Top(), 10);
    // 10 plus the height of 21 and the gap of 3; the third band follows at 34 + 24 = 58.
    EXPECT_EQ(Edits[0]->Top(), 34);
    EXPECT_EQ(Labels[0]->Top(), 37);
    EXPECT_EQ(Edits[1]->Top(), 58);
    // Tab orders continue from the first registered band's, in the new visual order.
    EXPECT_EQ(Edits[2]->TabOrder(), 4);
    EXPECT_EQ(Second->TabOrder(), 5);
    EXPECT_EQ(Edits[0]->TabOrder(), 6);
    EXPECT_EQ(Edits[1]->TabOrder(), 7);
}

TEST_F(BandLayout, ABadOrderIsShownAndLeavesTheControlsWhereTheyWere)
{
    const struct {
        std::vector<int> Order;
        WideString Reason;
    } cases[] = {
        {{1, 1, 2}, u"Internal Error: DataEntryOrder values must be unique."},
        {{1, 2}, u"Internal Error: Length(DataEntryOrder) must be 3."},
        {{1, 4, 2}, u"Internal Error: DataEntryOrder values must be between 1 and 3."},
    };
    for (const auto& c : cases) {
        Shown.clear();
        FHelper.ArrangeDataEntryControls(c.Order, 3);
        ASSERT_EQ(Shown.size(), 1u);
        EXPECT_EQ(Shown[0], u"Error setting data entry order.\r\n\r\n" + c.Reason);
        // Still the starting place of band 2, 10 + 25, with its first tab order.
        EXPECT_EQ(Edits[1]->Top(), 35);
        EXPECT_EQ(Edits[1]->TabOrder(), 5);
    }
    // The order {1} is a permutation of 1..1, yet a maximum below two is refused.
    EXPECT_THROW(VerifyDataEntryOrder({1}, 1), EOrvInternalError);
}

} // namespace
