// Tasks and appointments kept in step with the calendar store (see EasyTaskOutlookSync.h).
#include "EasyTaskOutlookSync.h"

#include "OrvSysUtils.h"
#include "OrvTaskTable.h"
#include "UnicodeText.h"
#include "ZelTable.h"

#include <map>

// Must succeed before items are matched or copied, because those steps use the ContactTable and
// ContactsFolder set here to tie an item to its contact.
void TEasyTaskApptOutlookSync::PrepTaskApptSync(TOrvZelTable* AContactTable, const std::vector<TMapiRoot>& Roots,
                                                const WideString& ContactsPath)
{
    if (!AContactTable)
        throw EOrvInternalError(u"Internal Error: PrepTaskSync.Contact not assigned.");
    ContactTable = AContactTable;
    TMapiFolder Folder;
    try {
        Folder = FolderFromPath(Roots, ContactsPath);
    } catch (const EMapiStoreError&) {
        // Turns the store's error into one that names the path the user has to correct.
        throw EOrvGeneralError(u"Could not find Outlook contact folder: " + ContactsPath);
    }
    if (FolderItemKind(Folder, mkContact) != mkContact)
        throw EOrvGeneralError(u"Outlook folder \"" + ContactsPath + u"\" should only contain contact items.");
    ContactsFolder = TContactsFolder::Load(Folder);
}

TOrvCoreTaskTable* TEasyTaskApptOutlookSync::Tasks() const
{
    // The cast is unchecked: the table given to PrepareSettings must be a task table.
    return static_cast<TOrvCoreTaskTable*>(Table);
}

std::unique_ptr<TMapiItem> TEasyTaskApptOutlookSync::OpenItem(const WideString& FileName)
{
    return TCalendarItem::Load(Folder(), FileName);
}

std::unique_ptr<TMapiItem> TEasyTaskApptOutlookSync::OpenListedItem(const TMapiItemFile& File)
{
    return TCalendarItem::Load(Folder(), File);
}

std::unique_ptr<TMapiItem> TEasyTaskApptOutlookSync::NewItem()
{
    return TCalendarItem::Create(Folder(), ItemKind());
}

// Records the subject and the linked contact's ID, the two values that TryToMatchRemainingItems
// joins into its key.
std::unique_ptr<TMatchObject> TEasyTaskApptOutlookSync::CreateMatchObject(const TMapiItem& Item)
{
    auto Match = std::make_unique<TTaskApptMatchObject>();
    const auto& Calendar = static_cast<const TCalendarItem&>(Item);
    Match->Subject = Calendar.Get(u"Subject");
    Match->ContactID = GetLinkedContactIDFromOutlookItem(Calendar, ContactTable, true, -1, ContactsFolder, IDPropName);
    return Match;
}

// Pairs what is still unmatched by contact and description. Unmatched tasks go into a map by key,
// then each remaining calendar item looks up its own key, so the table is read only once.
void TEasyTaskApptOutlookSync::TryToMatchRemainingItems()
{
    auto Key = [](Integer ContactID, const WideString& Desc) {
        // Contact 12 with "Call Bob" gives "12:call bob", so case does not matter. The colon keeps
        // the parts apart: contact 1 with "2 eggs" and contact 12 with " eggs" would otherwise
        // both give "12 eggs".
        return Orv_WideLowerCase(Utf8ToUtf16(std::to_string(ContactID)) + u":" + Desc);
    };
    std::map<WideString, Integer> Keys;
    // Tasks already paired are left out. When two tasks share a key, emplace keeps the first in
    // table order and ignores the later one.
    for (Table->First(); !Table->Eof(); Table->Next())
        if (!OrvIDIsMatched(Table->GetQID()))
            Keys.emplace(Key(Tasks()->GetQContactID(), Tasks()->GetQTaskDesc()), Table->GetQID());
    GetSyncItemList()->DoBeginBar(u"Finding matches based on descriptions...",
                                  static_cast<Integer>(FMatchObjects.size()));
    // Counting down keeps the indices still to come valid should a match take its entry out of the
    // list. For the same reason Match is not used after the update call.
    for (int I = static_cast<int>(FMatchObjects.size()) - 1; I >= 0; --I) {
        GetSyncItemList()->DoStepBar();
        auto* Match = static_cast<TTaskApptMatchObject*>(FMatchObjects[static_cast<std::size_t>(I)].get());
        const auto Found = Keys.find(Key(Match->ContactID, Match->Subject));
        if (Found == Keys.end())
            continue;
        const Integer ID = Found->second;
        // A task that has been paired leaves the map, so a second item with the same contact and
        // subject cannot claim it. If the update is refused, the key stays for the next item.
        if (UpdateSyncListByMatchObject(Match, ID))
            Keys.erase(Found);
    }
    GetSyncItemList()->DoEndBar();
}

// The subject alone serves as the name, without the contact.
void TEasyTaskApptOutlookSync::GenerateDisplayNamesForMatchObjects()
{
    for (const std::unique_ptr<TMatchObject>& Object : FMatchObjects)
        Object->DisplayName = static_cast<TTaskApptMatchObject*>(Object.get())->Subject;
}

// Item must be a TCalendarItem, as the casts are unchecked; OpenItem, OpenListedItem and NewItem
// create nothing else. The contact table and folder go along so that the link to a contact can be
// carried across.
void TEasyTaskOutlookSync::CopyOrvTableToOutlook(TMapiItem& Item)
{
    CopyOrvZelTaskToOutlookItem(Tasks(), static_cast<TCalendarItem&>(Item), ContactTable, ContactsFolder, IDPropName);
}

void TEasyTaskOutlookSync::CopyOutlookToOrvTable(const TMapiItem& Item)
{
    CopyOutlookTaskToOrvZel(static_cast<const TCalendarItem&>(Item), Tasks(), ContactTable, ContactsFolder, IDPropName);
}

// Differs from the task engine only in the conversion it calls; matching, opening and creating
// items come from the shared base class.
void TEasyApptOutlookSync::CopyOrvTableToOutlook(TMapiItem& Item)
{
    CopyOrvZelAppointmentToOutlookItem(Tasks(), static_cast<TCalendarItem&>(Item), ContactTable, ContactsFolder,
                                       IDPropName);
}

void TEasyApptOutlookSync::CopyOutlookToOrvTable(const TMapiItem& Item)
{
    CopyOutlookAppointmentToOrvZel(static_cast<const TCalendarItem&>(Item), Tasks(), ContactTable, ContactsFolder,
                                   IDPropName);
}
