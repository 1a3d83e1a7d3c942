/*
 * Drives the region tree frame against a small test database and checks the result as text. The
 * fixture stores two regions, two locations and a contact, binds the tables and shows the frame on
 * a host form; a test then selects a node by its place, executes an action and compares the whole
 * tree, the prompts asked or the stored rows. An action that opens a dialog does not return until
 * the dialog closes, so its answers are scripted or queued before Execute is called. Steps within
 * a test build on one another, so their order matters.
 */
#include "EditRegionFrame.h"

#include "FormTestSupport.h"
#include "OpenForms.h"
#include "OrvActnList.h"
#include "OrvRegionTable.h"
#include "OrvStdCtrls.h"
#include "OrvTreeViews.h"
#include "QueuedCalls.h"
#include "RegionLocEditForm.h"
#include "ScriptedPrompts.h"
#include "ZelTestConnection.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Once the location dialog is open, lets Act work on it as the user would;
// it is cancelled unless Act closed it.
void WhenLocationDialogOpens(std::function<void(TRegionLocEditForm*)> Act)
{
    // Queued before the action runs, so the call is made while the dialog is waiting for the user.
    // Act is captured by copy because this function returns first; whatever Act itself refers to
    // has to live until Execute is done.
    QueueCall([Act] {
        auto* Form = FindOpenForm<TRegionLocEditForm>();
        ASSERT_NE(Form, nullptr);
        Act(Form);
        // Act left the dialog open; without a result here Execute would never return.
        if (Form->ModalResult() == mrNone)
            Form->SetModalResult(mrCancel);
    });
}

class EditRegionFrameTest : public ZelDatabaseTest {
protected:
    // North with a postal-code location and a whole-city one, South with
    // none; Alice lives in Springfield.
    EditRegionFrameTest()
    {
        AddContactLookups();
        ExecuteRaw(u"INSERT INTO Region (RegionID, Description) VALUES (1, 'North')");
        ExecuteRaw(u"INSERT INTO Region (RegionID, Description) VALUES (2, 'South')");
        ExecuteRaw(u"INSERT INTO RegionLocation (RegionLocationID, RegionID, City, State, ZipCode) "
                   u"VALUES (7, 1, 'Springfield', 'IL', '62701')");
        // Leaving out ZipCode is what makes Peoria a whole-city location.
        ExecuteRaw(u"INSERT INTO RegionLocation (RegionLocationID, RegionID, City, State) "
                   u"VALUES (8, 1, 'Peoria', 'IL')");
        // The address matches location 7 in city, state and code, while no region is given, so the
        // region read later has to come from the tables.
        AddContact(11, u", MailingCity, MailingState, MailingZip", u", 'Springfield', 'IL', '62701'");
        TTestZelConnection& connection = Open();
        Locations = std::make_unique<TOrvRegionLocationTable>(nullptr);
        Locations->SetConnection(&connection);
        Regions = std::make_unique<TOrvRegionTable>(nullptr);
        Regions->SetConnection(&connection);
        // The binding has to stand before SetTables is called.
        Regions->SetRegionLocation(Locations.get());
        Host = std::make_unique<TForm>(nullptr);
        Host->SetBounds(0, 0, 360, 240);
        // The host owns the frame, so the fixture keeps a plain pointer and does not delete it.
        Frame = new TEditRegionFrame(Host.get());
        Frame->SetParent(Host.get());
        Frame->SetTables(Regions.get(), Locations.get());
        Frame->UpdateTree();
        Host->Show();
    }
    ~EditRegionFrameTest() override
    {
        // The frame points to the tables and Regions points to Locations, so they go in that
        // order, users first.
        Host.reset();
        Regions.reset();
        Locations.reset();
    }

