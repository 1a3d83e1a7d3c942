/*
 * Moves text between database fields and Unicode controls in both directions. A field's data link
 * calls DataChange to show the value and UpdateData to write the control's content back; user
 * input first asks the link for edit mode and then marks it modified. The memo and rich edit share
 * one template, in which FMemoLoaded decides whether the content may be edited or written, and
 * FShowing keeps the program's own text changes from counting as the user's. The rich edit
 * replaces the template's load and save steps to handle RTF and blob bytes.
 */
#include "OrvDbCtrls.h"

#include "ClassRegistry.h"
#include "OrvCanvasText.h"
#include "OrvDB.h"
#include "OrvSystem.h"
#include "WinUser.h"

#include <limits>

namespace {
// Adds the properties that the edit and the check box have in common and returns the same builder,
// so that the caller can append its own before Build.
template <class T>
TClassInfoBuilder<T>& DataProperties(TClassInfoBuilder<T>& Builder)
{
    return Builder
        .Property(u"DataSource", ClassTypeInfo<TDataSource>(), &T::DataSource, &T::SetDataSource)
        .Property(u"DataField", TypeInfoWideString(), &T::DataField, &T::SetDataField)
        .Property(u"Hint", TypeInfoWideString(), &T::Hint, &T::SetHint)
        .Stored(&T::IsHintStored);
}

WideString InParentheses(const WideString& Text)
{
    return u"(" + Text + u")";
}

// The field's text as a control shows it: the edit text while the user
// may change it in the control, else the display text.
WideString ShownText(TField* Field, bool Editable)
{
    return Editable ? GetWideText(Field) : GetWideDisplayText(Field);
}
} // namespace

bool FieldIsBlobLike(const TField* Field)
{
    // Without a field the answer is false, so callers that only test for a long field take the
    // short-field path and must allow for a null field there.
    return Field != nullptr &&
           (Field->IsBlob() ||
            (Field->DataType() == ftWideString && Field->Size() == std::numeric_limits<std::int32_t>::max()));
}

// ---- TOrvDBEdit ---------------------------------------------------------------------------

const TClassInfo& TOrvDBEdit::StaticClassInfo()
{
    // Built once, on the first call; building it asks the parent class for its information first,
    // so the order of registration does not matter.
    static const TClassInfo Info = [] {
        TClassInfoBuilder<TOrvDBEdit> Builder(u"TOrvDBEdit", &TDBEdit::StaticClassInfo());
        return DataProperties(Builder)
            .Property(u"Text", TypeInfoWideString(), &TOrvDBEdit::Text, &TOrvDBEdit::SetText)
            .Stored(false)
            .Build();
    }();
    return Info;
}

void TOrvDBEdit::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle(this, Params, NativeEdit);
}

void TOrvDBEdit::DataChange(TObject* Sender)
{
    TField* F = Field();
    if (F == nullptr) {
        TDBEdit::DataChange(Sender);
        return;
    }
    // A limit is taken from the field only while none is set, so an existing one stays. Long
    // fields are left out because their size is no real limit on typing.
    FollowFieldAlignment();
    if (MaxLength() == 0 && (F->DataType() == ftString || F->DataType() == ftWideString) && !FieldIsBlobLike(F))
        SetMaxLength(F->Size());
    // Edit text appears only when the control has the focus and the field can be modified;
    // otherwise the display text is shown.
    OrvControl_SetText(this, ShownText(F, Focused() && FDataLink.CanModify()));
    SetModified(FDataLink.Editing() && FDataLink.IsModified());
}

void TOrvDBEdit::UpdateData(TObject*)
{
    SetWideText(Field(), OrvControl_GetText(this));
}

// Calls TCustomEdit's version directly, passing over those of the classes between, and then
// replaces the display text with the edit text. A field that cannot be modified keeps its display
// text.
void TOrvDBEdit::DoEnter()
{
    TCustomEdit::DoEnter();
    if (Field() != nullptr && FDataLink.CanModify())
        OrvControl_SetText(this, GetWideText(Field()));
}

// ---- TOrvCustomDBComboBox -------------------------------------------------------------------

TOrvCustomDBComboBox::TOrvCustomDBComboBox(TComponent* AOwner) : TDBControl(AOwner) {}

