/*
 * Fills a combo box with the rows of a list dataset and ties the chosen row's key to a data field.
 * UpdateListFields walks the list, storing a bookmark per row and, as the entry's object, that
 * bookmark's position. A user's choice goes from text to entry, bookmark and row, whose key
 * SelectKeyValue writes to the field. The other way, KeyValueChanged locates the stored key in the
 * list and shows the row's text through DoSelectItem. Both ways move the list dataset's current
 * row, and FBusy stops the helper from answering the moves and entry changes it makes while the
 * flag is raised.
 */
#include "OrvDBLookupComboBoxQV.h"

#include "ClassRegistry.h"
#include "DBDataSet.h"
#include "OrvDB.h"
#include "OrvSysUtils.h"

#include <cstdint>

namespace {
// Splits at semicolons and drops empty names: "A;;B" gives A and B, and an empty string gives
// nothing.
std::vector<WideString> SplitFieldNames(const WideString& Names)
{
    std::vector<WideString> Result;
    std::size_t Start = 0;
    while (Start <= Names.size()) {
        // Clamping to the size ends the loop: after the last name Start becomes size + 1. With
        // npos itself, End + 1 would wrap to 0 and the split would start over.
        const std::size_t End = std::min(Names.find(u';', Start), Names.size());
        if (End > Start)
            Result.push_back(Names.substr(Start, End - Start));
        Start = End + 1;
    }
    return Result;
}

// Keeps a number in the object slot of an entry. The result is no real object and must never be
// dereferenced or freed.
TObject* PositionObject(std::size_t Position)
{
    return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(Position));
}

std::size_t ObjectPosition(TObject* Object)
{
    return static_cast<std::size_t>(reinterpret_cast<std::intptr_t>(Object));
}
} // namespace

// ---- TOrvDBLookupControlQV ---------------------------------------------------------------

std::vector<TField*> TOrvDBLookupControlQV::ListFields() const
{
    std::vector<TField*> Fields;
    if (!ListActive())
        return Fields;
    // Names the dataset doesn't know are left out, so ListFieldIndex counts the fields found: with
    // "A;X;B" and no field X, index 1 means B.
    for (const WideString& Name : SplitFieldNames(ListField))
        if (TField* Field = DataSet()->FindField(Name))
            Fields.push_back(Field);
    return Fields;
}

WideString TOrvDBLookupControlQV::CurrentListString() const
{
    const std::vector<TField*> Fields = ListFields();
    if (Fields.empty())
        return WideString();
    // An index out of range falls back to the first field, so a list with at least one known field
    // can supply a text.
    const bool InRange = ListFieldIndex >= 0 && ListFieldIndex < static_cast<int>(Fields.size());
    return GetWideDisplayText(Fields[InRange ? static_cast<std::size_t>(ListFieldIndex) : 0]);
}

std::vector<WideString> TOrvDBLookupControlQV::CurrentColumns() const
{
    std::vector<WideString> Columns;
    for (TField* Field : ListFields())
        Columns.push_back(GetWideDisplayText(Field));
    return Columns;
}

void TOrvDBLookupControlQV::UpdateListFields()
{
    if (FBusy || FBox->ComponentState() & csDestroying)
        return;
    FBusy = true;
    const TTabWidths Previous = FTabWidths;
    try {
        TOrvStrings* Items = FBox->Items();
        Items->BeginUpdate();
        Items->Clear();
        // UpdateTabWidthArray only grows widths, so they must start from nothing for columns to
        // become narrower again.
        FTabWidths.clear();
        FBookmarks.clear();
        if (ListActive()) {
            TDataSet* List = DataSet();
            // The walk visits every row; attached controls are kept from following it, and the
            // former row is restored before they are enabled again.
            List->DisableControls();
            const TBookmark Saved = List->Bookmark();
            for (List->First(); !List->Eof(); List->Next()) {
                FBookmarks.push_back(List->Bookmark());
                UpdateTabWidthArray(FTabWidths, FBox, CurrentColumns());
                // The bookmark is already stored, so its size is the 1-based position: the first
                // row gets 1. Zero is thereby free to mean an entry without a row.
                Items->AddObject(CurrentListString(), PositionObject(FBookmarks.size()));
            }
            if (!Saved.empty() && List->BookmarkValid(Saved))
                List->GotoBookmark(Saved);
            List->EnableControls();
        }
        Items->EndUpdate();
    } catch (...) {
        FBusy = false;
        throw;
    }
    FBusy = false;
    // Has to come after FBusy is lowered, since KeyValueChanged returns at once while it is
    // raised. It selects the entry of the stored key again in the refilled list.
    KeyValueChanged();
    if (FTabWidths != Previous)
        FBox->Invalidate();
}

