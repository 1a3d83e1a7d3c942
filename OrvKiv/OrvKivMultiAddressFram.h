// The frame that holds a contact's home, business and other address (each a
// TCoreAddressFrame with its phone), shows one of them at a time, and marks
// which one is the mailing address. The mailing address is always one of the
// three.
#pragma once

#include "OrvKivAddress.h"
#include "OrvKivPhoneNumber.h"
#include "OrvVynForms.h"

#include <array>

class IContactTable;
class IKivDatabase;
class TBevel;
class TCoreAddressFrame;
class TOrvCheckBox;
class TOrvComboBox;

class TContactAddressFrame : public TOrvVynFrame {
public:
    explicit TContactAddressFrame(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // The lists and band order of each address frame; shows the home
    // address unless another is selected. The frame must have its parent.
    void InitializeFrame(IKivDatabase* Database);
    // Shows the current contact of ContactTable.
    void Load(IContactTable* ContactTable);
    // Writes the three addresses, their phones and the mailing address into
    // the current row, which is editing or inserting. A country outside the
    // list raises EOrvUserError before anything is written.
    void Apply(IContactTable* ContactTable);

    void SelectAddress(int AddressType);
    // 1 to 3; no selection counts as 1.
    int GetSelectedIndex();
    TCoreAddressFrame* GetSelectedFrame() { return GetFrame(GetSelectedIndex()); }
    // EOrvInternalError for a type outside 1 to 3.
    TCoreAddressFrame* GetFrame(int AddressType);
    int MailingAddressType() const { return FMailingType; }
    // The contact's country as its addresses give it: that of the mailing
    // address, or of the first typed one when that is blank.
    Integer GetDefaultCountryID_ForFrame(IKivDatabase* Database);

    void AddressSelectBoxChange(TObject* Sender);
    void MailingAddressCheckBoxClick(TObject* Sender);
    // The mailing address changed.
    TNotifyEvent OnChange;

    TOrvComboBox* AddressSelectBox = nullptr;
    TOrvCheckBox* MailingAddressCheckBox = nullptr;
    TBevel* Bevel = nullptr;
    TCoreAddressFrame* HomeFrame = nullptr;
    TCoreAddressFrame* BusinessFrame = nullptr;
    TCoreAddressFrame* OtherFrame = nullptr;

private:
    void UpdateMailingCheckBox();

    int FMailingType = atHome;
    bool FSettingCheckBox = false;
};

// The phone that goes with an address type.
TPhoneType PhoneTypeOfAddress(int AddressType);
