/*
 * Edits a contact's name and addresses in one dialog, for new and existing contacts and for the
 * owner's first contact. GetContactForm builds and prepares the form, one of the two
 * InitializeContactFields methods fills it, and ShowModal runs it. Buttons and actions that leave
 * the current contact go through Apply, which saves an existing contact or tests a new one for a
 * duplicate and appends it. FLoading keeps filling apart from typing, FModified tells whether
 * there is something to save, and FNewContactMode and the two first-contact flags choose the path.
 */
#include "OrvKivEditNameAddressFrm.h"

#include "ClassRegistry.h"
#include "DB.h"
#include "Forms.h"
#include "OrvActnList.h"
#include "OrvComboBoxQV.h"
#include "OrvHotLabel.h"
#include "OrvKivAddress.h"
#include "OrvKivContactDialog.h"
#include "OrvKivCountryLookup.h"
#include "OrvKivDataEntryOrder.h"
#include "OrvKivDatabase.h"
#include "OrvKivEditAddressBlockFrm.h"
#include "OrvKivEditGreetingsFrm.h"
#include "OrvKivMultiAddressFram.h"
#include "OrvKivNameInfo.h"
#include "OrvKivNames.h"
#include "OrvKivSingleAddressFram.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "OrvTable.h"

#include <functional>

namespace {
ORV_RESOURCESTRING(OrvKivEditNameAddressFrm, SNewContact, "New Contact");
// This text and the next serve both as the caption for the owner's contact and, through
// FirstContactPrompt, as the name stored when the owner leaves the name fields blank.
ORV_RESOURCESTRING(OrvKivEditNameAddressFrm, SEnterMinistryName, "Please enter your ministry's name.");
ORV_RESOURCESTRING(OrvKivEditNameAddressFrm, SEnterYourName, "Please enter your name.");
ORV_RESOURCESTRING(OrvKivEditNameAddressFrm, SNotActive, "Internal Error: GetContactForm.Contact not active.");
ORV_RESOURCESTRING(OrvKivEditNameAddressFrm, SNoDefaultCountry, "Internal Error: No Default CountryID found.");
ORV_RESOURCESTRING(OrvKivEditNameAddressFrm, SSpouseTitle, "You must specify a title for both spouses.");
ORV_RESOURCESTRING(OrvKivEditNameAddressFrm, SSpouseGivenName,
                   "You must specify a given (first) name for both spouses.");

// The gap in pixels between two name bands.
constexpr int BandGap = 3;

} // namespace

TOrvEditContactForm::TOrvEditContactForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvComboBoxQVClasses(),
                                    RegisterOrvActionClasses(),
                                    RegisterClasses({&TOrvHotLabel::StaticClassInfo()}), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    // The edits and labels named below are set by ConstructBaseClassForm, so the helper can be
    // filled only after it. A set ties a leading edit to the controls that move with it, its label
    // and the spouse's counterpart; the suffix has no counterpart.
    FNameOrder = new THorzBandDataEntryOrderHelper(this);
    FNameOrder->AddDataEntryControlSet(TitleEdit, {TitleLbl, SpouseTitleEdit});
    FNameOrder->AddDataEntryControlSet(FirstNameEdit, {FirstNameLbl, SpouseNameEdit});
    FNameOrder->AddDataEntryControlSet(MiddleNameEdit, {MiddleNameLbl, SpouseMiddleEdit});
    FNameOrder->AddDataEntryControlSet(LastNameEdit, {LastNameLbl, SpouseLastName, SameLastName});
    FNameOrder->AddDataEntryControlSet(SuffixEdit, {SuffixLbl});
    // The organization box is laid exactly over the name box. ShowOrganizationState shows one of
    // the two at a time.
    OrgGroupBox->SetBounds(NameGroupBox->Left(), NameGroupBox->Top(), NameGroupBox->Width(), NameGroupBox->Height());
    // The address frame is made in code and owned by the form. It keeps 6 pixels free on either
    // side of its box, hence the width less 12.
    ContactAddressFrame = new TContactAddressFrame(this);
    ContactAddressFrame->SetName(u"ContactAddressFrame");
    ContactAddressFrame->SetParent(AddressGroupBox);
    ContactAddressFrame->SetBounds(6, 18, AddressGroupBox->Width() - 12, ContactAddressFrame->Height());
}

