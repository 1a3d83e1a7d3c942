/*
 * Implements the list operations once, as routines over a TOrvTable, and the table classes that
 * answer through them. The TOrvTable pointer moves and edits, while the IListTable obtained from
 * it reads and writes the description of the same current row, so a move through one changes what
 * the other returns. Editing is a round trip: descriptions go into a string list with their keys
 * as objects, a dialog changes the list, and ListTable_CheckStrings matches it to the rows by key.
 */
#include "OrvListTable.h"

#include "OrvClasses.h"
#include "OrvDB.h"
#include "OrvMiscUtils.h"
#include "OrvPickForm.h"
#include "OrvQVUtils.h"

#include <algorithm>
#include <cstdint>

namespace {

const WideString DescriptionFieldName = u"Description";

IListTable* ListTableOf(TOrvTable* Table)
{
    return ForceGetInterface<IListTable>(Table, u"Table", u"IListTable");
}

// The key an entry of a description list carries as its object.
Integer EntryID(TOrvStrings* List, int Index)
{
    // The key is stored in the pointer value itself, so nothing is dereferenced or owned. An entry
    // without an object gives 0, the same as one with key 0.
    return static_cast<Integer>(reinterpret_cast<std::intptr_t>(List->Objects(Index)));
}

} // namespace

// ---- the list-table routines ----

bool ListTable_GotoDesc(TOrvTable* Table, const WideString& Text)
{
    IListTable* list = ListTableOf(Table);
    // This test comes before GetQDesc, which raises an error while the description field is not
    // bound.
    if (!Table->Active() || Table->IsEmpty())
        return false;
    // When several rows share the text, the current one is kept instead of jumping to another.
    if (list->GetQDesc() == Text)
        return true;
    return Table->Locate(DescriptionFieldName, Variant(Text), 0);
}

void ListTable_ForceDesc(TOrvTable* Table, const WideString& Text)
{
    if (!ListTable_GotoDesc(Table, Text))
        throw EOrvInternalError(u"Description (" + Text + u") not found.");
}

Integer ListTable_IDFromDesc(TOrvTable* Table, const WideString& Text)
{
    ListTable_ForceDesc(Table, Text);
    return Table->GetQID();
}

WideString ListTable_DescFromID(TOrvTable* Table, Integer ID)
{
    IListTable* list = ListTableOf(Table);
    Table->ForceID(ID);
    return list->GetQDesc();
}

void ListTable_GetDescStrings(TOrvTable* Table, TOrvStrings* Strings, bool WithIDs)
{
    IListTable* list = ListTableOf(Table);
    Table->GetLookupStrings(DescriptionFieldName, Strings, list->GetStringsAsSorted(), WithIDs);
}

namespace {

void WriteStringsBack(TOrvTable* Table, IListTable* list, TOrvStrings* List);

} // namespace

// The list goes back in one transaction, under the channel's lock: a row
// the database refuses (a description used twice) undoes the deletions and
// renames made before it, and listeners re-read once, after the outcome.
void ListTable_CheckStrings(TOrvTable* Table, TOrvStrings* List)
{
    IListTable* list = ListTableOf(Table);
    ForceAssigned(List, u"List");
    TADOConnection* connection = Table->Connection();
    ForceAssigned(connection, u"Connection");
    // The checks above come before the lock and the transaction, so when they throw there is
    // nothing to undo. From here on, both ways out must end the transaction and release the lock.
    Table->LockUpdate();
    connection->BeginTrans();
    try {
        WriteStringsBack(Table, list, List);
        connection->CommitTrans();
    } catch (...) {
        // A refused post can leave the row in edit mode, so the edit is dropped before the
        // rollback. The requery then replaces rows that still show undone changes, and it runs
        // before the unlock so that listeners find the restored state.
        if (Table->InEditMode())
            Table->Cancel();
        connection->RollbackTrans();
        Table->RequeryPreservePosition();
        Table->UnlockUpdate();
        throw;
    }
    Table->UnlockUpdate();
}

