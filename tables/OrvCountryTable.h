// The partner database's table of countries: a list table on channel
// scCountry whose rows the contact-format engine reads and writes through
// ICountryInfo and ICountryInfoEx.
//
// Invariant: while the table is open it serves both country interfaces
// through an adapter bound to its fields; while it is closed it serves
// none, so nothing can reach a freed field through them.
#pragma once

#include "OrvKivCountryInfo.h"
#include "OrvListTable.h"

#include <memory>

class TOrvCountryTable : public TOrvListTable, public ICountryInfoProvider {
public:
    // Rows of two databases are matched by CountryID, Code and
    // ISO3166Alpha2Code.
    explicit TOrvCountryTable(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // The adapter while open; nullptr while closed.
    ICountryInfo* GetCountryInfo() override;
    ICountryInfoEx* GetCountryInfoEx() const;

protected:
    void DoAfterOpen() override;
    void InternalClose() override;

private:
    std::unique_ptr<TCountryInfoExAdapter> FCountryInfo;
};
