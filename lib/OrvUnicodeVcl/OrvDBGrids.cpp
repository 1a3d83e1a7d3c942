/*
 * Gives a data grid wide column lists, a Unicode in-place editor and a drop-down list for picking
 * values. The grid creates TOrvColumn items and the editor; the editor looks up the current
 * column, fills a TOrvPopupListbox either from the column's pick list or from the rows of a lookup
 * data set, and writes the choice back when the list closes. For a lookup the editor keeps keys
 * and texts in vectors parallel to the list's items and draws the rows itself. Cell text passes
 * through the OrvDB routines, so byte-string fields are decoded and encoded on the way.
 */
#include "OrvDBGrids.h"

#include "ClassRegistry.h"
#include "Clock.h"
#include "Forms.h"
#include "OrvDB.h"
#include "OrvFormStreaming.h"

#include <algorithm>

namespace {
// A search text older than this starts anew.
constexpr std::uint64_t SearchPause = 2000;
// At this length further keys are dropped, though they still count as typing and so put off the
// pause that clears the text.
constexpr std::size_t MaxSearchText = 32;
} // namespace

// ---- TOrvColumnTitle ----------------------------------------------------------------------

const TClassInfo& TOrvColumnTitle::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvColumnTitle>(u"TOrvColumnTitle", &TColumnTitle::StaticClassInfo()).Build();
    return Info;
}

void TOrvColumnTitle::DefineProperties(TFiler* Filer)
{
    TColumnTitle::DefineProperties(Filer);
    OrvPersistent_AfterInherited_DefineProperties(Filer, this);
}

// ---- TOrvColumn ---------------------------------------------------------------------------

const TClassInfo& TOrvColumn::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TOrvColumn>(u"TOrvColumn", &TColumn::StaticClassInfo())
        .Property(u"PickList", ClassTypeInfo<TPersistent>(), &TOrvColumn::PickListObject, &TOrvColumn::SetPickList)
        .Build();
    return Info;
}

TColumnTitle* TOrvColumn::CreateTitle()
{
    // The title is made with this column as its owner, so that titles too have the layer's class.
    return new TOrvColumnTitle(this);
}

TOrvStrings* TOrvColumn::PickList()
{
    if (FWidePickList == nullptr) {
        FWidePickList = std::make_unique<TOrvStringList>();
        // The inherited list is kept as a copy, so code that only knows TColumn sees the same
        // choices. The handler captures this, which is sound because the column itself owns the
        // list.
        FWidePickList->OnChange = [this](TObject*) { CopyPickList(); };
    }
    return FWidePickList.get();
}

void TOrvColumn::SetPickList(TOrvStrings* Value)
{
    // Null drops both lists. Otherwise the strings are copied and Value stays the caller's; the
    // inherited list follows through OnChange.
    if (Value == nullptr) {
        FWidePickList.reset();
        TColumn::SetPickList(nullptr);
        return;
    }
    PickList()->Assign(Value);
}

void TOrvColumn::CopyPickList()
{
    TColumn::PickList()->Assign(FWidePickList.get());
}

void TOrvColumn::Assign(TPersistent* Source)
{
    TColumn::Assign(Source);
    // Tests the member and not PickList(), which would create an empty wide list in the source
    // column merely by asking.
    if (auto* Other = dynamic_cast<TOrvColumn*>(Source); Other != nullptr && Other->FWidePickList != nullptr)
        PickList()->Assign(Other->FWidePickList.get());
}

void TOrvColumn::RestoreDefaults()
{
    TColumn::RestoreDefaults();
    // The next call of PickList() starts with a new, empty list and hooks it up again.
    FWidePickList.reset();
}

void TOrvColumn::DefineProperties(TFiler* Filer)
{
    TColumn::DefineProperties(Filer);
    OrvPersistent_AfterInherited_DefineProperties(Filer, this);
}

const TClassInfo& TOrvDBGridColumns::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvDBGridColumns>(u"TOrvDBGridColumns", &TDBGridColumns::StaticClassInfo()).Build();
    return Info;
}

// ---- TOrvPopupListbox ---------------------------------------------------------------------

TOrvPopupListbox::TOrvPopupListbox(TComponent* AOwner) : TOrvCustomListBox(AOwner)
{
    SetVisible(false);
    SetTabStop(false);
}

const TClassInfo& TOrvPopupListbox::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvPopupListbox>(u"TOrvPopupListbox", &TOrvCustomListBox::StaticClassInfo()).Build();
    return Info;
}

