// Finding countries in a country data set (the partner database's table or
// the shipped list): by key, by code, by the user's locale, and the country
// list that the country boxes show.
//
// Every routine takes the country data set first and may move it.
//
// A text that matches no country is resolved by the user in a dialog, once
// per run: the answers are kept in a process-wide list of texts.
#pragma once

#include "SysTypes.h"

#include <functional>

class TDataSet;
class TOrvStrings;

// The country's Description; an unknown CountryID raises as LocateCountryInfo.
WideString GetCountryName(TDataSet* DataSet, Integer CountryID);

// The country whose Code (ISO 3166-1 alpha-3) is Code, ignoring letter case;
// 0 when none has it.
Integer LookupCountryIDByCode(TDataSet* DataSet, const WideString& Code);

// The country of a locale: its ISO 3166 two-letter country name ("US" when
// the locale has none) looked up in ISO3166Alpha2Code ignoring letter case;
// 840 (the United States) when no country has it.
Integer GetCountryIDFromWindowsLocale(TDataSet* UpdateTable, LCID LocaleID);

// The integer value "CountryID" under the current user's RegistryKey; when it
// is missing or 0, the country of the user's locale in the shipped list.
Integer GetApplicationCountryID(const WideString& RegistryKey);

// Strings is cleared and gets, in the data set's order, every country's
// Description and, when it has one, its AltName, each with the CountryID as
// the item's object (see CountryIDOfItem). Lists built so are shown sorted.
void PopulateCountryStrings(TDataSet* DataSet, TOrvStrings* Strings);
// The CountryID PopulateCountryStrings stored with an item.
Integer CountryIDOfItem(TOrvStrings* Strings, int Index);

// The item of a sorted country list to preselect for Text: scanning from the
// last item down, the first one that begins with Text or that occurs in Text
// after its first character (letter case ignored); failing those, the one
// after the first item that does not sort after Text (the last item at
// most); 0 when the scan ends.
int FindClosestIndex(TOrvStrings* Strings, const WideString& Text);

// The dialog in which the user picks a country: Caption and Prompt name the
// text being looked for, Items is the sorted country list with ItemIndex
// preselected. Answers the chosen index, or -1 when the user cancels.
using TCountryPickDialog =
    std::function<int(const WideString& Caption, const WideString& Prompt, TOrvStrings* Items, int ItemIndex)>;
// Installs the dialog PickACountry shows (an empty one: the window of
// OrvKivCountryPickForm, the one shown at first); returns the one installed
// before.
TCountryPickDialog SetCountryPickDialog(TCountryPickDialog Dialog);

// Lets the user pick the country meant by Text from the data set's countries
// (titled "Find %s", prompting "Find %s in the list.", preselected at
// FindClosestIndex). Cancel ends the action with the silent abort.
Integer PickACountry(TDataSet* DataSet, const WideString& Text);

// The country meant by a text the user typed: Default for an empty text;
// else the country whose Description, then whose Code, is the whole text
// (letter case ignored); else an answer the user gave for the text earlier in
// this run; else the user picks one (PickACountry), and the answer is kept for
// the rest of the run. An answer of 0 gives Default.
Integer LookupCountryID(TDataSet* DataSet, const WideString& Text, Integer Default);
