/*
 * Writes conditions for contact lookups as SQL text and runs none of them. FinancialLookup and
 * OrgSyncLookup pair a caption with a condition chosen by number, and CallForApptsCondition starts
 * from one clause and narrows it option by option. Dates are written by a function the caller
 * passes in, so the caller decides their SQL form.
 */
#include "ContactLookupConditions.h"

#include "OrvQVDBUtils.h"
#include "OrvSystem.h"

namespace {

ORV_RESOURCESTRING(ContactLookupConditions, SNotMoreThan30, "Not more than 30 Days Behind");
ORV_RESOURCESTRING(ContactLookupConditions, SBetween30And60, "30 to 60 Days Behind");
ORV_RESOURCESTRING(ContactLookupConditions, SOver60, "Over 60 Days Behind");
ORV_RESOURCESTRING(ContactLookupConditions, SOutstanding, "Outstanding Pledges");
ORV_RESOURCESTRING(ContactLookupConditions, SAddressOutOfSync, "Address Out of Sync");
ORV_RESOURCESTRING(ContactLookupConditions, SPhoneOutOfSync, "Phone Out of Sync");
ORV_RESOURCESTRING(ContactLookupConditions, SAddressOrPhoneOutOfSync, "Address or Phone Out of Sync");

// Two blanks before the last AND, as the bands have always been written.
const WideString PledgeUnderWay =
    u" ((MonthlyPledge > 0) AND (PledgeReceived = TRUE) AND (GoodUntil IS NOT NULL))  AND ";

WideString Narrowed(const WideString& Condition, const WideString& Clause)
{
    // Both parts get their own brackets, so an "or" inside either cannot reach past the "and".
    return u"((" + Condition + u") and (" + Clause + u"))";
}

} // namespace

// The bands meet without gap or overlap. With KnownUntil at day 100, band 1 takes GoodUntil after
// day 70, band 2 days 40 to 70 with both ends, and band 3 anything before day 40.
TLookupCondition FinancialLookup(int Band, TDateTime KnownUntil, const TSQLDateWriter& DateToSQL)
{
    switch (Band) {
    case 1:
        return {WideLoadResString(&SNotMoreThan30), PledgeUnderWay + u"(GoodUntil > " + DateToSQL(KnownUntil - 30) + u")"};
    case 2:
        return {WideLoadResString(&SBetween30And60), PledgeUnderWay + u"((GoodUntil <= " + DateToSQL(KnownUntil - 30) + u")" +
                                             u"and (GoodUntil >= " + DateToSQL(KnownUntil - 60) + u"))"};
    case 3:
        return {WideLoadResString(&SOver60), PledgeUnderWay + u"(GoodUntil < " + DateToSQL(KnownUntil - 60) +
                                            u") AND (GoodUntil IS NOT NULL)"};
    // Takes the positive pledges that PledgeUnderWay leaves out: not yet received, or without a
    // GoodUntil date.
    default:
        return {WideLoadResString(&SOutstanding), u" (MonthlyPledge > 0) AND ((PledgeReceived = FALSE) or (GoodUntil IS NULL)) "};
    }
}

TLookupCondition OrgSyncLookup(int Choice)
{
    switch (Choice) {
    case 1:
        return {WideLoadResString(&SAddressOutOfSync), u"(OrgAddressOutOfSync = TRUE)"};
    case 2:
        return {WideLoadResString(&SPhoneOutOfSync), u"(OrgPhoneOutOfSync = TRUE)"};
    // The OR has no brackets around it as a whole, so it needs them before it is joined to another
    // condition with AND, as Narrowed does.
    default:
        return {WideLoadResString(&SAddressOrPhoneOutOfSync), u"(OrgAddressOutOfSync = TRUE) OR (OrgPhoneOutOfSync = TRUE)"};
    }
}

WideString CallForApptsCondition(const TCallForApptsOptions& Options, TDateTime Now,
                                 const TSQLDateWriter& DateTimeToSQL)
{
    // Date-times count in days, so minutes become a fraction of one: 90 minutes are 90 / 1440 =
    // 0.0625. As a double it also keeps the division from being cut to whole days.
    constexpr double MinutesPerDay = 24 * 60;
    WideString Condition = u"(ZelPhaseID <= 30)";
    // The % after the region makes this a match on the beginning: "North" also finds "Northeast".
    if (Options.ByRegion)
        Condition = Narrowed(Condition, u"(Region Like '" + FixSQLLikeText(Options.Region) + u"%')");
    // A contact with no recorded call passes, as a comparison with null alone would drop it.
    if (Options.ByMinimumTime)
        Condition = Narrowed(Condition, u"((LastPhoneCall is null) or (LastPhoneCall <= " +
                                            DateTimeToSQL(Now - Options.MinimumMinutes / MinutesPerDay) + u"))");
    // NeverAsk rules a contact out whatever the date; without a NextAsk date the contact may be
    // asked now.
    if (Options.RespectNextAsk)
        Condition = Narrowed(Condition, u"((NeverAsk = FALSE) and ((NextAsk is null) or (NextAsk <= " +
                                            DateTimeToSQL(Now) + u")))");
    // The two Include options work the other way round: a clause is added when the option is off.
    if (!Options.IncludeUnknownPhone)
        Condition = Narrowed(Condition, u"(PhoneIsOperational = TRUE)");
    if (!Options.IncludeOrganizations)
        Condition = Narrowed(Condition, u"(IsOrganization = FALSE)");
    return Condition;
}