TDBGridInplaceEdit* TOrvPopupListbox::Editor() const
{
    // PickListBox() makes the list with the editor as its owner. With any other owner this is
    // null, and the callers check for that.
    return dynamic_cast<TDBGridInplaceEdit*>(Owner());
}

void TOrvPopupListbox::SearchKey(WideChar Key)
{
    // Backspace and Escape drop the whole search text, not just its last character; other control
    // characters are ignored below.
    if (Key == u'\b' || Key == 0x1B) {
        FSearchText.clear();
        return;
    }
    if (Key < 0x20)
        return;
    const std::uint64_t Now = GetTickCount64();
    // Measured from the previous key, not from the first one: "b" and then "e" within two seconds
    // search for "be", while after a longer gap "e" is searched alone.
    if (Now - FLastKeyTime > SearchPause)
        FSearchText.clear();
    FLastKeyTime = Now;
    if (FSearchText.size() < MaxSearchText) {
        FSearchText.push_back(Key);
        // Starting at -1 searches from the top for the first item that begins with the text,
        // ignoring case. Without a match the selection stays where it is and the key remains in
        // the search text.
        const LRESULT Found =
            SendMessageW(Handle(), LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(FSearchText.c_str()));
        if (Found != LB_ERR)
            SetItemIndex(static_cast<int>(Found));
    }
}

void TOrvPopupListbox::KeyPress(WideChar& Key)
{
    TOrvCustomListBox::KeyPress(Key);
    // The inherited handler may have consumed the key by setting it to 0.
    if (Key == 0)
        return;
    SearchKey(Key);
    // Marks the key as used, so the list box's built-in type-ahead does not move the selection as
    // well.
    Key = 0;
}

void TOrvPopupListbox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State)
{
    // In a lookup the items hold just the first list field, so the editor, which keeps the texts
    // of all the list fields, has to draw the row.
    if (TDBGridInplaceEdit* Owner = Editor(); Owner != nullptr && Owner->UseDataList())
        Owner->DrawLookupRow(Canvas(), Index, Rect, State);
    else
        TOrvCustomListBox::DrawItem(Index, Rect, State);
}

void TOrvPopupListbox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TOrvCustomListBox::MouseUp(Button, Shift, X, Y);
    // Releasing the button outside the client area closes the list without taking the choice.
    if (Button == mbLeft && Editor() != nullptr)
        Editor()->CloseUp(ClientRect().Contains({X, Y}));
}

// ---- TDBGridInplaceEdit -------------------------------------------------------------------

const TClassInfo& TDBGridInplaceEdit::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TDBGridInplaceEdit>(u"TDBGridInplaceEdit", &TInplaceEditList::StaticClassInfo()).Build();
    return Info;
}

TOrvColumn* TDBGridInplaceEdit::CurrentColumn() const
{
    TCustomDBGrid* Owner = DBGrid();
    const int Index = Owner->SelectedIndex();
    // Null means that no column is selected or that it is not a TOrvColumn; the callers treat both
    // as nothing to edit.
    if (Index < 0 || Index >= Owner->Columns()->Count())
        return nullptr;
    return dynamic_cast<TOrvColumn*>(Owner->Columns()->Items(Index));
}

TOrvPopupListbox* TDBGridInplaceEdit::PickListBox()
{
    if (FPickListBox == nullptr) {
        FPickListBox = new TOrvPopupListbox(this);
        // A child window is clipped to its parent, so the list sits on the form where there is one
        // and can reach beyond the grid's edge.
        TWinControl* Host = GetParentForm(Grid());
        FPickListBox->SetParent(Host != nullptr ? Host : Grid());
    }
    return FPickListBox;
}

void TDBGridInplaceEdit::UpdateContents()
{
    TInplaceEditList::UpdateContents();
    TOrvColumn* Column = CurrentColumn();
    TField* Field = Column == nullptr ? nullptr : Column->Field();
    // Decides for the list's whole life how it is filled, drawn and applied: from lookup rows by
    // key, or from the pick list by text.
    FUseDataList = Field != nullptr && Field->Lookup();
    // With no active list DropDown returns at once, so only columns in the pick-list style can
    // open one.
    SetActiveList(EditStyle() == esPickList ? PickListBox() : nullptr);
    SetReadOnly(Column != nullptr && Column->ReadOnly());
    Font()->Assign(Grid()->Font());
}

