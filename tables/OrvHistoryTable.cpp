/*
 * Gives typed access to the history entries of contacts and keeps a summary of them on the
 * contact's own row. Posting or deleting an entry through TOrvHistoryTable notes the contact
 * beforehand, then moves the linked contact table to that contact and calls SetContactHistoryData.
 * That function queries the stored entries again instead of adjusting the old figures, so it has
 * to run after the change has reached the database. The core table does none of this, and a
 * contact table must be assigned before TOrvHistoryTable posts or deletes.
 */
#include "OrvHistoryTable.h"

#include "AdoRecordset.h"
#include "Clock.h"
#include "IntegerText.h"
#include "OrvClasses.h"
#include "OrvContactTable.h"
#include "OrvDB.h"
#include "OrvQVDBUtils.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "ZelConnection.h"

#include <algorithm>

// ---- TOrvCoreHistoryTable ----

TOrvCoreHistoryTable::TOrvCoreHistoryTable(TComponent* AOwner) : TOrvContactDetailTable(AOwner, scHistory)
{
    // Notes and WhenArchived are not among the merge fields, so a difference in them alone does
    // not keep two entries from matching.
    for (const char16_t* name : {u"ContactID", u"TaskTypeID", u"TaskDesc", u"HistoryResultID"})
        GetMergeFields()->Add(name);
}

const TClassInfo& TOrvCoreHistoryTable::StaticClassInfo()
{
    // Built on the first call, which also makes sure the parent's class info exists by then,
    // whatever the order of start-up.
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCoreHistoryTable>(u"TOrvCoreHistoryTable", &TOrvContactDetailTable::StaticClassInfo())
            .Build();
    return Info;
}

void TOrvCoreHistoryTable::BindQuickFields()
{
    // The getters and setters below use these pointers without a check, so they must not be called
    // before the fields are bound.
    TOrvContactDetailTable::BindQuickFields();
    FTaskDesc = FieldByName(u"TaskDesc");
    FNotes = FieldByName(u"Notes");
    FTaskTypeID = FieldByName(u"TaskTypeID");
    FHistoryResultID = FieldByName(u"HistoryResultID");
    FWhenArchived = FieldByName(u"WhenArchived");
    FAppealID = FieldByName(u"AppealID");
}

WideString TOrvCoreHistoryTable::GetQTaskDesc() const { return GetAsWideString(FTaskDesc); }
void TOrvCoreHistoryTable::SetQTaskDesc(const WideString& Value) { SetAsWideString(FTaskDesc, Value); }
WideString TOrvCoreHistoryTable::GetQNotes() const { return GetAsWideString(FNotes); }
void TOrvCoreHistoryTable::SetQNotes(const WideString& Value) { SetAsWideString(FNotes, Value); }
Integer TOrvCoreHistoryTable::GetQTaskTypeID() const { return FTaskTypeID->AsInteger(); }
void TOrvCoreHistoryTable::SetQTaskTypeID(Integer Value) { FTaskTypeID->SetAsInteger(Value); }
Integer TOrvCoreHistoryTable::GetQHistoryResultID() const { return FHistoryResultID->AsInteger(); }
void TOrvCoreHistoryTable::SetQHistoryResultID(Integer Value) { FHistoryResultID->SetAsInteger(Value); }
TDateTime TOrvCoreHistoryTable::GetQWhenArchived() const { return FWhenArchived->AsDateTime(); }
void TOrvCoreHistoryTable::SetQWhenArchived(TDateTime Value) { FWhenArchived->SetAsDateTime(Value); }

// Null is turned back into 0, so "no appeal" reads the same as it was given to SetQAppealID.
Integer TOrvCoreHistoryTable::GetQAppealID() const { return FAppealID->IsNull() ? 0 : FAppealID->AsInteger(); }

void TOrvCoreHistoryTable::SetQAppealID(Integer Value)
{
    // AppealID refers to a row of Appeal, so "no appeal" must be Null.
    if (Value == 0)
        FAppealID->Clear();
    else
        FAppealID->SetAsInteger(Value);
}

WideString TOrvCoreHistoryTable::SyncItemDescription() { return GetQTaskDesc(); }

// ---- the history record ----

THistoryRec GetDefaultHistoryRec(Integer TaskType, Integer HistoryResult)
{
    // AppealID, TaskDesc and Notes keep the values a new THistoryRec starts with; the caller fills
    // them in where needed.
    THistoryRec rec;
    rec.WhenArchived = Now();
    rec.TaskTypeID = TaskType;
    rec.HistoryResultID = HistoryResult;
    return rec;
}

