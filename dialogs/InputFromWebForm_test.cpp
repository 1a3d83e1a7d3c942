/*
 * Drives the gift and the address download wizard through their pages against a fixture web site
 * and a test database, then checks the shown pages, the prompts, the requests the site received
 * and the rows stored. The fixture moves home folder and registry to temporary places, switches
 * internet use on and swaps the browser for a recording one. NewWizard, OpenWizard and
 * OpenOnTheGiftsToAdd build on each other, so a test starts as far into the wizard as it needs.
 * Answers to prompts and modal dialogs must be queued before the click that raises them.
 * Background work runs only while messages are pumped, so tests wait on a condition or for a fixed
 * time.
 */
#include "AddressInputFromWebForm.h"
#include "GiftInputFromWebForm.h"
#include "GiftNonDeletionReasonForm.h"
#include "OrvGiftEditForm.h"

#include "AdoRecordset.h"
#include "DateUtils.h"
#include "FormTestSupport.h"
#include "OrgWebSite.h"
#include "Menus.h"
#include "OrvCommonControls.h"
#include "OrvExtCtrls.h"
#include "OrvFilteredContactTable.h"
#include "OrvListViews.h"
#include "OpenForms.h"
#include "OrvQVInet.h"
#include "OrvQVRegistry.h"
#include "OrvSeededTables.h"
#include "OrvStdCtrls.h"
#include "Pictures.h"
#include "ScopedEnv.h"
#include "PumpMessages.h"
#include "QueuedCalls.h"
#include "ScriptedPrompts.h"
#include "TempFolder.h"
#include "TempRegistry.h"
#include "UnicodeText.h"
#include "WebBrowser.h"
#include "WebDownloadTestDatabase.h"
#include "WebReviewControls.h"
#include "ZelConnection.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The fixture site with internet use on; banner pages recorded.
class InputFromWebFormTest : public WebDownloadDatabaseTest {
protected:
    // Both variables point into the temporary folder, so whatever is looked up through them stays
    // out of the real user's home.
    InputFromWebFormTest() : FHome("HOME", FFolder.Path()), FConfig("XDG_CONFIG_HOME", FFolder.File(".config"))
    {
        // The switch is written first and UseWinInet is then given the same key and value name.
        // Tests that flip the switch repeat both calls in this order.
        SetRegUseInternet(HKEY_CURRENT_USER, u"Software\\Orv\\OrvZel", u"AllowInternet", true);
        UseWinInet(HKEY_CURRENT_USER, u"Software\\Orv\\OrvZel", u"AllowInternet");
        // The usage log goes to the fixture site.
        TOrvRegistryQV web;
        web.SetRootKey(HKEY_CURRENT_USER);
        web.GotoKey(u"\\Software\\Orv\\OrvZel\\Web", true);
        web.WriteString(u"WebServer", Site.WideUrl("/"));
        Application()->SetTitle(u"OrvZel");
        // The wizard's side gets ownership of each view, while Views keeps a bare pointer for
        // looking at the recorded requests. The lambda captures this fixture, so the destructor
        // has to put the previous factory back.
        FPrevious = SetWebBrowserFactory([this](HWND) {
            auto view = std::make_unique<TRecordingWebBrowser>();
            Views.push_back(view.get());
            return view;
        });
        // The table was built without a connection, so it gets one before Open. The database is
        // then given its address, which is why it is a member and not a local.
        Appeals.SetConnection(&Database);
        Appeals.Open();
        Database.SetTable(TOrvZelDatabase::tsAppeal, &Appeals);
    }
    ~InputFromWebFormTest() override
    {
        // This body runs before the base class is torn down, so the table closes while the
        // inherited Database still exists.
        Appeals.Close();
        SetWebBrowserFactory(FPrevious);
        // Leaves no credentials prompt installed for the next test.
        SetCredentialsPrompt(nullptr);
    }
    void Screenshot(TInputFromWebForm* Form, const std::string& Name)
    {
        // Pending messages are handled first, so that the grabbed picture shows the window after
        // its outstanding updates.
        Application()->ProcessMessages();
        TBitmap image;
        image.SetHandle(WidgetSet().GrabWindow(Form->Handle()));
        SaveTestArtifact(image, Name);
    }
    // A wizard on the fixture site's organisation with the login typed.
    template <class TWizard = TGiftInputFromWebForm> TWizard* NewWizard()
    {
        // The form has no owner that would delete it. Tests end it with Close and a round of
        // messages, or with delete.
        auto* form = new TWizard(nullptr);
        // The first callback counts how often the wizard asks for a recalculation; the second is
        // left empty. The address is the site's root without a trailing slash.
        form->SetDatabase(&Database, {[this] { ++Recalculations; }, {}}, Site.WideUrl(""));
        return form;
    }
    template <class TWizard = TGiftInputFromWebForm> TWizard* OpenWizard(const WideString& Password)
    {
        auto* form = NewWizard<TWizard>();
        form->Show();
        // The list has to be loaded before the organisation can be looked up by name in it.
        form->LoadOrgsButton->Click();
        form->OrgBox->SetItemIndex(form->OrgBox->Items()->IndexOf(u"Acme Mission"));
        // The handler is called by hand to stand for the user's choice; it fills in the login of
        // the stored profile, here jdoe.
        form->OrgBox->OnChange(form->OrgBox);
        EXPECT_EQ(form->AccountIDTxt->Text(), u"jdoe");
        // Typed last, because choosing an organisation also loads the stored password into this
        // box.
        form->PwdTxt->SetText(Password);
        return form;
    }

