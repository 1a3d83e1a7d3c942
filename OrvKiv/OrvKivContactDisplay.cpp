/*
 * Gives the contact displays their common steps: text is built up in the control line by line,
 * links are laid over pieces of it, and a click comes back through DoLinkClick as the link's text.
 * The strings written by AddPhoneLinks and AddOrgLink must therefore match those compared in
 * DoLinkClick. The followed table is cast anew on each call, so no interface pointer is kept here.
 */
#include "OrvKivContactDisplay.h"

#include "ClassRegistry.h"
#include "OrvKivDatabase.h"
#include "OrvKivEditInternetFrm.h"
#include "OrvKivEditNameAddressFrm.h"
#include "OrvKivEditPhoneFrm.h"
#include "OrvKivPhone.h"
#include "OrvLinkedTable.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"

const TClassInfo& TOrvKivContactDisplay::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TOrvKivContactDisplay>(
                                       u"TOrvKivContactDisplay", &TOrvTableRichEditControl::StaticClassInfo())
                                       .Build();
    return Info;
}

void TOrvKivContactDisplay::VerifyOrvTable(TOrvLinkedTable* Table)
{
    // The other methods use ContactTable() without a null check and rely on this test having
    // refused unsuitable tables.
    ForceInterface<IContactTable>(Table, u"OrvTable", u"IContactTable");
}

IContactTable* TOrvKivContactDisplay::ContactTable() const
{
    return dynamic_cast<IContactTable*>(OrvTable());
}

IOrgCopyContactTable* TOrvKivContactDisplay::OrgCopy() const
{
    return dynamic_cast<IOrgCopyContactTable*>(OrvTable());
}

void TOrvKivContactDisplay::DoLinkClick(const WideString& Link, const WideString& Prefix, const WideString& Object,
                                        bool& Handled)
{
    TOrvTableRichEditControl::DoLinkClick(Link, Prefix, Object, Handled);
    if (Handled)
        return;
    if (Link == u"edit:name") {
        Handled = true;
        EditContactForm(ContactTable());
    } else if (Link == u"edit:phone") {
        Handled = true;
        EditContactPhoneForm(ContactTable());
    } else if (Link == u"edit:email") {
        Handled = true;
        EditContactInternetForm(ContactTable());
    } else if (Link == u"view:org") {
        Handled = true;
        DoRequestOrgWindow();
    }
}

// Does nothing here, although DoLinkClick has already marked the link as handled; a display that
// writes "view:org" links overrides it.
void TOrvKivContactDisplay::DoRequestOrgWindow()
{
}

void TOrvKivContactDisplay::AddLine(const WideString& Line)
{
    const WideString Shown = Text();
    // The break goes in front of the new line, so "A" followed by "B" gives "A\r\nB" with no
    // trailing break.
    SetText(Shown.empty() ? Line : Shown + u"\r\n" + Line);
}

std::vector<WideString> TOrvKivContactDisplay::Lines()
{
    std::vector<WideString> Result;
    const WideString Shown = Text();
    // Without this return an empty text would come back as one empty line, and callers could not
    // tell it by an empty result.
    if (Shown.empty())
        return Result;
    std::size_t Start = 0;
    // For "A\r\nBC" the first pass finds the break at 1, pushes "A" and moves Start to 3; the
    // second finds none, pushes "BC" and ends.
    for (;;) {
        const std::size_t Break = Shown.find(u"\r\n", Start);
        Result.push_back(Shown.substr(Start, Break == WideString::npos ? WideString::npos : Break - Start));
        if (Break == WideString::npos)
            break;
        Start = Break + 2;
    }
    return Result;
}

TFontStyles TOrvKivContactDisplay::StrikeOutStyle() const
{
    return Font()->Style() | FontStyle(fsStrikeOut);
}

void TOrvKivContactDisplay::AddLineLink(const WideString& Line, TFontStyles Style, TColor Color,
                                        const WideString& Hint, const WideString& LinkText)
{
    AddHotSpot(true, Line, Style, Color, Hint, LinkText, WideString());
}

void TOrvKivContactDisplay::AddPhoneLinks(const WideString& Line, TSinglePhoneInfo* Phone)
{
    const WideString Number = Phone->GetQText();
    // The dialling link covers just the number, so the description before it stays plain text,
    // while the struck-out link covers the whole line.
    if (Phone->GetQIsOperational())
        AddPhoneHotSpot(Number, GetFullPhone(Number, ContactTable()->GetKivDatabase()), HyperLinkStyle(),
                        HyperLinkColor());
    else
        AddLineLink(Line, StrikeOutStyle(), Font()->Color(), u"Edit phone numbers...", u"edit:phone");
}

void TOrvKivContactDisplay::AddOrgLink(const WideString& Line, TFontStyles Style)
{
    // The followed table must support IOrgCopyContactTable, because OrgCopy() is used here without
    // a null check.
    AddLineLink(Line, Style, clRed, u"View " + OrgCopy()->GetOrgAbbrev() + u" Info", u"view:org");
}

WideString GetPhoneText(IContactTable* ContactTable, int PhoneType)
{
    TPhoneInfo* Phones = ContactTable->GetPhoneInfo();
    const WideString Number = Phones->GetPhone(PhoneType)->GetQText();
    // Tested before the description is added, so a type without a number gives no bare "Home: ".
    if (Number.empty())
        return WideString();
    const WideString Line = GetDescriptionForPhoneType(PhoneType) + u": " + Number;
    return Phones->GetQMainPhoneType() == PhoneType ? u"* " + Line : Line;
}

IOrgCopyContactTable* RequireOrgCopy(TOrvLinkedTable* Table, const WideString& Message)
{
    // A null Table also casts to null and raises the same error.
    auto* Copy = dynamic_cast<IOrgCopyContactTable*>(Table);
    if (Copy == nullptr)
        throw EOrvInternalError(Message);
    return Copy;
}
