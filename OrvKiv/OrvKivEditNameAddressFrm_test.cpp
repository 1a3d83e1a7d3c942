/*
 * Drives the contact editor as a user would: opens it modally on a real contact table, types into
 * its controls, leaves it by button, key or close, then checks the stored row. Each test hands
 * WhenShown a callback first and then calls one of the opening functions, which returns once the
 * callback has closed the dialog. Errors the application shows land in a list in the fixture, so a
 * refused save can be told from a silent one. Stored values are mostly read after Reread, while
 * checks inside a callback see the form and the row before the dialog ends.
 */
#include "OrvKivEditNameAddressFrm.h"

#include "OrvActnList.h"
#include "OrvComboBoxQV.h"
#include "FindContact.h"
#include "OrvContactTable.h"
#include "OrvHotLabel.h"
#include "OrvKivEditAddressBlockFrm.h"
#include "OrvKivEditGreetingsFrm.h"
#include "OrvKivDialogTestSupport.h"
#include "OrvKivMultiAddressFram.h"
#include "OrvKivPhone.h"
#include "OrvKivSingleAddressFram.h"
#include "OrvKivSinglePhoneEdit.h"
#include "OrvQVRegistry.h"
#include "OrvSysUtils.h"
#include "ScriptedPrompts.h"
#include "TempRegistry.h"
#include "WidgetSet.h"
#include "WinUser.h"

#include <gtest/gtest.h>

namespace {

// Adds to the dialog fixture a record of the errors shown, and helpers for keys, idle updates and
// quick contacts. The exception handler belongs to the application, not to the fixture, so it is
// set for the length of one test.
class ContactEditor : public ContactDialogTest {
protected:
    ContactEditor()
    {
        // Takes the place of an error box, so a refused save does not stop the test on a prompt.
        // The cast is to a reference: an exception that is not an Exception throws std::bad_cast
        // here instead of being recorded.
        Application()->OnException = [this](TObject*, const std::exception& E) {
            Shown.push_back(dynamic_cast<const Exception&>(E).Message());
        };
    }
    // The handler captures this, so it has to be gone before the fixture is.
    ~ContactEditor() override { Application()->OnException = nullptr; }

    // The form's actions decide as they would at idle.
    static void UpdateActions(TOrvEditContactForm* Form)
    {
        // A callback that checks Enabled() calls this after its changes; otherwise it could read
        // the state from before the typing.
        for (TOrvAction* action : {Form->PrevContactAction, Form->NextContactAction, Form->NewContactAction,
                                   Form->EditGreetingsAction, Form->CustomizeBlockAction, Form->ApplyAction})
            action->Update();
    }
    static void PressKey(TWinControl* Control, Word Key)
    {
        // Perform hands the key straight to the control, without regard to the focus. Pumping the
        // messages afterwards lets whatever the key posted run before the caller looks at the
        // form.
        Control->Perform(WM_KEYDOWN, Key, 0);
        Application()->ProcessMessages();
    }
    Integer ContactCount()
    {
        // Rereading first makes the count that of the stored rows. It also means that a Text()
        // after this call reads the row Reread leaves current, not the one the dialog left.
        Reread();
        return FContacts->RecordCount();
    }
    void AddPerson(const WideString& First, const WideString& Last)
    {
        // Stores a contact with nothing but the two names and leaves the table on it, so a test
        // that needs another row current has to move there itself.
        FContacts->Append();
        SetText(u"FirstName", First);
        SetText(u"LastName", Last);
        FContacts->Post();
    }