    // A gift wizard that downloaded the first quarter of 2024 (the addresses
    // not first) and added the new donors: on the gifts to add.
    TGiftInputFromWebForm* OpenOnTheGiftsToAdd()
    {
        TGiftInputFromWebForm* form = OpenWizard(u"p&ss=word");
        form->SetupPageNextBtn->Click();
        form->DateFrom->SetDate(EncodeDate(2024, 1, 1));
        form->DateTo->SetDate(EncodeDate(2024, 3, 31));
        // Download first asks whether to fetch the addresses. The No is queued beforehand because
        // the click returns only after the prompt was answered.
        Prompts.Press(IDNO);
        form->DownLoadBtn->Click();
        form->AddContactsNextBtn->Click();
        return form;
    }

    TTempRegistry FRegistry;
    // Must stay ahead of FHome and FConfig: members are built in declaration order, and both take
    // their value from this folder's path.
    TTempFolder FFolder;
    TScopedEnv FHome;
    TScopedEnv FConfig;
    TScriptedPrompts Prompts;
    // The password holds & and = on purpose. Sent unescaped in a form body, "p&ss=word" would fall
    // apart into a field "p" and a field "ss" with the value "word".
    TOrgWebSite Site{"../testdata/orgsite", "jdoe", "p&ss=word"};
    // Not owned: an entry is usable only as long as the wizard that took the view keeps it.
    std::vector<TRecordingWebBrowser*> Views;
    // The factory in place before this fixture, restored by the destructor.
    TWebBrowserFactory FPrevious;
    TOrvAppealTable Appeals{nullptr};
    int Recalculations = 0;
};

// Answers the next reason dialog with a choice (nullptr: its Cancel button)
// and counts the dialogs shown.
void AnswerReason(int& Shown, TOrvRadioButton* TGiftNonDeletionReasonForm::* Choice,
                  const std::string& Screenshot = {})
{
    // The call runs from the message loop while the dialog is up. Shown is captured by reference
    // and must outlive the queued call; Choice and Screenshot are copied.
    QueueCall([&Shown, Choice, Screenshot] {
        auto* dialog = FindOpenForm<TGiftNonDeletionReasonForm>();
        // Without an open dialog nothing is counted, so a test can queue an answer merely to prove
        // that no dialog came.
        if (dialog == nullptr)
            return;
        ++Shown;
        if (!Screenshot.empty()) {
            TBitmap image;
            image.SetHandle(WidgetSet().GrabWindow(dialog->Handle()));
            SaveTestArtifact(image, Screenshot);
        }
        // Choice names a member of the dialog class, not a button of one dialog, so it can be
        // chosen before the dialog exists. It is applied to the dialog found above.
        if (Choice == nullptr) {
            dialog->CancelBtn->Click();
            return;
        }
        (dialog->*Choice)->SetChecked(true);
        dialog->OkBtn->Click();
    });
}

// The plain path from login to stored gifts, with each page checked as it is reached. The
// fixture's answer brings two unknown people and four gifts.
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

    // A profile that never synchronised is offered the addresses first; No goes on.
    Prompts.Press(IDNO);
    form->DownLoadBtn->Click();
    // Stops the test before the first entry of an empty list is read.
    ASSERT_FALSE(Prompts.Asked.empty());
    EXPECT_NE(Prompts.Asked[0].find(u"You haven't downloaded people's names and addresses yet."), WideString::npos);
    ASSERT_EQ(form->PageControl1->ActivePage(), form->Tab_AddContacts);
    EXPECT_EQ(ReviewItemCount(form->PeopleToAdd), 2);
    Screenshot(form, "GiftInputFromWeb-3-AddContacts");
    form->AddContactsNextBtn->Click();
    ASSERT_EQ(form->PageControl1->ActivePage(), form->Tab_AddGifts);
    EXPECT_EQ(ReviewItemCount(form->AddToOrvZelList), 4);
    Screenshot(form, "GiftInputFromWeb-4-AddGifts");
    // No stored gift is missing from the site's answer here, so the page of gifts to delete is
    // skipped and Next leads straight to the summary.
    form->AddGiftPageNextBtn->Click();
    ASSERT_EQ(form->PageControl1->ActivePage(), form->Tab_FinalSync);
    EXPECT_EQ(form->AddReviewLbl->Caption(), u"Add 4 gifts to OrvZel.");
    Screenshot(form, "GiftInputFromWeb-5-Summary");
    form->SyncBtn->Click();
    Application()->ProcessMessages();
    ASSERT_FALSE(Prompts.Asked.empty());
    // The last prompt is looked at, as the question about the addresses is still the first entry
    // of the same list.
    EXPECT_NE(Prompts.Asked.back().find(
                  u"Congratulations!  You have successfully synchronized gift information with Acme Mission International."),
              WideString::npos);
    // Four gifts were added, but the recalculation is asked for once per synchronisation and not
    // once per gift.
    EXPECT_EQ(Recalculations, 1);
    TAdoRecordset rows;
    // Counts in the table itself, so the check does not rest on what the wizard displays.
    // Organisation 5 is the one chosen in OpenWizard.
    rows.Open(Database.CheckEngine(), u"SELECT COUNT(*) FROM Gift WHERE OrganizationID = 5", cmdText);
    EXPECT_EQ(rows.Value(0).AsInteger(), 4);
}

// The refused login must leave no trace: the page does not change and the typed password is not
// written to profile 7.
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
    // The round of messages lets whatever closing has queued run while the fixture's database and
    // site still exist.
    form->Close();
    Application()->ProcessMessages();
}

