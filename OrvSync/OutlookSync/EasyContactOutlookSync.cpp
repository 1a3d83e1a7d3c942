// Contacts kept in step with an address book (see EasyContactOutlookSync.h).
#include "EasyContactOutlookSync.h"

#include "ContactItem.h"
#include "DB.h"
#include "FindContact.h"
#include "SysUtils.h"
#include "OrvDB.h"
#include "OrvKivNames.h"
#include "OrvOutlookSyncUtil.h"
#include "ZelConnection.h"
#include "ZelTable.h"

#include <algorithm>

namespace {

// Splits a text at its commas, trims the entries and drops the empty ones: " 12, ,34" gives "12"
// and "34". The loop condition lets Start equal the size, as it does for an empty text or one that
// ends with a comma; the entry is then empty and is dropped, and the next Start ends the loop.
std::vector<WideString> CommaEntries(const WideString& Text)
{
    std::vector<WideString> Entries;
    std::size_t Start = 0;
    while (Start <= Text.size()) {
        std::size_t Comma = Text.find(u',', Start);
        if (Comma == WideString::npos)
            Comma = Text.size();
        const WideString Entry = Trim(Text.substr(Start, Comma - Start));
        if (!Entry.empty())
            Entries.push_back(Entry);
        Start = Comma + 1;
    }
    return Entries;
}

} // namespace

std::unique_ptr<TMapiItem> TEasyContactOutlookSync::OpenItem(const WideString& FileName)
{
    return std::make_unique<TContactItem>(TContactItem::Load(Folder(), FileName));
}

std::unique_ptr<TMapiItem> TEasyContactOutlookSync::OpenListedItem(const TMapiItemFile& File)
{
    return std::make_unique<TContactItem>(TContactItem::Load(Folder(), File));
}

std::unique_ptr<TMapiItem> TEasyContactOutlookSync::NewItem()
{
    return std::make_unique<TContactItem>(TContactItem::Create(Folder()));
}

// Takes from the item just the text that the matching passes and the display name need. The
// account ids stay one comma separated text, which MatchByAccountIDs splits.
std::unique_ptr<TMatchObject> TEasyContactOutlookSync::CreateMatchObject(const TMapiItem& Item)
{
    auto Match = std::make_unique<TContactMatchObject>();
    Match->AccountIDs = Item.Get(u"OrganizationalIDNumber");
    Match->FirstName = Item.Get(u"FirstName");
    Match->SpouseName = Item.Get(u"Spouse");
    Match->LastName = Item.Get(u"LastName");
    Match->CompanyName = Item.Get(u"CompanyName");
    Match->HomeStreet = Item.Get(u"HomeAddressStreet");
    Match->HomeCity = Item.Get(u"HomeAddressCity");
    Match->HomeState = Item.Get(u"HomeAddressState");
    return Match;
}

// The surest evidence comes first. A contact matched in one pass is left out of the next, so the
// user is asked only about what the first two passes could not settle.
void TEasyContactOutlookSync::TryToMatchRemainingItems()
{
    MatchByAccountIDs();
    MatchByName(true);
    MatchByName(false);
}

// Collects an (account, contact ID) pair for every account of the contacts not yet matched, then
// looks up each item's accounts by binary search. The scan moves the table's cursor and leaves it
// at the end.
void TEasyContactOutlookSync::MatchByAccountIDs()
{
    std::vector<std::pair<WideString, Integer>> Accounts;
    for (Table->First(); !Table->Eof(); Table->Next()) {
        const Integer ID = Table->GetQID();
        if (OrvIDIsMatched(ID))
            continue;
        for (const WideString& Account : CommaEntries(GetAsWideString(Table->FieldByName(u"OrgAccountIDs"))))
            Accounts.emplace_back(Account, ID);
    }
    // Pairs sort by account and then by ID, so of several contacts with one account the lowest ID
    // is found first.
    std::sort(Accounts.begin(), Accounts.end());
    GetSyncItemList()->DoBeginBar(u"Finding matches based on account ids...", static_cast<Integer>(FMatchObjects.size()));
    // Counting down keeps the indexes still to visit valid when a match takes an entry out of the
    // list.
    for (int I = static_cast<int>(FMatchObjects.size()) - 1; I >= 0; --I) {
        GetSyncItemList()->DoStepBar();
        auto* Match = static_cast<TContactMatchObject*>(FMatchObjects[static_cast<std::size_t>(I)].get());
        for (const WideString& Account : CommaEntries(Match->AccountIDs)) {
            // Only the account is compared; the 0 merely completes the pair.
            const auto Found = std::lower_bound(Accounts.begin(), Accounts.end(), std::make_pair(Account, Integer(0)),
                                                [](const auto& A, const auto& B) { return A.first < B.first; });
            if (Found == Accounts.end() || Found->first != Account)
                continue;
            // The ID is copied before the erase, which invalidates Found. Each pair is used once:
            // if contacts 5 and 9 share an account, the first item with it is tried with 5 and the
            // next with 9. When the update returns false, the item's next account is tried.
            const Integer ID = Found->second;
            Accounts.erase(Found);
            if (UpdateSyncListByMatchObject(Match, ID))
                break;
        }
    }
    GetSyncItemList()->DoEndBar();
}