    // Messages in the order they were shown. Nothing clears the list during a test, so a second
    // refusal is Shown[1], and an empty list at the end covers all dialogs of the test.
    std::vector<WideString> Shown;
};

// A round trip in two dialogs: the first types and saves, the row is checked field by field, and
// the second must show the same values. The Smiths are added first so that an American address is
// there to compare with the German one.
TEST_F(ContactEditor, ANewContactWithACyrillicNameAGermanAddressAndTwoPhonesReopensAsTyped)
{
    AddSmiths();
    // Has to come before AddContactForm, which does not return while the dialog is open. The
    // callback must therefore end by closing the form, here with OK.
    WhenShown<TOrvEditContactForm>("OrvEditContactForm_New", [](TOrvEditContactForm* form) {
        EXPECT_EQ(form->Caption(), u"New Contact");
        EXPECT_TRUE(form->NewContactMode());
        EXPECT_EQ(form->ContactAddressFrame->GetSelectedFrame(), form->ContactAddressFrame->HomeFrame);
        UpdateActions(form);
        EXPECT_FALSE(form->EditGreetingsAction->Enabled()) << "nothing typed yet";
        EXPECT_FALSE(form->ApplyAction->Enabled());
        TypeInto(form->TitleEdit, u"г-н");
        TypeInto(form->FirstNameEdit, u"Иван");
        TypeInto(form->MiddleNameEdit, u"Сергеевич");
        TypeInto(form->LastNameEdit, u"Петров");
        TypeInto(form->SpouseTitleEdit, u"г-жа");
        TypeInto(form->SpouseNameEdit, u"Мария");
        TCoreAddressFrame* home = form->ContactAddressFrame->HomeFrame;
        TypeInto(home->AddressEdit, u"Hauptstraße 5");
        TypeInto(home->CityEdit, u"Berlin");
        TypeInto(home->ZipEdit, u"10115");
        // Sets the country by its name; the row is expected to hold the number instead, "276" for
        // Germany.
        home->CountryEdit->SetText(u"Germany");
        TypeInto(home->PhoneEdit, u"+49 30 1234567");
        // The business phone is typed with its own address on show. Addr Block depends on the
        // address being shown, so home, which has typed lines, is selected again before the
        // actions are checked.
        form->ContactAddressFrame->SelectAddress(atBusiness);
        TypeInto(form->ContactAddressFrame->BusinessFrame->PhoneEdit, u"+49 171 7654321");
        form->ContactAddressFrame->SelectAddress(atHome);
        UpdateActions(form);
        EXPECT_TRUE(form->ApplyAction->Enabled());
        EXPECT_TRUE(form->EditGreetingsAction->Enabled());
        EXPECT_TRUE(form->CustomizeBlockAction->Enabled());
        SavePicture(form, "OrvEditContactForm_NewTyped");
        form->OKBtn->Click();
    });
    AddContactForm(FContacts.get(), false);
    Reread();
    EXPECT_EQ(Text(u"Title"), u"г-н");
    EXPECT_EQ(Text(u"FirstName"), u"Иван");
    EXPECT_EQ(Text(u"MiddleName"), u"Сергеевич");
    EXPECT_EQ(Text(u"LastName"), u"Петров");
    EXPECT_EQ(Text(u"SpouseTitle"), u"г-жа");
    EXPECT_EQ(Text(u"Spouse"), u"Мария");
    // SameLastName was left checked, so no family name is stored for the spouse. On reopening, the
    // empty field is what checks the box again and hides the edit.
    EXPECT_EQ(Text(u"SpouseLastName"), u"");
    EXPECT_EQ(Text(u"HomeAddress"), u"Hauptstraße 5");
    EXPECT_EQ(Text(u"HomeCountryID"), u"276");
    EXPECT_EQ(Text(u"SelectedMailingAddress"), u"1");
    TPhoneInfo* phones = FContacts->GetPhoneInfo();
    EXPECT_EQ(phones->GetPhone(ptHome)->GetQCountryID(), 276);
    // No country was typed for the business address, yet its phone must come out as German too.
    EXPECT_EQ(phones->GetPhone(ptBusiness)->GetQCountryID(), 276);
    const WideString homePhone = phones->GetPhone(ptHome)->GetQText();
    const WideString businessPhone = phones->GetPhone(ptBusiness)->GetQText();
    // Looks for the local digits alone, so the test does not depend on how the number is spaced.
    // The full stored texts are kept to compare with the edits of the second dialog.
    EXPECT_NE(homePhone.find(u"1234567"), WideString::npos);
    EXPECT_NE(businessPhone.find(u"7654321"), WideString::npos);
    // The German block puts the postal code before the city; the American
    // one the city before state and postal code.
    const WideString germanBlock = Text(u"HomeAddressBlock");
    EXPECT_NE(germanBlock.find(u"Иван"), WideString::npos) << Utf16ToUtf8(germanBlock);
    EXPECT_NE(germanBlock.find(u"Hauptstraße 5"), WideString::npos);
    EXPECT_NE(germanBlock.find(u"10115 Berlin"), WideString::npos) << Utf16ToUtf8(germanBlock);
    const WideString shortName = Text(u"ShortName");
    EXPECT_FALSE(shortName.empty());

    // The lambda holds shortName and both phone texts by reference; they outlive it because
    // EditContactForm returns only after the dialog is closed.
    WhenShown<TOrvEditContactForm>("OrvEditContactForm_Existing", [&](TOrvEditContactForm* form) {
        EXPECT_EQ(form->Caption(), shortName);
        EXPECT_FALSE(form->NewContactMode());
        EXPECT_FALSE(form->Modified());
        EXPECT_FALSE(form->IsOrganization->Checked());
        EXPECT_TRUE(form->NameGroupBox->Visible());
        EXPECT_FALSE(form->OrgGroupBox->Visible());
        EXPECT_EQ(form->TitleEdit->Text(), u"г-н");
        EXPECT_EQ(form->FirstNameEdit->Text(), u"Иван");
        EXPECT_EQ(form->MiddleNameEdit->Text(), u"Сергеевич");
        EXPECT_EQ(form->LastNameEdit->Text(), u"Петров");
        EXPECT_EQ(form->SpouseTitleEdit->Text(), u"г-жа");
        EXPECT_EQ(form->SpouseNameEdit->Text(), u"Мария");
        EXPECT_TRUE(form->SameLastName->Checked());
        EXPECT_FALSE(form->SpouseLastName->Visible());
        TCoreAddressFrame* home = form->ContactAddressFrame->HomeFrame;
        EXPECT_EQ(form->ContactAddressFrame->GetSelectedFrame(), home);
        EXPECT_TRUE(form->ContactAddressFrame->MailingAddressCheckBox->Checked());
        EXPECT_EQ(home->AddressEdit->Text(), u"Hauptstraße 5");
        EXPECT_EQ(home->CityEdit->Text(), u"Berlin");
        EXPECT_EQ(home->ZipEdit->Text(), u"10115");
        EXPECT_EQ(home->CountryEdit->Text(), u"Germany");
        EXPECT_EQ(home->PhoneEdit->Text(), homePhone);
        EXPECT_TRUE(home->DeliverableBox->Checked());
        EXPECT_EQ(form->ContactAddressFrame->BusinessFrame->PhoneEdit->Text(), businessPhone);
        UpdateActions(form);
        // Filling the controls from the row must not count as a change by the user, so there is
        // nothing to apply yet.
        EXPECT_FALSE(form->ApplyAction->Enabled());
        EXPECT_TRUE(form->CustomizeBlockAction->Enabled());
        form->CancelBtn->Click();
    });
    EditContactForm(FContacts.get());
    EXPECT_TRUE(Shown.empty());

    // The same way an American address keeps city, state and postal code in
    // that order.
    FContacts->First();
    const WideString americanBlock = Text(u"HomeAddressBlock");
    EXPECT_LT(americanBlock.find(u"Springfield"), americanBlock.find(u"62701")) << Utf16ToUtf8(americanBlock);
}

// Goes through four answers to the same typed contact: accepted and filled in, accepted but not
// filled in, accepted with a table that cannot show it, and denied. The count stays at 2 for the
// first three and becomes 3 with the last.
TEST_F(ContactEditor, ADuplicateIsNotAppendedAndTheDialogOffersTheStoredContact)
{
    AddSmiths();
    // Key and short name are taken now, while the table still stands on the Smiths; AddPerson
    // moves it away.
    const Integer smithsID = FContacts->GetQID();
    const WideString smiths = Text(u"ShortName");
    // The table stands on another contact than the one offered.
    AddPerson(u"Cy", u"Adams");
    // The database offers its candidates; the test picks the first.
    std::vector<std::vector<TFindContactCandidate>> offers;
    // The confirm dialog below captures this by reference, so assigning mrNo later changes its
    // answer without installing it anew.
    TModalResult confirm = mrYes;
    // Replaces a setting that is not the fixture's own; the previous dialog is kept and put back
    // at the end of the test.
    const TConfirmMatchDialog previous = SetConfirmMatchDialog(
        [&](const WideString&, const std::vector<TFindContactCandidate>& Candidates, Integer& ContactID) {
            // One entry is added for each time the database asks, so the size of offers counts the
            // questions and not the candidates.
            offers.push_back(Candidates);
            ContactID = Candidates.front().ContactID;
            return confirm;
        });
    // Types the stored couple plus a middle name the stored row lacks, and leaves out the postal
    // code. A "62701" in the form afterwards can therefore have come only from the stored contact.
    const auto typeTheSmiths = [](TOrvEditContactForm* form) {
        TypeInto(form->FirstNameEdit, u"Ann");
        TypeInto(form->MiddleNameEdit, u"Q");
        TypeInto(form->LastNameEdit, u"Smith");
        TypeInto(form->SpouseNameEdit, u"Bob");
        TCoreAddressFrame* home = form->ContactAddressFrame->HomeFrame;
        TypeInto(home->AddressEdit, u"12 Oak Lane");
        TypeInto(home->CityEdit, u"Springfield");
        TypeInto(home->StateEdit, u"IL");
    };
    {
        // Yes, and Yes to filling in: the stored contact takes the typed
        // middle name into its blank field, and the dialog goes on with it.
        TScriptedPrompts prompts;
        // Answers the prompt that follows the confirmed match, whether the stored contact takes
        // the typed values.
        prompts.Press(IDYES);
        WhenShown<TOrvEditContactForm>("", [&](TOrvEditContactForm* form) {
            typeTheSmiths(form);
            // Apply instead of OK, because the dialog has to stay open to show that it went over
            // to the stored contact.
            form->ApplyAction->Execute();
            EXPECT_EQ(prompts.Asked.size(), 1u);
            EXPECT_FALSE(form->NewContactMode());
            EXPECT_FALSE(form->Modified());
            EXPECT_EQ(form->Caption(), smiths);
            EXPECT_EQ(form->MiddleNameEdit->Text(), u"Q");
            EXPECT_EQ(form->ContactAddressFrame->HomeFrame->ZipEdit->Text(), u"62701");
            form->CancelBtn->Click();
        });
        AddContactForm(FContacts.get(), false);
    }
    // Asserted, not just expected, since the next lines index into the list.
    ASSERT_EQ(offers.size(), 1u);
    ASSERT_EQ(offers[0].size(), 1u);
    EXPECT_EQ(offers[0][0].ContactID, smithsID);
    EXPECT_EQ(offers[0][0].Address, u"12 Oak Lane");
    // Read before ContactCount rereads the table, so this is still the row the dialog left
    // current.
    EXPECT_EQ(FContacts->GetQID(), smithsID) << "the table is left on the shown contact";
    EXPECT_EQ(ContactCount(), 2);
    EXPECT_EQ(Text(u"MiddleName"), u"Q");

    // Not filled in: still nothing appended, and OK closes.
    {
        TScriptedPrompts prompts;
        prompts.Press(IDNO);
        WhenShown<TOrvEditContactForm>("", [&](TOrvEditContactForm* form) {
            typeTheSmiths(form);
            // TypeInto replaces the text, so the form now holds "R" against the stored "Q". The
            // "Q" found afterwards shows that declining left the row alone.
            TypeInto(form->MiddleNameEdit, u"R");
            form->OKBtn->Click();
            EXPECT_EQ(form->ModalResult(), mrOk);
            // If the expectation above fails, the form is still open and the modal call would not
            // return. Cancelling lets the test end with a failure instead of hanging.
            if (form->ModalResult() == mrNone)
                form->CancelBtn->Click();
        });
        AddContactForm(FContacts.get(), false);
    }
    EXPECT_EQ(ContactCount(), 2);
    EXPECT_EQ(Text(u"MiddleName"), u"Q");

    // A table that holds no row (a group without the stored contact): the
    // dialog ends as cancelled.
    TOrvContactTable none(nullptr);
    // Shares the connection, so the duplicate search still finds the Smiths in the database while
    // this table has no row to move to.
    none.SetConnection(FContacts->Connection());
    // Keys are random and may be negative; 0 is never one.
    none.SetCommandText(u"SELECT * FROM Contact WHERE ContactID = 0");
    none.Open();
    WhenShown<TOrvEditContactForm>("", [&](TOrvEditContactForm* form) {
        typeTheSmiths(form);
        form->OKBtn->Click();
        EXPECT_EQ(form->ModalResult(), mrCancel);
        if (form->ModalResult() == mrNone)
            form->CancelBtn->Click();
    });
    AddContactForm(&none, false);
    EXPECT_EQ(ContactCount(), 2);

    // The user says the offered contact is someone else: a new contact.
    confirm = mrNo;
    WhenShown<TOrvEditContactForm>("", [&](TOrvEditContactForm* form) {
        typeTheSmiths(form);
        form->OKBtn->Click();
        EXPECT_EQ(form->ModalResult(), mrOk);
        if (form->ModalResult() == mrNone)
            form->CancelBtn->Click();
    });
    AddContactForm(FContacts.get(), false);
    // One question for each of the four saves: the Apply and the three OKs.
    EXPECT_EQ(offers.size(), 4u);
    EXPECT_EQ(ContactCount(), 3);
    EXPECT_TRUE(Shown.empty());
    SetConfirmMatchDialog(previous);
}

// Leaves an untouched first-contact dialog by OK, by Cancel and by closing the window. Each way
// must append a row under the given key and set both countries of the database.
TEST_F(ContactEditor, TheFirstContactIsSavedHoweverTheDialogIsLeftWithTheApplicationsCountry)
{
    TTempRegistry registry;
    {
        // The inner block ends this object before the first dialog reads the value it wrote.
        TOrvRegistryQV settings;
        ASSERT_TRUE(settings.OpenKey(u"Software\\Orv\\OrvZelTest", true));
        settings.WriteInteger(u"CountryID", 276);
    }
    // Prompt serves twice: it is the caption of the dialog, and, as nothing is typed, also the
    // name expected in the stored Field.
    struct TCase {
        bool IsOrganization;
        std::function<void(TOrvEditContactForm*)> Leave;
        const char16_t* Field;
        const char16_t* Prompt;
    };
    const TCase cases[] = {
        {false, [](TOrvEditContactForm* form) { form->OKBtn->Click(); }, u"LastName", u"Please enter your name."},
        {true, [](TOrvEditContactForm* form) { form->CancelBtn->Click(); }, u"CompanyName",
         u"Please enter your ministry's name."},
        {false, [](TOrvEditContactForm* form) { form->Close(); }, u"LastName", u"Please enter your name."},
    };
    // Goes up with each case, to 900, 901 and 902, because the rows of earlier cases stay in the
    // table.
    Integer key = 900;
    for (const TCase& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.Prompt));
        IKivDatabase* database = FContacts->GetKivDatabase();
        // The case before has left 276 in both settings. Without the reset, the checks at the end
        // of the loop would pass even if this dialog set nothing.
        database->SetDefaultCountryID(0);
        database->SetMailingFromCountryID(0);
        WhenShown<TOrvEditContactForm>(key == 900 ? "OrvEditContactForm_FirstContact" : "",
                                       [&](TOrvEditContactForm* form) {
            EXPECT_EQ(form->Caption(), c.Prompt);
            EXPECT_TRUE(form->FirstContactPending());
            EXPECT_EQ(form->BorderIcons(), 0u) << "no close box";
            for (TOrvButton* button : {form->PrevBtn, form->NextBtn, form->NewBtn, form->ApplyBtn})
                EXPECT_FALSE(button->Visible());
            c.Leave(form);
        });
        AddFirstContactForm(FContacts.get(), key, u"Software\\Orv\\OrvZelTest", c.IsOrganization);
        // Checked before Reread: the dialog itself must leave the table on the new contact.
        EXPECT_EQ(FContacts->GetQID(), key);
        Reread();
        EXPECT_EQ(Text(c.Field), c.Prompt);
        EXPECT_EQ(Text(u"IsOrganization"), c.IsOrganization ? u"True" : u"False");
        EXPECT_EQ(database->GetDefaultCountryID(), 276);
        EXPECT_EQ(database->GetMailingFromCountryID(), 276);
        ++key;
    }
    EXPECT_TRUE(Shown.empty());
}

