// What the address-book synchronisation needs beside its engine: the user
// property names, the stamp text, the birthday rules and the contact map
// between a contact row and an address-book contact.
#pragma once

#include "ContactItem.h"
#include "SysTypes.h"

#include <vector>

class TField;
class TOrvTable;

WideString GetUserPropNameFor_OrvID(Integer DBID);
WideString GetUserPropNameFor_LastSyncLocal(Integer DBID);
WideString GetUserPropNameFor_LastSyncRemote(Integer DBID);
WideString GetUserPropNameFor_NotIDs(Integer DBID);

// Equal apart from case, or Actual is Expected + "." + a class below it.
bool MsgClassMatches(const WideString& Expected, const WideString& Actual);

// A date-time as the decimal milliseconds since 30 December 1899, and back
// (empty or not a number: 0).
WideString DateTimeToOutlookStr(TDateTime Stamp);
TDateTime OutlookStrToDateTime(const WideString& Text);

// A year above 99 stays unless it is more than 200 years from now (then only
// its last two digits count); a two-digit year is put in the century before
// the current year.
Integer BestYearInPastCentury(Integer Year);
// The three month, day and year fields as an address-book date: empty when
// month or day is empty; a date without a year stays without one.
TPartialDate OrvZelDateToOutlook(TField* MonthField, TField* DayField, TField* YearField);
// An empty date clears month and day (a stored year stays).
void OutlookDateToOrvZel(TField* MonthField, TField* DayField, TField* YearField, const TPartialDate& Date);

// The contact map, row to item and item to the current row (which the caller
// has put in edit or insert mode and posts). The caller saves the item, once,
// with its sync stamps. WithRTF: rich-text notes travel beside their plain text.
void CopyOrvZelToOutlookContact(TOrvTable* Contacts, TContactItem& Item, bool WithRTF);
void CopyOutlookContactToOrvZel(const TContactItem& Item, TOrvTable* Contacts, bool WithRTF);

// The address-book contact of a person among Items, by last, first and
// spouse name narrowed by the home address; -1 when none.
int FindOutlookContactItem(const std::vector<TContactItem>& Items, const WideString& FirstName,
                           const WideString& SpouseFirstName, const WideString& PostalCode, const WideString& State,
                           const WideString& City, const WideString& Street, const WideString& LastName);
// By full name, only when a single item has it; -1 otherwise.
int FindOutlookContactItemByFullName(const std::vector<TContactItem>& Items, const WideString& FullName);
// By the id user property, only when a single item carries it; -1 otherwise.
int FindOutlookContactItemByID(const std::vector<TContactItem>& Items, const WideString& IDPropName, Integer ID);
