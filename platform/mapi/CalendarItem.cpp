// A task or appointment over its iCalendar file, through libical (see CalendarItem.h).
#include "CalendarItem.h"

#include "UnicodeText.h"

#include <libical/ical.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>

namespace {

// Keeps a task or appointment as a libical component tree and answers each named field straight
// from that tree, with no cached copies. Load parses and checks the text or Create builds a new
// tree; getters and setters then search the item component by property name, and Save writes the
// whole tree back as text. Setters change memory only, so nothing reaches the file before Save.
// Most of them remove the old properties before adding the new one, which is how a field stays
// single. Recurrences are stored twice, as an RRULE and as the raw numbers, and the numbers count
// only while the rule beside them is unchanged.
struct TFree {
    void operator()(char* Text) const { std::free(Text); }
};

std::string Utf8(const WideString& Text)
{
    return Utf16ToUtf8(Text);
}

std::string UpperAscii(std::string_view Text)
{
    std::string Result(Text);
    for (char& C : Result)
        if (C >= 'a' && C <= 'z')
            C = static_cast<char>(C - 'a' + 'A');
    return Result;
}

// All X- properties share one libical kind, so their own name has to be fetched to tell them
// apart. Upper case makes the match in PropertiesNamed independent of how the file spells it.
std::string PropertyName(icalproperty* Property)
{
    if (icalproperty_isa(Property) == ICAL_X_PROPERTY) {
        const char* Name = icalproperty_get_x_name(Property);
        return Name ? UpperAscii(Name) : std::string();
    }
    return icalproperty_kind_to_string(icalproperty_isa(Property));
}

// Collects the matches in file order before anyone acts on them. The walk uses a cursor kept
// inside the component, so removing properties during it would disturb it; callers change the
// component only after this returns.
std::vector<icalproperty*> PropertiesNamed(icalcomponent* Component, std::string_view Name)
{
    std::vector<icalproperty*> Found;
    const std::string Wanted = UpperAscii(Name);
    for (icalproperty* P = icalcomponent_get_first_property(Component, ICAL_ANY_PROPERTY); P;
         P = icalcomponent_get_next_property(Component, ICAL_ANY_PROPERTY))
        if (PropertyName(P) == Wanted)
            Found.push_back(P);
    return Found;
}

void RemoveAllNamed(icalcomponent* Component, std::string_view Name)
{
    for (icalproperty* P : PropertiesNamed(Component, Name)) {
        // Removing only detaches the property and hands it back to the caller, so it must be freed
        // as well. Pointers to it obtained earlier are dead from here on.
        icalcomponent_remove_property(Component, P);
        icalproperty_free(P);
    }
}

// Gives text values unescaped and every other kind in its iCalendar spelling, so a PRIORITY of 5
// comes back as "5" and can go through IntOf. A property without a value reads as empty.
std::string TextOf(icalproperty* Property)
{
    const icalvalue* Value = icalproperty_get_value(Property);
    if (!Value)
        return {};
    const char* Text = nullptr;
    switch (icalvalue_isa(Value)) {
    case ICAL_TEXT_VALUE: Text = icalvalue_get_text(Value); break;
    case ICAL_X_VALUE: Text = icalvalue_get_x(Value); break;
    default: {
        // The _r call returns a string the caller must free, unlike the two getters above, whose
        // text belongs to the value.
        std::unique_ptr<char, TFree> Owned(icalvalue_as_ical_string_r(Value));
        return Owned ? std::string(Owned.get()) : std::string();
    }
    }
    return Text ? Text : "";
}

// The new property belongs to no component yet: the caller has to add it to one, which then owns
// it. Names libical doesn't know are written as X properties too.
icalproperty* NewTextProperty(std::string_view Name, const std::string& Text)
{
    const icalproperty_kind Kind = icalproperty_string_to_kind(std::string(Name).c_str());
    icalproperty* Property = nullptr;
    if (Kind == ICAL_X_PROPERTY || Kind == ICAL_NO_PROPERTY) {
        // libical escapes line breaks and backslashes of an X value when it
        // writes and takes every escape out when it reads.
        Property = icalproperty_new_x(Text.c_str());
        icalproperty_set_x_name(Property, std::string(Name).c_str());
    } else {
        Property = icalproperty_new(Kind);
        icalproperty_set_value(Property, icalvalue_new_text(Text.c_str()));
    }
    return Property;
}

std::string FirstText(icalcomponent* Component, std::string_view Name)
{
    const std::vector<icalproperty*> Found = PropertiesNamed(Component, Name);
    return Found.empty() ? std::string() : TextOf(Found[0]);
}

// Replaces every property of that name by one, or by none when the text is empty. "Absent" and
// "empty" are therefore the same for these fields, and FirstText reads both as "".
void PutText(icalcomponent* Component, std::string_view Name, const std::string& Text)
{
    RemoveAllNamed(Component, Name);
    if (!Text.empty())
        icalcomponent_add_property(Component, NewTextProperty(Name, Text));
}

int IntOf(const std::string& Text, int Default)
{
    if (Text.empty())
        return Default;
    char* End = nullptr;
    const long Value = std::strtol(Text.c_str(), &End, 10);
    // The number must run to the end of the text: "12" gives 12, while "12x" gives the default.
    return End && *End == '\0' ? static_cast<int>(Value) : Default;
}

std::string IntText(int Value)
{
    return std::to_string(Value);
}

TDateTime LocalStamp(time_t Seconds)
{
    std::tm Local{};
    localtime_r(&Seconds, &Local);
    // Day 25569 is 1970-01-01, where time_t starts. Adding the zone offset turns the instant into
    // local wall-clock time: second 0 in a zone one hour ahead gives 25569 + 3600/86400, or 01:00
    // that day. The offset is the one in force at that instant, so summer time is respected.
    return 25569.0 + static_cast<double>(Seconds + Local.tm_gmtoff) / 86400.0;
}

TDateTime ToDateTime(icaltimetype Time, icalproperty* Property, icalcomponent* Root)
{
    if (icaltime_is_null_time(Time))
        return 0;
    // A date has no zone, and shifting it could move it to the neighbouring day, so it is
    // converted before any zone is looked up.
    if (Time.is_date)
        return 25569.0 + static_cast<double>(icaltime_as_timet(Time)) / 86400.0;
    const icaltimezone* Zone = nullptr;
    if (icaltime_is_utc(Time)) {
        Zone = icaltimezone_get_utc_timezone();
    } else if (icalparameter* TzId = icalproperty_get_first_parameter(Property, ICAL_TZID_PARAMETER)) {
        const char* Id = icalparameter_get_tzid(TzId);
        // The zone definition carried in the file goes first, and libical's own table is asked
        // only when the file has none of that name. A zone found in neither place leaves the time
        // to be read as floating.
        Zone = icalcomponent_get_timezone(Root, Id);
        if (!Zone)
            Zone = icaltimezone_get_builtin_timezone(Id);
    }
    if (Zone)
        return LocalStamp(icaltime_as_timet_with_zone(Time, Zone));
    // A floating time is the wall-clock time it says.
    return 25569.0 + static_cast<double>(icaltime_as_timet(Time)) / 86400.0;
}

// Turns a local day number into a floating time, the reverse of the last line of ToDateTime. With
// IsDate the time of day is left out.
icaltimetype FromDateTime(TDateTime Value, bool IsDate)
{
    // Day fractions are seldom exact in a double, so the seconds are rounded; cutting them off
    // could turn 10:00:00 into 09:59:59. 25569.5 gives 43200, noon on 1970-01-01.
    const double Seconds = std::round((Value - 25569.0) * 86400.0);
    const time_t Whole = static_cast<time_t>(Seconds);
    std::tm Parts{};
    // The value is wall-clock time already, so it is split as if it were UTC; localtime_r would
    // add the zone offset a second time.
    gmtime_r(&Whole, &Parts);
    icaltimetype Time = icaltime_null_time();
    Time.year = Parts.tm_year + 1900;
    Time.month = Parts.tm_mon + 1;
    Time.day = Parts.tm_mday;
    if (IsDate) {
        Time.is_date = 1;
    } else {
        Time.hour = Parts.tm_hour;
        Time.minute = Parts.tm_min;
        Time.second = Parts.tm_sec;
    }
    return Time;
}

// The index is the bit number in a weekday mask. MaskDays and RecurrenceFromRule both rely on this
// order.
const char* const DayCodes[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

// Mask 42 is 2 + 8 + 32 and gives "MO,WE,FR"; mask 0 gives an empty text, so callers handle that
// case before they write BYDAY.
std::string MaskDays(Integer Mask)
{
    std::string Days;
    for (int I = 0; I < 7; ++I)
        if (Mask & (1 << I))
            Days += (Days.empty() ? "" : ",") + std::string(DayCodes[I]);
    return Days;
}

// Splits "FREQ=WEEKLY;BYDAY=MO" into FREQ -> WEEKLY and BYDAY -> MO, in upper case. One semicolon
// at the end is accepted, but an empty part between two semicolons has no equals sign and raises
// the error. When a name is repeated, the last value wins.
std::map<std::string, std::string> RuleParts(std::string_view Rule)
{
    std::map<std::string, std::string> Parts;
    std::size_t Start = 0;
    while (Start < Rule.size()) {
        std::size_t End = Rule.find(';', Start);
        if (End == std::string_view::npos)
            End = Rule.size();
        const std::string_view Part = Rule.substr(Start, End - Start);
        const std::size_t Equals = Part.find('=');
        if (Equals == std::string_view::npos)
            throw ECalendarError(u"Unreadable recurrence rule: " + Utf8ToUtf16(Rule));
        Parts[UpperAscii(Part.substr(0, Equals))] = UpperAscii(Part.substr(Equals + 1));
        Start = End + 1;
    }
    return Parts;
}

// These names are part of the file format: with a different name, data in files already saved
// would no longer be found. Links and user properties may occur many times, one property for each
// entry.
const char* const RecurrenceProperty = "X-ORV-RECURRENCE";
const char* const LinkProperty = "X-ORV-CONTACT-LINK";
const char* const UserProperty = "X-ORV-USERPROP";

// Name must be given in upper case, since only the name from the file is converted. A missing
// parameter and an empty one both give "".
std::string XParam(icalproperty* Property, const char* Name)
{
    for (icalparameter* P = icalproperty_get_first_parameter(Property, ICAL_X_PARAMETER); P;
         P = icalproperty_get_next_parameter(Property, ICAL_X_PARAMETER))
        if (const char* XName = icalparameter_get_xname(P); XName && UpperAscii(XName) == Name)
            return icalparameter_get_xvalue(P) ? icalparameter_get_xvalue(P) : "";
    return {};
}

void AddXParam(icalproperty* Property, const char* Name, const std::string& Value)
{
    icalparameter* Param = icalparameter_new_x(Value.c_str());
    icalparameter_set_xname(Param, Name);
    // From here the property owns the parameter and frees it along with itself.
    icalproperty_add_parameter(Property, Param);
}

// The name sits in a parameter, because all user properties share one property name. It is
// compared exactly, so "Cost" and "cost" are two different properties.
icalproperty* FindUserProperty(icalcomponent* Component, const WideString& Name)
{
    const std::string Wanted = Utf8(Name);
    for (icalproperty* P : PropertiesNamed(Component, UserProperty))
        if (XParam(P, "X-ORV-NAME") == Wanted)
            return P;
    return nullptr;
}

} // namespace

// Root owns the whole tree, and Item points into it. Freeing Root frees the item too, so Item must
// not be freed separately or used after that.
struct TCalendarItem::TImpl {
    icalcomponent* Root = nullptr;
    icalcomponent* Item = nullptr;
    ~TImpl()
    {
        if (Root)
            icalcomponent_free(Root);
    }
};

TCalendarItem::TCalendarItem() : FImpl(std::make_unique<TImpl>()) {}

// Defined here rather than in the header because the unique_ptr needs the complete TImpl to delete
// it.
TCalendarItem::~TCalendarItem() = default;

std::unique_ptr<TCalendarItem> TCalendarItem::Load(const TMapiFolder& Folder, const WideString& FileName)
{
    // The time is taken before the text is read. A write that falls in between then leaves an
    // older time with the newer text, not a newer time hiding older text.
    return Load(Folder, TMapiItemFile{FileName, ItemFileModified(Folder, FileName)});
}

std::unique_ptr<TCalendarItem> TCalendarItem::Load(const TMapiFolder& Folder, const TMapiItemFile& File)
{
    std::unique_ptr<TCalendarItem> Result(new TCalendarItem());
    const WideString& FileName = File.FileName;
    Result->FFolder = Folder;
    Result->FFileName = FileName;
    Result->FModified = File.Modified;
    const std::string Text = ReadItemFile(Folder, FileName);
    // The parser takes a C string and would stop at the first null character; the rest of the file
    // would be missing from the tree and lost at the next Save.
    if (Text.find('\0') != std::string::npos)
        throw ECalendarError(u"Damaged iCalendar file: " + FileName);
    icalcomponent* Root = icalparser_parse_string(Text.c_str());
    // Handed over before the checks, so that a throw below still frees the tree through Result.
    Result->FImpl->Root = Root;
    if (!Root || icalcomponent_isa(Root) != ICAL_VCALENDAR_COMPONENT)
        throw ECalendarError(u"Damaged iCalendar file: " + FileName);
    // A task is looked for first, so a file that holds both kinds is opened as a task. Only the
    // first component of its kind is used.
    icalcomponent* Item = icalcomponent_get_first_component(Root, ICAL_VTODO_COMPONENT);
    Result->FKind = mkTask;
    if (!Item) {
        Item = icalcomponent_get_first_component(Root, ICAL_VEVENT_COMPONENT);
        Result->FKind = mkAppointment;
    }
    // What libical could not read it marks; rewriting would lose it, so the file is left alone.
    if (!Item || icalcomponent_count_errors(Root) > 0)
        throw ECalendarError(u"Damaged iCalendar file: " + FileName);
    Result->FImpl->Item = Item;
    return Result;
}

std::unique_ptr<TCalendarItem> TCalendarItem::Create(const TMapiFolder& Folder, TMapiItemKind Kind)
{
    std::unique_ptr<TCalendarItem> Result(new TCalendarItem());
    Result->FFolder = Folder;
    Result->FFileName = NewItemFileName(Kind);
    Result->FKind = Kind;
    icalcomponent* Root = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    icalcomponent_add_property(Root, icalproperty_new_version("2.0"));
    icalcomponent_add_property(Root, icalproperty_new_prodid("-//Orv//OrvZel//EN"));
    icalcomponent* Item = icalcomponent_new(Kind == mkAppointment ? ICAL_VEVENT_COMPONENT : ICAL_VTODO_COMPONENT);
    // The UID is the file name without its last four characters: "ab12.ics" would give "ab12".
    const std::string Uid = Utf8(Result->FFileName.substr(0, Result->FFileName.size() - 4));
    icalcomponent_add_property(Item, icalproperty_new_uid(Uid.c_str()));
    // iCalendar requires DTSTAMP in UTC, unlike the floating times that SetDate writes.
    icalcomponent_add_property(Item, icalproperty_new_dtstamp(icaltime_current_time_with_zone(icaltimezone_get_utc_timezone())));
    icalcomponent_add_component(Root, Item);
    Result->FImpl->Root = Root;
    Result->FImpl->Item = Item;
    return Result;
}

// Tries the names one after another, with exact case. An absent property gives the field's
// default, while an unknown name raises an error, so a misspelt name can't pass for an empty
// field.
WideString TCalendarItem::Get(const WideString& Name) const
{
    icalcomponent* Item = FImpl->Item;
    const std::string Key = Utf8(Name);
    if (Key == "Subject")
        return Utf8ToUtf16(FirstText(Item, "SUMMARY"));
    if (Key == "Body")
        return Utf8ToUtf16(FirstText(Item, "DESCRIPTION"));
    if (Key == "Location")
        return Utf8ToUtf16(FirstText(Item, "LOCATION"));
    // A file may hold several CATEGORIES properties; "Work" and "Home" are joined to "Work, Home",
    // which Set splits again at the comma.
    if (Key == "Categories") {
        WideString Joined;
        for (icalproperty* P : PropertiesNamed(Item, "CATEGORIES"))
            Joined += (Joined.empty() ? u"" : u", ") + Utf8ToUtf16(TextOf(P));
        return Joined;
    }
    if (Key == "MessageClass") {
        const std::string Class = FirstText(Item, "X-ORV-MESSAGECLASS");
        return Utf8ToUtf16(!Class.empty() ? Class : FKind == mkAppointment ? "IPM.Appointment" : "IPM.Task");
    }
    if (Key == "Mileage" || Key == "BillingInformation" || Key == "Companies" || Key == "TotalWork" ||
        Key == "ActualWork")
        return Utf8ToUtf16(FirstText(Item, "X-ORV-" + UpperAscii(Key)));
    if (Key == "Importance") {
        // iCalendar priorities run from 1, the highest, to 9, with 0 for undefined. 1 to 4 become
        // importance 2, 5 and 0 become 1, and 6 to 9 become 0.
        const int Priority = IntOf(FirstText(Item, "PRIORITY"), 0);
        return Utf8ToUtf16(IntText(Priority == 0 || Priority == 5 ? 1 : Priority < 5 ? 2 : 0));
    }
    if (Key == "PercentComplete")
        return Utf8ToUtf16(IntText(IntOf(FirstText(Item, "PERCENT-COMPLETE"), 0)));
    if (Key == "Status") {
        // The standard property is asked first, so a task that another program marks COMPLETED
        // reads as 2 even if an X-ORV-STATUS of 3 is still in the file. The kept number counts
        // only as 3 or 4.
        const std::string Status = FirstText(Item, "STATUS");
        if (Status == "IN-PROCESS")
            return u"1";
        if (Status == "COMPLETED")
            return u"2";
        const int Kept = IntOf(FirstText(Item, "X-ORV-STATUS"), 0);
        return Utf8ToUtf16(IntText(Kept == 3 || Kept == 4 ? Kept : 0));
    }
    if (Key == "Sensitivity") {
        const std::string Class = FirstText(Item, "CLASS");
        if (Class == "CONFIDENTIAL")
            return u"3";
        // Sensitivities 1 and 2 are both PRIVATE in iCalendar; the extra property tells them
        // apart, and without it the answer is 2.
        if (Class == "PRIVATE")
            return FirstText(Item, "X-ORV-SENSITIVITY") == "1" ? u"1" : u"2";
        return u"0";
    }
    // The order matters: a transparent event is free whatever its STATUS says, and tentative goes
    // before the kept 3. An event with none of these marks counts as 2.
    if (Key == "BusyStatus") {
        if (FirstText(Item, "TRANSP") == "TRANSPARENT")
            return u"0";
        if (FirstText(Item, "STATUS") == "TENTATIVE")
            return u"1";
        return FirstText(Item, "X-ORV-BUSYSTATUS") == "3" ? u"3" : u"2";
    }
    if (Key == "AllDayEvent") {
        icalproperty* Start = icalcomponent_get_first_property(Item, ICAL_DTSTART_PROPERTY);
        return Start && icalproperty_get_dtstart(Start).is_date ? u"1" : u"0";
    }
    if (Key == "Duration") {
        // An explicit DURATION goes before the two end points. libical gives seconds, so 5400
        // becomes 90 minutes.
        if (icalproperty* Duration = icalcomponent_get_first_property(Item, ICAL_DURATION_PROPERTY))
            return Utf8ToUtf16(IntText(icaldurationtype_as_int(icalproperty_get_duration(Duration)) / 60));
        icalproperty* Start = icalcomponent_get_first_property(Item, ICAL_DTSTART_PROPERTY);
        icalproperty* End = icalcomponent_get_first_property(Item, ICAL_DTEND_PROPERTY);
        if (Start && End) {
            // Both ends are converted to local time first, so they may be written in different
            // zones. The difference is in days: 0.0625 * 1440 gives 90, rounded because the
            // subtraction is not exact.
            const double Days = ToDateTime(icalproperty_get_dtend(End), End, FImpl->Root) -
                                ToDateTime(icalproperty_get_dtstart(Start), Start, FImpl->Root);
            return Utf8ToUtf16(IntText(static_cast<int>(std::lround(Days * 1440))));
        }
        return u"0";
    }
    throw EMapiStoreError(u"Unknown calendar property: " + Name);
}

// Writes each field in the form Get reads back. Defaults are often stored by leaving the property
// out, and an unknown name raises the same error as in Get.
void TCalendarItem::Set(const WideString& Name, const WideString& Value)
{
    icalcomponent* Item = FImpl->Item;
    const std::string Key = Utf8(Name), Text = Utf8(Value);
    if (Key == "Subject")
        return PutText(Item, "SUMMARY", Text);
    if (Key == "Body")
        return PutText(Item, "DESCRIPTION", Text);
    if (Key == "Location")
        return PutText(Item, "LOCATION", Text);
    if (Key == "Categories") {
        RemoveAllNamed(Item, "CATEGORIES");
        std::size_t Start = 0;
        // The <= allows one more round after a comma at the very end. That round, like an empty
        // Value, yields an empty part, which is skipped below.
        while (Start <= Value.size()) {
            std::size_t Comma = Value.find(u',', Start);
            if (Comma == WideString::npos)
                Comma = Value.size();
            WideString Part = Value.substr(Start, Comma - Start);
            // For a part made only of blanks the search finds nothing, and min turns that into the
            // full length, so the part becomes empty. The next line then wraps npos + 1 to 0,
            // which is harmless on an empty text.
            Part.erase(0, std::min(Part.find_first_not_of(u' '), Part.size()));
            Part.erase(Part.find_last_not_of(u' ') + 1);
            if (!Part.empty())
                icalcomponent_add_property(Item, NewTextProperty("CATEGORIES", Utf8(Part)));
            Start = Comma + 1;
        }
        return;
    }
    if (Key == "MessageClass")
        return PutText(Item, "X-ORV-MESSAGECLASS", Text);
    // A "0" in the two work fields is stored as no property at all; in the other three, "0" is
    // kept as text.
    if (Key == "Mileage" || Key == "BillingInformation" || Key == "Companies" || Key == "TotalWork" ||
        Key == "ActualWork")
        return PutText(Item, "X-ORV-" + UpperAscii(Key), Text == "0" && Key.find("Work") != std::string::npos ? "" : Text);
    // The fields from here on are numbers or flags, and text that isn't a whole number counts as
    // 0.
    const int Number = IntOf(Text, 0);
    if (Key == "Importance") {
        RemoveAllNamed(Item, "PRIORITY");
        // Importance 1 is written as no PRIORITY, 2 as 1 and 0 as 9, which Get maps back to the
        // same three numbers.
        if (Number != 1)
            icalcomponent_add_property(Item, icalproperty_new_priority(Number >= 2 ? 1 : 9));
        return;
    }
    if (Key == "PercentComplete") {
        RemoveAllNamed(Item, "PERCENT-COMPLETE");
        // Zero is stored as an absent property, and values above 100 are cut to 100.
        if (Number > 0)
            icalcomponent_add_property(Item, icalproperty_new_percentcomplete(std::min(Number, 100)));
        return;
    }
    if (Key == "Status") {
        RemoveAllNamed(Item, "STATUS");
        // An old kept number has to go along with STATUS; otherwise a task set from 3 to 0 would
        // still read as 3.
        RemoveAllNamed(Item, "X-ORV-STATUS");
        icalcomponent_add_property(Item, icalproperty_new_status(Number == 1   ? ICAL_STATUS_INPROCESS
                                                                 : Number == 2 ? ICAL_STATUS_COMPLETED
                                                                               : ICAL_STATUS_NEEDSACTION));
        // iCalendar has no status for these two, so they are written as NEEDS-ACTION with the
        // number beside it. Other programs see a task not yet done, and Get finds the 3 or 4.
        if (Number == 3 || Number == 4)
            PutText(Item, "X-ORV-STATUS", Text);
        return;
    }
    if (Key == "Sensitivity") {
        RemoveAllNamed(Item, "CLASS");
        RemoveAllNamed(Item, "X-ORV-SENSITIVITY");
        if (Number != 0)
            icalcomponent_add_property(Item, icalproperty_new_class(Number == 3 ? ICAL_CLASS_CONFIDENTIAL
                                                                                : ICAL_CLASS_PRIVATE));
        // Marks a PRIVATE entry as 1; without the mark Get would answer 2.
        if (Number == 1)
            PutText(Item, "X-ORV-SENSITIVITY", "1");
        return;
    }
    if (Key == "BusyStatus") {
        RemoveAllNamed(Item, "TRANSP");
        RemoveAllNamed(Item, "X-ORV-BUSYSTATUS");
        // STATUS is removed only when it says TENTATIVE, the one value that stands for a busy
        // status here. Another value, such as CANCELLED, stays.
        if (FirstText(Item, "STATUS") == "TENTATIVE")
            RemoveAllNamed(Item, "STATUS");
        icalcomponent_add_property(Item, icalproperty_new_transp(Number == 0 ? ICAL_TRANSP_TRANSPARENT
                                                                             : ICAL_TRANSP_OPAQUE));
        if (Number == 1)
            icalcomponent_add_property(Item, icalproperty_new_status(ICAL_STATUS_TENTATIVE));
        if (Number == 3)
            PutText(Item, "X-ORV-BUSYSTATUS", "3");
        return;
    }
    if (Key == "AllDayEvent") {
        const TDateTime Start = GetDate(u"Start");
        icalproperty* Property = icalcomponent_get_first_property(Item, ICAL_DTSTART_PROPERTY);
        // This needs an existing DTSTART and does nothing without one, so the start has to be set
        // first. Setting Start afterwards writes a date with a time again and ends the all-day
        // state. Switching on drops the time of day: 45000.4 becomes 45000.
        if (Property)
            icalproperty_set_dtstart(Property, FromDateTime(Number ? std::floor(Start) : Start, Number != 0));
        return;
    }
    if (Key == "Duration") {
        RemoveAllNamed(Item, "DURATION");
        // iCalendar allows an event either an end or a duration, not both, so DTEND goes when the
        // length is set.
        RemoveAllNamed(Item, "DTEND");
        icalcomponent_add_property(Item, icalproperty_new_duration(icaldurationtype_from_int(Number * 60)));
        return;
    }
    throw EMapiStoreError(u"Unknown calendar property: " + Name);
}

// Every name but DueDate reads DTSTART, so StartDate and Start are two views of one property. Only
// Start keeps the time of day; the others are cut to the whole day after conversion to local time.
TDateTime TCalendarItem::GetDate(const WideString& Name) const
{
    const icalproperty_kind Kind = Name == u"DueDate" ? ICAL_DUE_PROPERTY : ICAL_DTSTART_PROPERTY;
    icalproperty* Property = icalcomponent_get_first_property(FImpl->Item, Kind);
    if (!Property)
        return 0;
    const icaltimetype Time = Kind == ICAL_DUE_PROPERTY ? icalproperty_get_due(Property) : icalproperty_get_dtstart(Property);
    const TDateTime Value = ToDateTime(Time, Property, FImpl->Root);
    return Name == u"Start" ? Value : std::floor(Value);
}

// The old property goes first in every case, so 0 simply clears the date. Start is written with
// its time, other names as a date alone.
void TCalendarItem::SetDate(const WideString& Name, TDateTime Value)
{
    const bool Due = Name == u"DueDate";
    RemoveAllNamed(FImpl->Item, Due ? "DUE" : "DTSTART");
    if (Value == 0)
        return;
    const bool IsDate = Name != u"Start";
    const icaltimetype Time = FromDateTime(IsDate ? std::floor(Value) : Value, IsDate);
    icalcomponent_add_property(FImpl->Item, Due ? icalproperty_new_due(Time) : icalproperty_new_dtstart(Time));
}

bool TCalendarItem::IsRecurring() const
{
    return !PropertiesNamed(FImpl->Item, "RRULE").empty();
}

TMapiRecurrence TCalendarItem::GetRecurrence() const
{
    const std::vector<icalproperty*> Rules = PropertiesNamed(FImpl->Item, "RRULE");
    if (Rules.empty())
        return {};
    const std::string Rule = UpperAscii(TextOf(Rules[0]));
    // Our own numbers stand while the rule is still the one written from them.
    const std::string Kept = FirstText(FImpl->Item, RecurrenceProperty);
    const std::size_t Bar = Kept.find('|');
    // The kept text looks like "1,2,42,0,0,0,0,1,0|FREQ=WEEKLY;...". If another program has
    // changed the RRULE, the part after the bar no longer matches and the pattern is worked out
    // from the rule instead.
    if (Bar != std::string::npos && Kept.substr(Bar + 1) == Rule) {
        int N[9] = {};
        if (std::sscanf(Kept.c_str(), "%d,%d,%d,%d,%d,%d,%d,%d,%d", &N[0], &N[1], &N[2], &N[3], &N[4], &N[5], &N[6],
                        &N[7], &N[8]) == 9)
            return {N[0], N[1], N[2], N[3], N[4], N[5], N[6] != 0, N[7] != 0, N[8]};
    }
    return RecurrenceFromRule(Rule);
}

// Stores the rule for other programs and the raw numbers for GetRecurrence. The numbers are needed
// because a rule can't say everything: Regenerate has no place in it, and a daily pattern limited
// to certain weekdays is written as a weekly one.
void TCalendarItem::SetRecurrence(const TMapiRecurrence& P)
{
    ClearRecurrence();
    const std::string Rule = RecurrenceRule(P);
    icalproperty* Property = icalproperty_new_from_string(("RRULE:" + Rule).c_str());
    if (!Property)
        throw ECalendarError(u"Unwritable recurrence: " + Utf8ToUtf16(Rule));
    icalcomponent_add_property(FImpl->Item, Property);
    // Read back from the property, not taken from Rule, because libical may spell or order the
    // parts its own way. GetRecurrence compares with this form.
    const std::string Written = UpperAscii(TextOf(Property));
    char Numbers[128];
    // Seven numbers of up to 11 characters, two flags and nine separators come to 88, so 128 is
    // enough.
    std::snprintf(Numbers, sizeof Numbers, "%d,%d,%d,%d,%d,%d,%d,%d,%d|", P.RecurrenceType, P.Interval,
                  P.DayOfWeekMask, P.Instance, P.DayOfMonth, P.MonthOfYear, P.Regenerate ? 1 : 0, P.NoEndDate ? 1 : 0,
                  P.Occurrences);
    PutText(FImpl->Item, RecurrenceProperty, Numbers + Written);
}

void TCalendarItem::ClearRecurrence()
{
    RemoveAllNamed(FImpl->Item, "RRULE");
    RemoveAllNamed(FImpl->Item, RecurrenceProperty);
}

std::vector<TMapiContactLink> TCalendarItem::GetLinks() const
{
    std::vector<TMapiContactLink> Links;
    // The property's value is the entry ID, and the contact's name travels as a parameter.
    for (icalproperty* P : PropertiesNamed(FImpl->Item, LinkProperty))
        Links.push_back({Utf8ToUtf16(TextOf(P)), Utf8ToUtf16(XParam(P, "X-ORV-NAME"))});
    return Links;
}

// Replaces the whole list: links not passed in are gone, and an empty list removes them all. Order
// and duplicates are kept as given.
void TCalendarItem::SetLinks(const std::vector<TMapiContactLink>& Links)
{
    RemoveAllNamed(FImpl->Item, LinkProperty);
    for (const TMapiContactLink& Link : Links) {
        icalproperty* Property = NewTextProperty(LinkProperty, Utf8(Link.EntryID));
        AddXParam(Property, "X-ORV-NAME", Utf8(Link.Name));
        icalcomponent_add_property(FImpl->Item, Property);
    }
}

// Gives "" for a missing property as well as for an empty one; HasUserProperty tells the two
// apart.
WideString TCalendarItem::GetUserProperty(const WideString& Name) const
{
    icalproperty* Property = FindUserProperty(FImpl->Item, Name);
    return Property ? Utf8ToUtf16(TextOf(Property)) : WideString();
}

bool TCalendarItem::HasUserProperty(const WideString& Name) const
{
    return FindUserProperty(FImpl->Item, Name) != nullptr;
}

void TCalendarItem::SetUserProperty(const WideString& Name, int Type, const WideString& Value)
{
    // Only the first property of that name is replaced, and the new one goes to the end of the
    // item.
    if (icalproperty* Old = FindUserProperty(FImpl->Item, Name)) {
        icalcomponent_remove_property(FImpl->Item, Old);
        icalproperty_free(Old);
    }
    icalproperty* Property = NewTextProperty(UserProperty, Utf8(Value));
    AddXParam(Property, "X-ORV-NAME", Utf8(Name));
    AddXParam(Property, "X-ORV-TYPE", IntText(Type));
    icalcomponent_add_property(FImpl->Item, Property);
}

// Writes the tree from its root, so components and properties that no field here covers are
// included.
std::string TCalendarItem::Text() const
{
    std::unique_ptr<char, TFree> Owned(icalcomponent_as_ical_string_r(FImpl->Root));
    return Owned ? std::string(Owned.get()) : std::string();
}

void TCalendarItem::Save()
{
    // The time from the write replaces the one from loading, so the item goes on from its own
    // saved state.
    FModified = WriteItemFile(FFolder, FFileName, Text());
}

std::string RecurrenceRule(const TMapiRecurrence& P)
{
    std::string Rule;
    const std::string Interval = P.Interval > 1 ? ";INTERVAL=" + IntText(P.Interval) : "";
    // BYSETPOS picks one day from the set that BYDAY names. Instance 5 means the last and becomes
    // -1; 0 is raised to 1.
    const std::string Position = ";BYSETPOS=" + IntText(P.Instance >= 5 ? -1 : std::max(1, P.Instance));
    switch (P.RecurrenceType) {
    case 0:
        // A daily pattern with some but not all weekdays becomes a weekly rule: mask 62 gives
        // "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR". Mask 0 or 127 means every day and stays daily.
        Rule = P.DayOfWeekMask > 0 && P.DayOfWeekMask < 127 ? "FREQ=WEEKLY;BYDAY=" + MaskDays(P.DayOfWeekMask)
                                                            : "FREQ=DAILY" + Interval;
        break;
    case 1:
        Rule = "FREQ=WEEKLY" + Interval + (P.DayOfWeekMask > 0 ? ";BYDAY=" + MaskDays(P.DayOfWeekMask) : "");
        break;
    case 2: Rule = "FREQ=MONTHLY" + Interval + ";BYMONTHDAY=" + IntText(std::max(1, P.DayOfMonth)); break;
    // With mask 62 and Instance 5 this gives "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1", the
    // last workday of the month. An empty mask counts as all seven days.
    case 3: Rule = "FREQ=MONTHLY" + Interval + ";BYDAY=" + MaskDays(P.DayOfWeekMask ? P.DayOfWeekMask : 127) + Position; break;
    case 5:
        Rule = "FREQ=YEARLY;BYMONTH=" + IntText(std::max(1, P.MonthOfYear)) + ";BYMONTHDAY=" +
               IntText(std::max(1, P.DayOfMonth));
        break;
    case 6:
        Rule = "FREQ=YEARLY;BYMONTH=" + IntText(std::max(1, P.MonthOfYear)) + ";BYDAY=" +
               MaskDays(P.DayOfWeekMask ? P.DayOfWeekMask : 127) + Position;
        break;
    default: throw ECalendarError(u"Unknown recurrence type " + Utf8ToUtf16(IntText(P.RecurrenceType)));
    }
    // COUNT is written only for a pattern that ends and has a positive number of occurrences;
    // otherwise the rule runs without end.
    if (!P.NoEndDate && P.Occurrences > 0)
        Rule += ";COUNT=" + IntText(P.Occurrences);
    return Rule;
}

TMapiRecurrence RecurrenceFromRule(std::string_view Rule)
{
    const std::map<std::string, std::string> Parts = RuleParts(Rule);
    auto Part = [&](const char* Name) {
        const auto Found = Parts.find(Name);
        return Found == Parts.end() ? std::string() : Found->second;
    };
    TMapiRecurrence P;
    // A missing, unreadable, zero or negative interval counts as 1.
    P.Interval = std::max(1, IntOf(Part("INTERVAL"), 1));
    const std::string Days = Part("BYDAY");
    std::size_t Start = 0;
    while (Start < Days.size()) {
        std::size_t End = Days.find(',', Start);
        if (End == std::string::npos)
            End = Days.size();
        std::string Day = Days.substr(Start, End - Start);
        // Other programs may put the position in front of the day: "2TU" gives Instance 2 and mask
        // 4, "-1FR" gives Instance 5 and mask 32. Without a prefix Letters is 0 and Instance stays
        // as it is.
        const std::size_t Letters = Day.find_first_not_of("+-0123456789");
        if (Letters != std::string::npos && Letters > 0) {
            const int N = IntOf(Day.substr(0, Letters), 0);
            P.Instance = N < 0 ? 5 : N;
            Day = Day.substr(Letters);
        }
        // A code that matches none of the seven adds no bit and raises no error.
        for (int I = 0; I < 7; ++I)
            if (Day == DayCodes[I])
                P.DayOfWeekMask |= 1 << I;
        Start = End + 1;
    }
    // Comes after the days, so BYSETPOS wins over a position written in front of a day.
    if (!Part("BYSETPOS").empty()) {
        const int N = IntOf(Part("BYSETPOS"), 1);
        P.Instance = N < 0 ? 5 : N;
    }
    P.DayOfMonth = IntOf(Part("BYMONTHDAY"), 0);
    P.MonthOfYear = IntOf(Part("BYMONTH"), 0);
    // The type can be chosen only now, since Instance separates "on the n-th weekday" (3 and 6)
    // from "on a day of the month" (2 and 5). A missing or other frequency, such as HOURLY, raises
    // the error.
    const std::string Frequency = Part("FREQ");
    if (Frequency == "DAILY")
        P.RecurrenceType = 0;
    else if (Frequency == "WEEKLY")
        P.RecurrenceType = 1;
    else if (Frequency == "MONTHLY")
        P.RecurrenceType = P.Instance > 0 ? 3 : 2;
    else if (Frequency == "YEARLY")
        P.RecurrenceType = P.Instance > 0 ? 6 : 5;
    else
        throw ECalendarError(u"Unreadable recurrence rule: " + Utf8ToUtf16(Rule));
    if (!Part("COUNT").empty()) {
        P.NoEndDate = false;
        P.Occurrences = IntOf(Part("COUNT"), 0);
    } else if (!Part("UNTIL").empty()) {
        // The pattern has no field for an end date, so such a rule shows as ending, with
        // Occurrences left at 0.
        P.NoEndDate = false;
    }
    return P;
}
