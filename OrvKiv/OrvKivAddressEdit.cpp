/*
 * Turns one address of the current contact into display text. A refresh looks up the address view
 * by its type number, sets the font from the deliverable mark and then adds the stored block. The
 * derived class runs that refresh first and afterwards sets only the colour, so strike-out and red
 * can occur together.
 */
#include "OrvKivAddressEdit.h"

#include "ClassRegistry.h"
#include "OrvKivAddress.h"
#include "OrvKivDatabase.h"
#include "OrvKivEditAddressFrm.h"

const TClassInfo& TOrvAddressEdit::StaticClassInfo()
{
    // The default of 1 equals the initial value of FAddressType in the class; change both
    // together.
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvAddressEdit>(u"TOrvAddressEdit", &TOrvKivContactDisplay::StaticClassInfo())
            .Property(u"AddressType", TypeInfoInteger(), &TOrvAddressEdit::AddressType,
                      &TOrvAddressEdit::SetAddressType)
            .Default(1)
            .Build();
    return Info;
}

void TOrvAddressEdit::SetAddressType(int Value)
{
    FAddressType = Value;
    UpdateInfo();
}

void TOrvAddressEdit::InternalUpdateInfo()
{
    TSingleAddressInfo* Address = ContactTable()->GetAddressInfo()->GetAddress(FAddressType);
    // Strike-out is cleared first, so it does not linger from an undeliverable address shown
    // before, while the font's other styles stay.
    const TFontStyles Plain = Font()->Style() & ~FontStyle(fsStrikeOut);
    Font()->SetStyle(Address->GetBooleanValue(afAddressIsDeliverable) ? Plain : Plain | FontStyle(fsStrikeOut));
    AddLine(Address->GetWideStringValue(afAddressBlock));
}

void TOrvAddressEdit::DoEditBtnClick()
{
    EditContactAddressForm(ContactTable(), FAddressType);
}

const TClassInfo& TOrvContactAddressEdit::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvContactAddressEdit>(u"TOrvContactAddressEdit", &TOrvAddressEdit::StaticClassInfo())
            .Build();
    return Info;
}

void TOrvContactAddressEdit::VerifyOrvTable(TOrvLinkedTable* Table)
{
    TOrvAddressEdit::VerifyOrvTable(Table);
    RequireOrgCopy(Table, u"OrvTable must be a TOrvContactTable.");
}

void TOrvContactAddressEdit::InternalUpdateInfo()
{
    TOrvAddressEdit::InternalUpdateInfo();
    // The organisation's copy is asked about only when this display shows the mailing address.
    const bool OrgCopyDiffers = AddressType() == ContactTable()->GetAddressInfo()->GetQMainAddressType()
                                && OrgCopy()->GetQOrgAddressOutOfSync();
    Font()->SetColor(OrgCopyDiffers ? clRed : clBlack);
}
