/*
 * Shows one donor account's address in a memo: DisplayAddress moves the table to the account, then
 * adds the trimmed street and the line built by OrgCityStatePostalLine. It does not move the table
 * back afterwards.
 */
#include "OrvContactOrgAddressEdit.h"

#include "ClassRegistry.h"
#include "OrvOrgTable.h"
#include "SysUtils.h"

WideString OrgCityStatePostalLine(const WideString& City, const WideString& State, const WideString& PostalCode)
{
    WideString Line = City;
    // With a city alone neither branch runs and the line stays the city. "Austin", "TX" and
    // "78701" give "Austin, TX  78701"; a postal code by itself gives an empty line.
    if (!City.empty() && !State.empty())
        Line += u", " + State;
    else if (City.empty())
        Line = State;
    if (!Line.empty() && !PostalCode.empty())
        Line += u"  " + PostalCode;
    return Line;
}

const TClassInfo& TOrvContactOrgAddressEdit::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvContactOrgAddressEdit>(u"TOrvContactOrgAddressEdit", &TOrvMemo::StaticClassInfo()).Build();
    return Info;
}

void TOrvContactOrgAddressEdit::DisplayAddress(TOrvDonorAccountTable* Table, Integer DonorAccountID)
{
    Lines()->Clear();
    Table->ForceID(DonorAccountID);
    const WideString Street = Trim(Table->GetText(u"StreetAddress"));
    if (!Street.empty())
        Lines()->Add(Street);
    const WideString Second = OrgCityStatePostalLine(Table->GetText(u"City"), Table->GetText(u"StateProvince"),
                                                     Table->GetText(u"PostalCode"));
    if (!Trim(Second).empty())
        Lines()->Add(Second);
    // The caret at the start shows the first line.
    SetSelStart(0);
}