// One dialog takes three OKs: two are refused by different rules and the third saves. Each retry
// builds on the values the refused one left in the form.
TEST_F(ContactEditor, SpouseRulesRefuseTheSaveLeavingTheRowAndTheTypedValues)
{
    AddSmiths();
    WhenShown<TOrvEditContactForm>("", [this](TOrvEditContactForm* form) {
        TypeInto(form->SpouseTitleEdit, u"Mr.");
        form->OKBtn->Click();
        ASSERT_EQ(Shown.size(), 1u);
        EXPECT_EQ(Shown[0], u"You must specify a title for both spouses.");
        // A refused save is cancelled, so the table must be back to browsing and not stuck in an
        // edit that the next save would run into.
        EXPECT_EQ(FContacts->State(), dsBrowse);
        EXPECT_EQ(Text(u"SpouseTitle"), u"");
        EXPECT_EQ(form->ModalResult(), mrNone);
        EXPECT_EQ(form->SpouseTitleEdit->Text(), u"Mr.");

        TypeInto(form->TitleEdit, u"Mrs.");
        // Typing an empty text clears the field. With both titles now given, the title rule is met
        // and the rule on first names is the one to refuse.
        TypeInto(form->FirstNameEdit, u"");
        form->OKBtn->Click();
        ASSERT_EQ(Shown.size(), 2u);
        EXPECT_EQ(Shown[1], u"You must specify a given (first) name for both spouses.");
        // "Mrs." was valid by itself, but the row is saved as a whole or not at all.
        EXPECT_EQ(Text(u"Title"), u"");

        // A spouse's family name equal to the contact's is stored empty.
        TypeInto(form->FirstNameEdit, u"Ann");
        // The edit for the spouse's own family name shows only while this box is unchecked.
        form->SameLastName->SetChecked(false);
        EXPECT_TRUE(form->SpouseLastName->Visible());
        TypeInto(form->SpouseLastName, u"Smith");
        form->OKBtn->Click();
    });
    EditContactForm(FContacts.get());
    Reread();
    // Still the two refusals from before, so the third OK went through without an error.
    EXPECT_EQ(Shown.size(), 2u);
    EXPECT_EQ(Text(u"Title"), u"Mrs.");
    EXPECT_EQ(Text(u"SpouseTitle"), u"Mr.");
    EXPECT_EQ(Text(u"SpouseLastName"), u"");
}