const TClassInfo& TOrvEditContactForm::StaticClassInfo()
{
    using T = TOrvEditContactForm;
    // Binds names to members and event handlers so that they can be found by name; a renamed
    // control or handler has to be renamed here too. The description is built once, on the first
    // call.
    static const TClassInfo Info =
        TClassInfoBuilder<T>(u"TOrvEditContactForm", &TOrvVynForm::StaticClassInfo())
            .Field(u"IsOrganization", &T::IsOrganization)
            .Field(u"NameGroupBox", &T::NameGroupBox)
            .Field(u"SpouseLbl", &T::SpouseLbl)
            .Field(u"TitleLbl", &T::TitleLbl)
            .Field(u"TitleEdit", &T::TitleEdit)
            .Field(u"SpouseTitleEdit", &T::SpouseTitleEdit)
            .Field(u"FirstNameLbl", &T::FirstNameLbl)
            .Field(u"FirstNameEdit", &T::FirstNameEdit)
            .Field(u"SpouseNameEdit", &T::SpouseNameEdit)
            .Field(u"MiddleNameLbl", &T::MiddleNameLbl)
            .Field(u"MiddleNameEdit", &T::MiddleNameEdit)
            .Field(u"SpouseMiddleEdit", &T::SpouseMiddleEdit)
            .Field(u"LastNameLbl", &T::LastNameLbl)
            .Field(u"LastNameEdit", &T::LastNameEdit)
            .Field(u"SpouseLastName", &T::SpouseLastName)
            .Field(u"SameLastName", &T::SameLastName)
            .Field(u"SuffixLbl", &T::SuffixLbl)
            .Field(u"SuffixEdit", &T::SuffixEdit)
            .Field(u"OrgGroupBox", &T::OrgGroupBox)
            .Field(u"CompanyLbl", &T::CompanyLbl)
            .Field(u"CompanyEdit", &T::CompanyEdit)
            .Field(u"PersonalNameFieldWarning", &T::PersonalNameFieldWarning)
            .Field(u"AddressGroupBox", &T::AddressGroupBox)
            .Field(u"OKBtn", &T::OKBtn)
            .Field(u"CancelBtn", &T::CancelBtn)
            .Field(u"ApplyBtn", &T::ApplyBtn)
            .Field(u"PrevBtn", &T::PrevBtn)
            .Field(u"NextBtn", &T::NextBtn)
            .Field(u"NewBtn", &T::NewBtn)
            .Field(u"GreetingsBtn", &T::GreetingsBtn)
            .Field(u"AddrBlockBtn", &T::AddrBlockBtn)
            .Field(u"ActionList", &T::ActionList)
            .Field(u"PrevContactAction", &T::PrevContactAction)
            .Field(u"NextContactAction", &T::NextContactAction)
            .Field(u"NewContactAction", &T::NewContactAction)
            .Field(u"EditGreetingsAction", &T::EditGreetingsAction)
            .Field(u"CustomizeBlockAction", &T::CustomizeBlockAction)
            .Field(u"ApplyAction", &T::ApplyAction)
            .Method(u"IsOrganizationClick", &T::IsOrganizationClick)
            .Method(u"SameLastNameClick", &T::SameLastNameClick)
            .Method(u"NameChange", &T::NameChange)
            .Method(u"PersonalNameFieldWarningClick", &T::PersonalNameFieldWarningClick)
            .Method(u"OKBtnClick", &T::OKBtnClick)
            .Method(u"CancelBtnClick", &T::CancelBtnClick)
            .Method(u"FormCloseQuery", &T::FormCloseQuery)
            .Method(u"PrevContactActionExecute", &T::PrevContactActionExecute)
            .Method(u"PrevContactActionUpdate", &T::PrevContactActionUpdate)
            .Method(u"NextContactActionExecute", &T::NextContactActionExecute)
            .Method(u"NextContactActionUpdate", &T::NextContactActionUpdate)
            .Method(u"NewContactActionExecute", &T::NewContactActionExecute)
            .Method(u"NewContactActionUpdate", &T::NewContactActionUpdate)
            .Method(u"ApplyActionExecute", &T::ApplyActionExecute)
            .Method(u"ApplyActionUpdate", &T::ApplyActionUpdate)
            .Method(u"EditGreetingsActionExecute", &T::EditGreetingsActionExecute)
            .Method(u"EditGreetingsActionUpdate", &T::EditGreetingsActionUpdate)
            .Method(u"CustomizeBlockActionExecute", &T::CustomizeBlockActionExecute)
            .Method(u"CustomizeBlockActionUpdate", &T::CustomizeBlockActionUpdate)
            .Build();
    return Info;
}