void TDBGridInplaceEdit::FillLookupRows(TField* Field)
{
    TOrvPopupListbox* List = PickListBox();
    // Items, keys and texts must stay in step, because a list index is later used directly in the
    // two vectors. All are cleared before the early return, so a closed lookup data set leaves an
    // empty list and not stale rows.
    List->Items()->Clear();
    FLookupKeys.clear();
    FLookupTexts.clear();
    FLookupFields.clear();
    TDataSet* Lookup = Field->LookupDataSet();
    if (Lookup == nullptr || !Lookup->Active())
        return;
    // The key of the record being edited; the row with the same key becomes the selected one.
    const Variant Current = Field->DataSet()->FieldValues(Field->KeyFields());
    const std::vector<TField*> ListFields = Lookup->GetFieldList(Field->LookupResultField());
    for (TField* ListField : ListFields)
        FLookupFields.emplace_back(ListField->DisplayWidth(), ListField->Alignment());
    // The scan moves the lookup data set's own cursor. The place is remembered and restored, and
    // its controls are disabled meanwhile so that they do not follow every step.
    const TBookmark Place = Lookup->Bookmark();
    Lookup->DisableControls();
    try {
        for (Lookup->First(); !Lookup->Eof(); Lookup->Next()) {
            FLookupKeys.push_back(Lookup->FieldValues(Field->LookupKeyFields()));
            std::vector<WideString>& Texts = FLookupTexts.emplace_back();
            for (TField* ListField : ListFields)
                Texts.push_back(GetWideDisplayText(ListField));
            // The first list field is what typing searches.
            List->Items()->Add(Texts.empty() ? WideString() : Texts.front());
            if (VarSameValue(FLookupKeys.back(), Current))
                List->SetItemIndex(List->Items()->Count() - 1);
        }
        // An empty bookmark marks no place to return to.
        if (!Place.empty())
            Lookup->GotoBookmark(Place);
    } catch (...) {
        // DisableControls needs its matching call on this path too, or the data set's controls
        // would stay frozen after an error.
        Lookup->EnableControls();
        throw;
    }
    Lookup->EnableControls();
}

void TDBGridInplaceEdit::DropDown()
{
    if (ListVisible())
        return;
    TOrvColumn* Column = CurrentColumn();
    if (Column == nullptr || ActiveList() == nullptr)
        return;
    TOrvPopupListbox* List = PickListBox();
    List->Font()->Assign(Font());
    List->SetColor(Color());
    SetDropDownRows(Column->DropDownRows());
    // Only lookup rows have several columns to draw; a pick list is left to the standard style.
    List->SetStyle(FUseDataList ? lbOwnerDrawFixed : lbStandard);
    if (FUseDataList) {
        FillLookupRows(Column->Field());
    } else {
        List->Items()->Assign(Column->PickList());
        // A text that is not among the choices gives -1, so nothing is selected.
        List->SetItemIndex(List->Items()->IndexOf(Text()));
    }
    TInplaceEditList::DropDown();
}

std::vector<TRect> TDBGridInplaceEdit::LookupColumns(TCanvas* Canvas, const TRect& Row) const
{
    std::vector<TRect> Columns;
    // Measured in the canvas's current font, so the caller must have set the list's font first.
    const int Digit = Canvas->TextWidth(u"0");
    int Left = Row.Left;
    for (std::size_t I = 0; I < FLookupFields.size(); ++I) {
        const bool Last = I + 1 == FLookupFields.size();
        // With a digit 7 wide, display widths 10 and 20 and a row from 0 to 200, the first column
        // is 0 to 10 * 7 + 4 = 74 and the last takes the rest, 74 to 200. A column too wide for
        // the row is cut at its right edge, which leaves those after it empty.
        const int Right = Last ? Row.Right : std::min(Row.Right, Left + FLookupFields[I].first * Digit + 4);
        Columns.push_back({Left, Row.Top, Right, Row.Bottom});
        Left = Right;
    }
    return Columns;
}