// ---- the contact-history summary ----

namespace {

// The kinds of contact the summary keeps a day for (TaskType.HistoryTypeID).
enum THistoryKind { hkAppointment = 1, hkPhoneCall, hkLetter, hkThank, hkPreCall };

// Days is indexed by THistoryKind, so slot 0 is unused. A day of 0 means the contact has no entry
// of that kind.
struct TContactHistoryDays {
    TOrvDate Days[hkPreCall + 1] = {};
    TOrvDate LastActivity = 0;
};

// Per history type, the day of the contact's latest entry that was not
// merely attempted.
TContactHistoryDays ReadContactHistoryDays(TOrvZelConnection* Connection, Integer ContactID)
{
    TAdoRecordset rows;
    rows.CursorLocation = clUseServer;
    rows.CursorType = ctKeyset;
    rows.LockType = ltReadOnly;
    // Several task types may share one HistoryTypeID; the grouping gives one row for each, with
    // the latest entry among them. An entry whose HistoryResultID is Null drops out as well, since
    // a comparison with Null is not true in SQL.
    rows.Open(Connection->CheckEngine(),
              u"SELECT TaskType.HistoryTypeID, Max(History.WhenArchived) AS MaxOfWhenArchived  FROM TaskType "
              u"INNER JOIN History ON TaskType.TaskTypeID = History.TaskTypeID  WHERE ((History.ContactID)=" +
                  IntToStr(ContactID) + u") " + u" AND (History.HistoryResultID<>" + IntToStr(hrAttempted) + u")" +
                  u" GROUP BY TaskType.HistoryTypeID",
              cmdText);
    TContactHistoryDays days;
    for (; !rows.Eof(); rows.MoveNext()) {
        const Integer kind = rows.Value(0).AsInteger();
        // Also keeps the index within Days, which ends at hkPreCall (5).
        if (kind < hkAppointment || kind > hkPreCall)
            continue; // "Ignore (To Do)" and the user's own kinds count nowhere
        const TOrvDate day = GetOrvDate(rows.Value(1).AsDateTime());
        days.Days[kind] = day;
        // Only kinds that passed the check above reach this line. With a call on 3 May and a
        // letter on 10 May, LastActivity is 10 May.
        days.LastActivity = std::max(days.LastActivity, day);
    }
    return days;
}

} // namespace

// Works on the current row of ContactTable, which the caller must have moved to the right contact,
// and posts that row at the end. An inactive or empty table raises an exception before anything is
// read.
void SetContactHistoryData(TOrvCoreContactTable* ContactTable)
{
    if (!ContactTable->Active() || ContactTable->IsEmpty())
        throw EOrvInternalError(u"No Contact to set gift data for.");
    const Integer contactID = ContactTable->GetQID();
    TOrvZelConnection* connection = ContactTable->GetConnection();

    const TContactHistoryDays days = ReadContactHistoryDays(connection, contactID);

    // Appeals answered by a gift on its day are not "since" that gift.
    Variant appeals;
    // With a last gift on 1 March, entries from 2 March on are counted. Without any gift the date
    // is 0, so the count starts at day 1. Attempted entries count here, unlike in the days read
    // above.
    GetSqlResult(connection,
                 u"SELECT COUNT(*) FROM History WHERE (ContactID = " + IntToStr(contactID) +
                     u") AND (AppealID IS NOT NULL) AND (WhenArchived >= " +
                     ContactTable->DateToSQL(ContactTable->GetQLastGiftDate() + 1) + u")",
                 appeals);

    // Days of 0 are passed on too. Skipping them would leave the old date standing after the last
    // entry of a kind is deleted.
    ContactTable->SetDateFieldTo(ContactTable->FieldByName(u"LastActivity"), days.LastActivity);
    ContactTable->SetDateFieldTo(ContactTable->FieldByName(u"LastAppointment"), days.Days[hkAppointment]);
    ContactTable->SetDateFieldTo(ContactTable->FieldByName(u"LastPhoneCall"), days.Days[hkPhoneCall]);
    ContactTable->SetDateFieldTo(ContactTable->FieldByName(u"LastLetter"), days.Days[hkLetter]);
    ContactTable->SetDateFieldTo(ContactTable->FieldByName(u"LastThank"), days.Days[hkThank]);
    ContactTable->SetDateFieldTo(ContactTable->FieldByName(u"LastPreCall"), days.Days[hkPreCall]);
    ContactTable->SetIntegerFieldTo(ContactTable->FieldByName(u"AppealsSinceLastGift"), appeals.AsInteger());
    ContactTable->SafePostRecord();
}

