// The class library's list view over the native "SysListView32": columns,
// items with a caption, sub-items, images, data, selection and check marks,
// view styles, sorting with a compare event, label editing and owner data.
//
// Invariants:
//  - The control holds its columns and items; the window only shows them and
//    is filled from them whenever it is made, so all of it survives
//    RecreateWnd. (In owner-data mode the window also keeps the selection.)
//  - Row i of the window is Items(i), whose lParam is the item: inserting,
//    deleting and sorting items do the same to the rows, in that order.
//  - The window keeps no texts: it asks for each one (LVN_GETDISPINFOW) when
//    it shows it, and the control answers with ItemDisplayText, so a
//    descendant decides what is shown.
//  - In owner-data mode there are no items: the window has Items.Count rows
//    and each text comes from OnData filling the one owner-data item.
//  - Selection and check marks changed in the window reach the items through
//    LVN_ITEMCHANGED; a change the control makes itself goes to the window,
//    whose echo then changes nothing.
//  - While Items is inside BeginUpdate/EndUpdate the window is left alone
//    and refilled once at the end.
#pragma once

#include "Collections.h"
#include "CommCtrl.h"
#include "DBCommon.h"
#include "StdCtrls.h"
#include "Strings.h"

#include <functional>
#include <vector>

class TCustomImageList;
inline constexpr WPARAM LVSIL_NORMAL = 0;
inline constexpr WPARAM LVSIL_SMALL = 1;

inline constexpr WideStringView NativeListView = u"SysListView32";

// ---- the native window's interface, with the platform's numbers ------------------

// Window styles (low word).
inline constexpr DWORD LVS_ICON = 0x0000;
inline constexpr DWORD LVS_REPORT = 0x0001;
inline constexpr DWORD LVS_SMALLICON = 0x0002;
inline constexpr DWORD LVS_LIST = 0x0003;
inline constexpr DWORD LVS_TYPEMASK = 0x0003;
inline constexpr DWORD LVS_SINGLESEL = 0x0004;
inline constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
inline constexpr DWORD LVS_EDITLABELS = 0x0200;
// Each row is drawn by its control (CN_DRAWITEM, one call for the whole row).
inline constexpr DWORD LVS_OWNERDRAWFIXED = 0x0400;
inline constexpr DWORD LVS_OWNERDATA = 0x1000;
inline constexpr DWORD LVS_NOSORTHEADER = 0x8000;
// Extended styles (LVM_SETEXTENDEDLISTVIEWSTYLE: WParam the mask, LParam the styles).
inline constexpr DWORD LVS_EX_GRIDLINES = 0x0001;
inline constexpr DWORD LVS_EX_CHECKBOXES = 0x0004;
inline constexpr DWORD LVS_EX_FULLROWSELECT = 0x0020;

