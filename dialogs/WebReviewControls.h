// The windows' side of the download matching: a status label and progress
// bar as the matching's feedback, the review lists as check-box list views,
// and the select-contact dialog as the matching's question.
#pragma once

#include "OrvWebMatchFeedback.h"

#include <functional>
#include <initializer_list>

class TOrvLabel;
class TOrvListBox;
class TOrvListView;
class TOrvProgressBar;
class TPopupMenu;
class TWinControl;

// Shows the matching's status and progress, and lets the window's messages
// run after each record so that Cancel (which sets the flag) is seen.
class TLabelMatchFeedback : public TWebMatchFeedback {
public:
    TLabelMatchFeedback(TOrvLabel* Status, TOrvProgressBar* Progress, const bool& CancelRequested)
        : FStatus(Status), FProgress(Progress), FCancelRequested(CancelRequested)
    {
    }
    void ShowStatus(const WideString& Text) override;
    void ShowProgress(int Position, int Max) override;
    bool CancelRequested() override;

private:
    TOrvLabel* FStatus;
    TOrvProgressBar* FProgress;
    const bool& FCancelRequested;
};

// A report-style list view with check boxes and the given columns, filling
// Parent but for BottomMargin pixels (for the page's buttons).
TOrvListView* MakeReviewListView(TWinControl* Parent, std::initializer_list<const char16_t*> Columns, int BottomMargin);
int ReviewItemCount(TOrvListView* View);
WideString ReviewItemCaption(TOrvListView* View, int Index);
// What the user does to an item: select it, check or uncheck it, and click
// in the list (which runs the list's click handler).
void SelectReviewItem(TOrvListView* View, int Index);
bool ReviewItemChecked(TOrvListView* View, int Index);
void CheckReviewItem(TOrvListView* View, int Index, bool Checked);
void ClickReviewList(TOrvListView* View);
// The list's popup menu; nullptr when it has none.
TPopupMenu* ReviewPopupMenu(TOrvListView* View);
// One item per line, its check as the line's; the item's data is the line's
// index.
void FillReviewListView(TOrvListView* View, const TWebReviewList& Lines);
// The user's checks back into the lines.
void TakeReviewChecks(TOrvListView* View, TWebReviewList& Lines);
int CountChecked(const TWebReviewList& Lines);
// The line of the selected item; -1 when none is selected.
int SelectedReviewLine(TOrvListView* View);
// Gives a review list the popup menu "Edit..." (enabled while an item is
// selected) and runs Edit on a double click too; Click (when given) runs on
// every click in the list.
void AttachReviewEdit(TOrvListView* View, const std::function<void()>& Edit, const std::function<void()>& Click = {});

// The review pages of a gift matching: the gifts to add and to delete, the
// persons not linked, and the summary before the synchronisation.
struct TGiftReviewControls {
    TOrvListView* AddList = nullptr;
    TOrvListView* DeleteList = nullptr;
    TOrvListBox* PeopleNotFound = nullptr;
    TOrvLabel* NoteLbl = nullptr;
    TOrvLabel* AddReviewLbl = nullptr;
    TOrvLabel* DelReviewLbl = nullptr;
    TOrvLabel* PeopleNotFoundLbl = nullptr;
};
void FillGiftReview(const TGiftReviewControls& Controls, const TWebReviewList& Adds, const TWebReviewList& Deletes,
                    const std::vector<WideString>& PeopleNotFound, const WideString& Note);
// Takes the user's checks back and shows the counts ("Add %d gifts to
// OrvZel.", each visible when above 0) and the unlinked persons when any.
void ShowGiftReviewSummary(const TGiftReviewControls& Controls, TWebReviewList& Adds, TWebReviewList& Deletes);
