// Table Task: every planned action with a contact (appointments, calls,
// letters, thank-yous, to-dos, e-mails), each with a day, an optional time,
// the properties of a mail-and-calendar task or appointment, an optional
// appeal and an optional recurrence.
//
// TOrvCoreTaskTable binds the columns, gives each a typed accessor and turns
// the nine recurrence columns into a TRecurrencePattern and back.
// TOrvTaskTable adds the task data record through which the task editor shows
// a task and writes back only what the user changed, so that one edit can
// change one field of several tasks without disturbing their other fields.
//
// Invariants:
//  - While open, every column named below is bound; an open over a table that
//    lacks one fails with the data set's field-not-found error.
//  - GetPattern and SetPattern touch the nine recurrence columns only, never
//    IsRecurring.
//  - ApplyTaskDataRec puts the row into edit mode only for a value it really
//    writes, and posts only a row that is in edit or insert mode.
#pragma once

#include "OrvQVUtils.h"
#include "OrvRecurrence.h"
#include "ZelTable.h"

class TOrvCoreTaskTable : public TOrvContactDetailTable {
public:
    // Rows of two databases are matched by ContactID, TaskTypeID and TaskDesc.
    explicit TOrvCoreTaskTable(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // ---- typed columns ----
    // Setters write the field as it is; the caller puts the table in edit or
    // insert mode. The enumeration columns (RecurrenceType, DayOfWeekMask,
    // Status, Importance, Sensitivity, BusyStatus) hold the mail-and-calendar
    // store's unsigned enumeration values: a negative stored value raises
    // ERangeError when read, as does writing one above the column's range.

    // The day, 0 when Null; writing 0 makes the column Null.
    TOrvDate GetQWhenDate() const;
    void SetQWhenDate(TOrvDate Value);
    // The time of day; 0 when the task has no time (Null).
    TDateTime GetQWhenTime() const;
    void SetQWhenTime(TDateTime Value);
    // Minutes.
    Integer GetQApptLength() const;
    void SetQApptLength(Integer Value);
    bool GetQAllDayEvent() const;
    void SetQAllDayEvent(bool Value);
    Integer GetQTaskTypeID() const;
    void SetQTaskTypeID(Integer Value);
    WideString GetQTaskDesc() const;
    void SetQTaskDesc(const WideString& Value);
    // The day, 0 when Null.
    TOrvDate GetQStartDate() const;
    Cardinal GetQStatus() const;
    void SetQStatus(Cardinal Value);
    Cardinal GetQImportance() const;
    void SetQImportance(Cardinal Value);
    Integer GetQPercentComplete() const;
    void SetQPercentComplete(Integer Value);
    Cardinal GetQSensitivity() const;
    void SetQSensitivity(Cardinal Value);
    WideString GetQNotes() const;
    void SetQNotes(const WideString& Value);
    Integer GetQTotalWork() const;
    void SetQTotalWork(Integer Value);
    Integer GetQActualWork() const;
    void SetQActualWork(Integer Value);
    WideString GetQMileage() const;
    void SetQMileage(const WideString& Value);
    WideString GetQBillingInfo() const;
    void SetQBillingInfo(const WideString& Value);
    WideString GetQCompanies() const;
    void SetQCompanies(const WideString& Value);
    Cardinal GetQBusyStatus() const;
    void SetQBusyStatus(Cardinal Value);
    WideString GetQLocation() const;
    void SetQLocation(const WideString& Value);
    WideString GetQCategories() const;
    void SetQCategories(const WideString& Value);
    // 0 when the task belongs to no appeal (Null).
    Integer GetQAppealID() const;

    // ---- recurrence ----
    bool GetQIsRecurring() const;
    void SetQIsRecurring(bool Value);
    Cardinal GetQRecurrenceType() const;
    void SetQRecurrenceType(Cardinal Value);
    Integer GetQInterval() const;
    void SetQInterval(Integer Value);
    Cardinal GetQDayOfWeekMask() const;
    void SetQDayOfWeekMask(Cardinal Value);
    Integer GetQInstance() const;
    void SetQInstance(Integer Value);
    Integer GetQDayOfMonth() const;
    void SetQDayOfMonth(Integer Value);
    Integer GetQMonthOfYear() const;
    void SetQMonthOfYear(Integer Value);
    bool GetQRegenerate() const;
    void SetQRegenerate(bool Value);
    bool GetQNoEndDate() const;
    void SetQNoEndDate(bool Value);
    Integer GetQOccurrences() const;
    void SetQOccurrences(Integer Value);

    // The nine recurrence columns as a pattern, and back (in field order).
    TRecurrencePattern GetPattern() const;
    void SetPattern(const TRecurrencePattern& Pattern);

    // The row's TaskDesc.
    WideString SyncItemDescription() override;

protected:
    void BindQuickFields() override;

private:
    TField* FWhenDate = nullptr;
    TField* FWhenTime = nullptr;
    TField* FApptLength = nullptr;
    TField* FAllDayEvent = nullptr;
    TField* FTaskTypeID = nullptr;
    TField* FTaskDesc = nullptr;
    TField* FStartDate = nullptr;
    TField* FStatus = nullptr;
    TField* FImportance = nullptr;
    TField* FPercentComplete = nullptr;
    TField* FSensitivity = nullptr;
    TField* FNotes = nullptr;
    TField* FTotalWork = nullptr;
    TField* FActualWork = nullptr;
    TField* FMileage = nullptr;
    TField* FBillingInfo = nullptr;
    TField* FCompanies = nullptr;
    TField* FBusyStatus = nullptr;
    TField* FLocation = nullptr;
    TField* FCategories = nullptr;
    TField* FAppealID = nullptr;
    TField* FIsRecurring = nullptr;
    TField* FRecurrenceType = nullptr;
    TField* FInterval = nullptr;
    TField* FDayOfWeekMask = nullptr;
    TField* FInstance = nullptr;
    TField* FDayOfMonth = nullptr;
    TField* FMonthOfYear = nullptr;
    TField* FRegenerate = nullptr;
    TField* FNoEndDate = nullptr;
    TField* FOccurrences = nullptr;
};

// One task as the task editor shows and edits it: dates and times as the
// texts the user sees, everything else as the columns hold it.
struct TTaskDataRec {
    // The locale's short date.
    WideString WhenDate;
    // The locale's long time; empty when the task has no time.
    WideString WhenTime;
    Integer TaskTypeID = 0;
    // 0 is no appeal.
    Integer AppealID = 0;
    WideString TaskDesc;
    // Minutes.
    Integer ApptLength = 0;
    // IsRecurring and Pattern are to be written.
    bool RecurrenceChanged = false;
    bool IsRecurring = false;
    TRecurrencePattern Pattern{};
    // The column's text; empty when it has none.
    WideString StartDate;
    Integer Status = 0;
    Integer Importance = 0;
    Integer PercentComplete = 0;
    Integer Sensitivity = 0;
    Integer TotalWork = 0;
    Integer ActualWork = 0;
    WideString Notes;
    WideString Mileage;
    WideString BillingInfo;
    WideString Companies;
    WideString Categories;
    // 1 or 0.
    Integer AllDayEvent = 0;
    Integer BusyStatus = 0;
    WideString Location;
};

// The task type of appointments (the first of the seeded task types).
inline constexpr Integer ApptTaskType = 1;

// A new task of the type: today, 30 minutes, normal importance, not started,
// the default (daily, no end) pattern, not recurring.
TTaskDataRec GetDefaultTaskDataRec(Integer TaskType);

// Empty for a Null field, else its value in the locale's long time format.
WideString TimeFieldAsString(const TField* Field);

class TOrvTaskTable : public TOrvCoreTaskTable {
public:
    using TOrvCoreTaskTable::TOrvCoreTaskTable;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // The current row as the editor shows it; RecurrenceChanged is false.
    void StartTaskDataRec(TTaskDataRec& Rec) const;

    // Writes into Table's current row what differs between Old and New and
    // is not already in the column (everything when Force is set; the
    // recurrence only when New.RecurrenceChanged or Force), then posts the
    // row if it is in edit or insert mode. A date or time text that does not
    // parse raises EConvertError and leaves the row in edit mode for the
    // caller to cancel.
    static void ApplyTaskDataRec(TOrvCoreTaskTable& Table, const TTaskDataRec& Old, const TTaskDataRec& New,
                                 bool Force);

    // One contact's share of a task scheduled for a contact group, in the
    // shape of a ForEachRecord callback: appends a task for the contact table's
    // current row with every field of the TTaskDataRec that Data points to,
    // and posts it.
    void AddToTaskWithPTDR(void* Data, TOrvTable* ContactTable, TField* Field);
};
