// The contacts window's name plate: the contact at a glance as
// TOrvKivContactInfoDisplay shows it, on the partner database's contact
// table. While the organisation's copy of the main address (or phone)
// differs from the contact's, the address lines (or the phone line) are red
// and a click on them asks the owner for the organisation's data.
#pragma once

#include "OrvKivContactInfoDisplay.h"

class TOrvContactWebNamePlate : public TOrvKivContactInfoDisplay {
public:
    using TOrvKivContactInfoDisplay::TOrvKivContactInfoDisplay;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TNotifyEvent OnRequestOrgWindow;

protected:
    // Raises "Internal Error: Value must be a TOrvContactTable." for a table
    // that keeps no organisation's copy.
    void VerifyOrvTable(TOrvLinkedTable* Table) override;
    void DealWithAddressLine(const WideString& Line) override;
    void DealWithPhoneLine(const WideString& Line, const WideString& Number) override;
    void DoRequestOrgWindow() override;
};
