// The contact editor: a person's or couple's name parts or an organisation's
// name, and the three addresses with one phone each and the choice of the
// mailing address. It creates contacts and edits them, walks through the
// table with Prev and Next, and asks for the owner's own contact when a new
// database is made (first-contact mode, which cannot be left unsaved).
//
// Everything goes through the table's views and post rules: the derived
// texts (file-as, short name, greeting, full name, address blocks) are left
// to them, and the Greetings and Addr Block buttons save the contact and open
// their own dialogs. A save the table refuses is cancelled and shown, and the
// dialog keeps what the user typed. A new contact is tested for duplicates
// by the database first; a confirmed duplicate is not appended and the
// dialog shows the stored contact instead.
#pragma once

#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

#include <functional>
#include <memory>

class IContactTable;
class IOrvTable;
class TContactAddressFrame;
class THorzBandDataEntryOrderHelper;
class TOrvAction;
class TOrvActionList;
class TOrvComboBoxQV;
class TOrvHotLabel;
struct TAddressRec;
struct TNameRec;

class TOrvEditContactForm : public TOrvVynForm {
public:
    explicit TOrvEditContactForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // The lists, orders and address frame of ContactTable's database;
    // OrganizationDefault: whether a new contact starts as an organisation.
    // EOrvInternalError when the table is not open.
    void Prepare(IContactTable* ContactTable, bool OrganizationDefault);
    // Shows the table's current row.
    void InitializeContactFieldsForExistingContact();
    // Empties the form for a contact not yet appended.
    void InitializeContactFieldsForNewContact();
    // First-contact mode: the contact gets FirstContactID, its country comes
    // from RegistryKey's "CountryID" when the address gives none, the
    // navigation is hidden and the dialog saves however it is left.
    void StartFirstContact(Integer FirstContactID, const WideString& RegistryKey);

    // Saves what changed (always, while the first contact is pending). False
    // when the table refused the row (the error was shown, the typed values
    // stay) or a duplicate ended the dialog.
    bool Apply();

    bool Modified() const { return FModified; }
    bool NewContactMode() const { return FNewContactMode; }
    bool FirstContactPending() const { return FFirstContactPending; }
    bool AllNameFieldsAreBlank();
    // The country of the contact as typed; in first-contact mode the
    // application's country when nothing gives one.
    Integer GetDefaultCountryID_ForForm();
    void GetNameRec(TNameRec& NameRec);
    void GetAddressRec(TAddressRec& AddressRec);

