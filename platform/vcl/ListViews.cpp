/*
 * Implements a list view whose items and columns are objects of their own, mirrored into a native
 * window while one exists. Changes go to the window as LVM_ messages; the window asks back for
 * texts and images and reports edits and selection as notifications, which CNNotify hands out.
 * Rows are matched by index, so the item vector, each FIndex and the window's rows must agree in
 * order. In owner-data mode one reusable item is filled for whichever row is asked for. Row
 * messages are dropped during an update, and FillRows sends all rows afresh when it ends.
 */
#include "ListViews.h"

#include "CodePages.h"
#include "ImgList.h"
#include "WinUser.h"

#include <algorithm>

namespace {

int AlignmentFormat(TAlignment Alignment)
{
    switch (Alignment) {
    case taRightJustify: return LVCFMT_RIGHT;
    case taCenter: return LVCFMT_CENTER;
    default: return LVCFMT_LEFT;
    }
}

// The window's order after a sort: the rows' items in their new places.
int CompareByIndex(LPARAM Param1, LPARAM Param2, LPARAM)
{
    // The parameters are the item pointers that SendRow stored as lParam. Indexes are not negative
    // here, so the difference cannot overflow.
    return reinterpret_cast<TListItem*>(Param1)->Index() - reinterpret_cast<TListItem*>(Param2)->Index();
}

void CopyText(const WideString& Text, WideChar* Buffer, int Size)
{
    if (Buffer == nullptr || Size <= 0)
        return;
    // One place is kept for the terminating zero: with Size 4, "Hello" becomes "Hel".
    const std::size_t Count = std::min<std::size_t>(Text.size(), static_cast<std::size_t>(Size) - 1);
    std::copy_n(Text.data(), Count, Buffer);
    Buffer[Count] = 0;
}
} // namespace

// The sub-items of one item: every change is shown by the item's view.
class TSubItems : public TStringList {
public:
    explicit TSubItems(TListItem* Owner) : FOwner(Owner) {}

    void Put(int Index, const AnsiString& S) override
    {
        TStringList::Put(Index, S);
        // Column 0 is the caption, so sub-item 0 is shown in column 1.
        Changed(Index + 1);
    }
    void InsertObject(int Index, const AnsiString& S, TObject* AObject) override
    {
        TStringList::InsertObject(Index, S, AObject);
        // -1 reports the whole row, since an insertion shifts the later sub-items to other
        // columns.
        Changed(-1);
    }
    void Delete(int Index) override
    {
        TStringList::Delete(Index);
        Changed(-1);
    }
    void Clear() override
    {
        if (GetCount() == 0)
            return;
        TStringList::Clear();
        Changed(-1);
    }

protected:
    void SetUpdateState(bool Updating) override
    {
        // Changed keeps silent while an update is open, so its end reports the row as a whole.
        if (!Updating)
            Changed(-1);
    }

private:
    void Changed(int Column)
    {
        // An item cut off from its list, as happens just before it is deleted, has no view to
        // tell.
        if (UpdateCount() == 0 && FOwner->ListView() != nullptr)
            FOwner->ListView()->ItemTextChanged(FOwner, Column);
    }

    TListItem* FOwner;
};

const TTypeInfo& TypeInfoViewStyle()
{
    static const TTypeInfo Info = EnumTypeInfo(u"TViewStyle", {u"vsIcon", u"vsSmallIcon", u"vsList", u"vsReport"});
    return Info;
}

// ---- columns -------------------------------------------------------------------------

TListColumn::TListColumn(TCollection* Collection) : TCollectionItem(nullptr)
{
    // Joined only now: the collection shows its columns as soon as one joins.
    SetCollection(Collection);
}

const TClassInfo& TListColumn::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TListColumn>(u"TListColumn", &TCollectionItem::StaticClassInfo())
        .Property(u"Alignment", TypeInfoAlignment(), &TListColumn::Alignment, &TListColumn::SetAlignment)
        .Default(taLeftJustify)
        .Property(u"Caption", TypeInfoWideString(), &TListColumn::Caption, &TListColumn::SetCaption)
        .Property(u"Width", TypeInfoInteger(), &TListColumn::Width, &TListColumn::SetWidth).Default(50)
        .Build();
    return Info;
}

void TListColumn::Assign(TPersistent* Source)
{
    auto* Other = dynamic_cast<TListColumn*>(Source);
    if (Other == nullptr) {
        TCollectionItem::Assign(Source);
        return;
    }
    // Both fields are set directly so that a single Changed covers them. The width needs its own
    // call, because SendColumn leaves it out for a column the window already has.
    FCaption = Other->Caption();
    FAlignment = Other->Alignment();
    Changed(false);
    SetWidth(Other->Width());
}

TCustomListView* TListColumn::View() const
{
    // Null for a column without a collection or in one of another class; callers have to test for
    // it.
    auto* Columns = dynamic_cast<TListColumns*>(Collection());
    return Columns == nullptr ? nullptr : Columns->Owner();
}

void TListColumn::SetCaption(const WideString& Value)
{
    if (FCaption == Value)
        return;
    FCaption = Value;
    Changed(false);
}

int TListColumn::Width() const
{
    // While the window shows this column it is asked, as the user may have dragged the divider.
    // FWindowColumns counts the columns the window really has, so one that has not reached it yet
    // answers with the stored width.
    TCustomListView* ListView = View();
    if (ListView != nullptr && ListView->HandleAllocated() && Index() < ListView->FWindowColumns)
        return static_cast<int>(SendMessageW(ListView->Handle(), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(Index()), 0));
    return FWidth;
}

void TListColumn::SetWidth(int Value)
{
    // Stored even without a window, since SendColumn inserts the column with this value later.
    FWidth = Value;
    TCustomListView* ListView = View();
    if (ListView != nullptr && ListView->HandleAllocated() && Index() < ListView->FWindowColumns)
        SendMessageW(ListView->Handle(), LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(Index()), Value);
}

void TListColumn::SetAlignment(TAlignment Value)
{
    if (FAlignment == Value)
        return;
    FAlignment = Value;
    Changed(false);
}

TListColumns::TListColumns(TCustomListView* Owner) : TListColumns(Owner, TListColumn::StaticClassInfo())
{
}

TListColumns::TListColumns(TCustomListView* Owner, const TClassInfo& ItemClass) : TCollection(ItemClass), FOwner(Owner)
{
}

const TClassInfo& TListColumns::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TListColumns>(u"TListColumns", &TCollection::StaticClassInfo()).Build();
    return Info;
}

void TListColumns::Update(TCollectionItem* Item)
{
    // A null Item makes ColumnsChanged rebuild all the window's columns instead of updating one.
    if (FOwner != nullptr)
        FOwner->ColumnsChanged(static_cast<TListColumn*>(Item));
}