void TDBGridInplaceEdit::DrawLookupRow(TCanvas* Canvas, int Index, const TRect& Rect, TOwnerDrawState State)
{
    TOrvPopupListbox* List = PickListBox();
    const bool Current = (State & odSelected) != 0;
    Canvas->Font()->Assign(List->Font());
    Canvas->Brush()->SetColor(Current ? clHighlight : List->Color());
    Canvas->Font()->SetColor(Current ? clHighlightText : List->Font()->Color());
    Canvas->FillRect(Rect);
    // An index without a row leaves just the filled background.
    if (Index < 0 || static_cast<std::size_t>(Index) >= FLookupTexts.size())
        return;
    const std::vector<WideString>& Texts = FLookupTexts[static_cast<std::size_t>(Index)];
    const std::vector<TRect> Columns = LookupColumns(Canvas, Rect);
    // The dividing lines must differ from the list's background, which may itself be clBtnFace.
    Canvas->Pen()->SetColor(List->Color() == clBtnFace ? clBtnShadow : clBtnFace);
    Canvas->Brush()->SetStyle(TBrushKind::Clear);
    for (std::size_t I = 0; I < Columns.size() && I < Texts.size(); ++I) {
        const TRect& C = Columns[I];
        const int Width = Canvas->TextWidth(Texts[I]);
        const TAlignment Align = FLookupFields[I].second;
        // In a cell from 74 to 200, a text 30 wide starts at 200 - 3 - 30 = 167 when
        // right-aligned, at 74 + (126 - 30) / 2 = 122 when centred and at 76 otherwise.
        const int X = Align == taRightJustify ? C.Right - 3 - Width
                      : Align == taCenter     ? C.Left + (C.Width() - Width) / 2
                                              : C.Left + 2;
        Canvas->TextRect(C, X, C.Top + (C.Height() - Canvas->TextHeight(Texts[I])) / 2, Texts[I]);
        // The last column gets no line, as it ends at the edge of the row.
        if (I + 1 < Columns.size()) {
            Canvas->MoveTo(C.Right - 1, C.Top);
            Canvas->LineTo(C.Right - 1, C.Bottom);
        }
    }
    Canvas->Brush()->SetStyle(TBrushKind::Solid);
    // The current row, or the first while no key is chosen, carries the focus frame.
    if ((State & odFocused) != 0 || (List->ItemIndex() < 0 && Index == 0)) {
        Canvas->Pen()->SetStyle(TPenKind::Dot);
        Canvas->Pen()->SetColor(Current ? clHighlightText : clWindowText);
        // A clear brush makes Rectangle draw the outline alone and keeps the text beneath it;
        // brush and pen are set back to solid for the next row.
        Canvas->Brush()->SetStyle(TBrushKind::Clear);
        Canvas->Rectangle(Rect);
        Canvas->Brush()->SetStyle(TBrushKind::Solid);
        Canvas->Pen()->SetStyle(TPenKind::Solid);
    }
}

void TDBGridInplaceEdit::CloseUp(bool Accept)
{
    if (!ListVisible())
        return;
    TOrvPopupListbox* List = PickListBox();
    // Read before the inherited call closes the list, so the choice does not depend on what
    // closing does to it.
    const int Chosen = List->ItemIndex();
    TInplaceEditList::CloseUp(Accept);
    if (!Accept || Chosen < 0)
        return;
    TOrvColumn* Column = CurrentColumn();
    TField* Field = Column == nullptr ? nullptr : Column->Field();
    if (Field == nullptr)
        return;
    if (FUseDataList) {
        if (static_cast<std::size_t>(Chosen) >= FLookupKeys.size())
            return;
        TDataSet* DataSet = Field->DataSet();
        // A lookup field takes its value from the key fields, so those are written and not the
        // shown text. If even one of them cannot be modified, nothing is written.
        bool KeysModifiable = true;
        for (TField* Key : DataSet->GetFieldList(Field->KeyFields()))
            KeysModifiable = KeysModifiable && Key->CanModify();
        if (KeysModifiable && DBGrid()->DataLink()->Edit())
            DataSet->SetFieldValues(Field->KeyFields(), FLookupKeys[static_cast<std::size_t>(Chosen)]);
    } else if (Grid()->CanEditModify()) {
        SetWideText(Field, List->Items()->Get(Chosen));
    }
}

void TDBGridInplaceEdit::KeyDown(Word& Key, TShiftState Shift)
{
    if (ListVisible() && FPickListBox != nullptr) {
        const int Count = FPickListBox->Items()->Count();
        // At least 1, so that the page keys still move when no row count is set.
        const int Page = std::max(1, DropDownRows());
        int Index = FPickListBox->ItemIndex();
        switch (Key) {
        case VK_UP: Index = std::max(0, Index - 1); break;
        // With nothing selected the index is -1, so Down goes to row 0; in an empty list it stays
        // at -1.
        case VK_DOWN: Index = std::min(Count - 1, Index + 1); break;
        case VK_PRIOR: Index = std::max(0, Index - Page); break;
        case VK_NEXT: Index = std::min(Count - 1, Index + Page); break;
        default: TInplaceEditList::KeyDown(Key, Shift); return;
        }
        FPickListBox->SetItemIndex(Index);
        // Consumed, so the arrow and page keys move within the list and do not reach the inherited
        // handling.
        Key = 0;
        return;
    }
    TInplaceEditList::KeyDown(Key, Shift);
}