const TClassInfo& TOrvCustomDBComboBox::StaticClassInfo()
{
    static const TClassInfo Info = [] {
        TClassInfoBuilder<TOrvCustomDBComboBox> Builder(u"TOrvCustomDBComboBox",
                                                       &TOrvCustomComboBox::StaticClassInfo());
        return Builder
            .Property(u"DataSource", ClassTypeInfo<TDataSource>(), &TOrvCustomDBComboBox::DataSource,
                      &TOrvCustomDBComboBox::SetDataSource)
            .Property(u"DataField", TypeInfoWideString(), &TOrvCustomDBComboBox::DataField,
                      &TOrvCustomDBComboBox::SetDataField)
            .Build();
    }();
    return Info;
}

// The new list may hold the field's text at another index or not at all, so the selection is
// worked out again from the field.
void TOrvCustomDBComboBox::SetItems(TOrvStrings* Value)
{
    TOrvCustomComboBox::SetItems(Value);
    DataChange(this);
}

// Needs a field: DataChange tests for one before calling, and an override must keep to the same
// condition.
Variant TOrvCustomDBComboBox::GetFieldValue()
{
    return Field()->AsVariant();
}

void TOrvCustomDBComboBox::SetFieldValue(const Variant& Value)
{
    Field()->SetAsVariant(Value);
}

void TOrvCustomDBComboBox::DataChange(TObject*)
{
    // An open list is left alone so that a record change does not move the selection under the
    // user. The simple style is excepted because its list is permanently visible.
    if (Style() != csSimple && DroppedDown())
        return;
    SetComboValue(Field() != nullptr ? GetFieldValue() : Null());
}

void TOrvCustomDBComboBox::UpdateData(TObject*)
{
    SetFieldValue(GetComboValue());
}

void TOrvCustomDBComboBox::EditingChange(TObject*)
{
    if (HandleAllocated() && HasEdit())
        SendMessageW(Handle(), EM_SETREADONLY, FDataLink.CanModify() ? 0 : 1, 0);
}

// EditingChange does nothing until a window exists, so the state is sent again for every window
// created.
void TOrvCustomDBComboBox::CreateWnd()
{
    TDBControl::CreateWnd();
    EditingChange(this);
}

void TOrvCustomDBComboBox::Dispatch(TMessage& Message)
{
    if (Message.Msg == CB_SHOWDROPDOWN && Message.WParam == 0 && !FDataLink.Editing())
        DataChange(this);
    TDBControl::Dispatch(Message);
}

void TOrvCustomDBComboBox::Change()
{
    FDataLink.Modified();
    TDBControl::Change();
}

void TOrvCustomDBComboBox::Select()
{
    // Entering edit mode shows the field again: the user's choice is put back.
    const Variant Chosen = GetComboValue();
    // When edit mode is refused, the choice is not put back and the link stays unmodified, but the
    // inherited Select still runs.
    if (FDataLink.Edit()) {
        SetComboValue(Chosen);
        FDataLink.Modified();
    }
    TDBControl::Select();
}

void TOrvCustomDBComboBox::KeyPress(WideChar& Key)
{
    // The inherited handler comes first and may set Key to 0, in which case neither branch below
    // applies.
    TDBControl::KeyPress(Key);
    if (Key == VK_ESCAPE) {
        FDataLink.Reset();
        // Printable characters and backspace (8) need edit mode and are swallowed when it is
        // refused. Other control keys pass without asking for it.
        Key = 0;
    } else if ((Key >= u' ' || Key == 8) && !FDataLink.Edit()) {
        Key = 0;
    }
}

// ---- TOrvDBComboBox -------------------------------------------------------------------------

const TClassInfo& TOrvDBComboBox::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvDBComboBox>(u"TOrvDBComboBox", &TOrvCustomDBComboBox::StaticClassInfo()).Build();
    return Info;
}

Variant TOrvDBComboBox::GetFieldValue()
{
    return Variant(GetWideText(Field()));
}

void TOrvDBComboBox::SetFieldValue(const Variant& Value)
{
    SetWideText(Field(), Value.AsWideString());
}

