// The commands of the gift review lists shared by the gift download and the
// data-file import: "Edit..." on the gifts to add (only the appeal is kept),
// "Edit..." on the stored gifts to delete, and the reason asked once per
// stored gift the user keeps off the delete list.
//
// Review lines carry: on the add list, the index of the downloaded gift; on
// the delete list, the stored gift's ID. A line that leaves a list leaves
// both the lines and the view, so the synchronisation does not see it.
#pragma once

#include "OrvWebGiftMatch.h"

#include <functional>
#include <set>

class TOrvListView;
class TOrvZelDatabase;

// Shows a downloaded gift in the gift dialog with date and amount fixed; on
// OK only its appeal and appeal amount are taken. True on OK.
bool EditGiftRec(TOrgGift& Gift, TOrvZelDatabase* Database);
// "Edit..." on the add list: the selected line's downloaded gift.
void EditGiftFrom_AddToOrvZelList(TOrvListView* List, const TWebReviewList& Lines, TOrgGiftArray& Gifts,
                                  TOrvZelDatabase* Database);
// "Edit..." on the delete list: the selected line's stored gift; unless it is
// still available on the web and not personally received, the line leaves
// the list.
void EditGiftFrom_DeleteFromOrvZelList(TOrvListView* List, TWebReviewList& Lines, TOrvZelDatabase* Database);

// mrYes (not on the web), mrNo (personal gift) or mrCancel.
using TAskNonDeletionReason = std::function<int()>;
// A click in the delete list: for each unchecked stored gift not asked yet
// that is available on the web, asks the reason; "not on the web" and
// "personal gift" update the gift and take its line off the list. A checked
// line is forgotten as asked, so unchecking it again asks again.
void Handle_DeleteFromOrvZelList_Click(TOrvListView* List, TWebReviewList& Lines, std::set<Integer>& AskedGiftIDs,
                                       TOrvZelDatabase* Database, const TAskNonDeletionReason& Ask);

// What the review lists of a window show: the matching's lines, the
// downloaded gifts and the database; all nullptr before a matching.
struct TGiftReviewSource {
    TGiftMatchResult* Match = nullptr;
    TOrgGiftArray* Gifts = nullptr;
    TOrvZelDatabase* Database = nullptr;
};
// "Edit..." on both lists and the reason check on the delete list, asked
// once per gift of AskedGiftIDs.
void AttachGiftReviewCommands(TOrvListView* AddList, TOrvListView* DeleteList, std::set<Integer>& AskedGiftIDs,
                              const std::function<TGiftReviewSource()>& Source);
