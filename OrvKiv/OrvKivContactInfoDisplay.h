// The contact at a glance: the mailing address block (the full name when
// there is none), the main phone, and the main e-mail or else a home page.
// The name opens the name and address editor; an address that is not
// deliverable is struck through line by line and opens that editor too; the
// phone dials or, when not operational, is struck through and opens the
// phones dialog; mail and web addresses open. The edit button and a double
// click open the name and address editor.
#pragma once

#include "OrvKivContactDisplay.h"

class TOrvKivContactInfoDisplay : public TOrvKivContactDisplay {
public:
    using TOrvKivContactDisplay::TOrvKivContactDisplay;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    void InternalUpdateInfo() override;
    void DoEditBtnClick() override;
    // Adds the links of one line of the address block (the name line
    // included).
    virtual void DealWithAddressLine(const WideString& Line);
    // Adds the links of the main phone's line; Number is the stored number.
    virtual void DealWithPhoneLine(const WideString& Line, const WideString& Number);
};
