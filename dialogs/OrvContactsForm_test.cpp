/*
 * Opens the contacts window inside the main window and checks what its list, header, pages, menus,
 * pictures and notes show after moves and commands. The fixture puts four people into the database
 * and installs a prompt handler before a window opens; a test adds its own rows, calls
 * OpenInMainWindow, moves through Group() and reads the controls. Questions are collected in
 * FPrompts and typed answers are taken from FTyped, while a modal dialog is handled by a call
 * queued before the action that opens it. Derived fixtures add picture rows and the set-up for
 * posting contacts. One test needs no window and checks how a picture is fitted into its frame.
 */
#include "OrvContactsForm.h"
#include "OrvToolWindowFrm.h"

#include "ContactsWindowTestSupport.h"
#include "FormTestSupport.h"
#include "GiftTestDatabase.h"
#include "AddRefFrm.h"
#include "Clipbrd.h"
#include "DBJPEGImage.h"
#include "DBLinkRichEdit.h"
#include "DBPictureStrip.h"
#include "FindContact.h"
#include "OrvActnList.h"
#include "OrvButtons.h"
#include "OrvClasses.h"
#include "OrvCommonControls.h"
#include "OrvDBActns.h"
#include "OrvDbGridQV.h"
#include "OrvContactGiftChart.h"
#include "OrvContactWebNamePlate.h"
#include "OrvExtCtrls.h"
#include "OrvFilteredContactTable.h"
#include "OrvKivEditNameAddressFrm.h"
#include "OrvKivLinkTestSupport.h"
#include "OrvKivNameInfo.h"
#include "OrvGrids.h"
#include "OrvMenus.h"
#include "OrvPictureTable.h"
#include "RTFEditPanl.h"
#include "RichEditFormats.h"
#include "SelectDateTimeFrm.h"
#include "OrvQVDBUtils.h"
#include "OrvQVInet.h"
#include "OrvQVRegistry.h"
#include "OrvQVVerUtils.h"
#include "OrvSeededTables.h"
#include "OrvStdCtrls.h"
#include "OrvHistoryEditForm.h"
#include "OrvTaskEditForm.h"
#include "OpenForms.h"
#include "OrvZelMainForm.h"
#include "QueuedCalls.h"
#include "StandInOpener.h"
#include "TempRegistry.h"
#include "WidgetSet.h"
#include "ZelData.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A line of the contact list carries its contact's key in the place of an object pointer. Going
// through intptr_t turns the pointer back into a number of the same size before it is narrowed to
// the key.
Integer ObjectAsIDForTest(TObject* Object) { return static_cast<Integer>(reinterpret_cast<std::intptr_t>(Object)); }

// The main window on a database of a few contacts, opened after the first
// activation as the user would: the contacts window opens with it.
class OrvContactsFormTest : public ContactsWindowTest {
protected:
    // Runs before the test's body, so the people and the prompt handler are in place before
    // OpenInMainWindow. ShippedCountries is passed on to the base class;
    // OrvContactsFormPostingTest sets it.
    explicit OrvContactsFormTest(bool ShippedCountries = false) : ContactsWindowTest(ShippedCountries)
    {
        // Names in another order than their keys; cities in a third order.
        const struct {
            Integer ID;
            const char16_t* FileAs;
            const char16_t* City;
        } People[] = {{1, u"Miller, Ann", u"Boston"},
                      {2, u"Adams, Bob", u"Chicago"},
                      {3, u"Young, Cy", u"Atlanta"},
                      {4, u"Baker, Di & Ed", u"Denver"}};
        // By key the people come as 1, 2, 3, 4, by FileAs as 2, 4, 1, 3 and by city as 3, 1, 2, 4,
        // so a list in the wrong order cannot pass for the right one.
        for (const auto& Person : People)
            AddContact(Person.ID, u", FileAs, MailingCity",
                       u", '" + WideString(Person.FileAs) + u"', '" + WideString(Person.City) + u"'");
        // Questions are recorded and answered with Yes unless a test installs another handler.
        // Prompts for text take their answer from FTyped.
        SetPromptHandler([this](const TPromptRequest& Request) -> TPromptAnswer {
            FPrompts.push_back(Request.Text);
            if (Request.Kind != TPromptKind::InputQuery)
                return IDYES;
            // With no text waiting, the prompt is cancelled. That differs from an empty text in
            // the queue, which is confirmed with OK as an empty entry.
            if (FTyped.empty())
                return IDCANCEL;
            TPromptAnswer Answer(IDOK);
            Answer.Value = FTyped.front();
            FTyped.erase(FTyped.begin());
            return Answer;
        });
    }

    // Reads the list box and not the table, so it also shows a list that was filled in another
    // order or not refreshed.
    std::vector<WideString> ListLines()
    {
        std::vector<WideString> Lines;
        for (int I = 0; I < FForm->ContactListBox->Items()->GetCount(); ++I)
            Lines.push_back(FForm->ContactListBox->Items()->Get(I));
        return Lines;
    }

    std::vector<WideString> MenuCaptions(TMenuItem* Menu)
    {
        std::vector<WideString> Captions;
        for (int I = 0; I < Menu->Count(); ++I)
            Captions.push_back(Menu->Items(I)->Caption());
        return Captions;
    }

    // Searches the window's own components, since an item stays there even while its menu is
    // merged into the main window's bar. A missing item gives null and a recorded failure.
    TMenuItem* MenuItem(const WideString& Name)
    {
        auto* Item = dynamic_cast<TMenuItem*>(FForm->FindComponent(Name));
        EXPECT_NE(Item, nullptr) << Utf16ToUtf8(Name);
        return Item;
    }

    // Answers for coming text prompts, the next one first; the prompt handler removes each as it
    // uses it.
    std::vector<WideString> FTyped;
};

TEST_F(OrvContactsFormTest, OpensWithTheDatabaseJoinsTheMenuBarAndClosesWithTheDatabase)
{
    OpenInMainWindow();
    EXPECT_TRUE(ContactsFormIsActive());
    // Everyone in FileAs order: the list sorts as the table does; the user's
    // own contact is shown first.
    EXPECT_TRUE(FForm->ContactListBox->Sorted());
    EXPECT_EQ(ListLines(), (std::vector<WideString>{u"Adams, Bob", u"Baker, Di & Ed", u"Miller, Ann", u"Young, Cy"}));
    // Miller, contact 1, comes third by FileAs. The list counts from 0 and gives 2, the label
    // counts from 1 and gives 3.
    EXPECT_EQ(FForm->ContactListBox->ItemIndex(), 2);
    EXPECT_EQ(FForm->PositionLabel->Caption(), u"3 of 4");
    EXPECT_EQ(FForm->ChildStatusBar->Panels()->Items(0)->Text(), u"Everyone");
    EXPECT_EQ(FForm->ChildStatusBar->Panels()->Items(1)->Text(), u"Total : 4");
    EXPECT_EQ(FForm->HeaderPanel->Color(), static_cast<TColor>(0xDFDFDF));

    // The window's menus sit between View and Tools.
    std::vector<WideString> Bar;
    for (TMenuItem* Item : FMain->MainMenu->TopItems())
        Bar.push_back(Item->Caption());
    EXPECT_EQ(Bar, (std::vector<WideString>{u"&File", u"&Edit", u"&View", u"Contact", u"&Group", u"&Lookup",
                                            u"&Tools", u"&Help"}));

    // The main window's list toggle shows while the window is active.
    auto* ListAction = dynamic_cast<TOrvAction*>(FMain->FindComponent(u"ViewContactListAction"));
    // The action's visibility, tick and hint are brought up to date here, so this is called before
    // the checks and again after the action has run.
    FMain->UpdateActions();
    EXPECT_TRUE(ListAction->Visible());
    EXPECT_TRUE(ListAction->Checked());
    EXPECT_EQ(ListAction->Hint(), u"Hide Contact List");
    ListAction->Execute();
    FMain->UpdateActions();
    EXPECT_FALSE(ContactListVisible());
    EXPECT_FALSE(ListAction->Checked());
    EXPECT_EQ(ListAction->Hint(), u"Show Contact List");
    // Brings the list back, since the steps below and the saved picture use it.
    ShowContactList();

    // Moving in the list moves the shown contact.
    FForm->ContactListBox->SetItemIndex(0);
    FForm->ContactListBoxClick(FForm->ContactListBox);
    EXPECT_EQ(Group()->GetQID(), 2);
    EXPECT_EQ(FForm->PositionLabel->Caption(), u"1 of 4");
    FForm->NextAction->Execute();
    EXPECT_EQ(Group()->GetQID(), 4);
    EXPECT_EQ(FForm->ContactListBox->ItemIndex(), 1);

    TBitmap Image;
    Image.SetHandle(WidgetSet().GrabWindow(FMain->Handle()));
    SaveTestArtifact(Image, "OrvContactsForm");

    // Closing the database destroys the window and clears ContactsForm, so FForm must not be used
    // again until it is set below.
    dynamic_cast<TOrvAction*>(FMain->FindComponent(u"FileCloseAction"))->Execute();
    EXPECT_EQ(ContactsForm, nullptr);
    {
        TOrvRegistryQV Registry;
        Registry.GotoKey(u"\\Software\\Orv\\OrvZel\\OrvContactsForm", true);
        EXPECT_TRUE(Registry.ValueExists(u"WindowPlacement")) << "the placement is kept when the window goes";
    }
    // The connection is pointed at the same file and opened directly, without the main window's
    // own open command, to show that connecting is enough.
    ZelData->ZelConnection->SetMdbFileName(FFileName);
    ZelData->ZelConnection->Open();
    Application()->ProcessMessages();
    EXPECT_NE(ContactsForm, nullptr) << "every connect reopens the window";
    // The reopened window is a new object, so FForm is set to it.
    FForm = static_cast<TOrvContactsForm*>(ContactsForm);
}

