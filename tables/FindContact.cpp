/*
 * Looks up a contact by name in two stages: a deliberately wide SQL condition fetches rows, then
 * either the close-match rules or the user's answer in a dialog narrows them to one ID.
 * FindContactIDByName runs one search pass and, when the user found nobody, possibly a second by
 * last name only. SearchPass turns rows into candidates and passes them to VeryCloseMatchForNames
 * or ConfirmMatchAmong. The result -1 means no contact, while a cancelled dialog leaves by
 * exception through all of these functions. The installed dialog is the one piece of state kept
 * between calls.
 */
#include "FindContact.h"

#include "AdoRecordset.h"
#include "FindContactForm.h"
#include "OrvKivNames.h"
#include "OrvQVClasses.h"
#include "OrvQVDBUtils.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "Variants.h"
#include "ZelConnection.h"

#include <algorithm>

namespace {

// A name counts as given when it is not blank.
bool IsGiven(const WideString& Name)
{
    return !Trim(Name).empty();
}

WideString WithoutBlanks(const WideString& Text)
{
    WideString result = Text;
    std::erase(result, u' ');
    return result;
}

// The form in which the close-match rules compare texts.
WideString MatchForm(const WideString& Text)
{
    // Blanks inside the text go too, so " Van Dyke " and "vandyke" both become "VANDYKE".
    return Orv_WideUpperCase(WithoutBlanks(Trim(Text)));
}

// The first 5 characters of a trimmed name, ready to stand inside a LIKE
// pattern between single quotes.
WideString LikeStart(const WideString& Name)
{
    // The cut comes before the escaping; the other way round it could split an escape sequence.
    // The escaped text may therefore be longer than 5 characters.
    return FixSQLLikeText(Name.substr(0, 5));
}

// City and state, trimmed, joined with ", " when both are given.
WideString CityAndState(const WideString& City, const WideString& State)
{
    WideString text = Trim(City);
    ListAddNonBlankItem(text, Trim(State), u", ");
    return text;
}

TConfirmMatchDialog& InstalledDialog()
{
    // Created empty on first use and shared by all searches; callers get a reference, which lets
    // SetConfirmMatchDialog replace it in place.
    static TConfirmMatchDialog Dialog;
    return Dialog;
}

TModalResult ConfirmMatch(const WideString& Searched, const std::vector<TFindContactCandidate>& Candidates,
                          Integer& ContactID)
{
    const TConfirmMatchDialog& dialog = InstalledDialog();
    return dialog ? dialog(Searched, Candidates, ContactID) : ShowFindContactForm(Searched, Candidates, ContactID);
}

// What one search looks for.
struct TSearch {
    TOrvZelConnection* Connection;
    TMatchNames Names;
    WideString State;
    bool Quiet;
};

// The searched contact as the dialog describes it: its file-as name, then
// the street and the city and state when given.
WideString DescribeSearched(const TMatchNames& names, const WideString& State)
{
    // Built with the same file-as function as the offered contacts, so the user compares names
    // written in one style.
    WideString text =
        GetOrvStyleFileAs_English(names.FirstName, names.SpouseFirstName, names.LastName, names.CompanyName);
    ListAddNonBlankItem(text, Trim(names.Street), u"\r\n");
    ListAddNonBlankItem(text, CityAndState(names.City, State), u"\r\n");
    return text;
}

// One search pass over the rows the condition finds. Quiet: the single close
// match. Otherwise the user's choice among every row found; IDs the user
// rejects are added to Rejected.
Integer SearchPass(const TSearch& Search, bool IncludeFirstName, const TOrvIntegerList& Excluded,
                   std::vector<Integer>& Rejected)
{
    const TMatchNames& names = Search.Names;
    // A search without any name ends here as "none"; FindContactWhereClause would raise an error
    // for it.
    if (!IsGiven(names.FirstName) && !IsGiven(names.SpouseFirstName) && !IsGiven(names.LastName) &&
        !IsGiven(names.CompanyName))
        return -1;

    TAdoRecordset rows;
    // The rows are read once, from first to last, so a plain forward-only, read-only cursor is
    // enough.
    rows.CursorLocation = clUseServer;
    rows.CursorType = ctOpenForwardOnly;
    rows.LockType = ltReadOnly;
    rows.Open(Search.Connection->CheckEngine(),
              u"SELECT ContactID, FirstName, Spouse, LastName,  MailingAddress, MailingCity, MailingState, "
              u"CompanyName From Contact  Where " +
                  FindContactWhereClause(names.FirstName, names.SpouseFirstName, names.LastName, names.CompanyName,
                                         IncludeFirstName),
              cmdText);

    std::vector<Integer> matches;
    std::vector<TFindContactRow> found;
    for (; !rows.Eof(); rows.MoveNext()) {
        const Integer id = rows.Value(0).AsInteger();
        int position = 0;
        // Excluded contacts are skipped before either branch, so they cannot make a quiet search
        // ambiguous or appear in the dialog.
        if (Excluded.Find(id, position))
            continue;
        // The indexes follow the SELECT list, the braces follow TMatchNames: CompanyName is
        // selected last (7) but stands fourth in the structure. Changing either order means
        // changing this line.
        const TMatchNames candidate{VarToWideStr(rows.Value(1)), VarToWideStr(rows.Value(2)),
                                    VarToWideStr(rows.Value(3)), VarToWideStr(rows.Value(7)),
                                    VarToWideStr(rows.Value(4)), VarToWideStr(rows.Value(5))};
        if (Search.Quiet) {
            if (VeryCloseMatchForNames(names, candidate))
                matches.push_back(id);
        } else {
            found.push_back({id, candidate, VarToWideStr(rows.Value(6))});
        }
    }
    // Two close matches, say IDs 12 and 40, give -1 just as none does: a quiet search does not
    // pick between them.
    if (Search.Quiet)
        return matches.size() == 1 ? matches.front() : -1;
    return ConfirmMatchAmong(names, Search.State, found, Rejected);
}

} // namespace

