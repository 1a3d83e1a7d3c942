// The contribution report without its window: every contact who gave in the
// last N periods of one, three or twelve months, with the gifts summed per
// period, the chosen extra contact fields and the column totals.
//
// The periods are calendar months, quarters or years, the newest holding the
// current month. When the range of N periods counted back from the current
// month does not begin on a period boundary, the oldest period reaches back
// to the range's first month, so every gift of the range is in one period.
#pragma once

#include "Currency.h"
#include "SysTypes.h"

#include <vector>

class TOrvZelConnection;

struct TContributionRow {
    Integer ContactID = 0;
    WideString FileAs;
    std::vector<Currency> Sums;     // one per period, oldest first
    std::vector<WideString> Extras; // one per extra field
};

struct TContributionReport {
    std::vector<WideString> PeriodLabels;
    std::vector<WideString> ExtraFields;
    std::vector<TContributionRow> Rows; // by FileAs
    std::vector<Currency> Totals;
};

// "TRUE" for all three kinds, "FALSE" for none, else the chosen kinds'
// conditions joined with " OR ".
WideString ContributionGiftCondition(bool WebGifts, bool NonWebGifts, bool PersonalGifts);
// The extra fields of the comma text: "FileAs" dropped, a last name that is
// not a field of Contact dropped; any other unknown name raises the data
// set's "Field '%s' not found".
std::vector<WideString> ContributionExtraFields(TOrvZelConnection* Connection, const WideString& CommaText);
// The first day of the range and the day after it, for Today.
void ContributionRange(TDateTime Today, int Periods, int MonthsPerPeriod, TDateTime& First, TDateTime& End);
void CalcContributionReport(TOrvZelConnection* Connection, int Periods, int MonthsPerPeriod,
                            const WideString& GiftCondition, const std::vector<WideString>& ExtraFields,
                            TDateTime Today, TContributionReport& Report);
