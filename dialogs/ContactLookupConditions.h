// The conditions of the lookup dialog's ready-made lookups (the financial
// bands, the address and phone synchronisation, calling for appointments),
// each a description and an SQL condition on the Contact table.
#pragma once

#include "SysUtils.h"

#include <functional>

struct TLookupCondition {
    WideString Description;
    WideString Condition;
};

// A date or date-time as the database's SQL writes it.
using TSQLDateWriter = std::function<WideString(TDateTime)>;

// Financial bands, by button: 0 outstanding pledges, 1 not more than 30
// days late, 2 between 30 and 60 days late, 3 more than 60 days late;
// KnownUntil is the day up to which gifts are known.
TLookupCondition FinancialLookup(int Band, TDateTime KnownUntil, const TSQLDateWriter& DateToSQL);

// Out of sync with the organisation, by button: 0 address or phone, 1
// address, 2 phone.
TLookupCondition OrgSyncLookup(int Choice);

struct TCallForApptsOptions {
    bool ByRegion = true;
    WideString Region;
    bool ByMinimumTime = true;
    // The minimum time since the last call, in minutes.
    Int64 MinimumMinutes = 0;
    bool RespectNextAsk = true;
    bool IncludeUnknownPhone = true;
    bool IncludeOrganizations = false;
};

// The contacts to call for an appointment: phase 30 or below, narrowed by
// each chosen clause in turn; Now is the moment the lookup runs.
WideString CallForApptsCondition(const TCallForApptsOptions& Options, TDateTime Now,
                                 const TSQLDateWriter& DateTimeToSQL);