// The cases stand on both sides of each limit. With a pledge, up to 29 days behind is current, 30
// to 60 is behind and 61 is late; a pledge not yet received, or without a good-until date, shows
// no gifts yet. Without a pledge the last gift decides: 16 November 2023 is still recent, 15
// November, six months back to the day, is not.
TEST_F(OrvContactsFormTest, PartnerStatusFollowsThePledgeAndTheLastGift)
{
    // Today and the known-until gift date are 15 May 2024.
    const struct {
        Integer ID;
        const char16_t* Values; // MonthlyPledge, PledgeAmount, PledgeReceived, GoodUntil, LastGiftDate
        const char16_t* Status;
        // A TColor keeps red in its lowest byte, so 0x0000FF is red, 0x00FFFF yellow and 0xFFFF00
        // light blue.
        TColor Color;
    } Cases[] = {
        {11, u"50, 50, -1, #4/16/2024#, Null", u"Current", 0x00FF00},            // 29 days behind
        {12, u"50, 50, -1, #4/15/2024#, Null", u"Behind (30 days)", 0x00FFFF},   // 30
        {13, u"50, 50, -1, #3/16/2024#, Null", u"Behind (60 days)", 0x00FFFF},   // 60
        {14, u"50, 50, -1, #3/15/2024#, Null", u"Late (61 days)", 0x0000FF},     // 61
        {15, u"50, 50, -1, #6/15/2024#, Null", u"Current", 0x00FF00},            // paid ahead
        {16, u"50, 50, 0, #5/1/2024#, #5/1/2024#", u"No gifts yet", 0xFFFF00},   // not received
        {17, u"50, 50, -1, Null, Null", u"No gifts yet", 0xFFFF00},              // never paid up
        {18, u"0, 0, 0, Null, #11/15/2023#", u"No recent gifts", 0x808080},      // six months exactly
        {19, u"0, 0, 0, Null, #11/16/2023#", u"Recent gift", 0x800080},
        {20, u"0, 0, 0, Null, Null", u"No recent gifts", 0x808080},
    };
    // Every case gets the pledge frequency 1, so the differences in status come from the listed
    // values alone.
    for (const auto& Case : Cases)
        AddContact(Case.ID, u", FileAs, PledgeFrequency, MonthlyPledge, PledgeAmount, PledgeReceived, GoodUntil, "
                            u"LastGiftDate",
                   u", 'P" + IntToStr(Case.ID) + u"', 1, " + WideString(Case.Values));
    OpenInMainWindow();
    for (const auto& Case : Cases) {
        Group()->ForceID(Case.ID);
        EXPECT_EQ(FForm->PartnerStatusLabel->Caption(), Case.Status) << Case.ID;
        EXPECT_EQ(FForm->StatusShape->Brush()->Color(), Case.Color) << Case.ID;
        EXPECT_TRUE(FForm->StatusShape->Visible());
    }
    // Contacts 11 and 20 have the same frequency. The first pledges 50, the second 0, and an
    // amount of 0 shows as n/a instead of a rate.
    Group()->ForceID(11);
    EXPECT_EQ(FForm->FrequencyLabel->Caption(), u"$50.00 monthly");
    Group()->ForceID(20);
    EXPECT_EQ(FForm->FrequencyLabel->Caption(), u"n/a") << "the partner phase without a pledge";
}

TEST_F(OrvContactsFormTest, AverageAndAccountLabelsAndTheProGiftColumns)
{
    // Both averages end in a half. Rounding to the even number gives 12 and 14, where rounding up
    // would give 13 and 14.
    AddContact(5, u", FileAs, AveMonthlyGift, OrgAccountIDs", u", 'Five', 12.5, '00417'");
    AddContact(6, u", FileAs, AveMonthlyGift", u", 'Six', 13.5");
    AddGift(1, 5, u"3/1/2024", u"25", u"25");
    AddGift(2, 5, u"4/1/2024", u"12.5");
    OpenInMainWindow();
    // Filling the labels and the gift columns must not put the contact into edit mode, or the user
    // would be asked to save a change never made. The state is therefore checked again after the
    // moves.
    EXPECT_EQ(Group()->State(), dsBrowse);
    Group()->ForceID(5);
    EXPECT_EQ(Group()->State(), dsBrowse);
    EXPECT_EQ(FForm->AverageLabel->Caption(), u"Ave: $12/mo") << "halves go to the even number";
    EXPECT_EQ(FForm->AccountLabel->Caption(), u"00417");
    Group()->ForceID(6);
    EXPECT_EQ(FForm->AverageLabel->Caption(), u"Ave: $14/mo");
    EXPECT_EQ(FForm->AccountLabel->Caption(), u"No Org Account");
    // The shown contact has no account, so its label contains the abbreviation and has to change
    // at once, without a move to another contact.
    ZelData->ZelConnection->SetStrProp(skOrgAbbrev, u"");
    // No abbreviation: the placeholder is filled with nothing.
    EXPECT_EQ(FForm->AccountLabel->Caption(), u"No  Account");
    // Contact 1 has no stored average, and the label stays empty instead of showing an amount of
    // 0.
    Group()->ForceID(1);
    EXPECT_EQ(FForm->AverageLabel->Caption(), u"");

    // Without the Pro setting the panel is 220 wide and the extra columns are hidden. Setting it
    // widens the panel to 275 and shows columns 2 and 3; clearing it at the end of the test has to
    // undo this.
    EXPECT_EQ(FForm->GiftGridPanel->Width(), 220);
    EXPECT_FALSE(FForm->GiftGrid->Columns()->Items(2)->Visible());
    ZelData->ZelConnection->SetStrProp(skOrgAbbrev, u"KAL");
    ZelData->ZelConnection->SetBoolProp(skOrvZel_Pro, true);
    EXPECT_EQ(FForm->AccountLabel->Caption(), u"No KAL Account");
    EXPECT_EQ(FForm->AccountLabel->Hint(), u"View KAL Info");
    EXPECT_EQ(FForm->GiftGridPanel->Width(), 275);
    EXPECT_TRUE(FForm->GiftGrid->Columns()->Items(2)->Visible());
    EXPECT_TRUE(FForm->GiftGrid->Columns()->Items(3)->Visible());
    Group()->ForceID(5);
    EXPECT_EQ(Group()->State(), dsBrowse);
    EXPECT_EQ(ZelData->ContactGift->RecordCount(), 2);
    // The gift fields are as wide as the texts the contact's gifts show.
    EXPECT_EQ(ZelData->ContactGift->FieldByName(u"Amount")->DisplayWidth(), 6) << "$25.00";
    // Fitting the widths looks at the contact's gifts, and the table has to stand on the first of
    // them afterwards.
    EXPECT_TRUE(ZelData->ContactGift->Bof());
    // A click on a summary label in the header leads to the page holding the details, here the one
    // with the gifts.
    FForm->SummaryLabelClick(FForm->PartnerStatusLabel);
    EXPECT_EQ(FForm->ContactPages->ActivePage(), FForm->ZelSheet);
    Application()->ProcessMessages();
    EXPECT_EQ(Group()->State(), dsBrowse);
    EXPECT_EQ(ZelData->ContactGift->State(), dsBrowse);
    EXPECT_EQ(FForm->GiftGrid->RowCount(), 3) << "the title and both gifts, though the page was hidden";
    FMain->UpdateActions();
    FForm->UpdateActions();
    TBitmap Image;
    Image.SetHandle(WidgetSet().GrabWindow(FMain->Handle()));
    SaveTestArtifact(Image, "OrvContactsFormZelPage");
    ZelData->ZelConnection->SetBoolProp(skOrvZel_Pro, false);
    EXPECT_EQ(FForm->GiftGridPanel->Width(), 220);
    EXPECT_FALSE(FForm->GiftGrid->Columns()->Items(3)->Visible());
}

