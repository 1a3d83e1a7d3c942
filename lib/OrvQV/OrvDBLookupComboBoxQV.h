// The data-aware lookup combo box: a combo box listing the rows of a list
// data set (one or several list fields, drawn as columns) that writes the
// key of the chosen row into the data field of the edited record.
//
// Invariants:
//  - Entry i of the box carries as its object the 1-based position of its
//    row's bookmark in the bookmark list; the bookmarks are in list order.
//  - The box shows the text of the field's key, or none when the key names
//    no row; a read-only field keeps its value whatever is picked.
//  - Leaving the box with a text that names no row picks the nearest row.
#pragma once

#include "DBCtrls.h"
#include "DBLinks.h"
#include "Menus.h"
#include "OrvComboBoxQV.h"

#include <vector>

class TOrvDBLookupComboBoxQV;

// The list side of the box: the link to the list data set and the key and
// list fields, which fill the box's items.
class TOrvDBLookupControlQV : public TDataLink {
public:
    explicit TOrvDBLookupControlQV(TOrvDBLookupComboBoxQV* Box) : FBox(Box) {}

    WideString KeyField;
    // Field names separated by ";".
    WideString ListField;
    int ListFieldIndex = 0;
    TShortCut NullValueKey = 0;

    TDataSet* ListDataSet() const { return DataSet(); }
    bool ListActive() const { return Active() && DataSet() != nullptr; }
    std::vector<TField*> ListFields() const;
    // The list field at ListFieldIndex (the first when out of range) of the
    // current row; empty without list fields.
    WideString CurrentListString() const;
    std::vector<WideString> CurrentColumns() const;
    const TTabWidths& TabWidths() const { return FTabWidths; }

    void UpdateListFields();
    // Moves the list data set to the row of entry Index.
    bool GotoListIndex(int Index);
    // Shows the text of the field's key in the box.
    void KeyValueChanged();
    // Writes the key of the row named Text (Null when none) into the field.
    void SelectItem(const WideString& Text);
    void SelectKeyValue(const Variant& Key);
    // The names of the list data set's key fields: the lookup key fields of
    // a lookup data field, else KeyField.
    WideString ListKeyFields() const;
    // The key the edited record holds: a lookup data field's key fields.
    Variant StoredKey() const;

protected:
    void ActiveChanged() override { UpdateListFields(); }
    void RecordChanged(TField* Field) override;
    void DataSetChanged() override { RecordChanged(nullptr); }

private:
    TOrvDBLookupComboBoxQV* FBox;
    std::vector<TBookmark> FBookmarks;
    TTabWidths FTabWidths;
    bool FBusy = false;
};

class TOrvDBLookupComboBoxQV : public TDBControl<TOrvCustomComboBox> {
public:
    explicit TOrvDBLookupComboBoxQV(TComponent* AOwner);
    ~TOrvDBLookupComboBoxQV() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TDataSource* ListSource() const { return FLookup.DataSource(); }
    void SetListSource(TDataSource* Value) { FLookup.SetDataSource(Value); }
    WideString KeyField() const { return FLookup.KeyField; }
    void SetKeyField(const WideString& Value);
    WideString ListField() const { return FLookup.ListField; }
    void SetListField(const WideString& Value);
    int ListFieldIndex() const { return FLookup.ListFieldIndex; }
    void SetListFieldIndex(int Value) { FLookup.ListFieldIndex = Value; }
    TShortCut NullValueKey() const { return FLookup.NullValueKey; }
    void SetNullValueKey(TShortCut Value) { FLookup.NullValueKey = Value; }
    // Clears the name first; a lookup field brings its own list (its lookup
    // data set, key fields and result field).
    void SetDataField(const WideString& Value);
    bool ReadOnly() const { return DBReadOnly(); }
    void SetReadOnly(bool Value) { SetDBReadOnly(Value); }
    TOrvDBLookupControlQV* LookupControl() { return &FLookup; }

    // Picks the entry equal to the text, else the nearest (the first that
    // begins with the text, else the one selected last); with
    // OnlyWhenNotEmpty an empty text stays. True when an entry was picked.
    bool ResetContents(bool OnlyWhenNotEmpty);
    // The companion's report of the key's text.
    void DoSelectItem(const WideString& Text);
    int LastSelectedIndex() const { return FLastSelectedIndex; }

protected:
    void DataChange(TObject*) override { FLookup.KeyValueChanged(); }
    // The key is written when an entry is picked, not when the record posts.
    void UpdateData(TObject*) override {}
    void CreateParams(TCreateParams& Params) override;
    void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) override;
    void DropDown() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void DoExit() override;
    void Change() override;
    void Select() override;

private:
    void HandleChangedItem();
    int IndexOfText(const WideString& Text);

    TOrvDBLookupControlQV FLookup;
    // The list of a lookup data field.
    TDataSource FLookupFieldSource{nullptr};
    int FLastSelectedIndex = -1;
};
