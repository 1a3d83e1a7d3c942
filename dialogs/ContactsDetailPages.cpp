/*
 * Builds the button bars and lists of two pages at run time and returns pointers to what it made.
 * PlaceContactDetailLists finds the pages by name and fills each through the helpers above it.
 * Each new button goes to the right of what its bar already holds, so the order of the calls is
 * the order on screen. The handlers keep plain pointers to the window's lists and menus, which
 * must therefore live as long as the buttons. The contact tables are connected last.
 */
#include "ContactsDetailPages.h"

#include "ControlInSight.h"
#include "HistoryList.h"
#include "ListImagesFrame.h"
#include "OrvButtons.h"
#include "OrvComCtrls.h"
#include "OrvContactsForm.h"
#include "OrvExtCtrls.h"
#include "OrvMenus.h"
#include "OrvMiscUtils.h"
#include "OrvStdCtrls.h"
#include "OrvSystem.h"
#include "TaskList.h"
#include "ZelData.h"

#include <algorithm>

namespace {

ORV_RESOURCESTRING(ContactsDetailPages, SIndividual, "Individual");
ORV_RESOURCESTRING(ContactsDetailPages, SGroup, "Group");
ORV_RESOURCESTRING(ContactsDetailPages, SSchedule, "Schedule...");
ORV_RESOURCESTRING(ContactsDetailPages, SLogHistory, "Log History...");

constexpr int ButtonBarHeight = 32;

TOrvSpeedButton* AddButton(TOrvPanel* Bar, const WideString& Caption, int Width, const TNotifyEvent& OnClick)
{
    auto* button = new TOrvSpeedButton(Bar->Owner());
    button->SetParent(Bar);
    // The next free place is 4 pixels past the rightmost edge on the bar. The new button is
    // already a child by now and is left out of the count. Widths of 80, 80 and 100 give left
    // edges of 4, 88 and 172.
    int left = 4;
    for (int i = 0; i < Bar->ControlCount(); ++i)
        if (Bar->Controls(i) != button)
            left = std::max(left, Bar->Controls(i)->Left() + Bar->Controls(i)->Width() + 4);
    button->SetBounds(left, 3, Width, ButtonBarHeight - 6);
    button->SetCaption(Caption);
    button->SetFlat(true);
    button->OnClick = OnClick;
    return button;
}

TOrvPanel* AddButtonBar(TWinControl* Page)
{
    auto* bar = new TOrvPanel(Page->Owner());
    bar->SetParent(Page);
    bar->SetAlign(alTop);
    bar->SetHeight(ButtonBarHeight);
    bar->SetBevelOuter(bvNone);
    return bar;
}

// "Individual" (down at first) and "Group" set the list's mode.
void AddModeButtons(TOrvPanel* Bar, TContactDetailList* List)
{
    TOrvSpeedButton* individual =
        AddButton(Bar, WideLoadResString(&SIndividual), 80, [List](TObject*) { List->SetListMode(tmCurrent); });
    TOrvSpeedButton* group =
        AddButton(Bar, WideLoadResString(&SGroup), 80, [List](TObject*) { List->SetListMode(tmGroup); });
    // Sharing a non-zero group index makes the two buttons release each other, and SetDown needs
    // that index to take effect. Each page has its own bar, so the two lists keep separate modes.
    // The pressed button matches the tmCurrent that AddList has already set.
    for (TOrvSpeedButton* button : {individual, group})
        button->SetGroupIndex(1);
    individual->SetDown(true);
}

// A button that drops down a copy of one of the window's task-type menus.
void AddMenuButton(TOrvPanel* Bar, const WideString& Caption, TMenuItem* Menu)
{
    auto* popup = new TOrvPopupMenu(Bar->Owner());
    popup->SetImages(ListImages());
    // Created without a handler because the handler captures the button itself, below which the
    // menu opens.
    TOrvSpeedButton* button = AddButton(Bar, Caption, 100, nullptr);
    button->OnClick = [popup, Menu, button](TObject*) {
        // The copy is made anew at each click, so it shows the items the source menu has at that
        // moment. One level is copied; a click on a copy is passed on to its source item.
        popup->Items()->Clear();
        for (int i = 0; i < Menu->Count(); ++i) {
            TMenuItem* source = Menu->Items(i);
            auto* item = new TOrvMenuItem(popup);
            item->SetCaption(source->Caption());
            item->SetTag(source->Tag());
            item->SetImageIndex(source->ImageIndex());
            item->OnClick = [source](TObject*) { source->Click(); };
            popup->Items()->Add(item);
        }
        PopupMenuForButton(popup, button);
    };
}

// A list behind another page sizes its columns when its page comes into
// sight, rather than at every move of the contacts window.
void SizeColumnsWhenShown(TWinControl* Page)
{
    WhenShown(Page, [Page] {
        for (int i = 0; i < Page->ControlCount(); ++i)
            if (auto* list = dynamic_cast<TContactDetailList*>(Page->Controls(i)))
                list->SizeColumnsIfStale();
    });
}

// TList must derive from TContactDetailList, or SizeColumnsWhenShown will not find it among the
// page's controls. The caller still has to set the list's own task or history table and its
// contact table.
template <class TList>
TList* AddList(TOrvContactsForm* Form, TWinControl* Page, const WideString& Name)
{
    auto* list = new TList(Form);
    list->SetName(Name);
    list->SetParent(Page);
    list->SetAlign(alClient);
    list->SetSizeColumnsOnlyInSight(true);
    SizeColumnsWhenShown(Page);
    list->SetZelDB(ZelData->ZelConnection);
    list->SetTaskTypeTable(ZelData->TaskType);
    list->SetListMode(tmCurrent);
    return list;
}

} // namespace

