// What the contact field displays share: they follow a table that serves
// IContactTable, write the shown contact line by line, and turn the parts
// that are not usable into links to the editor that mends them. Links
// "edit:name", "edit:phone" and "edit:email" open the contact editor, the
// phones dialog and the internet dialog;
// "view:org" asks the owner to show the organisation's data, which only the
// displays that know the organisation's copy of the contact produce.
#pragma once

#include "Graphics.h"
#include "OrvKivWebLinkRichEdit.h"

#include <vector>

class IContactTable;
class IOrgCopyContactTable;
class TSinglePhoneInfo;

class TOrvKivContactDisplay : public TOrvTableRichEditControl {
public:
    using TOrvTableRichEditControl::TOrvTableRichEditControl;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    // Raises the internal error "OrvTable must support IContactTable." for
    // another table.
    void VerifyOrvTable(TOrvLinkedTable* Table) override;
    // After the owner's OnLinkClick, unless that handled the link.
    void DoLinkClick(const WideString& Link, const WideString& Prefix, const WideString& Object,
                     bool& Handled) override;
    // "view:org" was clicked.
    virtual void DoRequestOrgWindow();

    IContactTable* ContactTable() const;
    // nullptr when the followed table keeps no organisation's copy.
    IOrgCopyContactTable* OrgCopy() const;

    // Appends Line, on a line of its own unless the text is empty.
    void AddLine(const WideString& Line);
    // The text's lines as written so far.
    std::vector<WideString> Lines();
    // The control's font style with strike-out added.
    TFontStyles StrikeOutStyle() const;
    // Links every occurrence of Line, character for character.
    void AddLineLink(const WideString& Line, TFontStyles Style, TColor Color, const WideString& Hint,
                     const WideString& LinkText);
    // The struck-out "edit:phone" link over Line when the phone is not
    // operational; else its number dials the full number.
    void AddPhoneLinks(const WideString& Line, TSinglePhoneInfo* Phone);
    // The red "view:org" link over Line.
    void AddOrgLink(const WideString& Line, TFontStyles Style);
};

// The description of the phone type, ": " and the number; "* " in front for
// the contact's main phone; empty when the number is.
WideString GetPhoneText(IContactTable* ContactTable, int PhoneType);

// The organisation's copy of Table, or the internal error Message.
IOrgCopyContactTable* RequireOrgCopy(TOrvLinkedTable* Table, const WideString& Message);
