/*
 * Round-trip checks for tasks and appointments kept as iCalendar text. The tests fill an item in
 * memory, save it to a temporary folder, load it again by folder and file name and compare, so a
 * value counts as kept only once it has been through the file. Recurrence patterns are also
 * compared with rules written as text, and the last test starts from a file in another program's
 * style and from damaged ones.
 */
#include "CalendarItem.h"

#include "DateUtils.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

namespace {

// The directory is the temporary folder itself; the display path names no real subfolder, so none
// has to be created.
TMapiFolder TasksFolderIn(const TTempFolder& Temp)
{
    return {u"Personal Folders/Tasks", Temp.WidePath()};
}

} // namespace

TEST(CalendarItem, ATaskComesBackFieldForField)
{
    TTempFolder Temp;
    auto Task = TCalendarItem::Create(TasksFolderIn(Temp), mkTask);
    // Commas, semicolons, line breaks and backslashes have a meaning of their own in iCalendar
    // text, so these values come back intact only if they are escaped on writing and unescaped on
    // reading.
    const std::vector<std::pair<const char16_t*, const char16_t*>> Fields = {
        {u"Subject", u"Call Ann, then; write\nback"}, {u"Body", u"notes \\ here"}, {u"Categories", u"Calls, Family"},
        {u"Mileage", u"12 km"}, {u"BillingInformation", u"acct 7"}, {u"Companies", u"Acme; Co,\nLtd"},
        {u"Status", u"3"}, {u"Importance", u"2"}, {u"PercentComplete", u"40"}, {u"Sensitivity", u"1"},
        {u"TotalWork", u"90"}, {u"ActualWork", u"30"}};
    for (const auto& [Name, Value] : Fields)
        Task->Set(Name, Value);
    Task->SetDate(u"DueDate", EncodeDate(2024, 6, 3));
    Task->SetDate(u"StartDate", EncodeDate(2024, 6, 1));
    Task->SetLinks({{u"616E6E2E766366", u"Ann Smith"}});
    Task->SetUserProperty(u"OrvZel.3.LastSyncLocal", olUserText, u"3924930601250");
    Task->Save();

    const auto Back = TCalendarItem::Load(Task->Folder(), Task->FileName());
    EXPECT_EQ(Back->Kind(), mkTask);
    for (const auto& [Name, Value] : Fields)
        EXPECT_EQ(Back->Get(Name), Value) << Utf16ToUtf8(Name);
    EXPECT_EQ(Back->Get(u"MessageClass"), u"IPM.Task");
    EXPECT_EQ(Back->GetDate(u"DueDate"), EncodeDate(2024, 6, 3));
    EXPECT_EQ(Back->GetDate(u"StartDate"), EncodeDate(2024, 6, 1));
    // Stops the test on a wrong count, since the next lines index element 0.
    ASSERT_EQ(Back->GetLinks().size(), 1u);
    EXPECT_EQ(Back->GetLinks()[0].Name, u"Ann Smith");
    EXPECT_EQ(Back->GetLinks()[0].EntryID, u"616E6E2E766366");
    EXPECT_EQ(Back->GetUserProperty(u"OrvZel.3.LastSyncLocal"), u"3924930601250");
    EXPECT_FALSE(Back->IsRecurring());
}

TEST(CalendarItem, AnAppointmentKeepsItsTimeLengthAndBusyState)
{
    TTempFolder Temp;
    auto Appointment = TCalendarItem::Create(TasksFolderIn(Temp), mkAppointment);
    // A TDateTime counts days, so 14:30 adds 14.5 / 24, about 0.604.
    const TDateTime Start = EncodeDate(2024, 6, 3) + EncodeTime(14, 30, 0, 0);
    Appointment->SetDate(u"Start", Start);
    Appointment->Set(u"Duration", u"45");
    Appointment->Set(u"Location", u"Cafe");
    // One item is saved four times under one file name, so each pass also shows that the earlier
    // busy state was replaced.
    for (const char16_t* Busy : {u"0", u"1", u"2", u"3"}) {
        Appointment->Set(u"BusyStatus", Busy);
        Appointment->Save();
        const auto Back = TCalendarItem::Load(Appointment->Folder(), Appointment->FileName());
        EXPECT_EQ(Back->Get(u"BusyStatus"), Busy);
        // A billionth of a day is under 0.1 ms: room for rounding the day fraction, but not for a
        // lost second.
        EXPECT_NEAR(Back->GetDate(u"Start"), Start, 1e-9);
        EXPECT_EQ(Back->Get(u"Duration"), u"45");
        EXPECT_EQ(Back->Get(u"AllDayEvent"), u"0");
        EXPECT_EQ(Back->Get(u"MessageClass"), u"IPM.Appointment");
    }
    // Turning the flag on takes the time off the start, 14:30 becoming midnight of the same day,
    // in memory and without a save.
    Appointment->Set(u"AllDayEvent", u"1");
    EXPECT_EQ(Appointment->Get(u"AllDayEvent"), u"1");
    EXPECT_EQ(Appointment->GetDate(u"Start"), EncodeDate(2024, 6, 3));
}