bool TOrvDBLookupControlQV::GotoListIndex(int Index)
{
    TOrvStrings* Items = FBox->Items();
    if (Index < 0 || Index >= Items->Count() || !ListActive())
        return false;
    // The row is found by the entry's object and not by its index, so entries need not stand in
    // row order. When a check fails, the list stays on its current row.
    const std::size_t Position = ObjectPosition(Items->GetObject(Index));
    if (Position < 1 || Position > FBookmarks.size() || !DataSet()->BookmarkValid(FBookmarks[Position - 1]))
        return false;
    DataSet()->GotoBookmark(FBookmarks[Position - 1]);
    return true;
}

void TOrvDBLookupControlQV::RecordChanged(TField*)
{
    // Outside browse state the row is still being edited or inserted, so the entries wait until it
    // is posted or cancelled.
    if (FBusy || !ListActive() || DataSet()->State() != dsBrowse)
        return;
    const TBookmark Current = DataSet()->Bookmark();
    const auto Found = std::find(FBookmarks.begin(), FBookmarks.end(), Current);
    // Turns the bookmark's offset back into its 1-based position: the third bookmark has offset 2
    // and belongs to the entry whose object is 3.
    const int Entry = Found == FBookmarks.end()
                          ? -1
                          : FBox->Items()->IndexOfObject(PositionObject(static_cast<std::size_t>(Found - FBookmarks.begin()) + 1));
    // A differing row count means rows came or went, and an unknown bookmark means a row without
    // an entry; either way the whole list is read again.
    if (DataSet()->RecordCount() != static_cast<int>(FBookmarks.size()) || Entry == -1) {
        UpdateListFields();
        return;
    }
    // One row changed: only its entry follows.
    FBusy = true;
    UpdateTabWidthArray(FTabWidths, FBox, CurrentColumns());
    const WideString Text = CurrentListString();
    const bool Renamed = FBox->Items()->Get(Entry) != Text;
    if (Renamed)
        FBox->Items()->Put(Entry, Text);
    FBusy = false;
    // The box may still show the entry's old text, so the stored key is looked up again.
    if (Renamed)
        KeyValueChanged();
}

// A lookup field brings its own key definition, which takes precedence over KeyField.
WideString TOrvDBLookupControlQV::ListKeyFields() const
{
    TField* Data = FBox->Field();
    return Data != nullptr && Data->Lookup() ? Data->LookupKeyFields() : KeyField;
}

Variant TOrvDBLookupControlQV::StoredKey() const
{
    TField* Data = FBox->Field();
    if (Data == nullptr)
        return Null();
    // A lookup field's key lies in the KeyFields of its own dataset; any other field is the key
    // itself.
    return Data->Lookup() ? Data->DataSet()->FieldValues(Data->KeyFields()) : Data->Value();
}

void TOrvDBLookupControlQV::KeyValueChanged()
{
    if (FBusy)
        return;
    TField* Data = FBox->Field();
    std::vector<TField*> Fields = ListFields();
    // A lookup field names its key by its result field, other fields by
    // the list field shown.
    TField* TextField = Data != nullptr && Data->Lookup() && ListActive() ? DataSet()->FindField(Data->LookupResultField())
                        : Fields.empty()                                ? nullptr
                        : ListFieldIndex >= 0 && ListFieldIndex < static_cast<int>(Fields.size())
                            ? Fields[static_cast<std::size_t>(ListFieldIndex)]
                            : Fields.front();
    const Variant Key = StoredKey();
    // A text field is found only when the list is active, so the code below may use DataSet()
    // freely. A null key empties the box without a search.
    if (TextField == nullptr || VarIsNull(Key)) {
        FBox->DoSelectItem(WideString());
        return;
    }
    // Locate moves the list's current row; the flag keeps that move from coming back through
    // RecordChanged.
    FBusy = true;
    bool Found = false;
    try {
        Found = DataSet()->Locate(ListKeyFields(), Key, 0);
    } catch (...) {
        FBusy = false;
        throw;
    }
    FBusy = false;
    FBox->DoSelectItem(Found ? GetWideDisplayText(TextField) : WideString());
}

