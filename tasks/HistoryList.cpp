/*
 * Loads history entries, filters and sorts them into list rows, and runs the commands on the
 * selected rows. For all contacts or a group, UpdateObjectList_Internal fills FEntries and
 * UpdateView_Internal then only shows them; for the current contact the view step does the loading
 * as well. Rows hold plain pointers into FEntries, and commands turn them into IDs before changing
 * anything. Deleting and setting an appeal go through the history table inside the locks of both
 * channels.
 */
#include "HistoryList.h"

#include "DateTimeText.h"
#include "OrvFilteredContactTable.h"
#include "OrvHistoryEditForm.h"
#include "OrvHistoryTable.h"
#include "OrvLinkedTable.h"
#include "OrvMenus.h"
#include "OrvMsgDialogs.h"
#include "OrvPickForm.h"
#include "OrvSeededTables.h"
#include "OrvSystem.h"
#include "ZelConnection.h"
#include "ZelDatabaseTables.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace {

ORV_RESOURCESTRING(HistoryList, SNameColumn, "Name");
ORV_RESOURCESTRING(HistoryList, SDateColumn, "Date");
ORV_RESOURCESTRING(HistoryList, STimeColumn, "Time");
ORV_RESOURCESTRING(HistoryList, STypeColumn, "Type");
ORV_RESOURCESTRING(HistoryList, SResultColumn, "Result");
ORV_RESOURCESTRING(HistoryList, SAppealColumn, "Appeal");
ORV_RESOURCESTRING(HistoryList, SDescriptionColumn, "Description");
ORV_RESOURCESTRING(HistoryList, SSetAppeal, "Set Appeal...");
ORV_RESOURCESTRING(HistoryList, SOnlySpecific, "This only applies for specific contacts.");
ORV_RESOURCESTRING(HistoryList, SNoTaskType, "No TaskType Table assigned.");
ORV_RESOURCESTRING(HistoryList, SNoContactTable, "No ContactTable assigned.");
ORV_RESOURCESTRING(HistoryList, SConfirmDelete, "Are you sure you want to delete the selected item(s)?");
ORV_RESOURCESTRING(HistoryList, SHistoryGroup, "History: ");
ORV_RESOURCESTRING(HistoryList, SNoAppeal, "<none>");

// Largest widths by column index, in the order the constructor adds the columns: 200 for the name,
// 500 for the description.
constexpr int MaxWidths[] = {200, 75, 75, 75, 75, 100, 500};

// Runs Change inside the locks of the contact and history channels, taken
// in that order and given back in reverse, so that each open view reloads once.
template <class TChange>
void InChannelLocks(TOrvLinkedTable* Contacts, TOrvLinkedTable* History, TChange Change)
{
    Contacts->LockUpdate();
    try {
        // If this lock fails, only the outer handler runs, so History is not unlocked without
        // having been locked.
        History->LockUpdate();
        try {
            Change();
        } catch (...) {
            History->UnlockUpdate();
            throw;
        }
        History->UnlockUpdate();
    } catch (...) {
        Contacts->UnlockUpdate();
        throw;
    }
    Contacts->UnlockUpdate();
}

} // namespace

THistoryList::THistoryList(TComponent* AOwner) : TContactDetailListWithTaskType(AOwner)
{
    SetMultiSelect(true);
    // UpdateView_Internal relies on this order: the name is the row's caption and the other six
    // are its subitems, so subitem 0 is the date in column 1.
    for (const TResStringRec* caption : {&SNameColumn, &SDateColumn, &STimeColumn, &STypeColumn, &SResultColumn,
                                         &SAppealColumn, &SDescriptionColumn})
        Columns()->Add()->SetCaption(WideLoadResString(caption));
    FSetAppealItem = AddMenuEntry(WideLoadResString(&SSetAppeal), [this](TObject*) { SetAppealToSelected(); });
}

const TClassInfo& THistoryList::StaticClassInfo()
{
    using T = THistoryList;
    static const TClassInfo Info =
        TClassInfoBuilder<T>(u"THistoryList", &TContactDetailListWithTaskType::StaticClassInfo())
            .Property(u"HistoryTable", ClassTypeInfo<TOrvHistoryTable>(), &T::HistoryTable, &T::SetHistoryTable)
            .Event(u"AfterLookupContacts", &T::AfterLookupContacts)
            .Build();
    return Info;
}

