// The dialog that edits a contact's nineteen phones: each number with its
// operational mark, and the choice of the main phone among the numbers
// typed. A number typed into is marked operational and an empty one is not;
// a number whose mark is off is shown struck through.
#pragma once

#include "OrvKivPhoneNumber.h"
#include "OrvKivSinglePhoneEdit.h"
#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

#include <array>

class IContactTable;

class TOrvEditContactPhoneForm : public TOrvVynForm {
public:
    explicit TOrvEditContactPhoneForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Shows the current contact's phones, each edit started for it.
    void Prepare(IContactTable* ContactTable);
    // Writes the numbers, their countries and marks and the main phone (the
    // table is editing).
    void WriteTo(IContactTable* ContactTable);

    // PhoneType 0 to 18; EOrvInternalError "Unexpected phone type." for
    // another.
    TOrvKivSinglePhoneEdit* PhoneEdit(int PhoneType) const;
    TOrvCheckBox* PhoneBox(int PhoneType) const;
    TOrvLabel* PhoneLabel(int PhoneType) const;

    void PhoneChange(TObject* Sender);

    TOrvKivSinglePhoneEdit* Home1 = nullptr;
    TOrvCheckBox* Home1Box = nullptr;
    TOrvLabel* Home1Lbl = nullptr;
    TOrvKivSinglePhoneEdit* Home2 = nullptr;
    TOrvCheckBox* Home2Box = nullptr;
    TOrvLabel* Home2Lbl = nullptr;
    TOrvKivSinglePhoneEdit* HomeFax = nullptr;
    TOrvCheckBox* HomeFaxBox = nullptr;
    TOrvLabel* HomeFaxLbl = nullptr;
    TOrvKivSinglePhoneEdit* Business1 = nullptr;
    TOrvCheckBox* Business1Box = nullptr;
    TOrvLabel* Business1Lbl = nullptr;
    TOrvKivSinglePhoneEdit* Business2 = nullptr;
    TOrvCheckBox* Business2Box = nullptr;
    TOrvLabel* Business2Lbl = nullptr;
    TOrvKivSinglePhoneEdit* BusinessFax = nullptr;
    TOrvCheckBox* BusinessFaxBox = nullptr;
    TOrvLabel* BusinessFaxLbl = nullptr;
    TOrvKivSinglePhoneEdit* CompanyMain = nullptr;
    TOrvCheckBox* CompanyMainBox = nullptr;
    TOrvLabel* CompanyMainLbl = nullptr;
    TOrvKivSinglePhoneEdit* Assistant = nullptr;
    TOrvCheckBox* AssistantBox = nullptr;
    TOrvLabel* AssistantLbl = nullptr;
    TOrvKivSinglePhoneEdit* Other = nullptr;
    TOrvCheckBox* OtherBox = nullptr;
    TOrvLabel* OtherLbl = nullptr;
    TOrvKivSinglePhoneEdit* OtherFax = nullptr;
    TOrvCheckBox* OtherFaxBox = nullptr;
    TOrvLabel* OtherFaxLbl = nullptr;
    TOrvKivSinglePhoneEdit* Car = nullptr;
    TOrvCheckBox* CarBox = nullptr;
    TOrvLabel* CarLbl = nullptr;
    TOrvKivSinglePhoneEdit* Mobile = nullptr;
    TOrvCheckBox* MobileBox = nullptr;
    TOrvLabel* MobileLbl = nullptr;
    TOrvKivSinglePhoneEdit* Pager = nullptr;
    TOrvCheckBox* PagerBox = nullptr;
    TOrvLabel* PagerLbl = nullptr;
    TOrvKivSinglePhoneEdit* Callback = nullptr;
    TOrvCheckBox* CallbackBox = nullptr;
    TOrvLabel* CallbackLbl = nullptr;
    TOrvKivSinglePhoneEdit* ISDN = nullptr;
    TOrvCheckBox* ISDNBox = nullptr;
    TOrvLabel* ISDNLbl = nullptr;
    TOrvKivSinglePhoneEdit* Primary = nullptr;
    TOrvCheckBox* PrimaryBox = nullptr;
    TOrvLabel* PrimaryLbl = nullptr;
    TOrvKivSinglePhoneEdit* Radio = nullptr;
    TOrvCheckBox* RadioBox = nullptr;
    TOrvLabel* RadioLbl = nullptr;
    TOrvKivSinglePhoneEdit* Telex = nullptr;
    TOrvCheckBox* TelexBox = nullptr;
    TOrvLabel* TelexLbl = nullptr;
    TOrvKivSinglePhoneEdit* TTYTDD = nullptr;
    TOrvCheckBox* TTYTDDBox = nullptr;
    TOrvLabel* TTYTDDLbl = nullptr;
    TOrvLabel* HomeGroupLbl = nullptr;
    TOrvLabel* BusinessGroupLbl = nullptr;
    TOrvLabel* OtherGroupLbl = nullptr;
    TOrvLabel* CellularGroupLbl = nullptr;
    TOrvLabel* MiscGroupLbl = nullptr;
    TOrvLabel* MainPhoneLbl = nullptr;
    TOrvComboBox* PreferedPhoneBox = nullptr;
    TOrvLabel* NoteLbl = nullptr;
    TOrvButton* OKBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;

private:
    void RebuildMainPhoneBox();

    bool FUpdating = false;
};

// The dialog for the table's current contact; OK writes and posts.
void EditContactPhoneForm(IContactTable* ContactTable);