    void IsOrganizationClick(TObject* Sender);
    void SameLastNameClick(TObject* Sender);
    void NameChange(TObject* Sender);
    void PersonalNameFieldWarningClick(TObject* Sender);
    void OKBtnClick(TObject* Sender);
    void CancelBtnClick(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void PrevContactActionExecute(TObject* Sender);
    void PrevContactActionUpdate(TObject* Sender);
    void NextContactActionExecute(TObject* Sender);
    void NextContactActionUpdate(TObject* Sender);
    void NewContactActionExecute(TObject* Sender);
    void NewContactActionUpdate(TObject* Sender);
    void ApplyActionExecute(TObject* Sender);
    void ApplyActionUpdate(TObject* Sender);
    void EditGreetingsActionExecute(TObject* Sender);
    void EditGreetingsActionUpdate(TObject* Sender);
    void CustomizeBlockActionExecute(TObject* Sender);
    void CustomizeBlockActionUpdate(TObject* Sender);

    TOrvCheckBox* IsOrganization = nullptr;
    TOrvGroupBox* NameGroupBox = nullptr;
    TOrvLabel* SpouseLbl = nullptr;
    TOrvLabel* TitleLbl = nullptr;
    TOrvComboBoxQV* TitleEdit = nullptr;
    TOrvComboBoxQV* SpouseTitleEdit = nullptr;
    TOrvLabel* FirstNameLbl = nullptr;
    TOrvEdit* FirstNameEdit = nullptr;
    TOrvEdit* SpouseNameEdit = nullptr;
    TOrvLabel* MiddleNameLbl = nullptr;
    TOrvEdit* MiddleNameEdit = nullptr;
    TOrvEdit* SpouseMiddleEdit = nullptr;
    TOrvLabel* LastNameLbl = nullptr;
    TOrvComboBoxQV* LastNameEdit = nullptr;
    TOrvEdit* SpouseLastName = nullptr;
    TOrvCheckBox* SameLastName = nullptr;
    TOrvLabel* SuffixLbl = nullptr;
    TOrvComboBoxQV* SuffixEdit = nullptr;
    TOrvGroupBox* OrgGroupBox = nullptr;
    TOrvLabel* CompanyLbl = nullptr;
    TOrvEdit* CompanyEdit = nullptr;
    TOrvHotLabel* PersonalNameFieldWarning = nullptr;
    TOrvGroupBox* AddressGroupBox = nullptr;
    TContactAddressFrame* ContactAddressFrame = nullptr;
    TOrvButton* OKBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;
    TOrvButton* ApplyBtn = nullptr;
    TOrvButton* PrevBtn = nullptr;
    TOrvButton* NextBtn = nullptr;
    TOrvButton* NewBtn = nullptr;
    TOrvButton* GreetingsBtn = nullptr;
    TOrvButton* AddrBlockBtn = nullptr;
    TOrvActionList* ActionList = nullptr;
    TOrvAction* PrevContactAction = nullptr;
    TOrvAction* NextContactAction = nullptr;
    TOrvAction* NewContactAction = nullptr;
    TOrvAction* EditGreetingsAction = nullptr;
    TOrvAction* CustomizeBlockAction = nullptr;
    TOrvAction* ApplyAction = nullptr;

private:
    IOrvTable* Rows() const;
    // The control of a name field, index niOrganizationName to niSpouseFamilyName.
    TControl* NameControl(int Index) const;
    // Fill sets the controls from code; then the group boxes follow and the
    // form counts as unchanged.
    void FillControls(const std::function<void()>& Fill);
    void AnyChange(TObject* Sender);
    // Which group box shows, and the warning that personal fields go.
    void ShowOrganizationState();
    void UpdatePersonalNameFieldWarning();
    // "Please enter your name." or "Please enter your ministry's name.".
    WideString FirstContactPrompt() const;
    // Writes the form into the row (editing or inserting); does not post.
    void ApplyForm();
    bool SaveExistingContact();
    // False when nothing was appended: the row was refused, or a duplicate
    // ended the dialog. A duplicate the dialog can show counts as saved.
    bool SaveNewContact();
    bool ShowDuplicateInstead(Integer DuplicateID);
    // Apply, then the table moved by Move, then the row shown.
    void ApplyAndMove(void (IOrvTable::*Move)());

    IContactTable* FContactTable = nullptr;
    THorzBandDataEntryOrderHelper* FNameOrder = nullptr;
    bool FOrganizationDefault = false;
    bool FNewContactMode = false;
    bool FFirstContactPending = false;
    bool FFirstContactLocked = false;
    Integer FFirstContactID = 0;
    WideString FCountryRegistryKey;
    bool FModified = false;
    // Set while the form fills its controls from code: no change is the user's.
    bool FLoading = false;
};

// The form for ContactTable's database, prepared but not shown; any error
// while building frees it and passes on.
std::unique_ptr<TOrvEditContactForm> GetContactForm(IContactTable* ContactTable, bool IsOrganization);
// Creates contacts, starting with an empty one.
void AddContactForm(IContactTable* ContactTable, bool IsOrganization);
// The owner's own contact of a new database, with the key FirstContactID.
void AddFirstContactForm(IContactTable* ContactTable, Integer FirstContactID, const WideString& RegistryKey,
                         bool IsOrganization);
// Edits the table's current contact.
void EditContactForm(IContactTable* ContactTable);