TOrvHistoryTable* THistoryList::HistoryTable() const
{
    // The cast is unchecked: the detail table has to be a TOrvHistoryTable, the type
    // SetHistoryTable accepts.
    return static_cast<TOrvHistoryTable*>(DetailTable());
}

void THistoryList::SetHistoryTable(TOrvHistoryTable* Value)
{
    SetDetailTable(Value);
}

THistoryItem* THistoryList::EntryOf(int Index) const
{
    return static_cast<THistoryItem*>(Items()->Item(Index)->Data());
}

// ---- loading and showing ----

void THistoryList::UpdateObjectList_Internal()
{
    // The current contact's entries depend on the contact table's position, so UpdateView_Internal
    // loads them.
    if (ListMode() == tmCurrent)
        return;
    Items()->Clear();
    FEntries.Clear();
    if (!ContactTableOpen())
        return;
    // GroupSQL becomes the query's condition; outside group mode the empty condition leaves out
    // the Where line and reads everyone's entries.
    MakeHistoryList(ContactTable()->GetConnection(), FEntries,
                    ListMode() == tmGroup ? ContactTable()->GroupSQL() : WideString());
}

void THistoryList::UpdateView_Internal()
{
    TContactDetailListWithTaskType::UpdateView_Internal();
    const bool current = ListMode() == tmCurrent;
    Items()->Clear();
    if (current) {
        // The rows were removed just above, so no row still points at the entries freed here.
        FEntries.Clear();
        if (ContactTableOpen() && ZelDB() != nullptr)
            MakeHistoryListForContactID(ZelDB(), FEntries, ContactTable()->GetQID());
    }
    Columns()->Items(0)->SetCaption(current ? WideString() : WideLoadResString(&SNameColumn));
    // Optional so that the hourglass, when wanted, lasts to the end of the method and not just of
    // the if.
    std::optional<THourGlass> hourGlass;
    if (!current)
        hourGlass.emplace();

    std::vector<THistoryItem*> shown;
    for (int i = 0; i < FEntries.Count(); ++i) {
        THistoryItem* entry = FEntries.GetItem(i);
        // Both ends are inclusive and 0 leaves an end open. An entry without a date has WhenDate
        // 0: it fails a later start date but passes when only an end date is set.
        if ((FromDate() == 0 || entry->WhenDate >= FromDate()) && (ToDate() == 0 || entry->WhenDate <= ToDate()) &&
            TaskTypeChosen(entry->TaskTypeStr))
            shown.push_back(entry);
    }
    const WideString noCaption;
    // With one contact the names are all the same, so both captions are empty and ties end with
    // the type; equal entries then keep the order they were loaded in.
    std::stable_sort(shown.begin(), shown.end(), [&](const THistoryItem* A, const THistoryItem* B) {
        return CompareHistoryRows(*A, current ? noCaption : A->FileAs, *B, current ? noCaption : B->FileAs) < 0;
    });
    for (THistoryItem* entry : shown) {
        TOrvListItem* item = Items()->Add();
        item->SetData(entry);
        if (!current)
            item->SetCaption(entry->FileAs);
        TWideSubItems* texts = item->SubItems();
        texts->BeginUpdate();
        texts->Add(entry->WhenDate != 0 ? DateToStr(entry->WhenDate) : WideString());
        // -1 marks a missing time and gives an empty cell.
        texts->Add(entry->WhenTime >= 0 ? FormatDateTime(u"t", entry->WhenTime) : WideString());
        texts->Add(entry->TaskTypeStr);
        texts->Add(entry->HistoryResultStr);
        texts->Add(entry->AppealStr);
        texts->Add(entry->TaskDesc);
        texts->EndUpdate();
        item->SetImageIndex(GetImageIndexForHistoryType(entry->HistoryTypeID));
    }
}

int THistoryList::MaxColumnWidth(int Index) const
{
    return Index < static_cast<int>(std::size(MaxWidths)) ? MaxWidths[Index] : 0;
}

// ---- commands ----

std::vector<Integer> THistoryList::SelectedIDs() const
{
    // IDs are copied out because a change may reload the list and free the entries behind the
    // selected rows.
    std::vector<Integer> ids;
    for (int i = 0; i < Items()->Count(); ++i)
        if (Items()->Item(i)->Selected())
            ids.push_back(EntryOf(i)->HistoryID);
    return ids;
}

void THistoryList::UpdateMenuItems()
{
    TContactDetailListWithTaskType::UpdateMenuItems();
    FSetAppealItem->SetEnabled(SelCount() > 0);
}