inline constexpr Cardinal LVM_FIRST = 0x1000;
inline constexpr Cardinal LVM_SETIMAGELIST = LVM_FIRST + 3;          // WParam: LVSIL_, LParam: TCustomImageList*
inline constexpr Cardinal LVM_GETITEMCOUNT = LVM_FIRST + 4;
inline constexpr Cardinal LVM_DELETEITEM = LVM_FIRST + 8;             // WParam: row
inline constexpr Cardinal LVM_DELETEALLITEMS = LVM_FIRST + 9;
inline constexpr Cardinal LVM_GETNEXTITEM = LVM_FIRST + 12;           // WParam: row to start after (-1: all), LParam: LVNI_
inline constexpr Cardinal LVM_GETITEMRECT = LVM_FIRST + 14;           // WParam: row, LParam: TRect* (its Left LVIR_)
inline constexpr Cardinal LVM_REDRAWITEMS = LVM_FIRST + 21;           // WParam: first row, LParam: last row
inline constexpr Cardinal LVM_DELETECOLUMN = LVM_FIRST + 28;          // WParam: column
inline constexpr Cardinal LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;        // WParam: column
inline constexpr Cardinal LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;        // WParam: column, LParam: width or LVSCW_
inline constexpr Cardinal LVM_UPDATE = LVM_FIRST + 42;                // WParam: row
inline constexpr Cardinal LVM_SETITEMSTATE = LVM_FIRST + 43;          // WParam: row (-1: all), LParam: LVITEMW
inline constexpr Cardinal LVM_GETITEMSTATE = LVM_FIRST + 44;          // WParam: row, LParam: mask
inline constexpr Cardinal LVM_SETITEMCOUNT = LVM_FIRST + 47;          // WParam: rows (owner data)
inline constexpr Cardinal LVM_SORTITEMS = LVM_FIRST + 48;             // WParam: sort data, LParam: PFNLVCOMPARE
inline constexpr Cardinal LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54;
inline constexpr Cardinal LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55;
inline constexpr Cardinal LVM_INSERTITEMW = LVM_FIRST + 77;           // LParam: LVITEMW; answers the row
inline constexpr Cardinal LVM_GETCOLUMNW = LVM_FIRST + 95;            // WParam: column, LParam: LVCOLUMNW
inline constexpr Cardinal LVM_SETCOLUMNW = LVM_FIRST + 96;            // WParam: column, LParam: LVCOLUMNW
inline constexpr Cardinal LVM_INSERTCOLUMNW = LVM_FIRST + 97;         // WParam: column, LParam: LVCOLUMNW
inline constexpr Cardinal LVM_GETITEMTEXTW = LVM_FIRST + 115;         // WParam: row, LParam: LVITEMW; answers the length
inline constexpr Cardinal LVM_SETITEMTEXTW = LVM_FIRST + 116;         // WParam: row, LParam: LVITEMW
inline constexpr Cardinal LVM_EDITLABELW = LVM_FIRST + 118;           // WParam: row

inline constexpr LPARAM LVNI_ALL = 0x0000;
inline constexpr LPARAM LVNI_SELECTED = 0x0002;
inline constexpr int LVIR_BOUNDS = 0;
inline constexpr LPARAM LVSCW_AUTOSIZE = -1;
inline constexpr LPARAM LVSCW_AUTOSIZE_USEHEADER = -2;

inline constexpr Cardinal LVIF_TEXT = 0x0001;
inline constexpr Cardinal LVIF_IMAGE = 0x0002;
inline constexpr Cardinal LVIF_PARAM = 0x0004;
inline constexpr Cardinal LVIF_STATE = 0x0008;
inline constexpr Cardinal LVIS_FOCUSED = 0x0001;
inline constexpr Cardinal LVIS_SELECTED = 0x0002;
inline constexpr Cardinal LVIS_STATEIMAGEMASK = 0xF000;
// The state image of a row (check boxes: 1 unchecked, 2 checked).
constexpr Cardinal INDEXTOSTATEIMAGEMASK(int Index)
{
    return static_cast<Cardinal>(Index) << 12;
}

struct LVITEMW {
    Cardinal mask = 0;
    int iItem = 0;
    int iSubItem = 0; // 0: the caption; k: sub-item k - 1
    Cardinal state = 0;
    Cardinal stateMask = 0;
    WideChar* pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    LPARAM lParam = 0;
};

inline constexpr Cardinal LVCF_FMT = 0x0001;
inline constexpr Cardinal LVCF_WIDTH = 0x0002;
inline constexpr Cardinal LVCF_TEXT = 0x0004;
inline constexpr int LVCFMT_LEFT = 0;
inline constexpr int LVCFMT_RIGHT = 1;
inline constexpr int LVCFMT_CENTER = 2;

struct LVCOLUMNW {
    Cardinal mask = 0;
    int fmt = LVCFMT_LEFT;
    int cx = 0;
    WideChar* pszText = nullptr;
    int cchTextMax = 0;
};

