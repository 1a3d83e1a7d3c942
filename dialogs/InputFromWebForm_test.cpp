#include "AddressInputFromWebForm.h"
#include "GiftInputFromWebForm.h"

#include "AdoRecordset.h"
#include "DateUtils.h"
#include "FormTestSupport.h"
#include "OrgWebSite.h"
#include "OrvCommonControls.h"
#include "OrvFilteredContactTable.h"
#include "OrvQVInet.h"
#include "OrvStdCtrls.h"
#include "ScopedEnv.h"
#include "ScriptedPrompts.h"
#include "TempFolder.h"
#include "TempRegistry.h"
#include "UnicodeText.h"
#include "WebBrowser.h"
#include "WebDownloadTestDatabase.h"
#include "WebReviewControls.h"

#include <gtest/gtest.h>

namespace {

// The fixture site with internet use on; banner pages recorded.
class InputFromWebFormTest : public WebDownloadDatabaseTest {
protected:
    InputFromWebFormTest() : FHome("HOME", FFolder.Path()), FConfig("XDG_CONFIG_HOME", FFolder.File(".config"))
    {
        SetRegUseInternet(HKEY_CURRENT_USER, u"Software\\Orv\\OrvZel", u"AllowInternet", true);
        UseWinInet(HKEY_CURRENT_USER, u"Software\\Orv\\OrvZel", u"AllowInternet");
        Application()->SetTitle(u"OrvZel");
        FPrevious = SetWebBrowserFactory([this](HWND) {
            auto view = std::make_unique<TRecordingWebBrowser>();
            Views.push_back(view.get());
            return view;
        });
    }
    ~InputFromWebFormTest() override
    {
        SetWebBrowserFactory(FPrevious);
        SetCredentialsPrompt(nullptr);
    }
    void Screenshot(TInputFromWebForm* Form, const std::string& Name)
    {
        Application()->ProcessMessages();
        TBitmap image;
        image.SetHandle(WidgetSet().GrabWindow(Form->Handle()));
        SaveTestArtifact(image, Name);
    }
    // A wizard on the fixture site's organisation with the login typed.
    template <class TWizard = TGiftInputFromWebForm> TWizard* OpenWizard(const WideString& Password)
    {
        auto* form = new TWizard(nullptr);
        form->SetDatabase(&Database, {[this] { ++Recalculations; }, {}}, Site.WideUrl(""));
        form->Show();
        form->LoadOrgsButton->Click();
        form->OrgBox->SetItemIndex(form->OrgBox->Items()->IndexOf(u"Acme Mission"));
        form->OrgBox->OnChange(form->OrgBox);
        EXPECT_EQ(form->AccountIDTxt->Text(), u"jdoe");
        form->PwdTxt->SetText(Password);
        return form;
    }