namespace {

// With rows 1, 2 and 3 stored and a list holding keys 1, 3 and 0, row 2 is deleted, rows 1 and 3
// are renamed if their text differs, and the last entry is appended. Deleting first frees a
// description that another entry may take over in the same edit.
void WriteStringsBack(TOrvTable* Table, IListTable* list, TOrvStrings* List)
{

    std::vector<Integer> wanted;
    for (int i = 0; i < List->Count(); ++i)
        wanted.push_back(EntryID(List, i));

    // The keys are copied first because the deletions change the table during the walk.
    const std::vector<Integer> stored = Table->GetIDs();
    for (auto id = stored.rbegin(); id != stored.rend(); ++id) {
        if (std::find(wanted.begin(), wanted.end(), *id) != wanted.end())
            continue;
        Table->ForceID(*id);
        Table->Delete();
    }

    // Read before the loop, which moves the table off this row. If row 0 reads "None", an entry
    // "None" with object 0 is skipped, while "Spring" with object 0 becomes a new row.
    const bool rowZeroExists = Table->GotoID(0);
    const WideString rowZeroText = rowZeroExists ? list->GetQDesc() : WideString();
    for (int i = 0; i < List->Count(); ++i) {
        const Integer id = EntryID(List, i);
        const WideString text = List->Strings(i);
        if (id == 0) {
            if (rowZeroExists && text == rowZeroText)
                continue;
            Table->Append();
            list->SetQDesc(text);
            Table->Post();
        } else if (Table->GotoID(id)) {
            if (list->GetQDesc() != text) {
                Table->Edit();
                list->SetQDesc(text);
                Table->Post();
            }
        } else {
            Table->Append();
            Table->SetQID(id);
            list->SetQDesc(text);
            Table->Post();
        }
    }
}

} // namespace

void ListTable_PickFrom(TOrvTable* Table, const WideString& Text, WideString& Chosen)
{
    TOrvStringList list;
    // The keys must be included: without them every object would be 0, and the write-back would
    // delete every row with another key.
    ListTable_GetDescStrings(Table, &list, true);
    ::PickFrom(&list, Text, Chosen);
    ListTable_CheckStrings(Table, &list);
}

void ListTable_PopulateMenu(TOrvTable* Table, TMenuItem* MenuItem, int Keep, bool Append, const TNotifyEvent& OnClick)
{
    // Called only for its check, so that a table of the wrong kind fails even when it is closed.
    ListTableOf(Table);
    TOrvStringList list;
    if (Table->Active())
        ListTable_GetDescStrings(Table, &list, true);
    AddStringsToMenu(MenuItem, Keep, &list, Append, OnClick);
}

bool ListTable_PromptToEditList(TOrvTable* Table)
{
    IListTable* listTable = ListTableOf(Table);
    Table->RequeryPreservePosition();
    TOrvStringList list;
    ListTable_GetDescStrings(Table, &list, true);
    if (!EditPickList(&list, u"Edit " + listTable->GetListTableName() + u" List"))
        return false;
    ListTable_CheckStrings(Table, &list);
    return true;
}

void ListTable_AddItem(TOrvTable* Table, Integer ID, const WideString& Text)
{
    IListTable* list = ListTableOf(Table);
    // Does not look for the key first; ListTable_CheckItem is the one to call when the row may
    // exist.
    Table->Append();
    Table->SetQID(ID);
    list->SetQDesc(Text);
    Table->Post();
}

void ListTable_CheckItem(TOrvTable* Table, Integer ID, const WideString& Text)
{
    IListTable* list = ListTableOf(Table);
    if (!Table->GotoID(ID)) {
        ListTable_AddItem(Table, ID, Text);
        return;
    }
    if (list->GetQDesc() == Text)
        return;
    Table->Edit();
    list->SetQDesc(Text);
    Table->SafePost();
}

// ---- TOrvListTable ----

TOrvListTable::TOrvListTable(TComponent* AOwner, TZelChannel Channel) : TOrvZelTable(AOwner, Channel) {}

const TClassInfo& TOrvListTable::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvListTable>(u"TOrvListTable", &TOrvZelTable::StaticClassInfo()).Build();
    return Info;
}

void TOrvListTable::BindQuickFields()
{
    TOrvZelTable::BindQuickFields();
    FDescription = FieldByName(DescriptionFieldName);
}

void TOrvListTable::InternalClose()
{
    // Cleared so that a later GetQDesc or SetQDesc stops at ForceAssigned instead of using a field
    // of the closed table.
    FDescription = nullptr;
    TOrvZelTable::InternalClose();
}

WideString TOrvListTable::GetQDesc() const
{
    ForceAssigned(FDescription, u"Description");
    return GetAsWideString(FDescription);
}

void TOrvListTable::SetQDesc(const WideString& Value)
{
    ForceAssigned(FDescription, u"Description");
    SetAsWideString(FDescription, Value);
}

// ---- TNonSortedListTable ----

TNonSortedListTable::TNonSortedListTable(TComponent* AOwner, TZelChannel Channel) : TOrvListTable(AOwner, Channel) {}

const TClassInfo& TNonSortedListTable::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TNonSortedListTable>(u"TNonSortedListTable", &TOrvListTable::StaticClassInfo()).Build();
    return Info;
}
