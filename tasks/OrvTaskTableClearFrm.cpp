/*
 * Turns tasks that are done into history rows, then deletes them or moves them to their next date.
 * ClearTaskIDs runs the flow: it counts the repeating tasks to pick the dialog mode, asks once
 * through GetTaskResult, applies the answer to each id with InternalClearCurrentTask and hands the
 * new history ids to the phase check. The helpers that take a task table work on its current row,
 * so a caller must select the row with ForceID first. LogAttemptForTask shares the history writer
 * but leaves the task in place.
 */
#include "OrvTaskTableClearFrm.h"

#include "CheckZelPhaseFrm.h"
#include "Clock.h"
#include "IntegerText.h"
#include "OrvContactTable.h"
#include "OrvHistoryEditForm.h"
#include "OrvHistoryTable.h"
#include "OrvMiscUtils.h"
#include "OrvSeededTables.h"
#include "OrvTaskTable.h"
#include "OrvSystem.h"
#include "SysUtils.h"
#include "ZelConnection.h"
#include "ZelDatabaseTables.h"

ORV_RESOURCESTRING(OrvTaskTableClearFrm, SSelectedTasks, "The %d selected tasks");
ORV_RESOURCESTRING(OrvTaskTableClearFrm, SScheduleRecurring, "Schedule new task for recurring items.");

namespace {

// The result preselected when the dialog opens.
constexpr Integer hrDone = 1;
constexpr Integer NotesSeparatorLength = 37;

} // namespace

TOrvTaskTableClearForm::TOrvTaskTableClearForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The static makes the registration run once, at the first construction, and before the form
    // is built from those classes.
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvCommonControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
}

const TClassInfo& TOrvTaskTableClearForm::StaticClassInfo()
{
    using F = TOrvTaskTableClearForm;
    // Built on the first call and shared by all instances. The names are plain strings that the
    // compiler does not compare with the members, so a renamed member needs its string checked by
    // hand.
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TOrvTaskTableClearForm", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"TypeLabel", &F::TypeLabel)
                                       .Field(u"TypeEdit", &F::TypeEdit)
                                       .Field(u"NameLabel", &F::NameLabel)
                                       .Field(u"NameEdit", &F::NameEdit)
                                       .Field(u"TaskLabel", &F::TaskLabel)
                                       .Field(u"TaskEdit", &F::TaskEdit)
                                       .Field(u"LogHistory", &F::LogHistory)
                                       .Field(u"ResultBox", &F::ResultBox)
                                       .Field(u"ScheduleNew", &F::ScheduleNew)
                                       .Field(u"NewTaskDate", &F::NewTaskDate)
                                       .Field(u"CancelBtn", &F::CancelBtn)
                                       .Field(u"OKBtn", &F::OKBtn)
                                       .Method(u"LogHistoryClick", &F::LogHistoryClick)
                                       .Method(u"ScheduleNewClick", &F::ScheduleNewClick)
                                       .Build();
    return Info;
}

void TOrvTaskTableClearForm::LogHistoryClick(TObject*)
{
    // Disabling the box keeps its selection: GetTaskResult still reads it, and
    // InternalClearCurrentTask uses it only when LogHistory is set.
    ResultBox->SetEnabled(LogHistory->Checked());
}

void TOrvTaskTableClearForm::ScheduleNewClick(TObject*)
{
    NewTaskDate->SetEnabled(ScheduleNew->Checked());
}

bool TaskIsRepeating(const TOrvCoreTaskTable* Tasks)
{
    // With an end, 2 occurrences left means one more after this clearing; with 1 left there is
    // nothing to move to, so the answer is false and the task is deleted.
    return Tasks->GetQIsRecurring() && (Tasks->GetQNoEndDate() || Tasks->GetQOccurrences() >= 2);
}

TOrvDate NextTaskDate(const TOrvCoreTaskTable* Tasks)
{
    const TRecurrencePattern pattern = Tasks->GetPattern();
    // A regenerating task is due again a set time after it was done, which
    // is today however late that is.
    const TOrvDate from = pattern.Regenerate ? GetOrvDate(Date()) : Tasks->GetQWhenDate();
    return GetNextOccurrence(from, pattern);
}

