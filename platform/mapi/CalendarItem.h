// A task or appointment of the calendar store seen through the property
// names of the desktop mail program's object model ("Subject", "DueDate",
// "BusyStatus", ...), over its iCalendar file: one VTODO or VEVENT.
//
// Each name maps to an iCalendar property; what iCalendar has no property
// for (user properties, message classes, the work and billing fields, the
// recurrence forms it cannot say, the links to contacts) travels in X-ORV-
// properties. Everything else in the file is kept as it was read.
//
// Times are local date-times: floating times are taken as they stand, UTC
// and zoned times are converted to this computer's zone.
#pragma once

#include "MapiItem.h"

#include <memory>
#include <vector>

class ECalendarError : public Exception {
public:
    using Exception::Exception;
};

// The recurrence of an item with the numbers of the object model's pattern
// (types 0 daily, 1 weekly, 2 monthly, 3 monthly on the n-th weekday,
// 5 yearly, 6 yearly on the n-th weekday; weekday bits Sunday 1 to Saturday 64).
struct TMapiRecurrence {
    Integer RecurrenceType = 0;
    Integer Interval = 1;
    Integer DayOfWeekMask = 0;
    Integer Instance = 0;
    Integer DayOfMonth = 0;
    Integer MonthOfYear = 0;
    bool Regenerate = false;
    bool NoEndDate = true;
    Integer Occurrences = 0;
    bool operator==(const TMapiRecurrence&) const = default;
};

// A link from a task or appointment to a contact of the address book.
struct TMapiContactLink {
    WideString EntryID;
    WideString Name;
};

class TCalendarItem : public TMapiItem {
public:
    // Raises ECalendarError for a damaged file, EMapiStoreError when it is gone.
    static std::unique_ptr<TCalendarItem> Load(const TMapiFolder& Folder, const WideString& FileName);
    // With the time a listing of the folder found, taken before the file is read.
    static std::unique_ptr<TCalendarItem> Load(const TMapiFolder& Folder, const TMapiItemFile& File);
    // Kind is mkTask or mkAppointment.
    static std::unique_ptr<TCalendarItem> Create(const TMapiFolder& Folder, TMapiItemKind Kind);
    ~TCalendarItem() override;

    TMapiItemKind Kind() const { return FKind; }

    // Texts and numbers as text: Subject, Body, Location, Categories,
    // MessageClass, Mileage, BillingInformation, Companies, Status,
    // Importance, PercentComplete, Sensitivity, TotalWork, ActualWork,
    // BusyStatus, Duration (minutes), AllDayEvent ("0" or "1").
    WideString Get(const WideString& Name) const override;
    void Set(const WideString& Name, const WideString& Value) override;
    // StartDate and DueDate (tasks: days) and Start (appointments: a day with
    // its time, or a day alone for an all-day event); 0 when absent.
    TDateTime GetDate(const WideString& Name) const;
    void SetDate(const WideString& Name, TDateTime Value);

    bool IsRecurring() const;
    TMapiRecurrence GetRecurrence() const;
    void SetRecurrence(const TMapiRecurrence& Pattern);
    void ClearRecurrence();

    std::vector<TMapiContactLink> GetLinks() const;
    void SetLinks(const std::vector<TMapiContactLink>& Links);

    WideString GetUserProperty(const WideString& Name) const override;
    bool HasUserProperty(const WideString& Name) const override;
    void SetUserProperty(const WideString& Name, int Type, const WideString& Value) override;
    void Save() override;

    // The file's text as it would be saved.
    std::string Text() const;

private:
    struct TImpl;
    TCalendarItem();
    std::unique_ptr<TImpl> FImpl;
    TMapiItemKind FKind = mkTask;
};

// The RRULE text of a pattern, as other calendar programs read it.
std::string RecurrenceRule(const TMapiRecurrence& Pattern);
// The pattern an RRULE text says; raises ECalendarError for a rule it cannot read.
TMapiRecurrence RecurrenceFromRule(std::string_view Rule);