// ---- items ---------------------------------------------------------------------------

TListItem::TListItem(TListItems* Owner) : FOwner(Owner), FSubItems(new TSubItems(this))
{
}

TListItem::~TListItem()
{
    delete FSubItems;
}

const TClassInfo& TListItem::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TListItem>(u"TListItem", &TPersistent::StaticClassInfo()).Build();
    return Info;
}

void TListItem::Assign(TPersistent* Source)
{
    auto* Other = dynamic_cast<TListItem*>(Source);
    if (Other == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    SetCaption(Other->Caption());
    // Data, indent and overlay index are plain copies that send nothing to the window. The
    // selection is not taken over.
    FData = Other->Data();
    SetImageIndex(Other->ImageIndex());
    FIndent = Other->Indent();
    FOverlayIndex = Other->OverlayIndex();
    SetStateIndex(Other->StateIndex());
    FSubItems->Assign(Other->SubItems());
    SetChecked(Other->Checked());
}

TCustomListView* TListItem::ListView() const
{
    return FOwner == nullptr ? nullptr : FOwner->Owner();
}

void TListItem::SetCaption(const WideString& Value)
{
    if (FCaption == Value)
        return;
    FCaption = Value;
    if (TCustomListView* View = ListView())
        View->ItemTextChanged(this, 0);
}

void TListItem::SetSubItems(TStrings* Value)
{
    // The strings are copied into the item's own list, so Value stays the caller's. Null leaves
    // the sub-items as they are.
    if (Value != nullptr)
        FSubItems->Assign(Value);
}

void TListItem::SetImageIndex(int Value)
{
    if (FImageIndex == Value)
        return;
    FImageIndex = Value;
    Update();
}

void TListItem::SetStateIndex(int Value)
{
    if (FStateIndex == Value)
        return;
    FStateIndex = Value;
    // With check boxes the state image shows the check mark, so the index is then merely
    // remembered; SetCheckboxes sends it when the boxes are turned off.
    if (TCustomListView* View = ListView(); View != nullptr && !View->Checkboxes())
        View->SendRowState(FIndex, View->RowState(this), LVIS_STATEIMAGEMASK);
}

bool TListItem::Selected() const
{
    TCustomListView* View = ListView();
    // Owner-data rows have no stored selection: the window is asked about the row this shared item
    // stands for at the moment.
    if (View != nullptr && View->OwnerData())
        return View->HandleAllocated() &&
               (SendMessageW(View->Handle(), LVM_GETITEMSTATE, static_cast<WPARAM>(FIndex), LVIS_SELECTED) &
                LVIS_SELECTED) != 0;
    return FSelected;
}

void TListItem::SetSelected(bool Value)
{
    // FSelected is left to SelectItem, which compares it with Value to see whether anything
    // changes.
    if (TCustomListView* View = ListView())
        View->SelectItem(this, Value);
    else
        FSelected = Value;
}

void TListItem::SetChecked(bool Value)
{
    if (FChecked == Value)
        return;
    // Remembered in either mode, but shown only while the view has check boxes.
    FChecked = Value;
    if (TCustomListView* View = ListView(); View != nullptr && View->Checkboxes())
        View->SendRowState(FIndex, View->RowState(this), LVIS_STATEIMAGEMASK);
}

void TListItem::Delete()
{
    // An item its list does not hold is freed directly. In both cases the caller's pointer is dead
    // afterwards.
    if (FOwner != nullptr && FOwner->IndexOf(this) >= 0)
        FOwner->Delete(FIndex);
    else
        delete this;
}

TRect TListItem::DisplayRect() const
{
    TCustomListView* View = ListView();
    // LVM_GETITEMRECT reads from Left which rectangle is wanted, here the whole item, and then
    // overwrites all four fields.
    TRect Bounds{LVIR_BOUNDS, 0, 0, 0};
    if (View == nullptr || !View->HandleAllocated() ||
        SendMessageW(View->Handle(), LVM_GETITEMRECT, static_cast<WPARAM>(FIndex), reinterpret_cast<LPARAM>(&Bounds)) == 0)
        return TRect{};
    return Bounds;
}

void TListItem::Update()
{
    if (TCustomListView* View = ListView())
        View->ItemTextChanged(this, -1);
}

void TListItem::EditCaption()
{
    TCustomListView* View = ListView();
    if (View == nullptr || FIndex < 0)
        return;
    // LVM_EDITLABELW requires the list view to have the focus already.
    View->SetFocus();
    SendMessageW(View->Handle(), LVM_EDITLABELW, static_cast<WPARAM>(FIndex), 0);
}

TListItems::TListItems(TCustomListView* Owner) : FOwner(Owner)
{
}

TListItems::~TListItems()
{
    for (TListItem* Item : FItems) {
        // Cut off first, so that nothing the item does while it is destroyed reaches the view.
        Item->FOwner = nullptr;
        delete Item;
    }
    // The shared owner-data item is not in FItems and is freed separately.
    if (FOwnerDataItem != nullptr) {
        FOwnerDataItem->FOwner = nullptr;
        delete FOwnerDataItem;
    }
}

const TClassInfo& TListItems::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TListItems>(u"TListItems", &TPersistent::StaticClassInfo()).Build();
    return Info;
}

