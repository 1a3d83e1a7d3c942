// The grid's scroll bars (using a bar scrolls the grid, and the bar shows
// where the grid went) and its editor under the keyboard.
#include "DBGrids.h"
#include "DBTestDataSet.h"
#include "Forms.h"
#include "Grids.h"
#include "StdCtrls.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

// Drives real Qt widgets and checks what the grid and its data set make of it. The scroll test
// triggers actions of the bar, whose signals run at once, so the grid's top row can be compared
// straight afterwards; row 1 is the first that scrolls, hence the bar's value is TopRow() - 1. The
// keyboard tests share a fixture whose Open has to run first, as it builds the form and opens the
// editor that receives the keys. One sets dgTabs and expects Tab to reach the next cell, the other
// clears it and expects the next control.
TEST(QtGrids, TheVerticalBarScrollsTheRows)
{
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 300, 200);
    auto* Grid = new TStringGrid(&Form);
    Grid->SetParent(&Form);
    Grid->SetBounds(0, 0, 200, 150);
    Grid->SetRowCount(40);
    Form.Show();
    QScrollBar* Bar = nullptr;
    // Both bars are children of the grid's widget, so the orientation has to pick the right one.
    for (QScrollBar* Candidate : reinterpret_cast<QWidget*>(Grid->Handle())->findChildren<QScrollBar*>())
        if (Candidate->orientation() == Qt::Vertical)
            Bar = Candidate;
    // Ends the test here when no bar was found, since Bar is dereferenced from the next line on.
    ASSERT_NE(Bar, nullptr);
    EXPECT_FALSE(Bar->isHidden());
    EXPECT_EQ(Bar->value(), 0);

    Bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(Grid->TopRow(), 1 + Grid->VisibleRowCount());
    EXPECT_EQ(Bar->value(), Grid->TopRow() - 1);
    Bar->triggerAction(QAbstractSlider::SliderToMaximum);
    // With 5 rows in view the last top row would be 35, showing rows 35 to 39.
    EXPECT_EQ(Grid->TopRow(), 40 - Grid->VisibleRowCount());
    EXPECT_EQ(Bar->value(), Bar->maximum());

    // Fewer rows than the view holds: no bar.
    Grid->SetRowCount(3);
    EXPECT_TRUE(Bar->isHidden());
}

namespace {
// A data grid above an edit box, with its editor open on the first row's name.
struct DataGridWithEditor : ::testing::Test {
    // Declared first, so it exists when Grid and Next are made with it.
    TForm Form{nullptr};
    TTestDataSet Data;
    TDataSource Source{nullptr};
    TDBGrid* Grid = new TDBGrid(&Form);
    TCustomEdit* Next = new TCustomEdit(&Form);

    void Open(bool Tabs)
    {
        Data.Columns = {{u"Name", ftWideString, 20}, {u"Amount", ftInteger}};
        Data.Rows = {{Variant(u"Ann"), Variant(10)}, {Variant(u"Bob"), Variant(20)}};
        Source.SetDataSet(&Data);
        Form.SetBounds(0, 0, 400, 300);
        Grid->SetParent(&Form);
        Grid->SetBounds(0, 0, 300, 150);
        Grid->SetDataSource(&Source);
        Grid->SetTabOrder(0);
        TDBGridOptions Options = Grid->Options();
        // Changes dgTabs alone and leaves the grid's other options as they were.
        Options = Tabs ? Options | DBGridOption(dgTabs) : Options & ~DBGridOption(dgTabs);
        Grid->SetOptions(Options);
        Next->SetParent(&Form);
        Next->SetBounds(0, 160, 100, 24);
        Next->SetTabOrder(1);
        Data.Open();
        Form.Show();
        Grid->SetFocus();
        Grid->ShowEditor();
        // Lets pending events run before a test sends its keys.
        Application()->ProcessMessages();
    }

    // Call it only after Open, which brings up the editor. A control's handle is the address of
    // its widget.
    QWidget* EditorWidget() { return reinterpret_cast<QWidget*>(Grid->InplaceEditor()->Handle()); }
};
} // namespace

TEST_F(DataGridWithEditor, TabMovesBetweenCellsWhenTheGridAsksAndWhatWasTypedReachesTheField)
{
    Open(true);
    QTest::keyClicks(EditorWidget(), QStringLiteral("Ada"));
    QTest::keyClick(EditorWidget(), Qt::Key_Tab);
    EXPECT_EQ(Grid->SelectedField(), Data.FieldByName(u"Amount"));
    EXPECT_EQ(Data.FieldByName(u"Name")->AsString(), u"Ada");
    EXPECT_EQ(Form.ActiveControl() == Next, false);
}

TEST_F(DataGridWithEditor, TabLeavesAGridThatDoesNotAskAndWhatWasTypedReachesTheField)
{
    Open(false);
    QTest::keyClicks(EditorWidget(), QStringLiteral("Ada"));
    QTest::keyClick(EditorWidget(), Qt::Key_Tab);
    Application()->ProcessMessages();
    EXPECT_EQ(Form.ActiveControl(), Next);
    EXPECT_EQ(Data.FieldByName(u"Name")->AsString(), u"Ada");
}
