// The edit in which a phone number is typed. It remembers the country of its
// number and, shortly after the user leaves it, rewrites the text into the
// canonical form of the contact-format engine, the same form the contact
// table's post rules give it; when the number's calling code does not point
// to exactly one country it asks the user to verify the number (once per
// change). A double click opens the same dialog with every country.
//
// Until its host starts it with a contact table (GetStarted) it is a plain
// edit.
#pragma once

#include "OrvKivPhoneNumber.h"
#include "OrvStdCtrls.h"

#include <functional>

class IContactTable;

// True when leaving the edit must not check its number (the user is
// cancelling the dialog around it).
using TCheckIfCancelEvent = std::function<bool()>;

class TOrvKivSinglePhoneEdit : public TOrvEdit {
public:
    explicit TOrvKivSinglePhoneEdit(TComponent* AOwner);
    ~TOrvKivSinglePhoneEdit() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // The country of the number; 0 for none. Setting another value raises
    // OnChange.
    Integer PhoneCountryID() const { return FPhoneCountryID; }
    void SetPhoneCountryID(Integer Value);
    Integer PhoneType() const { return FPhoneType; }
    void SetPhoneType(Integer Value) { FPhoneType = static_cast<TPhoneType>(Value); }
    TCheckIfCancelEvent CheckIfCancel;

    // Binds the edit to the current contact of ContactTable.
    void GetStarted(IContactTable* ContactTable, Integer PhoneCountryID, bool NewContact,
                    TCheckIfCancelEvent CheckIfCancel, TPhoneType PhoneType);

    // The check that runs 50 ms after the user left the edit: the country
    // settled, the text made canonical, and the verify dialog when the
    // calling code leaves the country open and the number was not verified
    // since it last changed.
    void CheckAfterExit();
    // Whether a check is waiting to run.
    bool CheckPending() const { return FTimer != 0; }

protected:
    void DoExit() override;
    void Change() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    Integer DefaultCallingCode();
    // The verify dialog; LimitToCode lists only the countries of the
    // number's calling code.
    void CheckPhone(bool LimitToCode);
    void StopTimer();

    Integer FPhoneCountryID = 0;
    TPhoneType FPhoneType = ptHome;
    IContactTable* FContactTable = nullptr;
    bool FNewContact = false;
    bool FChecked = false;
    unsigned FTimer = 0;
};
