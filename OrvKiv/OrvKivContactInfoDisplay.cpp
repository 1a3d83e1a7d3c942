/*
 * Writes the current contact into the control from top to bottom and adds each part's links right
 * after its text. InternalUpdateInfo sets the order, while the virtual DealWithAddressLine and
 * DealWithPhoneLine let a derived display change the links. The text must be empty on entry,
 * because the address lines are found by reading back what has been written so far.
 */
#include "OrvKivContactInfoDisplay.h"

#include "ClassRegistry.h"
#include "OrvKivAddress.h"
#include "OrvKivDatabase.h"
#include "OrvKivEditNameAddressFrm.h"
#include "OrvKivEmailWeb.h"
#include "OrvKivNameInfo.h"
#include "OrvKivPhone.h"

namespace {
const char16_t* const NameEditorHint = u"Update name and address...";
}

const TClassInfo& TOrvKivContactInfoDisplay::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TOrvKivContactInfoDisplay>(
                                       u"TOrvKivContactInfoDisplay", &TOrvKivContactDisplay::StaticClassInfo())
                                       .Build();
    return Info;
}

void TOrvKivContactInfoDisplay::InternalUpdateInfo()
{
    IContactTable* Contact = ContactTable();
    TSingleAddressInfo* Mailing = Contact->GetAddressInfo()->GetAddress(Contact->GetAddressInfo()->GetQMainAddressType());
    const WideString FullName = Contact->GetNameInfo()->GetWideStringValue(niFullName);
    const WideString Block = Mailing->GetWideStringValue(afAddressBlock);
    AddLine(Block.empty() ? FullName : Block);

    // Has to run before the phone and the mail are added, or their lines would be handled as
    // address lines too.
    const std::vector<WideString> AddressLines = Lines();
    // A block need not contain the full name: with "Smith Farm\r\n12 Oak Lane" and the name "Ann
    // Smith", the link goes on "Smith Farm". The test for no lines keeps front() from being called
    // on an empty vector.
    const bool NameIsShown =
        AddressLines.empty() || (!FullName.empty() && Text().find(FullName) != WideString::npos);
    AddLineLink(NameIsShown ? FullName : AddressLines.front(), HyperLinkStyle(), HyperLinkColor(), NameEditorHint,
                u"edit:name");
    // The name's link is added before this loop, which visits the name line as well; that line
    // then keeps the editor link rather than a struck-out one.
    for (const WideString& Line : AddressLines)
        DealWithAddressLine(Line);

    TPhoneInfo* Phones = Contact->GetPhoneInfo();
    const int MainPhone = Phones->GetQMainPhoneType();
    const WideString Number = Phones->GetPhone(MainPhone)->GetQText();
    if (!Number.empty()) {
        const WideString Line = GetDescriptionForPhoneType(MainPhone) + u": " + Number;
        AddLine(Line);
        DealWithPhoneLine(Line, Number);
    }

    const WideString Email = Contact->GetEmailInfo()->GetEmail(Contact->GetEmailInfo()->GetQMainEmailType())->GetQText();
    if (!Email.empty()) {
        AddLine(Email);
        AddEmailHotSpots();
        // Leaving here is what keeps a home page from being shown beside an e-mail address.
        return;
    }
    // The web info may be null, unlike the phone and e-mail info, which are used directly. Value 0
    // is preferred and value 1 is the fallback.
    if (TWebInfo* Web = Contact->GetWebInfo()) {
        WideString HomePage = Web->GetWideStringValue(0);
        if (HomePage.empty())
            HomePage = Web->GetWideStringValue(1);
        if (!HomePage.empty()) {
            AddLine(HomePage);
            AddHttpHotSpots();
        }
    }
}

void TOrvKivContactInfoDisplay::DealWithAddressLine(const WideString& Line)
{
    IContactTable* Contact = ContactTable();
    TSingleAddressInfo* Mailing = Contact->GetAddressInfo()->GetAddress(Contact->GetAddressInfo()->GetQMainAddressType());
    // The flag belongs to the whole address, so either each of its lines is struck through or none
    // is.
    if (!Mailing->GetBooleanValue(afAddressIsDeliverable))
        AddLineLink(Line, StrikeOutStyle(), Font()->Color(), NameEditorHint, u"edit:name");
}

void TOrvKivContactInfoDisplay::DealWithPhoneLine(const WideString& Line, const WideString&)
{
    TPhoneInfo* Phones = ContactTable()->GetPhoneInfo();
    // The number parameter is not needed here, since AddPhoneLinks reads the number from the phone
    // itself.
    AddPhoneLinks(Line, Phones->GetPhone(Phones->GetQMainPhoneType()));
}

void TOrvKivContactInfoDisplay::DoEditBtnClick()
{
    EditContactForm(ContactTable());
}
