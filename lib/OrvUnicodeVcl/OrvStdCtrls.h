// The Unicode forms of the class library's standard controls: edit, memo,
// combo box, list box, label, push button, check box, radio button, group
// box and static text, each a Unicode window (the label has none) with the
// layer's wide caption or text and hint; the wide lists behind the memo,
// combo box and list box; the combo box's incremental search and
// auto-completion; mnemonics tested on wide captions.
//
// The class library underneath keeps its texts as UTF-16 and its controls
// answer their messages with UTF-16 texts, so the layer reads and writes
// items, lines and selections through the window's messages and its own
// part is what the class library does not do: items kept across window
// re-creation, the wide list classes, typing support in combo boxes and the
// mnemonics.
//
// Invariants:
//  - A combo box's or list box's items live in its window only, so using
//    them makes the window (the control needs its parent by then); between
//    the destruction of a window and the making of the next (RecreateWnd)
//    they, the item index (and a list box's top index) are kept in a saved
//    list, which exists at no other time.
//  - A memo's lines break at CR LF in its window; text given to its lines
//    is first brought to the lines' line-break style.
#pragma once

#include "OrvActnList.h"
#include "OrvClasses.h"
#include "OrvControls.h"
#include "OrvFormStreaming.h"
#include "OrvSysUtils.h"
#include "StdCtrls.h"

#include <cstdint>
#include <memory>

// ---- shared parts ------------------------------------------------------------------------

// Whether the typed character CharCode is the hot key of Caption, without
// regard to case.
bool IsWideCharAccel(Word CharCode, const WideString& Caption);

// The wide caption (text) and hint of a Unicode control, its form-stream
// companions and its part in linking an action.
template <class TBase>
class TOrvWideTextControl : public TBase {
public:
    using TBase::TBase;

    WideString Caption() { return OrvControl_GetText(this); }
    void SetCaption(const WideString& Value) { OrvControl_SetText(this, Value); }
    WideString Text() { return OrvControl_GetText(this); }
    void SetText(const WideString& Value) { OrvControl_SetText(this, Value); }
    WideString Hint() { return OrvControl_GetHint(this); }
    void SetHint(const WideString& Value) { OrvControl_SetHint(this, Value); }
    bool IsCaptionStored() const { return OrvControl_IsCaptionStored(const_cast<TOrvWideTextControl*>(this)); }
    bool IsHintStored() const { return OrvControl_IsHintStored(const_cast<TOrvWideTextControl*>(this)); }

    void ActionChange(TObject* Sender, bool CheckDefaults) override
    {
        OrvControl_BeforeInherited_ActionChange(this, dynamic_cast<TBasicAction*>(Sender), CheckDefaults);
        TBase::ActionChange(Sender, CheckDefaults);
    }

protected:
    void DefineProperties(TFiler* Filer) override
    {
        TBase::DefineProperties(Filer);
        OrvPersistent_AfterInherited_DefineProperties(Filer, this);
    }
};

// The wide list-control interface: list controls that take wide items.
class IWideListControl {
public:
    static constexpr const char16_t* IID = u"{C1801F41-51E9-4DB5-8DB8-58AC86698C2E}";
    virtual ~IWideListControl() = default;
    virtual void AddItem(const WideString& Item, TObject* AObject) = 0;
};

// Adds Item with its object through IWideListControl when ListControl has
// it, else through the class library's AddItem.
void WideListControl_AddItem(TCustomListControl* ListControl, const WideString& Item, TObject* AObject);

// ---- wide lists --------------------------------------------------------------------------

// A combo box's items, read and written through its window.
class TOrvComboBoxStrings : public TOrvStrings {
public:
    explicit TOrvComboBoxStrings(TCustomComboBox* ComboBox) : FComboBox(ComboBox) {}

    // Empty for an index the window does not know.
    WideString Get(int Index) override;
    int GetCount() override;
    // Raise "List index out of bounds (%d)" for an index the window does not know.
    TObject* GetObject(int Index) override;
    void PutObject(int Index, TObject* AObject) override;
    // Raise EOutOfResources "Unable to insert a line" when the window refuses.
    int Add(const WideString& S) override;
    void Insert(int Index, const WideString& S) override;
    void Delete(int Index) override;
    // Removes the items; the combo box keeps its text.
    void Clear() override;
    // The first item equal to S without regard to case.
    int IndexOf(const WideString& S) override;

private:
    TCustomComboBox* FComboBox;
};

// A list box's items, read and written through its window.
class TOrvListBoxStrings : public TOrvStrings {
public:
    explicit TOrvListBoxStrings(TCustomListBox* ListBox) : FListBox(ListBox) {}