// The address wizard has fewer steps: after the options page the new people are listed on the
// final page, and Sync then raises two prompts in a row.
TEST_F(InputFromWebFormTest, AnAddressDownloadAddsTheNewDonorsAndOffersTheOutOfSyncGroup)
{
    // Contact 3: an address the organisation changed that the user has not taken yet.
    AddContact(3, u", FileAs, LastName", u", 'Green', 'Green'");
    ExecuteRaw(u"INSERT INTO DonorAccount (DonorAccountID, OrganizationID, ContactID, OrgAccountID, "
               u"OrgAccountName, AddressLastUpdate) VALUES (30, 5, 3, '9999', 'Green', #2/1/2024#)");
    // The rows went in by SQL past the open tables, which have to read again to see them.
    DonorAccounts.Requery();
    Contacts.Requery();
    auto* form = OpenWizard<TAddressInputFromWebForm>(u"p&ss=word");
    WideString shown;
    // Catches the filter the wizard hands over instead of opening a contact window; it is
    // evaluated further down.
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
    // Answers are used in the order queued: OK for the congratulation, then Yes for the offer to
    // show the contacts that are out of sync.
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
    // Runs the filter itself rather than comparing its text. It must select contact 3 alone, so
    // the two donors just added do not count as out of sync.
    EXPECT_EQ(CountContactsIDs(&Database, shown, u"FileAs", ids), 1);
    EXPECT_EQ(ids, std::vector<Integer>{3});
    // The request carried no dates.
    const auto sent = Site.RequestsTo("/auth/post/addresses.csv");
    ASSERT_EQ(sent.size(), 1u);
    // Indexing the map yields an empty string for an absent field as well, so this holds whether
    // From was sent empty or left out.
    EXPECT_EQ(TOrgWebSite::FormFields(sent[0].Body)["From"], "");
}

// Covers both ways of changing the review: editing a gift before it is added, and answering why a
// stored gift should not be deleted.
TEST_F(InputFromWebFormTest, TheReviewListsEditAnAppealAndAskOnceWhyAStoredGiftStays)
{
    // A stored gift of the range that the organisation no longer reports.
    ExecuteRaw(u"INSERT INTO Gift (GiftID, ContactID, OrganizationID, OrgDonationID, GiftDate, Amount, AvailableOnWeb) "
               u"VALUES (90, 2, 5, 'D9', #2/1/2024#, 30, True)");
    Gifts.Requery();
    TGiftInputFromWebForm* form = OpenOnTheGiftsToAdd();
    ASSERT_EQ(form->PageControl1->ActivePage(), form->Tab_AddGifts);

    // "Edit..." on a downloaded gift: date and amount are fixed, the appeal is kept.
    SelectReviewItem(form->AddToOrvZelList, 0);
    bool edited = false;
    // Queued before the menu click, which does not return until the dialog closes. A failed ASSERT
    // leaves only the lambda, so the edited flag proves afterwards that the dialog was really
    // handled.
    QueueCall([&edited] {
        auto* dialog = FindOpenForm<TOrvGiftEditForm>();
        ASSERT_NE(dialog, nullptr);
        edited = true;
        EXPECT_FALSE(dialog->DatePicker->Enabled());
        EXPECT_TRUE(dialog->AmountEdit->ReadOnly());
        // The chosen entry is appeal 3, which the query at the end of the test looks for.
        dialog->AppealBox->SetItemIndex(dialog->AppealBox->Items()->IndexOf(u"Spring letter"));
        dialog->AppealBox->OnChange(dialog->AppealBox);
        dialog->OkBtn->Click();
    });
    TMenuItem* edit = ReviewPopupMenu(form->AddToOrvZelList)->Items()->Items(0);
    EXPECT_EQ(edit->Caption(), u"Edit...");
    edit->Click();
    EXPECT_TRUE(edited);

    form->AddGiftPageNextBtn->Click();
    // Gift 90 is not in the site's answer, so this time the deletion page is not skipped.
    ASSERT_EQ(form->PageControl1->ActivePage(), form->Tab_DelGifts);
    ASSERT_EQ(ReviewItemCount(form->DeleteFromOrvZelList), 1);
    Screenshot(form, "GiftInputFromWeb-6-DelGifts");
    TOrvListView* list = form->DeleteFromOrvZelList;
    auto click = [list] { ClickReviewList(list); };

    // Kept once with "Neither": asked once, the gift stays listed unchecked.
    int shown = 0;
    // The item is set first and the list's click handler is run after it, because the handler is
    // what looks at the changed check and asks for the reason.
    CheckReviewItem(list, 0, false);
    AnswerReason(shown, &TGiftNonDeletionReasonForm::NeitherRadio, "GiftNonDeletionReason");
    click();
    // A probe: were the dialog to open a second time, this answer would count it and take the gift
    // off the list. It is expected to find no dialog.
    AnswerReason(shown, &TGiftNonDeletionReasonForm::NotOnWebRadio);
    click();
    // Runs the probe if it is still waiting, so that it cannot answer a later dialog by mistake.
    Application()->ProcessMessages();
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(ReviewItemCount(form->DeleteFromOrvZelList), 1);
    EXPECT_FALSE(ReviewItemChecked(list, 0));
    // Checked and unchecked again: asked again; "not on the Web" takes it off the list.
    CheckReviewItem(list, 0, true);
    click();
    CheckReviewItem(list, 0, false);
    AnswerReason(shown, &TGiftNonDeletionReasonForm::NotOnWebRadio);
    click();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(ReviewItemCount(form->DeleteFromOrvZelList), 0);

    form->DelGiftPageNext->Click();
    form->SyncBtn->Click();
    Application()->ProcessMessages();
    EXPECT_NE(Prompts.Asked.back().find(u"Congratulations!"), WideString::npos);
    TAdoRecordset rows;
    // Leaves out the gift that was there before. Exactly one of the downloaded gifts may carry
    // appeal 3: the one edited in the dialog.
    rows.Open(Database.CheckEngine(),
              u"SELECT COUNT(*) FROM Gift WHERE OrganizationID = 5 AND AppealID = 3 AND OrgDonationID <> 'D9'",
              cmdText);
    EXPECT_EQ(rows.Value(0).AsInteger(), 1);
    TAdoRecordset kept;
    // Taking gift 90 off the list must not delete its row.
    kept.Open(Database.CheckEngine(), u"SELECT COUNT(*) FROM Gift WHERE GiftID = 90", cmdText);
    EXPECT_EQ(kept.Value(0).AsInteger(), 1);
}

