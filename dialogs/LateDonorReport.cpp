/*
 * Turns the contacts with a monthly pledge into four lists of display lines. One query supplies
 * the rows; a pure classifying function picks the list for each row and hands back the day count,
 * which the line's text then uses. Sorting comes last, once the rows have been placed.
 */
#include "LateDonorReport.h"

#include "AdoRecordset.h"
#include "ReportQuery.h"
#include "DateTimeText.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "OrvWideFormat.h"
#include "Variants.h"
#include "ZelConnection.h"

#include <algorithm>
#include <cmath>

ORV_RESOURCESTRING(LateDonorReport, SNoGiftsRecorded, "NO GIFTS RECORDED");
ORV_RESOURCESTRING(LateDonorReport, SGood, "GOOD");
ORV_RESOURCESTRING(LateDonorReport, SDaysLate, "%d days late");

TLateDonorList LateDonorListOf(bool PledgeReceived, TOrvDate GoodUntil, TOrvDate KnownUntil, int& DaysLate)
{
    DaysLate = 0;
    if (!PledgeReceived || GoodUntil == 0)
        return ldOutstanding;
    // Both dates lose their time of day before the subtraction: 40000.9 against 39970.1 gives 30
    // days. A pledge paid ahead gives a negative count, which is below 30 and so good.
    DaysLate = static_cast<int>(std::floor(KnownUntil)) - static_cast<int>(std::floor(GoodUntil));
    if (DaysLate < 30)
        return ldGood;
    return DaysLate > 60 ? ldOver60 : ld30To60;
}

void CalcLateDonors(TOrvZelConnection* Connection, TOrvDate KnownUntil, TLateDonorLists& Lists)
{
    for (auto& list : Lists)
        list.clear();
    TAdoRecordset rows;
    // The numeric indexes passed to Value below follow the order of these columns.
    OpenReportQuery(rows, Connection,
                    u"SELECT ContactID, FileAs, PledgeReceived, GoodUntil FROM Contact WHERE MonthlyPledge > 0");
    const WideString noGifts = WideLoadResString(&SNoGiftsRecorded);
    const WideString good = WideLoadResString(&SGood);
    const WideString daysLate = WideLoadResString(&SDaysLate);
    for (; !rows.Eof(); rows.MoveNext()) {
        const Variant received = rows.Value(2);
        const Variant goodUntil = rows.Value(3);
        // A null date becomes 0, which LateDonorListOf treats as not set.
        const TOrvDate until = goodUntil.IsNull() ? 0 : static_cast<TOrvDate>(std::floor(goodUntil.AsDouble()));
        int days = 0;
        const TLateDonorList list =
            LateDonorListOf(!received.IsNull() && received.AsInteger() != 0, until, KnownUntil, days);
        TLateDonorLine line{VarToWideStr(rows.Value(1)) + u": ", rows.Value(0).AsInteger()};
        switch (list) {
        case ldOutstanding:
            line.Text += noGifts + u".";
            break;
        case ldGood:
            line.Text += good + u".  (" + DateToStr(until) + u")";
            break;
        default:
            line.Text += u"(" + WideFormat(daysLate, {days}) + u")";
        }
        // The enumerator is the array index, so the order of TLateDonorList fixes the order of the
        // lists.
        Lists[list].push_back(std::move(line));
    }
    for (auto& list : Lists)
        std::stable_sort(list.begin(), list.end(),
                         [](const TLateDonorLine& A, const TLateDonorLine& B) { return A.Text < B.Text; });
}