void THistoryList::TaskTypeMenuClick_Internal(const WideString& TaskTypeDesc)
{
    // A log entry belongs to one contact, so the command is limited to the mode that follows the
    // contact table's current row.
    Force(ListMode() == tmCurrent, WideLoadResString(&SOnlySpecific));
    ForceAssigned(ZelDB(), u"ZelDB");
    Force(TaskTypeTable() != nullptr, WideLoadResString(&SNoTaskType));
    Force(ContactTable() != nullptr, WideLoadResString(&SNoContactTable));
    PromptLogHistoryForContact(ZelDB(), ContactTable()->GetQID(), TaskTypeTable()->IDFromDesc(TaskTypeDesc));
}

void THistoryList::DoEditItems()
{
    TListItem* selected = Selected();
    if (selected != nullptr)
        PromptEditHistoryItem(ZelDB(), static_cast<THistoryItem*>(selected->Data())->HistoryID);
}

void THistoryList::DoClearRows()
{
    ForceAssigned(HistoryTable(), u"HistoryTable");
    ForceAssigned(ContactTable(), u"ContactTable");
    const std::vector<Integer> ids = SelectedIDs();
    if (ids.empty())
        return;
    if (WideMessageDlg(WideLoadResString(&SConfirmDelete), mtConfirmation, mbYesNoCancel, 0) != mrYes)
        return;
    InChannelLocks(ContactTable(), HistoryTable(), [&] {
        THourGlass hourGlass;
        // An ID that GotoID does not find is skipped, as Delete acts on the table's current row.
        for (Integer id : ids)
            if (HistoryTable()->GotoID(id))
                HistoryTable()->Delete();
    });
}

void THistoryList::SetAppealToSelected()
{
    ForceAssigned(HistoryTable(), u"HistoryTable");
    ForceAssigned(ContactTable(), u"ContactTable");
    auto* appeals = DatabaseTable<TOrvAppealTable>(ZelDB(), TOrvZelDatabase::tsAppeal, u"Appeal");
    const std::vector<Integer> ids = SelectedIDs();
    if (ids.empty())
        return;
    const WideString none = WideLoadResString(&SNoAppeal);
    TOrvStringList choices;
    appeals->GetDescStrings(&choices, true);
    choices.InsertObject(0, none, nullptr);
    WideString chosen;
    PickFrom(&choices, WideString(), chosen);
    // The user may have edited the list; "<none>" is no appeal of its own.
    const int noneIndex = choices.IndexOf(none);
    // Looked up by text, since the row may have moved from index 0 or be gone.
    if (noneIndex >= 0)
        choices.Delete(noneIndex);
    // Comes before the check for a choice, so edits to the list are handed over even if nothing
    // was picked.
    appeals->CheckStrings(&choices);
    if (chosen.empty())
        return;
    // 0 takes the appeal away: the entry's AppealID ends up NULL.
    const Integer appealID = chosen == none ? 0 : appeals->IDFromDesc(chosen);
    InChannelLocks(ContactTable(), HistoryTable(), [&] {
        THourGlass hourGlass;
        for (Integer id : ids) {
            if (!HistoryTable()->GotoID(id))
                continue;
            HistoryTable()->Edit();
            HistoryTable()->SetQAppealID(appealID);
            HistoryTable()->Post();
        }
    });
}

void THistoryList::DoFilterBy()
{
    if (Items()->Count() == 0 || ContactTable() == nullptr)
        return;
    std::vector<Integer> ids;
    std::unordered_set<Integer> seen;
    // The first row of a contact decides its place, so rows of contacts 12, 11, 11, 11, 13 give
    // 12, 11, 13.
    for (int i = 0; i < Items()->Count(); ++i)
        if (seen.insert(EntryOf(i)->ContactID).second)
            ids.push_back(EntryOf(i)->ContactID);
    TListItem* selected = Selected();
    // Read before filtering, because that may reload this list and free the entry.
    const Integer selectedContact = selected != nullptr ? static_cast<THistoryItem*>(selected->Data())->ContactID : 0;
    ContactTable()->FilterTheseContactIDs(WideLoadResString(&SHistoryGroup) + DateRangeText(), ids, foReplace);
    // Goes back to the contact of the selected row; 0 means no row was selected.
    if (selectedContact != 0)
        ContactTable()->GotoID(selectedContact);
    if (AfterLookupContacts)
        AfterLookupContacts(this);
}