void TOrvDBLookupControlQV::SelectItem(const WideString& Text)
{
    TFieldDataLink* Link = FBox->FieldDataLink();
    TDataSet* Edited = Link->DataSet();
    // A field that may not be changed gets its stored value shown again, which undoes what the
    // user typed or picked.
    if (Edited != nullptr && !FBox->DataField().empty()
        && (!Edited->CanModify() || Link->ReadOnly() || (FBox->Field() != nullptr && FBox->Field()->ReadOnly()))) {
        KeyValueChanged();
        return;
    }
    if (!ListActive())
        return;
    const int Index = FBox->Items()->IndexOf(Text);
    // GotoListIndex must run first: it makes the chosen row current, and the key is then read from
    // that row. A text without an entry stores Null.
    if (GotoListIndex(Index))
        SelectKeyValue(DataSet()->FieldValues(ListKeyFields()));
    else
        SelectKeyValue(Null());
}

void TOrvDBLookupControlQV::SelectKeyValue(const Variant& Key)
{
    TFieldDataLink* Link = FBox->FieldDataLink();
    TField* Field = FBox->Field();
    if (Field == nullptr) {
        KeyValueChanged();
        return;
    }
    if (Link->Edit()) {
        // For a lookup field the key fields are written, not the field itself, whose value is
        // derived from them.
        if (Field->Lookup())
            Field->DataSet()->SetFieldValues(Field->KeyFields(), Key);
        else
            Field->SetValue(Key);
    }
    // An unchanged value brings no data change, yet the box must show it again.
    KeyValueChanged();
}

// ---- TOrvDBLookupComboBoxQV --------------------------------------------------------------

TOrvDBLookupComboBoxQV::TOrvDBLookupComboBoxQV(TComponent* AOwner)
    : TDBControl<TOrvCustomComboBox>(AOwner), FLookup(this)
{
    SetStyle(csDropDown);
}

TOrvDBLookupComboBoxQV::~TOrvDBLookupComboBoxQV()
{
    // Releases the list source while the members still exist, because FLookup reaches back into
    // the box through FBox.
    FLookup.SetDataSource(nullptr);
}

const TClassInfo& TOrvDBLookupComboBoxQV::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvDBLookupComboBoxQV>(u"TOrvDBLookupComboBoxQV", &TOrvCustomComboBox::StaticClassInfo())
            .Property(u"KeyField", TypeInfoWideString(), &TOrvDBLookupComboBoxQV::KeyField,
                      &TOrvDBLookupComboBoxQV::SetKeyField)
            .Property(u"ListField", TypeInfoWideString(), &TOrvDBLookupComboBoxQV::ListField,
                      &TOrvDBLookupComboBoxQV::SetListField)
            .Build();
    return Info;
}

void TOrvDBLookupComboBoxQV::SetDataField(const WideString& Value)
{
    if (Value == DataField())
        return;
    FLastSelectedIndex = -1; // a row of the former field's list
    TDBControl::SetDataField(WideString());
    TDBControl::SetDataField(Value);
    TField* Data = Field();
    if (Data == nullptr || !Data->Lookup()) {
        // The list of the former lookup field goes with it.
        if (ListSource() == &FLookupFieldSource)
            SetListSource(nullptr);
        return;
    }
    // Key and list fields are set before the list is filled, since filling reads them. If the box
    // already uses this source, the list is refilled explicitly.
    FLookupFieldSource.SetDataSet(Data->LookupDataSet());
    FLookup.KeyField = Data->LookupKeyFields();
    FLookup.ListField = Data->LookupResultField();
    FLookup.ListFieldIndex = 0;
    if (ListSource() == &FLookupFieldSource)
        FLookup.UpdateListFields();
    else
        SetListSource(&FLookupFieldSource);
}

void TOrvDBLookupComboBoxQV::SetKeyField(const WideString& Value)
{
    FLookup.KeyField = Value;
    FLookup.UpdateListFields();
}

void TOrvDBLookupComboBoxQV::SetListField(const WideString& Value)
{
    FLookup.ListField = Value;
    FLookup.UpdateListFields();
}

int TOrvDBLookupComboBoxQV::IndexOfText(const WideString& Text)
{
    // An empty text means no selection, even if some row shows an empty text.
    return Text.empty() ? -1 : Items()->IndexOf(Text);
}

void TOrvDBLookupComboBoxQV::DoSelectItem(const WideString& Text)
{
    const int Index = IndexOfText(Text);
    SetItemIndex(Index);
    // Selecting the entry that is selected already leaves an edited text as it is.
    if (this->Text() != (Index == -1 ? Text : Items()->Get(Index)))
        SetText(Index == -1 ? Text : Items()->Get(Index));
    // The last real selection is remembered when the text matches no entry, so that ResetContents
    // can return to it.
    if (Index != -1)
        FLastSelectedIndex = Index;
}