// With an edit part the typed text counts, even if no item matches it. Otherwise it is the
// selected item, and no selection gives an empty text.
Variant TOrvDBComboBox::GetComboValue()
{
    if (HasEdit())
        return Variant(OrvControl_GetText(this));
    const int Index = ItemIndex();
    return Variant(Index < 0 ? WideString() : Items()->Get(Index));
}

void TOrvDBComboBox::SetComboValue(const Variant& Value)
{
    const WideString Text = Value.IsNull() || Value.IsEmpty() ? WideString() : Value.AsWideString();
    // Nothing is done when the text is already shown. One case must go on: without an edit part, a
    // selected empty item and no selection both read as empty, so an empty value still has to
    // clear an ItemIndex of 0 or more.
    if (GetComboValue().AsWideString() == Text && (HasEdit() || !Text.empty() || ItemIndex() < 0))
        return;
    // The drop-down style goes straight to its edit text; the others look for an item first. With
    // items A and B and the value C, the search gives -1 and clears the selection; the simple
    // style then shows C in its edit part, while a list without one shows nothing.
    if (Style() != csDropDown) {
        const bool Bracket = Style() != csSimple && HandleAllocated();
        if (Bracket)
            Items()->BeginUpdate();
        // An empty value means no selection, even if the list has an empty item.
        const int Index = Text.empty() ? -1 : Items()->IndexOf(Text);
        SetItemIndex(Index);
        if (Bracket)
            Items()->EndUpdate();
        if (Index >= 0)
            return;
    }
    if (HasEdit())
        OrvControl_SetText(this, Text);
}

// ---- TOrvDBCheckBox -------------------------------------------------------------------------

const TClassInfo& TOrvDBCheckBox::StaticClassInfo()
{
    static const TClassInfo Info = [] {
        TClassInfoBuilder<TOrvDBCheckBox> Builder(u"TOrvDBCheckBox", &TDBCheckBox::StaticClassInfo());
        return DataProperties(Builder)
            .Property(u"Caption", TypeInfoWideString(), &TOrvDBCheckBox::Caption, &TOrvDBCheckBox::SetCaption)
            .Stored(&TOrvDBCheckBox::IsCaptionStored)
            .Build();
    }();
    return Info;
}

void TOrvDBCheckBox::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle(this, Params, NativeButton);
}

// The inherited click comes first because it is what can mark the link modified; a click that
// leaves the link unmodified writes nothing.
void TOrvDBCheckBox::Click()
{
    TDBCheckBox::Click();
    // The field holds the new state before the focus moves on.
    if (FDataLink.IsModified())
        FDataLink.UpdateRecord();
}

// ---- TOrvDBTextControl ----------------------------------------------------------------------

template <class TBase>
TOrvDBTextControl<TBase>::TOrvDBTextControl(TComponent* AOwner) : TDBControl<TBase>(AOwner)
{
    // Nothing is loaded yet, so typing is barred until UpdateReadOnly finds both edit mode and a
    // loaded value.
    this->SetReadOnly(true);
}

// Switching on loads a long field that is still waiting. Switching off leaves the present text
// until the next data change.
template <class TBase>
void TOrvDBTextControl<TBase>::SetAutoDisplay(bool Value)
{
    if (FAutoDisplay == Value)
        return;
    FAutoDisplay = Value;
    if (Value)
        LoadMemo();
}

// FShowing tells Change that the text does not come from the user. It must be cleared on an
// exception too, or later typing would never mark the link modified and would be lost.
template <class TBase>
void TOrvDBTextControl<TBase>::ShowText(const WideString& Text)
{
    FShowing = true;
    try {
        this->Lines()->SetTextStr(Text);
    } catch (...) {
        FShowing = false;
        throw;
    }
    FShowing = false;
}

template <class TBase>
void TOrvDBTextControl<TBase>::InternalLoadMemo()
{
    ShowText(GetAsWideString(this->Field()));
}

template <class TBase>
void TOrvDBTextControl<TBase>::InternalSaveMemo()
{
    SetAsWideString(this->Field(), this->Lines()->GetTextStr());
}