// The same contacts seen as table rows, for moving, IDs and the begin and end tests. It is asked
// for on each use, so Prepare must have set FContactTable first.
IOrvTable* TOrvEditContactForm::Rows() const
{
    return ContactRows(FContactTable);
}

// ---- building ----

void TOrvEditContactForm::Prepare(IContactTable* ContactTable, bool OrganizationDefault)
{
    FContactTable = ContactTable;
    FOrganizationDefault = OrganizationDefault;
    // Refuses a closed table before anything is read from its database.
    if (!Rows()->GetActive())
        throw EOrvInternalError(WideLoadResString(&SNotActive));
    IKivDatabase* database = ContactTable->GetKivDatabase();
    // The name bands are arranged in the order the database prescribes, so the order on the screen
    // need not be that of the sets in the constructor.
    FNameOrder->ArrangeDataEntryControls(database->GetNameOrder(), BandGap);
    database->GetTitles(TitleEdit->Items());
    database->GetSpouseTitles(SpouseTitleEdit->Items());
    database->GetFamilyNames(LastNameEdit->Items());
    database->GetSuffixes(SuffixEdit->Items());
    HandleNeeded();
    ContactAddressFrame->InitializeFrame(database);
    ContactAddressFrame->SelectAddress(atHome);
    // Changes inside a single address frame and changes in the surrounding frame both end in
    // AnyChange, so an address edit alone makes the contact count as modified. The loop relies on
    // the address types from atHome to atOther being consecutive.
    for (int type = atHome; type <= atOther; ++type)
        ContactAddressFrame->GetFrame(type)->OnChange = [this](TObject* Sender) { AnyChange(Sender); };
    ContactAddressFrame->OnChange = [this](TObject* Sender) { AnyChange(Sender); };
}

// The caller owns the form and still has to call one of the InitializeContactFields methods before
// showing it; up to then the controls hold no contact.
std::unique_ptr<TOrvEditContactForm> GetContactForm(IContactTable* ContactTable, bool IsOrganization)
{
    auto form = std::make_unique<TOrvEditContactForm>(nullptr);
    form->Prepare(ContactTable, IsOrganization);
    return form;
}

void AddContactForm(IContactTable* ContactTable, bool IsOrganization)
{
    std::unique_ptr<TOrvEditContactForm> form = GetContactForm(ContactTable, IsOrganization);
    form->InitializeContactFieldsForNewContact();
    form->ShowModal();
}

void AddFirstContactForm(IContactTable* ContactTable, Integer FirstContactID, const WideString& RegistryKey,
                         bool IsOrganization)
{
    std::unique_ptr<TOrvEditContactForm> form = GetContactForm(ContactTable, IsOrganization);
    form->InitializeContactFieldsForNewContact();
    // This has to follow the initialization, which would otherwise replace the prompt in the
    // caption with "New Contact".
    form->StartFirstContact(FirstContactID, RegistryKey);
    form->ShowModal();
}

void EditContactForm(IContactTable* ContactTable)
{
    // The false concerns contacts added later from within this dialog, which start as persons. The
    // kind of the contact being edited is read from its own record.
    std::unique_ptr<TOrvEditContactForm> form = GetContactForm(ContactTable, false);
    form->InitializeContactFieldsForExistingContact();
    form->ShowModal();
}

// ---- showing a contact ----

void TOrvEditContactForm::FillControls(const std::function<void()>& Fill)
{
    // While this is set, AnyChange records nothing and IsOrganizationClick returns at once. That
    // is why the organization state is brought up to date here, after the controls are filled.
    FLoading = true;
    try {
        Fill();
        ShowOrganizationState();
    } catch (...) {
        FLoading = false;
        throw;
    }
    FLoading = false;
    // Freshly filled controls count as unmodified. After an exception this line is not reached,
    // and the mark keeps its former value.
    FModified = false;
}

