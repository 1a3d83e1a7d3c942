// The task and appointment maps (see OrvOutlookTaskSyncUtil.h).
#include "OrvOutlookTaskSyncUtil.h"

#include "Clock.h"
#include "IntegerText.h"
#include "DB.h"
#include "DateUtils.h"
#include "FindContact.h"
#include "OrvDB.h"
#include "OrvOutlookSyncUtil.h"
#include "OrvSysUtils.h"
#include "OrvTaskTable.h"
#include "UnicodeText.h"
#include "ZelConnection.h"
#include "ZelTable.h"

#include <cmath>

namespace {

// The values are assigned by position, so this list has to follow the field order of
// TMapiRecurrence. FromMapi passes the same nine values back in the same order, and a change to
// one needs the same change in the other.
TMapiRecurrence ToMapi(const TRecurrencePattern& P)
{
    return {P.RecurrenceType, P.Interval, P.DayOfWeekMask, P.Instance, P.DayOfMonth, P.MonthOfYear,
            P.Regenerate, P.NoEndDate, P.Occurrences};
}

TRecurrencePattern FromMapi(const TMapiRecurrence& P)
{
    return MakePattern(P.RecurrenceType, P.Interval, P.DayOfWeekMask, P.Instance, P.DayOfMonth, P.MonthOfYear,
                       P.Regenerate, P.NoEndDate, P.Occurrences);
}

// The street, city and state of the address the contact mails to.
struct TMailingPlace {
    WideString Street, City, State;
};

// 2 selects the business address and 3 the other one; a missing, unreadable or different value
// means home. The three kinds share their property endings, so Business with AddressCity gives
// BusinessAddressCity.
TMailingPlace MailingPlace(const TContactItem& Contact)
{
    const Integer Selected = StrToIntDef(Contact.Get(u"SelectedMailingAddress"), 1);
    const WideString Kind = Selected == 2 ? u"Business" : Selected == 3 ? u"Other" : u"Home";
    return {Contact.Get(Kind + u"AddressStreet"), Contact.Get(Kind + u"AddressCity"),
            Contact.Get(Kind + u"AddressState")};
}

// The contact and the common fields of both maps, into the item.
void CopyCommonToOutlook(TOrvCoreTaskTable* Tasks, TCalendarItem& Item, TOrvZelTable* ContactTable,
                         const TContactsFolder& Contacts, const WideString& IDPropName)
{
    // Moves the contact table to the task's contact, so a caller cannot count on that table
    // keeping its row.
    SetLinkedContactIDForOutlookItem(ContactTable, Tasks->GetQContactID(), Item, Contacts, IDPropName);
    Item.Set(u"Importance", IntToStr(Tasks->GetQImportance()));
    Item.Set(u"Sensitivity", IntToStr(Tasks->GetQSensitivity()));
    Item.Set(u"Body", Tasks->GetQNotes());
    Item.Set(u"Mileage", Tasks->GetQMileage());
    Item.Set(u"BillingInformation", Tasks->GetQBillingInfo());
    Item.Set(u"Companies", Tasks->GetQCompanies());
    Item.Set(u"Categories", Tasks->GetQCategories());
}

void CopyCommonToOrvZel(const TCalendarItem& Item, TOrvCoreTaskTable* Tasks, TOrvZelTable* ContactTable,
                        const TContactsFolder& Contacts, const WideString& IDPropName)
{
    // The row must already be in insert or edit mode and not yet posted, because its state decides
    // how the contact is chosen. An existing row offers its present contact as the default and
    // keeps it if the link agrees or leads nowhere.
    const bool NewRow = Tasks->State() == dsInsert;
    // A new task without a link belongs to the user's own contact (1).
    Tasks->SetQContactID(NewRow ? GetLinkedContactIDFromOutlookItem(Item, ContactTable, true, 1, Contacts, IDPropName)
                                : GetLinkedContactIDFromOutlookItem(Item, ContactTable, false,
                                                                    Tasks->GetQContactID(), Contacts, IDPropName));
    Tasks->SetQIsRecurring(Item.IsRecurring());
    if (Item.IsRecurring())
        Tasks->SetPattern(FromMapi(Item.GetRecurrence()));
    // Values that are missing or not numeric fall back on defaults, here 1, normal importance, and
    // 0, normal sensitivity, on the next line.
    Tasks->SetQImportance(static_cast<Cardinal>(StrToIntDef(Item.Get(u"Importance"), 1)));
    Tasks->SetQSensitivity(static_cast<Cardinal>(StrToIntDef(Item.Get(u"Sensitivity"), 0)));
    Tasks->SetQNotes(Item.Get(u"Body"));
    Tasks->SetQMileage(Item.Get(u"Mileage"));
    Tasks->SetQBillingInfo(Item.Get(u"BillingInformation"));
    Tasks->SetQCompanies(Item.Get(u"Companies"));
    Tasks->SetQCategories(Item.Get(u"Categories"));
}

} // namespace

