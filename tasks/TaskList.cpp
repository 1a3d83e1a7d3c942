/*
 * Loads open tasks, filters and sorts them in memory and serves them to a virtual list view. A
 * reload reads the first days into FRows at once and leaves the rest to a timer; each new view
 * then picks and orders pointers to those rows in FListed. Texts, check boxes and drawing go by
 * row number through FListed, so the window's item count must follow its size. FListed points into
 * FRows and has to be emptied before the rows are. Ticking a box queues the clearing of the task,
 * while the other commands work on the selected or the listed rows.
 */
#include "TaskList.h"

#include "DateTimeText.h"
#include "IntegerText.h"
#include "Messages.h"
#include "OrvFilteredContactTable.h"
#include "OrvLinkedTable.h"
#include "OrvMenus.h"
#include "OrvSeededTables.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "OrvTaskEditForm.h"
#include "OrvTaskTable.h"
#include "OrvTaskTableClearFrm.h"
#include "WidgetSet.h"
#include "ZelConnection.h"
#include "ZelDatabaseTables.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace {

ORV_RESOURCESTRING(TaskList, SNameColumn, "Name");
ORV_RESOURCESTRING(TaskList, SDateColumn, "Date");
ORV_RESOURCESTRING(TaskList, STimeColumn, "Time");
ORV_RESOURCESTRING(TaskList, SRecursColumn, "Recurs");
ORV_RESOURCESTRING(TaskList, STypeColumn, "Type");
ORV_RESOURCESTRING(TaskList, SAppealColumn, "Appeal");
ORV_RESOURCESTRING(TaskList, SDescriptionColumn, "Description");
ORV_RESOURCESTRING(TaskList, SLogAttempt, "Log Attempt...");
ORV_RESOURCESTRING(TaskList, SOnlySpecific, "This only applies for specific contacts.");
ORV_RESOURCESTRING(TaskList, SNoTaskType, "No TaskType Table assigned.");
ORV_RESOURCESTRING(TaskList, SNoContactTable, "No ContactTable assigned.");
ORV_RESOURCESTRING(TaskList, SNoTaskTable, "No TaskTable assigned.");
ORV_RESOURCESTRING(TaskList, STaskTableNotAssigned, "TaskTable not assigned.");
ORV_RESOURCESTRING(TaskList, STasksGroup, "Tasks: ");
ORV_RESOURCESTRING(TaskList, SSelectedTasks, "Selected Tasks");

// One width per column, in the order in which the constructor adds the columns.
constexpr int MaxWidths[] = {200, 75, 75, 75, 100, 100, 500};
// Read before the window first shows the list: more than a screen holds.
constexpr int FirstScreenRows = 200;
// The pause in which the first screen is drawn before the rest is read.
constexpr Cardinal RestAfterMs = 50;

} // namespace

TTaskList::TTaskList(TComponent* AOwner) : TContactDetailListWithTaskType(AOwner)
{
    // With owner data the window stores no texts and asks OwnerDataFetch for them.
    SetOwnerData(true);
    SetCheckboxes(true);
    SetMultiSelect(true);
    // OwnerDataFetch fills the texts by position, so a column moved here has to move there and in
    // MaxWidths too.
    for (const TResStringRec* caption : {&SNameColumn, &SDateColumn, &STimeColumn, &SRecursColumn, &STypeColumn,
                                         &SAppealColumn, &SDescriptionColumn})
        Columns()->Add()->SetCaption(WideLoadResString(caption));
    FLogAttemptItem = AddMenuEntry(WideLoadResString(&SLogAttempt), [this](TObject* S) { LogAttemptClick(S); });
}

TTaskList::~TTaskList()
{
    // The queued call and the timer both hold this object's address and must not run once it is
    // gone.
    CancelQueuedCall(FClearCall);
    StopLoading();
}