    // Every node's caption, depth first, children indented.
    std::vector<WideString> Tree() const
    {
        std::vector<WideString> lines;
        for (int i = 0; i < Frame->RegionTree->Items()->Count(); ++i) {
            TOrvTreeNode* node = Frame->RegionTree->Items()->GetNodeFromIndex(i);
            lines.push_back((node->Parent() != nullptr ? u"  " : u"") + node->Text());
        }
        return lines;
    }

    // Place counts roots and children together: at the start 0 is North, 1 Peoria, 2 Springfield
    // and 3 South.
    void Select(int Place) { Frame->RegionTree->SetSelected(Frame->RegionTree->Items()->GetNodeFromIndex(Place)); }

    // Reads the stored row by SQL, past the table objects. Null comes back as an empty string, so
    // the two look the same to a test.
    WideString RegionOfAlice()
    {
        Variant value;
        GetSqlResult(FConnection.get(), u"SELECT Region FROM Contact WHERE ContactID = 11", value);
        return value.IsNull() ? WideString() : value.AsWideString();
    }

    int LocationCount()
    {
        Variant value;
        GetSqlResult(FConnection.get(), u"SELECT COUNT(*) FROM RegionLocation", value);
        return value.AsInteger();
    }

    std::unique_ptr<TOrvRegionLocationTable> Locations;
    std::unique_ptr<TOrvRegionTable> Regions;
    std::unique_ptr<TForm> Host;
    TEditRegionFrame* Frame = nullptr;
};

TEST_F(EditRegionFrameTest, RegionsAreRootsWithTheirLocationsSortedBelow)
{
    EXPECT_EQ(RegionLocationCaption(u"Peoria", u"IL", u""), u"Peoria, IL  (default)");
    EXPECT_EQ(Tree(), (std::vector<WideString>{u"North", u"  Peoria, IL  (default)", u"  Springfield, IL  62701",
                                               u"South"}));
    EXPECT_TRUE(Frame->RegionTree->Items()->GetFirstNode()->Expanded());
    ShowAndSaveTestArtifact(*Host, "RegionTree");

    // Nothing selected: only a region can be added.
    Frame->RegionTree->SetSelected(nullptr);
    // Runs the actions' update handlers at once; otherwise Enabled would still show the state from
    // before the selection was cleared.
    Host->UpdateActions();
    EXPECT_TRUE(Frame->AddRegionAction->Enabled());
    EXPECT_FALSE(Frame->AddLocationAction->Enabled());
    EXPECT_FALSE(Frame->EditAction->Enabled());
    EXPECT_FALSE(Frame->DeleteAction->Enabled());

    TScriptedPrompts prompts;
    prompts.Type(u"East");
    Frame->AddRegionAction->Execute();
    EXPECT_EQ(prompts.Asked, std::vector<WideString>{u"Add Region: Enter Region Description"});
    // The tree is sorted, so the new region comes before North and moves the other nodes down by
    // one.
    EXPECT_EQ(Tree().front(), u"East");

    // A location added under a location's node joins that node's region.
    Select(3);
    // With East in front, place 3 is Springfield; the region comes from its parent, North.
    EXPECT_EQ(Frame->SelectedRegionID(), 1);
    WhenLocationDialogOpens([](TRegionLocEditForm* Form) {
        EXPECT_EQ(Form->Caption(), u"Regional Location");
        // City and state start empty, and OK needs both. The postal code is never typed, hence the
        // "(default)" in the new node's caption.
        EXPECT_FALSE(Form->OKButton->Enabled());
        Form->CityEdit->SetText(u"Decatur");
        EXPECT_FALSE(Form->OKButton->Enabled()) << "a state is required too";
        Form->StateEdit->SetText(u"IL");
        EXPECT_TRUE(Form->OKButton->Enabled());
        ShowAndSaveTestArtifact(*Form, "RegionLocationEditor");
        Form->OKButton->Click();
    });
    Frame->AddLocationAction->Execute();
    EXPECT_EQ(Tree(), (std::vector<WideString>{u"East", u"North", u"  Decatur, IL  (default)",
                                               u"  Peoria, IL  (default)", u"  Springfield, IL  62701", u"South"}));

    // A renamed region renames its contacts' region.
    EXPECT_EQ(RegionOfAlice(), u"North");
    Select(1);
    prompts.Type(u"Northern");
    Frame->EditAction->Execute();
    // Asked still holds the prompt for East, so the latest one is read from the back; both
    // commands use the same wording.
    EXPECT_EQ(prompts.Asked.back(), u"Add Region: Enter Region Description");
    EXPECT_EQ(Tree()[1], u"Northern");
    EXPECT_EQ(RegionOfAlice(), u"Northern");
}

