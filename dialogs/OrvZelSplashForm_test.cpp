/*
 * Shows the splash, checks the suppression switch, client size and picture while it is up, then
 * frees it twice to show that the pointer and the switch are reset.
 */
#include "OrvZelSplashForm.h"

#include "FormTestSupport.h"
#include "OrvExtCtrls.h"
#include "OrvQVFlashMsg.h"
#include "Pictures.h"
#include "WidgetSet.h"

#include <gtest/gtest.h>

namespace {

TEST(OrvZelSplashForm, HoldsBackFlashMessagesWhileItIsUpAndShowsTheProgramsPicture)
{
    ShowSplashForm();
    ASSERT_NE(OrvZelSplashForm, nullptr);
    EXPECT_TRUE(SuppressFlashMessages());
    EXPECT_EQ(OrvZelSplashForm->ClientWidth(), 191);
    EXPECT_EQ(OrvZelSplashForm->ClientHeight(), 227);
    const TGraphic* Picture = OrvZelSplashForm->ProgramImage->Picture()->Graphic();
    ASSERT_NE(Picture, nullptr);
    EXPECT_EQ(Picture->Width(), 160);
    EXPECT_EQ(Picture->Height(), 160);
    // Pending messages are handled first, so that the grabbed image shows the window as painted.
    Application()->ProcessMessages();
    TBitmap Image;
    Image.SetHandle(WidgetSet().GrabWindow(OrvZelSplashForm->Handle()));
    SaveTestArtifact(Image, "OrvZelSplashForm");

    FreeSplashForm();
    EXPECT_EQ(OrvZelSplashForm, nullptr);
    EXPECT_FALSE(SuppressFlashMessages());
    FreeSplashForm(); // none left: nothing happens
}

} // namespace
