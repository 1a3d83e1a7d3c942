/*
 * Opens the welcome screen over test data, clicks the gift button from inside the modal loop and
 * checks that the screen is gone while the gift window is still visible.
 */
#include "OrvZelWelcomeForm.h"

#include "GiftInputFromWebForm.h"
#include "OrvStdCtrls.h"
#include "ReportWindowTestSupport.h"
#include "WebBrowser.h"

#include <gtest/gtest.h>

namespace {

// No banner page leaves the machine.
class WelcomeScreenTest : public ReportWindowTest {
protected:
    WelcomeScreenTest()
    {
        // The earlier factory is kept so that the destructor can put it back for later tests.
        FPrevious = SetWebBrowserFactory([](HWND) { return std::make_unique<TRecordingWebBrowser>(); });
    }
    ~WelcomeScreenTest() override { SetWebBrowserFactory(FPrevious); }

    TWebBrowserFactory FPrevious;
};

TEST_F(WelcomeScreenTest, TheWelcomeScreenLeavesTheGiftDownloadOpenWhenItCloses)
{
    OpenData();
    // This must be set up before ShowWelcomeScreen, which blocks until the click in here closes
    // the form.
    WhenOpen<TOrvZelWelcomeForm>([](TOrvZelWelcomeForm* Form) {
        ShowAndSaveTestArtifact(*Form, "OrvZelWelcomeForm");
        Form->GiftInputBtn->Click();
    });
    ShowWelcomeScreen();
    EXPECT_EQ(FindOpenForm<TOrvZelWelcomeForm>(), nullptr);
    auto* Wizard = FindOpenForm<TGiftInputFromWebForm>();
    ASSERT_NE(Wizard, nullptr);
    EXPECT_TRUE(Wizard->Visible());
    delete Wizard;
}

} // namespace
