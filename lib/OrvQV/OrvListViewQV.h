// The item list view: a Unicode list view whose items carry a value and
// their own look (font style and colours, a line beneath, a check box that
// never shows), with a pop-up menu on its column headers.
//
// Invariants:
//  - Every item is an OrvListViewItemQV (of the class last given to
//    AddQVItem, OrvListViewItemQV itself before that).
//  - An item with CheckBoxHidden shows no check box, whenever its row is
//    shown or its state changes.
#pragma once

#include "OrvListViews.h"

#include <memory>

class TOrvPopupMenu;

class OrvListViewItemQV : public TOrvListItem {
public:
    explicit OrvListViewItemQV(TListItems* Owner) : TOrvListItem(Owner) {}
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // With another item of this class, its value and look as well.
    void Assign(TPersistent* Source) override;

    Integer ItemValue() const { return FItemValue; }
    void SetItemValue(Integer Value) { FItemValue = Value; }
    bool CheckBoxHidden() const { return FCheckBoxHidden; }
    void SetCheckBoxHidden(bool Value) { FCheckBoxHidden = Value; }
    // A line 2 pixels wide is drawn under the item.
    bool BottomLine() const { return FBottomLine; }
    void SetBottomLine(bool Value) { FBottomLine = Value; }
    TFontStyles FontStyle() const { return FFontStyle; }
    void SetFontStyle(TFontStyles Value) { FFontStyle = Value; }
    // clDefault: the view's own colour.
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor Value) { FFontColor = Value; }
    TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor Value) { FBackgroundColor = Value; }

private:
    Integer FItemValue = 0;
    bool FCheckBoxHidden = false;
    bool FBottomLine = false;
    TFontStyles FFontStyle = 0;
    TColor FFontColor = clDefault;
    TColor FBackgroundColor = clDefault;
};

class TOrvCustomListViewQV : public TOrvCustomListView {
public:
    explicit TOrvCustomListViewQV(TComponent* AOwner);
    ~TOrvCustomListViewQV() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Makes ItemClass (OrvListViewItemQV or a descendant, else
    // EOrvInternalError) the class of new items, adds one and gives it Value.
    virtual OrvListViewItemQV* AddQVItem(const TListItemClass& ItemClass, Integer Value);
    // Takes the item's check box away until the view is told of a change of
    // the item's state.
    void HideCheckBox(OrvListViewItemQV* Item);
    void SetFontColor(OrvListViewItemQV* Item, TColor Colour);

    OrvListViewItemQV* Item(int Index) const { return static_cast<OrvListViewItemQV*>(Items()->Item(Index)); }
    // Opens where the column header is right-clicked.
    TOrvPopupMenu* ColumnPopup() const { return FColumnPopup.get(); }

protected:
    // When ColumnPopup pops up; nothing here.
    virtual void ColumnPopupPopup(TObject* Sender);

    // Rows are drawn by the window with each item's font style and colours,
    // then get their bottom line; the view and the cells are left alone.
    bool IsCustomDrawn(TCustomDrawTarget Target, TCustomDrawStage Stage) override;
    bool CustomDrawItem(TListItem* Item, TCustomDrawState State, TCustomDrawStage Stage) override;
    void ItemChanged(const NMLISTVIEW& Change) override;
    // The window is filled from the items (when it is made, after an update
    // bracket) without telling of each row: rows of items with
    // CheckBoxHidden are filled without a check box.
    Cardinal RowState(const TListItem* Item) const override;
    void ColRightClick(TListColumn* Column, const TPoint& Point) override;

private:
    const TListItemClass* FItemClass;
    std::unique_ptr<TOrvPopupMenu> FColumnPopup;
    bool FHidingCheckBox = false;
};

class TOrvListViewQV : public TOrvCustomListViewQV {
public:
    using TOrvCustomListViewQV::TOrvCustomListViewQV;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

void RegisterOrvListViewQVClasses();