// Does nothing for a short field or one already loaded. FMemoLoaded is set only after the load has
// succeeded, so after an error the control stays read-only and Enter or a double click tries
// again.
template <class TBase>
void TOrvDBTextControl<TBase>::LoadMemo()
{
    if (!FMemoLoaded && FieldIsBlobLike(this->Field())) {
        try {
            InternalLoadMemo();
            FMemoLoaded = true;
        } catch (const Exception& E) {
            // Shown, never stored: an unloaded control writes nothing back.
            ShowText(InParentheses(E.Message()));
        }
        // Comes after the load because the read-only state depends on FMemoLoaded.
        UpdateReadOnly();
    }
}

template <class TBase>
bool TOrvDBTextControl<TBase>::BeginEditing()
{
    return this->FDataLink.Edit();
}

template <class TBase>
void TOrvDBTextControl<TBase>::UpdateReadOnly()
{
    this->SetReadOnly(!(this->FDataLink.Editing() && FMemoLoaded));
}

// A short field is shown directly and counts as loaded. A long one is read with AutoDisplay, or
// when the user had loaded it and is now editing; otherwise its label appears. So without
// AutoDisplay, moving to another record outside edit mode returns a loaded memo to its label.
template <class TBase>
void TOrvDBTextControl<TBase>::DataChange(TObject*)
{
    TField* F = this->Field();
    if (F == nullptr) {
        ShowText(WideString());
        FMemoLoaded = false;
    } else if (!FieldIsBlobLike(F)) {
        ShowText(ShownText(F, FFocused && this->FDataLink.CanModify()));
        FMemoLoaded = true;
    } else if (FAutoDisplay || (this->FDataLink.Editing() && FMemoLoaded)) {
        // LoadMemo skips a loaded control, so the flag is cleared first to force a fresh read.
        FMemoLoaded = false;
        LoadMemo();
    } else {
        ShowText(InParentheses(F->DisplayLabel()));
        FMemoLoaded = false;
    }
    UpdateReadOnly();
    this->Invalidate();
}

template <class TBase>
void TOrvDBTextControl<TBase>::UpdateData(TObject*)
{
    // What an unloaded control shows is a label or an error message, which must not reach the
    // field.
    if (!FMemoLoaded)
        return;
    // Long fields go through the virtual save step, where the rich edit writes its own format;
    // short fields get the plain text of the lines.
    if (FieldIsBlobLike(this->Field()))
        InternalSaveMemo();
    else
        SetAsWideString(this->Field(), this->Lines()->GetTextStr());
}

template <class TBase>
void TOrvDBTextControl<TBase>::EditingChange(TObject*)
{
    UpdateReadOnly();
}

template <class TBase>
void TOrvDBTextControl<TBase>::Change()
{
    // Loading and ShowText also change the text; without both tests, merely showing a record would
    // mark it modified.
    if (FMemoLoaded && !FShowing)
        this->FDataLink.Modified();
    TDBControl<TBase>::Change();
}

template <class TBase>
void TOrvDBTextControl<TBase>::KeyDown(Word& Key, TShiftState Shift)
{
    TDBControl<TBase>::KeyDown(Key, Shift);
    // Delete and Shift+Insert arrive as no character, so KeyPress cannot catch them. Edit mode has
    // to begin here, while the control is still read-only and before it acts on the key.
    if (FMemoLoaded && (Key == VK_DELETE || Key == VK_BACK || (Key == VK_INSERT && (Shift & ssShift) != 0)))
        BeginEditing();
}

template <class TBase>
void TOrvDBTextControl<TBase>::KeyPress(WideChar& Key)
{
    TDBControl<TBase>::KeyPress(Key);
    // An unloaded control swallows every character; Enter also loads the value, and is not
    // inserted into it.
    if (!FMemoLoaded) {
        if (Key == VK_RETURN)
            LoadMemo();
        Key = 0;
        return;
    }
    // Characters the field refuses are dropped before edit mode is requested, so a wrong key does
    // not start an edit.
    if (Key >= u' ' && this->Field() != nullptr && !this->Field()->IsValidChar(Key)) {
        MessageBeep(MB_OK);
        Key = 0;
    } else if (Key == VK_ESCAPE) {
        this->FDataLink.Reset();
        Key = 0;
    } else if (Key == 8 || Key == 9 || Key == 10 || Key == 13 || Key == 22 || Key == 24 || Key >= u' ') {
        if (!BeginEditing())
            Key = 0;
    }
}

