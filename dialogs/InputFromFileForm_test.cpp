/*
 * Drives the file import wizard as a user would, against a test database and with scripted answers
 * in place of message boxes. The first test takes a small valid file from analysis to the result
 * message and checks each page on the way. The second feeds an invalid file and checks that the
 * start page stays empty. The fixture replaces the web browser factory, so that any attempt to
 * start an engine shows up in Views.
 */
#include "InputFromFileForm.h"

#include "FormTestSupport.h"
#include "OrvBannerAdBrowser.h"
#include "OrvCommonControls.h"
#include "OrvStdCtrls.h"
#include "ScriptedPrompts.h"
#include "TempFolder.h"
#include "TempRegistry.h"
#include "WebBrowser.h"
#include "WebDownloadTestDatabase.h"
#include "WebReviewControls.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// One donor with two gifts of 25.00 and 30.00. Both carry designation 77, which the summary must
// list once, and the single donor gives one new account.
const char DataFile[] =
    "[ORGANIZATION]\nCode=NEWORG\nName=New Mission\nAbbreviation=NM\nBannerAdUrl-468x60=http://new.example/banner\n"
    "[DONORS]\nPEOPLE_ID,ACCT_NAME,PERSON_TYPE,LAST_NAME_ORG,TITLE,FIRST_NAME,MIDDLE_NAME,SUFFIX,SP_TITLE,"
    "SP_FIRST_NAME,SP_MIDDLE_NAME,SP_LAST_NAME,SP_SUFFIX,ADDR1,ADDR2,ADDR3,ADDR4,CITY,STATE,ZIP,COUNTRY,CNTRY_DESCR,"
    "PHONE,ADDR_CHANGED,PHONE_CHANGED\n"
    "3001,\"Brown, Ann\",P,Brown,,Ann,,,,,,,,1 Elm St,,,,Town,IL,62701,USA,United States,,1/10/2024,\n"
    "[GIFTS]\nPEOPLE_ID,ACCT_NAME,DISPLAY_DATE,AMOUNT,DONATION_ID,DESIGNATION,MOTIVATION\n"
    "3001,\"Brown, Ann\",2/1/2024,25.00,N1,77,M1\n3001,\"Brown, Ann\",3/1/2024,30.00,N2,77,M1\n";

// Banner pages are recorded, not shown; internet use stays off.
class InputFromFileFormTest : public WebDownloadDatabaseTest {
protected:
    InputFromFileFormTest()
    {
        // The recorders belong to whoever called the factory, while Views keeps plain pointers for
        // checking. The earlier factory is put back in the destructor so that later tests are not
        // affected.
        FPrevious = SetWebBrowserFactory([this](HWND) {
            auto view = std::make_unique<TRecordingWebBrowser>();
            Views.push_back(view.get());
            return view;
        });
    }
    ~InputFromFileFormTest() override { SetWebBrowserFactory(FPrevious); }

    void Screenshot(TInputFromFileForm* Form, const std::string& Name)
    {
        // Pending messages are handled first so that the grabbed window shows the current page.
        Application()->ProcessMessages();
        TBitmap image;
        image.SetHandle(WidgetSet().GrabWindow(Form->Handle()));
        SaveTestArtifact(image, Name);
    }

    TTempRegistry FRegistry;
    TTempFolder FFiles;
    TScriptedPrompts Prompts;
    std::vector<TRecordingWebBrowser*> Views;
    TWebBrowserFactory FPrevious;
};