void TListItems::Assign(TPersistent* Source)
{
    auto* Other = dynamic_cast<TListItems*>(Source);
    if (Other == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    // Clear would empty the source before anything was copied.
    if (Other == this)
        return;
    // Without the guard each added item would send its own messages; with it the rows are filled
    // once at the end.
    TUpdateGuard<TListItems> Update(this);
    Clear();
    for (TListItem* Item : Other->FItems)
        Add()->Assign(Item);
}

TListItem* TListItems::Add()
{
    return InsertNew(static_cast<int>(FItems.size()));
}

TListItem* TListItems::Insert(int Index)
{
    // Positions out of range are moved to the nearest end: in a list of three, -1 inserts at the
    // front and 99 at the end. Delete raises an error instead.
    return InsertNew(std::clamp(Index, 0, static_cast<int>(FItems.size())));
}

TListItem* TListItems::InsertNew(int Index)
{
    // Created before the vector is touched, so an exception from the class choice leaves the list
    // as it was.
    TListItem* Item = FOwner->CreateListItem();
    FItems.insert(FItems.begin() + Index, Item);
    // Must come before InsertRow, which sends FIndex as the place of the new row.
    Renumber(Index);
    FOwner->InsertRow(Item);
    return Item;
}

void TListItems::Delete(int Index)
{
    if (Index < 0 || Index >= static_cast<int>(FItems.size()))
        ListIndexError(Index);
    TListItem* Item = FItems[static_cast<std::size_t>(Index)];
    // The window drops its row while the item still exists and the indexes still match. In the
    // other order it could ask about an item that is gone.
    FOwner->DeleteRow(Index);
    FItems.erase(FItems.begin() + Index);
    // Items after the gap move down: after Delete(1) in a list of four, the former 2 and 3 become
    // 1 and 2.
    Renumber(Index);
    Item->FOwner = nullptr;
    delete Item;
}

void TListItems::Clear()
{
    if (FItems.empty())
        return;
    if (FOwner->WindowReady())
        SendMessageW(FOwner->Handle(), LVM_DELETEALLITEMS, 0, 0);
    // Swapped out first, so the list is already empty while its items are being destroyed.
    std::vector<TListItem*> Gone;
    Gone.swap(FItems);
    for (TListItem* Item : Gone) {
        Item->FOwner = nullptr;
        delete Item;
    }
}

int TListItems::Count() const
{
    return FOwner->OwnerData() ? FOwnerDataCount : static_cast<int>(FItems.size());
}

void TListItems::SetCount(int Value)
{
    // With stored items the count is the size of the vector and cannot be set.
    if (!FOwner->OwnerData())
        return;
    FOwnerDataCount = std::max(0, Value);
    if (FOwner->WindowReady())
        SendMessageW(FOwner->Handle(), LVM_SETITEMCOUNT, static_cast<WPARAM>(FOwnerDataCount), 0);
}

TListItem* TListItems::Item(int Index)
{
    // The result is the one shared item, so the next request for another row overwrites what this
    // call returned. The index is not checked in this mode.
    if (FOwner->OwnerData())
        return FOwner->FetchOwnerDataItem(Index, LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE);
    if (Index < 0 || Index >= static_cast<int>(FItems.size()))
        ListIndexError(Index);
    return FItems[static_cast<std::size_t>(Index)];
}

int TListItems::IndexOf(const TListItem* Item) const
{
    // Searches for the pointer instead of relying on FIndex, so the answer is right for an item of
    // another list too.
    const auto It = std::find(FItems.begin(), FItems.end(), Item);
    return It == FItems.end() ? -1 : static_cast<int>(It - FItems.begin());
}

void TListItems::BeginUpdate()
{
    ++FUpdateCount;
}

void TListItems::EndUpdate()
{
    // An EndUpdate without its BeginUpdate is ignored, which keeps the count from going negative.
    if (FUpdateCount == 0)
        return;
    // Updates nest, and the outermost end alone refills the window. Everything is sent again
    // because the row messages in between were dropped.
    if (--FUpdateCount == 0 && FOwner->WindowReady())
        FOwner->FillRows();
}

void TListItems::Renumber(int From)
{
    // Items before From have not moved and keep their index.
    for (std::size_t I = static_cast<std::size_t>(From); I < FItems.size(); ++I)
        FItems[I]->FIndex = static_cast<int>(I);
}

// ---- the view ------------------------------------------------------------------------

TCustomListView::TCustomListView(TComponent* AOwner)
    : TCustomListControl(AOwner), FColumns(new TListColumns(this)), FItems(new TListItems(this))
{
    SetBounds(Left(), Top(), 250, 150);
}

TCustomListView::~TCustomListView()
{
    // The window goes first: it must not ask for texts of items that are gone.
    Destroying();
    DestroyHandle();
    delete FItems;
    delete FColumns;
}

const TClassInfo& TCustomListView::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TCustomListView>(u"TCustomListView", &TCustomListControl::StaticClassInfo())
            .Property(u"Checkboxes", TypeInfoBoolean(), &TCustomListView::Checkboxes, &TCustomListView::SetCheckboxes)
            .Default(false)
            .Property(u"LargeImages", ClassTypeInfo<TCustomImageList>(), &TCustomListView::LargeImages,
                      &TCustomListView::SetLargeImages)
            .Property(u"OwnerDraw", TypeInfoBoolean(), &TCustomListView::OwnerDraw, &TCustomListView::SetOwnerDraw)
            .Default(false)
            .Property(u"SmallImages", ClassTypeInfo<TCustomImageList>(), &TCustomListView::SmallImages,
                      &TCustomListView::SetSmallImages)
            .Property(u"ColumnClick", TypeInfoBoolean(), &TCustomListView::ColumnClick, &TCustomListView::SetColumnClick)
            .Default(true)
            .Property(u"Columns", ClassTypeInfo<TListColumns>(), &TCustomListView::Columns, &TCustomListView::SetColumns)
            .Property(u"GridLines", TypeInfoBoolean(), &TCustomListView::GridLines, &TCustomListView::SetGridLines)
            .Default(false)
            .Property(u"HideSelection", TypeInfoBoolean(), &TCustomListView::HideSelection,
                      &TCustomListView::SetHideSelection)
            .Default(true)
            .Property(u"Items", ClassTypeInfo<TListItems>(), &TCustomListView::Items, &TCustomListView::SetItems)
            .Stored(&TCustomListView::IsItemsStored)
            .Property(u"MultiSelect", TypeInfoBoolean(), &TCustomListView::MultiSelect, &TCustomListView::SetMultiSelect)
            .Default(false)
            .Property(u"OwnerData", TypeInfoBoolean(), &TCustomListView::OwnerData, &TCustomListView::SetOwnerData)
            .Default(false)
            .Property(u"ReadOnly", TypeInfoBoolean(), &TCustomListView::ReadOnly, &TCustomListView::SetReadOnly)
            .Default(false)
            .Property(u"RowSelect", TypeInfoBoolean(), &TCustomListView::RowSelect, &TCustomListView::SetRowSelect)
            .Default(false)
            .Property(u"ViewStyle", TypeInfoViewStyle(), &TCustomListView::ViewStyle, &TCustomListView::SetViewStyle)
            .Default(vsIcon)
            .Event(u"OnColumnClick", &TCustomListView::OnColumnClick)
            .Event(u"OnCompare", &TCustomListView::OnCompare)
            .Event(u"OnData", &TCustomListView::OnData)
            .Event(u"OnDataFind", &TCustomListView::OnDataFind)
            .Event(u"OnEdited", &TCustomListView::OnEdited)
            .Event(u"OnEditing", &TCustomListView::OnEditing)
            .Event(u"OnSelectItem", &TCustomListView::OnSelectItem)
            .Build();
    return Info;
}

// The view takes over the new object and frees it in its destructor. The old one is freed at once,
// so pointers into it become invalid.
void TCustomListView::ReplaceColumns(TListColumns* Columns)
{
    delete FColumns;
    FColumns = Columns;
}

// Ownership passes as in ReplaceColumns. No row is sent or removed here; a window gets its rows in
// CreateWnd or at the end of an update.
void TCustomListView::ReplaceItems(TListItems* Items)
{
    delete FItems;
    FItems = Items;
}