// Replaces a text that matches no entry by the first entry beginning with it, else by the entry
// selected last. With Berlin and Bern in the list, "Ber" becomes Berlin, while "Xy" returns to the
// last selection. The result is true only when something was replaced.
bool TOrvDBLookupComboBoxQV::ResetContents(bool OnlyWhenNotEmpty)
{
    const WideString Typed = Text();
    if (OnlyWhenNotEmpty && Typed.empty())
        return false;
    if (IndexOfText(Typed) != -1)
        return false;
    int Nearest = -1;
    if (!Typed.empty())
        for (int I = 0; I < Items()->Count() && Nearest == -1; ++I)
            if (Items()->Get(I).starts_with(Typed))
                Nearest = I;
    if (Nearest == -1)
        Nearest = FLastSelectedIndex;
    // FLastSelectedIndex may be -1, or lie past the end if the list has become shorter since.
    if (Nearest < 0 || Nearest >= Items()->Count())
        return false;
    FLookup.SelectItem(Items()->Get(Nearest));
    return true;
}

void TOrvDBLookupComboBoxQV::HandleChangedItem()
{
    if (!FLookup.ListActive())
        return;
    // SelectItem shows the stored key's text again, which for a half-typed "Ber" stores Null and
    // empties the box. Text, caret and selection are therefore saved here and put back, so typing
    // can go on.
    const WideString Kept = Text();
    const int SelStartKept = HasEdit() ? SelStart() : 0;
    const int SelLengthKept = HasEdit() ? SelLength() : 0;
    FLookup.SelectItem(Kept);
    SetText(Kept);
    if (const int Index = IndexOfText(Kept); Index != -1)
        FLastSelectedIndex = Index;
    if (HasEdit()) {
        SetSelStart(SelStartKept);
        SetSelLength(SelLengthKept);
    }
}

void TOrvDBLookupComboBoxQV::Change()
{
    TDBControl::Change();
    HandleChangedItem();
}

void TOrvDBLookupComboBoxQV::Select()
{
    TDBControl::Select();
    HandleChangedItem();
}

void TOrvDBLookupComboBoxQV::KeyDown(Word& Key, TShiftState Shift)
{
    if (FLookup.ListActive()) {
        // A NullValueKey of 0 means that no key clears the field.
        if (FLookup.NullValueKey != 0 && FieldDataLink()->CanModify() && ShortCut(Key, Shift) == FLookup.NullValueKey) {
            FLookup.SelectKeyValue(Null());
            Key = 0;
            return;
        }
        // Escape is used up only if it reset the text; otherwise it goes on to the base class with
        // its usual effect.
        if (Key == VK_ESCAPE && ResetContents(false)) {
            Key = 0;
            return;
        }
    }
    TDBControl::KeyDown(Key, Shift);
}

void TOrvDBLookupComboBoxQV::DoExit()
{
    // Without a list (the data grid's plain editor and pick list) there is
    // no row selected last: the typed or picked text stays.
    if (FLookup.ListActive()) {
        ResetContents(true);
        SetItemIndex(FLastSelectedIndex);
    }
    TDBControl::DoExit();
}

void TOrvDBLookupComboBoxQV::CreateParams(TCreateParams& Params)
{
    TDBControl::CreateParams(Params);
    // Without an owner-draw style Windows draws the entries itself and never asks for DrawItem; a
    // variable-height style already set is kept.
    if ((Params.Style & CBS_OWNERDRAWVARIABLE) == 0)
        Params.Style |= CBS_OWNERDRAWFIXED;
}

void TOrvDBLookupComboBoxQV::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State)
{
    // A single column needs no tab stops, so the base class draws it.
    if (FLookup.ListFields().size() >= 2) {
        TDataSet* List = FLookup.ListDataSet();
        const TBookmark Saved = List->Bookmark();
        List->DisableControls();
        const bool OnRow = FLookup.GotoListIndex(Index);
        const std::vector<WideString> Columns = FLookup.CurrentColumns();
        // The columns were read by moving the list to the entry's row; the former row returns
        // before controls are enabled, so drawing leaves the position unchanged.
        if (OnRow)
            List->GotoBookmark(Saved);
        List->EnableControls();
        if (OnRow) {
            // False means nothing was drawn, for instance because an OnDrawItem handler is set,
            // and the base class takes over below.
            if (ComboDrawLookupItem(Canvas(), FLookup.TabWidths(), Index, Columns, State, Rect, OnDrawItem))
                return;
        }
    }
    TDBControl::DrawItem(Index, Rect, State);
}

void TOrvDBLookupComboBoxQV::DropDown()
{
    TDBControl::DropDown();
    UpdateDroppedWidth(this, FLookup.TabWidths());
}
