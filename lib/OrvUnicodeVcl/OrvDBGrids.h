// The Unicode form of the class library's data grid: a Unicode window whose
// cells show and edit the wide texts of the fields (GetWideDisplayText,
// GetWideText, SetWideText), with columns whose title captions and pick lists
// are wide and are stored in forms with the layer's companions, and an
// in-place editor that drops down a wide pick list or the rows of a lookup
// field.
//
// Invariants:
//  - A column's wide pick list, once made, is the column's pick list: every
//    change of it is copied into the class library's pick list.
//  - While the editor's list is dropped down it is the editor's active list
//    and lies below the edited cell; closing it always hides it.
#pragma once

#include "DBGrids.h"
#include "OrvClasses.h"
#include "OrvStdCtrls.h"

#include <memory>
#include <vector>

class TOrvColumnTitle : public TColumnTitle {
public:
    explicit TOrvColumnTitle(TColumn* Column) : TColumnTitle(Column) {}
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    void DefineProperties(TFiler* Filer) override;
};

class TOrvColumn : public TColumn {
public:
    explicit TOrvColumn(TCollection* Collection) : TColumn(Collection) {}
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    void Assign(TPersistent* Source) override;

    TOrvColumnTitle* Title() { return static_cast<TOrvColumnTitle*>(TColumn::Title()); }
    // Made on first use.
    TOrvStrings* PickList();
    // nullptr frees the wide list and empties the class library's.
    void SetPickList(TOrvStrings* Value);
    void RestoreDefaults() override;

protected:
    TColumnTitle* CreateTitle() override;
    void DefineProperties(TFiler* Filer) override;

private:
    TOrvStrings* PickListObject() const { return const_cast<TOrvColumn*>(this)->PickList(); }
    void CopyPickList();

    std::unique_ptr<TOrvStringList> FWidePickList;
};

class TOrvDBGridColumns : public TDBGridColumns {
public:
    using TDBGridColumns::TDBGridColumns;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    TOrvColumn* Items(int Index) const { return static_cast<TOrvColumn*>(TDBGridColumns::Items(Index)); }
    TOrvColumn* Add() { return static_cast<TOrvColumn*>(TDBGridColumns::Add()); }
};

class TDBGridInplaceEdit;

// The editor's drop-down list of wide texts. Typing searches it: a key after
// more than two seconds starts a new search text, which holds up to 32
// characters; Backspace and Escape empty it. Releasing the mouse closes the
// list, choosing the item when the pointer is inside. For a lookup field the
// editor draws its rows (the lookup data set's list fields in columns).
class TOrvPopupListbox : public TOrvCustomListBox {
public:
    explicit TOrvPopupListbox(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // A typed character: searched for, and consumed.
    void SearchKey(WideChar Key);
    const WideString& SearchText() const { return FSearchText; }

protected:
    void KeyPress(WideChar& Key) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) override;

private:
    TDBGridInplaceEdit* Editor() const;

    WideString FSearchText;
    std::uint64_t FLastKeyTime = 0;
};

// The data grid's editor: a pick-list column drops down its wide pick list,
// a lookup field the result texts of its lookup data set.
class TDBGridInplaceEdit : public TInplaceEditList {
public:
    explicit TDBGridInplaceEdit(TComponent* AOwner) : TInplaceEditList(AOwner) {}
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    void UpdateContents() override;
    void DropDown() override;
    void CloseUp(bool Accept) override;
    // Whether the cell is a lookup field's.
    bool UseDataList() const { return FUseDataList; }
    // Made on first use, on the grid's form.
    TOrvPopupListbox* PickListBox();
    // The columns of a lookup row in Row: one per list field, each but the
    // last its field's display width in "0" characters + 4 pixels wide, the
    // last to the row's end.
    std::vector<TRect> LookupColumns(TCanvas* Canvas, const TRect& Row) const;
    // Draws lookup row Index: its list fields' display texts aligned as the
    // fields are, the current row highlighted, separators between columns.
    void DrawLookupRow(TCanvas* Canvas, int Index, const TRect& Rect, TOwnerDrawState State);

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;
    TCustomDBGrid* DBGrid() const { return static_cast<TCustomDBGrid*>(Grid()); }
    TOrvColumn* CurrentColumn() const;

private:
    void FillLookupRows(TField* Field);

    TOrvPopupListbox* FPickListBox = nullptr;
    bool FUseDataList = false;
    // The key values of the lookup rows, by list index, and their list
    // fields' texts.
    std::vector<Variant> FLookupKeys;
    std::vector<std::vector<WideString>> FLookupTexts;
    // Per list field: its display width (characters) and alignment.
    std::vector<std::pair<int, TAlignment>> FLookupFields;
};

// A Unicode edit; a double click steps through a pick list.
class TOrvDBGridInplaceEdit : public TDBGridInplaceEdit {
public:
    using TDBGridInplaceEdit::TDBGridInplaceEdit;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;
};

class TOrvCustomDBGrid : public TOrvWideTextControl<TCustomDBGrid> {
public:
    explicit TOrvCustomDBGrid(TComponent* AOwner) : TOrvWideTextControl<TCustomDBGrid>(AOwner) {}
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvDBGridColumns* Columns() const { return static_cast<TOrvDBGridColumns*>(TCustomDBGrid::Columns()); }

    // The wide text of the column's field (empty without a field).
    WideString GetEditText(int ACol, int ARow) override;
    // The field's wide text becomes the edited text.
    void UpdateData() override;
    void DefaultDrawColumnCell(const TRect& Rect, int DataCol, TColumn* Column, TGridDrawState State) override;

protected:
    TDBGridColumns* CreateColumns() override;
    TInplaceEdit* CreateEditor() override;
    void CreateWindowHandle(const TCreateParams& Params) override;
    void WMChar(TMessage& Message) override;
};

class TOrvDBGrid : public TOrvCustomDBGrid {
public:
    using TOrvCustomDBGrid::TOrvCustomDBGrid;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

void RegisterOrvDBGridClasses();