void TCustomListView::SetViewStyle(TViewStyle Value)
{
    if (FViewStyle == Value)
        return;
    FViewStyle = Value;
    // The style is a creation style set in CreateParams, so the window has to be made anew;
    // CreateWnd then fills it from the columns and items.
    RecreateWnd();
}

void TCustomListView::SetMultiSelect(bool Value)
{
    if (FMultiSelect == Value)
        return;
    FMultiSelect = Value;
    if (!Value && !FOwnerData) {
        // One selected item at most: the first keeps its place.
        bool Seen = false;
        for (TListItem* Item : FItems->FItems) {
            // With items 2, 5 and 7 selected, 2 stays, and 5 and 7 are deselected through
            // SelectItem, which also raises OnSelectItem for them.
            if (Item->FSelected && Seen)
                SelectItem(Item, false);
            Seen = Seen || Item->FSelected;
        }
    }
    RecreateWnd();
}

void TCustomListView::SetReadOnly(bool Value)
{
    if (FReadOnly == Value)
        return;
    FReadOnly = Value;
    RecreateWnd();
}

void TCustomListView::SetHideSelection(bool Value)
{
    if (FHideSelection == Value)
        return;
    FHideSelection = Value;
    RecreateWnd();
}

void TCustomListView::SetColumnClick(bool Value)
{
    if (FColumnClick == Value)
        return;
    FColumnClick = Value;
    RecreateWnd();
}

void TCustomListView::SetOwnerData(bool Value)
{
    if (FOwnerData == Value)
        return;
    // Stored items and the owner-data count are both emptied, so no row of the old mode carries
    // over. The flag must be set before RecreateWnd, because CreateParams turns it into
    // LVS_OWNERDATA.
    FItems->Clear();
    FItems->FOwnerDataCount = 0;
    FOwnerData = Value;
    RecreateWnd();
}

void TCustomListView::SetCheckboxes(bool Value)
{
    if (FCheckboxes == Value)
        return;
    FCheckboxes = Value;
    SendExtendedStyle();
    // The check marks are state images, which the new style shows or drops.
    if (!FOwnerData)
        for (TListItem* Item : FItems->FItems)
            SendRowState(Item->FIndex, RowState(Item), LVIS_STATEIMAGEMASK);
}

void TCustomListView::SetOwnerDraw(bool Value)
{
    if (FOwnerDraw == Value)
        return;
    FOwnerDraw = Value;
    if (HandleAllocated())
        RecreateWnd();
}

void TCustomListView::SetImageList(TCustomImageList*& Field, TCustomImageList* Value)
{
    if (Field != nullptr)
        Field->RemoveFreeNotification(this);
    Field = Value;
    if (Field != nullptr)
        Field->FreeNotification(this);
    if (HandleAllocated())
        SendImageLists();
}

void TCustomListView::SetSmallImages(TCustomImageList* Value)
{
    SetImageList(FSmallImages, Value);
}

void TCustomListView::SetLargeImages(TCustomImageList* Value)
{
    SetImageList(FLargeImages, Value);
}

void TCustomListView::SendImageLists()
{
    // The lParam is the image list object itself, not a native handle; null takes the list away
    // from the window.
    SendMessageW(Handle(), LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(FSmallImages));
    SendMessageW(Handle(), LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(FLargeImages));
}

void TCustomListView::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomListControl::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    // One list may serve as both small and large images, so the two fields are tested
    // independently.
    if (AComponent == FSmallImages)
        SetSmallImages(nullptr);
    if (AComponent == FLargeImages)
        SetLargeImages(nullptr);
}

void TCustomListView::SetRowSelect(bool Value)
{
    if (FRowSelect == Value)
        return;
    FRowSelect = Value;
    SendExtendedStyle();
}

void TCustomListView::SetGridLines(bool Value)
{
    if (FGridLines == Value)
        return;
    FGridLines = Value;
    SendExtendedStyle();
}

// ---- selection -----------------------------------------------------------------------