// The position in the list is the name-field index, so the list and the ni constants must keep the
// same order, from the organization name to the spouse's family name. The loops over these fields
// depend on it.
TControl* TOrvEditContactForm::NameControl(int Index) const
{
    TControl* const Controls[] = {CompanyEdit,     TitleEdit,      FirstNameEdit,    MiddleNameEdit,
                                  LastNameEdit,    SuffixEdit,     SpouseTitleEdit,  SpouseNameEdit,
                                  SpouseMiddleEdit, SpouseLastName};
    return Controls[Index];
}

void TOrvEditContactForm::InitializeContactFieldsForExistingContact()
{
    FillControls([this] {
        TNameInfo* names = FContactTable->GetNameInfo();
        SetCaption(ContactDialogCaption(FContactTable));
        FNewContactMode = false;
        IsOrganization->SetChecked(names->GetBooleanValue(niIsOrganization));
        for (int index = niOrganizationName; index <= niSpouseFamilyName; ++index)
            NameControl(index)->SetText(names->GetWideStringValue(index));
        const WideString spouseFamilyName = names->GetWideStringValue(niSpouseFamilyName);
        // An empty spouse's family name means the same name as the contact's. With the family name
        // "Smith", a stored "" or "Smith" ticks the box, while "Jones" leaves it unticked and
        // shows the edit.
        SameLastName->SetChecked(spouseFamilyName.empty() ||
                                 spouseFamilyName == names->GetWideStringValue(niFamilyName));
        SpouseLastName->SetVisible(!SameLastName->Checked());
        // The dialog opens on the contact's main address.
        ContactAddressFrame->SelectAddress(FContactTable->GetAddressInfo()->GetQMainAddressType());
        ContactAddressFrame->Load(FContactTable);
    });
}

void TOrvEditContactForm::InitializeContactFieldsForNewContact()
{
    FillControls([this] {
        SetCaption(WideLoadResString(&SNewContact));
        FNewContactMode = true;
        IsOrganization->SetChecked(FOrganizationDefault);
        for (int index = niOrganizationName; index <= niSpouseFamilyName; ++index)
            NameControl(index)->SetText(u"");
        SameLastName->SetChecked(true);
        SpouseLastName->SetVisible(false);
        // An organization starts on the business address, a person on the home address.
        ContactAddressFrame->SelectAddress(FOrganizationDefault ? atBusiness : atHome);
        ContactAddressFrame->MailingAddressCheckBoxClick(ContactAddressFrame->MailingAddressCheckBox);
        const Integer countryID = FContactTable->GetKivDatabase()->GetDefaultCountryID();
        // The three frames get the same default country, but a phone type that goes with their own
        // address type.
        for (int type = atHome; type <= atOther; ++type)
            ContactAddressFrame->GetFrame(type)->PrepFrameForNew(FContactTable, PhoneTypeOfAddress(type), countryID);
    });
}

void TOrvEditContactForm::StartFirstContact(Integer FirstContactID, const WideString& RegistryKey)
{
    FFirstContactID = FirstContactID;
    FCountryRegistryKey = RegistryKey;
    // The two flags end at different times. The lock stays for the life of the dialog and keeps
    // moving, adding and applying switched off; the pending flag is cleared by SaveNewContact once
    // the contact is stored.
    FFirstContactLocked = true;
    FFirstContactPending = true;
    // No close box: the owner's contact is needed before anything else.
    SetBorderIcons(0);
    SetCaption(FirstContactPrompt());
    // Disabling the actions here would not last by itself, as their update handlers set the state
    // again; those handlers therefore test FFirstContactLocked too.
    for (TOrvAction* action : {PrevContactAction, NextContactAction, NewContactAction, ApplyAction}) {
        action->SetVisible(false);
        action->SetEnabled(false);
    }
}

WideString TOrvEditContactForm::FirstContactPrompt() const
{
    return WideLoadResString(FOrganizationDefault ? &SEnterMinistryName : &SEnterYourName);
}

// ---- changes ----

void TOrvEditContactForm::AnyChange(TObject*)
{
    if (!FLoading)
        FModified = true;
}

void TOrvEditContactForm::NameChange(TObject* Sender)
{
    AnyChange(Sender);
    // During loading the warning would be judged on half-filled controls; FillControls has it
    // updated once at the end.
    if (!FLoading)
        UpdatePersonalNameFieldWarning();
}

