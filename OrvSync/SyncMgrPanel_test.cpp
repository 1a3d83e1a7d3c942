/*
 * Tests the run panel together with the reconcile grid by running a real file synchronizer on two
 * temporary folders. The first test checks the tables that map sides and menu entries to actions.
 * The others go through the fixture, whose OnYieldToUser handler counts the calls and hands them
 * to the panel. As Synchronize blocks while a review is open, the user's steps are queued before
 * it is called and run inside the review. The results are then read from the labels, the buttons
 * and the files on disk.
 */
#include "SyncMgrPanel.h"

#include "FileSynchronizer.h"
#include "FormTestSupport.h"
#include "Forms.h"
#include "QueuedCalls.h"
#include "ReconcileGrid.h"
#include "SyncItemList.h"
#include "TempFolder.h"
#include "UnicodeText.h"
#include "WidgetSet.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Which side has the item decides what can be done: with both, one replaces the other; with one,
// it is either created on the other side or deleted where it is. Skip is possible whenever at
// least one side has it.
TEST(ReconcileGrid, ActionsPermittedByTheSidesAndTheirMenuEntries)
{
    const TSyncSides Both = SyncSideBit(sdLocal) | SyncSideBit(sdRemote);
    const TSyncSides LocalOnly = SyncSideBit(sdLocal);
    const TSyncSides RemoteOnly = SyncSideBit(sdRemote);
    EXPECT_EQ(PossibleActionsForTimeStamps(Both), (std::vector<TSyncAction>{saSkip, saReplaceLocal, saReplaceRemote}));
    EXPECT_EQ(PossibleActionsForTimeStamps(LocalOnly), (std::vector<TSyncAction>{saSkip, saCreateRemote, saDeleteLocal}));
    EXPECT_EQ(PossibleActionsForTimeStamps(RemoteOnly), (std::vector<TSyncAction>{saSkip, saCreateLocal, saDeleteRemote}));
    EXPECT_TRUE(PossibleActionsForTimeStamps(0).empty());
    // Each row is checked in both directions. The L entry writes to the local side, which is a
    // replace if a local item exists and a create if not; R does the same for the remote side. The
    // way back needs no sides, because an action belongs to one entry only.
    const struct {
        TSyncSides Sides;
        TReconcileMenuEntry Entry;
        TSyncAction Action;
    } Cases[] = {{Both, rmL, saReplaceLocal},         {Both, rmR, saReplaceRemote},
                 {LocalOnly, rmR, saCreateRemote},    {LocalOnly, rmDelete, saDeleteLocal},
                 {RemoteOnly, rmL, saCreateLocal},    {RemoteOnly, rmDelete, saDeleteRemote},
                 {RemoteOnly, rmSkip, saSkip}};
    for (const auto& C : Cases) {
        EXPECT_EQ(GetActionForMenu(C.Sides, C.Entry), C.Action);
        EXPECT_EQ(MenuItemTypeForAction(C.Action), C.Entry);
    }
    // Combinations the menu must not offer raise an internal error instead of falling back to some
    // action: deleting an item both sides have, any entry for an item on neither side, and an
    // action without a menu entry.
    EXPECT_THROW(GetActionForMenu(Both, rmDelete), EOrvInternalError);
    EXPECT_THROW(GetActionForMenu(0, rmSkip), EOrvInternalError);
    EXPECT_THROW(MenuItemTypeForAction(saSameChange), EOrvInternalError);
}