TEST_F(OrvContactsFormTest, AGroupInAnotherOrderIsListedUnsortedInThatOrder)
{
    OpenInMainWindow();
    // The filter leaves out Miller, and the cities run Atlanta, Chicago, Denver, which gives
    // Young, Adams, Baker. The list box must stop sorting for this, as by itself it would put
    // Adams first.
    Group()->CustomFilterContacts(u"By city", u"ContactID > 1", u"MailingCity", foReplace);
    EXPECT_FALSE(FForm->ContactListBox->Sorted());
    EXPECT_EQ(ListLines(), (std::vector<WideString>{u"Young, Cy", u"Adams, Bob", u"Baker, Di & Ed"}));
    EXPECT_EQ(FForm->ChildStatusBar->Panels()->Items(1)->Text(), u"Total : 3");
    EXPECT_EQ(FForm->ListCaptionPanel->Caption(), u"By city");

    // An ampersand in the group's name shows as one.
    FForm->LookupThisContactItemClick(nullptr);
    EXPECT_EQ(FForm->ListCaptionPanel->Caption(), Group()->GetNameInfo()->GetWideStringValue(niShortName));
    FForm->LookupMeItemClick(nullptr);
    EXPECT_EQ(Group()->GroupDescription(), u"Me");
    EXPECT_EQ(ListLines(), (std::vector<WideString>{u"Miller, Ann"}));
    FForm->LookupEveryoneItemClick(nullptr);
    EXPECT_TRUE(FForm->ContactListBox->Sorted());
    EXPECT_EQ(ListLines().size(), 4u);
    // A single ampersand in a caption marks an access key and is not drawn, so the panel needs it
    // doubled for one to be seen.
    Group()->CustomFilterContacts(u"Di & Ed", u"ContactID = 4", u"FileAs", foReplace);
    EXPECT_EQ(FForm->ListCaptionPanel->Caption(), u"Di && Ed");
}

TEST_F(OrvContactsFormTest, FavoritesAreAddedListedAndApplied)
{
    OpenInMainWindow();
    Group()->CustomFilterContacts(u"By city", u"ContactID > 2", u"MailingCity", foReplace);
    // An empty name confirmed with OK is an error and stores nothing, whereas a cancelled prompt
    // ends without one.
    FTyped = {u""};
    EXPECT_THROW(FForm->AddLookupToFavoritesItemClick(nullptr), EOrvGeneralError);
    EXPECT_EQ(ZelData->LookupFavorite->RecordCount(), 0);
    FTyped = {u"Far away"};
    FForm->AddLookupToFavoritesItemClick(nullptr);
    EXPECT_EQ(FPrompts.back(), u"Please enter a name for this lookup:");
    ASSERT_EQ(ZelData->LookupFavorite->RecordCount(), 1);
    // The favourite keeps the filter and the order as they were given to the group, so that both
    // can be applied again later.
    EXPECT_EQ(ZelData->LookupFavorite->GetQLookupFilter(), u"ContactID > 2");
    EXPECT_EQ(ZelData->LookupFavorite->GetQLookupOrder(), u"MailingCity");
    // Cancelling the name stores nothing.
    FForm->AddLookupToFavoritesItemClick(nullptr);
    // The name given before used up FTyped, so this second prompt was answered with Cancel and the
    // count stays at 1.
    EXPECT_EQ(ZelData->LookupFavorite->RecordCount(), 1);

    TMenuItem* Favorites = FForm->LookupFavoritesMenu;
    EXPECT_EQ(MenuCaptions(Favorites), (std::vector<WideString>{u"Add Current Lookup to Favorites",
                                                                u"Edit Lookup Favorites...", u"-", u"Far away"}));
    // Goes back to everyone first, so that applying the favourite has something to change.
    FForm->LookupEveryoneItemClick(nullptr);
    // Item 3 is the first favourite, after the two commands and the separator. Its filter leaves
    // contacts 3 and 4, and its order puts Atlanta before Denver, so the result shows that both
    // were stored.
    Favorites->Items(3)->Click();
    EXPECT_EQ(Group()->GroupDescription(), u"Far away");
    EXPECT_EQ(ListLines(), (std::vector<WideString>{u"Young, Cy", u"Baker, Di & Ed"}));

    EXPECT_TRUE(MenuItem(u"GroupSendToOutlookItem")->Enabled());
}

TEST_F(OrvContactsFormTest, DeletingTheGroupNeedsTheWordInCapitalsAndKeepsTheOwnContact)
{
    OpenInMainWindow();
    // The word is compared with its case, so this entry deletes nothing.
    FTyped = {u"delete"};
    FForm->GroupDeleteItemClick(nullptr);
    // Two prompts came up: the question with the number of contacts stands last but one, the
    // request for the word last.
    EXPECT_EQ(FPrompts.at(FPrompts.size() - 2), u"Are you sure you want to delete all 4 contacts in this group?");
    EXPECT_EQ(FPrompts.back(), u"To confirm, type DELETE in all caps:");
    EXPECT_EQ(Group()->RecordCount(), 4);

    FTyped = {u"DELETE"};
    // Three of the four contacts go. The user's own is refused with a message, which does not
    // bring the others back.
    FForm->GroupDeleteItemClick(nullptr);
    EXPECT_EQ(FPrompts.back(), u"You can't delete your own record.");
    Variant Left;
    // Counts in the table itself and not in the group, so contacts that had only been filtered out
    // of view would still be found.
    GetSqlResultDef(ZelData->ZelConnection, u"SELECT COUNT(*) FROM Contact", 0, Left);
    EXPECT_EQ(Left.AsInteger(), 1);
    EXPECT_EQ(ListLines(), (std::vector<WideString>{u"Miller, Ann"}));
    EXPECT_FALSE(Group()->DeleteWithoutAsking()) << "the confirmation is back on";
}

TEST_F(OrvContactsFormTest, ClosingAsksToSaveAPendingEdit)
{
    OpenInMainWindow();
    Group()->Edit();
    // The fixture's handler would answer Yes, so the test sets its own. Cancel has to keep the
    // window open; No lets it close and drops the edit, which is why the table is browsing at the
    // end.
    SetPromptHandler([this](const TPromptRequest& Request) -> TPromptAnswer {
        FPrompts.push_back(Request.Text);
        return IDCANCEL;
    });
    bool CanClose = true;
    FForm->FormCloseQuery(FForm, CanClose);
    EXPECT_FALSE(CanClose);
    EXPECT_EQ(FPrompts.back(), u"Would you like to save changes?");
    SetPromptHandler([](const TPromptRequest&) -> TPromptAnswer { return IDNO; });
    // The answer before left CanClose false, so it is set to true again in the call itself.
    FForm->FormCloseQuery(FForm, CanClose = true);
    EXPECT_TRUE(CanClose);
    EXPECT_EQ(Group()->State(), dsBrowse);
}

TEST_F(OrvContactsFormTest, NewContactOpensTheEditorOnTheGroup)
{
    OpenInMainWindow();
    EXPECT_EQ(MenuCaptions(MenuItem(u"ContactMenu")),
              (std::vector<WideString>{u"Send Email...", u"Call", u"&Schedule Task", u"Add Referrals...",
                                       u"Log History", u"Send Contact to Outlook", u"-",
                                       u"View Magnified Address Window", u"View Org Info", u"View Details", u"-",
                                       u"Cancel Changes", u"New Contact...", u"Delete Contact", u"Navigation"}));
    WideString Caption;
    // Execute below does not return until the editor is closed, so the closing must be queued
    // first. Caption is taken from inside the dialog because the editor is gone afterwards.
    QueueCall([&] {
        auto* Editor = FindOpenForm<TOrvEditContactForm>();
        ASSERT_NE(Editor, nullptr);
        Caption = Editor->Caption();
        Editor->SetModalResult(mrCancel);
    });
    dynamic_cast<TOrvAction*>(FForm->FindComponent(u"NewContactAction"))->Execute();
    EXPECT_EQ(Caption, u"New Contact");
    EXPECT_EQ(Group()->RecordCount(), 4) << "cancelled: nothing added";
}

// Maximised, the window's bars join the frame's, also while the frame is
// resized; restored, it has its designed size and its bars again.
TEST_F(OrvContactsFormTest, RestoredFromMaximisedTheWindowHasItsDesignedSizeAndItsBars)
{
    OpenInMainWindow();
    // The tool bar's parent tells where it is shown: on the main window's control bar while the
    // window is maximised, elsewhere once it is restored.
    const auto Docked = [&] { return FForm->ChildToolBar->Parent() == FMain->ControlBar; };
    ASSERT_EQ(WidgetSet().GetWindowState(FForm->Handle()), static_cast<int>(wsMaximized));
    EXPECT_TRUE(Docked());
    // The frame first gets smaller, then larger than before, and after each step the window must
    // still be maximised with both bars joined to the frame. The width names the step that failed.
    for (const TSize Frame : {TSize{1000, 700}, TSize{700, 500}, TSize{1300, 900}}) {
        FMain->SetBounds(FMain->Left(), FMain->Top(), Frame.cx, Frame.cy);
        Application()->ProcessMessages();
        EXPECT_EQ(WidgetSet().GetWindowState(FForm->Handle()), static_cast<int>(wsMaximized)) << Frame.cx;
        EXPECT_TRUE(Docked()) << Frame.cx;
        EXPECT_EQ(FForm->ChildStatusBar->Parent(), FMain->StatusBar) << Frame.cx;
    }
    TBitmap Image;
    Image.SetHandle(WidgetSet().GrabWindow(FMain->Handle()));
    SaveTestArtifact(Image, "OrvContactsForm-Maximised");

    // As the restore button of its frame does.
    WidgetSet().SetWindowState(FForm->Handle(), static_cast<int>(wsNormal));
    Application()->ProcessMessages();
    EXPECT_FALSE(Docked());
    EXPECT_EQ(FForm->ChildStatusBar->Parent(), FForm);
    // This is the designed client size. None of the three frame sizes applied while the window was
    // maximised may have changed it.
    EXPECT_EQ(FForm->ClientWidth(), 800);
    EXPECT_EQ(FForm->ClientHeight(), 520);
    EXPECT_GT(FForm->NamePlate->Width(), 250);
    Image.SetHandle(WidgetSet().GrabWindow(FMain->Handle()));
    SaveTestArtifact(Image, "OrvContactsForm-Restored");

    // Maximising once more shows that the bars join the frame again after having left it.
    WidgetSet().SetWindowState(FForm->Handle(), static_cast<int>(wsMaximized));
    Application()->ProcessMessages();
    EXPECT_TRUE(Docked());
}