void TOrvEditContactForm::SameLastNameClick(TObject* Sender)
{
    // This runs during loading too, as only AnyChange looks at FLoading. Hiding the edit keeps its
    // text, but saving ignores that text while the box is ticked.
    SpouseLastName->SetVisible(!SameLastName->Checked());
    AnyChange(Sender);
}

void TOrvEditContactForm::IsOrganizationClick(TObject* Sender)
{
    if (FLoading)
        return;
    // The name typed so far is carried over to the other kind, but only into an empty field. If
    // "Grace Church" was typed as a last name and the box is then ticked, it becomes the
    // organization name as well, and the last name keeps its copy.
    if (IsOrganization->Checked()) {
        if (CompanyEdit->Text().empty() && !LastNameEdit->Text().empty())
            CompanyEdit->SetText(LastNameEdit->Text());
    } else if (LastNameEdit->Text().empty() && !CompanyEdit->Text().empty()) {
        LastNameEdit->SetText(CompanyEdit->Text());
    }
    ShowOrganizationState();
    AnyChange(Sender);
    // As long as a new contact has neither a name nor an address, the address shown follows the
    // kind of contact. Once something has been typed, the user's page is left alone.
    if (FNewContactMode && AllNameFieldsAreBlank() && ContactAddressFrame->HomeFrame->AddressIsBlank() &&
        ContactAddressFrame->BusinessFrame->AddressIsBlank() && ContactAddressFrame->OtherFrame->AddressIsBlank()) {
        ContactAddressFrame->SelectAddress(IsOrganization->Checked() ? atBusiness : atHome);
        ContactAddressFrame->MailingAddressCheckBoxClick(ContactAddressFrame->MailingAddressCheckBox);
    }
}

void TOrvEditContactForm::ShowOrganizationState()
{
    NameGroupBox->SetVisible(!IsOrganization->Checked());
    OrgGroupBox->SetVisible(IsOrganization->Checked());
    UpdatePersonalNameFieldWarning();
}

void TOrvEditContactForm::UpdatePersonalNameFieldWarning()
{
    bool personalFields = false;
    // The family name is left out of the loop and judged by itself below, because it may be just
    // the copy that IsOrganizationClick makes or starts from. "Grace Church" in both fields gives
    // no warning; "Smith" beside "Grace Church" does.
    for (int index = niTitle; index <= niSpouseFamilyName; ++index)
        if (index != niFamilyName)
            personalFields = personalFields || !NameControl(index)->Text().empty();
    const WideString familyName = LastNameEdit->Text();
    personalFields = personalFields || (!familyName.empty() && familyName != CompanyEdit->Text());
    // The warning matters for an organization because ApplyForm stores its personal name fields as
    // empty.
    PersonalNameFieldWarning->SetVisible(IsOrganization->Checked() && personalFields);
}

void TOrvEditContactForm::PersonalNameFieldWarningClick(TObject*)
{
    // Going back to a person is what keeps the personal names, since they are then stored and not
    // blanked.
    IsOrganization->SetChecked(false);
}

// Looks at the organization name and the personal names alike, including those in the box that is
// hidden at the moment.
bool TOrvEditContactForm::AllNameFieldsAreBlank()
{
    for (int index = niOrganizationName; index <= niSpouseFamilyName; ++index)
        if (!NameControl(index)->Text().empty())
            return false;
    return true;
}

// ---- the records of the duplicate test ----

Integer TOrvEditContactForm::GetDefaultCountryID_ForForm()
{
    // The country is sought in the address frame first, then, for the owner's contact, under the
    // registry key given to StartFirstContact. 0 means none was found, and the method throws
    // rather than return it.
    Integer countryID = ContactAddressFrame->GetDefaultCountryID_ForFrame(FContactTable->GetKivDatabase());
    if (countryID == 0 && FFirstContactLocked)
        countryID = GetApplicationCountryID(FCountryRegistryKey);
    if (countryID == 0)
        throw EOrvInternalError(WideLoadResString(&SNoDefaultCountry));
    return countryID;
}