// Plays a user who leaves the wizard and returns, in three rounds: after a gift changed elsewhere,
// after no change, and after a change made under a dialog of the wizard's own.
TEST_F(InputFromWebFormTest, ComingBackAfterAGiftChangedElsewhereRebuildsTheReviewLists)
{
    TGiftInputFromWebForm* form = OpenOnTheGiftsToAdd();
    ASSERT_EQ(form->PageControl1->ActivePage(), form->Tab_AddGifts);
    // Noted before the change, so that the later comparison shows a rebuild without a new request.
    const auto requests = Site.RequestsTo("/auth/post/gifts.csv").size();

    // The user enters, in another window, a gift the organisation does not report.
    form->Deactivate();
    Gifts.Append();
    Gifts.SetQContactID(2);
    Gifts.SetQGiftDate(static_cast<TOrvDate>(EncodeDate(2024, 2, 1)));
    Gifts.SetQAmount(Currency(30));
    Gifts.SetQOrganizationID(5);
    Gifts.SetQOrgDonationID(u"D9");
    Gifts.Post();
    form->Activate();
    // The saved answer is processed again, not asked for again; the new gift
    // is offered for deletion.
    ASSERT_TRUE(PumpMessagesUntil([form] { return ReviewItemCount(form->DeleteFromOrvZelList) == 1; }));
    EXPECT_EQ(form->PageControl1->ActivePage(), form->Tab_AddGifts);
    EXPECT_EQ(Site.RequestsTo("/auth/post/gifts.csv").size(), requests);

    // Leaving and coming back without a change keeps the user's checks.
    CheckReviewItem(form->DeleteFromOrvZelList, 0, true);
    form->Deactivate();
    form->Activate();
    // There is no event to wait for when nothing should happen, so messages are pumped for a fixed
    // time in which a rebuild would have its chance to run.
    PumpMessagesFor(std::chrono::milliseconds(400));
    EXPECT_TRUE(ReviewItemChecked(form->DeleteFromOrvZelList, 0));

    // Nor does a change made in a dialog the wizard itself showed (a reason
    // or an edited gift): the review goes on where it was.
    Application()->ModalStarted();
    form->Deactivate();
    Gifts.ForceID(Gifts.GetQID());
    Gifts.Edit();
    Gifts.SetQAmount(Currency(31));
    Gifts.Post();
    Application()->ModalFinished();
    form->Activate();
    PumpMessagesFor(std::chrono::milliseconds(400));
    EXPECT_TRUE(ReviewItemChecked(form->DeleteFromOrvZelList, 0));
    form->Close();
    Application()->ProcessMessages();
}

// A settings address typed by the user is listed under its host name, and the session works with
// the full address.
TEST_F(InputFromWebFormTest, ACustomSettingsAddressBecomesTheSecondEntryAndCancellingClearsTheChoice)
{
    auto* form = NewWizard();
    form->Show();
    const std::u16string url = Site.WideUrl("/acme.ini");
    auto chooseCustom = [form] {
        // IndexOf gives -1 for a missing entry, so "Custom..." is added at most once however often
        // the lambda runs.
        if (form->OrgBox->Items()->IndexOf(u"Custom...") < 0)
            form->OrgBox->Items()->Add(u"Custom...");
        form->OrgBox->SetItemIndex(form->OrgBox->Items()->IndexOf(u"Custom..."));
        form->OrgBox->OnChange(form->OrgBox);
    };
    // The change handler asks for the address at once, so the text is queued before the entry is
    // chosen.
    Prompts.Type(url);
    chooseCustom();
    ASSERT_FALSE(Prompts.Asked.empty());
    EXPECT_EQ(Prompts.Asked.back(), u"Custom Query.ini: Please enter the Query.ini URL.");
    EXPECT_EQ(form->OrgBox->Items()->IndexOf(u"127.0.0.1"), 1);
    EXPECT_EQ(form->OrgBox->Text(), u"127.0.0.1");
    EXPECT_EQ(form->Session().QueryIniUrl(), url);
    EXPECT_TRUE(form->AccountIDTxt->Enabled());

    // Chosen again and cancelled: no organisation.
    chooseCustom();
    // Cancelling does not fall back to the address entered before: the selection, the session's
    // address and the account box are all reset.
    EXPECT_EQ(form->OrgBox->ItemIndex(), -1);
    EXPECT_TRUE(form->Session().QueryIniUrl().empty());
    EXPECT_FALSE(form->AccountIDTxt->Enabled());
    form->Close();
    Application()->ProcessMessages();
}

// A Yes to the question about the addresses hands the profile to the address wizard, and the gift
// wizard stays where it is without asking the site for gifts.
TEST_F(InputFromWebFormTest, AskingForTheAddressesFirstStartsTheAddressWizardInstead)
{
    TGiftInputFromWebForm* form = OpenWizard(u"p&ss=word");
    form->SetupPageNextBtn->Click();
    // Unchecked beforehand, so that finding it checked afterwards shows that the wizard did it.
    form->MatchContacts->SetChecked(false);
    Integer started = 0;
    // Takes the place of opening the address wizard and notes the profile it would be opened for.
    // The zero can only become 7 if the callback was run.
    form->SetStartAddressDownload([&started](Integer LoginProfileID) { started = LoginProfileID; });
    Prompts.Press(IDYES);
    form->DownLoadBtn->Click();
    EXPECT_EQ(started, 7);
    EXPECT_TRUE(form->MatchContacts->Checked());
    EXPECT_EQ(form->PageControl1->ActivePage(), form->Tab_DateRange);
    EXPECT_TRUE(Site.RequestsTo("/auth/post/gifts.csv").empty());
    // Cancel stops as quietly.
    form->DownLoadBtn->Click();
    EXPECT_TRUE(Site.RequestsTo("/auth/post/gifts.csv").empty());
    form->Close();
    Application()->ProcessMessages();
}

