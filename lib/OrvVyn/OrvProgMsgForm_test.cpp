/*
 * Takes the progress window through one run: built with only its bar showing, stepped to the end,
 * opened up to its Cancel button, cancelled and closed.
 */
#include "OrvProgMsgForm.h"

#include <gtest/gtest.h>

#include <memory>

TEST(OrvProgMsgForm, TheFormShowsOnlyItsBarUntilTheCancelButtonIsOffered)
{
    auto Form = std::make_unique<TOrvProgMsgForm>(nullptr);
    EXPECT_EQ(Form->Caption(), u"OrvProgMsgForm");
    ASSERT_NE(Form->ProgBar(), nullptr);
    ASSERT_NE(Form->CancelBtn(), nullptr);
    EXPECT_EQ(Form->ProgBar()->Step(), 1);
    EXPECT_TRUE(Form->ProgBar()->Smooth());
    EXPECT_EQ(Form->ClientWidth(), 283);
    // The client area is just as high as the bar, which hides the button below it.
    EXPECT_EQ(Form->ClientHeight(), Form->ProgBar()->Height());
    EXPECT_EQ(Form->CancelBtn()->Caption(), u"Cancel");
    EXPECT_FALSE(Form->CancelBtn()->Enabled());

    Form->SetCaption(u"Checking Contact Data...");
    Form->StartModal();
    Form->ProgBar()->SetMax(3);
    for (int I = 0; I < 3; ++I) {
        Form->ProgBar()->StepIt();
        Application()->ProcessMessages();
    }
    EXPECT_EQ(Form->ProgBar()->Position(), 3);
    // Asks the native control too, so the object's own count cannot hide a bar that was never
    // moved.
    EXPECT_EQ(SendMessageW(Form->ProgBar()->Handle(), PBM_GETPOS, 0, 0), 3);
    EXPECT_FALSE(Form->Cancelled());

    Form->ShowCancelButton();
    // The full height saved at construction comes back.
    EXPECT_EQ(Form->ClientHeight(), 67);
    EXPECT_TRUE(Form->CancelBtn()->Enabled());
    // The native button's click, as the toolkit reports it.
    SendMessageW(Form->CancelBtn()->Handle(), CN_COMMAND, MakeLong(0, BN_CLICKED), 0);
    EXPECT_TRUE(Form->Cancelled());
    Form->StopModal();
    EXPECT_FALSE(Form->Visible());
}