// While the list has the focus, Prior and Next page through the list.
TEST_F(OrvContactsFormTest, PriorAndNextPageThroughTheListWhileItHasTheFocus)
{
    // Sixty more people make the list longer than a page. Their names, Z10 to Z69, sort after the
    // first four.
    for (Integer ID = 10; ID < 70; ++ID)
        AddContact(ID, u", FileAs", u", 'Z" + IntToStr(ID) + u"'");
    OpenInMainWindow();
    Group()->First();
    EXPECT_EQ(FForm->ContactListBox->ItemIndex(), 0);
    FForm->NextAction->Execute();
    EXPECT_EQ(FForm->ContactListBox->ItemIndex(), 1) << "a move of one contact without the focus";
    // The focus decides what Next does: one contact without it, a page of list lines with it.
    // Messages are handled before Focused is asserted.
    FForm->ContactListBox->SetFocus();
    Application()->ProcessMessages();
    ASSERT_TRUE(FForm->ContactListBox->Focused());
    FForm->NextAction->Execute();
    const int Paged = FForm->ContactListBox->ItemIndex();
    // The length of a page depends on the height of the list, so only a move clearly longer than
    // one line is demanded.
    EXPECT_GT(Paged, 5);
    // The line reached and the shown contact must be the same person, so the key stored with the
    // line is compared with the table's.
    EXPECT_EQ(ObjectAsIDForTest(FForm->ContactListBox->Items()->GetObject(Paged)), Group()->GetQID());
    FForm->PriorAction->Execute();
    EXPECT_EQ(FForm->ContactListBox->ItemIndex(), 1);
}

} // namespace

// The header shows the shown contact's name plate, whose phone dials and
// whose organisation link shows what the account label shows.
TEST_F(OrvContactsFormTest, TheNamePlateFollowsTheShownContactDialsAndAsksForTheOrganisationsRecords)
{
    // The last column marks the organisation's copy of the phone as different. It is set for
    // contact 5, whose plate then offers the link to the organisation's records, and not for
    // contact 6.
    const WideString Columns = u", FileAs, FullName, HomeAddressBlock, HomePhone, Email1, OrgPhoneOutOfSync";
    AddContact(5, Columns,
               u", 'Carter, Eve', 'Eve Carter', 'Eve Carter\r\n8 Elm Street\r\nBoston, MA  02108', '(617) 555 0100', "
               u"'eve@example.org', True");
    AddContact(6, Columns,
               u", 'Diaz, Flo', 'Flo Diaz', 'Flo Diaz\r\n3 Oak Road\r\nBoston, MA  02110', '(617) 555 0177', '', False");
    OpenInMainWindow();
    ASSERT_NE(FForm->NamePlate, nullptr);
    EXPECT_EQ(FForm->NamePlate->Parent(), FForm->NamePlatePanel);
    // The first link whose text begins with Start.
    const auto LinkIndex = [&](const WideString& Start) {
        const auto& Links = FForm->NamePlate->Links();
        for (std::size_t I = 0; I < Links.size(); ++I)
            if (Links[I].Link.compare(0, Start.size(), Start) == 0)
                return static_cast<int>(I);
        // No link begins with the text. A click needs a real index, so the tests assert that the
        // result is not negative before they use it.
        return -1;
    };

    ASSERT_TRUE(Group()->GotoID(5));
    EXPECT_EQ(FForm->NamePlate->Text(),
              u"Eve Carter\r\n8 Elm Street\r\nBoston, MA  02108\r\nHome: (617) 555 0100\r\neve@example.org");
    TBitmap Image;
    Image.SetHandle(WidgetSet().GrabWindow(FMain->Handle()));
    SaveTestArtifact(Image, "OrvContactsForm-NamePlate");
    // The organisation's copy of the phone differs: its line opens the
    // organisation's records.
    ASSERT_GE(LinkIndex(u"view:org"), 0);
    ClickLink(*FForm->NamePlate, LinkIndex(u"view:org"));
    EXPECT_TRUE(ToolWindowIsVisible(FForm->OrgInfoWindow));

    // Receives what would otherwise be handed to the desktop's dialling program, so it must exist
    // before the phone link is clicked.
    TStandInOpener Desktop;
    Desktop.SetDefaultProgram("dialer.desktop");
    // Diaz follows Carter by FileAs, so this moves from contact 5 to contact 6.
    FForm->NextAction->Execute();
    // Contact 6 has an empty address for mail, and the plate ends with the phone instead of an
    // empty line.
    EXPECT_EQ(FForm->NamePlate->Text(), u"Flo Diaz\r\n3 Oak Road\r\nBoston, MA  02110\r\nHome: (617) 555 0177");
    ASSERT_GE(LinkIndex(u"phone:"), 0);
    // The call is logged as a call once it is placed.
    QueueCall([] {
        auto* Log = FindOpenForm<TOrvHistoryForm>();
        ASSERT_NE(Log, nullptr);
        EXPECT_EQ(Log->TaskTypeCombo->Text(), u"Call");
        Log->CancelBtn->Click();
    });
    ClickLink(*FForm->NamePlate, LinkIndex(u"phone:"));
    // Looks for a part of the number only, leaving open how the rest is written in the dialling
    // request.
    EXPECT_NE(Desktop.Next().find("555"), std::string::npos);
}

// The Address page, out of sight while the user moves on the Zel page, shows
// the contact reached once it comes back into sight.
TEST_F(OrvContactsFormTest, TheAddressPageShownAfterMovesShowsTheCurrentContact)
{
    const WideString Columns = u", FileAs, HomeAddressBlock, Email1";
    AddContact(5, Columns, u", 'Carter, Eve', 'Eve Carter\r\n8 Elm Street\r\nBoston, MA  02108', 'eve@example.org'");
    AddContact(6, Columns, u", 'Diaz, Flo', 'Flo Diaz\r\n3 Oak Road\r\nBoston, MA  02110', 'flo@example.org'");
    OpenInMainWindow();
    // The display is the panel's first child. An empty panel, or a first child of another type,
    // gives null, which the assertions below turn into a clear failure.
    const auto Display = [&](const WideString& PanelName) {
        auto* Panel = static_cast<TWinControl*>(FForm->FindComponent(PanelName));
        return Panel->ControlCount() > 0 ? dynamic_cast<TOrvTableRichEditControl*>(Panel->Controls(0)) : nullptr;
    };
    TOrvTableRichEditControl* Home = Display(u"HomeAddressPanel");
    TOrvTableRichEditControl* Internet = Display(u"InternetPanel");
    ASSERT_NE(Home, nullptr);
    ASSERT_NE(Internet, nullptr);
    ASSERT_TRUE(Group()->GotoID(5));
    EXPECT_NE(Home->Text().find(u"8 Elm Street"), WideString::npos);

    // Hides the Address page and with it both displays, so the moves that follow happen while they
    // are out of sight.
    FForm->ContactPages->SetActivePage(FForm->ZelSheet);
    // The order is Carter, Diaz, Miller. Two steps forward and one back end on Diaz after passing
    // a contact without an address, so neither the text of the first nor the blank of the last may
    // be left on the page.
    FForm->NextAction->Execute(); // Diaz
    FForm->NextAction->Execute(); // Miller, without an address
    FForm->PriorAction->Execute();
    ASSERT_EQ(Group()->GetQID(), 6);
    FForm->ContactPages->SetActivePage(FForm->AddressSheet);
    EXPECT_NE(Home->Text().find(u"3 Oak Road"), WideString::npos) << Utf16ToUtf8(Home->Text());
    // The new address being there is not enough; the one shown before the page was hidden must
    // also be gone.
    EXPECT_EQ(Home->Text().find(u"8 Elm Street"), WideString::npos);
    EXPECT_NE(Internet->Text().find(u"flo@example.org"), WideString::npos) << Utf16ToUtf8(Internet->Text());
    // In sight, a move writes the page at once.
    FForm->PriorAction->Execute();
    EXPECT_NE(Home->Text().find(u"8 Elm Street"), WideString::npos);
}

