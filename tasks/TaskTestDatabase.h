// Test support for the task and history windows: the main program's data
// module on a partner database with its seeded lists (task types,
// history results, phases), a few contacts in a current group, and tasks
// written straight into the file.
#pragma once

#include "FormTestSupport.h"
#include "GiftTestDatabase.h"
#include "OpenForms.h"
#include "OrvContactTable.h"
#include "OrvFilteredContactTable.h"
#include "OrvHistoryTable.h"
#include "OrvMiscUtils.h"
#include "OrvQVVerUtils.h"
#include "OrvTaskTable.h"
#include "QueuedCalls.h"
#include "TempRegistry.h"
#include "ZelData.h"

#include <functional>
#include <string>
#include <vector>

// Once a dialog of class TForm is open, lets Answer act on it as the user
// would; an answer that leaves it open fails and cancels it.
template <class TForm>
void WhenShown(std::function<void(TForm* Form)> Answer)
{
    QueueCall([Answer] {
        TForm* form = FindOpenForm<TForm>();
        ASSERT_NE(form, nullptr);
        Answer(form);
        if (form->ModalResult() == mrNone) {
            ADD_FAILURE() << "The dialog is still open.";
            form->SetModalResult(mrCancel);
        }
    });
}

inline void ScreenshotForm(TCustomForm* Form, const std::string& Name)
{
    TBitmap image;
    image.SetHandle(WidgetSet().GrabWindow(Form->Handle()));
    SaveTestArtifact(image, Name);
}

class TaskDatabaseTest : public GiftDatabaseTest {
    // The data module opens the database the settings name: settings of the
    // test's own, so tests running side by side never open each other's.
    TTempRegistry FRegistry;

protected:
    TaskDatabaseTest() : GiftDatabaseTest(true)
    {
        ExecuteRaw(u"INSERT INTO ZelPhase (ZelPhaseID, Description) VALUES (10, 'Never Contacted')");
        const struct {
            Integer ID;
            const char16_t* FileAs;
        } People[] = {{11, u"Miller, Ann"}, {12, u"Adams, Bob"}, {13, u"Young, Cy"}};
        for (const auto& person : People)
            AddContact(person.ID, u", FileAs, FirstName, LastName, ShortName, FullName, Phone",
                       u", '" + WideString(person.FileAs) + u"', 'P" + IntToStr(person.ID) + u"', 'L" +
                           IntToStr(person.ID) + u"', 'P" + IntToStr(person.ID) + u"', 'P" + IntToStr(person.ID) + u" L" + IntToStr(person.ID) + u"', '555-01" +
                           IntToStr(person.ID) + u"'");
        Connection().SetInt64Prop(skCountryUpdateVersion, static_cast<Int64>(GetFullVer(GetExeFileName())));
        FConnection->Close();
        ZelData = new TZelData(nullptr);
        ZelData->ZelConnection->SetMdbFileName(FFileName);
        ZelData->ZelConnection->Open();
    }
    ~TaskDatabaseTest() override
    {
        delete ZelData;
        ZelData = nullptr;
    }

    TOrvZelDatabase* Db() const { return ZelData->ZelConnection; }

    // A task of the type on the day ("m/d/yyyy"); Columns and Values (each
    // starting with ", ") add further columns.
    void AddTask(Integer ID, Integer ContactID, Integer TaskType, const WideString& Day,
                 const WideString& Columns = {}, const WideString& Values = {})
    {
        ExecuteRaw(u"INSERT INTO Task (TaskID, ContactID, TaskTypeID, WhenDate" + Columns + u") VALUES (" +
                   IntToStr(ID) + u", " + IntToStr(ContactID) + u", " + IntToStr(TaskType) + u", #" + Day + u"#" +
                   Values + u")");
    }
    // A recurring task: type, interval, day mask, regenerate, no end, occurrences.
    void AddRecurringTask(Integer ID, Integer ContactID, Integer TaskType, const WideString& Day,
                          Integer RecurrenceType, Integer Interval, Integer Mask, bool Regenerate, bool NoEnd,
                          Integer Occurrences)
    {
        AddTask(ID, ContactID, TaskType, Day,
                u", IsRecurring, RecurrenceType, [Interval], DayOfWeekMask, Regenerate, NoEndDate, Occurrences",
                u", -1, " + IntToStr(RecurrenceType) + u", " + IntToStr(Interval) + u", " + IntToStr(Mask) + u", " +
                    (Regenerate ? u"-1" : u"0") + u", " + (NoEnd ? u"-1" : u"0") + u", " + IntToStr(Occurrences));
    }

    // Integer column of a row read through a fresh query.
    Integer IntOf(const WideString& SQL)
    {
        Variant value;
        GetSqlResultDef(Db(), SQL, Variant(-999), value);
        return value.IsNull() ? -998 : value.AsInteger();
    }
    WideString TextOf(const WideString& SQL)
    {
        Variant value;
        GetSqlResultDef(Db(), SQL, Variant(WideString()), value);
        return VarToWideStr(value);
    }
};