// Orders two rows by their lParam values: below 0, 0 or above 0.
using PFNLVCOMPARE = int (*)(LPARAM Param1, LPARAM Param2, LPARAM SortData);

// Notifications (CN_NOTIFY, see CommCtrl.h).
inline constexpr int LVN_FIRST = -100;
inline constexpr int LVN_ITEMCHANGED = LVN_FIRST - 1;      // NMLISTVIEW
inline constexpr int LVN_COLUMNCLICK = LVN_FIRST - 8;      // NMLISTVIEW, iSubItem the column
inline constexpr int LVN_BEGINLABELEDITW = LVN_FIRST - 75; // NMLVDISPINFOW; a result of 1 refuses
inline constexpr int LVN_ENDLABELEDITW = LVN_FIRST - 76;   // NMLVDISPINFOW; no text: cancelled
inline constexpr int LVN_GETDISPINFOW = LVN_FIRST - 77;    // NMLVDISPINFOW
inline constexpr int LVN_ODFINDITEMW = LVN_FIRST - 79;     // NMLVFINDITEMW; answers the row or -1

struct NMLISTVIEW {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    Cardinal uNewState = 0;
    Cardinal uOldState = 0;
    Cardinal uChanged = 0; // LVIF_STATE
    LPARAM lParam = 0;
};

struct NMLVDISPINFOW {
    NMHDR hdr;
    LVITEMW item;
};

inline constexpr Cardinal LVFI_PARAM = 0x0001;
inline constexpr Cardinal LVFI_STRING = 0x0002;
inline constexpr Cardinal LVFI_PARTIAL = 0x0008;
inline constexpr Cardinal LVFI_WRAP = 0x0020;

struct LVFINDINFOW {
    Cardinal flags = 0;
    const WideChar* psz = nullptr;
    LPARAM lParam = 0;
};

struct NMLVFINDITEMW {
    NMHDR hdr;
    int iStart = 0;
    LVFINDINFOW lvfi;
};

// The column header's notification that the user gave a column a new width.
inline constexpr int HDN_FIRST = -300;
inline constexpr int HDN_ENDTRACKW = HDN_FIRST - 21; // NMHEADERW
inline constexpr Cardinal HDI_WIDTH = 0x0001;

struct HDITEMW {
    Cardinal mask = 0;
    int cxy = 0;
};

struct NMHEADERW {
    NMHDR hdr;
    int iItem = 0;
    HDITEMW* pitem = nullptr;
};

// The column header was right-clicked (NMHEADERRCLICK): the column under
// the mouse (-1: none) and the point in the view's client coordinates. The
// platform's header sends its bare NM_RCLICK and leaves the hit test to the
// view; here the view's window reports it with the column, and right-clicks
// on rows are not reported this way.
inline constexpr int NM_RCLICK = -5;

struct NMHEADERRCLICK {
    NMHDR hdr;
    int iItem = -1;
    TPoint ptAction;
};

// Custom drawing: before it paints, the window asks its control
// (CDDS_PREPAINT, no DC) whether it wants to hear of each row; then, around
// each row, before (CDDS_ITEMPREPAINT) and, when the answer asked for it,
// after (CDDS_ITEMPOSTPAINT) drawing it, on a DC that paints on the window
// in its client coordinates. CDRF_NEWFONT makes the row take the DC's font
// and the colours clrText and clrTextBk; CDRF_SKIPDEFAULT leaves the row
// undrawn.
inline constexpr int NM_CUSTOMDRAW = -12;
inline constexpr DWORD CDDS_PREPAINT = 0x00001;
inline constexpr DWORD CDDS_POSTPAINT = 0x00002;
inline constexpr DWORD CDDS_ITEM = 0x10000;
inline constexpr DWORD CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
inline constexpr DWORD CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT;
inline constexpr LRESULT CDRF_DODEFAULT = 0x00;
inline constexpr LRESULT CDRF_NEWFONT = 0x02;
inline constexpr LRESULT CDRF_SKIPDEFAULT = 0x04;
inline constexpr LRESULT CDRF_NOTIFYPOSTPAINT = 0x10;
inline constexpr LRESULT CDRF_NOTIFYITEMDRAW = 0x20;
inline constexpr Cardinal CDIS_SELECTED = 0x0001;
inline constexpr Cardinal CDIS_FOCUS = 0x0010;

