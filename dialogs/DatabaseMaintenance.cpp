/*
 * Runs the upkeep jobs over the contacts: finding duplicates, unwrapping doubly encoded notes,
 * splitting couples' names and titles, and recalculating account data. The duplicate check reads
 * the contacts once into TDuplicateContactIndex and searches that copy, so a refusal written to
 * the table has to be entered in the index too. The other jobs walk a table with ForEachRecord and
 * work row by row; the splitting and the notes repair leave their decisions to SplitCoupleText and
 * RepairNotesRtf, which touch no table. What a job finds or changes is added to Lines, except for
 * the account data.
 */
#include "DatabaseMaintenance.h"

#include "AdoRecordset.h"
#include "Clock.h"
#include "DB.h"
#include "Forms.h"
#include "IntegerText.h"
#include "JetText.h"
#include "OrvClasses.h"
#include "OrvContactTable.h"
#include "OrvCoreContactTable.h"
#include "OrvKivNameInfo.h"
#include "OrvOrgTable.h"
#include "OrvProgMsgForm.h"
#include "OrvQVUtils.h"
#include "OrvStdCtrls.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "SysUtils.h"
#include "Variants.h"
#include "ZelConnection.h"
#include "ZelData.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_set>

namespace {

ORV_RESOURCESTRING(DatabaseMaintenance, SCheckingDuplicates, "Checking Duplicate Contacts...");
ORV_RESOURCESTRING(DatabaseMaintenance, SCheckingRtfNotes, "Checking RTF Notes...");
ORV_RESOURCESTRING(DatabaseMaintenance, SSplittingTitle, "Splitting Title...");
ORV_RESOURCESTRING(DatabaseMaintenance, SSplittingGivenName, "Splitting GivenName...");
ORV_RESOURCESTRING(DatabaseMaintenance, SCheckingAccountInfo, "Checking Account Info");
ORV_RESOURCESTRING(DatabaseMaintenance, SCheckDuplicate, "Check Duplicate: ");
ORV_RESOURCESTRING(DatabaseMaintenance, SFixedNotesFor, "Fixed notes for: ");
ORV_RESOURCESTRING(DatabaseMaintenance, SSplitTitleFor, "Split title for: ");
ORV_RESOURCESTRING(DatabaseMaintenance, SSplitGivenNameFor, "Split GivenName for: ");

// The form in which LIKE compares texts.
WideString LikeForm(const WideString& Text) { return JetChangeCase(Text, false); }

// The first five characters of a trimmed name: what a search's LIKE patterns hold.
WideString SearchStart(const WideString& Name) { return LikeForm(Trim(Name).substr(0, 5)); }

WideString WithoutBlanks(WideString Text)
{
    std::erase(Text, u' ');
    return Text;
}

// The IDs of a comma text, read as the contact table writes it.
std::vector<Integer> ParseIDList(const WideString& CommaText)
{
    TOrvStringList items;
    items.SetCommaText(CommaText);
    std::vector<Integer> ids;
    for (int i = 0; i < items.GetCount(); ++i) {
        Integer id = 0;
        // Entries that are not numbers are skipped, so a damaged list loses only those.
        if (TryStrToInt(Trim(items.Get(i)), id))
            ids.push_back(id);
    }
    return ids;
}

// A walk over Count steps under a progress window whose Cancel shows when the
// walk is slow early on, as the table loops do; Cancel raises the silent abort.
class TProgressWalk {
public:
    TProgressWalk(const WideString& Caption, int Count) : FCount(Count), FStart(GetTickCount64())
    {
        FProgress = std::make_unique<TOrvProgMsgForm>(nullptr);
        FProgress->SetCaption(Caption);
        FProgress->StartModal();
        FProgress->ProgBar()->SetMax(Count);
    }
    // Also runs when Step aborts the walk, so the modal window is closed either way.
    ~TProgressWalk() { FProgress->StopModal(); }

