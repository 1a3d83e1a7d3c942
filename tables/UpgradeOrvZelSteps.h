// The schema steps from version 0.1 to 1.5. Each receives the open
// connection and a catalog bound to it, relies on the database being at
// exactly its starting version, and leaves the version setting to the
// driver. Column additions go through the catalog routines; their queued
// defaults run after each group of additions.
#pragma once

#include "SysTypes.h"

#include <functional>

class TAdoxCatalog;
class TDataSet;
class TOrvZelConnection;

void UpgradeDb_0_1_To_1_0(TOrvZelConnection* Connection, TAdoxCatalog& Catalog);
void UpgradeDb_1_0_To_1_1(TOrvZelConnection* Connection, TAdoxCatalog& Catalog);
void UpgradeDb_1_1_To_1_2(TOrvZelConnection* Connection, TAdoxCatalog& Catalog);
void UpgradeDb_1_2_To_1_3(TOrvZelConnection* Connection, TAdoxCatalog& Catalog);
void UpgradeDb_1_3_To_1_4(TOrvZelConnection* Connection, TAdoxCatalog& Catalog);
void UpgradeDb_1_4_To_1_5(TOrvZelConnection* Connection, TAdoxCatalog& Catalog);

// The three countries the step to 1.2 asks for: the one for contacts without
// a country, the default for new contacts, and the user's own location.
struct TCountryChoices_1_2 {
    Integer Unknown = 840;
    Integer Default = 840;
    Integer MailingFrom = 840;
};
// The "Country Information" dialog over the shipped country list; false when
// cancelled. Installed by the dialog's module; tests install their own.
using TCountryIDsPrompt_1_2 = std::function<bool(TDataSet* Countries, TCountryChoices_1_2& Choices)>;
TCountryIDsPrompt_1_2 SetCountryIDsPrompt_1_2(TCountryIDsPrompt_1_2 Prompt);

// Every whole-word occurrence (letter case ignored) of an old column name in
// a saved lookup's text replaced by its new name; a name that merely begins
// or ends another name is left alone.
WideString UpdateFieldNames(const WideString& Text);

// The name rules of the 1.1 and 1.2 schemas (inputs trimmed first).
struct TOldNameParts {
    WideString Title, FirstName, MiddleName, LastName, Suffix, Spouse, SpouseMiddleName, CompanyName;
};
struct TOldNames {
    WideString Greeting, FullName, ShortName, FileAs;
};
TOldNames OldNameRules_1_1(const TOldNameParts& Parts);
TOldNames OldNameRules_1_2(const TOldNameParts& Parts);
// The text before and after the first of " & ", " and ", " @ " that occurs;
// the whole text and nothing when none does.
std::pair<WideString, WideString> SplitCoupleText(const WideString& Text);