// Reads the whole folder once, so the link searches for many items can run over the same list in
// memory. A card changed later is not noticed until the folder is loaded again.
TContactsFolder TContactsFolder::Load(const TMapiFolder& Folder)
{
    TContactsFolder Contacts{Folder, {}};
    for (const TMapiItemFile& File : ListItemFiles(Folder)) {
        // The guard stands inside the loop, so a card that cannot be loaded is left out and the
        // remaining ones are still read.
        try {
            Contacts.Items.push_back(TContactItem::Load(Folder, File.FileName));
        } catch (const Exception&) {
        }
    }
    return Contacts;
}

// Only the first link counts. Its entry id is tried against all contacts before the name is used,
// because a name can be shared; the name helps only if exactly one contact carries it. The result
// is a copy, so changing it does not change the list.
std::optional<TContactItem> GetFirstContactLink(const TCalendarItem& Item, const TContactsFolder& Contacts)
{
    const std::vector<TMapiContactLink> Links = Item.GetLinks();
    if (Links.empty())
        return std::nullopt;
    for (const TContactItem& Contact : Contacts.Items)
        if (Contact.EntryID() == Links[0].EntryID)
            return Contact;
    const int Found = FindOutlookContactItemByFullName(Contacts.Items, Links[0].Name);
    if (Found < 0)
        return std::nullopt;
    return Contacts.Items[static_cast<std::size_t>(Found)];
}

// Compares with the row the contact table stands on, so the caller must move it there first. An
// equal record id settles the matter; otherwise the last names must agree.
bool OutlookContactMatchesOrvZel(const TContactItem& Contact, TOrvZelTable* ContactTable, const WideString& IDPropName)
{
    // An item without the id property reads as -1 and goes on to the comparison of names.
    if (StrToIntDef(Contact.GetUserProperty(IDPropName), -1) == ContactTable->GetQID())
        return true;
    auto Column = [&](const char16_t* Name) { return GetAsWideString(ContactTable->FieldByName(Name)); };
    if (!WideSameText(Contact.Get(u"LastName"), Column(u"LastName")))
        return false;
    const WideString First = Contact.Get(u"FirstName"), Spouse = Contact.Get(u"Spouse");
    // The two partners may be entered either way round: a card for Ann with spouse Bob fits a row
    // for Bob with spouse Ann.
    return (WideSameText(First, Column(u"FirstName")) && WideSameText(Spouse, Column(u"Spouse"))) ||
           (WideSameText(First, Column(u"Spouse")) && WideSameText(Spouse, Column(u"FirstName")));
}

// Gives the record id for the item's link, or DefaultID when there is no usable link or no record
// fits it. With Always the lookup by name is made for every link that resolves; without it, a link
// that already agrees with DefaultID's row ends the search. For a task of contact 5 whose linked
// card carries the id 5, the answer is 5 without any lookup.
Integer GetLinkedContactIDFromOutlookItem(const TCalendarItem& Item, TOrvZelTable* ContactTable, bool Always,
                                          Integer DefaultID, const TContactsFolder& Contacts,
                                          const WideString& IDPropName)
{
    // Also puts the table on the default contact's row, which the comparison below reads. If that
    // row is missing there is nothing to compare with, so the lookup by name is forced.
    if (!Always && !ContactTable->GotoID(DefaultID))
        Always = true;
    const std::optional<TContactItem> Linked = GetFirstContactLink(Item, Contacts);
    if (!Linked || (!Always && OutlookContactMatchesOrvZel(*Linked, ContactTable, IDPropName)))
        return DefaultID;
    const TMailingPlace Place = MailingPlace(*Linked);
    // The address comes from the kind the card selects for mail and goes along with the names to
    // tell apart people who share them.
    const Integer Found = FindContactIDByName(ContactTable->GetConnection(), Linked->Get(u"FirstName"), Linked->Get(u"Spouse"),
                                              Linked->Get(u"LastName"), Linked->Get(u"CompanyName"), true, false,
                                              Place.Street, Place.City, Place.State, nullptr, nullptr);
    return Found != -1 ? Found : DefaultID;
}