TListItem* TCustomListView::Selected()
{
    if (FOwnerData) {
        if (!HandleAllocated())
            return nullptr;
        // Starting at -1 finds the first selected row. Only the window knows the selection in this
        // mode, so without a handle there is none.
        const auto Row = static_cast<int>(SendMessageW(Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
        return Row < 0 ? nullptr : FItems->Item(Row);
    }
    for (TListItem* Item : FItems->FItems)
        if (Item->FSelected)
            return Item;
    return nullptr;
}

void TCustomListView::SetSelected(TListItem* Item)
{
    if (FOwnerData) {
        // Index -1 addresses all rows at once, which clears the old selection before the new row
        // is set.
        SendRowState(-1, 0, LVIS_SELECTED);
        if (Item != nullptr)
            SendRowState(Item->Index(), LVIS_SELECTED, LVIS_SELECTED);
        return;
    }
    // Other items are deselected even with MultiSelect on, so Item alone remains selected. A null
    // Item just clears the selection.
    for (TListItem* Other : FItems->FItems)
        if (Other != Item && Other->FSelected)
            SelectItem(Other, false);
    if (Item != nullptr)
        SelectItem(Item, true);
}

int TCustomListView::SelCount()
{
    if (!FOwnerData)
        return static_cast<int>(std::count_if(FItems->FItems.begin(), FItems->FItems.end(),
                                              [](const TListItem* Item) { return Item->FSelected; }));
    if (!HandleAllocated())
        return 0;
    int Count = 0;
    // Each request starts after the row found last. With rows 1 and 4 selected the window answers
    // 1, 4 and -1, and the count ends at 2.
    for (auto Row = static_cast<WPARAM>(-1);; ++Count) {
        const LRESULT Next = SendMessageW(Handle(), LVM_GETNEXTITEM, Row, LVNI_SELECTED);
        if (Next < 0)
            return Count;
        Row = static_cast<WPARAM>(Next);
    }
}

void TCustomListView::AddItem(const WideString& Item, TObject* AObject)
{
    TListItem* Added = FItems->Add();
    Added->SetCaption(Item);
    Added->SetData(AObject);
}

void TCustomListView::CopySelection(TCustomListControl* Destination)
{
    for (TListItem* Item : FItems->FItems)
        if (Item->FSelected)
            Destination->AddItem(Item->Caption(), static_cast<TObject*>(Item->Data()));
}

int TCustomListView::ItemIndex()
{
    TListItem* Item = Selected();
    return Item == nullptr ? -1 : Item->Index();
}

void TCustomListView::SetItemIndex(int Value)
{
    // Any value out of range, -1 included, clears the selection.
    SetSelected(Value >= 0 && Value < FItems->Count() ? FItems->Item(Value) : nullptr);
}

WideString TCustomListView::ItemText(int Index)
{
    return Index >= 0 && Index < FItems->Count() ? FItems->Item(Index)->Caption() : WideString();
}

void TCustomListView::SelectItem(TListItem* Item, bool Value)
{
    if (FOwnerData) {
        SendRowState(Item->FIndex, Value ? LVIS_SELECTED : 0, LVIS_SELECTED);
        return;
    }
    if (Item->FSelected == Value)
        return;
    // In a single-selection view the old item goes off, with its own event, before the new one
    // comes on. The recursion is one level deep, since the inner call passes false and skips this
    // loop.
    if (Value && !FMultiSelect)
        for (TListItem* Other : FItems->FItems)
            if (Other != Item && Other->FSelected)
                SelectItem(Other, false);
    // Set before the message goes out: the window reports the change back through LVN_ITEMCHANGED,
    // and ItemChanged, finding the field already equal, does not raise OnSelectItem a second time.
    Item->FSelected = Value;
    SendRowState(Item->FIndex, Value ? LVIS_SELECTED : 0, LVIS_SELECTED);
    // Raised here and not by way of the window, so it also comes while there is no handle.
    if (OnSelectItem)
        OnSelectItem(this, Item, Value);
}

// ---- sorting -------------------------------------------------------------------------

void TCustomListView::AlphaSort()
{
    CustomSort(nullptr, 0);
}

int TCustomListView::CompareItems(TListItem* Item1, TListItem* Item2, LPARAM Data)
{
    // A negative result puts Item1 first. A handler that leaves Compare at 0 declares the items
    // equal, and they keep their present order.
    if (OnCompare) {
        int Compare = 0;
        OnCompare(this, Item1, Item2, static_cast<int>(Data), Compare);
        return Compare;
    }
    return lstrcmpW(Item1->Caption().c_str(), Item2->Caption().c_str());
}

bool TCustomListView::CustomSort(PFNLVCOMPARE SortProc, LPARAM SortData)
{
    // There are no stored items to reorder in owner-data mode; the order belongs to whoever
    // answers OnData.
    if (FOwnerData)
        return false;
    std::vector<TListItem*>& Items = FItems->FItems;
    // Stable, so rows that compare equal stay as an earlier sort left them. The comparison must be
    // consistent, with A before B ruling out B before A, because std::stable_sort gives no defined
    // result otherwise.
    std::stable_sort(Items.begin(), Items.end(), [&](TListItem* A, TListItem* B) {
        const int Compare = SortProc != nullptr
                                ? SortProc(reinterpret_cast<LPARAM>(A), reinterpret_cast<LPARAM>(B), SortData)
                                : CompareItems(A, B, SortData);
        return Compare < 0;
    });
    // CompareByIndex reads the new indexes, so they have to be set before the window sorts. For
    // "b", "a" the sorted vector gives "a" index 0 and "b" index 1; the window then compares 0 - 1
    // and puts "a" first.
    FItems->Renumber(0);
    if (WindowReady())
        SendMessageW(Handle(), LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&CompareByIndex));
    return true;
}

void TCustomListView::UpdateItems(int FirstIndex, int LastIndex)
{
    if (WindowReady())
        SendMessageW(Handle(), LVM_REDRAWITEMS, static_cast<WPARAM>(FirstIndex), static_cast<LPARAM>(LastIndex));
}

// ---- the items' events -----------------------------------------------------------------

const TListItemClass* TCustomListView::ChooseItemClass(const TListItemClass& Default)
{
    const TListItemClass* Class = &Default;
    if (OnCreateItemClass)
        OnCreateItemClass(this, Class);
    return Class;
}

TListItem* TCustomListView::CreateListItem()
{
    const TListItemClass* Class = ChooseItemClass(ListItemClassOf<TListItem>());
    // The handler may have chosen null or a class of another kind, while the view uses the result
    // as a TListItem throughout.
    if (Class == nullptr || !Class->Info().InheritsFrom(TListItem::StaticClassInfo()))
        throw EInvalidOperation(u"OnCreateItemClass must choose a list-item class");
    // The item knows its list from here on but is not in it yet: InsertNew places it, or
    // FetchOwnerDataItem keeps it as the shared item.
    return Class->Create(FItems);
}

bool TCustomListView::CanEdit(TListItem* Item)
{
    bool Allow = !FReadOnly;
    // Asked only when the view is not read-only, so the handler can withdraw the permission but
    // not grant it against ReadOnly.
    if (Allow && OnEditing)
        OnEditing(this, Item, Allow);
    return Allow;
}

void TCustomListView::Edit(const LVITEMW& Item)
{
    // The text is null when the user cancelled the edit; the caption then stays.
    if (Item.pszText == nullptr || Item.iItem < 0 || Item.iItem >= FItems->Count())
        return;
    TListItem* Target = FItems->Item(Item.iItem);
    WideString Text(Item.pszText);
    // The handler may change Text, and what it leaves there becomes the caption.
    if (OnEdited)
        OnEdited(this, Target, Text);
    Target->SetCaption(Text);
}

bool TCustomListView::OwnerDataFetch(TListItem* Item, Cardinal)
{
    // Without a handler the item keeps the blank values that FetchOwnerDataItem has just given it.
    if (!OnData)
        return false;
    OnData(this, Item);
    return true;
}

int TCustomListView::OwnerDataFind(TItemFind Find, const WideString& FindString, const TPoint& FindPosition,
                                   void* FindData, int StartIndex, TSearchDirection Direction, bool Wrap)
{
    // -1 means not found and is also the answer when there is no handler.
    int Index = -1;
    if (OnDataFind)
        OnDataFind(this, Find, FindString, FindPosition, FindData, StartIndex, Direction, Wrap, Index);
    return Index;
}

TListItem* TCustomListView::FetchOwnerDataItem(int Index, Cardinal Request)
{
    // A reference to the list's pointer, so the item made on first use is kept there and freed by
    // the list.
    TListItem*& Item = FItems->FOwnerDataItem;
    if (Item == nullptr)
        Item = CreateListItem();
    // A fresh fill: nothing of the row last asked for stays.
    Item->FIndex = Index;
    // Neither this setter nor the Clear below sends a message, because ItemTextChanged stops at
    // once in owner-data mode.
    Item->SetCaption(WideString());
    Item->FSubItems->Clear();
    Item->FImageIndex = -1;
    Item->FData = nullptr;
    OwnerDataFetch(Item, Request);
    return Item;
}

WideString TCustomListView::ItemDisplayText(TListItem* Item, int Column)
{
    if (Column == 0)
        return Item->Caption();
    TStrings* SubItems = Item->SubItems();
    // Column 2 shows sub-item 1, and a column beyond the last sub-item stays empty. Sub-items are
    // byte strings, so they are widened here.
    return Column - 1 < SubItems->Count() ? SystemBytesToWide(SubItems->Strings(Column - 1)) : WideString();
}

void TCustomListView::ItemTextChanged(TListItem* Item, int Column)
{
    // Nothing is sent for the shared owner-data item, for an item not in the list, or during an
    // update, whose end refills the rows anyway. The search through the list comes last because it
    // is the costly test.
    if (FOwnerData || !WindowReady() || Item->FIndex < 0 || FItems->IndexOf(Item) < 0)
        return;
    if (Column < 0) {
        SendMessageW(Handle(), LVM_UPDATE, static_cast<WPARAM>(Item->FIndex), 0);
        return;
    }
    LVITEMW Text;
    Text.iSubItem = Column;
    // The window keeps this mark in place of a text and asks through LVN_GETDISPINFOW when it
    // needs one. GetDisplayInfo then answers from the item, so the text has a single home.
    Text.pszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(Handle(), LVM_SETITEMTEXTW, static_cast<WPARAM>(Item->FIndex), reinterpret_cast<LPARAM>(&Text));
}

// ---- notifications -------------------------------------------------------------------

void TCustomListView::Dispatch(TMessage& Message)
{
    if (Message.Msg == CN_NOTIFY)
        CNNotify(Message);
    else
        TCustomListControl::Dispatch(Message);
}

void TCustomListView::CNNotify(TMessage& Message)
{
    // LParam points to a larger structure that starts with NMHDR. The code tells which one, so
    // each cast below is valid only under its own case.
    auto* Header = reinterpret_cast<NMHDR*>(Message.LParam);
    switch (Header->code) {
    case LVN_GETDISPINFOW: GetDisplayInfo(*reinterpret_cast<NMLVDISPINFOW*>(Header)); return;
    case LVN_ITEMCHANGED: ItemChanged(*reinterpret_cast<NMLISTVIEW*>(Header)); return;
    case NM_CUSTOMDRAW: Message.Result = CustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(Header)); return;
    case NM_RCLICK: {
        const auto& Click = *reinterpret_cast<NMHEADERRCLICK*>(Header);
        // A click beyond the last column is passed on with a null column.
        ColRightClick(Click.iItem >= 0 && Click.iItem < FColumns->Count() ? FColumns->Items(Click.iItem) : nullptr,
                      Click.ptAction);
        return;
    }
    case LVN_COLUMNCLICK: {
        const int Column = reinterpret_cast<NMLISTVIEW*>(Header)->iSubItem;
        if (OnColumnClick && Column >= 0 && Column < FColumns->Count())
            OnColumnClick(this, FColumns->Items(Column));
        return;
    }
    case LVN_BEGINLABELEDITW: {
        const int Row = reinterpret_cast<NMLVDISPINFOW*>(Header)->item.iItem;
        const bool Allowed = Row >= 0 && Row < FItems->Count() && CanEdit(FItems->Item(Row));
        // A nonzero result forbids the edit.
        Message.Result = Allowed ? 0 : 1;
        return;
    }
    case LVN_ENDLABELEDITW: Edit(reinterpret_cast<NMLVDISPINFOW*>(Header)->item); return;
    case LVN_ODFINDITEMW: Message.Result = FindOwnerDataItem(*reinterpret_cast<NMLVFINDITEMW*>(Header)); return;
    case HDN_ENDTRACKW: {
        const auto& Track = *reinterpret_cast<NMHEADERW*>(Header);
        // The mask is tested because cxy means nothing without HDI_WIDTH. The width goes straight
        // into the field, as SetWidth would send it back to the window it came from.
        if (Track.pitem != nullptr && (Track.pitem->mask & HDI_WIDTH) && Track.iItem >= 0 &&
            Track.iItem < std::min(FColumns->Count(), FWindowColumns))
            FColumns->Items(Track.iItem)->FWidth = Track.pitem->cxy;
        return;
    }
    default: TCustomListControl::Dispatch(Message);
    }
}

