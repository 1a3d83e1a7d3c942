#include "OrvTableRecordViewForm.h"

#include "DatabasePairFixture.h"
#include "FormTestSupport.h"
#include "OrvGrids.h"
#include "OrvTable.h"
#include "QueuedCalls.h"
#include "ReconcileGrid.h"
#include "SyncMgrPanel.h"

#include <gtest/gtest.h>

namespace {

// The row of the field in a grid of the view (its position + 1).
int RowOfField(TOrvSyncableTable* Table, const WideString& Name) { return Table->FieldByName(Name)->Index() + 1; }

// A picture changed on the local side: the view shows it beside the remote
// one with its contact above, marks what changed, and a double click on the
// local value gives the remote record the very bytes.
TEST_F(DatabasePairTest, TheRecordViewShowsBothVersionsAndCopiesAPictureByteForByte)
{
    const std::string Old = "X'89504E470D0A1A0A00'", New = "X'FFD8FF00E00D0A1A00FF7F80'";
    for (const WideString& File : {Local, Remote})
        Rows(File, "INSERT INTO Picture (PictureID, ContactID, Format, Caption, Img, LastEdit) VALUES (31, 1, 'png', "
                   "'Ann at home', " + Old + ", 45413)");
    Run();
    Rows(Local, "UPDATE Picture SET Img = " + New + ", Format = 'jpg', LastEdit = 45430 WHERE PictureID = 31");
    bool Shown = false;
    Accept = false; // only the view's copy reaches the remote record
    DuringReview = [&](TOrvTableSync& Table) {
        if (Table.LocalTable->GetTableTypeStr(true) != u"Picture")
            return;
        ASSERT_EQ(Table.GetReconIDs()->Count(), 1);
        TSyncItem* Item = Table.SyncItemList()->GetSyncItem((*Table.GetReconIDs())[0]);
        EXPECT_EQ(Item->Action, saReplaceRemote);
        TOrvTableRecordViewForm View(nullptr);
        View.Setup(Table.LocalTable, Table.LocalParentTable, Table.RemoteTable, Item, Table.RemoteParentTable);
        EXPECT_TRUE(View.ParentGrid->Visible());
        EXPECT_EQ(View.CellText(true, 1, RowOfField(Table.LocalParentTable, u"FirstName")), u"Ann1");
        EXPECT_EQ(View.CellText(true, 2, RowOfField(Table.RemoteParentTable, u"LastName")), u"Lee");
        const int Img = RowOfField(Table.LocalTable, u"Img"), Caption = RowOfField(Table.LocalTable, u"Caption");
        EXPECT_EQ(View.CellText(false, 1, Img), u"(12 bytes)");
        EXPECT_EQ(View.CellText(false, 2, Img), u"(9 bytes)");
        EXPECT_TRUE(View.CellMarked(1, Img));
        EXPECT_FALSE(View.CellMarked(2, Img)); // the remote side did not change
        EXPECT_FALSE(View.CellMarked(1, Caption));
        ShowAndSaveTestArtifact(View, "OrvTableRecordView");
        View.CopyFieldAt(1, 0); // the title row: nothing
        View.CopyFieldAt(1, Img);
        EXPECT_EQ(View.CellText(false, 2, Img), u"(12 bytes)");
        Shown = true;
    };
    Run();
    EXPECT_TRUE(Shown);
    EXPECT_EQ(Rows(Remote, "SELECT hex(Img), Format FROM Picture"), "FFD8FF00E00D0A1A00FF7F80|png");
}

// A table without parents shows only its own grid; a record on one side only
// shows one column and marks nothing.
TEST_F(DatabasePairTest, ARecordOnOneSideOnlyFillsOneColumn)
{
    Run();
    Execute(Local, u"INSERT INTO Appeal (AppealID, Description, LastEdit) VALUES (9, 'Autumn & Winter', #5/20/2024#)");
    bool Shown = false;
    Accept = false;
    DuringReview = [&](TOrvTableSync& Table) {
        if (Table.LocalTable->GetTableTypeStr(true) != u"Appeal")
            return;
        TSyncItem* Item = Table.SyncItemList()->GetSyncItem((*Table.GetReconIDs())[0]);
        TOrvTableRecordViewForm View(nullptr);
        View.Setup(Table.LocalTable, Table.LocalParentTable, Table.RemoteTable, Item, Table.RemoteParentTable);
        EXPECT_FALSE(View.ParentGrid->Visible());
        const int Description = RowOfField(Table.LocalTable, u"Description");
        EXPECT_EQ(View.CellText(false, 1, Description), u"Autumn & Winter");
        EXPECT_EQ(View.CellText(false, 2, Description), u"");
        EXPECT_FALSE(View.CellMarked(1, Description));
        View.CopyFieldAt(1, Description); // nothing to copy into
        Shown = true;
    };
    Run();
    EXPECT_TRUE(Shown);
    EXPECT_EQ(Rows(Remote, "SELECT Count(*) FROM Appeal WHERE AppealID = 9"), "0");
}

// The run as a user sees it: the review of the contacts in the run panel.
TEST_F(DatabasePairTest, ARunShowsItsReviewInTheRunPanel)
{
    Run();
    Execute(Local, u"UPDATE Contact SET FirstName = 'Anna', LastEdit = #5/20/2024# WHERE ContactID = 1");
    Execute(Remote, u"UPDATE Contact SET FirstName = 'Annie', LastEdit = #5/21/2024# WHERE ContactID = 1");
    Execute(Remote, u"INSERT INTO Gift (GiftID, ContactID, GiftDate, Amount, LastEdit) VALUES (41, 2, #5/20/2024#, 15, "
                    u"#5/20/2024#)");
    auto* Form = new TOrvFormQV(nullptr);
    Form->SetClientWidth(900);
    Form->SetClientHeight(440);
    auto* Panel = new TSyncMgrPanel(Form);
    Panel->SetParent(Form);
    Panel->SetAlign(alClient);
    Form->Show();
    // Each review in turn: its first row, then "Sync!".
    std::vector<WideString> Reviewed;
    auto Answer = [&] {
        ASSERT_TRUE(Panel->Grid()->Visible());
        ISynchronizer* Shown = Panel->Grid()->Synchronizer();
        Reviewed.push_back(Shown->GetItemName(Panel->Grid()->ItemOfRow(1)));
        if (Reviewed.size() == 1) {
            EXPECT_EQ(Panel->PanelForm()->SkipsLbl->Caption(), u"1 Skips");
            Application()->ProcessMessages();
            TBitmap Image;
            Image.SetHandle(WidgetSet().GrabWindow(Form->Handle()));
            SaveTestArtifact(Image, "OrvZelSyncReview");
            EXPECT_GT(CountNonBackgroundPixels(Image), 500);
        }
        Panel->PanelForm()->SyncBtn->Click();
    };
    Sync.OnYieldToUser = [&](ISynchronizer* Reviewing, bool AutoSync) {
        // A table with nothing to review runs through without showing the grid.
        if (Reviewing->GetReconIDs()->Count() > 0)
            QueueCall(Answer);
        return Panel->YieldActionsToUser(Reviewing, AutoSync);
    };
    Sync.OnBeginBar = [Panel](const WideString& Caption, Integer Count) { Panel->BeginBar(Caption, Count); };
    Sync.OnStepBar = [Panel] { Panel->StepBar(); };
    Sync.OnEndBar = [Panel] { Panel->EndBar(); };
    Sync.Synchronize(false);
    delete Form;
    EXPECT_EQ(Reviewed, (std::vector<WideString>{u"Contact : Lee, Ann1", u"Gift : $15.00"}));
    EXPECT_EQ(Rows(Local, "SELECT Count(*) FROM Gift WHERE GiftID = 41"), "1");
}

} // namespace
