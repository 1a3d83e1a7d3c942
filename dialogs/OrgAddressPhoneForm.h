// "Organization Info": what the sending organisation's records hold for the
// shown contact's donor accounts (its logo, the account's name, address and
// phone, when each was last updated), with the choice to accept the
// organisation's address or phone, or to keep the program's own.
//
// Invariant: FAccountID is the donor account the fields show (-1: none) and
// FOrganizationID that account's organisation (0: none, the database
// settings then name the organisation).
#pragma once

#include "OrvToolWindowFrm.h"

class TOrvButton;
class TOrvContactOrgAddressEdit;
class TOrvEdit;
class TOrvImage;
class TOrvLabel;
class TOrvListBox;
class TOrvMenuItem;
class TOrvTableLink;
class TZelDataChangeNotifier;

class TOrgAddressPhoneForm : public TOrvToolWindowForm {
public:
    explicit TOrgAddressPhoneForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    void AccountListClick(TObject* Sender);
    void AddrKeepOrvZelBtnClick(TObject* Sender);
    void AddrAcceptOrgBtnClick(TObject* Sender);
    void PhoneKeepOrvZelBtnClick(TObject* Sender);
    void PhoneAcceptOrgBtnClick(TObject* Sender);
    void AccountPopupMenuPopup(TObject* Sender);
    void LinkAccountItemClick(TObject* Sender);

    TOrvImage* Image1 = nullptr;
    TOrvLabel* OrgNameLbl = nullptr;
    TOrvLabel* OrgAcctsLbl = nullptr;
    TOrvLabel* OrgAddrLbl = nullptr;
    TOrvLabel* OrgPhoneLbl = nullptr;
    TOrvLabel* AddressUpdateLbl = nullptr;
    TOrvLabel* PhoneUpdateLbl = nullptr;
    TOrvEdit* OrgNameEdit = nullptr;
    TOrvEdit* OrgAccountEdit = nullptr;
    TOrvEdit* OrgPhoneEdit = nullptr;
    TOrvContactOrgAddressEdit* AddressMemo = nullptr;
    TOrvButton* AddrKeepOrvZelBtn = nullptr;
    TOrvButton* AddrAcceptOrgBtn = nullptr;
    TOrvButton* PhoneKeepOrvZelBtn = nullptr;
    TOrvButton* PhoneAcceptOrgBtn = nullptr;
    TOrvListBox* AccountList = nullptr;
    TOrvMenuItem* LinkAccountItem = nullptr;

    Integer ShownContactID() const { return FContactID; }
    Integer SelectedAccountID() const { return FAccountID; }

private:
    void ContactChange(TObject* Sender);
    void RebuildAccountList();
    void ChooseAccount();
    void RefreshOrgFields();
    void RefreshAccountFields();
    void DonorAccountChange(TObject* Sender);
    // Marks the account's address (or phone) as seen: its last sync becomes its last update.
    void KeepOrvZel(const char16_t* SyncColumn, const char16_t* UpdateColumn);

    TOrvTableLink* FContactLink = nullptr;
    TZelDataChangeNotifier* FPropertyNotifier = nullptr;
    TZelDataChangeNotifier* FOrganizationNotifier = nullptr;
    TZelDataChangeNotifier* FDonorAccountNotifier = nullptr;
    Integer FContactID = -1;
    Integer FAccountID = -1;
    Integer FOrganizationID = 0;
    WideString FLogoURL;
};
