/*
 * Keeps a list box and a contact table in step, matching them by contact key and not by position.
 * Each direction does nothing when there is no current row or no selected item to start from.
 */
#include "OrvKivContactListBox.h"

#include "OrvStdCtrls.h"
#include "OrvTable.h"

#include <cstdint>

namespace {

Integer ItemContactID(TOrvCustomListBox* ListBox, int Index)
{
    // The object slot holds the key itself as a number, so it must not be followed as a pointer.
    return static_cast<Integer>(reinterpret_cast<std::intptr_t>(ListBox->Items()->Objects(Index)));
}

} // namespace

void SetContactListBoxIndex(TOrvCustomListBox* ListBox, TOrvTable* ContactTable)
{
    if (!ContactTable->Active() || ContactTable->IsEmpty())
        return;
    const Integer current = ContactTable->GetQID();
    // If no item carries the key, the old selection stays.
    for (int i = 0; i < ListBox->Items()->Count(); ++i)
        if (ItemContactID(ListBox, i) == current) {
            ListBox->SetItemIndex(i);
            return;
        }
}

void HandleContactListBoxClick(TOrvCustomListBox* ListBox, TOrvTable* ContactTable)
{
    const int index = ListBox->ItemIndex();
    if (index < 0)
        return;
    const Integer chosen = ItemContactID(ListBox, index);
    if (chosen == ContactTable->GetQID())
        return;
    TOrvStrings* items = ListBox->Items();
    items->BeginUpdate();
    try {
        ContactTable->ForceID(chosen);
    } catch (...) {
        // Ends the update on failure too, or the list would stay frozen.
        items->EndUpdate();
        throw;
    }
    items->EndUpdate();
}
