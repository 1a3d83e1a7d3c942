// The tasks window: every open task of every contact, filtered by a date
// range ("Past && Today" at first), by task type and by a text in the
// description, with the lookup of the listed contacts and the export of the
// list to the spreadsheet program. An MDI child of the main window, at most
// one; its placement is kept in the settings.
#pragma once

#include "OrvMdiForms.h"

class TCoolCalendar;
class TOrvCheckListBox;
class TOrvEdit;
class TOrvLabel;
class TOrvMenuItem;
class TOrvPanel;
class TOrvPopupMenu;
class TOrvRadioButton;
class TOrvSpeedButton;
class TOrvTableLink;
class TTaskList;

class TOrvTasksForm : public TOrvMdiChildForm {
public:
    explicit TOrvTasksForm(TComponent* AOwner);
    ~TOrvTasksForm() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    void FormDestroy(TObject* Sender);
    void TaskTypeChange(TObject* Sender);
    void PastBtnClick(TObject* Sender);
    void PastTodayBtnClick(TObject* Sender);
    void TodayBtnClick(TObject* Sender);
    void TomorrowBtnClick(TObject* Sender);
    void DateRangeBtnClick(TObject* Sender);
    void AllBtnClick(TObject* Sender);
    void TaskFilterEditChange(TObject* Sender);
    void CheckAllMenuItemClick(TObject* Sender);
    void UncheckAllMenuItemClick(TObject* Sender);
    void LookupAllContactsBtnClick(TObject* Sender);
    void LookupSelectedContactsBtnClick(TObject* Sender);
    void PutAllIntoExcelBtnClick(TObject* Sender);
    void PutSelectedIntoExcelBtnClick(TObject* Sender);
    void TaskListViewUpdateView(TObject* Sender);
    void TaskListViewAfterLookupContacts(TObject* Sender);

    TOrvPanel* ControlPanel = nullptr;
    TOrvRadioButton* PastBtn = nullptr;
    TOrvRadioButton* PastTodayBtn = nullptr;
    TOrvRadioButton* TodayBtn = nullptr;
    TOrvRadioButton* TomorrowBtn = nullptr;
    TOrvRadioButton* DateRangeBtn = nullptr;
    TOrvRadioButton* AllBtn = nullptr;
    TOrvLabel* FilterLabel = nullptr;
    TOrvEdit* TaskFilterEdit = nullptr;
    TOrvCheckListBox* CheckListBox1 = nullptr;
    TOrvPopupMenu* TypesPopupMenu = nullptr;
    TOrvMenuItem* CheckAllMenuItem = nullptr;
    TOrvMenuItem* UncheckAllMenuItem = nullptr;
    TOrvSpeedButton* LookupAllContactsBtn = nullptr;
    TOrvSpeedButton* LookupSelectedContactsBtn = nullptr;
    TOrvSpeedButton* PutAllIntoExcelBtn = nullptr;
    TOrvSpeedButton* PutSelectedIntoExcelBtn = nullptr;
    TCoolCalendar* CoolCalendar1 = nullptr;
    TTaskList* TaskListView = nullptr;
    TOrvTableLink* TaskTypeLink = nullptr;

private:
    // Shows the calendar in "Date Range" mode (its changes then set the
    // range) and hides it otherwise.
    void AdjustPanel(bool DateRange);
    void CheckEveryType(bool Value);
    void HandTypesToList();
    void CalendarChanged();

    int FPanelWidth = 0;
};

// The single tasks window, nullptr while there is none.
extern TCustomForm* OrvTasksForm;

// Opens the tasks window or brings it forward; true when it was made now.
bool ShowTasksForm();
