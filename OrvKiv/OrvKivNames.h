// The four texts derived from a contact's name parts (file-as, short name,
// greeting, full name), the rule by which a text the user made his own
// follows later changes of the name parts, and the small name routines the
// imports and the synchronisation use.
//
// Every derivation works on a trimmed copy of the record; an organisation's
// four texts are its organisation name. The greeting and the full name come
// from the country's formats; the file-as text and the short name join the
// given names with the country's word for "and".
#pragma once

#include "OrvKivDatabase.h"

class TDataSet;
class TOrvStrings;

// First and Second trimmed and joined by " ", Word and " "; an empty one is
// left out (A, B, "and" give "A and B"; A, "" give "A"; "", B give "B").
WideString GetCombinedWords(const WideString& First, const WideString& Second, const WideString& Word);

// Trims the ten texts.
void TrimNameRec(TNameRec& NameRec);
// Adds the nine lines the name formats read ("Title=" and the title, ...).
void GetNameFields(TOrvStrings* List, const TNameRec& NameRec);

// The derivations. CountryTable is the country data set (see
// OrvKivCountryInfo.h); the record's country must be in it.
// C, A and B (D): the family name, the combined given names, and a spouse
// family name that differs in parentheses.
WideString GetFileAs(const TNameRec& NameRec, TDataSet* CountryTable);
// A and B C; A C and B D when the spouse has another family name.
WideString GetShortName(const TNameRec& NameRec, TDataSet* CountryTable);
// The country's greeting format.
WideString GetGreeting(const TNameRec& NameRec, TDataSet* CountryTable);
// The country's full-name format.
WideString GetFullName(const TNameRec& NameRec, TDataSet* CountryTable);

// A text the user wrote (or kept) in place of a derived one, brought along
// with the name parts that changed from Old to New: for an organisation
// (New.IsOrganization) the organisation name, for a person the family names,
// given names, middle names, titles and suffix in that order, each replaced
// only where its old value occurs exactly once in the text.
WideString FollowNameChanges(const WideString& Text, const TNameRec& Old, const TNameRec& New);

// The English file-as text of a name without country: the trimmed last name,
// ", " and the given names joined by "and", each part only when not blank;
// the trimmed CompanyName when that gives nothing.
WideString GetOrvStyleFileAs_English(const WideString& FirstName, const WideString& SpouseFirstName,
                                     const WideString& LastName, const WideString& CompanyName);

// A name text of a couple split at the first of " & ", " and ", " @ " that
// occurs in it (in that order, letter case counting): the part before it and
// the part after it, untrimmed. Without a separator the primary half is the
// whole text and the spouse half empty.
WideString GetPrimaryHalf(const WideString& Text);
WideString GetSpouseHalf(const WideString& Text);
