/*
 * Checks that a TListView and the Win32 list view window behind it stay in step. Each test builds
 * a TListFixture, changes the list through the control's own methods, then sends messages to the
 * window to see what arrived there. The window already exists when columns and items are added, so
 * each change has to reach a live window, unless an update block holds it back. In the owner-data
 * test the flow is reversed: the row text is produced by the OnData handler when it is asked for.
 */
#include "ListViews.h"

#include "ClassesErrors.h"
#include "Forms.h"
#include "UnicodeText.h"
#include "WinUser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {
// A list view on a form, its window made.
struct TListFixture {
    // Form must stay declared before View: members are initialised in declaration order, and
    // View's initialiser takes the form as its owner. The fixture itself never deletes View.
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TListView* View = new TListView(Form.get());

    // The parent is set before HandleNeeded because a child control needs a parent window to be
    // created in.
    TListFixture()
    {
        View->SetParent(Form.get());
        View->SetViewStyle(vsReport);
        View->HandleNeeded();
    }

    // What the window shows in a cell.
    WideString Shown(int Row, int Column) const
    {
        // The buffer starts zeroed, so a cell for which the window writes nothing reads as an
        // empty string. The row travels in WPARAM; only the column and the buffer go through the
        // structure.
        WideChar Buffer[256] = {};
        LVITEMW Item;
        Item.iSubItem = Column;
        Item.pszText = Buffer;
        Item.cchTextMax = 256;
        SendMessageW(View->Handle(), LVM_GETITEMTEXTW, static_cast<WPARAM>(Row), reinterpret_cast<LPARAM>(&Item));
        return Buffer;
    }

    WideString ColumnCaption(int Column) const
    {
        WideChar Buffer[64] = {};
        LVCOLUMNW Data;
        Data.mask = LVCF_TEXT;
        Data.pszText = Buffer;
        Data.cchTextMax = 64;
        SendMessageW(View->Handle(), LVM_GETCOLUMNW, static_cast<WPARAM>(Column), reinterpret_cast<LPARAM>(&Data));
        return Buffer;
    }

    Cardinal State(int Row, Cardinal Mask) const
    {
        return static_cast<Cardinal>(SendMessageW(View->Handle(), LVM_GETITEMSTATE, static_cast<WPARAM>(Row), Mask));
    }

    int Rows() const { return static_cast<int>(SendMessageW(View->Handle(), LVM_GETITEMCOUNT, 0, 0)); }

    TListItem* Add(const WideString& Caption, const AnsiString& SubItem = {})
    {
        // The item joins the list before it has a caption, so the caption reaches the window as a
        // later change. An empty SubItem adds no sub-item at all, not a blank one.
        TListItem* Item = View->Items()->Add();
        Item->SetCaption(Caption);
        if (!SubItem.empty())
            Item->SubItems()->Add(SubItem);
        return Item;
    }
};
} // namespace

