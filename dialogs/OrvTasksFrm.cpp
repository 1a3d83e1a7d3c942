/*
 * Runs the tasks window, whose controls become filter calls on a single TTaskList that does the
 * listing. The date buttons, calendar, type check boxes and text filter each pass on their own
 * part of the filter, and the list calls back after updating its view so that the caption and
 * count follow. A date button first calls AdjustPanel, which attaches the calendar's handlers in
 * range mode and detaches them otherwise. The constructor sets the first date range before it
 * hands over the contact table.
 */
#include "OrvTasksFrm.h"

#include "Clock.h"
#include "CoolCalendar.h"
#include "IntegerText.h"
#include "MdiChildPlacement.h"
#include "OrvButtons.h"
#include "OrvCheckLst.h"
#include "OrvContactsForm.h"
#include "OrvExcelExport.h"
#include "OrvExtCtrls.h"
#include "OrvFilteredContactTable.h"
#include "OrvLinkedTable.h"
#include "OrvMenus.h"
#include "OrvMiscUtils.h"
#include "OrvSeededTables.h"
#include "OrvStdCtrls.h"
#include "OrvSystem.h"
#include "TaskList.h"
#include "ZelData.h"

#include <algorithm>

TCustomForm* OrvTasksForm = nullptr;

namespace {

ORV_RESOURCESTRING(OrvTasksFrm, SCaption, "Tasks");
ORV_RESOURCESTRING(OrvTasksFrm, SCount, "Tasks: ");

constexpr WideStringView PlacementKey = u"\\Software\\Orv\\OrvZel\\OrvTasksForm";
// The calendar lets the user pick at most seven weeks.
constexpr int MaxRangeDays = 49;

// The static initialiser makes the registrations run once per process, however often the window is
// opened.
void RegisterTasksFormClasses()
{
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvExtControlClasses(),
                                    RegisterOrvButtonClasses(), RegisterOrvMenuClasses(),
                                    RegisterOrvCheckListClasses(), true);
    (void)Registered;
}

} // namespace

TOrvTasksForm::TOrvTasksForm(TComponent* AOwner) : TOrvMdiChildForm(AOwner, TDeferLoad{})
{
    RegisterTasksFormClasses();
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    OpenPlacementKey(PlacementKey);
    // ControlPanel and the other published controls are in place by now; the calendar and the list
    // are created in code and placed among them.
    CoolCalendar1 = new TCoolCalendar(this);
    CoolCalendar1->SetParent(ControlPanel);
    CoolCalendar1->SetMultiSelect(true);
    CoolCalendar1->SetBounds(8, 344, 250, 176);
    CoolCalendar1->SetDate(Date());
    // Both ends are today, so the first use of the range button starts from a single day.
    CoolCalendar1->SetEndDate(Date());
    CoolCalendar1->SetVisible(false);

    TaskListView = new TTaskList(this);
    TaskListView->SetParent(this);
    TaskListView->SetAlign(alClient);
    TaskListView->SetWantFilterMenuItems(false);
    // The callbacks are attached before the tables and the filter, so updates caused by those
    // already reach the form.
    TaskListView->AfterUpdateView = [this](TObject* Sender) { TaskListViewUpdateView(Sender); };
    TaskListView->AfterLookupContacts = [this](TObject* Sender) { TaskListViewAfterLookupContacts(Sender); };
    TaskListView->SetZelDB(ZelData->ZelConnection);
    TaskListView->SetTaskTypeTable(ZelData->TaskType);
    TaskListView->SetTaskTable(ZelData->Task);
    TaskListView->SetListMode(tmAllContacts);

    CheckListBox1->SetPopupMenu(TypesPopupMenu);
    CheckListBox1->OnClickCheck = [this](TObject*) { HandTypesToList(); };
    // Watches the task type table, so that a changed, opened or closed table refills the check
    // boxes.
    TaskTypeLink = new TOrvTableLink(this);
    TaskTypeLink->OnDataChange = [this](TObject* Sender) { TaskTypeChange(Sender); };
    TaskTypeLink->OnActiveChange = [this](TObject* Sender) { TaskTypeChange(Sender); };
    TaskTypeLink->SetOrvTable(ZelData->TaskType);
    // Fills the boxes now instead of relying on the link to report the table's present state.
    TaskTypeChange(TaskTypeLink);

    // Remembers the panel's width before any widening, for AdjustPanel to restore.
    FPanelWidth = ControlPanel->Width();
    PastTodayBtn->SetChecked(true);
    // The list reads its rows once, with the range of "Past && Today" set.
    TaskListView->FilterDate(0, GetOrvDate(Date()));
    TaskListView->SetContactTable(ZelData->DisplayContact);
}

