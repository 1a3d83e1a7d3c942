// One of the contact's addresses (home, business or other) as its stored
// address block, struck through while the address is not deliverable. The
// edit button and a double click open the address dialog on that address.
// TOrvContactAddressEdit, on the partner database's contact table, shows the
// mailing address in red while the organisation's copy differs.
#pragma once

#include "OrvKivContactDisplay.h"

class TOrvAddressEdit : public TOrvKivContactDisplay {
public:
    using TOrvKivContactDisplay::TOrvKivContactDisplay;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // 1 to 3 (home, business, other); setting it shows that address.
    int AddressType() const { return FAddressType; }
    void SetAddressType(int Value);

protected:
    void InternalUpdateInfo() override;
    void DoEditBtnClick() override;

private:
    int FAddressType = 1;
};

class TOrvContactAddressEdit : public TOrvAddressEdit {
public:
    using TOrvAddressEdit::TOrvAddressEdit;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    // Raises "OrvTable must be a TOrvContactTable." for a table that keeps no
    // organisation's copy.
    void VerifyOrvTable(TOrvLinkedTable* Table) override;
    void InternalUpdateInfo() override;
};