// The contact editor opens from the plate's Edit... button, its name and a
// double click on it.
TEST_F(OrvContactsFormTest, TheNamePlateOpensTheContactEditorFromItsButtonItsNameAndADoubleClick)
{
    AddContact(5, u", FileAs, FullName, HomeAddressBlock",
               u", 'Carter, Eve', 'Eve Carter', 'Eve Carter\r\n8 Elm Street\r\nBoston, MA  02108'");
    OpenInMainWindow();
    ASSERT_TRUE(Group()->GotoID(5));
    int Opened = 0;
    // Queues one closing for the next opening. Opened goes up only if an editor is found, so an
    // action that opens none shows as a wrong count and does not crash the test.
    const auto CloseTheEditorOnceItShows = [&] {
        QueueCall([&] {
            if (auto* Editor = FindOpenForm<TOrvEditContactForm>()) {
                ++Opened;
                Editor->SetModalResult(mrCancel);
            }
        });
    };

    // The button appears for the control that has the focus, so the plate is focused before the
    // button is looked at.
    FForm->NamePlate->SetFocus();
    Application()->ProcessMessages();
    // The button is reached through the class and not through this plate, so its parent is checked
    // below to see that it stands beside this one.
    TOrvSpeedButton* Button = TOrvTableRichEditControl::EditButton();
    ASSERT_NE(Button, nullptr);
    ASSERT_TRUE(Button->Visible());
    EXPECT_EQ(Button->Parent(), FForm->NamePlatePanel);
    // It follows the plate when the window is resized.
    FMain->SetBounds(FMain->Left(), FMain->Top(), FMain->Width() + 120, FMain->Height());
    Application()->ProcessMessages();
    // The button begins where the plate ends, at the new width as well.
    EXPECT_EQ(Button->Left(), FForm->NamePlate->Left() + FForm->NamePlate->Width());
    // A press on the button gives the focus to the panel it is painted on;
    // the button stays there for the click.
    FForm->NamePlatePanel->SetFocus();
    Application()->ProcessMessages();
    ASSERT_TRUE(Button->Visible());
    CloseTheEditorOnceItShows();
    // A mouse message carries x in the low and y in the high half of its LPARAM. The point is the
    // middle of the button in the panel's coordinates, because the messages go to the panel: the
    // button is painted on it and has no window of its own.
    const LPARAM OnButton = static_cast<LPARAM>((Button->Left() + Button->Width() / 2) |
                                                ((Button->Top() + Button->Height() / 2) << 16));
    SendMessageW(FForm->NamePlatePanel->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, OnButton);
    SendMessageW(FForm->NamePlatePanel->Handle(), WM_LBUTTONUP, 0, OnButton);
    EXPECT_EQ(Opened, 1) << "the Edit... button";

    const auto& Links = FForm->NamePlate->Links();
    // The name is found by its link target, so the test does not depend on how many links the
    // plate has or on their order.
    const auto Name = std::find_if(Links.begin(), Links.end(), [](const TLinkPos& L) { return L.Link == u"edit:name"; });
    ASSERT_NE(Name, Links.end());
    CloseTheEditorOnceItShows();
    ClickLink(*FForm->NamePlate, static_cast<int>(Name - Links.begin()));
    EXPECT_EQ(Opened, 2) << "the name";

    CloseTheEditorOnceItShows();
    // Four characters past the end of the name lie in the line below it, so the double click does
    // not hit the name's link and tests a way of its own.
    const LPARAM OnText = PointOfTextPosition(*FForm->NamePlate, Name->Start + Name->Length + 4);
    SendMessageW(FForm->NamePlate->Handle(), WM_MOUSEMOVE, 0, OnText);
    SendMessageW(FForm->NamePlate->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, OnText);
    SendMessageW(FForm->NamePlate->Handle(), WM_LBUTTONUP, 0, OnText);
    EXPECT_EQ(Opened, 3) << "a double click";
}

TEST_F(OrvContactsFormTest, TheTaskTypeMenusPlanAndLogForTheShownContact)
{
    OpenInMainWindow();
    Group()->First();
    // Remembered so that the planned task can be looked for under the contact that was shown when
    // the item was chosen.
    const Integer Shown = Group()->GetQID();
    // One item per task type, the key as the item's tag.
    ASSERT_EQ(FForm->ScheduleTaskMenu->Count(), FForm->LogHistoryMenu->Count());
    TMenuItem* Call = nullptr;
    // The item is found by its key, 20, because its place depends on the order of the task types.
    // The caption is checked afterwards.
    for (int I = 0; I < FForm->ScheduleTaskMenu->Count(); ++I)
        if (FForm->ScheduleTaskMenu->Items(I)->Tag() == 20)
            Call = FForm->ScheduleTaskMenu->Items(I);
    ASSERT_NE(Call, nullptr);
    EXPECT_EQ(Call->Caption(), u"Call");

    // The task editor opens inside Click below. Its OK button stores the task, which the query
    // then counts.
    QueueCall([] {
        auto* Editor = FindOpenForm<TOrvTaskForm>();
        ASSERT_NE(Editor, nullptr);
        EXPECT_EQ(Editor->TaskTypeCombo->Text(), u"Call");
        Editor->OKBtn->Click();
    });
    Call->Click();
    Variant Planned;
    GetSqlResultDef(ZelData->ZelConnection, u"SELECT COUNT(*) FROM Task WHERE TaskTypeID = 20 AND ContactID = " +
                    IntToStr(Shown), Variant(0), Planned);
    EXPECT_EQ(Planned.AsInteger(), 1);

    // The sender must be an item of the menu; the window itself is refused with an internal error
    // instead of being logged under some task type.
    EXPECT_THROW(FForm->LogHistoryItemClick(FForm), EOrvInternalError);
}

TEST_F(OrvContactsFormTest, TheZelPageChartFollowsItsControls)
{
    // Six gifts in six different months, each 25 more than the one before: 25 for the first, 150
    // for the last.
    const char16_t* const Days[] = {u"6/10/2023", u"9/1/2023", u"12/24/2023", u"2/2/2024", u"4/15/2024", u"5/1/2024"};
    for (int I = 0; I < 6; ++I)
        AddGift(I + 1, 1, Days[I], IntToStr(25 * (I + 1)));
    OpenInMainWindow();
    TOrvContactGiftChart* Chart = FForm->GiftChart;
    EXPECT_EQ(Chart->ContactTable(), ZelData->DisplayContact);
    ASSERT_EQ(Group()->GetQID(), 1);
    ASSERT_EQ(Chart->BarSeries()->Count(), 13);
    // The last bar is the month of 5/1/2024 and holds that one gift of 25 * 6 = 150.
    EXPECT_EQ(Chart->BarSeries()->Points.back().Value, 150);
    FMain->SetBounds(0, 0, 1100, 800);
    FForm->SetWindowState(wsMaximized);
    FForm->ContactPages->SetActivePage(FForm->ZelSheet);
    ShowAndSaveTestArtifact(*FMain, "contacts_zel_page_chart");
    EXPECT_TRUE(FForm->VerseLabel->Visible());
    FForm->ChartPanel->SetWidth(200); // too narrow for the verse
    // The resize handler compares the width with the room the verse needs; it is called directly
    // after the change of width.
    FForm->ChartPanelResize(FForm->ChartPanel);
    EXPECT_FALSE(FForm->VerseLabel->Visible());

    EXPECT_EQ(Chart->NumberBlocks(), 13);
    EXPECT_EQ(Chart->BlockSize(), 1);
    EXPECT_FALSE(Chart->GroupMode());
    EXPECT_EQ(FForm->ChartBlockSizeCombo->Text(), u"month(s)");

    FForm->ChartBlocksEdit->SetText(u"8");
    // Typing the number is enough to change the chart. The combo box and the mode button below
    // have their handlers called.
    EXPECT_EQ(Chart->NumberBlocks(), 8);
    FForm->ChartBlocksEdit->SetText(u"600"); // beyond the spin box: not taken
    EXPECT_EQ(Chart->NumberBlocks(), 8);
    // "year(s)" makes blocks of twelve months and keeps their number.
    FForm->ChartBlockSizeCombo->SetItemIndex(2);
    FForm->ChartBlockSizeComboChange(FForm->ChartBlockSizeCombo);
    EXPECT_EQ(Chart->BlockSize(), 12);
    EXPECT_EQ(Chart->NumberBlocks(), 8);
    FForm->ChartGroupRadio->SetChecked(true);
    // Switches the chart from the shown contact to the group, the opposite of the mode it was
    // found in above.
    FForm->ChartModeClick(FForm->ChartGroupRadio);
    EXPECT_TRUE(Chart->GroupMode());
}

// ---- pictures, notes, next ask and referrals ----