// First how many windows open for one and for two login profiles, then a download that carries on
// into a second window.
TEST_F(InputFromWebFormTest, OneWizardPerLoginProfileAndDownloadAllStartsTheOthers)
{
    // A reference to the live list, not a copy. The loop below relies on a deleted wizard leaving
    // the list; otherwise it would not end.
    const auto& open = TInputFromWebForm::OpenWizards(TGiftInputFromWebForm::StaticClassInfo());
    auto closeAll = [&open] {
        while (!open.empty())
            delete open.back();
    };
    // Windows left by earlier tests would upset the counts that follow.
    closeAll();
    const TInputFromWebForm::TWizardFactory factory = [this] { return NewWizard(); };
    // One profile: the second request brings up the first window.
    TInputFromWebForm* first = TInputFromWebForm::ShowInputFromWebForm(TGiftInputFromWebForm::StaticClassInfo(),
                                                                       &Database, factory);
    EXPECT_EQ(TInputFromWebForm::ShowInputFromWebForm(TGiftInputFromWebForm::StaticClassInfo(), &Database, factory),
              first);
    EXPECT_EQ(open.size(), 1u);
    // A second profile of the same organisation: a second window opens.
    ExecuteRaw(u"INSERT INTO LoginProfile (LoginProfileID, OrganizationID, Login) VALUES (8, 5, 'jdoe2')");
    LoginProfiles.Requery();
    EXPECT_NE(TInputFromWebForm::ShowInputFromWebForm(TGiftInputFromWebForm::StaticClassInfo(), &Database, factory),
              first);
    EXPECT_EQ(open.size(), 2u);
    closeAll();

    // "Download All" from the first profile downloads the second in a window of its own.
    ExecuteRaw(u"UPDATE LoginProfile SET GiftLastSyncDate = #1/1/2024# WHERE LoginProfileID IN (7, 8)");
    LoginProfiles.Requery();
    // Moves to profile 8 before the edit, so the password is stored with the second login.
    LoginProfiles.ForceID(8);
    LoginProfiles.Edit();
    LoginProfiles.SetQPassword(u"p&ss=word2");
    LoginProfiles.Post();
    // Two profiles now belong to the same organisation. Naming 7 as the last one used makes
    // OpenWizard find jdoe, as it expects.
    Database.SetIntProp(skLastLoginProfileID, 7);
    auto* form = OpenWizard(u"p&ss=word");
    form->SetWizardFactory(factory);
    form->SetupPageNextBtn->Click();
    // Storing the login touched the organisation: two profiles are too few
    // to offer "Download All"; its command still works.
    EXPECT_FALSE(form->DownloadAllBtn->Visible());
    // The site must know the second login before the click, because the second window logs in and
    // downloads during it. The password matches the one stored for profile 8 above.
    Site.AddLogin("jdoe2", "p&ss=word2");
    form->DownloadAllBtn->Click();
    // The window list is in opening order, so the second entry is the wizard that "Download All"
    // opened.
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[1]->AccountIDTxt->Text(), u"jdoe2");
    // One request for each of the two profiles.
    EXPECT_EQ(Site.RequestsTo("/auth/post/gifts.csv").size(), 2u);
    EXPECT_NE(form->PageControl1->ActivePage(), form->Tab_SetupAccount);
    Screenshot(open[1], "GiftInputFromWeb-7-DownloadAllSecondWindow");
    closeAll();
}

// Two reactions to the database: the button follows the number of login profiles on each
// notification, and closing the database takes the window along.
TEST_F(InputFromWebFormTest, DownloadAllFollowsTheProfileCountAndTheWindowGoesWithTheDatabase)
{
    auto* form = OpenWizard(u"p&ss=word");
    // Until the first notification the form's own state stands.
    EXPECT_TRUE(form->DownloadAllBtn->Visible());
    // A second participant on the organisation channel, through which the test can announce a
    // change as any other window would.
    TZelDataChangeNotifier organizations(nullptr);
    organizations.SetZelChannel(scOrganization);
    organizations.SetZelConnection(&Database);
    struct TCase {
        const char* Profiles;
        const char16_t* Insert;
        bool Offered;
    };
    // The rows add up from case to case: one profile, then two, then three. Only with the third is
    // the button offered, and as that one belongs to organisation 6, the count runs over all
    // organisations.
    for (const TCase& c :
         {TCase{"1", nullptr, false},
          TCase{"2", u"INSERT INTO LoginProfile (LoginProfileID, OrganizationID, Login) VALUES (8, 5, 'b')", false},
          TCase{"3", u"INSERT INTO LoginProfile (LoginProfileID, OrganizationID, Login) VALUES (9, 6, 'c')", true}}) {
        if (c.Insert != nullptr)
            ExecuteRaw(c.Insert);
        organizations.BroadcastDataChange();
        EXPECT_EQ(form->DownloadAllBtn->Visible(), c.Offered) << c.Profiles << " profiles";
    }
    // The test's own notifier lets go of the connection before the database is closed.
    organizations.SetZelConnection(nullptr);

    const auto& open = TInputFromWebForm::OpenWizards(TGiftInputFromWebForm::StaticClassInfo());
    ASSERT_NE(std::find(open.begin(), open.end(), form), open.end());
    Database.Close();
    Application()->ProcessMessages();
    // The form may be gone by now, so its pointer is only compared and not followed.
    EXPECT_EQ(std::find(open.begin(), open.end(), form), open.end());
}

