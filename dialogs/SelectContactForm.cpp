/*
 * Shows a table's contacts as a sorted list and picks one by the beginning of its name. A change
 * in the linked table reaches FillList, which rebuilds FSearchList and copies it line by line into
 * ContactList, so a position found in the first is a row of the second. Typing moves the selection
 * through SearchEditChange, while clicks and arrow keys go the other way through ContactListClick,
 * which writes the chosen line into the edit with FInListClick set to hold back a new search.
 * OkActionExecute turns the selected row into the contact ID that SelectContactID returns.
 */
#include "SelectContactForm.h"

#include "OrvClasses.h"
#include "OrvContactTable.h"
#include "OrvKivNameInfo.h"
#include "OrvLinkedTable.h"
#include "OrvQVListObjects.h"
#include "OrvStringListBatch.h"
#include "SysUtils.h"
#include "WinNls.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

// Compared as the search list sorts: the user's locale, without regard to case.
bool BeginsWithText(const WideString& Line, const WideString& Text)
{
    // A shorter line cannot begin with Text, and the comparison below reads Text.size() characters
    // from Line.
    if (Line.size() < Text.size())
        return false;
    // Both lengths are Text's, so just the head of the line is compared: for "elm", the "Elm" of
    // "Elmer, Bob" is equal.
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, Line.c_str(), static_cast<int>(Text.size()),
                          Text.c_str(), static_cast<int>(Text.size())) == CSTR_EQUAL;
}

// The rows a Page Up or Page Down moves: the list's height in standard rows.
constexpr int StandardRowHeight = 13;

} // namespace

TSelectContactForm::TSelectContactForm(TComponent* AOwner)
    : TOrvVynForm(AOwner)
{
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvActionClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    // Find in SearchEditChange needs the sorted order, and dupAccept keeps a line for each of
    // several contacts with the same name.
    FSearchList.SetSorted(true);
    FSearchList.SetDuplicates(dupAccept);
    FTableLink = new TOrvTableLink(this);
    FTableLink->OnDataChange = [this](TObject* Sender) { TableChanged(Sender); };
    FTableLink->OnActiveChange = [this](TObject* Sender) { TableChanged(Sender); };
}

const TClassInfo& TSelectContactForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TSelectContactForm>(u"TSelectContactForm", &TOrvVynForm::StaticClassInfo())
            .Field(u"SearchEdit", &TSelectContactForm::SearchEdit)
            .Field(u"ContactList", &TSelectContactForm::ContactList)
            .Field(u"OkBtn", &TSelectContactForm::OkBtn)
            .Field(u"CancelBtn", &TSelectContactForm::CancelBtn)
            .Field(u"NoMatchBtn", &TSelectContactForm::NoMatchBtn)
            .Field(u"ActionList", &TSelectContactForm::ActionList)
            .Field(u"OkAction", &TSelectContactForm::OkAction)
            .Method(u"FormShow", &TSelectContactForm::FormShow)
            .Method(u"SearchEditChange", &TSelectContactForm::SearchEditChange)
            .Method(u"SearchEditKeyDown", &TSelectContactForm::SearchEditKeyDown)
            .Method(u"ContactListClick", &TSelectContactForm::ContactListClick)
            .Method(u"ContactListMouseDown", &TSelectContactForm::ContactListMouseDown)
            .Method(u"OkActionExecute", &TSelectContactForm::OkActionExecute)
            .Method(u"OkActionUpdate", &TSelectContactForm::OkActionUpdate)
            .Build();
    return Info;
}

void TSelectContactForm::SetContactTable(TOrvContactTable* Value)
{
    FTableLink->SetOrvTable(Value);
}

void TSelectContactForm::TableChanged(TObject*)
{
    FillList();
}

// Rebuilds both lists from the table. With no table, or a closed one, the walk is skipped and both
// end up empty.
void TSelectContactForm::FillList()
{
    FSearchList.Clear();
    auto* contacts = dynamic_cast<TOrvContactTable*>(FTableLink->OrvTable());
    if (contacts != nullptr && contacts->Active()) {
        // The walk must not move the caller's table: a shown contact stays shown.
        const int position = contacts->GetCurrentPositionNumber();
        contacts->LockUpdate();
        try {
            TNameInfo* names = contacts->GetNameInfo();
            std::vector<std::pair<WideString, TObject*>> lines;
            lines.reserve(static_cast<std::size_t>(std::max(contacts->RecordCount(), 0)));
            for (contacts->First(); !contacts->Eof(); contacts->Next())
                lines.emplace_back(names->GetWideStringValue(niFileAs), IDAsObject(contacts->GetQID()));
            // Each line's object slot carries the contact ID itself, which OkActionExecute reads
            // back with ObjectAsID.
            AddObjectsAtOnce(FSearchList, std::move(lines));
            // The position is put back while updates are still locked, so the walk and the return
            // both happen under the one lock. The handler below releases that lock when the walk
            // throws.
            contacts->SetPositionNumber(position);
        } catch (...) {
            contacts->UnlockUpdate();
            throw;
        }
        contacts->UnlockUpdate();
    }
    ContactList->Items()->BeginUpdate();
    ContactList->Items()->Clear();
    for (int i = 0; i < FSearchList.GetCount(); ++i)
        ContactList->Items()->AddObject(FSearchList.Get(i), FSearchList.GetObject(i));
    ContactList->Items()->EndUpdate();
}

