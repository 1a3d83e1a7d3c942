// The contacts window's "Tasks" and "History" pages: the task list and the
// history list of the shown contact ("Individual", the start) or of the
// whole group ("Group"), and the buttons "Schedule..." and "Log History...",
// which drop the window's task-type menus down below them.
#pragma once

class TOrvContactsForm;
class TOrvLabel;
class TTaskList;
class THistoryList;

struct TContactsDetailLists {
    TTaskList* Tasks = nullptr;
    THistoryList* History = nullptr;
    // Beside the history buttons: the contact's appeals since the last gift.
    TOrvLabel* AppealsLabel = nullptr;
};

// Puts the lists and their buttons on the window's pages; the lists are
// named "TaskListView" and "HistoryListView". The "Tasks" tab is highlighted
// while the task list holds a task.
TContactsDetailLists PlaceContactDetailLists(TOrvContactsForm* Form);