    void Step(int Done)
    {
        FProgress->ProgBar()->StepIt();
        // Messages are looked at every few rows only: a long walk spends its
        // time on the rows, not on the window.
        if (Done % 32 != 0 && Done != FCount)
            return;
        // Cancel appears when over half a second has gone with less than a twentieth done. Looked
        // at every 32 steps, a walk of 1000 can meet this at step 32 (640 < 1000) but no longer at
        // step 64 (1280).
        if (GetTickCount64() - FStart > 500 && Done * 20 < FCount && !FProgress->CancelBtn()->Enabled())
            FProgress->ShowCancelButton();
        Application()->ProcessMessages();
        if (FProgress->Cancelled())
            Abort();
    }

private:
    std::unique_ptr<TOrvProgMsgForm> FProgress;
    int FCount;
    std::uint64_t FStart;
};

TNameInfo* NameInfoOf(TOrvTable* Table) { return static_cast<TOrvContactTable*>(Table)->GetNameInfo(); }

WideString FileAsOf(TOrvTable* Table) { return NameInfoOf(Table)->GetWideStringValue(niFileAs); }

// Splits the name field Primary of every contact into itself and Spouse.
void SplitNameFields(TZelData* Data, TMaintenanceLines& Lines, int Primary, int Spouse, const WideString& Caption,
                     const WideString& LinePrefix)
{
    Data->Contact->ForEachRecord(nullptr, Caption, true, [&](void*, TOrvTable* Table, TField*) {
        TNameInfo* names = NameInfoOf(Table);
        WideString newPrimary, newSpouse;
        if (!SplitCoupleText(names->GetWideStringValue(Primary), names->GetWideStringValue(Spouse), newPrimary,
                             newSpouse))
            return;
        // Both halves go into one edit, so a contact is not saved with only one of them changed. A
        // failure drops the edit and ends the whole walk.
        Table->Edit();
        try {
            names->SetWideStringValue(Spouse, newSpouse);
            names->SetWideStringValue(Primary, newPrimary);
            Table->Post();
        } catch (...) {
            Table->Cancel();
            throw;
        }
        Lines.push_back({LinePrefix + FileAsOf(Table), Table->GetCurrentPositionNumber()});
    }, nullptr);
}

} // namespace

// ---- the pure rules ----

bool SplitCoupleText(const WideString& Primary, const WideString& Spouse, WideString& NewPrimary,
                     WideString& NewSpouse)
{
    // A spouse text already present is not overwritten, and this also keeps a second run from
    // splitting the same contact again.
    if (Primary.empty() || !Spouse.empty())
        return false;
    // Tried in this order, not by position in the text: "A and B & C" splits at the ampersand into
    // "A and B" and "C". The blanks are part of the separator, so "Sandy" stays whole.
    for (const WideStringView separator : {u" & ", u" and ", u" @ "}) {
        const std::size_t at = Primary.find(separator);
        if (at == WideString::npos)
            continue;
        NewPrimary = Primary.substr(0, at);
        NewSpouse = Primary.substr(at + separator.size());
        return true;
    }
    return false;
}

// Counts the layers of RTF by converting to plain text up to twice. If the first result is plain,
// the notes are encoded once and need nothing; if it is RTF again, the notes were wrapped twice
// and that inner text is the repair. Notes that are RTF even after the second conversion are left
// alone.
TRtfNotesRepair RepairNotesRtf(const WideString& Notes, WideString& Repaired)
{
    if (!IsRTF(Notes))
        return rnNotRtf;
    WideString once;
    try {
        once = RTFToPlainText(Notes);
    } catch (const Exception&) {
        return rnUnreadable;
    }
    if (!IsRTF(once))
        return rnSingle;
    WideString twice;
    try {
        twice = RTFToPlainText(once);
    } catch (const Exception&) {
        return rnUnreadable;
    }
    if (IsRTF(twice))
        return rnGivenUp;
    // The inner RTF is kept, not the plain text of it, so its formatting survives; Repaired is
    // written in this outcome alone.
    Repaired = once;
    return rnRepaired;
}

// ---- the duplicate check ----

