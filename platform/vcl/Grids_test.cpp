#include "Grids.h"

#include "Forms.h"
#include "Reader.h"
#include "Writer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
class TTestGrid : public TStringGrid {
public:
    using TStringGrid::TStringGrid;
    using TStringGrid::MoveColumn;
};

struct Grids : ::testing::Test {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TTestGrid* Grid = nullptr;
    void SetUp() override
    {
        Form->SetBounds(0, 0, 400, 300);
        Grid = new TTestGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 300, 200);
        Grid->SetDefaultColWidth(50);
        Grid->SetDefaultRowHeight(20);
    }
};
} // namespace

TEST_F(Grids, CellsObjectsAndTheirColumnAndRowLists)
{
    TObject Tag;
    Grid->SetCells(2, 3, "abc");
    Grid->SetObjects(2, 3, &Tag);
    EXPECT_EQ(Grid->Cols(2)->Get(3), "abc");
    EXPECT_EQ(Grid->Rows(3)->Get(2), "abc");
    EXPECT_EQ(Grid->Rows(3)->GetObject(2), &Tag);
    EXPECT_EQ(Grid->Cols(2), Grid->Cols(2));
    EXPECT_EQ(Grid->Cols(2)->Count(), Grid->RowCount());

    // Adding fills the first empty cell; a full line answers -1.
    TStrings* Row = Grid->Rows(3);
    EXPECT_EQ(Row->Add("x"), 0);
    EXPECT_EQ(Row->Add("y"), 1);
    EXPECT_EQ(Row->Add("z"), 3);
    EXPECT_EQ(Row->Add("w"), 4);
    EXPECT_EQ(Row->Add("v"), -1);
    EXPECT_THROW(Row->Insert(0, "no"), EInvalidGridOperation);

    // Outside the grid: reading is empty, writing is refused.
    EXPECT_EQ(Grid->Cells(9, 9), "");
    EXPECT_THROW(Grid->SetCells(9, 9, "no"), EInvalidGridOperation);

    // Moving a column carries its cells and its width.
    Grid->SetColWidths(2, 77);
    Grid->MoveColumn(2, 4);
    EXPECT_EQ(Grid->Cells(4, 3), "abc");
    EXPECT_EQ(Grid->Cells(2, 3), "z");
    EXPECT_EQ(Grid->ColWidths(4), 77);

    // Shrinking drops the cells beyond; a fixed count keeps below the count.
    Grid->SetColCount(3);
    Grid->SetColCount(5);
    EXPECT_EQ(Grid->Cells(4, 3), "");
    EXPECT_THROW(Grid->SetFixedRows(5), EInvalidGridOperation);
    Grid->SetRowCount(1);
    EXPECT_EQ(Grid->FixedRows(), 0);
}

TEST_F(Grids, GeometryFollowsFixedCellsAndScrolling)
{
    Form->Show();
    Grid->SetRowCount(30);
    // Rows beyond the view call for the vertical bar, which narrows the client.
    EXPECT_LT(Grid->ClientRect().Width(), Grid->Width());
    EXPECT_EQ(Grid->ClientRect().Height(), Grid->Height());
    // Line width 1: row r starts at r * 21 while it is in view.
    EXPECT_EQ(Grid->CellRect(1, 2).Top, 42);
    EXPECT_EQ(Grid->CellRect(1, 2).Left, 51);
    EXPECT_EQ(Grid->MouseCoord(60, 45), (TGridCoord{1, 2}));
    EXPECT_EQ(Grid->MouseCoord(60, 20), (TGridCoord{1, 0})); // the line belongs to the cell above

    // Moving down past the last whole row scrolls; the fixed row stays.
    const int Visible = Grid->VisibleRowCount();
    ASSERT_GT(Visible, 2);
    for (int I = 0; I < Visible + 2; ++I)
        Grid->Perform(WM_KEYDOWN, VK_DOWN);
    EXPECT_EQ(Grid->Row(), Visible + 3);
    EXPECT_EQ(Grid->TopRow(), 4);
    EXPECT_EQ(Grid->CellRect(1, 2), TRect{});
    EXPECT_EQ(Grid->CellRect(1, 0).Top, 0);
    EXPECT_EQ(Grid->CellRect(1, 4).Top, 21);
    Grid->Perform(WM_KEYDOWN, VK_HOME);
    EXPECT_EQ(Grid->Col(), 1);
    Grid->Perform(WM_KEYDOWN, VK_PRIOR);
    Grid->Perform(WM_KEYDOWN, VK_PRIOR);
    EXPECT_EQ(Grid->Row(), 1);
    EXPECT_EQ(Grid->TopRow(), 1);
    // A scroll request moves the view, not the current cell.
    Grid->Perform(WM_VSCROLL, MakeLong(SB_THUMBPOSITION, 10));
    EXPECT_EQ(Grid->TopRow(), 11);
    EXPECT_EQ(Grid->Row(), 1);
}

TEST_F(Grids, TheEditorWritesItsTextIntoTheCell)
{
    Grid->SetOptions(Grid->Options() | GridOption(goEditing));
    Grid->SetCells(1, 1, "old");
    Form->Show();
    Form->SetActiveControl(Grid);
    Grid->Perform(WM_KEYDOWN, VK_F1 + 1);
    TInplaceEdit* Editor = Grid->InplaceEditor();
    ASSERT_NE(Editor, nullptr);
    EXPECT_TRUE(Editor->Visible());
    EXPECT_EQ(Editor->Text(), u"old");
    Editor->SetText(u"new");
    Editor->Perform(WM_KEYDOWN, VK_DOWN); // moving on takes the text along
    EXPECT_EQ(Grid->Cells(1, 1), "new");
    EXPECT_EQ(Grid->Row(), 2);
    EXPECT_FALSE(Editor->Visible());

    // Enter shows and hides the editor; a read-only grid takes no keys.
    Grid->Perform(WM_CHAR, u'\r');
    EXPECT_TRUE(Editor->Visible());
    Editor->SetText(u"two");
    Editor->Perform(WM_CHAR, u'\r');
    EXPECT_FALSE(Editor->Visible());
    EXPECT_EQ(Grid->Cells(1, 2), "two");
}

TEST_F(Grids, ColumnWidthsAreStoredOnlyWhenTheyDiffer)
{
    const auto Stream = [](TStringGrid& Source) {
        TMemoryStream S;
        TWriter Writer(&S);
        Writer.WriteRootComponent(&Source);
        return S.Size();
    };
    TStringGrid Plain(nullptr);
    const Int64 PlainSize = Stream(Plain);
    TStringGrid Sized(nullptr);
    Sized.SetColWidths(3, 120);
    EXPECT_GT(Stream(Sized), PlainSize);

    TMemoryStream S;
    TWriter Writer(&S);
    Writer.WriteRootComponent(&Sized);
    S.SetPosition(0);
    TStringGrid Read(nullptr);
    TReader Reader(&S);
    Reader.ReadRootComponent(&Read);
    EXPECT_EQ(Read.ColWidths(3), 120);
    EXPECT_EQ(Read.ColWidths(2), 64);
}
