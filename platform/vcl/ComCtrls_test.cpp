/*
 * Checks the progress bar's arithmetic without a window, the position its native window shows, the
 * layout of a tool bar and the look of a highlighted page tab. The window tests build their
 * controls on a form, which owns them, and the tab test compares pixels grabbed from the shown
 * form.
 */
#include "ComCtrls.h"

#include "ExtCtrls.h"
#include "Forms.h"
#include "PageControls.h"
#include "WidgetSet.h"
#include "WinUser.h"

#include <gtest/gtest.h>

#include <memory>

TEST(ComCtrls, ThePositionStaysInTheRangeAndSteppingPastTheEndStartsOver)
{
    TProgressBar Bar(nullptr);
    Bar.SetMax(10);
    Bar.SetStep(4);
    // From 0 in steps of 4: 12 wraps to 2, 10 is kept because it equals Max, and 14 wraps to 4.
    const int Expected[] = {4, 8, 2, 6, 10, 4};
    for (int Position : Expected) {
        Bar.StepIt();
        EXPECT_EQ(Bar.Position(), Position);
    }
    Bar.SetPosition(25);
    EXPECT_EQ(Bar.Position(), 10);
    Bar.SetPosition(-3);
    EXPECT_EQ(Bar.Position(), 0);
    // Narrowing the range pulls the position in, and Min never passes Max.
    Bar.SetPosition(9);
    Bar.SetMax(5);
    EXPECT_EQ(Bar.Position(), 5);
    Bar.SetMin(7);
    EXPECT_EQ(Bar.Max(), 7);
    EXPECT_EQ(Bar.Position(), 7);
    // An empty range cannot move.
    Bar.StepIt();
    EXPECT_EQ(Bar.Position(), 7);
}

TEST(ComCtrls, TheNativeBarShowsThePositionAndKeepsItWhenRecreated)
{
    auto Form = std::make_unique<TForm>(nullptr);
    auto* Bar = new TProgressBar(Form.get());
    Bar->SetParent(Form.get());
    // Max comes first, as a position of 150 would be cut to the default Max of 100.
    Bar->SetMax(200);
    Bar->SetPosition(150);
    Form->Show();
    ASSERT_TRUE(Bar->HandleAllocated());
    EXPECT_EQ(SendMessageW(Bar->Handle(), PBM_GETPOS, 0, 0), 150);
    Bar->StepIt();
    EXPECT_EQ(SendMessageW(Bar->Handle(), PBM_GETPOS, 0, 0), 160);
    // The new window knows nothing of the old one's position; CreateWnd gives it 160 from the
    // control's fields.
    Bar->RecreateWnd();
    EXPECT_EQ(SendMessageW(Bar->Handle(), PBM_GETPOS, 0, 0), 160);
}

TEST(ComCtrls, AToolBarLinesItsVisibleChildrenUpFromTheIndent)
{
    auto Form = std::make_unique<TForm>(nullptr);
    auto* Bar = new TToolBar(Form.get());
    Bar->SetParent(Form.get());
    Bar->SetIndent(4);
    TPanel* Buttons[3];
    for (int I = 0; I < 3; ++I) {
        Buttons[I] = new TPanel(Form.get());
        // The widths 23, 24 and 25 differ so that a wrong sum shows, and the top of 10 must become
        // 0.
        Buttons[I]->SetBounds(0, 10, 23 + I, 22);
        Buttons[I]->SetParent(Bar);
    }
    EXPECT_EQ(Buttons[0]->Left(), 4);
    EXPECT_EQ(Buttons[1]->Left(), 4 + 23);
    EXPECT_EQ(Buttons[2]->Left(), 4 + 23 + 24);
    EXPECT_EQ(Buttons[2]->Top(), 0);
    // A hidden child leaves no gap.
    Buttons[1]->SetVisible(false);
    EXPECT_EQ(Buttons[2]->Left(), 4 + 23);
}

TEST(PageControl, AHighlightedTabShowsItsCaptionInBoldAndMakesRoomForIt)
{
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 400, 200);
    auto* Pages = new TPageControl(&Form);
    Pages->SetParent(&Form);
    Pages->SetBounds(0, 0, 400, 200);
    auto* Tasks = new TTabSheet(&Form);
    Tasks->SetPageControl(Pages);
    Tasks->SetCaption(u"Tasks");
    auto* Notes = new TTabSheet(&Form);
    Notes->SetPageControl(Pages);
    Notes->SetCaption(u"Notes");
    Form.Show();

    // Ink of the first tab's caption, as drawn.
    const auto Ink = [&] {
        // Pending messages run first, so that the grabbed picture shows the latest state of the
        // tab.
        Application()->ProcessMessages();
        TBitmap Image;
        Image.SetHandle(WidgetSet().GrabWindow(Form.Handle()));
        const TRect R = Pages->TabRect(0);
        // Counts the pixels unlike one reference pixel near the tab's corner; the margins keep the
        // tab's edges out of the count.
        int Count = 0;
        for (int Y = R.Top + 3; Y < R.Bottom - 2; ++Y)
            for (int X = R.Left + 6; X < R.Right - 6; ++X)
                Count += Image.Pixel(X, Y) != Image.Pixel(R.Left + 3, R.Top + 4);
        return Count;
    };
    const int PlainWidth = Pages->TabRect(0).Width();
    const int PlainInk = Ink();
    Tasks->SetHighlighted(true);
    EXPECT_GT(Pages->TabRect(0).Width(), PlainWidth);
    EXPECT_EQ(Pages->TabRect(1).Left, Pages->TabRect(0).Right) << "the next tab moves over";
    EXPECT_GT(Ink(), PlainInk);
    Tasks->SetHighlighted(false);
    EXPECT_EQ(Pages->TabRect(0).Width(), PlainWidth);
    EXPECT_EQ(Ink(), PlainInk);
}