TDuplicateContactIndex::TDuplicateContactIndex(TOrvZelConnection* Connection)
{
    TAdoRecordset rows;
    rows.CursorLocation = clUseServer;
    rows.CursorType = ctOpenForwardOnly;
    rows.LockType = ltReadOnly;
    rows.Open(Connection->CheckEngine(),
              u"SELECT ContactID, FirstName, Spouse, LastName, MailingAddress, MailingCity, MailingState, "
              u"CompanyName, FileAs, RejectedDuplicateContactIDs FROM Contact ORDER BY ContactID",
              cmdText);
    for (; !rows.Eof(); rows.MoveNext()) {
        TContactRow contact;
        contact.Row.ContactID = rows.Value(0).AsInteger();
        // Filled by position, with column 7 between columns 3 and 4, so a change to the SELECT
        // list means going through these numbers.
        contact.Row.Names = {VarToWideStr(rows.Value(1)), VarToWideStr(rows.Value(2)), VarToWideStr(rows.Value(3)),
                             VarToWideStr(rows.Value(7)), VarToWideStr(rows.Value(4)), VarToWideStr(rows.Value(5))};
        contact.Row.State = VarToWideStr(rows.Value(6));
        contact.FileAs = VarToWideStr(rows.Value(8));
        contact.Rejected = ParseIDList(VarToWideStr(rows.Value(9)));
        const TMatchNames& names = contact.Row.Names;
        // Taken before the contact is added, so it is the position in FContacts that the parallel
        // vectors and both key lists refer to.
        const std::size_t index = FContacts.size();
        FByID[contact.Row.ContactID] = index;
        FUpperFirst.push_back(LikeForm(names.FirstName));
        FUpperSpouse.push_back(LikeForm(names.SpouseFirstName));
        // The condition "LastName = '' AND FirstName = '' AND Spouse = ''".
        const bool personal = !names.LastName.empty() || !names.FirstName.empty() || !names.SpouseFirstName.empty();
        FHasPersonalName.push_back(personal);
        FLastNames.push_back({LikeForm(names.LastName), index});
        if (!personal)
            FCompaniesAlone.push_back({LikeForm(names.CompanyName), index});
        // The move comes last, since names refers into contact.
        FContacts.push_back(std::move(contact));
    }
    const auto byKey = [](const TKeyed& A, const TKeyed& B) { return A.Key < B.Key; };
    std::sort(FLastNames.begin(), FLastNames.end(), byKey);
    std::sort(FCompaniesAlone.begin(), FCompaniesAlone.end(), byKey);
}

void TDuplicateContactIndex::CollectPrefix(const std::vector<TKeyed>& Keys, const WideString& Prefix,
                                           std::vector<std::size_t>& Found) const
{
    auto it = std::lower_bound(Keys.begin(), Keys.end(), Prefix,
                               [](const TKeyed& Item, const WideString& Value) { return Item.Key < Value; });
    // In sorted keys those sharing a prefix stand together: for smith among smart, smith, smithson
    // and smyth, the search starts at smith and stops at smyth.
    for (; it != Keys.end() && it->Key.starts_with(Prefix); ++it)
        Found.push_back(it->Index);
}

// One fit suffices: the first five characters of either searched first name may occur anywhere in
// the candidate's first name or spouse, so "Robert" is found in "Mary Robert". A searched contact
// with no first names fits every candidate. The candidate has to come from this index, as an
// unknown ID makes the lookup throw.
bool TDuplicateContactIndex::FirstNamesFit(const TContactRow& Searched, const TContactRow& Candidate) const
{
    const std::size_t at = FByID.at(Candidate.Row.ContactID);
    bool anyName = false;
    for (const WideString& name : {Searched.Row.Names.FirstName, Searched.Row.Names.SpouseFirstName}) {
        const WideString start = SearchStart(name);
        if (start.empty())
            continue;
        anyName = true;
        if (FUpperFirst[at].find(start) != WideString::npos || FUpperSpouse[at].find(start) != WideString::npos)
            return true;
    }
    return !anyName;
}