void TOrvEditContactForm::GetNameRec(TNameRec& NameRec)
{
    // Starting from an empty record leaves the fields not set below blank: the personal names of
    // an organization, the organization name of a person, and the spouse's family name while the
    // box for the same name is ticked.
    NameRec = TNameRec();
    NameRec.CountryID = GetDefaultCountryID_ForForm();
    NameRec.IsOrganization = IsOrganization->Checked();
    if (NameRec.IsOrganization) {
        NameRec.OrganizationName = CompanyEdit->Text();
        // Personal names left in the hidden controls thus take no part in the duplicate test, just
        // as ApplyForm does not store them.
        return;
    }
    NameRec.Title = TitleEdit->Text();
    NameRec.GivenName = FirstNameEdit->Text();
    NameRec.MiddleName = MiddleNameEdit->Text();
    NameRec.FamilyName = LastNameEdit->Text();
    NameRec.Suffix = SuffixEdit->Text();
    NameRec.SpouseTitle = SpouseTitleEdit->Text();
    NameRec.SpouseGivenName = SpouseNameEdit->Text();
    NameRec.SpouseMiddleName = SpouseMiddleEdit->Text();
    if (!SameLastName->Checked())
        NameRec.SpouseFamilyName = SpouseLastName->Text();
}

void TOrvEditContactForm::GetAddressRec(TAddressRec& AddressRec)
{
    TNameRec nameRec;
    GetNameRec(nameRec);
    // The address compared is the one marked for mailing, which need not be the one on the screen.
    TCoreAddressFrame* frame = ContactAddressFrame->GetFrame(ContactAddressFrame->MailingAddressType());
    AddressRec = TAddressRec();
    AddressRec.CountryID = nameRec.CountryID;
    // The full name is built from the controls and the country, since a new contact has no stored
    // one yet.
    AddressRec.FullName = GetFullName(nameRec, FContactTable->GetKivDatabase()->GetCountryTable());
    AddressRec.StreetAddress = frame->AddressEdit->Text();
    AddressRec.City = frame->CityEdit->Text();
    AddressRec.StateProvince = frame->StateEdit->Text();
    AddressRec.PostalCode = frame->ZipEdit->Text();
}

// ---- saving ----

void TOrvEditContactForm::ApplyForm()
{
    TNameInfo* names = FContactTable->GetNameInfo();
    // The old kind is read before the next line overwrites it; the branch for a person needs it.
    const bool wasOrganization = names->GetBooleanValue(niIsOrganization);
    names->SetBooleanValue(niIsOrganization, IsOrganization->Checked());
    if (IsOrganization->Checked()) {
        names->SetWideStringValue(niOrganizationName, CompanyEdit->Text());
        // An organization keeps no personal names, so texts still in the hidden controls are
        // dropped here.
        for (int index = niTitle; index <= niSpouseFamilyName; ++index)
            names->SetWideStringValue(index, u"");
    } else {
        // The organization name is cleared only when an organization turns into a person. For a
        // contact that was a person already, the stored value is left untouched.
        if (wasOrganization)
            names->SetWideStringValue(niOrganizationName, u"");
        // A title for the spouse alone is refused, and so is a given name below. Throwing stops
        // the copying, so the address is not applied and the saving routine that called this
        // handles the error.
        if (!SpouseTitleEdit->Text().empty() && TitleEdit->Text().empty())
            throw EOrvUserError(WideLoadResString(&SSpouseTitle));
        if (!SpouseNameEdit->Text().empty() && FirstNameEdit->Text().empty())
            throw EOrvUserError(WideLoadResString(&SSpouseGivenName));
        for (int index = niTitle; index <= niSpouseMiddleName; ++index)
            names->SetWideStringValue(index, NameControl(index)->Text());
        // Equal names are stored as an empty spouse's name, the form in which
        // InitializeContactFieldsForExistingContact recognizes the same name. "Smith" typed for
        // both is stored as "" and ticks the box when the contact is shown again.
        const bool sameFamilyName = SameLastName->Checked() || SpouseLastName->Text() == LastNameEdit->Text();
        names->SetWideStringValue(niSpouseFamilyName, sameFamilyName ? WideString() : SpouseLastName->Text());
    }
    ContactAddressFrame->Apply(FContactTable);
}

