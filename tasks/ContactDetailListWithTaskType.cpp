/*
 * Adds filters by task type and date, a pop-up menu and editing commands to the contact detail
 * list. Filter changes are stored here and followed by UpdateView, so the rows already loaded are
 * shown anew without a reload; subclasses apply the filters to their rows and carry out the edit,
 * delete, lookup and new commands. A change in the task type table brings the pop-up and the host
 * menu into line with it and resets the type choice. Menu entries are matched to task types by
 * their hint, which holds the type's description.
 */
#include "ContactDetailListWithTaskType.h"

#include "ListImagesFrame.h"
#include "Messages.h"
#include "OrvCommonControls.h"
#include "OrvLinkedTable.h"
#include "OrvMenus.h"
#include "OrvSeededTables.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "SelectCategoriesFrm.h"
#include "TaskListPickDateRangeFrm.h"

#include <algorithm>
#include <cstdint>

namespace {

ORV_RESOURCESTRING(ContactDetailListWithTaskType, SEditItem, "Edit");
ORV_RESOURCESTRING(ContactDetailListWithTaskType, SDeleteItem, "Delete");
ORV_RESOURCESTRING(ContactDetailListWithTaskType, SNewPrefix, "New ");
ORV_RESOURCESTRING(ContactDetailListWithTaskType, SLookupItem, "Lookup Contacts By List");
ORV_RESOURCESTRING(ContactDetailListWithTaskType, SPickCatsItem, "Pick Task Types...");
ORV_RESOURCESTRING(ContactDetailListWithTaskType, SAllCatsItem, "All Task Types");
ORV_RESOURCESTRING(ContactDetailListWithTaskType, SPickRangeItem, "Pick Date Range...");
ORV_RESOURCESTRING(ContactDetailListWithTaskType, SAllDatesItem, "Pick All Dates");
ORV_RESOURCESTRING(ContactDetailListWithTaskType, SNotMenuItem, "Sender is not a TOrvMenuItem.");
ORV_RESOURCESTRING(ContactDetailListWithTaskType, STaskTypeNotAssigned, "Internal Error: TaskType not assigned.");
ORV_RESOURCESTRING(ContactDetailListWithTaskType, STaskTypeNotOpen, "Internal Error: TaskType not open.");

TOrvMenuItem* NewMenuItem(TComponent* Owner, const WideString& Caption, const TNotifyEvent& OnClick)
{
    auto* item = new TOrvMenuItem(Owner);
    item->SetCaption(Caption);
    item->OnClick = OnClick;
    return item;
}

// The comparison is exact, so a type whose description changes, even in case alone, loses its old
// entry and gets a new one.
bool HasHint(const std::vector<std::pair<WideString, Integer>>& Types, const WideString& Hint)
{
    return std::any_of(Types.begin(), Types.end(), [&](const auto& type) { return type.first == Hint; });
}

} // namespace

TContactDetailListWithTaskType::TContactDetailListWithTaskType(TComponent* AOwner) : TContactDetailList(AOwner)
{
    FDateRangeText = ::DateRangeText(0, 0);
    FTaskTypeLink = new TOrvTableLink(this);
    FTaskTypeLink->OnActiveChange = [this](TObject*) { TaskTypesChanged(); };
    FTaskTypeLink->OnDataChange = [this](TObject*) { TaskTypesChanged(); };

    FPopup = new TOrvPopupMenu(this);
    FPopup->SetImages(ListImages());
    // Entry states are worked out just before the menu opens, so selection changes need not update
    // them.
    FPopup->OnPopup = [this](TObject*) { UpdateMenuItems(); };
    FEditItem = NewMenuItem(this, WideLoadResString(&SEditItem), [this](TObject*) { DoEditItems(); });
    FEditItem->SetDefault(true);
    FDeleteItem = NewMenuItem(this, WideLoadResString(&SDeleteItem), [this](TObject*) { DoClearRows(); });
    FDeleteItem->SetShortCut(ShortCut(VK_DELETE, 0));
    FNewSeparator = NewMenuItem(this, WideString(cLineCaption), nullptr);
    FLookupItem = NewMenuItem(this, WideLoadResString(&SLookupItem), [this](TObject*) { DoFilterBy(); });
    FLookupItem->SetImageIndex(0);
    FPickCatsItem = NewMenuItem(this, WideLoadResString(&SPickCatsItem), [this](TObject* S) { PickCatsMnuClick(S); });
    FAllCatsItem = NewMenuItem(this, WideLoadResString(&SAllCatsItem), [this](TObject* S) { AllCatsMnuClick(S); });
    FPickRangeItem = NewMenuItem(this, WideLoadResString(&SPickRangeItem), [this](TObject* S) { PickDateRange(S); });
    FAllDatesItem = NewMenuItem(this, WideLoadResString(&SAllDatesItem), [this](TObject* S) { PickAllDatesClick(S); });
    // The order here is the order on screen. The \"New\" entries are inserted later, directly
    // before FNewSeparator, and so land between the two lines.
    for (TOrvMenuItem* item : {FEditItem, FDeleteItem, NewMenuItem(this, WideString(cLineCaption), nullptr), FNewSeparator,
                               FLookupItem, FPickCatsItem, FAllCatsItem, FPickRangeItem, FAllDatesItem})
        FPopup->Items()->Add(item);
    SetPopupMenu(FPopup);
    SetSmallImages(ListImages());
}