// Chooses one of three searches by what the contact has: the company when no personal name is
// given, the last name, or the whole list when there are first names only. The hits are then freed
// of the contact itself, of pairs refused earlier and of first names that do not fit.
std::vector<TFindContactRow> TDuplicateContactIndex::Candidates(const TContactRow& Contact) const
{
    const TMatchNames& names = Contact.Row.Names;
    const WideString lastName = Trim(names.LastName);
    std::vector<std::size_t> found;
    if (lastName.empty() && Trim(names.FirstName).empty() && Trim(names.SpouseFirstName).empty()) {
        const WideString company = SearchStart(names.CompanyName);
        if (company.empty())
            return {}; // nothing to search by
        CollectPrefix(FCompaniesAlone, company, found);
    } else if (!lastName.empty()) {
        CollectPrefix(FLastNames, SearchStart(lastName), found);
        // "Van Dyke" is also written "VanDyke".
        const WideString blankFree = WithoutBlanks(lastName);
        // A second search runs only if it would use another prefix: "Van Dyke" gives "Van D" and
        // "VanDy", while "Smith Jones" gives "Smith" both ways.
        if (blankFree.substr(0, 5) != lastName.substr(0, 5))
            CollectPrefix(FLastNames, SearchStart(blankFree), found);
        // The two searches may find the same contact. Sorting brings equal indexes together for
        // unique and returns the hits to ContactID order.
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
    } else {
        // First names only: the search has no prefix to narrow it.
        for (std::size_t i = 0; i < FContacts.size(); ++i)
            found.push_back(i);
    }
    std::vector<TFindContactRow> rows;
    for (const std::size_t index : found) {
        const TContactRow& candidate = FContacts[index];
        const Integer id = candidate.Row.ContactID;
        if (id == Contact.Row.ContactID ||
            std::find(Contact.Rejected.begin(), Contact.Rejected.end(), id) != Contact.Rejected.end())
            continue;
        if (!lastName.empty() || !Trim(names.FirstName).empty() || !Trim(names.SpouseFirstName).empty())
            if (!FirstNamesFit(Contact, candidate))
                continue;
        rows.push_back(candidate.Row);
    }
    return rows;
}

WideString TDuplicateContactIndex::FileAs(Integer ContactID) const
{
    const auto it = FByID.find(ContactID);
    return it == FByID.end() ? WideString() : FContacts[it->second].FileAs;
}

// Enters the refusal on both sides, so the pair is left out whichever contact is searched. Unknown
// IDs and entries already there are passed over.
void TDuplicateContactIndex::AddRejected(Integer ContactID, Integer RejectedID)
{
    for (const auto& [owner, other] : {std::pair{ContactID, RejectedID}, std::pair{RejectedID, ContactID}}) {
        const auto it = FByID.find(owner);
        if (it == FByID.end())
            continue;
        std::vector<Integer>& rejected = FContacts[it->second].Rejected;
        if (std::find(rejected.begin(), rejected.end(), other) == rejected.end())
            rejected.push_back(other);
    }
}

// ---- the jobs ----

