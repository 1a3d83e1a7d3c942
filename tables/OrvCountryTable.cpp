/*
 * Ties the life of one adapter to the open data set: it is created before the inherited AfterOpen
 * work and dropped before the inherited close, and both interface getters hand out that same
 * object.
 */
#include "OrvCountryTable.h"

#include "OrvClasses.h"

TOrvCountryTable::TOrvCountryTable(TComponent* AOwner) : TOrvListTable(AOwner, scCountry)
{
    for (const char16_t* name : {u"CountryID", u"Code", u"ISO3166Alpha2Code"})
        GetMergeFields()->Add(name);
}

const TClassInfo& TOrvCountryTable::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCountryTable>(u"TOrvCountryTable", &TOrvListTable::StaticClassInfo()).Build();
    return Info;
}

ICountryInfo* TOrvCountryTable::GetCountryInfo() { return FCountryInfo.get(); }

ICountryInfoEx* TOrvCountryTable::GetCountryInfoEx() const { return FCountryInfo.get(); }

// The adapter comes before the AfterOpen handlers run, so they can use it.
void TOrvCountryTable::DoAfterOpen()
{
    FCountryInfo = std::make_unique<TCountryInfoExAdapter>(nullptr, this);
    TOrvListTable::DoAfterOpen();
}

void TOrvCountryTable::InternalClose()
{
    // Must precede the inherited close, because the adapter is bound to fields that live no longer
    // than the open data set.
    FCountryInfo.reset();
    TOrvListTable::InternalClose();
}
