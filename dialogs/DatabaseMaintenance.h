// The repair and check jobs of the "Database Maintenance" dialog, without the
// dialog: the duplicate check over all contacts, the repair of notes stored as
// doubly encoded rich text, the splits of a couple's titles and given names,
// and the recalculations. The jobs that touch contacts report each one as a
// line with the contact's ID, in the order the contacts were walked.
//
// Invariants:
//  - A pair the user refused in "Confirm Match..." is recorded on both
//    contacts and is never offered again, in this run or a later one.
//  - A job ended by an error or by Cancel keeps the lines found so far.
#pragma once

#include "FindContact.h"
#include "SysTypes.h"

#include <functional>
#include <unordered_map>
#include <vector>

class TZelData;

// ---- the pure rules ----

// The split of a couple's combined text (a title or a given name) into the
// contact's and the spouse's part at the first of " & ", " and ", " @ "
// (tried in this order, case-sensitive). False (nothing to do) when the
// primary text is empty, the spouse field is filled, or no separator occurs.
bool SplitCoupleText(const WideString& Primary, const WideString& Spouse, WideString& NewPrimary,
                     WideString& NewSpouse);

enum TRtfNotesRepair {
    rnNotRtf,     // plain notes: nothing to do
    rnUnreadable, // rich text that does not convert: skipped
    rnSingle,     // rich text once, as it should be: left alone
    rnRepaired,   // rich text inside rich text: Repaired is one level down
    rnGivenUp,    // still rich text after two conversions: left alone
};
TRtfNotesRepair RepairNotesRtf(const WideString& Notes, WideString& Repaired);

// ---- the duplicate check ----

// Every contact's names read once; the rows a per-contact search would find
// with FindContactWhereClause (first names included) are looked up in memory,
// so the whole check costs one read of table Contact however many contacts
// there are.
class TDuplicateContactIndex {
public:
    struct TContactRow {
        TFindContactRow Row;
        WideString FileAs;
        std::vector<Integer> Rejected;
    };

    explicit TDuplicateContactIndex(TOrvZelConnection* Connection);

    const std::vector<TContactRow>& Contacts() const { return FContacts; }
    // The rows the search for Contact finds, without Contact itself and the
    // contacts it has refused.
    std::vector<TFindContactRow> Candidates(const TContactRow& Contact) const;
    // The file-as name of the contact; empty for an unknown one.
    WideString FileAs(Integer ContactID) const;
    // Records the refusal in memory on both sides.
    void AddRejected(Integer ContactID, Integer RejectedID);

private:
    struct TKeyed {
        WideString Key;
        std::size_t Index;
    };
    // The indexes of the rows whose key starts with Prefix.
    void CollectPrefix(const std::vector<TKeyed>& Keys, const WideString& Prefix, std::vector<std::size_t>& Found) const;
    bool FirstNamesFit(const TContactRow& Searched, const TContactRow& Candidate) const;

    std::vector<TContactRow> FContacts;
    std::vector<WideString> FUpperFirst;  // upper-case FirstName per row
    std::vector<WideString> FUpperSpouse; // upper-case Spouse per row
    std::vector<bool> FHasPersonalName;
    std::vector<TKeyed> FLastNames;        // upper-case LastName, sorted
    std::vector<TKeyed> FCompaniesAlone;   // upper-case CompanyName of rows without a personal name, sorted
    std::unordered_map<Integer, std::size_t> FByID;
};

// ---- the jobs ----

struct TMaintenanceLine {
    WideString Text;
    Integer ContactID = 0;
};
using TMaintenanceLines = std::vector<TMaintenanceLine>;

// Each job appends to Lines as it goes, so an error or Cancel leaves what
// was found; the error then passes on.
void CheckDuplicateContacts(TZelData* Data, TMaintenanceLines& Lines);
void FixRtfNotes(TZelData* Data, TMaintenanceLines& Lines);
void SplitTitles(TZelData* Data, TMaintenanceLines& Lines);
void SplitFirstNames(TZelData* Data, TMaintenanceLines& Lines);
// Every donor account's data recalculated with the contacts' updates held.
void RecalculateAccountData(TZelData* Data);