void CheckDuplicateContacts(TZelData* Data, TMaintenanceLines& Lines)
{
    TDuplicateContactIndex index(Data->ZelConnection);
    // A reference into the index; AddRejected changes contacts in place and adds none, so it stays
    // valid through the loop.
    const auto& contacts = index.Contacts();
    const WideString prefix = WideLoadResString(&SCheckDuplicate);
    std::unordered_set<Integer> listed;
    const auto list = [&](Integer ID, const WideString& FileAs) {
        // The insertion reports whether the ID is new, which keeps a contact matched by several
        // others on the list once.
        if (listed.insert(ID).second)
            Lines.push_back({prefix + FileAs, ID});
    };
    TProgressWalk walk(WideLoadResString(&SCheckingDuplicates), static_cast<int>(contacts.size()));
    TOrvContactTable* table = Data->Contact;
    TOrvZelConnection* connection = Data->ZelConnection;
    // Held for the whole run, so the views on the contacts reload once, at the end.
    table->LockUpdate();
    try {
        for (std::size_t i = 0; i < contacts.size(); ++i) {
            const auto& contact = contacts[i];
            const Integer id = contact.Row.ContactID;
            // A contact already listed as another's match is not searched again.
            if (!listed.contains(id)) {
                const std::vector<TFindContactRow> candidates = index.Candidates(contact);
                std::vector<Integer> refused;
                const Integer match = ConfirmMatchAmong(contact.Row.Names, contact.Row.State, candidates, refused);
                if (match != -1) {
                    list(id, contact.FileAs);
                    list(match, index.FileAs(match));
                } else if (!refused.empty()) {
                    // Both sides remember the refusal, so the pair is not offered
                    // again; all of one refusal is written or none of it.
                    connection->BeginTrans();
                    try {
                        for (const Integer other : refused) {
                            // Each refusal is written from both ends, with ForceID choosing the
                            // contact before the write.
                            table->ForceID(id);
                            table->ScanAndAddRejectedDuplicateID(other);
                            table->ForceID(other);
                            table->ScanAndAddRejectedDuplicateID(id);
                        }
                        connection->CommitTrans();
                    } catch (...) {
                        // An edit left open by the failure is dropped before the transaction is
                        // undone.
                        if (table->State() != dsBrowse)
                            table->Cancel();
                        connection->RollbackTrans();
                        throw;
                    }
                    // Done after the commit, so refusals that were rolled back do not stay in the
                    // index.
                    for (const Integer other : refused)
                        index.AddRejected(id, other);
                }
            }
            // Cancel raises its abort here, outside the transaction, so refusals committed for
            // earlier contacts stay.
            walk.Step(static_cast<int>(i) + 1);
        }
    } catch (...) {
        table->UnlockUpdate();
        throw;
    }
    table->UnlockUpdate();
}

void FixRtfNotes(TZelData* Data, TMaintenanceLines& Lines)
{
    const WideString prefix = WideLoadResString(&SFixedNotesFor);
    Data->Contact->ForEachRecord(nullptr, WideLoadResString(&SCheckingRtfNotes), true,
                                 [&](void*, TOrvTable* Table, TField*) {
        auto* contact = static_cast<TOrvContactTable*>(Table);
        WideString repaired;
        // The other outcomes, unreadable notes among them, leave the contact untouched.
        if (RepairNotesRtf(contact->GetWideStringValue(ctNotes), repaired) != rnRepaired)
            return;
        // A contact that cannot be repaired is passed over; the others still are.
        try {
            contact->Edit();
            contact->SetWideStringValue(ctNotes, repaired);
            contact->Post();
        } catch (const Exception&) {
            // Without this the failed edit would still be open on the row when the walk moves on.
            contact->Cancel();
            return;
        }
        Lines.push_back({prefix + FileAsOf(Table), contact->GetCurrentPositionNumber()});
    }, nullptr);
}

void SplitTitles(TZelData* Data, TMaintenanceLines& Lines)
{
    SplitNameFields(Data, Lines, niTitle, niSpouseTitle, WideLoadResString(&SSplittingTitle),
                    WideLoadResString(&SSplitTitleFor));
}

void SplitFirstNames(TZelData* Data, TMaintenanceLines& Lines)
{
    SplitNameFields(Data, Lines, niGivenName, niSpouseGivenName, WideLoadResString(&SSplittingGivenName),
                    WideLoadResString(&SSplitGivenNameFor));
}

void RecalculateAccountData(TZelData* Data)
{
    // The contact table is locked although the walk is over the donor accounts, so its updates are
    // held back until the end; the lock is released on failure too.
    Data->Contact->LockUpdate();
    try {
        Data->DonorAccount->ForEachRecord(nullptr, WideLoadResString(&SCheckingAccountInfo), true,
                                          [](void*, TOrvTable* Table, TField*) {
            static_cast<TOrvDonorAccountTable*>(Table)->CalculateAccountData();
        }, nullptr);
    } catch (...) {
        Data->Contact->UnlockUpdate();
        throw;
    }
    Data->Contact->UnlockUpdate();
}