template <class TBase>
void TOrvDBTextControl<TBase>::DoEnter()
{
    // Set before the reset, because the data change that the reset brings reads it to choose
    // between edit text and display text.
    FFocused = true;
    // Long fields are not reset: they have no separate edit text, and without AutoDisplay a loaded
    // text would turn back into its label.
    if (!FieldIsBlobLike(this->Field()))
        this->FDataLink.Reset();
    TDBControl<TBase>::DoEnter();
}

template <class TBase>
void TOrvDBTextControl<TBase>::DoExit()
{
    TDBControl<TBase>::DoExit(); // writes the record first; keeps the focus on failure
    // If the inherited exit throws, this line is not reached, so the control goes on showing edit
    // text.
    FFocused = false;
    if (!FieldIsBlobLike(this->Field()))
        this->FDataLink.Reset();
}

template <class TBase>
void TOrvDBTextControl<TBase>::Dispatch(TMessage& Message)
{
    // The double click is used up by loading and does not also select a word in the new text.
    if (Message.Msg == WM_LBUTTONDBLCLK && !FMemoLoaded) {
        LoadMemo();
        return;
    }
    // These commands can come from a menu without any key, so edit mode is requested here before
    // the control handles them.
    if ((Message.Msg == WM_CUT || Message.Msg == WM_PASTE || Message.Msg == WM_UNDO) && FMemoLoaded)
        BeginEditing();
    TDBControl<TBase>::Dispatch(Message);
}

// The template's bodies are in this source file only, so a further base class needs its own line
// here or its members will not link.
template class TOrvDBTextControl<TOrvCustomMemo>;
template class TOrvDBTextControl<TOrvCustomRichEdit>;

// ---- TOrvDBMemo -----------------------------------------------------------------------------

const TClassInfo& TOrvDBMemo::StaticClassInfo()
{
    // The AutoDisplay default stated here has to match the initial value of FAutoDisplay; change
    // both together.
    static const TClassInfo Info = [] {
        TClassInfoBuilder<TOrvDBMemo> Builder(u"TOrvDBMemo", &TOrvCustomMemo::StaticClassInfo());
        return Builder
            .Property(u"DataSource", ClassTypeInfo<TDataSource>(), &TOrvDBMemo::DataSource, &TOrvDBMemo::SetDataSource)
            .Property(u"DataField", TypeInfoWideString(), &TOrvDBMemo::DataField, &TOrvDBMemo::SetDataField)
            .Property(u"AutoDisplay", TypeInfoBoolean(), &TOrvDBMemo::AutoDisplay, &TOrvDBMemo::SetAutoDisplay)
            .Default(true)
            .Build();
    }();
    return Info;
}

// Reads the field itself, not the memo's lines, so it works whether or not the value is loaded.
// Without a field only the background is painted. The font and brush set on Canvas are not put
// back.
void TOrvDBMemo::PaintCopy(TCanvas* Canvas, const TRect& Rect)
{
    TField* F = Field();
    WideString Text;
    if (F != nullptr && !FieldIsBlobLike(F))
        Text = GetWideDisplayText(F);
    else if (F != nullptr && FAutoDisplay)
        Text = OrvAdjustLineBreaks(GetAsWideString(F), tlbsCRLF);
    else if (F != nullptr)
        Text = InParentheses(F->DisplayLabel());
    Canvas->Font()->Assign(Font());
    Canvas->Brush()->SetColor(Color());
    Canvas->FillRect(Rect);
    WideCanvasTextRect(Canvas, Rect, Rect.Left + 2, Rect.Top + 2, Text);
}

// ---- TOrvDBRichEdit -------------------------------------------------------------------------