// The logo's way from the site into the database and back: fetched by the first window, read from
// the store by the second, and fetched anew only through the menu item.
TEST_F(InputFromWebFormTest, TheLogoIsFetchedOnceKeptWithTheOrganisationAndReloadedOnRequest)
{
    const auto storedLogoUrl = [this] {
        TAdoRecordset rows;
        rows.Open(Database.CheckEngine(), u"SELECT JPEGLogoURL FROM Organization WHERE Code = 'ACME'", cmdText);
        return VarToWideStr(rows.Value(0));
    };
    auto* form = OpenWizard(u"p&ss=word");
    form->SetupPageNextBtn->Click();
    EXPECT_NE(form->Image1->Picture()->Graphic(), nullptr);
    EXPECT_EQ(Site.RequestsTo("/logo.jpg").size(), 1u);
    // The address is kept with the organisation, so the stored picture can be matched to where it
    // came from.
    EXPECT_EQ(storedLogoUrl(), Site.WideUrl("/logo.jpg"));
    Screenshot(form, "GiftInputFromWeb-8-Logo");
    form->Close();
    Application()->ProcessMessages();

    // Another window shows the stored logo without asking the site.
    form = OpenWizard(u"p&ss=word");
    // Switched on by hand so that the popup handler has something to switch off. It does so while
    // the settings are missing, as the logo's address comes from them.
    form->ReloadLogoItem->SetEnabled(true);
    form->Image1->PopupMenu()->OnPopup(form->Image1->PopupMenu());
    EXPECT_FALSE(form->ReloadLogoItem->Enabled()) << "no settings loaded yet";
    form->SetupPageNextBtn->Click();
    EXPECT_NE(form->Image1->Picture()->Graphic(), nullptr);
    // Still the first window's single request, although this window shows a picture as well.
    EXPECT_EQ(Site.RequestsTo("/logo.jpg").size(), 1u);

    // The handler decides afresh each time the menu opens; now that Next has loaded the settings
    // it has to enable the item.
    form->Image1->PopupMenu()->OnPopup(form->Image1->PopupMenu());
    ASSERT_TRUE(form->ReloadLogoItem->Enabled());
    form->ReloadLogoItem->Click();
    EXPECT_EQ(Site.RequestsTo("/logo.jpg").size(), 2u);
    EXPECT_NE(form->Image1->Picture()->Graphic(), nullptr);
    EXPECT_EQ(storedLogoUrl(), Site.WideUrl("/logo.jpg"));
    form->Close();
    Application()->ProcessMessages();
}

// Compares where the login goes: into the body of the portal request, but into the usage log
// without the password.
TEST_F(InputFromWebFormTest, ThePortalGetsTheLoginInItsBodyAndADownloadIsLogged)
{
    TGiftInputFromWebForm* form = OpenOnTheGiftsToAdd();
    std::vector<TWebPageRequest> portal;
    // Each browser records its own requests, so all of them are searched. Looking for the text at
    // position 0 only makes rfind a test for the beginning of the address.
    for (TRecordingWebBrowser* view : Views)
        for (const TWebPageRequest& request : view->Requests)
            if (request.Url.rfind(Site.WideUrl("/portal"), 0) == 0)
                portal.push_back(request);
    ASSERT_EQ(portal.size(), 1u);
    EXPECT_EQ(portal[0].Url, Site.WideUrl("/portal.html"));
    std::map<std::string, std::string> fields = TOrgWebSite::FormFields(portal[0].PostBody);
    EXPECT_EQ(fields["Account"], "jdoe");
    // The value comes back whole after decoding, so its & and = were escaped on the way.
    EXPECT_EQ(fields["Password"], "p&ss=word");
    ASSERT_EQ(portal[0].Headers.size(), 1u);
    EXPECT_EQ(portal[0].Headers[0].first, "Authorization");

    const auto logged = [this] { return Site.RequestsTo("/_vti_bin/shtml.dll/OrvWebLog.htm"); };
    // The log entry is sent in the background and need not have arrived when the download is done.
    ASSERT_TRUE(PumpMessagesUntil([&] { return !logged().empty(); }));
    fields = TOrgWebSite::FormFields(logged()[0].Body);
    EXPECT_EQ(fields["UserAccount"], "jdoe");
    EXPECT_EQ(fields["ActionType"], "DONATIONS");
    EXPECT_EQ(fields["OrgCode"], "ACME");
    EXPECT_EQ(fields.count("Password"), 0u);
    form->Close();
    Application()->ProcessMessages();
}

// Nothing is clicked after the organisation is chosen: settings and balance arrive by themselves
// while messages are pumped.
TEST_F(InputFromWebFormTest, TheSettingsAndTheBalanceComeInTheBackgroundAndOnlyAnAcceptedPasswordIsStored)
{
    // OpenWizard would type a password at once, and this test first needs the state without one.
    auto* form = NewWizard();
    form->Show();
    form->LoadOrgsButton->Click();
    form->OrgBox->SetItemIndex(form->OrgBox->Items()->IndexOf(u"Acme Mission"));
    form->OrgBox->OnChange(form->OrgBox);
    // The help label appears once the settings are loaded, which makes it the sign to wait for.
    ASSERT_TRUE(PumpMessagesUntil([form] { return form->AccountHelpLbl->Visible(); }));
    ASSERT_NE(form->Session().Settings(), nullptr);
    EXPECT_TRUE(form->AccountBalanceLbl->Caption().empty()) << "no password typed yet";
    // Reads the table again on each call, since the wizard may have stored a password in the
    // meantime.
    const auto storedPassword = [this] {
        LoginProfiles.Requery();
        LoginProfiles.ForceID(7);
        return LoginProfiles.GetQPassword();
    };

    form->PwdTxt->SetText(u"wrong");
    // A failure text is set left-aligned, which tells it from a balance. It is repeated as the
    // hint, and the hint is empty again once a balance arrives.
    ASSERT_TRUE(PumpMessagesUntil([form] { return form->AccountBalanceLbl->Alignment() == taLeftJustify; }));
    EXPECT_FALSE(form->AccountBalanceLbl->Caption().empty());
    EXPECT_EQ(form->AccountBalanceLbl->Hint(), form->AccountBalanceLbl->Caption());
    EXPECT_TRUE(storedPassword().empty());

    form->PwdTxt->SetText(u"p&ss=word");
    ASSERT_TRUE(PumpMessagesUntil(
        [form] { return form->AccountBalanceLbl->Caption() == u"Account Balance:  $1,234.56"; }));
    EXPECT_EQ(storedPassword(), u"p&ss=word");
    EXPECT_TRUE(form->AccountBalanceLbl->Hint().empty());

    // The same request again asks nothing; Ctrl on the balance asks at once.
    const std::size_t asked = Site.RequestsTo("/auth/post/balance.csv").size();
    form->AccountIDTxtChange(form->AccountIDTxt);
    form->ForceBalanceDownload();
    EXPECT_EQ(Site.RequestsTo("/auth/post/balance.csv").size(), asked + 1);
    EXPECT_EQ(form->AccountBalanceLbl->Caption(), u"Account Balance:  $1,234.56");
    form->Close();
    Application()->ProcessMessages();
}