void TEasyContactOutlookSync::MatchByName(bool Quiet)
{
    GetSyncItemList()->DoBeginBar(Quiet ? u"Finding matches based on name (phase 1)..."
                                        : u"Finding matches based on name (phase 2)...",
                                  static_cast<Integer>(FMatchObjects.size()));
    for (int I = static_cast<int>(FMatchObjects.size()) - 1; I >= 0; --I) {
        GetSyncItemList()->DoStepBar();
        if (I >= static_cast<int>(FMatchObjects.size()))
            continue;
        auto* Match = static_cast<TContactMatchObject*>(FMatchObjects[static_cast<std::size_t>(I)].get());
        // An address alone is not enough to search by.
        if (Match->FirstName.empty() && Match->SpouseName.empty() && Match->LastName.empty() &&
            Match->CompanyName.empty())
            continue;
        // Excludes contacts already matched and those refused for this item: with 5 matched and
        // NotIDs "7, 9", the search passes over 5, 7 and 9.
        TOrvIntegerList Exclude;
        Exclude.LoadFromIntList(&FMatchedIDs);
        TOrvIntegerList Refused;
        Refused.SetCommaText(Match->NotIDs);
        for (int R = 0; R < Refused.Count(); ++R)
            Exclude.Add(Refused[R]);
        TOrvIntegerList Candidates;
        const Integer ID = FindContactIDByName(Table->GetConnection(), Match->FirstName, Match->SpouseName,
                                               Match->LastName, Match->CompanyName, Quiet, true, Match->HomeStreet,
                                               Match->HomeCity, Match->HomeState, &Exclude, &Candidates);
        if (ID != -1) {
            UpdateSyncListByMatchObject(Match, ID);
        } else if (!Quiet && Candidates.Count() > 0) {
            // Only the asking phase adds refusals, since in the quiet one nobody was asked. Old
            // ones are kept: "7" and a new 9 become "7, 9". NewNotIDs is set only here and so
            // tells a fresh refusal from one read earlier.
            Match->NotIDs = Match->NotIDs.empty() ? Candidates.CommaText() : Match->NotIDs + u", " + Candidates.CommaText();
            Match->NewNotIDs = Match->NotIDs;
        }
    }
    GetSyncItemList()->DoEndBar();
}

void TEasyContactOutlookSync::GenerateDisplayNamesForMatchObjects()
{
    for (const std::unique_ptr<TMatchObject>& Object : FMatchObjects) {
        // The cast relies on CreateMatchObject, which makes every match object of this class a
        // TContactMatchObject.
        auto* Match = static_cast<TContactMatchObject*>(Object.get());
        Match->DisplayName =
            GetOrvStyleFileAs_English(Match->FirstName, Match->SpouseName, Match->LastName, Match->CompanyName);
    }
}

void TEasyContactOutlookSync::CopyOrvTableToOutlook(TMapiItem& Item)
{
    // The cast holds because OpenItem, OpenListedItem and NewItem all create a TContactItem.
    CopyOrvZelToOutlookContact(Table, static_cast<TContactItem&>(Item), WithRTF);
}

void TEasyContactOutlookSync::CopyOutlookToOrvTable(const TMapiItem& Item)
{
    CopyOutlookContactToOrvZel(static_cast<const TContactItem&>(Item), Table, WithRTF);
}