struct NMCUSTOMDRAW {
    NMHDR hdr;
    DWORD dwDrawStage = 0;
    HDC hdc = nullptr;
    TRect rc;
    std::uintptr_t dwItemSpec = 0; // the row
    Cardinal uItemState = 0;       // CDIS_
    LPARAM lItemlParam = 0;
};

struct NMLVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    TColor clrText = clBlack;    // RGB
    TColor clrTextBk = clWhite;  // RGB
    int iSubItem = 0;
};

// ---- the class library's list view ----------------------------------------------

class TCustomListView;
class TListItems;
class TListItem;

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
const TTypeInfo& TypeInfoViewStyle();

// What an owner-data search looks for, and which way.
enum TItemFind { ifData, ifPartialString, ifExactString, ifNearest };
enum TSearchDirection { sdLeft, sdRight, sdAbove, sdBelow, sdAll };

// A list-item class: its description and how one is made in a list.
struct TListItemClass {
    const TClassInfo& (*Info)();
    TListItem* (*Create)(TListItems* Owner);
};

template <class T>
const TListItemClass& ListItemClassOf()
{
    static const TListItemClass Class{&T::StaticClassInfo, [](TListItems* Owner) -> TListItem* { return new T(Owner); }};
    return Class;
}

class TListColumn : public TCollectionItem {
public:
    explicit TListColumn(TCollection* Collection);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Another column's caption, width and alignment.
    void Assign(TPersistent* Source) override;

    const WideString& Caption() const { return FCaption; }
    void SetCaption(const WideString& Value);
    // The window's width while it exists (the user may have dragged it).
    int Width() const;
    void SetWidth(int Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);

private:
    friend class TCustomListView;
    TCustomListView* View() const;

    WideString FCaption;
    int FWidth = 50;
    TAlignment FAlignment = taLeftJustify;
};

class TListColumns : public TCollection {
public:
    explicit TListColumns(TCustomListView* Owner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TCustomListView* Owner() const { return FOwner; }
    TListColumn* Add() { return static_cast<TListColumn*>(TCollection::Add()); }
    TListColumn* Items(int Index) const { return static_cast<TListColumn*>(TCollection::Items(Index)); }

protected:
    // For descendants with their own column class.
    TListColumns(TCustomListView* Owner, const TClassInfo& ItemClass);
    void Update(TCollectionItem* Item) override;

private:
    TCustomListView* FOwner;
};

class TListItem : public TPersistent {
public:
    explicit TListItem(TListItems* Owner);
    ~TListItem() override;
    TListItem(const TListItem&) = delete;
    TListItem& operator=(const TListItem&) = delete;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Another item's caption, data, images, indent, sub-items and check mark.
    void Assign(TPersistent* Source) override;

    TListItems* Owner() const { return FOwner; }
    TCustomListView* ListView() const;
    // The item's row; in owner-data mode the row it was last filled for.
    int Index() const { return FIndex; }