    // Raise "List index out of bounds (%d)" for an index the window does not know.
    WideString Get(int Index) override;
    int GetCount() override;
    TObject* GetObject(int Index) override;
    void PutObject(int Index, TObject* AObject) override;
    // Raise EOutOfResources "Unable to insert a line" when the window refuses.
    int Add(const WideString& S) override;
    void Insert(int Index, const WideString& S) override;
    void Delete(int Index) override;
    void Clear() override;
    // The first item equal to S without regard to case.
    int IndexOf(const WideString& S) override;
    // Keep the item index, and the objects with their items.
    void Put(int Index, const WideString& S) override;
    void Exchange(int Index1, int Index2) override;
    void Move(int CurIndex, int NewIndex) override;

private:
    TCustomListBox* FListBox;
};

// A memo's lines, read and written through its window. In rich-edit mode
// (the lines of a rich edit, whose window counts a paragraph break as one
// character) a line inserted is first brought to the line-break style, and
// the text is the lines each followed by CR LF.
class TOrvMemoStrings : public TOrvStrings {
public:
    explicit TOrvMemoStrings(TCustomMemo* Memo, bool RichEditMode = false) : FMemo(Memo), FRichEditMode(RichEditMode) {}

    // The line; raises EOutOfResources "Line too long" for one of 65,536
    // characters or more; empty for a line that does not exist.
    WideString Get(int Index) override;
    // The lines; a last line that is empty does not count.
    int GetCount() override;
    void Put(int Index, const WideString& S) override;
    // Inserts a line before line Index; at the end (Index past the last
    // line) it appends after the last line unless that one is empty. Raises
    // EOutOfResources "RichEdit line insertion error" in rich-edit mode when
    // the window did not take the whole line.
    void Insert(int Index, const WideString& S) override;
    void Delete(int Index) override;
    void Clear() override;
    // The memo's text as it is (lines joined with CR LF, no break at the end).
    WideString GetTextStr() override;
    void SetTextStr(const WideString& Value) override;

    // The line break that text set through the lines gets (CR LF at first).
    TOrvTextLineBreakStyle LineBreakStyle() const { return FLineBreakStyle; }
    void SetLineBreakStyle(TOrvTextLineBreakStyle Value) { FLineBreakStyle = Value; }

private:
    int LineStart(int Line);
    int LineLength(int Start);

    TCustomMemo* FMemo;
    bool FRichEditMode;
    TOrvTextLineBreakStyle FLineBreakStyle = tlbsCRLF;
};

// ---- edits -------------------------------------------------------------------------------

class TOrvCustomEdit : public TOrvWideTextControl<TCustomEdit> {
public:
    using TOrvWideTextControl::TOrvWideTextControl;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
};