// A layout check of every page of both wizards, which catches controls cut off at the edge of
// their page.
TEST_F(InputFromWebFormTest, EveryPageHoldsItsControlsWhole)
{
    // The lambda takes over the form and deletes it when done.
    const auto check = [](TInputFromWebForm* Form, const char* Wizard) {
        Form->Show();
        Application()->ProcessMessages();
        for (int i = 0; i < Form->PageControl1->PageCount(); ++i) {
            TTabSheet* page = Form->PageControl1->Pages(i);
            Form->PageControl1->SetActivePage(page);
            for (int c = 0; c < page->ControlCount(); ++c) {
                // The bounds are relative to the page, with right and bottom just past the
                // control. On a page 400 wide, a control at 300 with a width of 100 ends at 400
                // and still fits.
                const TRect r = page->Controls(c)->BoundsRect();
                EXPECT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Right <= page->Width() && r.Bottom <= page->Height())
                    << Wizard << ": " << Utf16ToUtf8(page->Controls(c)->Name()) << " on " << Utf16ToUtf8(page->Name())
                    << " ends at " << r.Right << "," << r.Bottom << " of " << page->Width() << "," << page->Height();
            }
        }
        delete Form;
    };
    check(NewWizard<TGiftInputFromWebForm>(), "gifts");
    check(NewWizard<TAddressInputFromWebForm>(), "addresses");
}