void TCustomListView::GetDisplayInfo(NMLVDISPINFOW& Info)
{
    LVITEMW& Request = Info.item;
    if (Request.iItem < 0 || Request.iItem >= FItems->Count()) {
        // A row that does not exist still gets a terminated text, since the buffer may hold
        // anything.
        CopyText(WideString(), Request.pszText, Request.cchTextMax);
        return;
    }
    // One fetch serves every field of this request, so OnData runs once and not once per field.
    TListItem* Item = FOwnerData ? FetchOwnerDataItem(Request.iItem, Request.mask) : FItems->Item(Request.iItem);
    if (Request.mask & LVIF_TEXT)
        CopyText(ItemDisplayText(Item, Request.iSubItem), Request.pszText, Request.cchTextMax);
    if (Request.mask & LVIF_IMAGE)
        Request.iImage = Item->ImageIndex();
    if (Request.mask & LVIF_PARAM)
        Request.lParam = reinterpret_cast<LPARAM>(Item->Data());
    if (Request.mask & LVIF_STATE) {
        // Only the state-image bits are replaced; the other bits pass through as the window set
        // them.
        Request.state = (Request.state & ~LVIS_STATEIMAGEMASK) | (RowState(Item) & LVIS_STATEIMAGEMASK);
        Request.stateMask |= LVIS_STATEIMAGEMASK;
    }
}

void TCustomListView::ItemChanged(const NMLISTVIEW& Change)
{
    if ((Change.uChanged & LVIF_STATE) == 0 || Change.iItem < 0 || Change.iItem >= FItems->Count())
        return;
    const bool WasSelected = (Change.uOldState & LVIS_SELECTED) != 0;
    const bool IsSelected = (Change.uNewState & LVIS_SELECTED) != 0;
    if (FOwnerData) {
        // No FSelected is stored for these rows, so the old and new bits of the notification are
        // compared instead.
        if (WasSelected != IsSelected && OnSelectItem)
            OnSelectItem(this, FItems->Item(Change.iItem), IsSelected);
        return;
    }
    TListItem* Item = FItems->Item(Change.iItem);
    // The state image sits in bits 12 to 15: 0x2000 >> 12 gives 2, a checked box, and 0x1000 gives
    // 1, an empty one. Zero means no image and leaves FChecked alone.
    const int StateImage = static_cast<int>((Change.uNewState & LVIS_STATEIMAGEMASK) >> 12);
    if (FCheckboxes && StateImage > 0)
        Item->FChecked = StateImage == 2;
    // A change that SelectItem began finds the field already set and ends here; one that began in
    // the window is stored and reported.
    if (Item->FSelected != IsSelected) {
        Item->FSelected = IsSelected;
        if (OnSelectItem)
            OnSelectItem(this, Item, IsSelected);
    }
}

bool TCustomListView::IsCustomDrawn(TCustomDrawTarget, TCustomDrawStage)
{
    // Switches custom drawing off here; a derived class answers true for the stages it wants to
    // draw.
    return false;
}

bool TCustomListView::CustomDrawItem(TListItem*, TCustomDrawState, TCustomDrawStage)
{
    // True lets the window draw the row itself.
    return true;
}

