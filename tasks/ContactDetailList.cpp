/*
 * Keeps a report list in step with two tables, the contacts and the rows that belong to them.
 * Table links turn data, active, scroll and group changes into either a full refresh, which
 * reloads the rows and then rebuilds the items, or a rebuild alone. Subclasses supply both steps
 * through UpdateObjectList_Internal and UpdateView_Internal. After a rebuild the columns are
 * sized, or marked stale until the list is in sight, and the last one is stretched.
 */
#include "ContactDetailList.h"

#include "ControlInSight.h"
#include "OrvFilteredContactTable.h"
#include "ZelConnection.h"

#include <algorithm>

namespace {
// Room kept for the vertical scroll bar when the last column is stretched.
constexpr int ScrollBarRoom = 17;
} // namespace

TContactDetailList::TContactDetailList(TComponent* AOwner) : TOrvCustomListView(AOwner)
{
    SetBounds(Left(), Top(), 508, 265);
    SetViewStyle(vsReport);
    SetRowSelect(true);
    SetReadOnly(true);
    SetColumnClick(false);
    SetShowHint(true);
    FContactLink = new TOrvFilteredContactLink(this);
    FContactLink->OnActiveChange = [this](TObject*) { RefreshAll(); };
    FContactLink->OnDataChange = [this](TObject*) { RefreshAll(); };
    // Moving to another contact matters only when the current contact's rows are listed, and then
    // the items are rebuilt from the rows already loaded, without a reload.
    FContactLink->OnScroll = [this](TObject*) {
        if (FListMode == tmCurrent)
            UpdateView();
    };
    FContactLink->OnGroupChange = [this](TObject*) {
        if (FListMode == tmGroup)
            RefreshAll();
    };
    FDetailLink = new TOrvTableLink(this);
    FDetailLink->OnDataChange = [this](TObject*) { RefreshAll(); };
    FDetailLink->OnActiveChange = [this](TObject*) { RefreshAll(); };
}

TContactDetailList::~TContactDetailList() = default;

const TClassInfo& TContactDetailList::StaticClassInfo()
{
    using T = TContactDetailList;
    static const TTypeInfo ListModeType = EnumTypeInfo(u"TOrvListMode", {u"tmAllContacts", u"tmGroup", u"tmCurrent"});
    static const TClassInfo Info =
        TClassInfoBuilder<T>(u"TContactDetailList", &TOrvCustomListView::StaticClassInfo())
            .Property(u"ZelDB", ClassTypeInfo<TOrvZelDatabase>(), &T::ZelDB, &T::SetZelDB)
            .Property(u"ContactTable", ClassTypeInfo<TOrvFilteredContactTable>(), &T::ContactTable, &T::SetContactTable)
            .Property(u"ListMode", ListModeType, &T::ListMode, &T::SetListMode)
            .Default(tmAllContacts)
            .Event(u"AfterUpdateView", &T::AfterUpdateView)
            .Build();
    return Info;
}

void TContactDetailList::SetZelDB(TOrvZelDatabase* Value)
{
    Refer(FZelDB, Value);
}

void TContactDetailList::SetContactTable(TOrvFilteredContactTable* Value)
{
    // Refer returns false for the same table, which spares a needless reload.
    if (!Refer(FContactTable, Value))
        return;
    FContactLink->SetOrvTable(Value);
    RefreshAll();
}

void TContactDetailList::SetDetailTable(TOrvLinkedTable* Value)
{
    if (Refer(FDetailTable, Value))
        FDetailLink->SetOrvTable(Value);
}

void TContactDetailList::SetListMode(TOrvListMode Value)
{
    FListMode = Value;
    RefreshAll();
}

bool TContactDetailList::ContactTableOpen() const
{
    return FContactTable != nullptr && FContactTable->Active();
}

void TContactDetailList::RefreshAll()
{
    // Property setters run while the form description is read, when other properties may still be
    // unset; Loaded makes up for the refreshes skipped here.
    if (IsLoading())
        return;
    UpdateObjectList_Internal();
    UpdateView();
}

void TContactDetailList::UpdateView()
{
    if (IsLoading())
        return;
    Items()->BeginUpdate();
    try {
        // EndUpdate must match BeginUpdate even when the subclass throws, or the list would stay
        // frozen.
        UpdateView_Internal();
    } catch (...) {
        Items()->EndUpdate();
        throw;
    }
    Items()->EndUpdate();
    ItemsShown();
    // Measured once the window shows the new rows.
    if (FSizeColumnsOnlyInSight && !VisibleWithinForm(this))
        FColumnsStale = true;
    else
        SizeColumns();
    if (AfterUpdateView)
        AfterUpdateView(this);
}

int TContactDetailList::MaxColumnWidth(int) const
{
    return 0;
}

// Does nothing unless a rebuild took place out of sight, so the owner may call it whenever the
// list is shown.
void TContactDetailList::SizeColumnsIfStale()
{
    if (FColumnsStale)
        SizeColumns();
}

void TContactDetailList::SizeColumns()
{
    FColumnsStale = false;
    // Widths are measured by the window control, so without a handle there is nothing to measure.
    if (!HandleAllocated())
        return;
    for (int i = 0; i < Columns()->Count(); ++i) {
        TListColumn* column = Columns()->Items(i);
        column->SetWidth(LVSCW_AUTOSIZE_USEHEADER);
        const int cap = MaxColumnWidth(i);
        // A cap of 0 leaves the measured width as it is.
        if (cap > 0 && column->Width() > cap)
            column->SetWidth(cap);
    }
    StretchLastColumn();
}

void TContactDetailList::StretchLastColumn()
{
    const int count = Columns()->Count();
    if (count == 0)
        return;
    int others = 0;
    for (int i = 0; i < count - 1; ++i)
        others += Columns()->Items(i)->Width();
    // With a list 508 wide and other columns totalling 300, the last gets 508 - (300 + 17 + 4) - 1
    // = 186. When the others take 500 the result would be -14, so it is held at 0.
    Columns()->Items(count - 1)->SetWidth(std::max(0, Width() - (others + ScrollBarRoom + 4) - 1));
}

void TContactDetailList::Loaded()
{
    // The inherited call comes first so that the loading state is over; RefreshAll would return at
    // once otherwise.
    TOrvCustomListView::Loaded();
    RefreshAll();
}

void TContactDetailList::Resize()
{
    TOrvCustomListView::Resize();
    StretchLastColumn();
}

void TContactDetailList::Notification(TComponent* AComponent, TOperation Operation)
{
    TOrvCustomListView::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FZelDB)
        FZelDB = nullptr;
    if (AComponent == FContactTable) {
        // The pointer is cleared before the link is detached, so a refresh set off by detaching
        // finds no contact table instead of one being destroyed.
        FContactTable = nullptr;
        FContactLink->SetOrvTable(nullptr);
    }
    if (AComponent == FDetailTable) {
        FDetailTable = nullptr;
        FDetailLink->SetOrvTable(nullptr);
    }
}