bool TOrvEditContactForm::Apply()
{
    // With nothing to save the answer is true, so callers go on to close or move. The owner's
    // contact is the exception: it is saved even when nothing was typed.
    if (!FModified && !FFirstContactPending)
        return true;
    THourGlass hourGlass;
    if (!FNewContactMode)
        return SaveExistingContact();
    // The owner's contact skips the duplicate test and goes straight to being appended.
    if (!FFirstContactPending) {
        TNameRec nameRec;
        TAddressRec addressRec;
        Integer duplicateID = 0;
        try {
            GetNameRec(nameRec);
            GetAddressRec(addressRec);
            if (FContactTable->GetKivDatabase()->DuplicateExists(nameRec, addressRec, duplicateID))
                return ShowDuplicateInstead(duplicateID);
        } catch (...) {
            // An error in the test, such as a missing default country, is shown here and reported
            // as false, so the dialog stays open with what was typed.
            Application()->HandleException(this);
            return false;
        }
    }
    return SaveNewContact();
}

bool TOrvEditContactForm::SaveExistingContact()
{
    // On failure FModified stays set, so the changes still count as unsaved and the next Apply
    // tries again.
    if (!SaveContactDialog(this, FContactTable, [this] { ApplyForm(); }))
        return false;
    Rows()->ForceID(Rows()->GetQID());
    FModified = false;
    return true;
}

bool TOrvEditContactForm::ShowDuplicateInstead(Integer DuplicateID)
{
    IOrvTable* rows = Rows();
    // Begin and end at once mean a table without rows: there is no contact to show, so the dialog
    // closes as cancelled. Returning false keeps OKBtnClick from replacing that result with mrOk.
    if (rows->GetBof() && rows->GetEof()) {
        SetModalResult(mrCancel);
        return false;
    }
    // The stored contact the user just confirmed, when this table holds it
    // (a group may not); else the row the table stands on.
    if (auto* table = dynamic_cast<TOrvTable*>(rows); table != nullptr)
        table->GotoID(DuplicateID);
    // The ID is read after the jump, so it belongs to the row the table now stands on.
    const Integer id = rows->GetQID();
    InitializeContactFieldsForExistingContact();
    rows->ForceID(id);
    FModified = false;
    // True lets the caller go on as after a save, although the typed contact was not stored.
    // Loading the existing contact has also ended the new-contact mode.
    return true;
}

bool TOrvEditContactForm::SaveNewContact()
{
    IOrvTable* rows = Rows();
    IKivDatabase* database = FContactTable->GetKivDatabase();
    // The table's own setting is remembered and put back on each way out, whether the append
    // succeeds, fails or throws.
    const bool checkForDuplicates = FContactTable->GetCheckForDuplicates();
    // The dialog has made its own test (or needs none for the owner).
    FContactTable->SetCheckForDuplicates(false);
    bool saved = false;
    try {
        saved = AppendContactDialog(this, FContactTable, [this, rows, database] {
            if (FFirstContactPending) {
                // The ID and the countries are set inside the callback, so they apply to the row
                // being appended and are in place before ApplyForm copies the controls.
                rows->SetQID(FFirstContactID);
                // A first contact left blank still needs a name. A person who typed nothing gets
                // "Please enter your name." as the last name, an organization the ministry's
                // prompt as its organization name.
                if (AllNameFieldsAreBlank())
                    (IsOrganization->Checked() ? static_cast<TControl*>(CompanyEdit)
                                               : static_cast<TControl*>(LastNameEdit))
                        ->SetText(FirstContactPrompt());
                const Integer countryID = GetDefaultCountryID_ForForm();
                // The country found for the owner becomes the database's default for contacts and
                // for mailings.
                database->SetDefaultCountryID(countryID);
                database->SetMailingFromCountryID(countryID);
            }
            ApplyForm();
        });
    } catch (...) {
        FContactTable->SetCheckForDuplicates(checkForDuplicates);
        throw;
    }
    FContactTable->SetCheckForDuplicates(checkForDuplicates);
    if (!saved) {
        // The prompt stood in for a name only for this save.
        for (TControl* edit : {static_cast<TControl*>(CompanyEdit), static_cast<TControl*>(LastNameEdit)})
            if (FFirstContactPending && edit->Text() == FirstContactPrompt())
                edit->SetText(u"");
        return false;
    }
    // The flags change only after a successful append. From here on Apply edits this row instead
    // of appending another, and the dialog may close without saving again.
    FNewContactMode = false;
    FFirstContactPending = false;
    rows->ForceID(rows->GetQID());
    SetCaption(ContactDialogCaption(FContactTable));
    FModified = false;
    return true;
}