namespace {

// The length is passed along, so zero bytes within the picture do not cut the string short.
AnsiString BytesOf(const std::vector<Byte>& Data) { return AnsiString(reinterpret_cast<const char*>(Data.data()), Data.size()); }

// Makes a picture of one plain colour, which PixelsNear can find again after the picture has been
// scaled. The canvas is flushed before saving, so that the fill is in the bitmap when its bytes
// are taken.
AnsiString PngOf(int Width, int Height, TColor Colour)
{
    TBitmap Image(Width, Height);
    Image.Canvas()->Brush()->SetColor(Colour);
    Image.Canvas()->FillRect({0, 0, Width, Height});
    Image.FlushCanvas();
    return BytesOf(Image.SaveToData());
}

// The smallest rectangle holding every pixel of Image near Colour.
TRect PixelsNear(const TBitmap& Image, TColor Colour)
{
    // Starts turned inside out, with left and top at the far edges and right and bottom at 0. If
    // no pixel matches it stays so, and callers take a Right of 0 as not found.
    TRect Found{Image.Width(), Image.Height(), 0, 0};
    for (int Y = 0; Y < Image.Height(); ++Y)
        for (int X = 0; X < Image.Width(); ++X) {
            const TColor P = Image.Pixel(X, Y);
            // Red, green and blue are compared one by one, each with a tolerance below 0x20, so
            // slight changes from scaling or from the screen still count as the colour.
            if (std::abs((P & 0xFF) - (Colour & 0xFF)) < 0x20 && std::abs(((P >> 8) & 0xFF) - ((Colour >> 8) & 0xFF)) < 0x20 &&
                std::abs(((P >> 16) & 0xFF) - ((Colour >> 16) & 0xFF)) < 0x20) {
                Found.Left = std::min(Found.Left, X);
                Found.Top = std::min(Found.Top, Y);
                // Right and Bottom lie one past the last pixel, so a single match at 5, 7 gives
                // the rectangle 5, 7, 6, 8.
                Found.Right = std::max(Found.Right, X + 1);
                Found.Bottom = std::max(Found.Bottom, Y + 1);
            }
        }
    return Found;
}

// Paints Picture into Image, sized to it.
void PaintInto(TDBJPEGImage& Picture, TBitmap& Image)
{
    Image.SetSize(Picture.Width(), Picture.Height());
    Picture.PaintTo(Image.Canvas());
    Image.FlushCanvas();
}

} // namespace

TEST(DBJPEGImageTest, FitsAPictureIntoItsFrameKeepingItsShape)
{
    // In the first case the margins of 2 leave 133 by 50. A picture twice as wide as high becomes
    // 100 by 50, and half of the 33 pixels left over, 16, plus the margin puts its left edge at
    // 18. In the second, 50 by 100 grows to 100 by 200, and the 100 pixels left over put its top
    // at 50.
    const struct {
        int ClientWidth, ClientHeight, Border, PictureWidth, PictureHeight;
        TRect Expected;
    } Cases[] = {
        {137, 54, 2, 400, 200, {18, 2, 118, 52}}, // wider frame than picture: the height fills
        {100, 300, 0, 50, 100, {0, 50, 100, 250}}, // taller frame: the width fills
        {4, 4, 2, 10, 10, {2, 2, 2, 2}},           // nothing left inside the margins
        {3, 3, 2, 10, 10, {1, 1, 1, 1}},           // margins wider than the frame: nothing, not a negative size
    };
    for (const auto& Case : Cases) {
        const TRect Got = FitPictureToFrame(Case.ClientWidth, Case.ClientHeight, Case.Border, Case.PictureWidth,
                                            Case.PictureHeight);
        EXPECT_EQ(Got, Case.Expected) << Case.ClientWidth << "x" << Case.ClientHeight;
    }
    EXPECT_NE(dynamic_cast<TJPEGImage*>(NewGraphicForFormat(u"JPG").get()), nullptr) << "any case";
    EXPECT_NE(dynamic_cast<TBitmapImage*>(NewGraphicForFormat(u"png").get()), nullptr);
    // An unknown format and an empty one give null instead of an error, so a caller has to check
    // the result.
    EXPECT_EQ(NewGraphicForFormat(u"wmf"), nullptr);
    EXPECT_EQ(NewGraphicForFormat(u""), nullptr);
}

// Adds rows through the picture table the window itself shows, so the header control takes part in
// the tests beside the separate control from MakePicture.
class OrvContactsFormPictureTest : public OrvContactsFormTest {
protected:
    // Needs the open window, as the row is added to the shown contact's pictures through its own
    // table. The new row stays the current one. Format is stored as given, even where it does not
    // fit the bytes.
    void AddPicture(const AnsiString& Bytes, const WideString& Format)
    {
        TOrvPictureTable* Pictures = ZelData->ContactPicture;
        Pictures->Append();
        Pictures->SetQCaption(u"Portrait");
        Pictures->SetQFormat(Format);
        static_cast<TBlobField*>(Pictures->FieldByName(u"Img"))->SetAsAnsiString(Bytes);
        Pictures->Post();
    }

    // A picture control of the given size over the shown contact's pictures.
    std::unique_ptr<TDBJPEGImage> MakePicture(int Width, int Height)
    {
        // The control has no owner, so the returned pointer alone decides when it is freed.
        auto Picture = std::make_unique<TDBJPEGImage>(nullptr);
        Picture->SetBounds(0, 0, Width, Height);
        Picture->SetBorderSingle(false);
        Picture->SetColor(clWhite);
        Picture->SetDataField(u"Img");
        // The data source comes last, when size, colour and field are set, so the first row it
        // shows already meets the final settings.
        Picture->SetDataSource(ZelData->Picture_DS);
        return Picture;
    }
};

TEST_F(OrvContactsFormPictureTest, ShowsTheLabelThenTheRowsPictureFittedIntoItsFrame)
{
    OpenInMainWindow();
    AddPicture(PngOf(400, 200, clRed), u"png");
    auto Picture = MakePicture(137, 54);
    Picture->SetAutoDisplay(false);
    Picture->SetFitToFrame(true);
    Picture->SetFitToFrameBorderSize(2);
    // MakePicture attached the source before AutoDisplay was switched off. Taking it away and
    // setting it again makes the control start over without loading.
    Picture->SetDataSource(nullptr);
    Picture->SetDataSource(ZelData->Picture_DS);

    // Not loaded yet: the field's label in parentheses, no picture.
    EXPECT_FALSE(Picture->PictureLoaded());
    TBitmap Label;
    PaintInto(*Picture, Label);
    EXPECT_GT(CountNonBackgroundPixels(Label), 0) << "the label is drawn";
    // A Right of 0 means that no red pixel was found, so the picture has not been drawn beside the
    // label.
    EXPECT_EQ(PixelsNear(Label, clRed).Right, 0);

    Picture->LoadPicture();
    EXPECT_TRUE(Picture->PictureLoaded());
    // The hint gives the size in whole kilobytes, hence 0 for so small a picture.
    EXPECT_EQ(Picture->PictureHint(), u"(png - 0 Kb) Portrait");
    TBitmap Fitted;
    PaintInto(*Picture, Fitted);
    // The same numbers as the first case of the fitting test: 400 by 200 in a frame of 137 by 54
    // with margins of 2.
    EXPECT_EQ(PixelsNear(Fitted, clRed), (TRect{18, 2, 118, 52}));
    SaveTestArtifact(Fitted, "DBJPEGImage_fitted");

    // The header shows the same row.
    EXPECT_TRUE(FForm->HeaderPicture->PictureLoaded());
    EXPECT_EQ(FForm->HeaderPicture->Picture()->Width(), 400);
}

TEST_F(OrvContactsFormPictureTest, DecodesJpegAnyCaseAndDrawsAPlaceholderForABrokenOneReportingItOnce)
{
    OpenInMainWindow();
    TOrvMemoryStream Orange;
    // The path is relative, so the test depends on the directory it is started in.
    Orange.LoadFromFile(u"../testdata/pictures/orange-5x3.jpg");
    AddPicture(AnsiString(reinterpret_cast<const char*>(Orange.Memory()), static_cast<std::size_t>(Orange.Size())), u"JPG");
    // The format was stored in capitals, and a JPEG graphic must be chosen all the same.
    auto* Jpeg = dynamic_cast<TJPEGImage*>(FForm->HeaderPicture->Picture()->Graphic());
    ASSERT_NE(Jpeg, nullptr);
    EXPECT_EQ(Jpeg->Width(), 5);
    EXPECT_FALSE(FForm->HeaderPicture->PictureBroken());

    // Cleared so that the single message counted below belongs to the broken picture.
    FPrompts.clear();
    // The two bytes are how a JPEG begins, while the rest is plain text, so the format is accepted
    // and the decoding fails.
    AddPicture("\xFF\xD8 this is no picture", u"jpg");
    EXPECT_TRUE(FForm->HeaderPicture->PictureBroken());
    EXPECT_EQ(FPrompts.size(), 1u) << "told when the row is shown";
    for (int I = 0; I < 3; ++I) {
        FForm->HeaderPicture->Repaint();
        Application()->ProcessMessages();
    }
    auto Picture = MakePicture(137, 54);
    EXPECT_TRUE(Picture->PictureBroken());
    // Cleared once more, because showing the row in the second control may itself have reported
    // the broken picture. What follows only paints.
    FPrompts.clear();
    TBitmap Placeholder;
    PaintInto(*Picture, Placeholder);
    PaintInto(*Picture, Placeholder);
    EXPECT_TRUE(FPrompts.empty()) << "painting reports nothing";
    EXPECT_GT(CountPixelsNear(Placeholder, clGray, 0x10), 20) << "the crossed frame";
    SaveTestArtifact(Placeholder, "DBJPEGImage_broken");
}