// The first dialog edits the Smiths and saves them as an organisation; the second, on a new
// contact, covers the case without a warning and the choice of mailing address, and is cancelled.
TEST_F(ContactEditor, TurningIntoAnOrganisationWarnsThatPersonalFieldsGoAndSavingClearsThem)
{
    AddSmiths();
    WhenShown<TOrvEditContactForm>("", [](TOrvEditContactForm* form) {
        EXPECT_FALSE(form->Modified());
        form->IsOrganization->SetChecked(true);
        EXPECT_TRUE(form->Modified());
        // The family name is carried over as the organisation's name. It is therefore not lost,
        // and does not by itself bring up the warning, as the second dialog shows.
        EXPECT_EQ(form->CompanyEdit->Text(), u"Smith");
        EXPECT_TRUE(form->OrgGroupBox->Visible());
        EXPECT_FALSE(form->NameGroupBox->Visible());
        EXPECT_TRUE(form->PersonalNameFieldWarning->Visible()) << "Ann and Bob would go";
        SavePicture(form, "OrvEditContactForm_Organization");
        // A click on the warning takes the switch back, which restores the name box. The box is
        // then checked again so that OK saves an organisation.
        form->PersonalNameFieldWarning->Click();
        EXPECT_FALSE(form->IsOrganization->Checked());
        EXPECT_TRUE(form->NameGroupBox->Visible());
        EXPECT_FALSE(form->PersonalNameFieldWarning->Visible());
        form->IsOrganization->SetChecked(true);
        form->OKBtn->Click();
    });
    EditContactForm(FContacts.get());
    Reread();
    EXPECT_EQ(Text(u"IsOrganization"), u"True");
    EXPECT_EQ(Text(u"CompanyName"), u"Smith");
    for (const char16_t* field : {u"FirstName", u"LastName", u"Spouse", u"Title", u"SpouseLastName"})
        EXPECT_EQ(Text(field), u"") << Utf16ToUtf8(field);

    // An organisation's name typed as a family name goes without warning;
    // while nothing else is typed a new organisation's mailing address is
    // the business one.
    WhenShown<TOrvEditContactForm>("", [](TOrvEditContactForm* form) {
        // With the form still empty, the mailing address follows the box both ways: business when
        // checked, home when unchecked. Once a name is typed it stays where it was.
        form->IsOrganization->SetChecked(true);
        EXPECT_EQ(form->ContactAddressFrame->MailingAddressType(), atBusiness);
        form->IsOrganization->SetChecked(false);
        EXPECT_EQ(form->ContactAddressFrame->MailingAddressType(), atHome);
        TypeInto(form->LastNameEdit, u"Acme Foundation");
        form->IsOrganization->SetChecked(true);
        EXPECT_EQ(form->CompanyEdit->Text(), u"Acme Foundation");
        EXPECT_FALSE(form->PersonalNameFieldWarning->Visible());
        EXPECT_EQ(form->ContactAddressFrame->MailingAddressType(), atHome) << "a name was typed";
        form->CancelBtn->Click();
    });
    AddContactForm(FContacts.get(), false);
}

