// Clearing tasks: the user says once, for all the tasks chosen, whether to
// log history and with which result, and whether recurring tasks move to
// their next occurrence; then every task writes a history entry carrying its
// values and is deleted or moved on, and the phase check may follow.
//
// Invariants:
//  - The contact, task and history channels are unlocked in reverse order
//    whatever happens during the walk, so every view reloads once.
//  - A recurring task with an end loses one occurrence per clearing and is
//    deleted at its last one.
#pragma once

#include "OrvCommonControls.h"
#include "OrvQVUtils.h"
#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

#include <vector>

class TOrvCoreTaskTable;
class TOrvHistoryResultTable;
class TOrvHistoryTable;
class TOrvZelDatabase;

// One answer of the clear dialog, applied to every task.
struct TTaskResultAnswer {
    bool LogHistory = false;
    Integer HistoryResultID = 0;
    bool ScheduleNew = false;
    // 0: none chosen.
    TOrvDate NewTaskDate = 0;
};

// Dialog modes: no scheduling offered; one repeating task with a proposed
// date; several tasks of which at least one repeats.
enum TTaskResultMode { trmNoSchedule = 0, trmOneRepeating = 1, trmSeveral = 2 };

class TOrvTaskTableClearForm : public TOrvVynForm {
public:
    explicit TOrvTaskTableClearForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    void LogHistoryClick(TObject* Sender);
    void ScheduleNewClick(TObject* Sender);

    TOrvLabel* TypeLabel = nullptr;
    TOrvEdit* TypeEdit = nullptr;
    TOrvLabel* NameLabel = nullptr;
    TOrvEdit* NameEdit = nullptr;
    TOrvLabel* TaskLabel = nullptr;
    TOrvEdit* TaskEdit = nullptr;
    TOrvCheckBox* LogHistory = nullptr;
    TOrvComboBox* ResultBox = nullptr;
    TOrvCheckBox* ScheduleNew = nullptr;
    TOrvDateTimePicker* NewTaskDate = nullptr;
    TOrvButton* CancelBtn = nullptr;
    TOrvButton* OKBtn = nullptr;
};

// Whether clearing the current task can move it to a next occurrence: it
// recurs without end or with at least 2 occurrences left.
bool TaskIsRepeating(const TOrvCoreTaskTable* Tasks);
// The date the current recurring task moves to: the next occurrence after
// its date, or for a regenerating pattern after today, the day it is done.
TOrvDate NextTaskDate(const TOrvCoreTaskTable* Tasks);

// The history notes of the current task: its name=value lines and its own
// notes after a separator.
WideString MakeHistoryNotesForTask(const TOrvCoreTaskTable* Tasks);

// Shows the dialog; true on OK. Answer is read whatever closed it.
bool GetTaskResult(const WideString& Name, const WideString& Desc, const WideString& TaskTypeText,
                   TTaskResultAnswer& Answer, TOrvDate ProposedDate, TOrvHistoryResultTable* HistoryResults,
                   TTaskResultMode Mode);

// Appends and posts the history row of the current task; WhenArchived is
// DateTime unless 0, else an appointment's own date and time, else now.
void CreateHistoryIDForTask(TOrvHistoryTable* History, TOrvCoreTaskTable* Tasks, Integer HistoryResultID,
                            Integer& NewHistoryID, TDateTime DateTime);

// Clears the current task by Answer; NewHistoryID is -1 when no history was
// written.
void InternalClearCurrentTask(TOrvCoreTaskTable* Tasks, TOrvHistoryTable* History, const TTaskResultAnswer& Answer,
                              Integer& NewHistoryID, TDateTime DateTime);

// The whole clearing of the tasks whose ids (decimal texts) are given.
void ClearTaskIDs(TOrvZelDatabase* Database, const std::vector<WideString>& TaskIDs);

// Logs an attempt at the task without clearing it: a history entry with the
// result "Attempted" made now, opened in the history editor; a cancelled
// editor takes the entry back.
void LogAttemptForTask(TOrvZelDatabase* Database, Integer TaskID);
