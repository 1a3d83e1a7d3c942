/*
 * Drives a data-bound grid with key messages over three records of two fields, then checks both
 * the grid and the data set. Row changes, typed text and Escape are followed from the grid or its
 * in-place editor through the data source to the stored rows. The fixture opens the data set,
 * shows the form and makes the grid the active control before each test.
 */
#include "DBGrids.h"

#include "DBTestDataSet.h"
#include "Forms.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
struct DBGrids : ::testing::Test {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TTestDataSet Data;
    TDataSource Source{nullptr};
    TDBGrid* Grid = nullptr;
    void SetUp() override
    {
        Data.Columns = {{u"Name", ftWideString, 20}, {u"Amount", ftInteger}};
        Data.Rows = {{Variant(u"Ann"), Variant(10)}, {Variant(u"Bob"), Variant(20)}, {Variant(u"Cy"), Variant(30)}};
        Source.SetDataSet(&Data);
        Form->SetBounds(0, 0, 400, 300);
        Grid = new TDBGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 300, 200);
        Grid->SetDataSource(&Source);
        Data.Open();
        Form->Show();
        Form->SetActiveControl(Grid);
    }
    // Frees the form, and the grid it owns, while Source and Data still exist. Form is declared
    // first, so as a plain member it would be destroyed after them.
    void TearDown() override { Form.reset(); }
};
} // namespace

TEST_F(DBGrids, DefaultColumnsFollowTheFieldsAndRowsTheRecords)
{
    ASSERT_EQ(Grid->Columns()->Count(), 2);
    EXPECT_EQ(Grid->Columns()->State(), csDefault);
    EXPECT_EQ(Grid->Columns()->Items(1)->Title()->Caption(), u"Amount");
    EXPECT_EQ(Grid->Columns()->Items(1)->Alignment(), taRightJustify);
    EXPECT_EQ(Grid->ColCount(), 3); // the indicator first
    EXPECT_EQ(Grid->RowCount(), 4); // the titles first
    EXPECT_EQ(Grid->SelectedField(), Data.FieldByName(u"Name"));

    // Choosing a row chooses its record; a key moves the record and the row.
    Grid->SetRow(3);
    // Row 0 holds the titles, so grid row 3 is record 3.
    EXPECT_EQ(Data.RecNo(), 3);
    Grid->Perform(WM_KEYDOWN, VK_UP);
    EXPECT_EQ(Data.RecNo(), 2);
    EXPECT_EQ(Grid->Row(), 2);

    // A column made by the program customises the columns.
    Grid->Columns()->Add()->SetFieldName(u"Amount");
    EXPECT_EQ(Grid->Columns()->State(), csCustomized);
    EXPECT_EQ(Grid->Columns()->Count(), 1);
    EXPECT_EQ(Grid->SelectedField(), Data.FieldByName(u"Amount"));
    // The customised column must outlive the close and find its field again by name.
    Data.Close();
    Data.Open();
    EXPECT_EQ(Grid->Columns()->Count(), 1);
    EXPECT_EQ(Grid->Columns()->Items(0)->Field(), Data.FieldByName(u"Amount"));
}

TEST_F(DBGrids, AnEditedCellReachesTheFieldWhenTheRecordIsLeft)
{
    Grid->SetRow(3);
    Grid->Perform(WM_KEYDOWN, VK_F1 + 1);
    TInplaceEdit* Editor = Grid->InplaceEditor();
    ASSERT_NE(Editor, nullptr);
    EXPECT_EQ(Editor->Text(), u"Cy");
    Editor->Perform(WM_CHAR, u'x'); // a keystroke puts the record in edit mode
    EXPECT_EQ(Data.State(), dsEdit);
    Editor->SetText(u"Cyd");
    // Leaving the record posts it. Record 3 is Rows[2], as Rows counts from 0 and RecNo from 1.
    Editor->Perform(WM_KEYDOWN, VK_UP);
    EXPECT_EQ(Data.State(), dsBrowse);
    EXPECT_EQ(Data.Rows[2][0].AsWideString(), u"Cyd");
    EXPECT_EQ(Data.RecNo(), 2);

    // Escape forgets a change that has not reached the field.
    Grid->ShowEditor();
    Editor->Perform(WM_CHAR, u'x');
    Editor->SetText(u"Zed");
    Editor->Perform(WM_KEYDOWN, VK_ESCAPE);
    EXPECT_EQ(Data.FieldByName(u"Name")->AsString(), u"Bob");
    // The first Escape went to the editor; after this one, sent to the grid, the data set must be
    // browsing.
    Grid->Perform(WM_KEYDOWN, VK_ESCAPE);
    EXPECT_EQ(Data.State(), dsBrowse);
    EXPECT_EQ(Data.Rows[1][0].AsWideString(), u"Bob");

    // Moving down from the last record appends one.
    Data.Last();
    Grid->Perform(WM_KEYDOWN, VK_DOWN);
    EXPECT_EQ(Data.State(), dsInsert);
}
