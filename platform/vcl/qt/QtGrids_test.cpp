// The grid's scroll bars: using a bar scrolls the grid, and the bar shows
// where the grid went.
#include "Forms.h"
#include "Grids.h"

#include <QScrollBar>

#include <gtest/gtest.h>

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
    for (QScrollBar* Candidate : reinterpret_cast<QWidget*>(Grid->Handle())->findChildren<QScrollBar*>())
        if (Candidate->orientation() == Qt::Vertical)
            Bar = Candidate;
    ASSERT_NE(Bar, nullptr);
    EXPECT_FALSE(Bar->isHidden());
    EXPECT_EQ(Bar->value(), 0);

    Bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(Grid->TopRow(), 1 + Grid->VisibleRowCount());
    EXPECT_EQ(Bar->value(), Grid->TopRow() - 1);
    Bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(Grid->TopRow(), 40 - Grid->VisibleRowCount());
    EXPECT_EQ(Bar->value(), Bar->maximum());

    // Fewer rows than the view holds: no bar.
    Grid->SetRowCount(3);
    EXPECT_TRUE(Bar->isHidden());
}