TEST(CalendarItem, RecurrencesTravelExactlyAndReadOtherProgramsRules)
{
    TTempFolder Temp;
    auto Task = TCalendarItem::Create(TasksFolderIn(Temp), mkTask);
    // The third number adds up weekdays, from 2 for Monday to 32 for Friday: 34 is Monday and
    // Friday, 62 = 2+4+8+16+32 is Monday to Friday. The task is reused, so anything left over from
    // the previous pattern would break the comparison.
    for (const TMapiRecurrence& Pattern : std::vector<TMapiRecurrence>{
             {0, 3, 0, 0, 0, 0, false, true, 0}, {0, 1, 62, 0, 0, 0, false, true, 0},
             {1, 2, 34, 0, 0, 0, false, false, 10}, {2, 1, 0, 0, 15, 0, false, true, 0},
             {3, 1, 2, 5, 0, 0, false, true, 0}, {5, 12, 0, 0, 29, 2, false, true, 0},
             {6, 12, 16, 4, 0, 11, false, true, 0}, {1, 2, 0, 0, 0, 0, true, true, 0}}) {
        Task->SetRecurrence(Pattern);
        Task->Save();
        const auto Back = TCalendarItem::Load(Task->Folder(), Task->FileName());
        EXPECT_TRUE(Back->IsRecurring());
        EXPECT_EQ(Back->GetRecurrence(), Pattern) << RecurrenceRule(Pattern);
    }
    // Week 5 stands for the last one, so -1FR becomes 32 and 5. COUNT=4 fills the last number;
    // UNTIL leaves it 0 yet still clears the flag that open-ended rules have set.
    for (const auto& [Rule, Expected] : std::vector<std::pair<const char*, TMapiRecurrence>>{
             {"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,FR;COUNT=4", {1, 2, 34, 0, 0, 0, false, false, 4}},
             {"FREQ=MONTHLY;BYDAY=-1FR", {3, 1, 32, 5, 0, 0, false, true, 0}},
             {"FREQ=YEARLY;BYMONTH=7;BYMONTHDAY=4;UNTIL=20300101", {5, 1, 0, 0, 4, 7, false, false, 0}}})
        EXPECT_EQ(RecurrenceFromRule(Rule), Expected) << Rule;
    EXPECT_THROW(RecurrenceFromRule("FREQ=HOURLY"), ECalendarError);
    Task->ClearRecurrence();
    EXPECT_FALSE(Task->IsRecurring());
}

TEST(CalendarItem, RewritingKeepsWhatItDoesNotKnowAndRefusesDamage)
{
    TTempFolder Temp;
    const TMapiFolder Folder = TasksFolderIn(Temp);
    WriteItemFile(Folder, u"other.ics",
                  "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VTODO\r\nUID:x1\r\n"
                  "SUMMARY:Theirs\r\nX-OTHER-APP;X-P=1:kept\\, as is\r\nATTENDEE;CN=Ann:mailto:a@b\r\n"
                  "DUE;TZID=Europe/Berlin:20240603T120000\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    auto Item = TCalendarItem::Load(Folder, u"other.ics");
    // Noon in Berlin is cut to its date: the due date comes back without a time of day.
    EXPECT_EQ(Item->GetDate(u"DueDate"), EncodeDate(2024, 6, 3));
    Item->Set(u"Subject", u"Ours");
    Item->Save();
    const std::string Text = ReadItemFile(Folder, u"other.ics");
    // libical hands an unknown property's value back unescaped.
    EXPECT_NE(Text.find("X-OTHER-APP;X-P=1:kept, as is"), std::string::npos) << Text;
    EXPECT_NE(Text.find("ATTENDEE;CN=Ann:mailto:a@b"), std::string::npos) << Text;
    EXPECT_NE(Text.find("SUMMARY:Ours"), std::string::npos) << Text;

    // In turn: nothing, another format, a calendar with no item in it, and a task whose due date
    // cannot be read. Load itself has to refuse them, before a caller holds a half-read item.
    for (const char* Damaged : {"", "BEGIN:VCARD\r\nEND:VCARD\r\n", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n",
                                "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nDUE:notadate\r\nEND:VTODO\r\nEND:VCALENDAR\r\n"}) {
        WriteItemFile(Folder, u"bad.ics", Damaged);
        EXPECT_THROW(TCalendarItem::Load(Folder, u"bad.ics"), ECalendarError) << Damaged;
    }
}