// Return takes the shown page's default button, and the keyboard follows
// the wizard to its next page.
TEST_F(InputFromWebFormTest, ReturnWalksTheShownPagesFromTheKeyboard)
{
    auto* form = OpenWizard(u"p&ss=word");
    Application()->ProcessMessages();
    // The key is sent straight to the focused control. SendMessageW returns only after it was
    // handled, so the page can be checked right away.
    form->PwdTxt->SetFocus();
    SendMessageW(form->PwdTxt->Handle(), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(Prompts.Asked.empty()) << "the date page's Download answered the setup page's Return";
    ASSERT_EQ(form->PageControl1->ActivePage(), form->Tab_DateRange);
    TWinControl* focused = form->ActiveControl();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(focused->Showing()) << Utf16ToUtf8(focused->Name()) << " keeps the keyboard on a hidden page";
    // Return on the date page starts the download, which asks about the addresses first.
    Prompts.Press(IDNO);
    SendMessageW(focused->Handle(), WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_EQ(Prompts.Asked.size(), 1u);
    EXPECT_NE(Prompts.Asked[0].find(u"You haven't downloaded people's names and addresses yet."), WideString::npos);
    // A review page starts on its list; Return there still goes on.
    ASSERT_EQ(form->PageControl1->ActivePage(), form->Tab_AddContacts);
    EXPECT_EQ(form->ActiveControl(), static_cast<TWinControl*>(form->PeopleToAdd));
    SendMessageW(form->PeopleToAdd->Handle(), WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_EQ(form->PageControl1->ActivePage(), form->Tab_AddGifts);
    EXPECT_EQ(form->ActiveControl(), static_cast<TWinControl*>(form->AddToOrvZelList));
    form->Close();
    Application()->ProcessMessages();
}

// The list of organisations is fetched unasked only if the database has none to offer.
TEST_F(InputFromWebFormTest, AWizardThatKnowsNoOrganisationFetchesTheListByItself)
{
    // Stored organisations fill the box: nothing is fetched.
    auto* form = NewWizard();
    form->Show();
    // Time in which an unwanted fetch would reach the site.
    PumpMessagesFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(Site.RequestsTo("/OrvZel_Organizations.csv").empty());
    delete form;

    // Without any, the list comes shortly after the window opens.
    // (The data-file import's own organisations are not offered.)
    for (const char16_t* id : {u"5", u"6"})
        ExecuteRaw(WideString(u"UPDATE Organization SET QueryIniName = '") + ImportLoginPrefix + id +
                   u"' WHERE OrganizationID = " + id);
    form = NewWizard();
    form->Show();
    // Checked before any message is pumped, so the entries seen later can only have come from the
    // fetch.
    EXPECT_EQ(form->OrgBox->Items()->Count(), 0);
    ASSERT_TRUE(PumpMessagesUntil([form] { return form->OrgBox->Items()->Count() > 0; }));
    EXPECT_EQ(form->OrgBox->Items()->IndexOf(u"Acme Mission"), 0);
    EXPECT_FALSE(form->LoadOrgsButton->Enabled());
    EXPECT_EQ(Site.RequestsTo("/OrvZel_Organizations.csv").size(), 1u);
    form->OrgBox->SetDroppedDown(false);
    delete form;
}

// Checks the placement of two windows: each lies wholly inside the work area, and the second does
// not cover the first exactly.
TEST_F(InputFromWebFormTest, ANewWizardOpensWholeInsideTheWorkAreaAndTheNextOneStepsAside)
{
    const auto& open = TInputFromWebForm::OpenWizards(TGiftInputFromWebForm::StaticClassInfo());
    // A wizard still open would influence which window comes up and where.
    while (!open.empty())
        delete open.back();
    const TInputFromWebForm::TWizardFactory factory = [this] { return NewWizard(); };
    const TRect area = WidgetSet().GetWorkArea();
    const auto inside = [&area](TInputFromWebForm* Form) {
        return Form->Left() >= area.Left && Form->Top() >= area.Top && Form->Left() + Form->Width() <= area.Right &&
               Form->Top() + Form->Height() <= area.Bottom;
    };
    TInputFromWebForm* first =
        TInputFromWebForm::ShowInputFromWebForm(TGiftInputFromWebForm::StaticClassInfo(), &Database, factory);
    EXPECT_TRUE(inside(first)) << first->Left() << "," << first->Top();
    // With a single profile the second call would bring up the first window again instead of
    // opening another.
    ExecuteRaw(u"INSERT INTO LoginProfile (LoginProfileID, OrganizationID, Login) VALUES (8, 5, 'jdoe2')");
    TInputFromWebForm* second =
        TInputFromWebForm::ShowInputFromWebForm(TGiftInputFromWebForm::StaticClassInfo(), &Database, factory);
    ASSERT_NE(second, first);
    EXPECT_TRUE(inside(second)) << second->Left() << "," << second->Top();
    EXPECT_TRUE(second->Left() != first->Left() || second->Top() != first->Top()) << "one covers the other";
    while (!open.empty())
        delete open.back();
}

// Runs the same steps twice, with the internet switch off and then on. The second run proves that
// the steps do lead to fetches, so the silence of the first one means something.
TEST_F(InputFromWebFormTest, WithInternetUseOffTheLogoBannerPortalAndBalanceFetchNothing)
{
    // Settings reachable without the internet, naming the site's pages.
    TOrvStringList settings;
    settings.LoadFromFile(u"../testdata/orgsite/acme-current.ini");
    WideString text = settings.GetTextStr();
    // Inserted before the replacement below, so the placeholder in the new line is filled in as
    // well. The key searched for has to be in the file, as insert throws for a position past the
    // end.
    text.insert(text.find(u"AccountHelpUrl="), u"BannerAdUrl-468x60=$SITE$/banner.html\r\n");
    // The placeholder is 6 characters long. The loop ends when none is left, since the inserted
    // site address does not contain it.
    for (std::size_t at; (at = text.find(u"$SITE$")) != WideString::npos;)
        text.replace(at, 6, Site.WideUrl(""));
    settings.SetTextStr(text);
    const WideString file = Utf8ToUtf16(FFolder.File("acme.ini"));
    settings.SaveToFile(file);
    // A file address lets the settings load without the internet, so the first run gets far enough
    // to try the logo, banner, portal and balance.
    ExecuteRaw(u"UPDATE Organization SET QueryIni = 'file://" + file + u"' WHERE OrganizationID = 5");
    LoginProfiles.Requery();
    LoginProfiles.ForceID(7);
    LoginProfiles.Edit();
    // With a stored password the wizard has a complete login at once, so a missing balance request
    // cannot be put down to a missing password.
    LoginProfiles.SetQPassword(u"p&ss=word");
    LoginProfiles.Post();

    // Returns the wizard still open, so its picture and its browsers can be looked at; the caller
    // deletes it.
    const auto walk = [this] {
        auto* form = NewWizard();
        form->Show();
        form->OrgBox->SetItemIndex(form->OrgBox->Items()->IndexOf(u"Acme Mission"));
        form->OrgBox->OnChange(form->OrgBox);
        EXPECT_EQ(form->PwdTxt->Text(), u"p&ss=word");
        EXPECT_TRUE(PumpMessagesUntil([form] { return form->AccountHelpLbl->Visible(); })) << "settings not loaded";
        form->Image1->PopupMenu()->OnPopup(form->Image1->PopupMenu());
        EXPECT_TRUE(form->ReloadLogoItem->Enabled());
        form->ReloadLogoItem->Click();
        // Gives the background work time to send its requests, which must not happen in the first
        // run.
        PumpMessagesFor(std::chrono::milliseconds(300));
        return form;
    };
    SetRegUseInternet(HKEY_CURRENT_USER, u"Software\\Orv\\OrvZel", u"AllowInternet", false);
    UseWinInet(HKEY_CURRENT_USER, u"Software\\Orv\\OrvZel", u"AllowInternet");
    auto* form = walk();
    // The text after << is evaluated only when the check fails, and then there is a first request
    // to show.
    EXPECT_TRUE(Site.Requests().empty()) << Site.Requests().front().Target;
    EXPECT_EQ(form->Image1->Picture()->Graphic(), nullptr);
    // Done before the form is deleted, as Views does not own the browsers it points to.
    for (TRecordingWebBrowser* view : Views)
        for (const TWebPageRequest& request : view->Requests)
            EXPECT_EQ(request.Url, u"about:blank");
    delete form;

    // The same steps with the switch on reach the site: the test sees fetches.
    SetRegUseInternet(HKEY_CURRENT_USER, u"Software\\Orv\\OrvZel", u"AllowInternet", true);
    UseWinInet(HKEY_CURRENT_USER, u"Software\\Orv\\OrvZel", u"AllowInternet");
    form = walk();
    EXPECT_FALSE(Site.RequestsTo("/logo.jpg").empty());
    // The balance is fetched in the background, so it is waited for, while the logo was fetched by
    // the menu click.
    EXPECT_TRUE(PumpMessagesUntil([this] { return !Site.RequestsTo("/auth/post/balance.csv").empty(); }));
    EXPECT_NE(form->Image1->Picture()->Graphic(), nullptr);
    delete form;
}

} // namespace
