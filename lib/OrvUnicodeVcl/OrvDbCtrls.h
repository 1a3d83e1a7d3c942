// The Unicode data-aware controls: edit, combo box, check box, memo and rich
// edit, each a Unicode window whose text goes to and from its field only
// through the wide field routines, so that every character is kept.
//
// The combo box, memo and rich edit are the layer's own controls with a
// field data link (TDBControl), so the combo box keeps its items across
// re-creation and completes what is typed as every combo box of the layer
// does, and the memo's and rich edit's lines are the layer's.
//
// A memo or rich edit holds the field's value only once it is loaded: a
// long field (FieldIsBlobLike) is loaded at once with AutoDisplay, else on
// a double click or Enter; until then it shows the field's display label in
// parentheses. Only a loaded control writes its text into the field, and
// only once it was changed: a field that could not be read shows the error
// in parentheses, and that text is never written back.
#pragma once

#include "DBCtrls.h"
#include "OrvRichEdit.h"
#include "OrvStdCtrls.h"

// A blob field, or a wide-string field of the largest size.
bool FieldIsBlobLike(const TField* Field);

class TOrvDBEdit : public TOrvWideTextControl<TDBEdit> {
public:
    using TOrvWideTextControl::TOrvWideTextControl;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
    void DataChange(TObject* Sender) override;
    void UpdateData(TObject* Sender) override;
    void DoEnter() override;
};

class TOrvCustomDBComboBox : public TDBControl<TOrvCustomComboBox> {
public:
    explicit TOrvCustomDBComboBox(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Assigns the items and shows the field again.
    void SetItems(TOrvStrings* Value) override;

protected:
    virtual Variant GetFieldValue();
    virtual void SetFieldValue(const Variant& Value);
    virtual Variant GetComboValue() = 0;
    virtual void SetComboValue(const Variant& Value) = 0;

    bool GetAutoComplete_UniqueMatchOnly() override { return false; }
    bool GetAutoComplete_PreserveDataEntryCase() override { return true; }
    void DataChange(TObject* Sender) override;
    void UpdateData(TObject* Sender) override;
    void EditingChange(TObject* Sender) override;
    void Change() override;
    void Select() override;
    void KeyPress(WideChar& Key) override;
    void CreateWnd() override;
    // Closing the list outside edit mode shows the field's value again.
    void Dispatch(TMessage& Message) override;
};

// The field's text among the items.
class TOrvDBComboBox : public TOrvCustomDBComboBox {
public:
    using TOrvCustomDBComboBox::TOrvCustomDBComboBox;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    Variant GetFieldValue() override;
    void SetFieldValue(const Variant& Value) override;
    Variant GetComboValue() override;
    // Selects the item of Value's text (none for an empty Value); the styles
    // with an edit part show Value's text when no item has it.
    void SetComboValue(const Variant& Value) override;
};

// A click writes the new state into the field at once.
class TOrvDBCheckBox : public TOrvWideTextControl<TDBCheckBox> {
public:
    using TOrvWideTextControl::TOrvWideTextControl;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
    void Click() override;
};

// What the memo and the rich edit share: loading, the read-only state
// while not editing, the keys that begin editing.
template <class TBase>
class TOrvDBTextControl : public TDBControl<TBase> {
public:
    explicit TOrvDBTextControl(TComponent* AOwner);

    bool AutoDisplay() const { return FAutoDisplay; }
    void SetAutoDisplay(bool Value);
    // Whether the control holds the field's value.
    bool MemoLoaded() const { return FMemoLoaded; }
    virtual void LoadMemo();

protected:
    // The field's value into the control, and back.
    virtual void InternalLoadMemo();
    virtual void InternalSaveMemo();
    // Puts the data set into edit mode for a change of the user.
    virtual bool BeginEditing();
    void UpdateReadOnly();
    // Shows Text without marking the link modified.
    void ShowText(const WideString& Text);

    void DataChange(TObject* Sender) override;
    void UpdateData(TObject* Sender) override;
    void EditingChange(TObject* Sender) override;
    void Change() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;
    void DoEnter() override;
    void DoExit() override;
    void Dispatch(TMessage& Message) override;

    bool FAutoDisplay = true;
    bool FMemoLoaded = false;
    bool FFocused = false;
    bool FShowing = false;
};

class TOrvDBMemo : public TOrvDBTextControl<TOrvCustomMemo> {
public:
    using TOrvDBTextControl::TOrvDBTextControl;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Paints what the memo would show for the current record into Rect of
    // Canvas, as a data-aware grid draws a copy of the memo in each row:
    // the field's text (line breaks as CR LF), or its label in
    // parentheses for a long field without AutoDisplay.
    void PaintCopy(TCanvas* Canvas, const TRect& Rect);
};

class TOrvDBRichEdit : public TOrvDBTextControl<TOrvCustomRichEdit> {
public:
    using TOrvDBTextControl::TOrvDBTextControl;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    // A long field's bytes go through the lines' loading (mark detection,
    // RTF) and saving (RTF, or marked text with PlainText).
    void InternalLoadMemo() override;
    void InternalSaveMemo() override;
    // The field's bytes are remembered while the data set enters edit mode,
    // so that the data change this brings does not reload the text.
    bool BeginEditing() override;
    void DataChange(TObject* Sender) override;

private:
    bool FRemembering = false;
    AnsiString FRemembered;
};

void RegisterOrvDbControlClasses();