// The pop-up's entries are owned by this component and go with it; the host entries were created
// without an owner and must be deleted here.
TContactDetailListWithTaskType::~TContactDetailListWithTaskType()
{
    // The host window's entries are the host's to free, unless it went first.
    for (TMenuItem* item : FHostItems)
        delete item;
}

const TClassInfo& TContactDetailListWithTaskType::StaticClassInfo()
{
    using T = TContactDetailListWithTaskType;
    static const TClassInfo Info =
        TClassInfoBuilder<T>(u"TContactDetailListWithTaskType", &TContactDetailList::StaticClassInfo())
            .Property(u"TaskTypeTable", ClassTypeInfo<TOrvTaskTypeTable>(), &T::TaskTypeTable, &T::SetTaskTypeTable)
            .Property(u"MainMenuItem", ClassTypeInfo<TMenuItem>(), &T::MainMenuItem, &T::SetMainMenuItem)
            .Property(u"WantFilterMenuItems", TypeInfoBoolean(), &T::WantFilterMenuItems, &T::SetWantFilterMenuItems)
            .Default(1)
            .Property(u"FromDate", TypeInfoInteger(), &T::FromDate, &T::SetFromDate)
            .Default(0)
            .Property(u"ToDate", TypeInfoInteger(), &T::ToDate, &T::SetToDate)
            .Default(0)
            .Build();
    return Info;
}

void TContactDetailListWithTaskType::SetTaskTypeTable(TOrvTaskTypeTable* Value)
{
    if (!Refer(FTaskTypeTable, Value))
        return;
    // The link is moved to the new table before the menus are rebuilt, so later changes in that
    // table arrive here too.
    FTaskTypeLink->SetOrvTable(Value);
    TaskTypesChanged();
}

void TContactDetailListWithTaskType::SetMainMenuItem(TMenuItem* Value)
{
    if (FMainMenuItem == Value)
        return;
    // The entries sit in the old host menu, so they are removed before the reference changes;
    // TaskTypesChanged then builds a new set for the new menu, if there is one.
    for (TMenuItem* item : FHostItems)
        delete item;
    FHostItems.clear();
    Refer(FMainMenuItem, Value);
    TaskTypesChanged();
}

void TContactDetailListWithTaskType::SetFromDate(TOrvDate Value)
{
    FFromDate = Value;
    UpdateView();
}

void TContactDetailListWithTaskType::SetToDate(TOrvDate Value)
{
    FToDate = Value;
    UpdateView();
}

// Both ends are set before the one rebuild, so the list is never shown with one new and one old
// end, as it would be by calling SetFromDate and SetToDate in turn.
void TContactDetailListWithTaskType::FilterDate(TOrvDate From, TOrvDate To)
{
    FFromDate = From;
    FToDate = To;
    UpdateView();
}

void TContactDetailListWithTaskType::SetChosenTaskTypes(const std::vector<WideString>& Value)
{
    FChosenTaskTypes = Value;
    UpdateView();
}

// The comparison ignores case, so \"call\" passes when \"Call\" was chosen. With nothing chosen,
// every row passes.
bool TContactDetailListWithTaskType::TaskTypeChosen(const WideString& TaskTypeStr) const
{
    return FChosenTaskTypes.empty() ||
           std::any_of(FChosenTaskTypes.begin(), FChosenTaskTypes.end(),
                       [&](const WideString& chosen) { return WideSameText(chosen, TaskTypeStr); });
}

// The texts are copied into a new choice, so the check list need not outlive the call.
void TContactDetailListWithTaskType::TaskTypeCheckBoxClick(TOrvStrings* Checked)
{
    std::vector<WideString> chosen;
    for (int i = 0; i < Checked->Count(); ++i)
        chosen.push_back(Checked->Get(i));
    SetChosenTaskTypes(chosen);
}

void TContactDetailListWithTaskType::HandleCalClick(TOrvMonthCalendar* Calendar)
{
    FilterDate(GetOrvDate(Calendar->Date()), GetOrvDate(Calendar->EndDate()));
}