TEST(ListViews, ColumnsItemsSelectionAndChecksAreShownAndSurviveRecreation)
{
    TListFixture F;
    F.View->Columns()->Add()->SetCaption(u"Name");
    F.View->Columns()->Add()->SetCaption(u"Amount");
    F.View->SetCheckboxes(true);
    F.Add(u"Anna", "10");
    F.Add(u"Ben", "20")->SetChecked(true);
    F.View->Items()->Item(1)->SetSelected(true);
    // Sent straight to the window, bypassing TListColumn, so the Width() check below passes only
    // if the control picks up a width it did not set itself.
    SendMessageW(F.View->Handle(), LVM_SETCOLUMNWIDTH, 1, 77); // as if the user dragged it

    for (int Pass = 0; Pass < 2; ++Pass) {
        SCOPED_TRACE(Pass == 0 ? "as made" : "after a new view style");
        EXPECT_EQ(F.ColumnCaption(0), u"Name");
        EXPECT_EQ(F.ColumnCaption(1), u"Amount");
        EXPECT_EQ(F.View->Columns()->Items(1)->Width(), 77);
        // Fatal on mismatch, because the checks after it read rows 0 and 1.
        ASSERT_EQ(F.Rows(), 2);
        EXPECT_EQ(F.Shown(0, 0), u"Anna");
        EXPECT_EQ(F.Shown(1, 1), u"20");
        EXPECT_EQ(F.Shown(1, 2), u""); // no such sub-item
        EXPECT_EQ(F.State(1, LVIS_SELECTED), LVIS_SELECTED);
        EXPECT_EQ(F.State(0, LVIS_SELECTED), 0u);
        // With check boxes on, state image 1 is the unchecked box and 2 the checked one. The macro
        // shifts the index left by 12 bits, so Ben's row must give 0x2000 and Anna's 0x1000.
        EXPECT_EQ(F.State(1, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
        EXPECT_EQ(F.State(0, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
        // Switching away and back sets up the second pass, which repeats the same checks on the
        // result. It also runs after the second pass, so the checks below the loop see a view that
        // has been switched twice.
        F.View->SetViewStyle(vsList);
        F.View->SetViewStyle(vsReport);
    }
    EXPECT_EQ(F.View->Selected(), F.View->Items()->Item(1));
    TListColumn* Amount = F.View->Columns()->Items(1);
    // A new caption must not disturb the width: 77 has to survive until SetWidth replaces it.
    Amount->SetCaption(u"Sum");
    EXPECT_EQ(F.ColumnCaption(1), u"Sum");
    EXPECT_EQ(Amount->Width(), 77);
    Amount->SetWidth(90);
    EXPECT_EQ(Amount->Width(), 90);

    // Changes after the window exists reach it: a sub-item, a caption, a deletion.
    F.View->Items()->Item(0)->SubItems()->Put(0, "11");
    F.View->Items()->Item(1)->SetCaption(u"Benjamin");
    EXPECT_EQ(F.Shown(0, 1), u"11");
    EXPECT_EQ(F.Shown(1, 0), u"Benjamin");
    // Benjamin moves up from row 1 to row 0, and the item's Index has to follow.
    F.View->Items()->Delete(0);
    EXPECT_EQ(F.Rows(), 1);
    EXPECT_EQ(F.Shown(0, 0), u"Benjamin");
    EXPECT_EQ(F.View->Items()->Item(0)->Index(), 0);
}

TEST(ListViews, SingleSelectionKeepsOneItemAndReportsEachChange)
{
    TListFixture F;
    std::vector<std::pair<WideString, bool>> Reports;
    F.View->OnSelectItem = [&](TObject*, TListItem* Item, bool Selected) { Reports.push_back({Item->Caption(), Selected}); };
    TListItem* A = F.Add(u"a");
    TListItem* B = F.Add(u"b");
    A->SetSelected(true);
    B->SetSelected(true);
    EXPECT_FALSE(A->Selected());
    EXPECT_EQ(F.View->SelCount(), 1);
    EXPECT_EQ(F.State(0, LVIS_SELECTED), 0u);
    // Selecting b first reports that a lost its selection, then that b gained it, so two calls
    // give three reports.
    const std::vector<std::pair<WideString, bool>> Expected{{u"a", true}, {u"a", false}, {u"b", true}};
    EXPECT_EQ(Reports, Expected);

    // b is still selected from before, so adding a makes two. Passing null then clears the whole
    // selection, not just one item.
    F.View->SetMultiSelect(true);
    A->SetSelected(true);
    EXPECT_EQ(F.View->SelCount(), 2);
    F.View->SetSelected(nullptr);
    EXPECT_EQ(F.View->SelCount(), 0);
}

TEST(ListViews, SortingOrdersItemsAndRowsByCompareEventOrCaption)
{
    struct TCase {
        const char* Name;
        bool ByEvent;
        std::vector<WideString> Expected;
    };
    // A plain code-unit comparison would put "Banana" before "apple", since capitals have lower
    // codes. In the second case the lengths tie, 5 for "Ωmega" and "apple" and 6 for "cherry" and
    // "Banana", so the expected order holds only if the sort keeps equal items as added.
    const TCase Cases[] = {
        {"captions in the locale's order", false, {u"apple", u"Banana", u"cherry", u"Ωmega"}},
        {"the compare event (by length, then as added)", true, {u"Ωmega", u"apple", u"cherry", u"Banana"}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TListFixture F;
        for (const char16_t* Caption : {u"cherry", u"Ωmega", u"Banana", u"apple"})
            F.Add(Caption);
        if (Case.ByEvent)
            F.View->OnCompare = [](TObject*, TListItem* A, TListItem* B, int, int& Compare) {
                // Negative puts A first: "apple" against "cherry" gives 5 - 6 = -1.
                Compare = static_cast<int>(A->Caption().size()) - static_cast<int>(B->Caption().size());
            };
        F.View->AlphaSort();
        for (int I = 0; I < 4; ++I) {
            EXPECT_EQ(F.View->Items()->Item(I)->Caption(), Case.Expected[static_cast<std::size_t>(I)]);
            EXPECT_EQ(F.View->Items()->Item(I)->Index(), I);
            EXPECT_EQ(F.Shown(I, 0), Case.Expected[static_cast<std::size_t>(I)]);
        }
    }
}

TEST(ListViews, OwnerDataRowsComeFromOnDataAndKeepTheirSelectionInTheWindow)
{
    TListFixture F;
    F.View->Columns()->Add();
    F.View->Columns()->Add();
    F.View->SetOwnerData(true);
    int Fetches = 0;
    F.View->OnData = [&](TObject*, TListItem* Item) {
        ++Fetches;
        // Whatever the previous row left is gone before the next fill.
        EXPECT_EQ(Item->SubItems()->Count(), 0);
        Item->SetCaption(u"Row " + AsciiToWide(std::to_string(Item->Index())));
        Item->SubItems()->Add(std::to_string(Item->Index() * 10));
    };
    F.View->OnDataFind = [](TObject*, TItemFind Find, const WideString& Text, const TPoint&, void*, int, TSearchDirection,
                            bool, int& Index) {
        // For any other search Index keeps the value the caller passed in.
        if (Find == ifPartialString && Text == u"Row 7")
            Index = 7;
    };
    // Only a count is given; no item is added, and captions such as "Row 42" come from OnData.
    F.View->Items()->SetCount(1000);
    EXPECT_EQ(F.Rows(), 1000);
    EXPECT_EQ(F.Shown(42, 0), u"Row 42");
    EXPECT_EQ(F.Shown(42, 1), u"420");
    EXPECT_GT(Fetches, 0);
    EXPECT_EQ(F.View->Items()->Item(5)->Caption(), u"Row 5");

    F.View->SetSelected(F.View->Items()->Item(300));
    EXPECT_EQ(F.View->SelCount(), 1);
    EXPECT_EQ(F.View->Selected()->Caption(), u"Row 300");
    EXPECT_FALSE(F.View->CustomSort(nullptr, 0));

    // Builds by hand the search notification a list view sends its parent. The string and partial
    // flags must arrive in OnDataFind as ifPartialString, and the index set there must come back
    // as the result. Text has to outlive the call because psz points into it.
    NMLVFINDITEMW Find;
    Find.hdr.hwndFrom = F.View->Handle();
    Find.hdr.code = LVN_ODFINDITEMW;
    const WideString Text = u"Row 7";
    Find.lvfi.flags = LVFI_STRING | LVFI_PARTIAL;
    Find.lvfi.psz = Text.c_str();
    EXPECT_EQ(SendNotify(Find.hdr), 7);
}

TEST(ListViews, ItemsInsideAnUpdateReachTheWindowOnceAtTheEnd)
{
    TListFixture F;
    F.View->Items()->BeginUpdate();
    F.Add(u"one");
    F.Add(u"two")->SetSelected(true);
    // Both items exist by now, yet the window has no rows. The selection of "two" is therefore
    // made before its row exists and must be applied when EndUpdate fills the window.
    EXPECT_EQ(F.Rows(), 0);
    F.View->Items()->EndUpdate();
    EXPECT_EQ(F.Rows(), 2);
    EXPECT_EQ(F.Shown(1, 0), u"two");
    EXPECT_EQ(F.State(1, LVIS_SELECTED), LVIS_SELECTED);
    // Two items make 0 and 1 the valid indexes, so 2 is the first one past the end.
    EXPECT_THROW(F.View->Items()->Item(2), EListError);
}