TEST_F(InputFromFileFormTest, AUserWalksADataFileThroughEveryPageToTheResultMessage)
{
    const std::string file = FFiles.File("new.orvzel");
    std::ofstream(file) << DataFile;
    int recalculations = 0;
    // Created without an owner and never deleted here: the wizard frees itself once it is closed.
    auto* form = new TInputFromFileForm(nullptr);
    form->SetDatabase(&Database, {[&] { ++recalculations; }, {}});
    form->Show();

    // The answer is queued before the call, because SetFileName asks its question and needs the
    // reply before it returns.
    Prompts.Press(IDYES);
    form->SetFileName(Utf8ToUtf16(file));
    ASSERT_EQ(Prompts.Asked.size(), 1u);
    EXPECT_TRUE(form->SummaryBox->Visible());
    EXPECT_FALSE(form->BrowseBtn->Enabled());
    EXPECT_EQ(form->TotalLabel->Caption().rfind(u"Total Gifts:  ", 0), 0u);
    EXPECT_EQ(form->DesignationsLbl->Caption(), u"Designations:  77");
    EXPECT_EQ(form->NewDonorsLbl->Caption(), u"Number of new accounts:  1");
    // The file's banner is remembered; while internet use is off nothing is
    // fetched and no engine starts.
    EXPECT_EQ(form->AdBanner->OwnUrl(), u"http://new.example/banner");
    EXPECT_TRUE(Views.empty());
    Screenshot(form, "InputFromFile-1-Start");

    // The same file again: no question, nothing read.
    form->SetFileName(Utf8ToUtf16(file));
    EXPECT_EQ(Prompts.Asked.size(), 1u);

    form->NextBtn->Click();
    ASSERT_EQ(form->PageControl1->ActivePage(), form->AddAddrTab);
    ASSERT_EQ(ReviewItemCount(form->PeopleToAdd), 1);
    EXPECT_EQ(ReviewItemCaption(form->PeopleToAdd, 0), u"Brown, Ann");
    Screenshot(form, "InputFromFile-2-AddContacts");

    form->NextBtn->Click();
    ASSERT_EQ(form->PageControl1->ActivePage(), form->AddGiftsTab);
    EXPECT_EQ(ReviewItemCount(form->AddToOrvZelList), 2);
    Screenshot(form, "InputFromFile-3-AddGifts");

    // No stored gift to delete: the delete page is passed.
    form->NextBtn->Click();
    ASSERT_EQ(form->PageControl1->ActivePage(), form->SyncTab);
    EXPECT_EQ(form->AddReviewLbl->Caption(), u"Add 2 gifts to OrvZel.");
    EXPECT_FALSE(form->DelReviewLbl->Visible());
    EXPECT_EQ(form->NextBtn->Caption(), u"Sync");
    Screenshot(form, "InputFromFile-4-Summary");

    // Back from the summary the empty delete page is passed again, so two clicks follow: the first
    // returns to the summary, the second synchronises.
    form->PrevBtn->Click();
    EXPECT_EQ(form->PageControl1->ActivePage(), form->AddGiftsTab);
    form->NextBtn->Click();
    form->NextBtn->Click();
    Application()->ProcessMessages();
    ASSERT_EQ(Prompts.Asked.size(), 2u);
    // The first prompt was the question during analysis, so index 1 is the result message.
    EXPECT_NE(Prompts.Asked[1].find(
                  u"Congratulations!  You have successfully synchronized Address and Gift information with New Mission."),
              WideString::npos);
    EXPECT_EQ(recalculations, 1);
}

TEST_F(InputFromFileFormTest, AnInvalidFileLeavesTheStartPageEmpty)
{
    const std::string file = FFiles.File("bad.csv");
    // The donor section has no header line, and the gift section names just one column.
    std::ofstream(file) << "[DONORS]\n[GIFTS]\nPEOPLE_ID\n";
    auto* form = new TInputFromFileForm(nullptr);
    form->SetDatabase(&Database, {});
    form->Show();
    // The name is cleared before the analysis and set only after it, which is what the three
    // checks below rely on.
    EXPECT_THROW(form->SetFileName(Utf8ToUtf16(file)), EOrvInternalError);
    EXPECT_TRUE(form->FileNameEdit->Text().empty());
    EXPECT_TRUE(form->BrowseBtn->Enabled());
    EXPECT_FALSE(form->NextBtn->Enabled());
    // Closing starts the form's own release, and the message loop then gets a turn to finish it.
    form->Close();
    Application()->ProcessMessages();
}

} // namespace