Integer FindContactIDByName(TOrvZelConnection* Connection, const WideString& FirstName,
                            const WideString& SpouseFirstName, const WideString& LastName,
                            const WideString& CompanyName, bool Quiet, bool RetryWithoutFirstName,
                            const WideString& Street, const WideString& City, const WideString& State,
                            const TOrvIntegerList* ExcludeIDs, TOrvIntegerList* Candidates)
{
    ForceAssigned(Connection, u"Connection");
    // Cleared before the exclusions are copied, so ExcludeIDs and Candidates must not be the same
    // list.
    if (Candidates != nullptr)
        Candidates->Clear();
    // A private copy, because the second pass adds the rejected IDs to it and the caller's list
    // must stay as it was.
    TOrvIntegerList excluded;
    excluded.SetSorted(true);
    if (ExcludeIDs != nullptr)
        excluded.LoadFromIntList(ExcludeIDs);

    const TSearch search{Connection, {FirstName, SpouseFirstName, LastName, CompanyName, Street, City}, State, Quiet};
    std::vector<Integer> rejected;
    Integer result = SearchPass(search, true, excluded, rejected);
    // The first pass also gives -1 when it found no rows; rejected is then empty and the second
    // pass runs without a first dialog. A cancelled dialog never gets here. The last name is
    // required because the condition without first names cannot be built otherwise.
    if (result == -1 && !Quiet && RetryWithoutFirstName && IsGiven(LastName)) {
        // The whole family, without the members the user has just rejected.
        for (const Integer id : rejected)
            excluded.Add(id);
        // Rejections of this pass are appended to those of the first; since the first ones are now
        // excluded, no contact is offered again.
        result = SearchPass(search, false, excluded, rejected);
    }
    // Filled even when the second pass found a contact, with the IDs rejected in the first. After
    // a cancel it stays empty, and so it does for a quiet search.
    if (Candidates != nullptr)
        for (const Integer id : rejected)
            Candidates->Add(id);
    return result;
}

Integer ConfirmMatchAmong(const TMatchNames& Searched, const WideString& SearchedState,
                          const std::vector<TFindContactRow>& Rows, std::vector<Integer>& Rejected)
{
    if (Rows.empty())
        return -1;
    std::vector<TFindContactCandidate> offered;
    offered.reserve(Rows.size());
    for (const TFindContactRow& row : Rows)
        offered.push_back({row.ContactID,
                           GetOrvStyleFileAs_English(row.Names.FirstName, row.Names.SpouseFirstName,
                                                     row.Names.LastName, row.Names.CompanyName),
                           row.Names.Street, CityAndState(row.Names.City, row.State)});
    Integer chosen = -1;
    switch (ConfirmMatch(DescribeSearched(Searched, SearchedState), offered, chosen)) {
    case mrYes: return chosen;
    case mrNo:
        // "No Match" rejects the whole list, not one entry, so every ID shown is recorded.
        for (const TFindContactCandidate& candidate : offered)
            Rejected.push_back(candidate.ContactID);
        return -1;
    // Any answer other than Yes or No counts as cancel. Abort raises EAbort, so no value is
    // returned here.
    default: Abort();
    }
}