class RunPanel : public ::testing::Test {
protected:
    RunPanel()
    {
        fs::create_directories(Local(""));
        fs::create_directories(Remote(""));
        // Local("") and Remote("") end in a slash, so a path and an item's name can be joined
        // directly.
        Sync.SetLocalPath(Utf8ToUtf16(Local("")));
        Sync.SetRemotePath(Utf8ToUtf16(Remote("")));
        Sync.SyncItemListFileName = Temp.WideFile("state.snc");
        Sync.DirSynchronizer()->SyncItemListFileName = Temp.WideFile("dirs.snc");
        Form->SetClientWidth(635);
        Form->SetClientHeight(440);
        Panel->SetParent(Form);
        Panel->SetAlign(alClient);
        Sync.OnYieldToUser = [this](ISynchronizer* Reviewed, bool AutoSync) {
            ++Reviews;
            return Panel->YieldActionsToUser(Reviewed, AutoSync);
        };
        Form->Show();
    }
    // Deletes the form in the destructor's body, before the members go. Sync and the temporary
    // folder therefore outlive the window, and Temp, declared first, is destroyed last.
    ~RunPanel() override { delete Form; }

    std::string Local(const std::string& Name) const { return Temp.File("local/" + Name); }
    std::string Remote(const std::string& Name) const { return Temp.File("remote/" + Name); }
    static void Write(const std::string& Path, const std::string& Contents, int SecondsFromNow = 0)
    {
        std::ofstream(Path, std::ios::binary | std::ios::trunc) << Contents;
        // Sets the time explicitly so that two writes in quick succession still get clearly
        // different stamps, without the test having to wait.
        fs::last_write_time(Path, fs::file_time_type::clock::now() + std::chrono::seconds(SecondsFromNow));
    }
    static std::string Read(const std::string& Path)
    {
        std::ifstream File(Path, std::ios::binary);
        return {std::istreambuf_iterator<char>(File), {}};
    }
    TReconcileGrid* Grid() const { return Panel->Grid(); }
    // The row of the item with this name.
    int RowOf(const WideString& Name)
    {
        // Item rows count from 1 to ItemRowCount inclusive. Rows are looked up by name so that the
        // tests do not depend on the grid's order.
        for (int Row = 1; Row <= Grid()->ItemRowCount(); ++Row)
            if (Sync.GetItemName(Grid()->ItemOfRow(Row)) == Name)
                return Row;
        return -1;
    }
    void Select(int Top, int Bottom) const { Grid()->SetSelection(TGridRect{0, Top, 3, Bottom}); }
    // Queues what the user does once the review shows.
    void DuringReview(std::function<void()> Steps) { QueueCall(std::move(Steps)); }

    TTempFolder Temp;
    TFileSynchronizer Sync{nullptr};
    TOrvFormQV* Form = new TOrvFormQV(nullptr);
    TSyncMgrPanel* Panel = new TSyncMgrPanel(Form);
    int Reviews = 0;
};