void TCustomListView::ColRightClick(TListColumn*, const TPoint&) {}

LRESULT TCustomListView::CustomDraw(NMLVCUSTOMDRAW& Draw)
{
    const DWORD Stage = Draw.nmcd.dwDrawStage;
    // At the start of a paint the window learns whether to report single rows. It must do so even
    // if only the post-paint stage is wanted, since that is requested row by row.
    if (Stage == CDDS_PREPAINT)
        return IsCustomDrawn(dtItem, cdPrePaint) || IsCustomDrawn(dtItem, cdPostPaint) ? CDRF_NOTIFYITEMDRAW
                                                                                        : CDRF_DODEFAULT;
    const auto Row = static_cast<int>(Draw.nmcd.dwItemSpec);
    const bool Prepaint = Stage == CDDS_ITEMPREPAINT;
    if ((!Prepaint && Stage != CDDS_ITEMPOSTPAINT) || Draw.nmcd.hdc == nullptr || Row < 0 || Row >= FItems->Count() ||
        !IsCustomDrawn(dtItem, Prepaint ? cdPrePaint : cdPostPaint)) {
        // When only the post-paint stage is drawn, the pre-paint call ends here but still asks for
        // the later notice.
        return Prepaint && IsCustomDrawn(dtItem, cdPostPaint) ? CDRF_NOTIFYPOSTPAINT : CDRF_DODEFAULT;
    }
    TCustomDrawState State = 0;
    if (Draw.nmcd.uItemState & CDIS_SELECTED)
        State |= cdsSelected;
    if (Draw.nmcd.uItemState & CDIS_FOCUS)
        State |= cdsFocused;
    TListItem* Item = FOwnerData ? FetchOwnerDataItem(Row, LVIF_TEXT | LVIF_IMAGE | LVIF_STATE) : FItems->Item(Row);
    TCanvas* Drawing = Canvas();
    // The view's canvas borrows the window's device context for this one notification. Both ways
    // out set the handle back to null, as the context is not the view's to keep.
    Drawing->SetHandle(Draw.nmcd.hdc);
    LRESULT Result = CDRF_DODEFAULT;
    try {
        // Each row starts from the view's own font and colour, so that nothing set for an earlier
        // row carries over and the comparison below sees just what this call changed.
        Drawing->Font()->Assign(Font());
        Drawing->Brush()->SetStyle(TBrushKind::Solid);
        Drawing->Brush()->SetColor(Color());
        const TFontData FontBefore = Drawing->Font()->Data();
        const TColor BrushBefore = Drawing->Brush()->Color();
        const bool DefaultDraw = CustomDrawItem(Item, State, Prepaint ? cdPrePaint : cdPostPaint);
        if (Prepaint) {
            if (!DefaultDraw)
                Result = CDRF_SKIPDEFAULT;
            else if (Drawing->Font()->Data() != FontBefore || Drawing->Brush()->Color() != BrushBefore) {
                // The window draws the row with what the canvas now holds.
                Drawing->RequiredState();
                // The window expects plain RGB values, so symbolic system colours are resolved
                // first. CDRF_NEWFONT tells it that the font in the device context may differ too.
                Draw.clrText = ColorToRGB(Drawing->Font()->Color());
                Draw.clrTextBk = ColorToRGB(Drawing->Brush()->Color());
                Result = CDRF_NEWFONT;
            }
            // The results are bit flags, so this request combines with any of the answers above.
            if (IsCustomDrawn(dtItem, cdPostPaint))
                Result |= CDRF_NOTIFYPOSTPAINT;
        }
    } catch (...) {
        Drawing->SetHandle(nullptr);
        throw;
    }
    Drawing->SetHandle(nullptr);
    return Result;
}

int TCustomListView::FindOwnerDataItem(const NMLVFINDITEMW& Find)
{
    const LVFINDINFOW& Info = Find.lvfi;
    TItemFind Kind = ifData;
    WideString Text;
    // Either flag means a search by text, and LVFI_PARTIAL alone is enough. With neither, the
    // search goes by lParam and the text stays empty.
    if (Info.flags & (LVFI_STRING | LVFI_PARTIAL)) {
        Kind = (Info.flags & LVFI_PARTIAL) ? ifPartialString : ifExactString;
        if (Info.psz != nullptr)
            Text = Info.psz;
    }
    return OwnerDataFind(Kind, Text, TPoint{}, reinterpret_cast<void*>(Info.lParam), Find.iStart, sdAll,
                         (Info.flags & LVFI_WRAP) != 0);
}

// ---- the window ----------------------------------------------------------------------

bool TCustomListView::WindowReady() const
{
    // Row messages depend on this. During an update the window's rows lag behind the items, so an
    // index sent now could hit the wrong row.
    return HandleAllocated() && FItems->FUpdateCount == 0;
}

void TCustomListView::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    // Indexed by FViewStyle, so the order must follow TViewStyle: vsIcon, vsSmallIcon, vsList,
    // vsReport.
    static constexpr DWORD Styles[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
    Params.Style |= Styles[FViewStyle];
    // MultiSelect, HideSelection, ReadOnly and ColumnClick work in reverse: the window style is
    // set when the property is false.
    if (!FMultiSelect)
        Params.Style |= LVS_SINGLESEL;
    if (!FHideSelection)
        Params.Style |= LVS_SHOWSELALWAYS;
    if (!FReadOnly)
        Params.Style |= LVS_EDITLABELS;
    if (FOwnerData)
        Params.Style |= LVS_OWNERDATA;
    if (!FColumnClick)
        Params.Style |= LVS_NOSORTHEADER;
    if (FOwnerDraw)
        Params.Style |= LVS_OWNERDRAWFIXED;
}

void TCustomListView::CreateWindowHandle(const TCreateParams& Params)
{
    SetWindowHandle(WidgetSet().CreateWindow(Params, NativeListView, MakeWindowProcedure()));
}

void TCustomListView::CreateWnd()
{
    TWinControl::CreateWnd();
    // Zero until the columns are in, so that Width and SetWidth do not ask the new window about
    // columns it lacks.
    FWindowColumns = 0;
    SendExtendedStyle();
    for (int I = 0; I < FColumns->Count(); ++I)
        SendColumn(LVM_INSERTCOLUMNW, I, FColumns->Items(I));
    FWindowColumns = FColumns->Count();
    SendImageLists();
    // Last, when the window already has the styles, columns and image lists that the rows are
    // shown with.
    FillRows();
}

void TCustomListView::DestroyWnd()
{
    // Widths the user dragged stay with the columns.
    for (int I = 0; I < FColumns->Count() && I < FWindowColumns; ++I)
        FColumns->Items(I)->FWidth = FColumns->Items(I)->Width();
    // From here on Width answers with the stored value instead of asking a window that is going
    // away.
    FWindowColumns = 0;
    TWinControl::DestroyWnd();
}