TOrvTasksForm::~TOrvTasksForm() = default;

// The registered names tie the form's published controls and events to these members. The
// calendar, the list and the table link are absent because the constructor creates them, and their
// handlers are attached there as lambdas.
const TClassInfo& TOrvTasksForm::StaticClassInfo()
{
    using F = TOrvTasksForm;
    static const TClassInfo Info =
        TClassInfoBuilder<F>(u"TOrvTasksForm", &TOrvMdiChildForm::StaticClassInfo())
            .Field(u"ControlPanel", &F::ControlPanel)
            .Field(u"PastBtn", &F::PastBtn)
            .Field(u"PastTodayBtn", &F::PastTodayBtn)
            .Field(u"TodayBtn", &F::TodayBtn)
            .Field(u"TomorrowBtn", &F::TomorrowBtn)
            .Field(u"DateRangeBtn", &F::DateRangeBtn)
            .Field(u"AllBtn", &F::AllBtn)
            .Field(u"FilterLabel", &F::FilterLabel)
            .Field(u"TaskFilterEdit", &F::TaskFilterEdit)
            .Field(u"CheckListBox1", &F::CheckListBox1)
            .Field(u"TypesPopupMenu", &F::TypesPopupMenu)
            .Field(u"CheckAllMenuItem", &F::CheckAllMenuItem)
            .Field(u"UncheckAllMenuItem", &F::UncheckAllMenuItem)
            .Field(u"LookupAllContactsBtn", &F::LookupAllContactsBtn)
            .Field(u"LookupSelectedContactsBtn", &F::LookupSelectedContactsBtn)
            .Field(u"PutAllIntoExcelBtn", &F::PutAllIntoExcelBtn)
            .Field(u"PutSelectedIntoExcelBtn", &F::PutSelectedIntoExcelBtn)
            .Method(u"FormDestroy", &F::FormDestroy)
            .Method(u"PastBtnClick", &F::PastBtnClick)
            .Method(u"PastTodayBtnClick", &F::PastTodayBtnClick)
            .Method(u"TodayBtnClick", &F::TodayBtnClick)
            .Method(u"TomorrowBtnClick", &F::TomorrowBtnClick)
            .Method(u"DateRangeBtnClick", &F::DateRangeBtnClick)
            .Method(u"AllBtnClick", &F::AllBtnClick)
            .Method(u"TaskFilterEditChange", &F::TaskFilterEditChange)
            .Method(u"CheckAllMenuItemClick", &F::CheckAllMenuItemClick)
            .Method(u"UncheckAllMenuItemClick", &F::UncheckAllMenuItemClick)
            .Method(u"LookupAllContactsBtnClick", &F::LookupAllContactsBtnClick)
            .Method(u"LookupSelectedContactsBtnClick", &F::LookupSelectedContactsBtnClick)
            .Method(u"PutAllIntoExcelBtnClick", &F::PutAllIntoExcelBtnClick)
            .Method(u"PutSelectedIntoExcelBtnClick", &F::PutSelectedIntoExcelBtnClick)
            .Build();
    return Info;
}

// Must use the key opened in the constructor, or the next window would not find the saved
// placement.
void TOrvTasksForm::FormDestroy(TObject*) { SavePlacement(this, PlacementKey); }

// ---- task types ----

void TOrvTasksForm::TaskTypeChange(TObject*)
{
    TOrvStrings* items = CheckListBox1->Items();
    items->Clear();
    if (ZelData->TaskType->Active())
        ZelData->TaskType->GetDescStrings(items, false);
    CheckEveryType(true);
}

void TOrvTasksForm::CheckEveryType(bool Value)
{
    for (int i = 0; i < CheckListBox1->Items()->Count(); ++i)
        CheckListBox1->SetChecked(i, Value);
    // Passes the result on once after the loop, so the list is not filtered again for each box.
    HandTypesToList();
}

void TOrvTasksForm::HandTypesToList()
{
    // Lives only until this method returns, so the list must take what it needs during the call
    // and not keep the pointer.
    TOrvStringList checked;
    GetCheckedStrings(CheckListBox1, &checked);
    TaskListView->TaskTypeCheckBoxClick(&checked);
}

void TOrvTasksForm::CheckAllMenuItemClick(TObject*) { CheckEveryType(true); }

void TOrvTasksForm::UncheckAllMenuItemClick(TObject*) { CheckEveryType(false); }

// ---- dates ----

