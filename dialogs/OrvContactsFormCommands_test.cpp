/*
 * Drives the contacts window's commands inside the real main window and checks their effect on
 * dialogs, menus, the contact group and the database. Rows that must be there at opening are
 * inserted before OpenInMainWindow; after that Group()->ForceID chooses the shown contact, and the
 * tests call the form's handlers or dispatch menu commands by number. Results are read from
 * controls, from the group's SQL and keys, or through Count, which reads the database file over a
 * connection of its own. A modal dialog is read and closed by a call queued before the command
 * that opens it.
 */
#include "OrvContactsForm.h"

#include "BigPhoneForm.h"
#include "ContactDetailsForm.h"
#include "ContactLookupForm.h"
#include "ContactsWindowTestSupport.h"
#include "FormTestSupport.h"
#include "GiftTestDatabase.h"
#include "OrgAddressPhoneForm.h"
#include "OrvButtons.h"
#include "OrvCheckLst.h"
#include "OrvComboBoxQV.h"
#include "OrvCommonControls.h"
#include "OrvContactOrgAddressEdit.h"
#include "OrvDbCtrls.h"
#include "OrvFilteredContactTable.h"
#include "OrvMenus.h"
#include "OrvQVInet.h"
#include "OrvQVRegistry.h"
#include "OrvQVVerUtils.h"
#include "OrvSeededTables.h"
#include "OrvStdCtrls.h"
#include "OrvSysUtils.h"
#include "OrvTreeViews.h"
#include "TreeViews.h"
#include "OpenForms.h"
#include "OrvZelMainForm.h"
#include "QueuedCalls.h"
#include "ScriptedPrompts.h"
#include "TempRegistry.h"
#include "WidgetSet.h"
#include "ZelData.h"

#include <string>
#include <vector>

namespace {

// The main window on a small partner database, the contacts window open on
// everyone, as the user finds them after opening the database.
class ContactsWindowCommandsTest : public ContactsWindowTest {
protected:
    // A separator comes back as "-", so comparing whole lists also checks where the separators
    // stand.
    static std::vector<WideString> Captions(TMenuItem* Menu)
    {
        std::vector<WideString> Result;
        for (int I = 0; I < Menu->Count(); ++I)
            Result.push_back(Menu->Items(I)->Caption());
        return Result;
    }

    // Finds a component of Owner by name and casts it to T. An unknown name and a component of
    // another type both give null and a recorded failure; the test goes on, since EXPECT does not
    // stop it.
    template <class T>
    T* Part(TComponent* Owner, const WideString& Name)
    {
        auto* Found = dynamic_cast<T*>(Owner->FindComponent(Name));
        EXPECT_NE(Found, nullptr) << Utf16ToUtf8(Name);
        return Found;
    }

    // Pending messages are handled before the window is grabbed, so the saved picture shows the
    // last change painted.
    void SaveMainWindow(const std::string& Name)
    {
        Application()->ProcessMessages();
        TBitmap Image;
        Image.SetHandle(WidgetSet().GrabWindow(FMain->Handle()));
        SaveTestArtifact(Image, Name);
    }

    // Counts over a second connection to the same file, so it sees what has been written to the
    // database, not a change still pending in the window's tables.
    Integer Count(const WideString& Sql)
    {
        TTestZelConnection Raw(nullptr);
        Raw.SetMdbFileName(FFileName);
        Raw.Open();
        return ScalarInteger(Raw, Sql);
    }

