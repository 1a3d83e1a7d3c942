/*
 * These tests change a tree view through its nodes and then read the native window back with TVM_
 * messages, so a difference between the node list and the window's items shows up as a failure.
 * The fixture makes the window before a test adds nodes, so changes have to reach a live window.
 * Its Outline walks the window's items through Next and Shown and folds the tree into one string,
 * which lets a single comparison cover texts, order and nesting.
 */
#include "TreeViews.h"

#include "ClassesErrors.h"
#include "Forms.h"
#include "WinUser.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// Form must stay declared above View, whose initializer already uses it. The form is the view's
// owner and frees it, so View is a plain pointer.
struct TTreeFixture {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TTreeView* View = new TTreeView(Form.get());

    TTreeFixture()
    {
        View->SetParent(Form.get());
        // Needs the parent set first. From here on ItemId of an added node has a value; without a
        // window it would be nullptr.
        View->HandleNeeded();
    }

    // Item stays null for TVGN_ROOT and TVGN_CARET, which start from no item.
    HTREEITEM Next(WPARAM Relation, HTREEITEM Item = nullptr) const
    {
        return reinterpret_cast<HTREEITEM>(
            SendMessageW(View->Handle(), TVM_GETNEXTITEM, Relation, reinterpret_cast<LPARAM>(Item)));
    }

    WideString Shown(HTREEITEM Item) const
    {
        // cchTextMax counts the terminator too, so at most 127 characters come back. The zero fill
        // makes the result empty if nothing is written.
        WideChar Buffer[128] = {};
        TVITEMW Data;
        Data.mask = TVIF_TEXT;
        Data.hItem = Item;
        Data.pszText = Buffer;
        Data.cchTextMax = 128;
        SendMessageW(View->Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&Data));
        return Buffer;
    }

    Cardinal State(HTREEITEM Item) const
    {
        // The answer may carry several state bits, so callers mask out the one they check.
        TVITEMW Data;
        Data.mask = TVIF_STATE;
        Data.hItem = Item;
        SendMessageW(View->Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&Data));
        return Data.state;
    }

    // The window's texts depth first, children in brackets.
    WideString Outline(HTREEITEM First) const
    {
        WideString Text;
        for (HTREEITEM Item = First; Item != nullptr; Item = Next(TVGN_NEXT, Item)) {
            // Each recursion starts with an empty Text, so no space follows an opening bracket:
            // two children give "zeta(beta Alpha)".
            if (!Text.empty())
                Text += u" ";
            Text += Shown(Item);
            if (HTREEITEM Child = Next(TVGN_CHILD, Item))
                Text += u"(" + Outline(Child) + u")";
        }
        return Text;
    }
};
} // namespace

TEST(TreeViews, NodesTheirShapeExpansionAndSelectionSurviveRecreation)
{
    TTreeFixture F;
    TTreeNodes* Nodes = F.View->Items();
    TTreeNode* Europe = Nodes->Add(nullptr, u"Europe");
    Nodes->AddChild(Europe, u"Ελλάδα");
    // Add with Europe as sibling puts Asia at the top level. Depth first the places are Europe 0,
    // its child 1, Asia 2 and Japan 3.
    TTreeNode* Japan = Nodes->AddChild(Nodes->Add(Europe, u"Asia"), u"日本");
    Europe->Expand(false);
    Japan->SetSelected(true);

    for (int Pass = 0; Pass < 2; ++Pass) {
        SCOPED_TRACE(Pass == 0 ? "as made" : "after re-creation");
        EXPECT_EQ(SendMessageW(F.View->Handle(), TVM_GETCOUNT, 0, 0), 4);
        EXPECT_EQ(F.Outline(F.Next(TVGN_ROOT)), u"Europe(Ελλάδα) Asia(日本)");
        EXPECT_EQ(F.State(Europe->ItemId()) & TVIS_EXPANDED, TVIS_EXPANDED);
        EXPECT_EQ(F.Next(TVGN_CARET), Japan->ItemId());
        // Toggling the property is what brings about the re-creation. Item handles belong to one
        // window, so each pass asks ItemId and Next again and keeps none.
        F.View->SetReadOnly(!F.View->ReadOnly());
    }
    EXPECT_EQ(Nodes->GetNode(Japan->ItemId()), Japan);
    EXPECT_EQ(Nodes->Count(), 4);
    EXPECT_EQ(Nodes->Item(3), Japan);
    EXPECT_EQ(Japan->AbsoluteIndex(), 3);
    EXPECT_EQ(Japan->Level(), 1);
    EXPECT_THROW(Nodes->Item(4), EListError);

    Japan->SetText(u"Nippon");
    EXPECT_EQ(F.Shown(Japan->ItemId()), u"Nippon");
}

