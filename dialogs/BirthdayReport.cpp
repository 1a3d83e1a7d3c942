/*
 * Turns each contact row into at most three report rows: the contact's birthday, the wedding
 * anniversary and the spouse's birthday. BuildBirthdayReport empties the report, reads the
 * contacts with one query and passes each row to AddEvent, which leaves out an event that lacks
 * its month or day. Columns are read by position, so the enum and the select list must stay in
 * step. The sort is lifted while rows are added and set again at the end.
 */
#include "BirthdayReport.h"

#include "AdoRecordset.h"
#include "ReportQuery.h"
#include "OrvSysUtils.h"
#include "SysUtils.h"
#include "OrvSystem.h"
#include "Variants.h"
#include "ZelConnection.h"

ORV_RESOURCESTRING(BirthdayReport, SBirthday, "Birthday");
ORV_RESOURCESTRING(BirthdayReport, SAnniversary, "Anniversary");
ORV_RESOURCESTRING(BirthdayReport, SAnd, " and ");
// Closes the bracket that GetASpouseName opens before the first name: "(" + "Ann" + "'s spouse)".
ORV_RESOURCESTRING(BirthdayReport, SSpouseOf, "'s spouse)");
ORV_RESOURCESTRING(BirthdayReport, SSpouse, "(spouse)");

namespace {

// The columns read, in this order.
enum {
    // Month, day and year of an event must stay next to each other in this order, because AddEvent
    // is given the month's position and adds 1 and 2 to it: cBirthdayMonth is 10, so the day is 11
    // and the year 12.
    cLastName, cFirstName, cSpouse, cMailingAddress, cMailingCity, cMailingState, cMailingZip, cMailingCountry,
    cPhone, cEmail, cBirthdayMonth, cBirthdayDay, cBirthdayYear, cAnniversaryMonth, cAnniversaryDay,
    cAnniversaryYear, cSpouseBirthdayMonth, cSpouseBirthdayDay, cSpouseBirthdayYear
};

// A column added here needs its enum entry at the same place, or every later value is read from
// the wrong column.
const char16_t* const SelectColumns =
    u"LastName, FirstName, Spouse, MailingAddress, MailingCity, MailingState, MailingZip, MailingCountry, Phone, "
    u"Email, BirthdayMonth, BirthdayDay, BirthdayYear, AnniversaryMonth, AnniversaryDay, AnniversaryYear, "
    u"SpouseBirthdayMonth, SpouseBirthdayDay, SpouseBirthdayYear";

// An empty text counts as missing, just like a null.
bool Given(const Variant& Value) { return !Value.IsNull() && !VarToWideStr(Value).empty(); }

void AddEvent(TBirthdayReportData* Report, const TAdoRecordset& Row, const WideString& FirstName,
              const WideString& Type, int MonthColumn)
{
    const Variant month = Row.Value(MonthColumn);
    const Variant day = Row.Value(MonthColumn + 1);
    // Tested before Append, so a skipped event leaves no half-filled row. The year is not
    // required: an event without one is still listed.
    if (!Given(month) || !Given(day))
        return;
    Report->Append();
    const auto set = [Report](const char16_t* Field, const Variant& Value) {
        Report->FieldByName(Field)->SetValue(Value.IsNull() ? Variant() : Value);
    };
    set(u"LastName", Row.Value(cLastName));
    Report->FieldByName(u"FirstName")->SetAsString(FirstName);
    Report->FieldByName(u"Type")->SetAsString(Type);
    set(u"Month", month);
    set(u"Day", day);
    set(u"Year", Row.Value(MonthColumn + 2));
    set(u"Address", Row.Value(cMailingAddress));
    set(u"City", Row.Value(cMailingCity));
    set(u"State", Row.Value(cMailingState));
    set(u"Zip", Row.Value(cMailingZip));
    set(u"Country", Row.Value(cMailingCountry));
    set(u"Phone", Row.Value(cPhone));
    set(u"Email", Row.Value(cEmail));
    Report->Post();
}

} // namespace