// Starts on the middle one of three contacts, so that there is a neighbour in both directions.
TEST_F(ContactEditor, PageKeysSaveAndMoveAndInsertStartsANewContact)
{
    AddPerson(u"Ann", u"Adams");
    AddPerson(u"Ben", u"Baker");
    AddPerson(u"Cy", u"Clark");
    FContacts->First();
    FContacts->Next();
    WhenShown<TOrvEditContactForm>("", [](TOrvEditContactForm* form) {
        EXPECT_EQ(form->LastNameEdit->Text(), u"Baker");
        TypeInto(form->MiddleNameEdit, u"Q");
        // Page Down must save the typed "Q" before it moves. Coming back with Page Up fills the
        // form from the row again, so the "Q" seen then is the stored one.
        PressKey(form->MiddleNameEdit, VK_NEXT);
        EXPECT_EQ(form->LastNameEdit->Text(), u"Clark");
        EXPECT_FALSE(form->Modified());
        PressKey(form->MiddleNameEdit, VK_PRIOR);
        EXPECT_EQ(form->LastNameEdit->Text(), u"Baker");
        EXPECT_EQ(form->MiddleNameEdit->Text(), u"Q");
        PressKey(form->MiddleNameEdit, VK_PRIOR);
        EXPECT_EQ(form->LastNameEdit->Text(), u"Adams");
        PressKey(form->MiddleNameEdit, VK_INSERT);
        EXPECT_TRUE(form->NewContactMode());
        EXPECT_EQ(form->Caption(), u"New Contact");
        EXPECT_EQ(form->LastNameEdit->Text(), u"");
        EXPECT_TRUE(form->IsOrganization->Focused());
        form->CancelBtn->Click();
    });
    EditContactForm(FContacts.get());
    // Insert only empties the form; as the new contact was cancelled, nothing was appended.
    EXPECT_EQ(ContactCount(), 3);
    FContacts->First();
    FContacts->Next();
    EXPECT_EQ(Text(u"MiddleName"), u"Q");
    EXPECT_TRUE(Shown.empty());
}