void TSelectContactForm::FormShow(TObject*)
{
    SearchEdit->SetText(FInitialSearchText);
    // An empty text would match the first row, since any line begins with it. Without an initial
    // text the selection is therefore cleared instead of searched, and OK has nothing to take
    // until the user chooses.
    if (FInitialSearchText.empty())
        ContactList->SetItemIndex(-1);
    else
        SearchEditChange(SearchEdit);
    SearchEdit->SetFocus();
    SearchEdit->SelectAll();
}

void TSelectContactForm::SearchEditChange(TObject*)
{
    // The text came from the chosen line, which stays chosen: a search would
    // take the first of several contacts with the same name.
    if (FInListClick)
        return;
    const WideString text = SearchEdit->Text();
    int position = 0;
    // Find's result is not needed, just the position where the text is or would be inserted. In a
    // list of Adams, Élise and Elmer, "elm" gives 2, the first line not sorting before it.
    FSearchList.Find(text, position);
    // A text that sorts after every name matches none: OK must not take the
    // line selected before.
    if (position >= ContactList->Items()->GetCount()) {
        ContactList->SetItemIndex(-1);
        return;
    }
    ContactList->SetItemIndex(position);
    // The line at the insertion point need not match: "Elx" lands on the name after "Elmer, Bob",
    // which does not begin with it, so the selection is cleared again.
    if (!BeginsWithText(ContactList->Items()->Get(position), text))
        ContactList->SetItemIndex(-1);
    // Leaves up to two rows visible above the position: 5 puts row 3 on top, 1 puts row 0 there.
    // The list scrolls even without a match, to show where the text would sort.
    ContactList->SetTopIndex(std::max(position - 2, 0));
}

void TSelectContactForm::SearchEditKeyDown(TObject*, Word& Key, TShiftState)
{
    const int count = ContactList->Items()->GetCount();
    // One row less than fits, so a row of the old page stays in view: a height of 130 gives 130 /
    // 13 - 1 = 9. The minimum of 1 keeps the page keys moving in a very low list.
    const int page = std::max(ContactList->ClientHeight() / StandardRowHeight - 1, 1);
    const int current = ContactList->ItemIndex();
    int target;
    switch (Key) {
    case VK_UP: target = current - 1; break;
    case VK_DOWN: target = current + 1; break;
    case VK_PRIOR: target = current - page; break;
    // With nothing selected, current is -1 and Page Down goes to the last row of the first page: a
    // page of 9 gives row 8. Down gives row 0, and Up gives -2, which the clamp raises to 0.
    case VK_NEXT: target = current < 0 ? page - 1 : current + page; break;
    default: return;
    }
    // The key is consumed even when the selection cannot move, so it does not reach the edit.
    Key = 0;
    // Must come before the clamp, whose upper bound would be -1, below its lower bound of 0.
    if (count == 0)
        return;
    target = std::clamp(target, 0, count - 1);
    if (target == current)
        return;
    // As the list itself would: it selects the row and reports the change.
    ContactList->SetItemIndex(target);
    ContactListClick(ContactList);
}

void TSelectContactForm::ContactListClick(TObject*)
{
    const int selected = ContactList->ItemIndex();
    if (selected < 0)
        return;
    // SetText runs SearchEditChange, which returns at once while the flag is set. The flag is
    // cleared on an exception too, or later typing would no longer search.
    FInListClick = true;
    try {
        SearchEdit->SetText(ContactList->Items()->Get(selected));
    } catch (...) {
        FInListClick = false;
        throw;
    }
    FInListClick = false;
    if (SearchEdit->CanFocus())
        SearchEdit->SetFocus();
    // With the whole text selected, the next character typed replaces the name and starts a new
    // search.
    SearchEdit->SelectAll();
}

void TSelectContactForm::ContactListMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int, int)
{
    if (Button == mbLeft && (Shift & ssDouble) != 0)
        OkAction->Execute();
}

void TSelectContactForm::OkActionExecute(TObject*)
{
    const int selected = ContactList->ItemIndex();
    if (selected < 0)
        return;
    // The ID is stored before the modal result, so it is ready for the caller once ShowModal
    // returns mrOk.
    FContactID = ObjectAsID(ContactList->Items()->GetObject(selected));
    SetModalResult(mrOk);
}

void TSelectContactForm::OkActionUpdate(TObject*)
{
    OkAction->SetEnabled(ContactList->ItemIndex() >= 0);
}

TSelectContactForm* CreateContactSelectForm(TOrvContactTable* Contacts, TComponent* Owner)
{
    auto* form = new TSelectContactForm(Owner);
    form->SetContactTable(Contacts);
    return form;
}

Integer SelectContactID(TOrvContactTable* Contacts)
{
    // Abort leaves by an exception, and the unique_ptr frees the dialog on that path as well.
    std::unique_ptr<TSelectContactForm> form(CreateContactSelectForm(Contacts, nullptr));
    if (form->ShowModal() != mrOk)
        Abort();
    return form->ContactID();
}