    // Reads the first column of the first row, so the statement must yield a row. SELECT COUNT(*)
    // does so even when nothing matches.
    static Integer ScalarInteger(TTestZelConnection& Raw, const WideString& Sql)
    {
        TAdoRecordset Rows;
        Rows.Open(Raw.CheckEngine(), Sql, cmdText);
        return Rows.Value(0).AsInteger();
    }

};

TEST_F(ContactsWindowCommandsTest, TheDialMenuListsThePhonesInTypeOrderAboveItsFixedItems)
{
    AddContact(5, u", FileAs", u", 'No Phones'");
    // The mobile number is named before the home number here, so the order expected below, home
    // then mobile, cannot come from this statement.
    AddContact(6, u", FileAs, MobilePhone, HomePhone", u", 'Two Phones', '555-0102', '555-0101'");
    OpenInMainWindow();
    // These items close the menu in both cases; for a contact without a phone they are the whole
    // menu, separator included.
    const std::vector<WideString> Fixed{u"-", u"Log Call...", u"Edit Phone Numbers..."};

    Group()->ForceID(5);
    // The popup handler fills the menu for the shown contact. It is called directly because the
    // test pops up no menu.
    FForm->DialMenuPopup(FForm->DialPopupMenu);
    EXPECT_EQ(Captions(FForm->DialPopupMenu->Items()), Fixed);

    Group()->ForceID(6);
    // A second popup must replace the items of the first. Two phones and three fixed items make 5,
    // where adding to the old ones would make 8.
    FForm->DialMenuPopup(FForm->DialPopupMenu);
    const std::vector<WideString> Phones = Captions(FForm->DialPopupMenu->Items());
    // This is an assertion because the lines below index into the vector and start a range at its
    // third element.
    ASSERT_EQ(Phones.size(), 5u);
    EXPECT_EQ(Phones[0], u"Home: 555-0101") << "home comes first, mobile after it";
    EXPECT_EQ(Phones[1], u"Mobile: 555-0102");
    EXPECT_EQ(std::vector<WideString>(Phones.begin() + 2, Phones.end()), Fixed);
    EXPECT_EQ(FForm->DialPopupMenu->Items()->Items(0)->Hint(), u"555-0101") << "the number dialled";
    // The Contact menu's Call is the same menu.
    EXPECT_EQ(Captions(FForm->CallMenu), Phones);
    SaveMainWindow("OrvContactsFormAddressPage");
}

TEST_F(ContactsWindowCommandsTest, ACommandChosenFromItsMenuOpensItsDialogAsTheMenuDeliversIt)
{
    // The platform delivers a menu's command once the menu has closed; the
    // command then does its work at once, not at some later turn.
    AddContact(5, u", FileAs, MailingCity", u", 'Giver', 'Denver'");
    AddGift(1, 5, u"3/1/2024", u"25");
    OpenInMainWindow();
    Group()->ForceID(5);
    // Makes sure the gifts have followed the move to contact 5; without its gift the deletion
    // below would have nothing to work on.
    ASSERT_EQ(ZelData->ContactGift->RecordCount(), 1);

    // The answer is scripted before the command runs, since the question comes up inside
    // DispatchCommand.
    TScriptedPrompts Prompts;
    Prompts.Press(IDYES);
    auto* GiftMenu = Part<TPopupMenu>(FForm, u"GiftPopupMenu");
    // Dispatching by command number instead of calling Click also tests that the number leads to
    // the item's handler. No messages are handled before the checks, so the gift must be gone when
    // the call returns.
    ASSERT_TRUE(GiftMenu->DispatchCommand(Part<TMenuItem>(FForm, u"DeleteGiftItem")->Command()));
    EXPECT_EQ(Prompts.Asked.size(), 1u);
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM Gift WHERE ContactID = 5"), 0);

    // The lookup opens on the By Field page with the item's field chosen.
    WideString Page, Field;
    // The lookup dialog runs inside DispatchCommand below, so the code that reads and closes it
    // has to be queued first. It writes to Page and Field by reference, and both are filled by the
    // time the command returns. mrCancel leaves the group as it was.
    QueueCall([&] {
        auto* Lookup = FindOpenForm<TContactLookupForm>();
        ASSERT_NE(Lookup, nullptr);
        Page = Lookup->LookupPages->ActivePage()->Caption();
        Field = Lookup->FieldBox->Text();
        Lookup->SetModalResult(mrCancel);
    });
    // The item is a component of FForm but is dispatched by the main window's menu, because the
    // contacts window's menus are merged into that bar.
    ASSERT_TRUE(FMain->Menu()->DispatchCommand(Part<TMenuItem>(FForm, u"LookupCityItem")->Command()));
    EXPECT_EQ(Page, u"By Field");
    // LookupFieldItemClick turns LookupCityItem into MailingCity and hands on the field's display
    // name, which is the text the box shows.
    EXPECT_EQ(Field, Group()->FieldByName(u"MailingCity")->DisplayName());
}

TEST_F(ContactsWindowCommandsTest, TickingDeceasedMovesThePhaseTo100UnlessItIs90Or100)
{
    // Phases 0 and 60 both go to 100, while 90 and 100 stay as they are. The case with 90 is the
    // one that shows the exemption, since 100 would look the same either way.
    const struct {
        Integer ID, Phase, Expected;
    } Cases[] = {{11, 0, 100}, {12, 60, 100}, {13, 90, 90}, {14, 100, 100}};
    for (const auto& Case : Cases)
        AddContact(Case.ID, u", FileAs, ZelPhaseID", u", 'D" + IntToStr(Case.ID) + u"', " + IntToStr(Case.Phase));
    OpenInMainWindow();
    FForm->ContactPages->SetActivePage(FForm->ZelSheet);
    for (const auto& Case : Cases) {
        Group()->ForceID(Case.ID);
        // The phase is read from the record being edited. Cancel at the end of each round drops
        // it, so no case changes the database or carries over to the next contact.
        Group()->Edit();
        FForm->DeceasedCheck->SetChecked(true);
        // The handler is called directly, so the result does not rest on SetChecked raising a
        // click.
        FForm->DeceasedCheckClick(FForm->DeceasedCheck);
        EXPECT_EQ(Group()->GetQZelPhaseID(), Case.Expected) << Case.Phase;
        Group()->Cancel();
    }
    // Unticking changes no phase.
    Group()->ForceID(11);
    // The earlier change of contact 11 was cancelled, so it is back at phase 0. A handler that
    // ignored the box's state would make it 100 here.
    Group()->Edit();
    FForm->DeceasedCheck->SetChecked(false);
    FForm->DeceasedCheckClick(FForm->DeceasedCheck);
    EXPECT_EQ(Group()->GetQZelPhaseID(), 0);
    Group()->Cancel();
}

TEST_F(ContactsWindowCommandsTest, NextAskShowsOnlyWhileTheContactMayBeAsked)
{
    // The database engine keeps True as -1 and False as 0 in a Yes/No field.
    AddContact(5, u", FileAs, NeverAsk", u", 'Never', -1");
    AddContact(6, u", FileAs, NeverAsk", u", 'Ask', 0");
    OpenInMainWindow();
    Group()->ForceID(5);
    EXPECT_FALSE(FForm->NextAskEdit->Visible());
    Group()->ForceID(6);
    EXPECT_TRUE(FForm->NextAskEdit->Visible());
    FForm->ContactPages->SetActivePage(FForm->ZelSheet);
    SaveMainWindow("OrvContactsFormZelStrip");
    // These two sheets are looked up by name and photographed; apart from their being found,
    // nothing about them is checked.
    for (const char16_t* Page : {u"PersonalSheet", u"UserSheet"}) {
        FForm->ContactPages->SetActivePage(Part<TOrvTabSheet>(FForm, Page));
        SaveMainWindow("OrvContactsForm" + Utf16ToUtf8(Page));
    }
}

// Each refused row fails just one condition and meets the others, so a condition that got lost
// would let in its own row and the difference between the lists would name it. Contact 22 stands
// on the phase limit of 30 and is accepted.
TEST_F(ContactsWindowCommandsTest, CallForApptsSelectsItsContactsWithTheConditionAsWritten)
{
    // Now is 15 May 2024 10:30.
    const struct {
        Integer ID;
        const char16_t* Values; // ZelPhaseID, LastPhoneCall, NeverAsk, NextAsk, PhoneIsOperational, IsOrganization, Region
        bool Selected;
    } Cases[] = {
        {21, u"10, Null, 0, Null, -1, 0, 'North'", true},
        {22, u"30, #5/15/2024 8:00#, 0, Null, -1, 0, 'North'", true},   // called 150 minutes ago
        {23, u"30, #5/15/2024 9:00#, 0, Null, -1, 0, 'North'", false},  // 90 minutes ago
        {24, u"40, Null, 0, Null, -1, 0, 'North'", false},              // beyond phase 30
        {25, u"20, Null, -1, Null, -1, 0, 'North'", false},             // never ask
        {26, u"20, Null, 0, #6/1/2024#, -1, 0, 'North'", false},        // asked again later
        {27, u"20, Null, 0, Null, 0, 0, 'North'", false},               // phone not known to work
        {28, u"20, Null, 0, Null, -1, -1, 'North'", false},             // an organisation
        {29, u"20, Null, 0, Null, -1, 0, 'South'", false},              // another region
    };
    for (Integer Phase : {10, 20, 30, 40})
        ExecuteRaw(u"INSERT INTO ZelPhase (ZelPhaseID, Description) VALUES (" + IntToStr(Phase) + u", 'Phase " +
                   IntToStr(Phase) + u"')");
    for (const auto& Case : Cases)
        AddContact(Case.ID,
                   u", FileAs, ZelPhaseID, LastPhoneCall, NeverAsk, NextAsk, PhoneIsOperational, IsOrganization, Region",
                   u", 'C" + IntToStr(Case.ID) + u"', " + Case.Values);
    // The contacts already in the database are moved to phase 60, beyond the limit of 30, so the
    // lookups below find none but the cases.
    ExecuteRaw(u"UPDATE Contact SET ZelPhaseID = 60 WHERE ContactID < 21");
    OpenInMainWindow();

    // The dialog is used without a modal run: Prepare opens the page, the test sets the controls,
    // and ApplyLookup filters the group from them.
    TContactLookupForm Lookup(nullptr);
    Lookup.Prepare(lpCallForAppts, {});
    EXPECT_EQ(Lookup.LookupPages->ActivePage()->Caption(), u"Call for Appts");
    Lookup.RegionBox->SetText(u"North");
    // With the unit at index 1 this asks for two hours since the last call. Contact 22, called 150
    // minutes ago, passes; contact 23, called 90 minutes ago, does not.
    Lookup.MinTimeEdit->SetText(u"2");
    Lookup.UnitBox->SetItemIndex(1);
    // Without the tick the condition demands PhoneIsOperational, which is what keeps contact 27
    // out.
    Lookup.UnknownPhoneCheck->SetChecked(false);
    ShowAndSaveTestArtifact(Lookup, "ContactLookupFormCallForAppts");
    Lookup.ApplyLookup();
    std::vector<Integer> Expected;
    for (const auto& Case : Cases)
        if (Case.Selected)
            Expected.push_back(Case.ID);
    // The keys come in the group's own order, while Expected follows the ascending keys of the
    // cases, so they are sorted before the comparison.
    std::vector<Integer> Chosen = Group()->GroupIDs();
    std::sort(Chosen.begin(), Chosen.end());
    EXPECT_EQ(Chosen, Expected);
    EXPECT_EQ(Group()->GroupDescription(), u"Call for Appts");
    EXPECT_EQ(ZelData->ZelConnection->LastCallForApptRegion(), u"North");

    // With every box cleared the condition is the phase, the phone and the organisation clause.
    TContactLookupForm Bare(nullptr);
    Bare.Prepare(lpCallForAppts, {});
    // Clearing the first three boxes drops the clauses for region, time since the last call and
    // next ask. Clearing the last two has the opposite effect and adds a restriction, one on the
    // phone and one on organisations.
    for (TOrvCheckBox* Box : {Bare.RegionCheck, Bare.MinTimeCheck, Bare.RespectNextAskCheck, Bare.UnknownPhoneCheck,
                              Bare.IncludeOrgsCheck})
        Box->SetChecked(false);
    Bare.ApplyLookup();
    // The SQL is compared as text, so every parenthesis counts.
    EXPECT_EQ(Group()->GroupSQL(),
              u"(((((ZelPhaseID <= 30)) and ((PhoneIsOperational = TRUE)))) and ((IsOrganization = FALSE)))");
    // The six are 21, 22, 23, 25, 26 and 29. Contact 24 falls to the phase, 27 to the phone and 28
    // to the organisation clause.
    EXPECT_EQ(Group()->GroupIDs().size(), 6u) << "21 to 26: every phone known, no organisation";
}

TEST_F(ContactsWindowCommandsTest, ACustomConditionHoldingASecondStatementIsRefusedAndRunsNothing)
{
    AddContact(5, u", FileAs", u", 'Five'");
    AddGift(1, 5, u"3/1/2024", u"25");
    OpenInMainWindow();
    // Kept so that the group can be shown unchanged after the refusal.
    const WideString Before = Group()->GroupSQL();

    TContactLookupForm Lookup(nullptr);
    Lookup.Prepare(lpCustom, {});
    // The semicolon would end the condition and start a second statement. ApplyLookup has to throw
    // before the group or the gifts are touched.
    Lookup.ConditionMemo->SetText(u"Contact.ContactID = 5; DELETE FROM Gift");
    ShowAndSaveTestArtifact(Lookup, "ContactLookupFormCustom");
    EXPECT_THROW(Lookup.ApplyLookup(), EOrvUserError);
    EXPECT_EQ(Group()->GroupSQL(), Before);
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM Gift"), 1);

    // A stored favourite is held to the same rule when it is applied; any
    // field may still be named.
    ExecuteRaw(u"INSERT INTO LookupFavorite (LookupFavoriteID, Description, LookupFilter, LookupOrder) VALUES "
               u"(7, 'Sneaky', 'ContactID > 0', 'FileAs; DROP TABLE Gift')");
    // The favourite was inserted by plain SQL and not through LookupFavorite, so the table must be
    // queried again before the handler can find it.
    ZelData->LookupFavorite->Requery();
    // The handler takes the favourite's key from its sender's tag, so a bare item with tag 7 will
    // do. This time the second statement sits in the stored order, not in the filter, so both
    // parts have to be checked.
    TMenuItem Item(nullptr);
    Item.SetTag(7);
    EXPECT_THROW(FForm->FavoriteItemClick(&Item), EOrvUserError);
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM Gift"), 1);
    // The same dialog is used again after the refusal, so a failed ApplyLookup must leave it in
    // working order. The accepted condition is also remembered word for word.
    Lookup.ConditionMemo->SetText(u"(Contact.Deceased = FALSE) AND (Contact.ContactID = 5)");
    Lookup.ApplyLookup();
    EXPECT_EQ(Group()->GroupIDs(), std::vector<Integer>{5});
    EXPECT_EQ(ZelData->ZelConnection->LastCustomFilter(), u"(Contact.Deceased = FALSE) AND (Contact.ContactID = 5)");
}

TEST_F(ContactsWindowCommandsTest, TheLookupDialogChoosesPagesByItsTreeAndItsFieldsComparisons)
{
    OpenInMainWindow();
    TContactLookupForm Lookup(nullptr);
    // A field name that is not known falls back to FileAs instead of leaving the box empty.
    Lookup.Prepare(lpByField, u"No Such Field");
    EXPECT_EQ(Lookup.FieldBox->Text(), Group()->FieldByName(u"FileAs")->DisplayName());
    EXPECT_EQ(Lookup.CompareBox->Items()->GetCount(), 8);
    EXPECT_EQ(Lookup.CompareBox->Text(), u"begins with");
    Lookup.FieldBox->SetItemIndex(Lookup.FieldBox->Items()->IndexOf(Group()->FieldByName(u"Deceased")->DisplayName()));
    // The comparisons are filled again for the chosen field's type: eight for the text field
    // above, two for a Boolean.
    Lookup.FieldBoxChange(Lookup.FieldBox);
    EXPECT_EQ(Lookup.CompareBox->Items()->GetCount(), 2) << "a Boolean is exactly or is not";
    EXPECT_EQ(Lookup.CompareBox->Text(), u"is exactly");
    ShowAndSaveTestArtifact(Lookup, "ContactLookupFormByField");
    // GetNext walks the whole tree, children included. Top-level nodes are passed over; each node
    // below one must open the page whose caption equals its text, so renaming one of the two alone
    // fails here.
    for (TTreeNode* Node = Lookup.PageTree->Items()->GetFirstNode(); Node != nullptr; Node = Node->GetNext())
        if (Node->Parent() != nullptr) {
            Lookup.PageTree->SetSelected(Node);
            EXPECT_EQ(Lookup.LookupPages->ActivePage()->Caption(), Node->Text());
            ShowAndSaveTestArtifact(Lookup, "ContactLookupForm" + Utf16ToUtf8(Node->Text()));
        }
}

TEST_F(ContactsWindowCommandsTest, TheToolWindowsOpenCloseAndComeBackWhenTheWindowOpensAgain)
{
    ExecuteRaw(u"INSERT INTO Organization (OrganizationID, Code, QueryIni, QueryIniName, Description, Abbreviation) "
               u"VALUES (5, 'GMI', 'gmi.ini', 'GMI', 'Global Mission', 'GM')");
    AddContact(1, u", FileAs", u", 'Me'");
    AddContact(5, u", FileAs, HomePhone", u", 'Five', '555-0101'");
    // The address was updated on the day it was synchronised, so it offers nothing new. The phone
    // has an update date and no synchronisation date, so it counts as new.
    ExecuteRaw(u"INSERT INTO DonorAccount (DonorAccountID, OrganizationID, ContactID, OrgAccountID, OrgAccountName, "
               u"StreetAddress, City, PostalCode, Phone, AddressLastUpdate, AddressLastSync, PhoneLastUpdate) VALUES "
               u"(9, 5, 5, 'A-100', 'Five, The', '1 Main St', 'Denver', '80202', '555-0199', #4/1/2024#, #4/1/2024#, "
               u"#4/2/2024#)");
    OpenInMainWindow();
    // The two settings reach the menu caption at once, without the window being reopened.
    ZelData->ZelConnection->SetStrProp(skOrgName, u"Home Office");
    ZelData->ZelConnection->SetStrProp(skOrgAbbrev, u"HO");
    EXPECT_EQ(Part<TMenuItem>(FForm, u"ViewOrgInfoItem")->Caption(), u"View HO Info");

    // Without donor accounts the settings name the organisation.
    FForm->ViewOrgInfoItemClick(nullptr);
    auto* OrgInfo = dynamic_cast<TOrgAddressPhoneForm*>(FForm->OrgInfoWindow);
    ASSERT_NE(OrgInfo, nullptr);
    EXPECT_EQ(OrgInfo->Caption(), u"Home Office Info");
    EXPECT_EQ(OrgInfo->OrgNameLbl->Caption(), u"HO Name");
    EXPECT_EQ(OrgInfo->AddressUpdateLbl->Caption(), u"Last Updated: ");
    EXPECT_EQ(OrgInfo->PhoneUpdateLbl->Caption(), u"Last Updated: ");
    // Without a donor account there is nothing to keep or accept, so the four buttons are off.
    for (TOrvButton* Button : {OrgInfo->AddrKeepOrvZelBtn, OrgInfo->AddrAcceptOrgBtn, OrgInfo->PhoneKeepOrvZelBtn,
                               OrgInfo->PhoneAcceptOrgBtn})
        EXPECT_FALSE(Button->Enabled());

    // The contact's account names its organisation; only the phone is new.
    Group()->ForceID(5);
    // The open window follows the move by itself: ForceID alone replaces the settings'
    // organisation with that of the contact's account.
    EXPECT_EQ(OrgInfo->Caption(), u"Global Mission Info");
    EXPECT_EQ(OrgInfo->AddrAcceptOrgBtn->Caption(), u"Accept GM");
    EXPECT_EQ(OrgInfo->OrgAccountEdit->Text(), u"A-100");
    // The account has no state, so the second line is the city, two spaces and the postal code.
    EXPECT_EQ(OrgInfo->AddressMemo->Lines()->Text(), u"1 Main St\r\nDenver  80202\r\n");
    EXPECT_FALSE(OrgInfo->AddrKeepOrvZelBtn->Enabled()) << "updated on the day it was synchronised";
    EXPECT_TRUE(OrgInfo->PhoneKeepOrvZelBtn->Enabled());
    ShowAndSaveTestArtifact(*OrgInfo, "OrgAddressPhoneForm");
    OrgInfo->PhoneKeepOrvZelBtnClick(nullptr);
    EXPECT_FALSE(OrgInfo->PhoneAcceptOrgBtn->Enabled()) << "kept: the phone counts as seen";

    FForm->ViewBigPhoneItemClick(nullptr);
    FForm->ViewDetailsItemClick(nullptr);
    ASSERT_NE(FForm->BigPhoneWindow, nullptr);
    ASSERT_NE(FForm->DetailsWindow, nullptr);
    ShowAndSaveTestArtifact(*FForm->BigPhoneWindow, "BigPhoneForm");
    ShowAndSaveTestArtifact(*FForm->DetailsWindow, "ContactDetailsForm");
    // Positions are measured from the client origin of the contacts window, so they do not depend
    // on where the main window stands on the screen.
    const TPoint Origin = FForm->ClientToScreen({0, 0});
    EXPECT_EQ(FForm->BigPhoneWindow->Left() - Origin.X, 50) << "a first opening sits at 50, 50";
    EXPECT_EQ(FForm->BigPhoneWindow->Top() - Origin.Y, 50);
    // Moved away from the first position of 50, so that 130 after the reopening can only be the
    // remembered place.
    FForm->BigPhoneWindow->SetLeft(Origin.X + 130);
    SaveMainWindow("OrvContactsFormToolWindows");
    // The menu item closes an open window.
    FForm->ViewDetailsItemClick(nullptr);
    // The closing is given its messages before visibility is read.
    Application()->ProcessMessages();
    EXPECT_FALSE(ToolWindowIsVisible(FForm->DetailsWindow));

    // Closing the contacts window remembers which were open, and where.
    delete ContactsForm;
    ASSERT_EQ(ContactsForm, nullptr);
    ShowContactsForm();
    // FForm still points to the deleted window, so it has to be taken anew before it is used.
    FForm = static_cast<TOrvContactsForm*>(ContactsForm);
    EXPECT_TRUE(ToolWindowIsVisible(FForm->BigPhoneWindow));
    EXPECT_TRUE(ToolWindowIsVisible(FForm->OrgInfoWindow));
    EXPECT_FALSE(ToolWindowIsVisible(FForm->DetailsWindow));
    EXPECT_EQ(FForm->BigPhoneWindow->Left() - FForm->ClientToScreen({0, 0}).X, 130);
    // Dragged so that 10 pixels stay over the window, it comes back to 32.
    FForm->BigPhoneWindow->SetLeft(FForm->ClientToScreen({0, 0}).X + FForm->ClientWidth() - 10);
    Application()->ProcessMessages();
    // With a client width of 800, say, Left goes from 790 back to 768.
    EXPECT_EQ(FForm->BigPhoneWindow->Left() - FForm->ClientToScreen({0, 0}).X, FForm->ClientWidth() - 32);

    // Another window asks for the organisation's records of the shown contact.
    FForm->OrgInfoWindow->Close();
    Application()->ProcessMessages();
    // The window has just been closed, so its being visible below is the work of this call.
    ShowContactOrgAddressWindow();
    EXPECT_TRUE(ToolWindowIsVisible(FForm->OrgInfoWindow));
}

} // namespace
