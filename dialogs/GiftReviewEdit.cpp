/*
 * Carries out the edit and click commands of the two gift review lists. Each command fetches the
 * current download through Source, finds its lines, and changes either a downloaded gift in memory
 * or a stored gift in the table. A line's Data is an index into the gift array in the add list,
 * but a gift ID in the delete list. Stored gifts that turn out to be personal or not on the web
 * leave the delete list.
 */
#include "GiftReviewEdit.h"

#include "GiftNonDeletionReasonForm.h"

#include "OrvGiftEditForm.h"
#include "OrvGiftTable.h"
#include "OrvLoginProfileTable.h"
#include "OrvDB.h"
#include "OrvOrgTable.h"
#include "OrvSeededTables.h"
#include "OrvSystem.h"
#include "OrvWebAddressMatch.h"
#include "SysUtils.h"
#include "WebReviewControls.h"
#include "ZelConnection.h"


namespace {

// The line of the list's selected item, or nullptr.
const TWebReviewItem* SelectedLine(TOrvListView* List, const TWebReviewList& Lines, std::size_t* Index = nullptr)
{
    // A negative index means no selection; one past the end is refused as well, so the view and
    // the lines may differ in length.
    const int index = SelectedReviewLine(List);
    if (index < 0 || static_cast<std::size_t>(index) >= Lines.size())
        return nullptr;
    if (Index != nullptr)
        *Index = static_cast<std::size_t>(index);
    return &Lines[static_cast<std::size_t>(index)];
}

// Lets the user edit a stored gift and tells whether it still belongs in the delete list: true
// only while it is marked as available on the web and not as personally received.
bool EditStoredGift(TOrvZelDatabase* Database, Integer GiftID)
{
    auto* gifts = ForceDatabaseTable<TOrvGiftTable>(Database, TOrvZelDatabase::tsGift);
    gifts->ForceID(GiftID);
    EditThisGift(gifts, ForceDatabaseTable<TOrvAppealTable>(Database, TOrvZelDatabase::tsAppeal),
                 ForceDatabaseTable<TOrvOrgTable>(Database, TOrvZelDatabase::tsOrg), false);
    // The table is put on the gift again after the edit, so that the answer is read from the right
    // record.
    gifts->ForceID(GiftID);
    return gifts->GetQAvailableOnWeb() && !gifts->GetQPersonallyReceived();
}

// The user's checks taken, the lines whose index Leaves names removed, the
// view filled again.
void RemoveLines(TOrvListView* List, TWebReviewList& Lines, const std::set<std::size_t>& Leaves)
{
    if (Leaves.empty())
        return;
    // Refilling the view would lose checks not yet copied to the lines, so they are taken first,
    // while view and lines still match.
    TakeReviewChecks(List, Lines);
    // Works from the highest index down, since each removal shifts the lines after it. For 1 and
    // 3, removing 3 first leaves 1 in place.
    for (auto it = Leaves.rbegin(); it != Leaves.rend(); ++it)
        Lines.erase(Lines.begin() + static_cast<std::ptrdiff_t>(*it));
    FillReviewListView(List, Lines);
}

} // namespace

// Shows a downloaded gift in the gift editor by way of a temporary record. Only the appeal and its
// amount come back; other changes to the record are dropped, and a cancelled edit leaves the gift
// untouched.
bool EditGiftRec(TOrgGift& Gift, TOrvZelDatabase* Database)
{
    TGiftRec rec;
    rec.ContactID = Gift.ContactID;
    rec.GiftDate = Gift.GiftDate;
    rec.Amount = Gift.Amount;
    rec.PersonallyReceived = false;
    rec.AppealID = Gift.AppealID;
    rec.AppealAmount = Gift.AppealAmount;
    rec.AvailableOnWeb = true;
    rec.OrgDonationID = Gift.OrgDonationID;
    rec.OrganizationID = Gift.OrganizationID;
    rec.OrgAccountID = Gift.PersonID;
    rec.OrgAccountName = Gift.AccountName;
    auto* designations = ForceDatabaseTable<TOrvDesignationTable>(Database, TOrvZelDatabase::tsDesignation);
    // The gift holds the ID of a designation record, while the editor needs the organisation's own
    // ID for it. Without a match that field stays empty.
    if (Gift.DesignationID != 0 && designations->GotoID(Gift.DesignationID))
        rec.OrgDesignationID = GetAsWideString(designations->FieldByName(u"OrgDesignationID"));
    rec.OrgMotivationID = Gift.OrgMotivationID;
    if (!EditThisGiftRec(rec, ForceDatabaseTable<TOrvAppealTable>(Database, TOrvZelDatabase::tsAppeal),
                         ForceDatabaseTable<TOrvOrgTable>(Database, TOrvZelDatabase::tsOrg), false))
        return false;
    Gift.AppealID = rec.AppealID;
    Gift.AppealAmount = rec.AppealAmount;
    return true;
}

