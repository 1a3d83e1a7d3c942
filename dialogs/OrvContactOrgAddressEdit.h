// A memo that shows the address the sending organisation holds for one of
// the contact's donor accounts.
#pragma once

#include "OrvStdCtrls.h"

class TOrvDonorAccountTable;

// The second address line: the city, ", " and the state when both are
// there (the state alone otherwise), then two blanks and the postal code
// when there is something before it.
WideString OrgCityStatePostalLine(const WideString& City, const WideString& State, const WideString& PostalCode);

class TOrvContactOrgAddressEdit : public TOrvMemo {
public:
    using TOrvMemo::TOrvMemo;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Moves Table to the account and shows its street, then city, state and
    // postal code, each line only when not blank.
    void DisplayAddress(TOrvDonorAccountTable* Table, Integer DonorAccountID);
};