void TDBGridInplaceEdit::KeyPress(WideChar& Key)
{
    // A dropped-down list takes the typing for its search.
    if (ListVisible() && FPickListBox != nullptr && Key != u'\r' && Key != 0x1B) {
        FPickListBox->SearchKey(Key);
        Key = 0;
        return;
    }
    TInplaceEditList::KeyPress(Key);
}

// ---- TOrvDBGridInplaceEdit ----------------------------------------------------------------

const TClassInfo& TOrvDBGridInplaceEdit::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvDBGridInplaceEdit>(u"TOrvDBGridInplaceEdit", &TDBGridInplaceEdit::StaticClassInfo())
            .Build();
    return Info;
}

void TOrvDBGridInplaceEdit::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle(this, Params, NativeEdit);
}

void TOrvDBGridInplaceEdit::Dispatch(TMessage& Message)
{
    // Lookup columns are left out, because a new text there would not set the key behind it.
    if (Message.Msg == WM_LBUTTONDBLCLK && EditStyle() == esPickList && !UseDataList()) {
        // The next choice of the pick list, round to the first.
        TOrvColumn* Column = CurrentColumn();
        if (Column != nullptr && Column->PickList()->Count() > 0 && Grid()->CanEditModify()) {
            TOrvStrings* Choices = Column->PickList();
            // Of three choices the last has index 2, and (2 + 1) % 3 leads back to 0. A text not
            // in the list gives -1 + 1 = 0, the first choice. The count was tested above, so the
            // modulus is never 0.
            const int Next = (Choices->IndexOf(Text()) + 1) % Choices->Count();
            SetText(Choices->Get(Next));
            SelectAll();
            return;
        }
    }
    TDBGridInplaceEdit::Dispatch(Message);
}

// ---- TOrvCustomDBGrid ---------------------------------------------------------------------

const TClassInfo& TOrvCustomDBGrid::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCustomDBGrid>(u"TOrvCustomDBGrid", &TCustomDBGrid::StaticClassInfo())
            .Property(u"Hint", TypeInfoWideString(), &TOrvCustomDBGrid::Hint, &TOrvCustomDBGrid::SetHint)
            .Stored(&TOrvCustomDBGrid::IsHintStored)
            .Build();
    return Info;
}

TDBGridColumns* TOrvCustomDBGrid::CreateColumns()
{
    // Items are made as TOrvColumn, which the cast in CurrentColumn() relies on.
    return new TOrvDBGridColumns(this, TOrvColumn::StaticClassInfo());
}

TInplaceEdit* TOrvCustomDBGrid::CreateEditor()
{
    return new TOrvDBGridInplaceEdit(this);
}

void TOrvCustomDBGrid::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle(this, Params, NativeGrid);
}

void TOrvCustomDBGrid::WMChar(TMessage& Message)
{
    // Turns a packed character back into a plain one, 0x010000FF into 0x100 for instance, before
    // the inherited handler reads it.
    RestoreWMCharMsg(Message);
    TCustomDBGrid::WMChar(Message);
}

WideString TOrvCustomDBGrid::GetEditText(int ACol, int)
{
    TColumn* Column = ColumnAt(ACol);
    TField* Field = Column == nullptr ? nullptr : Column->Field();
    // Remembered as well as returned, because UpdateData writes FEditText back to the field. A
    // column without a field edits as empty.
    FEditText = Field == nullptr ? WideString() : GetWideText(Field);
    return FEditText;
}

void TOrvCustomDBGrid::UpdateData()
{
    // Must come before the write, which takes its text from FEditText.
    UpdateText();
    if (TField* Field = SelectedField())
        SetWideText(Field, FEditText);
}

void TOrvCustomDBGrid::DefaultDrawColumnCell(const TRect& Rect, int, TColumn* Column, TGridDrawState)
{
    TField* Field = Column->Field();
    // Draws the display text, not the edit text that GetEditText gives the editor; a column
    // without a field stays blank.
    WriteText(Rect, 2, 2, Field == nullptr ? WideString() : GetWideDisplayText(Field), Column->Alignment());
}

const TClassInfo& TOrvDBGrid::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvDBGrid>(u"TOrvDBGrid", &TOrvCustomDBGrid::StaticClassInfo()).Build();
    return Info;
}

void RegisterOrvDBGridClasses()
{
    RegisterClasses({&TOrvDBGrid::StaticClassInfo()});
}