WideString FindContactWhereClause(const WideString& FirstName, const WideString& SpouseFirstName,
                                  const WideString& LastName, const WideString& CompanyName, bool IncludeFirstName)
{
    const WideString lastName = Trim(LastName);
    const WideString firstNames[] = {Trim(FirstName), Trim(SpouseFirstName)};
    // The company counts only when no personal name is given; beside one it is left out of the
    // condition. "Acme Tools" alone gives CompanyName LIKE 'Acme %'.
    if (lastName.empty() && firstNames[0].empty() && firstNames[1].empty()) {
        const WideString company = Trim(CompanyName);
        if (company.empty())
            throw EOrvInternalError(u"Internal Error: (FindContactWhereClause) Can't build WHERE-clause without "
                                    u"atleast one non-blank parameter.");
        return u"(CompanyName LIKE '" + LikeStart(company) +
               u"%') AND (LastName = '') AND (FirstName = '') AND (Spouse = '')";
    }

    WideString condition;
    if (!lastName.empty()) {
        condition = u"(LastName LIKE '" + LikeStart(lastName) + u"%') ";
        // "Van Dyke" is also written "VanDyke".
        const WideString blankFree = WithoutBlanks(lastName);
        // "Van Dyke" starts with "Van D" but blank-free with "VanDy", so both patterns are needed.
        // "Smith Jones" starts with "Smith" either way and gets no second one. The outer
        // parentheses keep the OR together when the first names are joined on with AND.
        if (blankFree.substr(0, 5) != lastName.substr(0, 5))
            condition = u"(" + condition + u" OR (LastName LIKE '" + LikeStart(blankFree) + u"%'))";
    } else if (!IncludeFirstName) {
        throw EOrvInternalError(u"Internal Error: (FindContactWhereClause) Can't build WHERE-clause without a last "
                                u"name when the first names are left out.");
    }
    if (IncludeFirstName) {
        WideString firstNameCondition;
        for (const WideString& name : firstNames) {
            if (name.empty())
                continue;
            // The text may stand anywhere in the column and in either column, so a couple stored
            // the other way round is found too. "Jonathan" becomes '%Jonat%'; a short name such as
            // "Ann" also brings in "Joanna", which the later stage must sort out.
            const WideString pattern = u"'%" + LikeStart(name) + u"%'";
            if (!firstNameCondition.empty())
                firstNameCondition += u" OR ";
            firstNameCondition += u"(FirstName LIKE " + pattern + u") OR (Spouse LIKE " + pattern + u")";
        }
        // With both first names blank, the last name stands alone as the condition. The
        // parentheses keep the chain of ORs below the AND.
        if (!firstNameCondition.empty())
            condition = condition.empty() ? u"(" + firstNameCondition + u")"
                                          : condition + u" AND (" + firstNameCondition + u")";
    }
    return condition;
}

bool CloseMatch(const WideString& A, const WideString& B)
{
    const WideString a = MatchForm(A);
    const WideString b = MatchForm(B);
    // Signed arithmetic, because a length of 0 or 1 minus 2 would wrap to a huge unsigned number.
    // Jonathan and Jonathon compare max(8 - 2, 4) = 6 characters, "JONATH", and agree; Bob and
    // Bobby compare 4, "BOB" against "BOBB", and do not. An empty text agrees only with another
    // empty one.
    const std::size_t compared = std::max<std::ptrdiff_t>(
        static_cast<std::ptrdiff_t>(std::min(a.size(), b.size())) - 2, 4);
    return a.substr(0, compared) == b.substr(0, compared);
}

bool VeryCloseMatch(const WideString& A, const WideString& B, int N)
{
    const WideString a = MatchForm(A);
    const WideString b = MatchForm(B);
    if (N == 0)
        return a == b;
    // A text shorter than N takes part whole. A negative N compares no characters and so answers
    // true.
    const std::size_t compared = static_cast<std::size_t>(std::max(N, 0));
    return a.substr(0, compared) == b.substr(0, compared);
}

bool VeryCloseMatchForNames(const TMatchNames& Searched, const TMatchNames& Candidate)
{
    if (IsGiven(Searched.City) && !VeryCloseMatch(Searched.City, Candidate.City, 0))
        return false;
    if (!IsGiven(Searched.LastName) && !IsGiven(Searched.FirstName) && !IsGiven(Searched.SpouseFirstName)) {
        if (!IsGiven(Searched.CompanyName))
            throw EOrvInternalError(
                u"Internal Error: (VeryCloseMatch) Can't determine match without atleast one non-blank parameter.");
        return VeryCloseMatch(Searched.CompanyName, Candidate.CompanyName, 0);
    }
    // A blank searched last name demands a blank one in the candidate, so first names alone do not
    // match somebody with a last name.
    if (!VeryCloseMatch(Searched.LastName, Candidate.LastName, 0))
        return false;
    // Both names of the couple must be close in the same arrangement. John and Mary match a
    // contact stored as Mary and John, but John alone does not match John with a spouse, because
    // blank and "Mary" are not close.
    if ((CloseMatch(Searched.FirstName, Candidate.FirstName) &&
         CloseMatch(Searched.SpouseFirstName, Candidate.SpouseFirstName)) ||
        (CloseMatch(Searched.FirstName, Candidate.SpouseFirstName) &&
         CloseMatch(Searched.SpouseFirstName, Candidate.FirstName)))
        return true;
    // With the last name equal, the street can stand in for the first names: "12 Oak Street" and
    // "12 Oak St" both begin "12OAK". Without a searched street there is nothing left to decide
    // for a match.
    return IsGiven(Searched.Street) && VeryCloseMatch(Searched.Street, Candidate.Street, 5);
}

TConfirmMatchDialog SetConfirmMatchDialog(TConfirmMatchDialog Dialog)
{
    // After the swap the parameter holds the previous dialog, which the caller can install again
    // later to restore it.
    std::swap(InstalledDialog(), Dialog);
    return Dialog;
}