std::vector<TOrvMenuItem*> TContactDetailListWithTaskType::FilterItems() const
{
    return {FPickCatsItem, FAllCatsItem, FPickRangeItem, FAllDatesItem};
}

TOrvMenuItem* TContactDetailListWithTaskType::AddMenuEntry(const WideString& Caption, const TNotifyEvent& OnClick)
{
    TOrvMenuItem* item = NewMenuItem(this, Caption, OnClick);
    FPopup->Items()->Add(item);
    return item;
}

// A missing or closed table gives an empty result, which makes TaskTypesChanged drop its entries
// and leave an empty choice.
std::vector<std::pair<WideString, Integer>> TContactDetailListWithTaskType::TaskTypeList() const
{
    std::vector<std::pair<WideString, Integer>> types;
    if (FTaskTypeTable == nullptr || !FTaskTypeTable->Active())
        return types;
    TOrvStringList descriptions;
    FTaskTypeTable->GetDescStrings(&descriptions, true);
    // The string list carries each type's id in its object slot; it is a number stored as a
    // pointer and must not be dereferenced.
    for (int i = 0; i < descriptions.Count(); ++i)
        types.emplace_back(descriptions.Get(i),
                           static_cast<Integer>(reinterpret_cast<std::intptr_t>(descriptions.Objects(i))));
    return types;
}

// Entries that still match a type are kept and only the differences are deleted or added. It works
// in three steps: drop entries whose type is gone, add those missing, then choose every type
// again.
void TContactDetailListWithTaskType::TaskTypesChanged()
{
    if (IsLoading())
        return;
    const std::vector<std::pair<WideString, Integer>> types = TaskTypeList();
    const auto click = [this](TObject* Sender) { TaskTypeMenuClick(Sender); };

    for (auto it = FNewItems.begin(); it != FNewItems.end();) {
        if (HasHint(types, (*it)->Hint())) {
            ++it;
            continue;
        }
        // Deleting a menu item also takes it out of its parent menu, so only the vector needs
        // tidying; erase returns the next position, as the old iterator is no longer valid.
        delete *it;
        it = FNewItems.erase(it);
    }
    for (auto it = FHostItems.begin(); it != FHostItems.end();) {
        if (HasHint(types, (*it)->Hint())) {
            ++it;
            continue;
        }
        delete *it;
        it = FHostItems.erase(it);
    }
    for (const auto& type : types) {
        const WideString& description = type.first;
        const int image = GetImageIndexForTaskType(FTaskTypeTable, type.second);
        const auto present = [&](const auto& items) {
            // Looking for the hint before adding keeps one entry per description, even if the
            // table lists the same description twice.
            return std::any_of(items.begin(), items.end(), [&](TMenuItem* item) { return item->Hint() == description; });
        };
        if (!present(FNewItems)) {
            TOrvMenuItem* item = NewMenuItem(this, WideLoadResString(&SNewPrefix) + description, click);
            item->SetHint(description);
            item->SetImageIndex(image);
            // New entries are offered only when the list follows one contact; UpdateMenuItems
            // repeats this rule each time the menu opens.
            item->SetVisible(ListMode() == tmCurrent);
            // Inserting before the separator puts a late type after the existing ones: with A and
            // C present, adding B gives A, C, B.
            FPopup->Items()->Insert(FPopup->Items()->IndexOf(FNewSeparator), item);
            FNewItems.push_back(item);
        }
        if (FMainMenuItem != nullptr && !present(FHostItems)) {
            // No owner is given, because the entry's life is tied to the host menu: it is deleted
            // here while that menu exists and by the menu when it goes first.
            auto* item = new TOrvMenuItem(nullptr);
            item->SetCaption(description);
            item->SetHint(description);
            item->SetImageIndex(image);
            item->OnClick = click;
            FMainMenuItem->Add(item);
            FHostItems.push_back(item);
        }
    }
    std::vector<WideString> all;
    for (const auto& type : types)
        all.push_back(type.first);
    // A choice the user made earlier is lost here, since it may name types that no longer exist.
    // The field is set directly and followed by one UpdateView.
    FChosenTaskTypes = all;
    UpdateView();
}

// The pop-up and host entries share this handler, which is why it casts to TMenuItem and reads the
// hint: the captions differ, as the pop-up's starts with \"New \".
void TContactDetailListWithTaskType::TaskTypeMenuClick(TObject* Sender)
{
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (item == nullptr)
        throw Exception(WideLoadResString(&SNotMenuItem));
    TaskTypeMenuClick_Internal(item->Hint());
}

