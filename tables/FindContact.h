// Finding a contact that is already in the partner database when a person or
// organisation comes from outside (a gift download, an import, a duplicate
// check, the synchronizer) with names spelled a little differently.
//
// A search asks table Contact for the rows whose names begin like the given
// ones (FindContactWhereClause) and then either decides alone by the
// close-match rules (quiet) or lets the user confirm a candidate in the
// "Confirm Match..." dialog (FindContactForm.h).
//
// Invariants:
//  - Every name reaches the SQL text only cut to its first 5 characters and
//    escaped for LIKE, so no name can change what the query does.
//  - An excluded ID is never offered and never matched.
#pragma once

#include "StdCtrls.h"
#include "SysTypes.h"

#include <functional>
#include <vector>

class TOrvIntegerList;
class TOrvZelConnection;

// The ID of the contact matching the given person or company, or -1 for
// none. ExcludeIDs (may be nullptr) are never offered nor matched.
// Candidates (may be nullptr) is cleared first and receives the IDs the user
// rejected with "No Match".
// Quiet: answers the one close match (VeryCloseMatchForNames), -1 when there
// are none or several, and asks nothing. Otherwise every row found is offered
// in the "Confirm Match..." dialog: Yes answers the chosen contact, No Match
// answers -1 and Cancel ends the caller's operation with the silent abort
// (EAbort). With RetryWithoutFirstName and a last name, a second dialog then
// offers the rest of that family name.
Integer FindContactIDByName(TOrvZelConnection* Connection, const WideString& FirstName,
                            const WideString& SpouseFirstName, const WideString& LastName,
                            const WideString& CompanyName, bool Quiet, bool RetryWithoutFirstName,
                            const WideString& Street, const WideString& City, const WideString& State,
                            const TOrvIntegerList* ExcludeIDs, TOrvIntegerList* Candidates);

// The WHERE condition on table Contact for a search: the last name's first
// letters (also written without its blanks), with IncludeFirstName the first
// names found in FirstName or Spouse; without any personal name the company's
// first letters among contacts that have no personal name. Raises
// EOrvInternalError when no condition on a name can be built.
WideString FindContactWhereClause(const WideString& FirstName, const WideString& SpouseFirstName,
                                  const WideString& LastName, const WideString& CompanyName, bool IncludeFirstName);

// The close-match rules. Texts are compared trimmed, without their blanks and
// without regard to case.
// The first max(shorter length - 2, 4) characters agree (Jonathan, Jonathon).
bool CloseMatch(const WideString& A, const WideString& B);
// N = 0: the whole texts agree; else their first N characters.
bool VeryCloseMatch(const WideString& A, const WideString& B, int N);

// The names and place a match is judged by; a candidate's Street and City are
// its mailing address and mailing city.
struct TMatchNames {
    WideString FirstName;
    WideString SpouseFirstName;
    WideString LastName;
    WideString CompanyName;
    WideString Street;
    WideString City;
};

// Whether Candidate is the searched person or company: the same city when one
// is searched; for a company alone the same company; else the same last name
// and the first names close (either way round), or failing that the street's
// first 5 characters. Raises EOrvInternalError when Searched has no name.
bool VeryCloseMatchForNames(const TMatchNames& Searched, const TMatchNames& Candidate);

// A contact a search found: its ID, names and place, and its state.
struct TFindContactRow {
    Integer ContactID = 0;
    TMatchNames Names;
    WideString State;
};

// The user's choice among Rows (found for Searched, excluded IDs left out) in
// the "Confirm Match...": the chosen ID; -1 when Rows is empty or for "No
// Match", which adds every offered ID to Rejected; Cancel raises EAbort.
// FindContactIDByName decides this way; a caller that finds the rows itself
// (the duplicate check, over all contacts at once) offers them here.
Integer ConfirmMatchAmong(const TMatchNames& Searched, const WideString& SearchedState,
                          const std::vector<TFindContactRow>& Rows, std::vector<Integer>& Rejected);

// One contact offered in the "Confirm Match..." dialog.
struct TFindContactCandidate {
    Integer ContactID = 0;
    WideString FileAs;
    WideString Address;
    WideString CityState;
};

// The dialog that confirms a match: Searched describes the searched contact
// (lines joined with CR LF), Candidates are offered in their order. Answers
// mrYes with the chosen contact in ContactID, mrNo for no match, anything
// else to abort.
using TConfirmMatchDialog = std::function<TModalResult(
    const WideString& Searched, const std::vector<TFindContactCandidate>& Candidates, Integer& ContactID)>;
// Installs the dialog FindContactIDByName shows (an empty one: the window of
// FindContactForm, shown at first); returns the one installed before.
TConfirmMatchDialog SetConfirmMatchDialog(TConfirmMatchDialog Dialog);