void TOrvTasksForm::AdjustPanel(bool DateRange)
{
    if (DateRange) {
        CoolCalendar1->SetVisible(true);
        CoolCalendar1->OnChange = [this](TObject*) { CalendarChanged(); };
        CoolCalendar1->OnClick = [this](TObject*) { CalendarChanged(); };
        // Widens the panel only if the calendar needs it. At 250 pixels wide with a left margin of
        // 8, it needs 250 + 2 * 8 = 266, so a panel of 200 grows to 266 and one of 300 stays.
        ControlPanel->SetWidth(std::max(FPanelWidth, CoolCalendar1->Width() + 2 * CoolCalendar1->Left()));
    } else {
        CoolCalendar1->SetVisible(false);
        // Without its handlers the hidden calendar cannot replace the range that a date button
        // sets next.
        CoolCalendar1->OnChange = nullptr;
        CoolCalendar1->OnClick = nullptr;
        ControlPanel->SetWidth(FPanelWidth);
    }
}

void TOrvTasksForm::CalendarChanged()
{
    // Both end days count, so a difference of 48 is already 49 days. A start on day 100 with an
    // end on day 160 is cut back to an end on day 148. Should SetEndDate report a change itself,
    // the nested call finds 48 and does not cut again.
    if (CoolCalendar1->EndDate() - CoolCalendar1->Date() >= MaxRangeDays)
        CoolCalendar1->SetEndDate(CoolCalendar1->Date() + MaxRangeDays - 1);
    TaskListView->HandleCalClick(CoolCalendar1);
}

void TOrvTasksForm::PastBtnClick(TObject*)
{
    AdjustPanel(false);
    // The range starts at day 0, which leaves it open towards the past, and ends yesterday, so
    // today's tasks are left out.
    TaskListView->FilterDate(0, GetOrvDate(Date()) - 1);
}

void TOrvTasksForm::PastTodayBtnClick(TObject*)
{
    AdjustPanel(false);
    TaskListView->FilterDate(0, GetOrvDate(Date()));
}

void TOrvTasksForm::TodayBtnClick(TObject*)
{
    AdjustPanel(false);
    const TOrvDate today = GetOrvDate(Date());
    // The same day at both ends makes a range of one day. The date is read once, so midnight
    // cannot fall between the two ends.
    TaskListView->FilterDate(today, today);
}

void TOrvTasksForm::TomorrowBtnClick(TObject*)
{
    AdjustPanel(false);
    const TOrvDate tomorrow = GetOrvDate(Date()) + 1;
    TaskListView->FilterDate(tomorrow, tomorrow);
}

void TOrvTasksForm::DateRangeBtnClick(TObject*)
{
    AdjustPanel(true);
    // This form does not reset the calendar's dates when hiding it, so coming back to range mode
    // applies the range chosen before.
    TaskListView->HandleCalClick(CoolCalendar1);
}

void TOrvTasksForm::AllBtnClick(TObject*)
{
    AdjustPanel(false);
    // Here both ends are 0, unlike the past filters, which end on a real date.
    TaskListView->FilterDate(0, 0);
}

void TOrvTasksForm::TaskFilterEditChange(TObject*) { TaskListView->SetTaskFilter(TaskFilterEdit->Text()); }

// ---- the list ----

void TOrvTasksForm::TaskListViewUpdateView(TObject*)
{
    SetCaption(WideLoadResString(&SCaption) + u" [" + TaskListView->DateRangeText() + u"]");
    // Uses the list's own ListedCount, not the number of items: the export handlers have to call
    // LoadAll before they rely on the items.
    ChildStatusBar->Panels()->Items(0)->SetText(WideLoadResString(&SCount) + IntToStr(TaskListView->ListedCount()));
}

// The contacts window opens from this callback of the list, not from the handlers of the lookup
// buttons below.
void TOrvTasksForm::TaskListViewAfterLookupContacts(TObject*) { ShowContactsForm(); }

void TOrvTasksForm::LookupAllContactsBtnClick(TObject*) { TaskListView->DoFilterBy(); }

void TOrvTasksForm::LookupSelectedContactsBtnClick(TObject*) { TaskListView->DoFilterBySelected(); }

void TOrvTasksForm::PutAllIntoExcelBtnClick(TObject*)
{
    // Comes before the count, so that the check and the export see all the rows. An empty list
    // starts no export.
    TaskListView->LoadAll();
    if (TaskListView->Items()->Count() > 0)
        SendListViewToExcel(TaskListView, false);
}

void TOrvTasksForm::PutSelectedIntoExcelBtnClick(TObject*)
{
    // Loads the remaining rows before the selection is counted; with nothing selected, no export
    // starts. The final argument, true here, is what limits the export to the selected rows.
    TaskListView->LoadAll();
    if (TaskListView->SelCount() > 0)
        SendListViewToExcel(TaskListView, true);
}

bool ShowTasksForm() { return ShowOrvMdiChildForm<TOrvTasksForm>(OrvTasksForm); }