void TBirthdayReportData::InternalInitFieldDefs()
{
    FieldDefs().Clear();
    FieldDefs().Add(u"LastName", ftWideString, 50);
    FieldDefs().Add(u"FirstName", ftWideString, 50);
    // "Anniversary" is exactly 11 characters long, so a longer wording of SAnniversary needs a
    // wider field.
    FieldDefs().Add(u"Type", ftWideString, 11);
    FieldDefs().Add(u"Month", ftInteger);
    FieldDefs().Add(u"Day", ftInteger);
    FieldDefs().Add(u"Year", ftInteger);
    FieldDefs().Add(u"Address", ftWideString, 250);
    FieldDefs().Add(u"City", ftWideString, 50);
    FieldDefs().Add(u"State", ftWideString, 50);
    FieldDefs().Add(u"Zip", ftWideString, 25);
    FieldDefs().Add(u"Country", ftWideString, 50);
    FieldDefs().Add(u"Phone", ftWideString, 25);
    FieldDefs().Add(u"Email", ftWideString, 250);
}

WideString GetBothFirstNames(const WideString& FirstName, const WideString& SpouseFirstName)
{
    const WideString first = Trim(FirstName);
    const WideString spouse = Trim(SpouseFirstName);
    if (!first.empty() && !spouse.empty())
        return first + WideLoadResString(&SAnd) + spouse;
    // With both names blank the result is an empty text.
    return first.empty() ? spouse : first;
}

WideString GetASpouseName(const WideString& FirstName, const WideString& SpouseFirstName)
{
    const WideString spouse = Trim(SpouseFirstName);
    if (!spouse.empty())
        return spouse;
    if (!FirstName.empty())
        return u"(" + FirstName + WideLoadResString(&SSpouseOf);
    return WideLoadResString(&SSpouse);
}

void BuildBirthdayReport(TOrvZelConnection* Connection, const WideString& Condition, bool Birthdays,
                         bool Anniversaries, TBirthdayReportData* Report)
{
    // Keeps bound controls from following each added row; both ways out of the function must undo
    // it.
    Report->DisableControls();
    try {
        Report->SetSort({});
        // Closing and reopening drops the rows of the last build, so a second build does not add
        // to them.
        if (Report->Active())
            Report->Close();
        Report->Open();
        TAdoRecordset rows;
        WideString sql = u"SELECT " + WideString(SelectColumns) + u" FROM Contact";
        // For everyone the WHERE clause is left out altogether; an empty condition means the same
        // as "TRUE".
        if (!Condition.empty() && Condition != u"TRUE")
            sql += u"\r\nWHERE " + Condition;
        OpenReportQuery(rows, Connection, sql);
        const WideString birthday = WideLoadResString(&SBirthday);
        const WideString anniversary = WideLoadResString(&SAnniversary);
        for (; !rows.Eof(); rows.MoveNext()) {
            const WideString first = VarToWideStr(rows.Value(cFirstName));
            const WideString spouse = VarToWideStr(rows.Value(cSpouse));
            if (Birthdays)
                AddEvent(Report, rows, first, birthday, cBirthdayMonth);
            if (Anniversaries)
                AddEvent(Report, rows, GetBothFirstNames(first, spouse), anniversary, cAnniversaryMonth);
            if (Birthdays)
                AddEvent(Report, rows, GetASpouseName(first, spouse), birthday, cSpouseBirthdayMonth);
        }
        // Month and day are integer fields, so month 5 comes before month 12; the names decide
        // between events on the same day.
        Report->SetSort(u"Month;Day;LastName;FirstName");
        Report->First();
    } catch (...) {
        // DisableControls must be matched here as well, or a grid on the report would stay frozen
        // after a failed query.
        Report->EnableControls();
        throw;
    }
    Report->EnableControls();
}
