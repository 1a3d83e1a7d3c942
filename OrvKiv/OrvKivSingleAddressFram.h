// The frame in which one address of a contact is typed, with the phone that
// belongs to it: street lines, city, state, postal code and country (stacked
// in the database's address order), the phone and the deliverable mark.
// Deliverable follows the typing (checked once a street is typed, unchecked
// when the address is blank); in a new contact the database's default
// country is filled in as soon as something is typed, and the phone takes
// the address's country while it has none of its own.
#pragma once

#include "OrvKivPhoneNumber.h"
#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

class IContactTable;
class IKivDatabase;
class THorzBandDataEntryOrderHelper;
class TSingleAddressInfo;
class TSinglePhoneInfo;
class TOrvComboBoxQV;
class TOrvKivSinglePhoneEdit;

class TCoreAddressFrame : public TOrvVynFrame {
public:
    explicit TCoreAddressFrame(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // The city, state and country lists and the band order of Database.
    void InitializeLists(IKivDatabase* Database);
    // Stacks the five address bands in the database's address order.
    void InitOrder(IKivDatabase* Database);
    // Empties the frame for a new contact, whose addresses get
    // DefaultCountryID as soon as they are typed.
    void PrepFrameForNew(IContactTable* ContactTable, TPhoneType PhoneType, Integer DefaultCountryID);
    // Street, city, state and postal code are all empty.
    bool AddressIsBlank();
    // The country typed: DefaultCountryID for none, the item's country for a
    // text of the list; any other text focuses the box and raises
    // EOrvUserError naming the frame (its hint).
    Integer GetCountryBox(Integer DefaultCountryID);

    // Shows a stored address and its phone for an existing contact.
    void LoadAddress(IContactTable* ContactTable, TSingleAddressInfo* Address, TSinglePhoneInfo* Phone);
    // Writes the frame into the address and its phone (the row editing);
    // CountryID is the address's country as GetCountryBox gave it.
    void ApplyAddress(TSingleAddressInfo* Address, TSinglePhoneInfo* Phone, Integer CountryID);

    void AnyEditChange(TObject* Sender);
    TNotifyEvent OnChange;

    TOrvLabel* AddressLbl = nullptr;
    TOrvMemo* AddressEdit = nullptr;
    TOrvLabel* CityLbl = nullptr;
    TOrvComboBoxQV* CityEdit = nullptr;
    TOrvLabel* StateLbl = nullptr;
    TOrvComboBoxQV* StateEdit = nullptr;
    TOrvLabel* ZipLbl = nullptr;
    TOrvEdit* ZipEdit = nullptr;
    TOrvLabel* CountryLbl = nullptr;
    TOrvComboBoxQV* CountryEdit = nullptr;
    TOrvLabel* PhoneLbl = nullptr;
    TOrvKivSinglePhoneEdit* PhoneEdit = nullptr;
    TOrvCheckBox* DeliverableBox = nullptr;

private:
    THorzBandDataEntryOrderHelper* FOrder = nullptr;
    Integer FDefaultCountryID = 0;
    bool FNewContact = false;
};