void EditGiftFrom_AddToOrvZelList(TOrvListView* List, const TWebReviewList& Lines, TOrgGiftArray& Gifts,
                                  TOrvZelDatabase* Database)
{
    const TWebReviewItem* line = SelectedLine(List, Lines);
    if (line != nullptr && line->Data >= 0 && static_cast<std::size_t>(line->Data) < Gifts.size())
        EditGiftRec(Gifts[static_cast<std::size_t>(line->Data)], Database);
}

void EditGiftFrom_DeleteFromOrvZelList(TOrvListView* List, TWebReviewList& Lines, TOrvZelDatabase* Database)
{
    std::size_t index = 0;
    const TWebReviewItem* line = SelectedLine(List, Lines, &index);
    if (line == nullptr)
        return;
    // The edit may have made the gift personal or taken it off the web, and then its line goes.
    if (!EditStoredGift(Database, line->Data))
        RemoveLines(List, Lines, {index});
}

// Asks why a gift is kept for each unchecked line not asked about before, and records the reason
// in the stored gift.
void Handle_DeleteFromOrvZelList_Click(TOrvListView* List, TWebReviewList& Lines, std::set<Integer>& AskedGiftIDs,
                                       TOrvZelDatabase* Database, const TAskNonDeletionReason& Ask)
{
    TakeReviewChecks(List, Lines);
    auto* gifts = ForceDatabaseTable<TOrvGiftTable>(Database, TOrvZelDatabase::tsGift);
    std::set<std::size_t> leaves;
    // Counts down from the last line, and an empty list ends the loop at once. Lines are only
    // noted here and removed after the loop, so the indexes stay valid.
    for (std::size_t i = Lines.size(); i-- > 0;) {
        const Integer giftID = Lines[i].Data;
        if (Lines[i].Checked) {
            // Checking a gift forgets the earlier question, so clearing the check later asks
            // again.
            AskedGiftIDs.erase(giftID);
            continue;
        }
        if (AskedGiftIDs.count(giftID) != 0)
            continue;
        gifts->ForceID(giftID);
        if (gifts->GetQAvailableOnWeb()) {
            const int answer = Ask();
            // Either reason takes the gift off the web, and mrNo also marks it as personal. Any
            // other answer changes nothing and the line stays.
            if (answer == mrYes || answer == mrNo) {
                gifts->Edit();
                gifts->SetQAvailableOnWeb(false);
                if (answer == mrNo)
                    gifts->SetQPersonallyReceived(true);
                gifts->SafePost();
                leaves.insert(i);
            }
        }
        // Remembered whatever the answer, even mrCancel, so that the next click does not repeat
        // the question.
        AskedGiftIDs.insert(giftID);
    }
    RemoveLines(List, Lines, leaves);
}

// The handlers keep a reference to AskedGiftIDs and copies of the list pointers, so the set and
// both lists have to outlive them.
void AttachGiftReviewCommands(TOrvListView* AddList, TOrvListView* DeleteList, std::set<Integer>& AskedGiftIDs,
                              const std::function<TGiftReviewSource()>& Source)
{
    AttachReviewEdit(AddList, [AddList, Source] {
        const TGiftReviewSource source = Source();
        if (source.Match != nullptr)
            EditGiftFrom_AddToOrvZelList(AddList, source.Match->AddList, *source.Gifts, source.Database);
    });
    AttachReviewEdit(
        DeleteList,
        [DeleteList, Source] {
            const TGiftReviewSource source = Source();
            if (source.Match != nullptr)
                EditGiftFrom_DeleteFromOrvZelList(DeleteList, source.Match->DeleteList, source.Database);
        },
        [DeleteList, Source, &AskedGiftIDs] {
            const TGiftReviewSource source = Source();
            if (source.Match != nullptr)
                Handle_DeleteFromOrvZelList_Click(DeleteList, source.Match->DeleteList, AskedGiftIDs, source.Database,
                                                  AskGiftNonDeletionReason);
        });
}