TEST_F(EditRegionFrameTest, ThePostalCodeIsCutToTheZipPortionAndZeroMeansNoLimit)
{
    // Typed is null when the stored code is to be left as it is; Tree is the expected outcome.
    struct TCase {
        Integer ZipPortion;
        const char16_t* Typed;
        std::vector<WideString> Tree;
    };
    const TCase Cases[] = {
        // A code stored before the portion shrank is cut when its location is saved.
        {3, nullptr, {u"North", u"  Peoria, IL  (default)", u"  Springfield, IL  627", u"South"}},
        {0, u"62701-4455", {u"North", u"  Peoria, IL  (default)", u"  Springfield, IL  62701-4455", u"South"}},
    };
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.ZipPortion);
        // Set before the dialog opens, since the edit's length limit comes from it. A MaxLength of
        // 0 means no limit.
        FConnection->SetIntProp(skRegionZipPortion, c.ZipPortion);
        // Springfield is at place 2 in both cases, as cutting its code does not change the
        // sorting. The second case starts from the "627" the first one stored.
        Select(2);
        WhenLocationDialogOpens([&](TRegionLocEditForm* Form) {
            EXPECT_EQ(Form->ZipEdit->MaxLength(), c.ZipPortion);
            if (c.Typed != nullptr)
                Form->ZipEdit->SetText(c.Typed);
            Form->OKButton->Click();
        });
        Frame->EditAction->Execute();
        EXPECT_EQ(Tree(), c.Tree);
        // Tree() indents children by two blanks, which substr(2) takes off again. The rebuilt tree
        // must still have the edited node selected.
        EXPECT_EQ(Frame->RegionTree->Selected()->Text(), c.Tree[2].substr(2));
    }
}

TEST_F(EditRegionFrameTest, DeletingARegionDeletesItsLocationsAndTheSelectionStaysInPlace)
{
    TScriptedPrompts prompts;
    // Any answer but Yes keeps the region.
    Select(0);
    prompts.Press(IDNO);
    Frame->DeleteAction->Execute();
    EXPECT_EQ(prompts.Asked, std::vector<WideString>{u"Confirm: Are you sure you want to delete this item?"});
    EXPECT_EQ(Tree().size(), 4u);

    // Deleting the last node keeps the selection on the new last node.
    Select(3);
    prompts.Press(IDYES);
    Frame->DeleteAction->Execute();
    ASSERT_EQ(Tree().size(), 3u);
    // South was at place 3; three nodes are left, so the selection is clamped to place 2.
    EXPECT_EQ(Frame->RegionTree->Selected()->Text(), u"Springfield, IL  62701");

    // South is put back so that a root remains once North is gone.
    prompts.Type(u"South");
    Frame->AddRegionAction->Execute();
    Select(0);
    prompts.Press(IDYES);
    Frame->DeleteAction->Execute();
    EXPECT_EQ(Tree(), std::vector<WideString>{u"South"});
    EXPECT_EQ(LocationCount(), 0);
    // No location matches Alice's address any more, so her region is emptied as well.
    EXPECT_EQ(RegionOfAlice(), u"");
    // The selection stays at its place, clamped to the last node.
    ASSERT_NE(Frame->RegionTree->Selected(), nullptr);
    EXPECT_EQ(Frame->RegionTree->Selected()->Text(), u"South");
}

} // namespace