    const WideString& Caption() const { return FCaption; }
    void SetCaption(const WideString& Value);
    // The texts of the further columns (byte strings, as the class
    // library's string lists are).
    TStrings* SubItems() const { return FSubItems; }
    void SetSubItems(TStrings* Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    int StateIndex() const { return FStateIndex; }
    void SetStateIndex(int Value);
    int OverlayIndex() const { return FOverlayIndex; }
    void SetOverlayIndex(int Value) { FOverlayIndex = Value; }
    int Indent() const { return FIndent; }
    void SetIndent(int Value) { FIndent = Value; }
    void* Data() const { return FData; }
    void SetData(void* Value) { FData = Value; }
    bool Selected() const;
    void SetSelected(bool Value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);

    // Removes the item from its list and frees it.
    void Delete();
    // Shows the item's texts anew.
    void Update();
    // Starts editing the caption in the window.
    void EditCaption();
    // The row's bounds in the view's client coordinates (those of its
    // custom-draw DC); empty without a window.
    TRect DisplayRect() const;

private:
    friend class TListItems;
    friend class TCustomListView;
    friend class TSubItems;

    TListItems* FOwner;
    WideString FCaption;
    TStrings* FSubItems;
    int FImageIndex = -1;
    int FStateIndex = -1;
    int FOverlayIndex = -1;
    int FIndent = 0;
    void* FData = nullptr;
    bool FSelected = false;
    bool FChecked = false;
    int FIndex = -1;
};

class TListItems : public TPersistent {
public:
    explicit TListItems(TCustomListView* Owner);
    ~TListItems() override;
    TListItems(const TListItems&) = delete;
    TListItems& operator=(const TListItems&) = delete;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Another list's items, each assigned to a new item of this list.
    void Assign(TPersistent* Source) override;

    TCustomListView* Owner() const { return FOwner; }
    TListItem* Add();
    TListItem* Insert(int Index);
    void Delete(int Index);
    void Clear();
    // In owner-data mode, the number of rows set with SetCount.
    int Count() const;
    // Owner-data mode only: the rows the window shows.
    void SetCount(int Value);
    // In owner-data mode, the owner-data item filled by OnData for Index.
    TListItem* Item(int Index);
    int IndexOf(const TListItem* Item) const;

    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }

private:
    friend class TCustomListView;
    friend class TListItem;
    TListItem* InsertNew(int Index);
    void Renumber(int From);

    TCustomListView* FOwner;
    std::vector<TListItem*> FItems;
    TListItem* FOwnerDataItem = nullptr;
    int FOwnerDataCount = 0;
    int FUpdateCount = 0;
};

using TLVCompareEvent =
    std::function<void(TObject* Sender, TListItem* Item1, TListItem* Item2, int Data, int& Compare)>;
using TLVSelectItemEvent = std::function<void(TObject* Sender, TListItem* Item, bool Selected)>;
using TLVColumnClickEvent = std::function<void(TObject* Sender, TListColumn* Column)>;
using TLVOwnerDataEvent = std::function<void(TObject* Sender, TListItem* Item)>;
using TLVOwnerDataFindEvent =
    std::function<void(TObject* Sender, TItemFind Find, const WideString& FindString, const TPoint& FindPosition,
                       void* FindData, int StartIndex, TSearchDirection Direction, bool Wrap, int& Index)>;
using TLVEditingEvent = std::function<void(TObject* Sender, TListItem* Item, bool& AllowEdit)>;
using TLVEditedEvent = std::function<void(TObject* Sender, TListItem* Item, WideString& S)>;
using TLVCreateItemClassEvent = std::function<void(TCustomListView* Sender, const TListItemClass*& ItemClass)>;

// What custom drawing is asked for: the whole view, its rows, their cells;
// before or after painting (or erasing).
enum TCustomDrawTarget { dtControl, dtItem, dtSubItem };
enum TCustomDrawStage { cdPrePaint, cdPostPaint, cdPreErase, cdPostErase };
using TCustomDrawState = unsigned;
inline constexpr TCustomDrawState cdsSelected = 0x01;
inline constexpr TCustomDrawState cdsFocused = 0x10;

class TCustomListView : public TCustomListControl {
public:
    explicit TCustomListView(TComponent* AOwner);
    ~TCustomListView() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TListColumns* Columns() const { return FColumns; }
    void SetColumns(TListColumns* Value) { FColumns->Assign(Value); }
    TListItems* Items() const { return FItems; }
    void SetItems(TListItems* Value) { FItems->Assign(Value); }