TEST_F(ContactEditor, TabWalksTheNameBandsPersonThenSpouseAndThroughTheAddressInItsOrder)
{
    AddSmiths();
    WhenShown<TOrvEditContactForm>("", [](TOrvEditContactForm* form) {
        TCoreAddressFrame* home = form->ContactAddressFrame->HomeFrame;
        // SameLastName stands where the spouse's family name would, since that edit is hidden
        // while the box is checked. The suffix has no counterpart for the spouse.
        const std::vector<TWinControl*> expected = {
            form->TitleEdit,          form->SpouseTitleEdit,
            form->FirstNameEdit,      form->SpouseNameEdit,
            form->MiddleNameEdit,     form->SpouseMiddleEdit,
            form->LastNameEdit,       form->SameLastName,
            form->SuffixEdit,         form->ContactAddressFrame->AddressSelectBox,
            form->ContactAddressFrame->MailingAddressCheckBox,
            home->AddressEdit,        home->CityEdit,
            home->StateEdit,          home->ZipEdit,
            home->CountryEdit,        home->PhoneEdit,
            home->DeliverableBox,     form->OKBtn};
        form->IsOrganization->SetFocus();
        for (TWinControl* control : expected) {
            // The key goes to whichever control has the focus now, not to the one expected before.
            // The walk is thus the form's own, and one wrong stop shifts the checks after it.
            SendMessageW(WidgetSet().GetFocus(), WM_KEYDOWN, VK_TAB, 0);
            Application()->ProcessMessages();
            EXPECT_TRUE(control->Focused()) << Utf16ToUtf8(control->Name());
        }
        form->CancelBtn->Click();
    });
    EditContactForm(FContacts.get());
}

