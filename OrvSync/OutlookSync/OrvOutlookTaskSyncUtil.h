// The task and appointment maps of the address-book synchronisation, and the
// links from a task or appointment to a contact of the address book.
#pragma once

#include "CalendarItem.h"
#include "ContactItem.h"

#include <optional>
#include <vector>

class TOrvCoreTaskTable;
class TOrvZelTable;
class TOrvZelConnection;

// The contacts of an address-book folder, loaded once for the links of a run.
struct TContactsFolder {
    TMapiFolder Folder;
    std::vector<TContactItem> Items;
    // Damaged cards are left out.
    static TContactsFolder Load(const TMapiFolder& Folder);
};

// The contact the item's first link leads to: by its entry id, else (a link
// the store cannot resolve) by the link's name as full name. Reading never
// changes the item.
std::optional<TContactItem> GetFirstContactLink(const TCalendarItem& Item, const TContactsFolder& Contacts);
// Whether the address-book contact is the current contact row: by its id
// property, else by last name and the two given names, also crosswise.
bool OutlookContactMatchesOrvZel(const TContactItem& Contact, TOrvZelTable* ContactTable, const WideString& IDPropName);
// The record id of the contact the item links to, or DefaultID.
Integer GetLinkedContactIDFromOutlookItem(const TCalendarItem& Item, TOrvZelTable* ContactTable, bool Always,
                                          Integer DefaultID, const TContactsFolder& Contacts,
                                          const WideString& IDPropName);
// Links the item to the address-book contact of record ContactID, unless its
// first link already leads to that person.
void SetLinkedContactIDForOutlookItem(TOrvZelTable* ContactTable, Integer ContactID, TCalendarItem& Item,
                                      const TContactsFolder& Contacts, const WideString& IDPropName);

// The maps. The caller saves the item the copies into the store fill, once,
// with its sync stamps; the copies into the table write the current row,
// which the caller has put in edit or insert mode and posts.
void CopyOrvZelTaskToOutlookItem(TOrvCoreTaskTable* Tasks, TCalendarItem& Item, TOrvZelTable* ContactTable,
                                 const TContactsFolder& Contacts, const WideString& IDPropName);
void CopyOutlookTaskToOrvZel(const TCalendarItem& Item, TOrvCoreTaskTable* Tasks, TOrvZelTable* ContactTable,
                             const TContactsFolder& Contacts, const WideString& IDPropName);
void CopyOrvZelAppointmentToOutlookItem(TOrvCoreTaskTable* Tasks, TCalendarItem& Item, TOrvZelTable* ContactTable,
                                        const TContactsFolder& Contacts, const WideString& IDPropName);
void CopyOutlookAppointmentToOrvZel(const TCalendarItem& Item, TOrvCoreTaskTable* Tasks, TOrvZelTable* ContactTable,
                                    const TContactsFolder& Contacts, const WideString& IDPropName);