WideString MakeHistoryNotesForTask(const TOrvCoreTaskTable* Tasks)
{
    WideString notes;
    // Puts the line break before every line but the first, so the text neither starts nor ends
    // with an empty line.
    const auto addLine = [&notes](const WideString& Line) {
        if (!notes.empty())
            notes += u"\r\n";
        notes += Line;
    };
    // Appointments and tasks record different values; the mileage, billing and company lines
    // further down apply to both. Empty texts and zero amounts of work leave no line.
    if (Tasks->GetQTaskTypeID() == ApptTaskType) {
        if (!Tasks->GetQLocation().empty())
            addLine(u"Location=" + Tasks->GetQLocation());
        if (Tasks->GetQAllDayEvent())
            addLine(u"AllDayEvent=TRUE");
    } else {
        if (Tasks->GetQTotalWork() != 0)
            addLine(u"TotalWork=" + IntToStr(Tasks->GetQTotalWork()));
        if (Tasks->GetQActualWork() != 0)
            addLine(u"ActualWork=" + IntToStr(Tasks->GetQActualWork()));
    }
    if (!Tasks->GetQMileage().empty())
        addLine(u"Mileage=" + Tasks->GetQMileage());
    if (!Tasks->GetQBillingInfo().empty())
        addLine(u"BillingInfo=" + Tasks->GetQBillingInfo());
    if (!Tasks->GetQCompanies().empty())
        addLine(u"Companies=" + Tasks->GetQCompanies());
    const WideString taskNotes = Tasks->GetQNotes();
    if (!taskNotes.empty()) {
        // The separator is written only when value lines stand above it. A mileage of 12 with the
        // note "Called" gives "Mileage=12", a row of 37 equals signs and "Called"; the note alone
        // is stored unchanged.
        if (!notes.empty())
            notes += u"\r\n" + WideString(NotesSeparatorLength, u'=') + u"\r\n";
        notes += taskNotes;
    }
    return notes;
}

bool GetTaskResult(const WideString& Name, const WideString& Desc, const WideString& TaskTypeText,
                   TTaskResultAnswer& Answer, TOrvDate ProposedDate, TOrvHistoryResultTable* HistoryResults,
                   TTaskResultMode Mode)
{
    // ClearTaskIDs passes the result of a dynamic_cast, which is null when the table is of another
    // class, so this check is where that surfaces.
    if (HistoryResults == nullptr)
        throw EOrvInternalError(u"Internal Error: No HistoryResultTable assigned.");
    TOrvTaskTableClearForm form(nullptr);
    form.NameEdit->SetText(Name);
    form.TaskEdit->SetText(Desc);
    form.TypeEdit->SetText(TaskTypeText);
    HistoryResults->GetDescStrings(form.ResultBox->Items(), true);
    // Set after the list is filled, so that the entry to select exists.
    SetIntBox(form.ResultBox, hrDone);
    switch (Mode) {
    case trmNoSchedule:
        // The hidden box is still read below, but its value has no effect: this mode means no task
        // repeats, and InternalClearCurrentTask then deletes whatever ScheduleNew says.
        form.ScheduleNew->SetVisible(false);
        form.NewTaskDate->SetVisible(false);
        break;
    case trmOneRepeating:
        form.NewTaskDate->SetDate(ProposedDate);
        break;
    case trmSeveral:
        // One date cannot suit several tasks, so the picker goes and only the yes or no remains.
        form.NewTaskDate->SetVisible(false);
        form.ScheduleNew->SetCaption(WideLoadResString(&SScheduleRecurring));
        break;
    }
    const bool ok = form.ShowModal() == mrOk;
    Answer.LogHistory = form.LogHistory->Checked();
    Answer.ScheduleNew = form.ScheduleNew->Checked();
    Answer.HistoryResultID = GetIntBox(form.ResultBox);
    // Outside the single-task mode the date stays 0, which makes InternalClearCurrentTask work out
    // each task's own next date.
    Answer.NewTaskDate = Mode == trmOneRepeating ? GetOrvDate(form.NewTaskDate->Date()) : 0;
    return ok;
}

void CreateHistoryIDForTask(TOrvHistoryTable* History, TOrvCoreTaskTable* Tasks, Integer HistoryResultID,
                            Integer& NewHistoryID, TDateTime DateTime)
{
    TDateTime when = DateTime;
    // Date and time add up because a time is a fraction of a day: a date plus 0.5 is noon on that
    // date.
    if (when == 0)
        when = Tasks->GetQTaskTypeID() == ApptTaskType ? Tasks->GetQWhenDate() + Tasks->GetQWhenTime() : Now();
    History->Append();
    History->SetQContactID(Tasks->GetQContactID());
    History->SetQTaskTypeID(Tasks->GetQTaskTypeID());
    History->SetQAppealID(Tasks->GetQAppealID());
    History->SetQTaskDesc(Tasks->GetQTaskDesc());
    History->SetQHistoryResultID(HistoryResultID);
    History->SetQWhenArchived(when);
    // The values are copied as text because the task row may be deleted or reused straight after
    // this.
    History->SetQNotes(MakeHistoryNotesForTask(Tasks));
    History->SafePost();
    // Read only after the post, when the new row has been stored.
    NewHistoryID = History->GetQID();
}

