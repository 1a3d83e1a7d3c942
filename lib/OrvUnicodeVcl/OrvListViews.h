// The Unicode list view: the class library's list view as a Unicode window,
// with wide sub-items beside the class library's byte-string ones, typed
// columns and items, the layer's item class, wide hints and its form
// storage.
//
// The class library keeps captions, column captions and edited labels as
// UTF-16 itself; only its sub-items are byte strings. So each item has wide
// sub-items (TWideSubItems) that the window shows:
//  - a change of the wide sub-items is made inside the view's changing
//    bracket and repeated on the byte-string sub-items (converted through the
//    conversion code page), unless it came from them (the no-echo flag);
//  - a change the class library makes to the byte-string sub-items outside
//    that bracket is copied into the wide ones, and goes no further;
//  - the objects stored with the sub-items live in the byte-string list only.
#pragma once

#include "ListViews.h"
#include "OrvClasses.h"
#include "OrvStdCtrls.h"

class TOrvListItem;
class TOrvListItems;
class TOrvCustomListView;

// Makes a common control's window as a Unicode window. An empty SubClassName
// raises EOrvInternalError "ORV Internal Error: Only call
// CreateUnicodeHandle_ComCtl for Common Controls.".
void CreateUnicodeHandle_ComCtl(TWinControl* Control, const TCreateParams& Params, WideStringView SubClassName);

class TOrvListColumn : public TListColumn {
public:
    explicit TOrvListColumn(TCollection* Collection) : TListColumn(Collection) {}
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    void DefineProperties(TFiler* Filer) override;
};

class TOrvListColumns : public TListColumns {
public:
    explicit TOrvListColumns(TOrvCustomListView* Owner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvListColumn* Add() { return static_cast<TOrvListColumn*>(TListColumns::Add()); }
    TOrvListColumn* Items(int Index) const { return static_cast<TOrvListColumn*>(TListColumns::Items(Index)); }
};

class TWideSubItems : public TOrvStringList {
public:
    explicit TWideSubItems(TOrvListItem* Owner) : FOwner(Owner) {}

    TOrvListItem* Owner() const { return FOwner; }

    void Put(int Index, const WideString& S) override;
    TObject* GetObject(int Index) override;
    void PutObject(int Index, TObject* AObject) override;
    void Clear() override;
    void Delete(int Index) override;
    void Exchange(int Index1, int Index2) override;

    // Brings the wide sub-items in line with the byte-string ones, with the
    // no-echo flag on: a wide text stays while its ANSI form is still the
    // byte string in its place; any other takes the byte string converted.
    void TakeFromAnsi();

protected:
    void InsertItem(int Index, const WideString& S, TObject* AObject) override;
    void SetUpdateState(bool Updating) override;

private:
    TStrings* Ansi() const;

    TOrvListItem* FOwner;
    bool FNoEcho = false;
};

class TOrvListItem : public TListItem {
public:
    explicit TOrvListItem(TListItems* Owner);
    ~TOrvListItem() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // From another Unicode item: caption, data, images, indent, wide sub-items
    // and check mark; from anything else the class library's assignment.
    void Assign(TPersistent* Source) override;

    TOrvListItems* Owner() const;
    TOrvCustomListView* ListView() const;
    TWideSubItems* SubItems() const { return FSubItems; }
    // nullptr leaves the sub-items alone.
    void SetSubItems(TOrvStrings* Value);
    // The class library's byte-string sub-items, which follow the wide ones.
    TStrings* AnsiSubItems() const { return TListItem::SubItems(); }

private:
    TWideSubItems* FSubItems;
};

class TOrvListItems : public TListItems {
public:
    explicit TOrvListItems(TOrvCustomListView* Owner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvCustomListView* Owner() const;
    TOrvListItem* Add() { return static_cast<TOrvListItem*>(TListItems::Add()); }
    TOrvListItem* Insert(int Index) { return static_cast<TOrvListItem*>(TListItems::Insert(Index)); }
    TOrvListItem* Item(int Index) { return static_cast<TOrvListItem*>(TListItems::Item(Index)); }

protected:
    // "ItemData": per item its caption, image, state and overlay indexes,
    // indent, check mark and wide sub-items; written when there are items
    // (against an ancestor: when they differ from its items).
    void DefineProperties(TFiler* Filer) override;

private:
    void ReadItems(TReader* Reader);
    void WriteItems(TWriter* Writer);
    bool SameItems(TOrvListItems* Other);
};

class TOrvCustomListView : public TOrvWideTextControl<TCustomListView>, public IWideListControl {
public:
    explicit TOrvCustomListView(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvListColumns* Columns() const { return static_cast<TOrvListColumns*>(TCustomListView::Columns()); }
    TOrvListItems* Items() const { return static_cast<TOrvListItems*>(TCustomListView::Items()); }
    TOrvListItem* Selected() { return static_cast<TOrvListItem*>(TCustomListView::Selected()); }
    // The item under a drag that runs over the view, or nullptr.
    TOrvListItem* GetDropTarget() { return static_cast<TOrvListItem*>(DropTarget()); }

    // Changes of wide sub-items happen between the two; the count never goes below 0.
    void BeginChangingWideItem() { ++FChangingWideItem; }
    void EndChangingWideItem();
    bool ChangingWideItem() const { return FChangingWideItem > 0; }

    void AddItem(const WideString& Item, TObject* AObject) override;
    // Through the layer's wide add of the destination.
    void CopySelection(TCustomListControl* Destination) override;

protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
    // TOrvListItem, or the class OnCreateItemClass chooses, which must
    // inherit from it (else EOrvInternalError "Internal Error:
    // OnCreateItemClass.ItemClass must inherit from TOrvListItem.").
    TListItem* CreateListItem() override;
    // Columns after the first show the wide sub-items.
    WideString ItemDisplayText(TListItem* Item, int Column) override;
    // Byte-string sub-items changed outside the changing bracket: the wide
    // ones follow.
    void ItemTextChanged(TListItem* Item, int Column) override;

private:
    int FChangingWideItem = 0;
};

class TOrvListView : public TOrvCustomListView {
public:
    using TOrvCustomListView::TOrvCustomListView;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

void RegisterOrvListViewClasses();