const TClassInfo& TOrvDBRichEdit::StaticClassInfo()
{
    static const TClassInfo Info = [] {
        TClassInfoBuilder<TOrvDBRichEdit> Builder(u"TOrvDBRichEdit", &TOrvCustomRichEdit::StaticClassInfo());
        return Builder
            .Property(u"DataSource", ClassTypeInfo<TDataSource>(), &TOrvDBRichEdit::DataSource,
                      &TOrvDBRichEdit::SetDataSource)
            .Property(u"DataField", TypeInfoWideString(), &TOrvDBRichEdit::DataField, &TOrvDBRichEdit::SetDataField)
            .Property(u"AutoDisplay", TypeInfoBoolean(), &TOrvDBRichEdit::AutoDisplay,
                      &TOrvDBRichEdit::SetAutoDisplay)
            .Default(true)
            .Build();
    }();
    return Info;
}

void TOrvDBRichEdit::InternalLoadMemo()
{
    // The cast also gives null for a wide-string field of the largest size, which counts as long
    // but has no blob bytes.
    auto* Blob = dynamic_cast<TBlobField*>(Field());
    if (Blob == nullptr) {
        // A long text field holds the note as RTF text, or plain text.
        const WideString Text = GetAsWideString(Field());
        // RTF is interpreted only when PlainText is off. SetDocument needs no FShowing because
        // LoadMemo calls this only while FMemoLoaded is false, and Change then marks nothing.
        if (!PlainText() && IsRTF(Text))
            SetDocument(ReadRichDocument(Text));
        else
            ShowText(Text);
        return;
    }
    const AnsiString Bytes = Blob->GetAsAnsiString();
    TOrvMemoryStream Stream;
    Stream.WriteBuffer(Bytes.data(), static_cast<int>(Bytes.size()));
    // Writing leaves the position at the end; without the rewind the lines would load nothing.
    Stream.SetPosition(0);
    FShowing = true;
    try {
        Lines()->LoadFromStream(&Stream);
    } catch (...) {
        FShowing = false;
        throw;
    }
    FShowing = false;
}

void TOrvDBRichEdit::InternalSaveMemo()
{
    auto* Blob = dynamic_cast<TBlobField*>(Field());
    if (Blob == nullptr) {
        // The class name in front is needed: a plain call would be virtual and come back to this
        // method without end.
        if (PlainText())
            TOrvDBTextControl::InternalSaveMemo();
        else
            SetAsWideString(Field(), WriteRichDocument(Document(), ConversionCodePage()));
        return;
    }
    TOrvMemoryStream Stream;
    Lines()->SaveToStream(&Stream);
    // The size is passed explicitly, so a zero byte in the stream does not cut the value short.
    Blob->SetAsAnsiString(AnsiString(reinterpret_cast<const char*>(Stream.Memory()), static_cast<std::size_t>(Stream.Size())));
}

bool TOrvDBRichEdit::BeginEditing()
{
    // In edit mode already, no data change is to be expected, and the copy of the bytes is spared
    // on every further key.
    if (FDataLink.Editing())
        return true;
    auto* Blob = dynamic_cast<TBlobField*>(Field());
    FRemembering = Blob != nullptr;
    if (Blob != nullptr)
        FRemembered = Blob->GetAsAnsiString();
    bool Editing = false;
    try {
        Editing = FDataLink.Edit();
    } catch (...) {
        // A flag left on would make later data changes compare against old bytes and perhaps skip
        // a reload.
        FRemembering = false;
        throw;
    }
    FRemembering = false;
    FRemembered.clear();
    return Editing;
}

void TOrvDBRichEdit::DataChange(TObject* Sender)
{
    // Entering edit mode re-shows the field: the text the user begins to
    // change stays as it is.
    if (FRemembering && FMemoLoaded) {
        auto* Blob = dynamic_cast<TBlobField*>(Field());
        // Only identical bytes allow the reload to be skipped. If entering edit mode brought a
        // different value, the field is shown afresh.
        if (Blob != nullptr && Blob->GetAsAnsiString() == FRemembered)
            return;
    }
    TOrvDBTextControl::DataChange(Sender);
}

// TOrvCustomDBComboBox is absent because its pure virtual methods keep it from being created.
void RegisterOrvDbControlClasses()
{
    RegisterClasses({&TOrvDBEdit::StaticClassInfo(), &TOrvDBComboBox::StaticClassInfo(),
                     &TOrvDBCheckBox::StaticClassInfo(), &TOrvDBMemo::StaticClassInfo(),
                     &TOrvDBRichEdit::StaticClassInfo()});
}