    TTempRegistry FRegistry;
    TTempFolder FFolder;
    TScopedEnv FHome;
    TScopedEnv FConfig;
    TScriptedPrompts Prompts;
    TOrgWebSite Site{"../testdata/orgsite", "jdoe", "p&ss=word"};
    std::vector<TRecordingWebBrowser*> Views;
    TWebBrowserFactory FPrevious;
    int Recalculations = 0;
};

TEST_F(InputFromWebFormTest, AFirstDownloadWalksEveryPageAndEndsWithTheCongratulation)
{
    TGiftInputFromWebForm* form = OpenWizard(u"p&ss=word");
    Screenshot(form, "GiftInputFromWeb-1-Setup");
    form->SetupPageNextBtn->Click();
    ASSERT_EQ(form->PageControl1->ActivePage(), form->Tab_DateRange);
    EXPECT_EQ(form->AccountBalanceLbl->Caption(), u"Account Balance:  $1,234.56");
    form->DateFrom->SetDate(EncodeDate(2024, 1, 1));
    form->DateTo->SetDate(EncodeDate(2024, 3, 31));
    Screenshot(form, "GiftInputFromWeb-2-Dates");

    form->DownLoadBtn->Click();
    ASSERT_EQ(form->PageControl1->ActivePage(), form->Tab_AddContacts);
    EXPECT_EQ(ReviewItemCount(form->PeopleToAdd), 2);
    Screenshot(form, "GiftInputFromWeb-3-AddContacts");
    form->AddContactsNextBtn->Click();
    ASSERT_EQ(form->PageControl1->ActivePage(), form->Tab_AddGifts);
    EXPECT_EQ(ReviewItemCount(form->AddToOrvZelList), 4);
    Screenshot(form, "GiftInputFromWeb-4-AddGifts");
    form->AddGiftPageNextBtn->Click();
    ASSERT_EQ(form->PageControl1->ActivePage(), form->Tab_FinalSync);
    EXPECT_EQ(form->AddReviewLbl->Caption(), u"Add 4 gifts to OrvZel.");
    Screenshot(form, "GiftInputFromWeb-5-Summary");
    form->SyncBtn->Click();
    Application()->ProcessMessages();
    ASSERT_FALSE(Prompts.Asked.empty());
    EXPECT_NE(Prompts.Asked.back().find(
                  u"Congratulations!  You have successfully synchronized gift information with Acme Mission International."),
              WideString::npos);
    EXPECT_EQ(Recalculations, 1);
    TAdoRecordset rows;
    rows.Open(Database.CheckEngine(), u"SELECT COUNT(*) FROM Gift WHERE OrganizationID = 5", cmdText);
    EXPECT_EQ(rows.Value(0).AsInteger(), 4);
}

TEST_F(InputFromWebFormTest, AWrongPasswordStaysOnTheFirstPageWithoutAProfile)
{
    TGiftInputFromWebForm* form = OpenWizard(u"wrong");
    // The site refuses the credentials; the requestor asks for others, and
    // the user cancels.
    EXPECT_THROW(form->SetupPageNextBtn->Click(), EAbort);
    EXPECT_EQ(form->PageControl1->ActivePage(), form->Tab_SetupAccount);
    TAdoRecordset rows;
    rows.Open(Database.CheckEngine(), u"SELECT Password FROM LoginProfile WHERE LoginProfileID = 7", cmdText);
    EXPECT_TRUE(VarToWideStr(rows.Value(0)).empty());
    form->Close();
    Application()->ProcessMessages();
}

TEST_F(InputFromWebFormTest, AnAddressDownloadAddsTheNewDonorsAndOffersTheOutOfSyncGroup)
{
    // Contact 3: an address the organisation changed that the user has not taken yet.
    AddContact(3, u", FileAs, LastName", u", 'Green', 'Green'");
    ExecuteRaw(u"INSERT INTO DonorAccount (DonorAccountID, OrganizationID, ContactID, OrgAccountID, "
               u"OrgAccountName, AddressLastUpdate) VALUES (30, 5, 3, '9999', 'Green', #2/1/2024#)");
    DonorAccounts.Requery();
    Contacts.Requery();
    auto* form = OpenWizard<TAddressInputFromWebForm>(u"p&ss=word");
    WideString shown;
    form->SetShowOutOfSync([&](const WideString& Where) { shown = Where; });
    form->SetupPageNextBtn->Click();
    ASSERT_EQ(form->PageControl1->ActivePage(), form->Tab_DateRange);
    // A first address download asks for every address.
    EXPECT_TRUE(form->AllDates->Checked());
    EXPECT_FALSE(form->DateFrom->Visible());
    Screenshot(form, "AddressInputFromWeb-1-Options");
    form->DownLoadBtn->Click();
    ASSERT_EQ(form->PageControl1->ActivePage(), form->Tab_FinalSync);
    EXPECT_EQ(ReviewItemCount(form->PeopleToAdd), 2);
    Screenshot(form, "AddressInputFromWeb-2-AddContacts");
    Prompts.Press(IDOK);
    Prompts.Press(IDYES);
    form->SyncBtn->Click();
    Application()->ProcessMessages();
    ASSERT_EQ(Prompts.Asked.size(), 2u);
    EXPECT_NE(Prompts.Asked[0].find(u"successfully synchronized address and phone information with Acme Mission "
                                    u"International."),
              WideString::npos);
    EXPECT_NE(Prompts.Asked[1].find(u"out of sync with Acme Mission International"), WideString::npos);
    std::vector<Integer> ids;
    EXPECT_EQ(CountContactsIDs(&Database, shown, u"FileAs", ids), 1);
    EXPECT_EQ(ids, std::vector<Integer>{3});
    // The request carried no dates.
    const auto sent = Site.RequestsTo("/auth/post/addresses.csv");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(TOrgWebSite::FormFields(sent[0].Body)["From"], "");
}

} // namespace