// ---- buttons and actions ----

void TOrvEditContactForm::OKBtnClick(TObject*)
{
    // If the save fails no result is set, and the dialog stays open.
    if (Apply())
        SetModalResult(mrOk);
}

void TOrvEditContactForm::CancelBtnClick(TObject*)
{
    SetModalResult(mrCancel);
}

// The owner's contact is saved however the dialog is left.
void TOrvEditContactForm::FormCloseQuery(TObject*, bool& CanClose)
{
    // Leaving with Cancel comes through here as well, and a failed save keeps the dialog open.
    // After OK has stored the contact the flag is already cleared, so it is not saved twice.
    if (FFirstContactPending)
        CanClose = Apply();
}

void TOrvEditContactForm::ApplyAndMove(void (IOrvTable::*Move)())
{
    // The current contact is saved before the table leaves its row; if that fails, neither the
    // table nor the controls move. The member pointer lets Prior and Next share this order of
    // steps.
    if (!Apply())
        return;
    (Rows()->*Move)();
    InitializeContactFieldsForExistingContact();
}

void TOrvEditContactForm::PrevContactActionExecute(TObject*)
{
    ApplyAndMove(&IOrvTable::Prior);
}

void TOrvEditContactForm::PrevContactActionUpdate(TObject*)
{
    // The lock is tested first, as this handler would otherwise enable the action that
    // StartFirstContact has switched off.
    PrevContactAction->SetEnabled(!FFirstContactLocked && !Rows()->GetBof());
}

void TOrvEditContactForm::NextContactActionExecute(TObject*)
{
    ApplyAndMove(&IOrvTable::Next);
}

void TOrvEditContactForm::NextContactActionUpdate(TObject*)
{
    NextContactAction->SetEnabled(!FFirstContactLocked && !Rows()->GetEof());
}

void TOrvEditContactForm::NewContactActionExecute(TObject*)
{
    if (!Apply())
        return;
    // The contact just left is stored by now, so the controls can be emptied. The new one takes
    // the kind given to Prepare, not that of the contact shown before.
    InitializeContactFieldsForNewContact();
    IsOrganization->SetFocus();
}

void TOrvEditContactForm::NewContactActionUpdate(TObject*)
{
    NewContactAction->SetEnabled(!FFirstContactLocked);
}

void TOrvEditContactForm::ApplyActionExecute(TObject*)
{
    // The result is not needed, as the dialog stays open either way; after a failure FModified
    // keeps the action enabled.
    Apply();
}

void TOrvEditContactForm::ApplyActionUpdate(TObject*)
{
    ApplyAction->SetEnabled(!FFirstContactLocked && FModified);
}

void TOrvEditContactForm::EditGreetingsActionExecute(TObject*)
{
    // The greetings dialog works on the table's current contact, so what was typed here has to be
    // stored first.
    if (Apply())
        EditContactGreetingsForm(FContactTable);
}

void TOrvEditContactForm::EditGreetingsActionUpdate(TObject*)
{
    // A name must be there, and the owner's contact must be stored already. The last test rules
    // out a new contact in which nothing has been changed: Apply would return true without
    // appending it, and the dialog would open on another row.
    EditGreetingsAction->SetEnabled(!AllNameFieldsAreBlank() && !FFirstContactPending &&
                                    !(FNewContactMode && !FModified));
}

void TOrvEditContactForm::CustomizeBlockActionExecute(TObject*)
{
    // The address selected on the screen is the one whose block is edited; it is saved first for
    // the same reason as in the greetings action.
    if (Apply())
        EditContactAddressBlock(FContactTable, ContactAddressFrame->GetSelectedIndex());
}

void TOrvEditContactForm::CustomizeBlockActionUpdate(TObject*)
{
    // The rule is that of the greetings action, with the selected address in place of the name: an
    // empty address has no block to customize.
    CustomizeBlockAction->SetEnabled(!ContactAddressFrame->GetSelectedFrame()->AddressIsBlank() &&
                                     !FFirstContactPending && !(FNewContactMode && !FModified));
}