    TViewStyle ViewStyle() const { return FViewStyle; }
    void SetViewStyle(TViewStyle Value);
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value);
    bool ColumnClick() const { return FColumnClick; }
    void SetColumnClick(bool Value);
    // Switching owner data on drops the items.
    bool OwnerData() const { return FOwnerData; }
    void SetOwnerData(bool Value);
    bool Checkboxes() const { return FCheckboxes; }
    void SetCheckboxes(bool Value);
    bool RowSelect() const { return FRowSelect; }
    void SetRowSelect(bool Value);
    bool GridLines() const { return FGridLines; }
    void SetGridLines(bool Value);
    // Rows drawn by DrawItem (OnDrawItem, else the caption on the row).
    bool OwnerDraw() const { return FOwnerDraw; }
    void SetOwnerDraw(bool Value);
    // The item images: small ones in the list, report and small-icon
    // styles, large ones in the icon style; nullptr: none.
    TCustomImageList* SmallImages() const { return FSmallImages; }
    void SetSmallImages(TCustomImageList* Value);
    TCustomImageList* LargeImages() const { return FLargeImages; }
    void SetLargeImages(TCustomImageList* Value);

    // The first selected item (in owner-data mode, filled for its row).
    TListItem* Selected();
    // Selects Item alone (nullptr: nothing).
    void SetSelected(TListItem* Item);
    int SelCount();

    // The list control's side: an item with a caption and data; the selected
    // items' captions and data added to another list control; the selected
    // row (-1: none); a row's caption.
    void AddItem(const WideString& Item, TObject* AObject) override;
    void CopySelection(TCustomListControl* Destination) override;
    int ItemIndex() override;
    void SetItemIndex(int Value) override;
    WideString ItemText(int Index) override;

    // Orders the items by OnCompare, else by their captions (lstrcmpW).
    void AlphaSort();
    // Orders the items by SortProc (given the items as lParam values), or as
    // AlphaSort when it is null. False in owner-data mode.
    bool CustomSort(PFNLVCOMPARE SortProc, LPARAM SortData);
    // The item whose row holds the client point (X, Y); nullptr for none.
    TListItem* GetItemAt(int X, int Y);
    // While a drag runs over the view, the item under it; else nullptr.
    TListItem* DropTarget();
    // Both follow the item under the drag before the handlers run.
    void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void DragDrop(TObject* Source, int X, int Y) override;
    // Shows the rows' texts anew.
    void UpdateItems(int FirstIndex, int LastIndex);

    TLVCompareEvent OnCompare;
    TLVSelectItemEvent OnSelectItem;
    TLVColumnClickEvent OnColumnClick;
    TLVOwnerDataEvent OnData;
    TLVOwnerDataFindEvent OnDataFind;
    TLVEditingEvent OnEditing;
    TLVEditedEvent OnEdited;
    TLVCreateItemClassEvent OnCreateItemClass;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void CreateWindowHandle(const TCreateParams& Params) override;
    void DestroyWnd() override;
    void Dispatch(TMessage& Message) override;
    bool NativePaint() const override { return true; }
    void Notification(TComponent* AComponent, TOperation Operation) override;

