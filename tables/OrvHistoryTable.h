// Table History: the log of every contact made with a partner (an
// appointment held, a call, a letter or e-mail, a thank-you), with its date
// and time, its result, an optional appeal and notes.
//
// TOrvCoreHistoryTable binds the columns and gives each a typed accessor.
// TOrvHistoryTable keeps the contact's contact-history summary in step: after
// every post and every delete of a history row it recomputes, for the
// contact concerned, the day of the last activity of each kind and the
// number of appeals since the last gift. It also carries the history record
// through which one entry is shown and written, and the per-contact step of
// logging one entry for a whole contact group.
//
// Invariants:
//  - While open, every column named below is bound; an open over a table that
//    lacks one fails with the data set's field-not-found error.
//  - The summary counts only entries that were not merely attempted
//    (HistoryResultID 3), and only history types 1 to 5; the last activity is
//    the latest of those five days.
//  - The contact's row is written only when a summary value really changes.
#pragma once

#include "OrvQVClasses.h"
#include "ZelTable.h"

class TOrvContactTable;
class TOrvCoreContactTable;
class TOrvTableLink;

// The history result of an entry that was tried but did not reach the
// partner; such entries never count as contact made.
inline constexpr Integer hrAttempted = 3;

class TOrvCoreHistoryTable : public TOrvContactDetailTable {
public:
    // Rows of two databases are matched by ContactID, TaskTypeID, TaskDesc
    // and HistoryResultID.
    explicit TOrvCoreHistoryTable(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Setters write the field as it is; the caller puts the table in edit or
    // insert mode.
    WideString GetQTaskDesc() const;
    void SetQTaskDesc(const WideString& Value);
    WideString GetQNotes() const;
    void SetQNotes(const WideString& Value);
    Integer GetQTaskTypeID() const;
    void SetQTaskTypeID(Integer Value);
    Integer GetQHistoryResultID() const;
    void SetQHistoryResultID(Integer Value);
    // The date and time of the contact.
    TDateTime GetQWhenArchived() const;
    void SetQWhenArchived(TDateTime Value);
    // 0 when the entry belongs to no appeal; writing 0 makes the column Null.
    Integer GetQAppealID() const;
    void SetQAppealID(Integer Value);

    // The row's TaskDesc.
    WideString SyncItemDescription() override;

protected:
    void BindQuickFields() override;

private:
    TField* FTaskDesc = nullptr;
    TField* FNotes = nullptr;
    TField* FTaskTypeID = nullptr;
    TField* FHistoryResultID = nullptr;
    TField* FWhenArchived = nullptr;
    TField* FAppealID = nullptr;
};

// One history entry as the history dialog shows and writes it.
struct THistoryRec {
    TDateTime WhenArchived = 0;
    Integer TaskTypeID = 0;
    // 0 is no appeal.
    Integer AppealID = 0;
    Integer HistoryResultID = 0;
    WideString TaskDesc;
    WideString Notes;
};

// One entry logged for a whole contact group: the values every contact's row
// gets, and the keys of the rows created, in the order of the contacts.
struct TAddHistoryRecList {
    TOrvIntegerList IDs;
    THistoryRec HistoryRec;
};

// An entry of the task type and result, made now, without appeal or texts.
THistoryRec GetDefaultHistoryRec(Integer TaskType, Integer HistoryResult);

// Recomputes the contact-history summary of the contact table's current row
// (LastActivity, LastAppointment, LastPhoneCall, LastLetter, LastThank,
// LastPreCall and AppealsSinceLastGift) and posts the row when a value
// changed. EOrvInternalError "No Contact to set gift data for." when the
// table has no rows.
void SetContactHistoryData(TOrvCoreContactTable* ContactTable);

class TOrvHistoryTable : public TOrvCoreHistoryTable {
public:
    explicit TOrvHistoryTable(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // The contact table whose summary follows this table's posts and deletes.
    TOrvContactTable* ContactTable() const;
    void SetContactTable(TOrvContactTable* Value);

    // The current row as a record; AppealID 0 when the row has none.
    void GetHistoryRec(THistoryRec& Rec) const;
    // Writes the record into the current row, which must be in edit or
    // insert mode; does not post.
    void ApplyHistoryRec(const THistoryRec& Rec);

    // One contact's share of an entry logged for a contact group, in the
    // shape of a ForEachRecord callback: appends a row for the contact
    // table's current contact with the HistoryRec of the TAddHistoryRecList
    // that Data points to, posts it and adds its key to the list's IDs.
    void AddToHistoryWithPAHRL(void* Data, TOrvTable* ContactTable, TField* Field);

protected:
    void DoAfterDelete() override;
    void DoAfterPost() override;
    void DoBeforeDelete() override;
    void DoBeforePost() override;

private:
    // Moves the linked contact table to the contact and recomputes its
    // summary. The history row is stored already when this fails.
    void UpdateContactSummary(Integer ContactID);

    TOrvTableLink* FContactLink = nullptr;
    Integer FPostContactID = 0;
    Integer FDeleteContactID = 0;
};