void TContactDetailListWithTaskType::UpdateMenuItems()
{
    const int selected = SelCount();
    // With three rows selected, Edit is enabled only if the subclass can edit several at once;
    // Delete and Lookup need just one row or more.
    FEditItem->SetEnabled(MultiEditCapable() ? selected >= 1 : selected == 1);
    FDeleteItem->SetEnabled(selected > 0);
    FLookupItem->SetEnabled(selected > 0);
    FLookupItem->SetVisible(ListMode() == tmAllContacts);
    // The filter entries are hidden for a single contact, and the host can switch them off in the
    // other modes through WantFilterMenuItems.
    const bool filters = ListMode() != tmCurrent && FWantFilterMenuItems;
    for (TOrvMenuItem* item : FilterItems())
        item->SetVisible(filters);
    for (TOrvMenuItem* item : FNewItems)
        item->SetVisible(ListMode() == tmCurrent);
}

void TContactDetailListWithTaskType::UpdateView_Internal()
{
    // Subclasses that override this must call it, or DateRangeText keeps describing the previous
    // range.
    FDateRangeText = ::DateRangeText(FFromDate, FToDate);
}

void TContactDetailListWithTaskType::AllCatsMnuClick(TObject*)
{
    // The choice becomes the full list of names rather than an empty one, so the types show as
    // ticked when the pick form opens next.
    std::vector<WideString> all;
    for (const auto& type : TaskTypeList())
        all.push_back(type.first);
    SetChosenTaskTypes(all);
}

// The list is filtered live while the form is open: each tick sends the checked texts through
// TaskTypeCheckBoxClick. The earlier choice is kept aside to undo this.
void TContactDetailListWithTaskType::PickCatsMnuClick(TObject*)
{
    if (FTaskTypeTable == nullptr)
        throw EOrvInternalError(WideLoadResString(&STaskTypeNotAssigned));
    if (!FTaskTypeTable->Active())
        throw EOrvInternalError(WideLoadResString(&STaskTypeNotOpen));
    const std::vector<WideString> before = FChosenTaskTypes;
    TSelectCategoriesForm form(nullptr);
    PlaceFormAboveControl(&form, this);
    for (const auto& type : TaskTypeList()) {
        const int index = form.CheckListBox1->Items()->Add(type.first);
        // An empty choice must be tested for apart, because TaskTypeChosen would then answer true
        // for every type; the form opens with no box ticked instead.
        form.CheckListBox1->SetChecked(index, !before.empty() && TaskTypeChosen(type.first));
    }
    // The handler refers to the local form, which is valid because it can only run while the form
    // exists.
    form.OnCheckClick = [this, &form](TObject*) {
        TOrvStringList checked;
        form.GetChecked(&checked);
        TaskTypeCheckBoxClick(&checked);
    };
    // Closing by anything but OK brings back the choice held before the form opened, undoing the
    // live filtering.
    if (form.ShowModal() != mrOk)
        SetChosenTaskTypes(before);
}

// The current range goes in as the starting point, and a new one comes back through the callback
// into FilterDate.
void TContactDetailListWithTaskType::PickDateRange(TObject*)
{
    ::PickDateRange(this, FFromDate, FToDate, [this](TOrvDate From, TOrvDate To) { FilterDate(From, To); });
}

void TContactDetailListWithTaskType::KeyDown(Word& Key, TShiftState Shift)
{
    TContactDetailList::KeyDown(Key, Shift);
    switch (Key) {
    case VK_DELETE:
        // Setting Key to 0 marks the key as handled, so that it gets no further processing once
        // the command has run.
        Key = 0;
        DoClearRows();
        break;
    case VK_RETURN:
        Key = 0;
        DoEditItems();
        break;
    // Space is swallowed without running a command.
    case VK_SPACE:
        Key = 0;
        break;
    default:
        break;
    }
}

void TContactDetailListWithTaskType::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The inherited handling comes first, so the click can select its row before DoEditItems works
    // on the selection.
    TContactDetailList::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft && (Shift & ssDouble) != 0)
        DoEditItems();
}

void TContactDetailListWithTaskType::Notification(TComponent* AComponent, TOperation Operation)
{
    TContactDetailList::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FTaskTypeTable) {
        // Cleared before the link is detached, so that a change notice set off by detaching finds
        // no table and TaskTypeList returns nothing.
        FTaskTypeTable = nullptr;
        FTaskTypeLink->SetOrvTable(nullptr);
    }
    if (AComponent == FMainMenuItem) {
        // The host's menu frees its entries with it.
        FMainMenuItem = nullptr;
        // The pointers are only forgotten, not deleted; keeping them would make the destructor
        // free the entries a second time.
        FHostItems.clear();
    }
}