const TClassInfo& TTaskList::StaticClassInfo()
{
    using T = TTaskList;
    static const TClassInfo Info =
        TClassInfoBuilder<T>(u"TTaskList", &TContactDetailListWithTaskType::StaticClassInfo())
            .Property(u"TaskFilter", TypeInfoWideString(), &T::TaskFilter, &T::SetTaskFilter)
            .Property(u"TaskTable", ClassTypeInfo<TOrvTaskTable>(), &T::TaskTable, &T::SetTaskTable)
            .Event(u"AfterLookupContacts", &T::AfterLookupContacts)
            .Build();
    return Info;
}

void TTaskList::SetTaskFilter(const WideString& Value)
{
    if (Value == FTaskFilter)
        return;
    // InView applies the filter to rows already in memory, so a change needs a new view but no new
    // query.
    FTaskFilter = Value;
    UpdateView();
}

TOrvTaskTable* TTaskList::TaskTable() const
{
    // The cast is not checked at run time; it holds as long as the detail table is a
    // TOrvTaskTable, which is all that SetTaskTable accepts.
    return static_cast<TOrvTaskTable*>(DetailTable());
}

void TTaskList::SetTaskTable(TOrvTaskTable* Value)
{
    SetDetailTable(Value);
}

// Walks the window's selection: each search starts after the row found last, -1 starts before the
// first row, and a negative answer ends it. Rows past the end of FListed are left out, because the
// window's count can lag behind the list. Without a window there is no selection, and none is
// created just to ask.
std::vector<int> TTaskList::SelectedRows()
{
    std::vector<int> rows;
    if (!HandleAllocated())
        return rows;
    for (LRESULT row = SendMessageW(Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
         row >= 0 && row < ListedCount();
         row = SendMessageW(Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED))
        rows.push_back(static_cast<int>(row));
    return rows;
}

// ---- loading and showing ----

void TTaskList::UpdateObjectList_Internal()
{
    // The old timer and reader go first, so that a waiting LoadAll cannot add to the new rows.
    // FListed and the window's count follow before FRows is cleared, since both lead to rows that
    // are about to vanish.
    StopLoading();
    FListed.clear();
    Items()->SetCount(0);
    FRows.Clear();
    FComplete = 0;
    if (!ContactTableOpen())
        return;
    // Only the group narrows the query. For the current contact all contacts' tasks are read and
    // InView picks the right ones.
    const WideString condition = ListMode() == tmGroup ? ContactTable()->GroupSQL() : WideString();
    FReader = std::make_unique<TTaskRowReader>(ContactTable()->GetConnection(), condition, WideString(), true);
    // When row 200 lies in the middle of a day, FComplete falls short of 200, and steps of 50 rows
    // follow until that day is whole or the reader has finished.
    ReadMore(FirstScreenRows);
    // The last day read is shown only once it is whole.
    while (FReader != nullptr && FComplete < FirstScreenRows)
        ReadMore(FirstScreenRows / 4);
    if (FReader != nullptr)
        FLoadTimer = WidgetSet().SetTimer(RestAfterMs, [this] {
            // Zeroed first, so that LoadAll does not kill the timer whose handler is running.
            FLoadTimer = 0;
            LoadAll();
        });
}

// Needs a reader. When Read returns false, nothing more will come: the reader is dropped and every
// row counts as complete.
void TTaskList::ReadMore(int Count)
{
    if (!FReader->Read(FRows, Count)) {
        FReader.reset();
        FComplete = FRows.Count();
        return;
    }
    // The last day read may have rows still to come.
    int complete = FRows.Count();
    // Steps back over the rows of the last day: days 20, 20, 21, 21, 21 leave FComplete at 2.
    // Within a day the list is ordered by time, type and name, so a late row could belong between
    // rows already shown. Whole days can only be followed by later ones. If all rows share one
    // day, the result is 0.
    const TOrvDate lastDay = FRows.GetItem(complete - 1)->Info.WhenDate;
    while (complete > 0 && FRows.GetItem(complete - 1)->Info.WhenDate == lastDay)
        --complete;
    FComplete = complete;
}

void TTaskList::StopLoading()
{
    if (FLoadTimer != 0)
        WidgetSet().KillTimer(FLoadTimer);
    FLoadTimer = 0;
    FReader.reset();
}

// Runs from the timer, or earlier when a lookup needs all rows. In the second case the waiting
// timer is killed, as its work is being done here.
void TTaskList::LoadAll()
{
    if (FReader == nullptr)
        return;
    if (FLoadTimer != 0)
        WidgetSet().KillTimer(FLoadTimer);
    FLoadTimer = 0;
    ReadMore(std::numeric_limits<int>::max());
    UpdateView();
}

// Both dates are inclusive, and 0 leaves that end open. A range from 0 to 45434 thus keeps
// everything up to and including day 45434.
bool TTaskList::InView(const TTaskInfo& Info, Integer CurrentContactID) const
{
    if (ListMode() == tmCurrent && Info.ContactID != CurrentContactID)
        return false;
    if (FromDate() != 0 && Info.WhenDate < FromDate())
        return false;
    if (ToDate() != 0 && Info.WhenDate > ToDate())
        return false;
    if (!TaskTypeChosen(Info.TaskTypeStr))
        return false;
    return FTaskFilter.empty() || WideTextPos(FTaskFilter, Info.TaskDesc) > 0;
}

// Builds the view from the rows in memory. The selection is noted as task IDs before FListed is
// emptied, because row numbers mean nothing in the new order; ItemsShown selects the tasks again.
void TTaskList::UpdateView_Internal()
{
    TContactDetailListWithTaskType::UpdateView_Internal();
    const bool current = ListMode() == tmCurrent;
    // For a single contact the name column stays blank, in step with OwnerDataFetch, which then
    // sets no caption.
    Columns()->Items(0)->SetCaption(current ? WideString() : WideLoadResString(&SNameColumn));
    FReselect.clear();
    for (int row : SelectedRows())
        FReselect.push_back(ListedTask(row).TaskID);

    FListed.clear();
    if (ContactTableOpen()) {
        const Integer currentID = current ? ContactTable()->GetQID() : 0;
        // Rows from FComplete on belong to a day that is still being read and stay out of view.
        for (int i = 0; i < FComplete; ++i)
            if (InView(FRows.GetItem(i)->Info, currentID))
                FListed.push_back(FRows.GetItem(i));
    }
    // The clock is read once for the whole order.
    const double timeOfDay = TimeOfDayNow();
    const WideString noCaption;
    std::stable_sort(FListed.begin(), FListed.end(), [&](const TTaskItem* A, const TTaskItem* B) {
        return CompareTaskRows(A->Info, current ? noCaption : A->Info.FileAs, B->Info,
                               current ? noCaption : B->Info.FileAs, timeOfDay) < 0;
    });
    std::unordered_set<Integer> listed;
    for (const TTaskItem* row : FListed)
        listed.insert(row->Info.TaskID);
    // Without this a task that left the view would still be ticked when it came back.
    std::erase_if(FTicked, [&](Integer id) { return listed.count(id) == 0; });
    // Comes last, because from here on the window may ask for any row up to the new count.
    Items()->SetCount(ListedCount());
}

void TTaskList::ItemsShown()
{
    if (FReselect.empty())
        return;
    // Works on a copy and empties the member before any row is selected, so each rebuild's
    // selection is restored once.
    const std::unordered_set<Integer> reselect(FReselect.begin(), FReselect.end());
    FReselect.clear();
    for (int row = 0; row < ListedCount(); ++row)
        if (reselect.count(ListedTask(row).TaskID) != 0)
            Items()->Item(row)->SetSelected(true);
}

bool TTaskList::OwnerDataFetch(TListItem* Item, Cardinal)
{
    if (Item->Index() < 0 || Item->Index() >= ListedCount())
        return false;
    const TTaskInfo& info = ListedTask(Item->Index());
    if (ListMode() != tmCurrent)
        Item->SetCaption(info.FileAs);
    TWideSubItems* texts = static_cast<TOrvListItem*>(Item)->SubItems();
    texts->BeginUpdate();
    texts->Clear();
    // The sub-items follow the columns from Date on. A date of 0 and a negative time mean that
    // none is set and show as blank.
    texts->Add(info.WhenDate != 0 ? DateToStr(info.WhenDate) : WideString());
    texts->Add(info.WhenTime >= 0 ? FormatDateTime(u"t", info.WhenTime) : WideString());
    texts->Add(info.RecurDescription);
    texts->Add(info.TaskTypeStr);
    texts->Add(info.AppealStr);
    texts->Add(info.TaskDesc);
    texts->EndUpdate();
    Item->SetImageIndex(GetImageIndexForHistoryType(info.HistoryTypeID));
    return true;
}

// State image 1 is the empty box and 2 the ticked one. The macro moves the number into bits 12 to
// 15, so a ticked row gives 0x2000.
Cardinal TTaskList::RowState(const TListItem* Item) const
{
    const bool ticked = Item->Index() >= 0 && Item->Index() < ListedCount() && Ticked(Item->Index());
    return INDEXTOSTATEIMAGEMASK(ticked ? 2 : 1);
}

int TTaskList::MaxColumnWidth(int Index) const
{
    return Index < static_cast<int>(std::size(MaxWidths)) ? MaxWidths[Index] : 0;
}

bool TTaskList::IsCustomDrawn(TCustomDrawTarget Target, TCustomDrawStage Stage)
{
    // CustomDrawItem changes the font before an item is painted and needs no other stage.
    return Target == dtItem && Stage == cdPrePaint;
}

bool TTaskList::CustomDrawItem(TListItem* Item, TCustomDrawState State, TCustomDrawStage Stage)
{
    if (Stage == cdPrePaint && Item->Index() >= 0 && Item->Index() < ListedCount() &&
        ListedTask(Item->Index()).PercentComplete >= 100)
        Canvas()->Font()->SetStyle(FontStyle(fsStrikeOut));
    return TContactDetailListWithTaskType::CustomDrawItem(Item, State, Stage);
}

// Follows the check boxes. Item -1 stands for a change to all rows at once and is passed over.
void TTaskList::ItemChanged(const NMLISTVIEW& Change)
{
    TContactDetailListWithTaskType::ItemChanged(Change);
    if ((Change.uChanged & LVIF_STATE) == 0 || Change.iItem < 0 || Change.iItem >= ListedCount())
        return;
    // Undoes the shift made in RowState: 0x2000 becomes 2. A value of 0 says nothing about the
    // box, so the ticks stay as they are.
    const Cardinal image = (Change.uNewState & LVIS_STATEIMAGEMASK) >> 12;
    const Integer id = ListedTask(Change.iItem).TaskID;
    if (image == 1)
        FTicked.erase(id);
    // A repeated report of a ticked box fails to insert and so does not start a second clearing.
    if (image != 2 || !FTicked.insert(id).second)
        return;
    // The user ticked a task: that is the command to clear it, run once the
    // window has finished telling of the change.
    if (FClearCall == 0)
        FClearCall = QueueCall([this] {
            // Zeroed before the work, so that a tick made during the clearing can queue a call of
            // its own.
            FClearCall = 0;
            DoClearRows();
        });
}

// ---- commands ----

std::vector<WideString> TTaskList::TaskIDs(bool TickedOnly)
{
    // The IDs come in the order of the list, and tasks out of view are not among them.
    std::vector<WideString> ids;
    if (TickedOnly) {
        for (int row = 0; row < ListedCount(); ++row)
            if (Ticked(row))
                ids.push_back(IntToStr(ListedTask(row).TaskID));
    } else {
        for (int row : SelectedRows())
            ids.push_back(IntToStr(ListedTask(row).TaskID));
    }
    return ids;
}

void TTaskList::ClearTicks()
{
    FTicked.clear();
    // The ticks live in FTicked and not in the window, so the rows must be refreshed to show empty
    // boxes. An empty list has no last row to name.
    if (HandleAllocated() && ListedCount() > 0)
        UpdateItems(0, ListedCount() - 1);
}

void TTaskList::UpdateMenuItems()
{
    TContactDetailListWithTaskType::UpdateMenuItems();
    FLogAttemptItem->SetEnabled(SelCount() == 1);
}

void TTaskList::TaskTypeMenuClick_Internal(const WideString& TaskTypeDesc)
{
    // A new task belongs to one contact, so the command needs the list of the current one. The
    // code below uses the tables unchecked and relies on Force not returning when its condition
    // fails.
    Force(ListMode() == tmCurrent, WideLoadResString(&SOnlySpecific));
    auto* reasons = DatabaseTable<TOrvTaskReasonTable>(ZelDB(), TOrvZelDatabase::tsTaskReason, u"TaskReason");
    auto* appeals = DatabaseTable<TOrvAppealTable>(ZelDB(), TOrvZelDatabase::tsAppeal, u"Appeal");
    Force(TaskTypeTable() != nullptr, WideLoadResString(&SNoTaskType));
    Force(ContactTable() != nullptr, WideLoadResString(&SNoContactTable));
    Force(TaskTable() != nullptr, WideLoadResString(&SNoTaskTable));
    NewTask(ContactTable(), TaskTable(), TaskTypeTable(), reasons, appeals,
            ContactTable()->FieldByName(u"ShortName")->AsString(), ContactTable()->GetQID(),
            TaskTypeTable()->IDFromDesc(TaskTypeDesc));
}

void TTaskList::DoEditItems()
{
    Force(TaskTable() != nullptr, WideLoadResString(&STaskTableNotAssigned));
    Force(ContactTable() != nullptr, WideLoadResString(&SNoContactTable));
    const std::vector<WideString> ids = TaskIDs(false);
    if (!ids.empty())
        EditTaskIDs(ZelDB(), ids);
}

void TTaskList::DoClearRows()
{
    Force(TaskTable() != nullptr, WideLoadResString(&STaskTableNotAssigned));
    // Ticked tasks take precedence: with two ticked and five selected, only the two are cleared.
    // The selection counts when nothing is ticked, as when the command comes from a menu.
    std::vector<WideString> ids = TaskIDs(true);
    if (ids.empty())
        ids = TaskIDs(false);
    try {
        if (!ids.empty())
            ClearTaskIDs(ZelDB(), ids);
    } catch (...) {
        // A tick left behind by a failed clearing would be swept up by the next one.
        ClearTicks();
        throw;
    }
    ClearTicks();
}

void TTaskList::LookupContacts(bool SelectedOnly, const WideString& Description)
{
    // All rows must be read first, or contacts with tasks on later days would be missing. This can
    // renumber the rows, so the selection is asked for afterwards.
    LoadAll();
    const std::vector<int> selected = SelectedRows();
    std::vector<Integer> ids;
    std::unordered_set<Integer> seen;
    // Takes each contact once, at its first row: tasks of contacts 11, 12 and 11 give 11 and 12.
    const auto take = [&](int Row) {
        if (seen.insert(ListedTask(Row).ContactID).second)
            ids.push_back(ListedTask(Row).ContactID);
    };
    if (SelectedOnly)
        std::for_each(selected.begin(), selected.end(), take);
    else
        for (int row = 0; row < ListedCount(); ++row)
            take(row);
    if (ids.empty() || ContactTable() == nullptr)
        return;
    // Read before the contact table is filtered, because a rebuild of the list would leave the row
    // numbers stale. 0 means that nothing was selected.
    const Integer selectedContact = selected.empty() ? 0 : ListedTask(selected.front()).ContactID;
    ContactTable()->FilterTheseContactIDs(Description, ids, foReplace);
    if (AfterLookupContacts)
        AfterLookupContacts(this);
    if (selectedContact != 0)
        ContactTable()->GotoID(selectedContact);
}

void TTaskList::DoFilterBy()
{
    LookupContacts(false, WideLoadResString(&STasksGroup) + DateRangeText());
}

void TTaskList::DoFilterBySelected()
{
    LookupContacts(true, WideLoadResString(&SSelectedTasks));
}

void TTaskList::LogAttemptClick(TObject*)
{
    // Checks for a single row again, since the method is public and can be called without the menu
    // item.
    const std::vector<int> rows = SelectedRows();
    if (rows.size() == 1)
        LogAttemptForTask(ZelDB(), ListedTask(rows.front()).TaskID);
}