void TCustomListView::SendExtendedStyle()
{
    if (!HandleAllocated())
        return;
    DWORD Styles = 0;
    if (FCheckboxes)
        Styles |= LVS_EX_CHECKBOXES;
    if (FRowSelect)
        Styles |= LVS_EX_FULLROWSELECT;
    if (FGridLines)
        Styles |= LVS_EX_GRIDLINES;
    // The first parameter limits the change to these three styles: a bit missing from Styles is
    // switched off, and other extended styles stay untouched.
    SendMessageW(Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES,
                 static_cast<LPARAM>(Styles));
}

void TCustomListView::SendColumn(Cardinal Msg, int Index, TListColumn* Column)
{
    LVCOLUMNW Data;
    // A changed column keeps the width the user may have given it.
    Data.mask = LVCF_FMT | LVCF_TEXT | (Msg == LVM_INSERTCOLUMNW ? LVCF_WIDTH : 0);
    Data.fmt = AlignmentFormat(Column->Alignment());
    Data.cx = Column->FWidth;
    // pszText wants a writable buffer, hence the local copy. It need not outlive the call, because
    // SendMessageW returns after the message was handled.
    WideString Caption = Column->Caption();
    Data.pszText = Caption.data();
    SendMessageW(Handle(), Msg, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&Data));
}

void TCustomListView::ColumnsChanged(TListColumn* Column)
{
    if (!HandleAllocated())
        return;
    // An index below FWindowColumns belongs to a column the window already has. A newly joined one
    // lies beyond that and leads to the rebuild below.
    if (Column != nullptr && Column->Index() < FWindowColumns) {
        SendColumn(LVM_SETCOLUMNW, Column->Index(), Column);
        return;
    }
    // Columns came or went: the window's columns are made anew.
    for (; FWindowColumns > 0; --FWindowColumns)
        SendMessageW(Handle(), LVM_DELETECOLUMN, static_cast<WPARAM>(FWindowColumns - 1), 0);
    // Dragged widths survive the rebuild, because HDN_ENDTRACKW has already stored them in the
    // FWidth that SendColumn inserts.
    for (int I = 0; I < FColumns->Count(); ++I)
        SendColumn(LVM_INSERTCOLUMNW, I, FColumns->Items(I));
    FWindowColumns = FColumns->Count();
}

Cardinal TCustomListView::RowState(const TListItem* Item) const
{
    Cardinal State = Item->FSelected ? LVIS_SELECTED : 0;
    // State images count from 1, with 0 for none: 1 is an empty box and 2 a checked one, and
    // FStateIndex 0 becomes image 1. Check boxes take precedence over FStateIndex.
    if (FCheckboxes)
        State |= INDEXTOSTATEIMAGEMASK(Item->FChecked ? 2 : 1);
    else if (Item->FStateIndex >= 0)
        State |= INDEXTOSTATEIMAGEMASK(Item->FStateIndex + 1);
    return State;
}

void TCustomListView::InsertRow(TListItem* Item)
{
    if (WindowReady())
        SendRow(Item);
}

void TCustomListView::SendRow(TListItem* Item)
{
    LVITEMW Row;
    Row.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
    Row.iItem = Item->FIndex;
    Row.pszText = LPSTR_TEXTCALLBACKW;
    Row.iImage = Item->FImageIndex;
    // Has to be the item and not its Data, because CompareByIndex casts it back to a TListItem.
    Row.lParam = reinterpret_cast<LPARAM>(Item);
    Row.state = RowState(Item);
    Row.stateMask = LVIS_SELECTED | LVIS_STATEIMAGEMASK;
    SendMessageW(Handle(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&Row));
}

void TCustomListView::DeleteRow(int Index)
{
    if (WindowReady())
        SendMessageW(Handle(), LVM_DELETEITEM, static_cast<WPARAM>(Index), 0);
}

void TCustomListView::SendRowState(int Index, Cardinal State, Cardinal Mask)
{
    // -1 is let through because LVM_SETITEMSTATE takes it for all rows; SetSelected clears the
    // selection that way.
    if (!WindowReady() || (Index < 0 && Index != -1))
        return;
    LVITEMW Row;
    Row.mask = LVIF_STATE;
    Row.state = State;
    Row.stateMask = Mask;
    SendMessageW(Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&Row));
}

void TCustomListView::FillRows()
{
    // Starting from an empty window makes the result independent of which messages were dropped
    // before.
    SendMessageW(Handle(), LVM_DELETEALLITEMS, 0, 0);
    if (FOwnerData) {
        // The count is enough in this mode: the window asks for a row's contents when it shows the
        // row.
        SendMessageW(Handle(), LVM_SETITEMCOUNT, static_cast<WPARAM>(FItems->FOwnerDataCount), 0);
        return;
    }
    for (TListItem* Item : FItems->FItems)
        SendRow(Item);
}

const TClassInfo& TListView::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TListView>(u"TListView", &TCustomListView::StaticClassInfo()).Build();
    return Info;
}

TListItem* TCustomListView::GetItemAt(int X, int Y)
{
    for (int I = 0; I < FItems->Count(); ++I) {
        // Right and Bottom are exclusive, so a point on a shared edge belongs to one item. Without
        // a window the rectangle is empty and no point matches.
        const TRect Bounds = FItems->Item(I)->DisplayRect();
        if (X >= Bounds.Left && X < Bounds.Right && Y >= Bounds.Top && Y < Bounds.Bottom)
            return FItems->Item(I);
    }
    return nullptr;
}

TListItem* TCustomListView::DropTarget()
{
    // Kept as an index and tested against the present count, as items may have gone since the last
    // DragOver; a stored pointer could outlive its item.
    return FDropTargetIndex >= 0 && FDropTargetIndex < FItems->Count() ? FItems->Item(FDropTargetIndex) : nullptr;
}

void TCustomListView::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    TListItem* Under = State == dsDragLeave ? nullptr : GetItemAt(X, Y);
    // Set before the base class runs, so that code called from there already finds the new
    // DropTarget.
    FDropTargetIndex = Under != nullptr ? Under->Index() : -1;
    TCustomListControl::DragOver(Source, X, Y, State, Accept);
}

void TCustomListView::DragDrop(TObject* Source, int X, int Y)
{
    TListItem* Under = GetItemAt(X, Y);
    FDropTargetIndex = Under != nullptr ? Under->Index() : -1;
    // The target holds only while the drop is handled, and is reset on the normal way out and on
    // an exception alike.
    try {
        TCustomListControl::DragDrop(Source, X, Y);
    } catch (...) {
        FDropTargetIndex = -1;
        throw;
    }
    FDropTargetIndex = -1;
}