TEST(TreeViews, DeletingTheSelectedNodeSelectsItsNextSiblingElseThePreviousElseTheParent)
{
    TTreeFixture F;
    TTreeNodes* Nodes = F.View->Items();
    TTreeNode* Root = Nodes->Add(nullptr, u"root");
    TTreeNode* A = Nodes->AddChild(Root, u"a");
    TTreeNode* B = Nodes->AddChild(Root, u"b");
    TTreeNode* C = Nodes->AddChild(Root, u"c");
    std::vector<TTreeNode*> Changes;
    F.View->OnChange = [&](TObject*, TTreeNode* Node) { Changes.push_back(Node); };

    struct TStep {
        TTreeNode* Deleted;
        TTreeNode* Selected;
    };
    B->SetSelected(true);
    // The order matters, as each step deletes the node the previous one left selected: b has c
    // after it, c has only a before it, and a has no sibling left, so Root is chosen.
    for (const TStep& Step : {TStep{B, C}, TStep{C, A}, TStep{A, Root}}) {
        Step.Deleted->Delete();
        EXPECT_EQ(F.View->Selected(), Step.Selected);
        EXPECT_EQ(F.Next(TVGN_CARET), Step.Selected->ItemId());
    }
    // A node whose descendant is selected takes the selection along.
    Nodes->AddChild(Root, u"d")->SetSelected(true);
    // The steps above were recorded too; only the change caused by deleting Root is to be counted.
    Changes.clear();
    Root->Delete();
    EXPECT_EQ(F.View->Selected(), nullptr);
    EXPECT_EQ(Changes, std::vector<TTreeNode*>{nullptr});
    EXPECT_EQ(SendMessageW(F.View->Handle(), TVM_GETCOUNT, 0, 0), 0);
}

TEST(TreeViews, SortingOrdersEveryLevelAndTheWindowFollows)
{
    TTreeFixture F;
    TTreeNodes* Nodes = F.View->Items();
    TTreeNode* Zeta = Nodes->Add(nullptr, u"zeta");
    Nodes->AddChild(Zeta, u"beta");
    Nodes->AddChild(Zeta, u"Alpha");
    Nodes->Add(nullptr, u"Gamma");
    Zeta->Expand(false);

    F.View->AlphaSort(false);
    EXPECT_EQ(F.Outline(F.Next(TVGN_ROOT)), u"Gamma zeta(beta Alpha)");
    F.View->AlphaSort(true);
    EXPECT_EQ(F.Outline(F.Next(TVGN_ROOT)), u"Gamma zeta(Alpha beta)");
    EXPECT_EQ(F.State(Zeta->ItemId()) & TVIS_EXPANDED, TVIS_EXPANDED);

    // Orders by length, against the alphabet: zeta (4) goes before Gamma (5), and beta before
    // Alpha. The event must therefore have replaced the text comparison.
    F.View->OnCompare = [](TObject*, TTreeNode* A, TTreeNode* B, int, int& Compare) {
        Compare = static_cast<int>(A->Text().size()) - static_cast<int>(B->Text().size());
    };
    F.View->AlphaSort(true);
    EXPECT_EQ(F.Outline(F.Next(TVGN_ROOT)), u"zeta(beta Alpha) Gamma");
    EXPECT_EQ(Nodes->Item(0), Zeta);
    EXPECT_EQ(Zeta->Item(1)->Text(), u"Alpha");
}

TEST(TreeViews, AssigningNodesCopiesTheWholeTree)
{
    // This view has no parent and no window, so the copy can only come from its nodes. The data
    // pointer 7 is a mere marker and is not dereferenced.
    TTreeView Source(nullptr);
    TTreeNode* Top = Source.Items()->Add(nullptr, u"top");
    Top->SetData(reinterpret_cast<void*>(7));
    Source.Items()->AddChild(Top, u"child")->SetImageIndex(3);
    TTreeFixture F;
    F.View->SetItems(Source.Items());
    ASSERT_EQ(F.View->Items()->Count(), 2);
    EXPECT_EQ(F.View->Items()->Item(0)->Data(), reinterpret_cast<void*>(7));
    EXPECT_EQ(F.View->Items()->Item(1)->ImageIndex(), 3);
    EXPECT_EQ(F.Outline(F.Next(TVGN_ROOT)), u"top(child)");
}
