/*
 * Decides line by line whether the name plate shows an address or phone line in the usual way or
 * as a link to the organisation's data. The flags come from the table's organisation copy, which
 * VerifyOrvTable demands before a table is accepted.
 */
#include "OrvContactWebNamePlate.h"

#include "ClassRegistry.h"
#include "OrvKivDatabase.h"

const TClassInfo& TOrvContactWebNamePlate::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TOrvContactWebNamePlate>(
                                       u"TOrvContactWebNamePlate", &TOrvKivContactInfoDisplay::StaticClassInfo())
                                       .Event(u"OnRequestOrgWindow", &TOrvContactWebNamePlate::OnRequestOrgWindow)
                                       .Build();
    return Info;
}

void TOrvContactWebNamePlate::VerifyOrvTable(TOrvLinkedTable* Table)
{
    // The base check comes first, so a table without IContactTable fails with the base class's
    // message.
    TOrvKivContactInfoDisplay::VerifyOrvTable(Table);
    RequireOrgCopy(Table, u"Internal Error: Value must be a TOrvContactTable.");
}

void TOrvContactWebNamePlate::DealWithAddressLine(const WideString& Line)
{
    if (OrgCopy()->GetQOrgAddressOutOfSync())
        AddOrgLink(Line, HyperLinkStyle());
    else
        TOrvKivContactInfoDisplay::DealWithAddressLine(Line);
}

void TOrvContactWebNamePlate::DealWithPhoneLine(const WideString& Line, const WideString& Number)
{
    if (OrgCopy()->GetQOrgPhoneOutOfSync())
        AddOrgLink(Line, HyperLinkStyle());
    else
        TOrvKivContactInfoDisplay::DealWithPhoneLine(Line, Number);
}

void TOrvContactWebNamePlate::DoRequestOrgWindow()
{
    if (OnRequestOrgWindow)
        OnRequestOrgWindow(this);
}
