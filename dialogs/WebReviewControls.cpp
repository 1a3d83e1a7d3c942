/*
 * Builds and serves the list views in which the user ticks the changes a web download proposes,
 * and reports the progress of the matching. Lines are copied into a view with their index
 * attached, and the ticks are later carried back through that index, so the line lists stay the
 * source for counts and summaries. The edit menu and the double click share one callback. Small
 * helpers give access to single rows without the caller handling list items.
 */
#include "WebReviewControls.h"

#include "Format.h"
#include "Forms.h"
#include "OrvComCtrls.h"
#include "OrvListViews.h"
#include "OrvMenus.h"
#include "OrvStdCtrls.h"
#include "OrvSystem.h"

#include <algorithm>
#include <cstdint>
#include <memory>

ORV_RESOURCESTRING(WebReviewControls, SAddGifts, "Add %d gifts to OrvZel.");
ORV_RESOURCESTRING(WebReviewControls, SDeleteGifts, "Delete %d gifts from OrvZel.");
ORV_RESOURCESTRING(WebReviewControls, SEditReviewLine, "Edit...");

void TLabelMatchFeedback::ShowStatus(const WideString& Text)
{
    FStatus->SetCaption(Text);
    FStatus->Update();
}

void TLabelMatchFeedback::ShowProgress(int Position, int Max)
{
    // A Max of 0 means there is nothing to measure: the bar is hidden and keeps its old range.
    FProgress->SetVisible(Max > 0);
    if (Max > 0) {
        FProgress->SetMax(Max);
        FProgress->SetPosition(Position);
    }
}

bool TLabelMatchFeedback::CancelRequested()
{
    // Waiting messages are handled before the flag is read, so a cancel that is still in the queue
    // takes effect at once. Closing the application counts as a cancel too.
    Application()->ProcessMessages();
    return FCancelRequested || Application()->Terminated();
}

TOrvListView* MakeReviewListView(TWinControl* Parent, std::initializer_list<const char16_t*> Columns, int BottomMargin)
{
    auto* view = new TOrvListView(Parent);
    view->SetParent(Parent);
    // The page has no size of its own before it is first shown: the view
    // takes its size from the page control.
    const TWinControl* pages = Parent->Parent() != nullptr ? Parent->Parent() : Parent;
    // With a page control of 600 by 400 and a BottomMargin of 30, the view becomes 572 wide and
    // 306 high.
    view->SetBounds(8, 28, pages->Width() - 28, pages->Height() - 64 - BottomMargin);
    view->SetViewStyle(vsReport);
    view->SetCheckboxes(true);
    view->SetRowSelect(true);
    view->SetReadOnly(true);
    view->SetHideSelection(false);
    // The list is what its page is about: the keyboard starts there (its
    // page's other controls move up one place), and Return still goes to the
    // page's default button.
    for (int i = 0; i < Parent->ControlCount(); ++i)
        if (auto* sibling = dynamic_cast<TWinControl*>(Parent->Controls(i));
            sibling != nullptr && sibling != view && sibling->TabOrder() >= 0)
            sibling->SetTabOrder(sibling->TabOrder() + 1);
    view->SetTabOrder(0);
    for (const char16_t* caption : Columns) {
        TOrvListColumn* column = view->Columns()->Add();
        column->SetCaption(caption);
        // A single column gets the room that several would otherwise share.
        column->SetWidth(Columns.size() == 1 ? 400 : 140);
    }
    return view;
}

void FillReviewListView(TOrvListView* View, const TWebReviewList& Lines)
{
    // Holds back repainting until EndUpdate while the rows are replaced.
    View->Items()->BeginUpdate();
    View->Items()->Clear();
    for (std::size_t i = 0; i < Lines.size(); ++i) {
        TOrvListItem* item = View->Items()->Add();
        item->SetCaption(Lines[i].Caption);
        // The two texts are added as a pair: with only an amount, the empty date still takes its
        // place, so the amount does not slip into the date column.
        if (!Lines[i].DateText.empty() || !Lines[i].AmountText.empty()) {
            item->SubItems()->Add(Lines[i].DateText);
            item->SubItems()->Add(Lines[i].AmountText);
        }
        item->SetChecked(Lines[i].Checked);
        // The line's index travels in the item's data pointer and is not an address;
        // TakeReviewChecks and SelectedReviewLine cast it back.
        item->SetData(reinterpret_cast<void*>(static_cast<std::intptr_t>(i)));
    }
    View->Items()->EndUpdate();
}