TEST_F(RunPanel, TheUserChangesActionsInTheGridThenSyncs)
{
    Write(Local("both.txt"), "1");
    Sync.Synchronize(true); // first run, no review: nothing conflicts
    // The handler is called even when nobody is asked: YieldActionsToUser returned true at once,
    // and the grid stayed hidden.
    EXPECT_EQ(Reviews, 1);
    EXPECT_FALSE(Grid()->Visible());
    // Both copies now differ from the last sync and from each other, by 10 and 20 seconds, which
    // makes a conflict. With one new file on each side the review has three rows: one skip, one
    // local create and one remote create.
    Write(Local("both.txt"), "local", 10);
    Write(Remote("both.txt"), "remote", 20);
    Write(Remote("new.txt"), "n");
    Write(Local("mine.txt"), "m");

    bool Checked = false;
    DuringReview([&] {
        ASSERT_TRUE(Grid()->Visible());
        EXPECT_EQ(Grid()->ItemRowCount(), 3);
        // Hides the fixture's Form within these steps, which is why the window is reached as
        // this->Form further down.
        auto* Form = Panel->PanelForm();
        EXPECT_EQ(Form->SkipsLbl->Caption(), u"1 Skips");
        EXPECT_EQ(Form->LocalCreatesLbl->Caption(), u"1 Creates");
        EXPECT_EQ(Form->RemoteCreatesLbl->Caption(), u"1 Creates");
        EXPECT_TRUE(Form->SyncBtn->Visible());
        const TReconcileGridForm& Menu = *Grid()->GridForm();

        // One remote-only row: "Create" to the local side, "Delete", "Skip".
        Select(RowOf(u"new.txt"), RowOf(u"new.txt"));
        Grid()->PopupMenu1Popup(nullptr);
        EXPECT_EQ(Menu.L1->Caption(), u"Create");
        EXPECT_TRUE(Menu.L1->Visible() && Menu.Delete1->Visible() && Menu.Skip1->Visible());
        EXPECT_FALSE(Menu.R1->Visible());

        // The conflict and the remote-only row together: entries both allow.
        const int A = RowOf(u"both.txt"), B = RowOf(u"new.txt");
        Select(std::min(A, B), std::max(A, B));
        // Only neighbouring rows can be selected without a third. If mine.txt lay between them,
        // its local-only sides would permit no L entry and the captions below would not apply.
        if (std::abs(A - B) == 1) {
            Grid()->PopupMenu1Popup(nullptr);
            // One entry stands for a different action per row: L creates new.txt locally and
            // replaces the local both.txt. Delete is hidden because both.txt, present on both
            // sides, does not permit it.
            EXPECT_EQ(Menu.L1->Caption(), u"Create, Replace");
            EXPECT_FALSE(Menu.Delete1->Visible());
        }

        Application()->ProcessMessages();
        TBitmap Image;
        Image.SetHandle(WidgetSet().GrabWindow(this->Form->Handle()));
        SaveTestArtifact(Image, "SyncMgrPanelReview");

        // The local version of the conflict wins; the new remote file is not wanted locally.
        Select(A, A);
        Grid()->MenuItemClick(Menu.R1);
        Select(B, B);
        Grid()->MenuItemClick(Menu.Skip1);
        // Still one skip, but another item's: both.txt went from skip to a remote replace, and
        // new.txt from a local create to skip.
        EXPECT_EQ(Form->SkipsLbl->Caption(), u"1 Skips");
        EXPECT_EQ(Form->RemoteReplacesLbl->Caption(), u"1 Replaces");
        Checked = true;
        Form->SyncBtn->Click();
    });
    Sync.Synchronize(false);
    // Shows that the queued steps ran to their end; without it, a review that never opened could
    // go unnoticed.
    EXPECT_TRUE(Checked);
    EXPECT_FALSE(Grid()->Visible());
    EXPECT_FALSE(Panel->PanelForm()->SyncBtn->Visible());
    EXPECT_EQ(Read(Remote("both.txt")), "local");
    EXPECT_EQ(Read(Remote("mine.txt")), "m");
    EXPECT_FALSE(fs::exists(Local("new.txt")));
}

TEST_F(RunPanel, SkipAllChangesNothingAndCancelEndsTheRun)
{
    Write(Local("a.txt"), "a");
    DuringReview([&] { Panel->PanelForm()->SkipBtn->Click(); });
    Sync.Synchronize(false); // without Auto Sync every proposed action is reviewed
    EXPECT_EQ(Reviews, 1);
    EXPECT_FALSE(fs::exists(Remote("a.txt")));

    DuringReview([&] { Panel->PanelForm()->QuitBtn->Click(); });
    // "Skip All" let Synchronize return normally, while "Cancel" leaves it as EAbort. Neither run
    // may copy the file.
    EXPECT_THROW(Sync.Synchronize(false), EAbort);
    EXPECT_FALSE(fs::exists(Remote("a.txt")));
    EXPECT_FALSE(Grid()->Visible());

    // With Auto Sync and nothing in conflict the run needs nobody.
    Sync.Synchronize(true);
    // Neither earlier run carried out the create, so a.txt still counts as new and is copied now.
    EXPECT_EQ(Read(Remote("a.txt")), "a");
}

} // namespace