TContactsDetailLists PlaceContactDetailLists(TOrvContactsForm* Form)
{
    // The cast gives null for a missing component as well as for one of another type, so
    // ForceAssigned sees both cases before the pages are used. The tasks page must be a real tab
    // sheet, since its tab gets highlighted.
    auto* tasksPage = dynamic_cast<TTabSheet*>(Form->FindComponent(u"TasksSheet"));
    auto* historyPage = dynamic_cast<TWinControl*>(Form->FindComponent(u"HistorySheet"));
    ForceAssigned(tasksPage, u"TasksSheet");
    ForceAssigned(historyPage, u"HistorySheet");
    TContactsDetailLists lists;

    TOrvPanel* taskBar = AddButtonBar(tasksPage);
    lists.Tasks = AddList<TTaskList>(Form, tasksPage, u"TaskListView");
    lists.Tasks->SetTaskTable(ZelData->Task);
    AddModeButtons(taskBar, lists.Tasks);
    AddMenuButton(taskBar, WideLoadResString(&SSchedule), Form->ScheduleTaskMenu);
    // A copy of the pointer for the handler, which outlives the local struct.
    TTaskList* tasks = lists.Tasks;
    tasks->AfterUpdateView = [tasks, tasksPage](TObject*) { tasksPage->SetHighlighted(tasks->ListedCount() > 0); };

    TOrvPanel* historyBar = AddButtonBar(historyPage);
    lists.History = AddList<THistoryList>(Form, historyPage, u"HistoryListView");
    lists.History->SetHistoryTable(ZelData->History);
    AddMenuButton(historyBar, WideLoadResString(&SLogHistory), Form->LogHistoryMenu);
    AddModeButtons(historyBar, lists.History);
    lists.AppealsLabel = new TOrvLabel(Form);
    lists.AppealsLabel->SetName(u"AppealsSinceLastGiftLabel");
    lists.AppealsLabel->SetParent(historyBar);
    // The label is already the bar's last control, so the one before it is the "Group" button.
    // That button ends at 272 (4 + 100 + 4 + 80 + 4 + 80), which puts the label at 288. Adding
    // another control in between would move it.
    const TControl* last = historyBar->Controls(historyBar->ControlCount() - 2);
    lists.AppealsLabel->SetBounds(last->Left() + last->Width() + 16, 8, 220, 16);
    lists.AppealsLabel->SetAutoSize(false);
    lists.AppealsLabel->SetCaption(u"");

    // Connected after the other tables, the mode and AfterUpdateView are set, so an update started
    // from here meets a complete list and can highlight the tab.
    lists.Tasks->SetContactTable(ZelData->DisplayContact);
    lists.History->SetContactTable(ZelData->DisplayContact);
    return lists;
}