class TOrvEdit : public TOrvCustomEdit {
public:
    using TOrvCustomEdit::TOrvCustomEdit;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

class TOrvCustomMemo : public TOrvWideTextControl<TCustomMemo> {
public:
    explicit TOrvCustomMemo(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvMemoStrings* Lines() const { return FLines.get(); }
    void SetLines(TOrvStrings* Value) { FLines->Assign(Value); }

protected:
    void CreateWindowHandle(const TCreateParams& Params) override;

private:
    std::unique_ptr<TOrvMemoStrings> FLines;
};

class TOrvMemo : public TOrvCustomMemo {
public:
    using TOrvCustomMemo::TOrvCustomMemo;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

// ---- combo boxes -------------------------------------------------------------------------

// The selected text of the edit part; empty for the drop-down-list styles.
WideString OrvCombo_GetSelText(TCustomComboBox* Combo);
// The first item after StartIndex (-1: from the top), round to it, that
// begins with Text without regard to case; -1 when none.
int OrvCombo_FindString(TCustomComboBox* Combo, int StartIndex, const WideString& Text);
// As OrvCombo_FindString, but -1 also when a second item begins with Text.
int OrvCombo_FindUniqueString(TCustomComboBox* Combo, int StartIndex, const WideString& Text);
// Selects the item that Text begins (uniquely, with UniqueMatchOnly); the
// edit part then shows Text (its case kept with PreserveDataEntryCase)
// followed by the rest of the item, selected. False when none was found.
bool OrvCombo_AutoSelect(TCustomComboBox* Combo, TOrvStrings* Items, const WideString& Text,
                         bool PreserveDataEntryCase, bool UniqueMatchOnly);
// A typed character (WM_CHAR) of a drop-down-list combo box: it extends the
// search text, which starts afresh after 1,250 ms without a key, and
// selects the first item beginning with it; a character that did so
// becomes 0 in Message.
void OrvCombo_AutoSearchKeyPress(TCustomComboBox* Combo, TOrvStrings* Items, TMessage& Message,
                                 WideString& SearchText, std::uint32_t& LastSearchTick);
// A typed character (WM_CHAR) of the edit part: typed at the end of the
// text, it completes the text to the first item beginning with it (see
// OrvCombo_AutoSelect) and becomes 0 in Message. Raises EOrvInternalError
// for a combo box without an edit part.
void OrvCombo_AutoCompleteKeyPress(TCustomComboBox* Combo, TOrvStrings* Items, TMessage& Message,
                                   bool PreserveDataEntryCase, bool UniqueMatchOnly);
// Drops the list down keeping the edit part's text and selection.
void OrvCombo_DropDown_PreserveSelection(TCustomComboBox* Combo);

class TOrvCustomComboBox : public TOrvWideTextControl<TCustomComboBox>, public IWideListControl {
public:
    explicit TOrvCustomComboBox(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvComboBoxStrings* Items() const { return FItems.get(); }
    virtual void SetItems(TOrvStrings* Value) { FItems->Assign(Value); }
    WideString SelText() { return OrvCombo_GetSelText(this); }

    void AddItem(const WideString& Item, TObject* AObject) override;
    void CopySelection(TCustomListControl* Destination) override;

protected:
    // Auto-completes a character typed into the edit part.
    virtual void DoEditCharMsg(TMessage& Message);
    virtual bool GetAutoComplete_UniqueMatchOnly() { return false; }
    virtual bool GetAutoComplete_PreserveDataEntryCase() { return true; }

    void CreateWindowHandle(const TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void Dispatch(TMessage& Message) override;
    void CNCommand(TMessage& Message) override;

private:
    void WMChar(TMessage& Message);

    std::unique_ptr<TOrvComboBoxStrings> FItems;
    std::unique_ptr<TOrvStringList> FSavedItems;
    int FSavedItemIndex = -1;
    WideString FSearchText;
    std::uint32_t FLastSearchTick = 0;
};

class TOrvComboBox : public TOrvCustomComboBox {
public:
    using TOrvCustomComboBox::TOrvCustomComboBox;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

// ---- list boxes --------------------------------------------------------------------------

class TOrvCustomListBox : public TOrvWideTextControl<TCustomListBox>, public IWideListControl {
public:
    explicit TOrvCustomListBox(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvListBoxStrings* Items() const { return FItems.get(); }
    void SetItems(TOrvStrings* Value) { FItems->Assign(Value); }

    // Adds the text up to its first U+0000.
    void AddItem(const WideString& Item, TObject* AObject) override;
    void CopySelection(TCustomListControl* Destination) override;

protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;

private:
    std::unique_ptr<TOrvListBoxStrings> FItems;
    std::unique_ptr<TOrvStringList> FSavedItems;
    int FSavedTopIndex = 0;
    int FSavedItemIndex = -1;
};

class TOrvListBox : public TOrvCustomListBox {
public:
    using TOrvCustomListBox::TOrvCustomListBox;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

// ---- texts -------------------------------------------------------------------------------

class TOrvCustomLabel : public TOrvWideTextControl<TCustomLabel> {
public:
    using TOrvWideTextControl::TOrvWideTextControl;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    WideString GetLabelText() override { return OrvControl_GetText(this); }
    void Dispatch(TMessage& Message) override;
};

class TOrvLabel : public TOrvCustomLabel {
public:
    using TOrvCustomLabel::TOrvCustomLabel;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

class TOrvCustomStaticText : public TOrvWideTextControl<TCustomStaticText> {
public:
    using TOrvWideTextControl::TOrvWideTextControl;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;
};

class TOrvStaticText : public TOrvCustomStaticText {
public:
    using TOrvCustomStaticText::TOrvCustomStaticText;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

// ---- buttons -----------------------------------------------------------------------------

class TOrvButton : public TOrvWideTextControl<TButton> {
public:
    using TOrvWideTextControl::TOrvWideTextControl;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;
};

class TOrvCustomCheckBox : public TOrvWideTextControl<TCustomCheckBox> {
public:
    using TOrvWideTextControl::TOrvWideTextControl;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;
};

class TOrvCheckBox : public TOrvCustomCheckBox {
public:
    using TOrvCustomCheckBox::TOrvCustomCheckBox;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

class TOrvRadioButton : public TOrvWideTextControl<TRadioButton> {
public:
    using TOrvWideTextControl::TOrvWideTextControl;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;
};

class TOrvCustomGroupBox : public TOrvWideTextControl<TCustomGroupBox> {
public:
    using TOrvWideTextControl::TOrvWideTextControl;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;
};

class TOrvGroupBox : public TOrvCustomGroupBox {
public:
    using TOrvCustomGroupBox::TOrvCustomGroupBox;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

void RegisterOrvStdControlClasses();