// ---- TOrvHistoryTable ----

TOrvHistoryTable::TOrvHistoryTable(TComponent* AOwner) : TOrvCoreHistoryTable(AOwner)
{
    // The link drops a contact table that is destroyed, so ContactTable() then gives null instead
    // of a dangling pointer.
    FContactLink = new TOrvTableLink(this);
}

const TClassInfo& TOrvHistoryTable::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvHistoryTable>(u"TOrvHistoryTable", &TOrvCoreHistoryTable::StaticClassInfo())
            .Property(u"ContactTable", ClassTypeInfo<TOrvContactTable>(), &TOrvHistoryTable::ContactTable,
                      &TOrvHistoryTable::SetContactTable)
            .Build();
    return Info;
}

// The link only ever holds what SetContactTable gave it.
TOrvContactTable* TOrvHistoryTable::ContactTable() const
{
    return static_cast<TOrvContactTable*>(FContactLink->OrvTable());
}

void TOrvHistoryTable::SetContactTable(TOrvContactTable* Value) { FContactLink->SetOrvTable(Value); }

// Copies the same six fields that ApplyHistoryRec writes; a field added to one has to be added to
// the other or it is lost on the way. The contact is not part of the record.
void TOrvHistoryTable::GetHistoryRec(THistoryRec& Rec) const
{
    Rec.TaskTypeID = GetQTaskTypeID();
    Rec.AppealID = GetQAppealID();
    Rec.HistoryResultID = GetQHistoryResultID();
    Rec.WhenArchived = GetQWhenArchived();
    Rec.TaskDesc = GetQTaskDesc();
    Rec.Notes = GetQNotes();
}

// Only sets fields, so the caller must have the row in insert or edit mode and must post it.
void TOrvHistoryTable::ApplyHistoryRec(const THistoryRec& Rec)
{
    SetQTaskTypeID(Rec.TaskTypeID);
    SetQAppealID(Rec.AppealID);
    SetQTaskDesc(Rec.TaskDesc);
    SetQHistoryResultID(Rec.HistoryResultID);
    SetQWhenArchived(Rec.WhenArchived);
    SetQNotes(Rec.Notes);
}

// Data must point to a TAddHistoryRecList. Each call adds one entry, built from the list's shared
// record, for the contact ContactTable stands on.
void TOrvHistoryTable::AddToHistoryWithPAHRL(void* Data, TOrvTable* ContactTable, TField*)
{
    auto* list = static_cast<TAddHistoryRecList*>(Data);
    Append();
    SetQContactID(ContactTable->GetQID());
    ApplyHistoryRec(list->HistoryRec);
    // Read before Post, so it does not depend on which row is current once the after-post work has
    // run.
    const Integer id = GetQID();
    Post();
    // Only rows that were really stored are listed.
    list->IDs.Add(id);
}

void TOrvHistoryTable::DoBeforePost()
{
    TOrvCoreHistoryTable::DoBeforePost();
    // Taken after the inherited work, so it is the contact the row is posted with. DoAfterPost
    // then need not rely on the current row.
    FPostContactID = GetQContactID();
}

void TOrvHistoryTable::DoAfterPost()
{
    // The contact is brought up to date before the history change is
    // announced, so listeners of both see a consistent pair.
    UpdateContactSummary(FPostContactID);
    TOrvCoreHistoryTable::DoAfterPost();
}

void TOrvHistoryTable::DoBeforeDelete()
{
    TOrvCoreHistoryTable::DoBeforeDelete();
    // Once the row is deleted the table stands on another row or none, so the contact must be
    // noted now.
    FDeleteContactID = GetQContactID();
}

void TOrvHistoryTable::DoAfterDelete()
{
    TOrvCoreHistoryTable::DoAfterDelete();
    UpdateContactSummary(FDeleteContactID);
}

// Runs when the post or delete has already happened, so a missing contact table raises its
// exception after the fact. ForceID leaves the contact table on this contact, because
// SetContactHistoryData works on the current row.
void TOrvHistoryTable::UpdateContactSummary(Integer ContactID)
{
    TOrvContactTable* contacts = ContactTable();
    Force(contacts != nullptr, u"Internal Error: No Contact Table assigned.");
    contacts->ForceID(ContactID);
    SetContactHistoryData(contacts);
}