    // The item class that OnCreateItemClass chooses (TListItem without it).
    const TListItemClass* ChooseItemClass(const TListItemClass& Default);
    // Makes an item for Items (the chosen class).
    virtual TListItem* CreateListItem();
    // OnEditing, refused for a read-only view.
    virtual bool CanEdit(TListItem* Item);
    // A label edit ended with a text: OnEdited may change it, then it
    // becomes the item's caption.
    virtual void Edit(const LVITEMW& Item);
    // Fills the owner-data item through OnData; false when OnData is not set.
    virtual bool OwnerDataFetch(TListItem* Item, Cardinal Request);
    // OnDataFind's answer; -1 without it.
    virtual int OwnerDataFind(TItemFind Find, const WideString& FindString, const TPoint& FindPosition,
                              void* FindData, int StartIndex, TSearchDirection Direction, bool Wrap);
    // The text shown in Column of Item (0: the caption, k: sub-item k - 1;
    // empty when there is none).
    virtual WideString ItemDisplayText(TListItem* Item, int Column);
    // The text of Item in Column changed (0: the caption, k: sub-item k - 1,
    // -1: any of its sub-items).
    virtual void ItemTextChanged(TListItem* Item, int Column);
    // The window tells of a changed row state (selection, check mark).
    virtual void ItemChanged(const NMLISTVIEW& Change);
    // The state the window shows for Item: selection and state image (the
    // check box with Checkboxes: 1 unchecked, 2 checked; 0 shows none).
    virtual Cardinal RowState(const TListItem* Item) const;

    // Whether the view draws Target itself at Stage; none in the base, so
    // the window draws everything.
    virtual bool IsCustomDrawn(TCustomDrawTarget Target, TCustomDrawStage Stage);
    // Draws (or prepares the drawing of) Item on Canvas, which holds the
    // view's font and colour when the row is about to be drawn; true lets
    // the window draw the row itself with the canvas's font and colours.
    virtual bool CustomDrawItem(TListItem* Item, TCustomDrawState State, TCustomDrawStage Stage);
    // The column header was right-clicked on Column (nullptr: past the last
    // column) at Point, in client coordinates. Nothing in the base.
    virtual void ColRightClick(TListColumn* Column, const TPoint& Point);

    // For descendants' constructors: replaces the empty column collection or
    // item list with one of their own class.
    void ReplaceColumns(TListColumns* Columns);
    void ReplaceItems(TListItems* Items);

private:
    friend class TListColumn;
    friend class TListColumns;
    friend class TListItem;
    friend class TListItems;
    friend class TSubItems;

    bool IsItemsStored() const { return !FOwnerData; }
    void CNNotify(TMessage& Message);
    LRESULT CustomDraw(NMLVCUSTOMDRAW& Draw);
    void GetDisplayInfo(NMLVDISPINFOW& Info);
    int FindOwnerDataItem(const NMLVFINDITEMW& Find);
    TListItem* FetchOwnerDataItem(int Index, Cardinal Request);
    int CompareItems(TListItem* Item1, TListItem* Item2, LPARAM Data);
    void SelectItem(TListItem* Item, bool Value);
    // Window traffic (each does nothing without a window).
    void ColumnsChanged(TListColumn* Column);
    void SendColumn(Cardinal Msg, int Index, TListColumn* Column);
    void InsertRow(TListItem* Item);
    void SendRow(TListItem* Item);
    void DeleteRow(int Index);
    void SendRowState(int Index, Cardinal State, Cardinal Mask);
    void FillRows();
    void SendExtendedStyle();
    bool WindowReady() const;

    TListColumns* FColumns;
    TListItems* FItems;
    TViewStyle FViewStyle = vsIcon;
    bool FMultiSelect = false;
    // The row under a running drag, -1 outside one: a row, not an item, so
    // that a deleted item is never reached.
    int FDropTargetIndex = -1;
    bool FReadOnly = false;
    bool FHideSelection = true;
    bool FColumnClick = true;
    bool FOwnerData = false;
    bool FCheckboxes = false;
    bool FOwnerDraw = false;
    TCustomImageList* FSmallImages = nullptr;
    TCustomImageList* FLargeImages = nullptr;
    void SendImageLists();
    void SetImageList(TCustomImageList*& Field, TCustomImageList* Value);
    bool FRowSelect = false;
    bool FGridLines = false;
    int FWindowColumns = 0;
};

class TListView : public TCustomListView {
public:
    using TCustomListView::TCustomListView;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};
