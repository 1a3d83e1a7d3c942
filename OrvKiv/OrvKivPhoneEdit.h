// The contact's phone list: one line per stored phone, the main phone marked
// "* ". An operational phone's number dials; a phone that is not operational
// is struck through and opens the phones dialog, as do the edit button and a
// double click. TOrvContactPhoneEdit, on the partner database's contact
// table, shows the main phone in red while the organisation's copy differs,
// and a click on it asks the owner for the organisation's data.
#pragma once

#include "OrvKivContactDisplay.h"

class TOrvPhoneEdit : public TOrvKivContactDisplay {
public:
    using TOrvKivContactDisplay::TOrvKivContactDisplay;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    void InternalUpdateInfo() override;
    void DoEditBtnClick() override;
    // Writes the line of the phone type with its links.
    virtual void AddPhoneText(int PhoneType);
};

class TOrvContactPhoneEdit : public TOrvPhoneEdit {
public:
    using TOrvPhoneEdit::TOrvPhoneEdit;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TNotifyEvent OnRequestOrgWindow;

protected:
    // Raises "OrvTable must be a TOrvContactTable." for a table that keeps no
    // organisation's copy.
    void VerifyOrvTable(TOrvLinkedTable* Table) override;
    void AddPhoneText(int PhoneType) override;
    void DoRequestOrgWindow() override;
};