TEST_F(OrvContactsFormPictureTest, APastedPictureIsStoredAsPngAndDeletingAsksFirst)
{
    OpenInMainWindow();
    // The stored format says bmp although the bytes are a PNG, so finding png after the paste
    // shows that the column was written anew.
    AddPicture(PngOf(8, 8, clBlue), u"bmp");
    TBitmap Pasted(30, 20);
    Pasted.Canvas()->Brush()->SetColor(clLime);
    Pasted.Canvas()->FillRect({0, 0, 30, 20});
    Clipboard()->SetAsBitmap(Pasted);
    ASSERT_TRUE(Clipboard()->HasFormat(CF_BITMAP));

    // Pasting changes the row and leaves it in edit mode; nothing is stored until Post.
    FForm->HeaderPicture->PasteFromClipboard();
    TOrvPictureTable* Pictures = ZelData->ContactPicture;
    ASSERT_TRUE(Pictures->InEditMode());
    Pictures->Post();
    EXPECT_EQ(Pictures->FieldByName(u"Format")->AsString(), u"png") << "the format follows the bytes";
    const AnsiString Stored = static_cast<TBlobField*>(Pictures->FieldByName(u"Img"))->GetAsAnsiString();
    // A PNG begins with one byte that is no letter, followed by the letters PNG, so the comparison
    // starts at position 1.
    EXPECT_EQ(Stored.substr(1, 3), "PNG");
    EXPECT_EQ(FForm->HeaderPicture->Picture()->Width(), 30);

    // Cut leaves the row without bytes, and the picture on the clipboard.
    FForm->HeaderPicture->CutToClipboard();
    // Cutting, like pasting, is an edit that has to be posted before it is stored.
    Pictures->Post();
    EXPECT_TRUE(static_cast<TBlobField*>(Pictures->FieldByName(u"Img"))->GetAsAnsiString().empty());
    TBitmap Cut;
    ASSERT_TRUE(Clipboard()->GetAsBitmap(Cut));
    EXPECT_EQ(Cut.Width(), 30);

    // "No" keeps the picture row; "Yes" deletes it.
    const int Rows = Pictures->RecordCount();
    // The fixture's handler would answer Yes, so No is tried first, with the question recorded,
    // and Yes after it.
    SetPromptHandler([this](const TPromptRequest& Request) -> TPromptAnswer {
        FPrompts.push_back(Request.Text);
        return IDNO;
    });
    FPrompts.clear();
    FForm->DeletePictureItemClick(FForm);
    ASSERT_EQ(FPrompts, (std::vector<WideString>{u"Are you sure you want to delete this picture?"}));
    EXPECT_EQ(Pictures->RecordCount(), Rows);
    SetPromptHandler([](const TPromptRequest&) -> TPromptAnswer { return IDYES; });
    FForm->DeletePictureItemClick(FForm);
    EXPECT_EQ(Pictures->RecordCount(), Rows - 1);
}

// The shown contact is posted through the table's rules, as the user's edits are.
class OrvContactsFormPostingTest : public OrvContactsFormTest {
protected:
    // Asks the base class for the shipped countries and gives contact 1 the short name that the
    // referrals dialog shows. Both are done before the window opens.
    OrvContactsFormPostingTest() : OrvContactsFormTest(true)
    {
        FConnection->Close();
        ExecuteRaw(u"UPDATE Contact SET ShortName = 'Ann Miller' WHERE ContactID = 1");
    }
};

TEST_F(OrvContactsFormPictureTest, ThePhotosPageShowsThreePicturesAndAClickChoosesOne)
{
    OpenInMainWindow();
    // One plain colour for each picture, so each can be found by its colour in the grabbed image
    // of the strip.
    const TColor Colours[] = {clRed, clLime, clBlue};
    for (const TColor Colour : Colours)
        AddPicture(PngOf(40, 30, Colour), u"png");
    FForm->ContactPages->SetActivePage(dynamic_cast<TOrvTabSheet*>(FForm->FindComponent(u"PhotosSheet")));
    Application()->ProcessMessages();
    TDBPictureStrip* Strip = FForm->PhotoStrip;
    ASSERT_EQ(Strip->RowsShown(), 3);

    // Every row shows in its own panel; the real picture stands in the current one.
    Strip->Repaint();
    TBitmap Image;
    Image.SetHandle(WidgetSet().GrabWindow(Strip->Handle()));
    SaveTestArtifact(Image, "OrvContactsForm_photos");
    for (int Index = 0; Index < 3; ++Index) {
        const TRect Panel = Strip->PanelRect(Index);
        // Each colour has to lie between the edges of its own panel. Right being greater than Left
        // also proves that the colour was found, since a miss leaves Right at 0.
        const TRect Found = PixelsNear(Image, Colours[Index]);
        EXPECT_GE(Found.Left, Panel.Left) << Index;
        EXPECT_LE(Found.Right, Panel.Right) << Index;
        EXPECT_GT(Found.Right, Found.Left) << Index;
    }
    EXPECT_EQ(Strip->Picture()->Left(), Strip->PanelRect(2).Left) << "the last added is the current row";

    // Press and release ten pixels inside the first panel make up the click. The picture control
    // then moves into that panel, takes the focus and shows the red picture added first.
    const TRect First = Strip->PanelRect(0);
    Strip->Perform(WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam(First.Left + 10, First.Top + 10));
    Strip->Perform(WM_LBUTTONUP, 0, PointToLParam(First.Left + 10, First.Top + 10));
    EXPECT_EQ(Strip->Picture()->Left(), First.Left);
    EXPECT_EQ(FForm->ActiveControl(), Strip->Picture()) << "its keys work on the chosen picture";
    TBitmap Current;
    // Painted by itself, since its position alone would not show whether the table had moved to
    // the chosen row.
    PaintInto(*Strip->Picture(), Current);
    EXPECT_GT(PixelsNear(Current, clRed).Right, 0) << "the first picture became the current one";
}

TEST_F(OrvContactsFormPostingTest, TheHeaderMemoShowsTheNotesAndFollowsItsPanelsWidth)
{
    // Written as plain text by SQL before the opening, as notes are that were never formatted.
    ExecuteRaw(u"UPDATE Contact SET Notes = 'Hello world' WHERE ContactID = 1");
    OpenInMainWindow();
    ASSERT_EQ(Group()->GetQID(), 1);
    EXPECT_EQ(FForm->NotesMemo->Text(), u"Hello world");
    // The next contact by FileAs is Young, who has no notes, so a memo that did not follow would
    // still show the old text.
    Group()->Next();
    EXPECT_NE(FForm->NotesMemo->Text(), u"Hello world") << "the memo follows the current contact";

    // Wider windows give the notes the room; the name plate keeps its own.
    FForm->SetWindowState(wsNormal);
    // Read once before the widths change, since the memo is expected to keep its left edge and to
    // grow to the right.
    const int Left = FForm->NotesMemo->Left();
    for (int Width : {800, 1100, 1500}) {
        FForm->SetWidth(Width);
        Application()->ProcessMessages();
        const int PanelWidth = FForm->NamePlatePanel->Width();
        // The memo ends 3 pixels before the panel does. With Left at 300 and a panel of 700, say,
        // it is 397 wide; a panel too narrow for it gives 0 and not a negative width.
        EXPECT_EQ(FForm->NotesMemo->Width(), std::max(0, PanelWidth - Left - 3)) << Width;
        EXPECT_LE(FForm->NamePlate->Left() + FForm->NamePlate->Width(), Left) << Width;
    }
    EXPECT_GT(FForm->NotesMemo->Width(), 400);
}