// Points the item's link at the card of the given contact. It works from the contact row, so a
// contact id without a row leaves the item's links as they were.
void SetLinkedContactIDForOutlookItem(TOrvZelTable* ContactTable, Integer ContactID, TCalendarItem& Item,
                                      const TContactsFolder& Contacts, const WideString& IDPropName)
{
    if (!ContactTable->GotoID(ContactID))
        return;
    const std::optional<TContactItem> Linked = GetFirstContactLink(Item, Contacts);
    // A link that already leads to the right person is kept as it is, so further links on the item
    // survive; SetLinks below replaces the whole list.
    if (Linked && OutlookContactMatchesOrvZel(*Linked, ContactTable, IDPropName))
        return;
    auto Column = [&](const char16_t* Name) { return GetAsWideString(ContactTable->FieldByName(Name)); };
    const int Found = FindOutlookContactItem(Contacts.Items, Column(u"FirstName"), Column(u"Spouse"),
                                             Column(u"HomeZip"), Column(u"HomeState"), Column(u"HomeCity"),
                                             Column(u"HomeAddress"), Column(u"LastName"));
    std::vector<TMapiContactLink> Links;
    // If no card fits, the list stays empty and the item loses its links, which at this point do
    // not lead to the task's contact.
    if (Found >= 0) {
        const TContactItem& Contact = Contacts.Items[static_cast<std::size_t>(Found)];
        // The name is stored beside the entry id because GetFirstContactLink falls back on it when
        // the id no longer finds a card.
        Links.push_back({Contact.EntryID(), Contact.Get(u"FullName")});
    }
    Item.SetLinks(Links);
}

void CopyOrvZelTaskToOutlookItem(TOrvCoreTaskTable* Tasks, TCalendarItem& Item, TOrvZelTable* ContactTable,
                                 const TContactsFolder& Contacts, const WideString& IDPropName)
{
    Item.Set(u"Subject", Tasks->GetQTaskDesc());
    Item.SetDate(u"DueDate", Tasks->GetQWhenDate());
    if (Tasks->GetQIsRecurring()) {
        // The series starts on the task's day.
        Item.SetRecurrence(ToMapi(Tasks->GetPattern()));
        Item.SetDate(u"StartDate", Tasks->GetQWhenDate());
    } else {
        // An item that used to repeat would otherwise keep its old series after the task stopped
        // recurring.
        Item.ClearRecurrence();
        Item.SetDate(u"StartDate", Tasks->GetQStartDate());
    }
    CopyCommonToOutlook(Tasks, Item, ContactTable, Contacts, IDPropName);
    Item.Set(u"Status", IntToStr(Tasks->GetQStatus()));
    Item.Set(u"PercentComplete", IntToStr(Tasks->GetQPercentComplete()));
    Item.Set(u"TotalWork", IntToStr(Tasks->GetQTotalWork()));
    Item.Set(u"ActualWork", IntToStr(Tasks->GetQActualWork()));
}

