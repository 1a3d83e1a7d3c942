/*
 * Pins down the exact SQL text and descriptions of the ready-made lookups. Small date writers
 * stand in for the database's own, so each expected string can be read directly. The calling
 * condition is checked with its options all off and then all on, and the financial bands and sync
 * lookups by button number. Brackets and spaces count, since whole strings are compared.
 */
#include "ContactLookupConditions.h"

#include "DateTimeText.h"
#include "DateUtils.h"

#include <gtest/gtest.h>

namespace {

// Dates as "#m/d/yyyy#" and moments with their minutes, enough to read the conditions.
WideString Day(TDateTime Value) { return FormatDateTime(u"'#'m/d/yyyy'#'", Value); }
WideString Moment(TDateTime Value) { return FormatDateTime(u"'#'m/d/yyyy hh:nn'#'", Value); }

} // namespace

TEST(ContactLookupConditions, CallForApptsNestsEachClauseInOrder)
{
    const TDateTime Now = EncodeDate(2024, 5, 15) + EncodeTime(10, 30, 0, 0);
    TCallForApptsOptions None;
    None.ByRegion = false;
    None.ByMinimumTime = false;
    None.RespectNextAsk = false;
    None.IncludeUnknownPhone = false;
    None.IncludeOrganizations = false;
    // With each option off, two clauses still join the phase limit: the phone must be operational
    // and organisations are left out.
    EXPECT_EQ(CallForApptsCondition(None, Now, Moment),
              u"(((((ZelPhaseID <= 30)) and ((PhoneIsOperational = TRUE)))) and ((IsOrganization = FALSE)))");

    TCallForApptsOptions All;
    All.Region = u"O'Hare [North-West]";
    All.MinimumMinutes = 2 * 60;
    All.IncludeOrganizations = true;
    // The quote is doubled, and "[" and "-" are bracketed so that Like takes them literally. Two
    // hours before 10:30 gives 08:30.
    EXPECT_EQ(CallForApptsCondition(All, Now, Moment),
              u"(((((((ZelPhaseID <= 30)) and ((Region Like 'O''Hare [[]North[-]West]%')))) and "
              u"(((LastPhoneCall is null) or (LastPhoneCall <= #5/15/2024 08:30#))))) and "
              u"(((NeverAsk = FALSE) and ((NextAsk is null) or (NextAsk <= #5/15/2024 10:30#)))))");
}

TEST(ContactLookupConditions, FinancialBandsCountBackFromTheKnownUntilDate)
{
    const TDateTime KnownUntil = EncodeDate(2024, 5, 15);
    // Bands 1 to 3 share this prefix; band 0 is its own condition.
    const WideString Pledged =
        u" ((MonthlyPledge > 0) AND (PledgeReceived = TRUE) AND (GoodUntil IS NOT NULL))  AND ";
    const struct {
        int Band;
        const char16_t* Description;
        WideString Condition;
    } Cases[] = {
        {0, u"Outstanding Pledges", u" (MonthlyPledge > 0) AND ((PledgeReceived = FALSE) or (GoodUntil IS NULL)) "},
        {1, u"Not more than 30 Days Behind", Pledged + u"(GoodUntil > #4/15/2024#)"},
        {2, u"30 to 60 Days Behind", Pledged + u"((GoodUntil <= #4/15/2024#)and (GoodUntil >= #3/16/2024#))"},
        {3, u"Over 60 Days Behind", Pledged + u"(GoodUntil < #3/16/2024#) AND (GoodUntil IS NOT NULL)"},
    };
    // From 15 May, 30 days back is 15 April and 60 is 16 March. Both limits belong to band 2, so
    // no date falls in two bands.
    for (const auto& Case : Cases) {
        const TLookupCondition Lookup = FinancialLookup(Case.Band, KnownUntil, Day);
        EXPECT_EQ(Lookup.Description, Case.Description);
        EXPECT_EQ(Lookup.Condition, Case.Condition) << Case.Band;
    }
    EXPECT_EQ(OrgSyncLookup(0).Condition, u"(OrgAddressOutOfSync = TRUE) OR (OrgPhoneOutOfSync = TRUE)");
    EXPECT_EQ(OrgSyncLookup(2).Description, u"Phone Out of Sync");
}
