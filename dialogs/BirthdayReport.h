// The birthday and anniversary report without its window: one row per
// birthday of a contact or spouse and per wedding anniversary, with the
// contact's mailing address, phone and e-mail, held in memory and sorted by
// month, day, family name and first name.
#pragma once

#include "OrvDataSet.h"

class TOrvZelConnection;

class TBirthdayReportData : public TOrvVarArrayDataSet {
public:
    explicit TBirthdayReportData(TComponent* AOwner) : TOrvVarArrayDataSet(AOwner) {}

protected:
    void InternalInitFieldDefs() override;
};

// The two given names joined by " and " when both are there, else the one
// that is, each trimmed.
WideString GetBothFirstNames(const WideString& FirstName, const WideString& SpouseFirstName);
// The spouse's given name; without one "(<first name>'s spouse)", or
// "(spouse)" when the contact has no given name either.
WideString GetASpouseName(const WideString& FirstName, const WideString& SpouseFirstName);

// Empties Report (opening it when closed), adds the events of the contacts
// meeting Condition (a condition on Contact; "TRUE" for everyone) and sorts
// the rows.
void BuildBirthdayReport(TOrvZelConnection* Connection, const WideString& Condition, bool Birthdays,
                         bool Anniversaries, TBirthdayReportData* Report);