void InternalClearCurrentTask(TOrvCoreTaskTable* Tasks, TOrvHistoryTable* History, const TTaskResultAnswer& Answer,
                              Integer& NewHistoryID, TDateTime DateTime)
{
    NewHistoryID = -1;
    // Has to come before the delete or edit below, since the history row is filled from the task's
    // current values.
    if (Answer.LogHistory)
        CreateHistoryIDForTask(History, Tasks, Answer.HistoryResultID, NewHistoryID, DateTime);
    // The user's wish to reschedule counts only for a task that still has an occurrence to go to,
    // so with several tasks some may move while others are deleted.
    if (!Answer.ScheduleNew || !TaskIsRepeating(Tasks)) {
        Tasks->Delete();
        return;
    }
    // A date picked in the dialog wins over the computed one. The computation reads the task's
    // stored date, so it runs before that date is overwritten.
    const TOrvDate next = Answer.NewTaskDate != 0 ? Answer.NewTaskDate : NextTaskDate(Tasks);
    Tasks->Edit();
    // The same row serves the next occurrence, so the progress of the finished one must be reset
    // or it would carry over.
    Tasks->SetQPercentComplete(0);
    Tasks->SetQStatus(0);
    Tasks->SetQWhenDate(next);
    // A task with 3 occurrences goes to 2, then to 1, and the third clearing deletes it. Without
    // an end there is no count to lower.
    if (!Tasks->GetQNoEndDate())
        Tasks->SetQOccurrences(Tasks->GetQOccurrences() - 1);
    Tasks->SafePost();
}

void ClearTaskIDs(TOrvZelDatabase* Database, const std::vector<WideString>& TaskIDs)
{
    auto* contacts = DatabaseTable<TOrvContactTable>(Database, TOrvZelDatabase::tsContact, u"Contact");
    auto* tasks = DatabaseTable<TOrvCoreTaskTable>(Database, TOrvZelDatabase::tsTask, u"Task");
    auto* history = DatabaseTable<TOrvHistoryTable>(Database, TOrvZelDatabase::tsHistory, u"History");
    auto* taskTypes = DatabaseTable<TOrvTaskTypeTable>(Database, TOrvZelDatabase::tsTaskType, u"TaskType");
    auto* results = dynamic_cast<TOrvHistoryResultTable*>(Database->Table(TOrvZelDatabase::tsHistoryResult));
    if (TaskIDs.empty())
        return;

    int repeating = 0;
    // This pass only counts and changes nothing, because the dialog mode must be known before the
    // user is asked.
    for (const WideString& id : TaskIDs) {
        tasks->ForceID(StrToInt(id));
        if (TaskIsRepeating(tasks))
            ++repeating;
    }
    WideString name, desc, typeText;
    TOrvDate proposed = 0;
    TTaskResultMode mode = trmNoSchedule;
    if (TaskIDs.size() == 1) {
        tasks->ForceID(StrToInt(TaskIDs.front()));
        name = contacts->FullNameForID(tasks->GetQContactID());
        desc = tasks->GetQTaskDesc();
        typeText = taskTypes->DescFromID(tasks->GetQTaskTypeID());
        if (repeating > 0) {
            proposed = NextTaskDate(tasks);
            mode = trmOneRepeating;
        }
    } else {
        // Description and type stay empty here, as no single value describes several tasks.
        name = WideFormat(WideLoadResString(&SSelectedTasks), {static_cast<int>(TaskIDs.size())});
        mode = repeating > 0 ? trmSeveral : trmNoSchedule;
    }
    TTaskResultAnswer answer;
    if (!GetTaskResult(name, desc, typeText, answer, proposed, results, mode))
        return;

    // One slot per task, at the same index as its id; a slot still at -1 means no history was
    // written for that task.
    std::vector<Integer> historyIDs(TaskIDs.size(), -1);
    contacts->LockUpdate();
    tasks->LockUpdate();
    history->LockUpdate();
    try {
        // Walks from last to first. The index is unsigned, so it is tested before it is lowered: 3
        // ids give 2, 1, 0 and then stop.
        for (std::size_t i = TaskIDs.size(); i-- > 0;) {
            tasks->ForceID(StrToInt(TaskIDs[i]));
            // The final 0 leaves the time to the history writer: an appointment gets its own date
            // and time, another task the current moment.
            InternalClearCurrentTask(tasks, history, answer, historyIDs[i], 0);
        }
    } catch (...) {
        // The rethrow skips the unlocking below, so the channels must be released here as well.
        history->UnlockUpdate();
        tasks->UnlockUpdate();
        contacts->UnlockUpdate();
        throw;
    }
    history->UnlockUpdate();
    tasks->UnlockUpdate();
    contacts->UnlockUpdate();
    // Runs after the channels are unlocked, and gets the whole list, including any -1 entries.
    CheckPhaseAfterLogHistory(contacts, history, historyIDs, answer.HistoryResultID);
}

void LogAttemptForTask(TOrvZelDatabase* Database, Integer TaskID)
{
    auto* tasks = DatabaseTable<TOrvCoreTaskTable>(Database, TOrvZelDatabase::tsTask, u"Task");
    auto* history = DatabaseTable<TOrvHistoryTable>(Database, TOrvZelDatabase::tsHistory, u"History");
    tasks->ForceID(TaskID);
    Integer historyID = -1;
    // Passing Now() rather than 0 dates the attempt at this moment even for an appointment, which
    // would otherwise take its planned time. The row is posted first because the editor opens it
    // by id.
    CreateHistoryIDForTask(history, tasks, hrAttempted, historyID, Now());
    if (PromptEditHistoryItem(Database, historyID))
        return;
    // Delete removes the current row, and the editor may have moved the table, so the new entry is
    // selected again first.
    history->ForceID(historyID);
    history->Delete();
}