void CopyOutlookTaskToOrvZel(const TCalendarItem& Item, TOrvCoreTaskTable* Tasks, TOrvZelTable* ContactTable,
                             const TContactsFolder& Contacts, const WideString& IDPropName)
{
    Tasks->SetQTaskDesc(Item.Get(u"Subject"));
    // Only a row without a type gets type 3; a task that already has another type keeps it through
    // an import.
    if (Tasks->GetQTaskTypeID() == 0)
        Tasks->SetQTaskTypeID(3);
    CopyCommonToOrvZel(Item, Tasks, ContactTable, Contacts, IDPropName);
    // A recurring item's start is its series' start, which the due day already holds.
    const TDateTime Start = Item.IsRecurring() ? 0 : Item.GetDate(u"StartDate");
    // No start date is stored as null. Writing the 0 would put 30 December 1899 into the row.
    if (Start == 0)
        Tasks->FieldByName(u"StartDate")->Clear();
    else
        Tasks->FieldByName(u"StartDate")->SetAsDateTime(Start);
    const TDateTime Due = Item.GetDate(u"DueDate");
    // A task needs a day, so an item without a due date is put on today.
    Tasks->SetQWhenDate(GetOrvDate(Due != 0 ? Due : Date()));
    Tasks->SetQStatus(static_cast<Cardinal>(StrToIntDef(Item.Get(u"Status"), 0)));
    Tasks->SetQPercentComplete(StrToIntDef(Item.Get(u"PercentComplete"), 0));
    Tasks->SetQTotalWork(StrToIntDef(Item.Get(u"TotalWork"), 0));
    Tasks->SetQActualWork(StrToIntDef(Item.Get(u"ActualWork"), 0));
}

// Day and time are kept apart in the row but form one start value in the item. 12:15 is the
// fraction 0.5104 and is simply added to the day number.
void CopyOrvZelAppointmentToOutlookItem(TOrvCoreTaskTable* Tasks, TCalendarItem& Item, TOrvZelTable* ContactTable,
                                        const TContactsFolder& Contacts, const WideString& IDPropName)
{
    Item.Set(u"Subject", Tasks->GetQTaskDesc());
    // A row without a date counts as today; adding the time to a 0 would place the appointment in
    // 1899.
    const TOrvDate Day = Tasks->GetQWhenDate() != 0 ? Tasks->GetQWhenDate() : GetOrvDate(Date());
    Item.SetDate(u"Start", Day + Tasks->GetQWhenTime());
    Item.Set(u"Duration", IntToStr(Tasks->GetQApptLength()));
    if (Tasks->GetQIsRecurring())
        Item.SetRecurrence(ToMapi(Tasks->GetPattern()));
    else
        Item.ClearRecurrence();
    Item.Set(u"AllDayEvent", Tasks->GetQAllDayEvent() ? u"1" : u"0");
    CopyCommonToOutlook(Tasks, Item, ContactTable, Contacts, IDPropName);
    Item.Set(u"BusyStatus", IntToStr(Tasks->GetQBusyStatus()));
    Item.Set(u"Location", Tasks->GetQLocation());
}

void CopyOutlookAppointmentToOrvZel(const TCalendarItem& Item, TOrvCoreTaskTable* Tasks, TOrvZelTable* ContactTable,
                                    const TContactsFolder& Contacts, const WideString& IDPropName)
{
    Tasks->SetQTaskDesc(Item.Get(u"Subject"));
    // Set without a condition, unlike the task import: whatever comes from an appointment item is
    // of type 1.
    Tasks->SetQTaskTypeID(1);
    const TDateTime Start = Item.GetDate(u"Start");
    Tasks->SetQWhenDate(GetOrvDate(Start != 0 ? Start : Date()));
    // The fraction of the day is the time: 4 July 2024 at 19:30 is 45477.8125, which leaves
    // 0.8125. An item without a start gives 0, so it lands on today at midnight.
    Tasks->SetQWhenTime(Start - std::floor(Start));
    Tasks->SetQApptLength(StrToIntDef(Item.Get(u"Duration"), 0));
    // Runs before the caller posts, since the choice of contact depends on the row still being in
    // insert or edit mode.
    CopyCommonToOrvZel(Item, Tasks, ContactTable, Contacts, IDPropName);
    Tasks->SetQAllDayEvent(Item.Get(u"AllDayEvent") == u"1");
    // A missing or unreadable value counts as 2, busy, so the time is not shown as free by
    // default.
    Tasks->SetQBusyStatus(static_cast<Cardinal>(StrToIntDef(Item.Get(u"BusyStatus"), 2)));
    Tasks->SetQLocation(Item.Get(u"Location"));
}