// Opens each of the two dialogs from within the editor with an unsaved change, and looks for that
// change in them.
TEST_F(ContactEditor, GreetingsAndAddrBlockSaveTheTypedContactBeforeTheirDialogsShowIt)
{
    AddSmiths();
    WhenShown<TOrvEditContactForm>("", [this](TOrvEditContactForm* form) {
        form->ContactAddressFrame->SelectAddress(atBusiness);
        UpdateActions(form);
        EXPECT_FALSE(form->CustomizeBlockAction->Enabled()) << "the business address is blank";
        form->ContactAddressFrame->SelectAddress(atHome);
        TypeInto(form->ContactAddressFrame->HomeFrame->CityEdit, u"Chicago");
        UpdateActions(form);
        // Asserted because the rest makes sense only if the button can open its dialog.
        ASSERT_TRUE(form->CustomizeBlockAction->Enabled());
        // A callback set from inside another: it must be in place before Execute, which opens the
        // second dialog on top of the editor and returns when that one closes.
        WhenShown<TOrvEditContactAddressBlockForm>("", [](TOrvEditContactAddressBlockForm* block) {
            EXPECT_NE(block->BlockMemo->Text().find(u"Chicago"), WideString::npos);
            block->CancelBtn->Click();
        });
        form->CustomizeBlockAction->Execute();
        // The block dialog was cancelled, yet the editor has nothing left to save: the contact was
        // stored before that dialog opened.
        EXPECT_FALSE(form->Modified());

        TypeInto(form->MiddleNameEdit, u"Q");
        WhenShown<TOrvEditContactGreetingsForm>("", [](TOrvEditContactGreetingsForm* greetings) {
            EXPECT_NE(greetings->FullName->Text().find(u"Q"), WideString::npos);
            greetings->CancelBtn->Click();
        });
        form->EditGreetingsAction->Execute();
        // Cancel has nothing to undo here, as both buttons have already saved. That is why the
        // city and the middle name are found in the row below.
        form->CancelBtn->Click();
    });
    EditContactForm(FContacts.get());
    Reread();
    EXPECT_EQ(Text(u"HomeCity"), u"Chicago");
    EXPECT_EQ(Text(u"MiddleName"), u"Q");
}

} // namespace