TEST_F(OrvContactsFormPostingTest, BoldInTheNotesEditsTheContactAndIsSavedAsRichText)
{
    ExecuteRaw(u"UPDATE Contact SET Notes = 'Hello world' WHERE ContactID = 1");
    OpenInMainWindow();
    ASSERT_EQ(Group()->GetQID(), 1);
    FForm->ContactPages->SetActivePage(dynamic_cast<TOrvTabSheet*>(FForm->FindComponent(u"NotesSheet")));
    Application()->ProcessMessages();
    TDBFixedFontRichEdit* Notes = FForm->NotesEdit;
    // The buttons of the format panel work on the notes editor, so the test uses the panel's
    // controls and reads the effect from the editor and the contact.
    TRTFEditPanelFrame* Panel = FForm->NotesFormatPanel->Frame();
    ASSERT_EQ(Notes->Text(), u"Hello world");

    // A size that is none puts the selection's own size back and edits nothing.
    Panel->FontSize->SetText(u"0");
    Panel->FontSizeExit(Panel->FontSize);
    EXPECT_EQ(Panel->FontSize->Text(), IntToStr(TTextAttributes(Notes).Size()));
    EXPECT_FALSE(Group()->InEditMode());

    // The first five characters are the word Hello, which makes the formatted part end inside the
    // text.
    Notes->SetSelStart(0);
    Notes->SetSelLength(5);
    // The button is put down before its handler runs, since the test's click does not change its
    // state as a real one would.
    Panel->BoldButton->SetDown(true);
    Panel->BoldButtonClick(Panel->BoldButton);
    EXPECT_TRUE(Group()->InEditMode()) << "formatting edits the contact";
    EXPECT_EQ(Notes->SelLength(), 5) << "the selection stays";
    Panel->CenterAlign->SetDown(true);
    // Alignment belongs to the paragraph, so the whole line is centred although only one word is
    // selected.
    Panel->AlignButtonClick(Panel->CenterAlign);
    {
        TBitmap Image;
        Image.SetHandle(WidgetSet().GrabWindow(FForm->Handle()));
        SaveTestArtifact(Image, "OrvContactsForm_notes");
    }
    Group()->Post();

    // The notes were plain before. Once formatted they are stored as rich text, which begins with
    // this mark.
    const WideString Stored = Group()->GetWideStringValue(ctNotes);
    EXPECT_EQ(Stored.substr(0, 5), u"{\\rtf");
    const TRichDocument Saved = ReadRichDocument(Stored);
    ASSERT_EQ(Saved.Paragraphs.size(), 1u);
    // Bold on one word splits the paragraph into at least two runs; the second one is read below,
    // so their number is asserted first.
    ASSERT_GE(Saved.Paragraphs[0].Runs.size(), 2u);
    EXPECT_EQ(Saved.Paragraphs[0].Runs[0].Text, u"Hello");
    EXPECT_TRUE(Saved.Paragraphs[0].Runs[0].Format.Bold);
    EXPECT_FALSE(Saved.Paragraphs[0].Runs[1].Format.Bold);
    EXPECT_EQ(Saved.Paragraphs[0].Format.Alignment, TRichAlignment::Center);

    // Shown again from the database: still bold.
    Group()->Next();
    // Leaving the contact and coming back makes the editor load the stored notes instead of
    // keeping what was just formatted.
    Group()->Prior();
    ASSERT_EQ(Group()->GetQID(), 1);
    EXPECT_EQ(Notes->Text(), u"Hello world");
    // Puts the selection inside the bold word. The panel is then told of it directly and must set
    // its buttons from the text found there.
    Notes->SetSelStart(1);
    Notes->SetSelLength(1);
    Panel->SelectionChange(Notes);
    EXPECT_TRUE(Panel->BoldButton->Down());
    EXPECT_TRUE(Panel->CenterAlign->Down());
}

TEST_F(OrvContactsFormPostingTest, NextAskTakesThePickersDateAndHidesWhileNeverAsk)
{
    OpenInMainWindow();
    EXPECT_TRUE(FForm->NextAskEdit->Visible());
    // The picker opens inside NextAskLabelClick, so its handling is queued before the label is
    // clicked.
    QueueCall([] {
        auto* Picker = FindOpenForm<TSelectDateTimeForm>();
        ASSERT_NE(Picker, nullptr);
        Picker->MonthCalendar1->SetDate(45500);
        // Without a time the result is a whole day number, so the field can be compared with 45500
        // exactly.
        Picker->EnableTime->SetChecked(false);
        Picker->OKBtn->Click();
    });
    FForm->NextAskLabelClick(FForm->NextAskLabel);
    ASSERT_TRUE(Group()->InEditMode());
    EXPECT_EQ(Group()->GetQNextAsk(), 45500);
    // Posted so that the second picker has a stored date to start from.
    Group()->Post();

    QueueCall([] {
        auto* Picker = FindOpenForm<TSelectDateTimeForm>();
        ASSERT_NE(Picker, nullptr);
        EXPECT_EQ(Picker->MonthCalendar1->Date(), 45500) << "starts from the stored date";
        Picker->NeverBox->SetChecked(true);
        Picker->NeverBoxClick(Picker->NeverBox);
        Picker->OKBtn->Click();
    });
    FForm->NextAskLabelClick(FForm->NextAskLabel);
    // Never ask is already visible in the record being edited, and the date field hides before
    // anything is posted. Cancel then drops the change.
    EXPECT_TRUE(Group()->GetQNeverAsk());
    EXPECT_FALSE(FForm->NextAskEdit->Visible());
    Group()->Cancel();
}

TEST_F(OrvContactsFormPostingTest, ReferralsBecomeNewContactsOrJoinFoundOnesAndTheGroup)
{
    // Gives contact 2 the names by which the third referral finds it, and an earlier referrer that
    // the new one may replace.
    ExecuteRaw(u"UPDATE Contact SET FirstName = 'Bob', LastName = 'Adams', ReferredBy = 'Cy Young', "
               u"ReferredByList = 'Cy Young' WHERE ContactID = 2");
    OpenInMainWindow();
    std::vector<WideString> Offered;
    // The replaced dialog is returned and put back after the call, because this one refers to
    // local variables of the test. It records the candidates offered, takes the first and says
    // that it is the same person.
    const TConfirmMatchDialog Previous = SetConfirmMatchDialog(
        [&](const WideString&, const std::vector<TFindContactCandidate>& Candidates, Integer& ContactID) {
            for (const auto& Candidate : Candidates)
                Offered.push_back(Candidate.FileAs);
            ContactID = Candidates.front().ContactID;
            return mrYes;
        });
    FPrompts.clear();
    const std::vector<TReferral> Rows = {
        {u"Tom", u"Sue", u"Green", u"1 Elm St", u"Salem", u"OR", u"97301", u"555-0100"},
        {u"", u"Only Spouse", u"", u"", u"", u"", u"", u""}, // no name: skipped
        {u"Bob", u"", u"Adams", u"", u"", u"", u"", u""},    // found: the user confirms
    };
    const std::vector<Integer> IDs = AddReferrals(ZelData->ZelConnection, u"Ann Miller", Rows, rlThese);
    SetConfirmMatchDialog(Previous);
    // Three rows give two keys, since the one holding nothing but a spouse is skipped. The second
    // key therefore belongs to the third row, the contact that was found.
    ASSERT_EQ(IDs.size(), 2u);
    EXPECT_EQ(IDs[1], 2);
    EXPECT_EQ(Offered, (std::vector<WideString>{u"Adams, Bob"}));
    // Asked whether the found contact's referrer changes (the prompt answers Yes).
    ASSERT_EQ(FPrompts.size(), 1u);
    EXPECT_EQ(FPrompts[0], u"Would you like to replace Cy Young with Ann Miller as the referrer for Bob Adams");

    Variant Row;
    // The fields are joined into one text so that a single comparison covers them; the & operator
    // treats Null as empty, so a missing value shows as a gap and does not make the whole text
    // Null.
    GetSqlResultDef(ZelData->ZelConnection,
                    u"SELECT ZelPhaseID & '|' & ReferredBy & '|' & FirstName & '|' & Spouse & '|' & LastName & '|' & "
                    u"HomeCity & '|' & HomePhone FROM Contact WHERE ContactID = " + IntToStr(IDs[0]),
                    Variant(u""), Row);
    // The new contact starts in phase 10, and the phone typed as 555-0100 is stored as (555) 0100,
    // so the row went through the table's rules on its way in.
    EXPECT_EQ(Row.AsWideString(), u"10|Ann Miller|Tom|Sue|Green|Salem|(555) 0100");
    GetSqlResultDef(ZelData->ZelConnection,
                    u"SELECT ReferredBy & '|' & ReferredByList FROM Contact WHERE ContactID = 2", Variant(u""), Row);
    // ReferredBy holds the new referrer alone, while the list keeps the earlier one and gains the
    // new name on a line of its own.
    EXPECT_EQ(Row.AsWideString(), u"Ann Miller|Cy Young\r\nAnn Miller");

    // The group is the people just entered.
    EXPECT_EQ(Group()->GroupDescription(), u"Referred By Ann Miller");
    // The two are the new contact and the found one.
    EXPECT_EQ(Group()->RecordCount(), 2);
}

TEST_F(OrvContactsFormPostingTest, TheReferralsDialogAsAUserFillsIt)
{
    OpenInMainWindow();
    // The dialog runs inside AddReferralsItemClick, so it is filled in and finished by a call
    // queued beforehand.
    QueueCall([] {
        auto* Dialog = FindOpenForm<TAddRefForm>();
        ASSERT_NE(Dialog, nullptr);
        EXPECT_EQ(Dialog->Caption(), u"Those referred by Ann Miller");
        // Cells takes the column first and then the row. Row 0 holds the titles, so the first
        // referral goes into row 1.
        EXPECT_EQ(Dialog->NameGrid->Cells(2, 0), u"Last");
        EXPECT_EQ(Dialog->RadioGroup1->Items()->Get(2), u"Lookup all contacts referred by Ann Miller");
        Dialog->NameGrid->SetCells(0, 1, u"Pat");
        Dialog->NameGrid->SetCells(2, 1, u"Quinn");
        // The third choice makes the group all contacts referred by Ann Miller, not just those
        // entered now.
        Dialog->RadioGroup1->SetItemIndex(2);
        ShowAndSaveTestArtifact(*Dialog, "AddRefForm");
        Dialog->FinishedBtn->Click();
    });
    FForm->AddReferralsItemClick(FForm);
    EXPECT_EQ(Group()->GroupDescription(), u"Referred By Ann Miller");
    // Nobody else in this test's database names Ann Miller as referrer, so the wider choice still
    // gives one contact.
    ASSERT_EQ(Group()->RecordCount(), 1);
    // First and last name were typed into separate columns; the FileAs form was put together when
    // the contact was created.
    EXPECT_EQ(Group()->GetNameInfo()->GetWideStringValue(niFileAs), u"Quinn, Pat");
}