void TakeReviewChecks(TOrvListView* View, TWebReviewList& Lines)
{
    for (int i = 0; i < View->Items()->Count(); ++i) {
        TOrvListItem* item = View->Items()->Item(i);
        const auto index = static_cast<std::size_t>(reinterpret_cast<std::intptr_t>(item->Data()));
        // Rows whose index lies beyond the given lines are skipped, so a shorter list is not
        // written past its end.
        if (index < Lines.size())
            Lines[index].Checked = item->Checked();
    }
}

int ReviewItemCount(TOrvListView* View) { return View->Items()->Count(); }

WideString ReviewItemCaption(TOrvListView* View, int Index) { return View->Items()->Item(Index)->Caption(); }

int CountChecked(const TWebReviewList& Lines)
{
    return static_cast<int>(std::count_if(Lines.begin(), Lines.end(), [](const TWebReviewItem& line) { return line.Checked; }));
}

void FillGiftReview(const TGiftReviewControls& Controls, const TWebReviewList& Adds, const TWebReviewList& Deletes,
                    const std::vector<WideString>& PeopleNotFound, const WideString& Note)
{
    Controls.NoteLbl->SetCaption(Note);
    FillReviewListView(Controls.AddList, Adds);
    FillReviewListView(Controls.DeleteList, Deletes);
    Controls.PeopleNotFound->Items()->Clear();
    for (const WideString& name : PeopleNotFound)
        Controls.PeopleNotFound->Items()->Add(name);
}

void ShowGiftReviewSummary(const TGiftReviewControls& Controls, TWebReviewList& Adds, TWebReviewList& Deletes)
{
    // The ticks must be taken over first, because the counts below come from the lines and not
    // from the views.
    TakeReviewChecks(Controls.AddList, Adds);
    TakeReviewChecks(Controls.DeleteList, Deletes);
    const bool notFound = Controls.PeopleNotFound->Items()->Count() > 0;
    Controls.PeopleNotFoundLbl->SetVisible(notFound);
    Controls.PeopleNotFound->SetVisible(notFound);
    const int adds = CountChecked(Adds);
    const int deletes = CountChecked(Deletes);
    // With three of five additions still ticked the label reads "Add 3 gifts to OrvZel."; with
    // none ticked it is hidden.
    Controls.AddReviewLbl->SetCaption(Format(WideLoadResString(&SAddGifts), {adds}));
    Controls.AddReviewLbl->SetVisible(adds > 0);
    Controls.DelReviewLbl->SetCaption(Format(WideLoadResString(&SDeleteGifts), {deletes}));
    Controls.DelReviewLbl->SetVisible(deletes > 0);
}

void SelectReviewItem(TOrvListView* View, int Index) { View->Items()->Item(Index)->SetSelected(true); }

bool ReviewItemChecked(TOrvListView* View, int Index) { return View->Items()->Item(Index)->Checked(); }

void CheckReviewItem(TOrvListView* View, int Index, bool Checked) { View->Items()->Item(Index)->SetChecked(Checked); }

void ClickReviewList(TOrvListView* View)
{
    if (View->OnClick)
        View->OnClick(View);
}

TPopupMenu* ReviewPopupMenu(TOrvListView* View) { return View->PopupMenu(); }

int SelectedReviewLine(TOrvListView* View)
{
    TOrvListItem* item = View->Selected();
    // Answers the position in the lines the view was filled from, or -1 when no row is selected.
    return item == nullptr ? -1 : static_cast<int>(reinterpret_cast<std::intptr_t>(item->Data()));
}

void AttachReviewEdit(TOrvListView* List, const std::function<void()>& Edit, const std::function<void()>& Click)
{
    // An empty Click leaves the handler the list already has in place.
    if (Click)
        List->OnClick = [Click](TObject*) { Click(); };
    // The list owns the menu, and the menu owns its item, so neither needs freeing here.
    auto* menu = new TOrvPopupMenu(List);
    auto* item = new TOrvMenuItem(menu);
    item->SetCaption(WideLoadResString(&SEditReviewLine));
    item->OnClick = [Edit](TObject*) { Edit(); };
    menu->Items()->Add(item);
    // Checked each time the menu opens, so Edit cannot be chosen without a selected row.
    menu->OnPopup = [List, item](TObject*) { item->SetEnabled(List->Selected() != nullptr); };
    List->SetPopupMenu(menu);
    List->OnMouseDown = [List, Edit](TObject*, TMouseButton Button, TShiftState Shift, int, int) {
        // A double click on empty space has no selected row to edit, and other buttons are
        // ignored.
        if (Button == mbLeft && (Shift & ssDouble) != 0 && List->Selected() != nullptr)
            Edit();
    };
}
