// The in-place editor of the editable data grid. It is an edit that hides
// itself behind one of two child controls covering it: a combo box that
// serves as plain editor, pick list and lookup list at once, or a real check
// box for Boolean fields. The grid reads and writes the editor's text, which
// is the combo box's text.
//
// Focus travels between the grid, the editor and its controls only as the
// grid's posted focus request, so the three never fight over it: focus that
// arrives from outside the editor goes to the grid first, focus that the
// editor receives is passed on to its active control.
//
// Invariants:
//  - At most one of the two controls is visible: the active one.
//  - A lookup column binds the combo box to the grid's data source and the
//    column's field; any other column leaves it unbound.
#pragma once

#include "OrvDBGrids.h"
#include "OrvDBLookupComboBoxQV.h"
#include "OrvDbCtrls.h"
#include "OrvExtCtrls.h"

#include <functional>

class TOrvDbGridQV;
class TOrvDBGridInplaceEditQV;

// Lets a program show further list fields of a lookup column as columns.
using TOnCheckLookupFields = std::function<void(TOrvDBLookupComboBoxQV* ComboBox, TField* Field)>;

// Whether Wnd is the window of one of Control's parents, looking no further
// up than the first parent of StopClass (than Control's own parent when
// Control is of StopClass).
bool HandleBelongsToParent(TControl* Control, HWND Wnd, const TClassInfo& StopClass);

// The focus rules every in-place control runs after its own message
// handling. Target is moved aside while Control takes the focus; Sub, when
// given, is where the editor passes focus on to.
void InplaceControl_AfterInherited_WndProc(TWinControl* Control, TMessage& Message, TOrvDbGridQV* Grid,
                                           TWinControl* Target, TWinControl* Sub = nullptr);

// The side of the square check box in a Boolean cell: a little smaller than
// a check box's own height, yet room for the whole box this platform draws.
int CheckBoxSide(TControl* CheckBox);

class TOrvDBGridComboBoxQV : public TOrvDBLookupComboBoxQV {
public:
    explicit TOrvDBGridComboBoxQV(TOrvDBGridInplaceEditQV* Editor);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    bool WantsDialogKey(Word Key) const override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;
    void Change() override;
    void Select() override;
    void Dispatch(TMessage& Message) override;

private:
    // The editor's key handling comes first while the list is closed.
    bool EditorTakesKeys();

    TOrvDBGridInplaceEditQV* FEditor;
};

class TOrvDBGridQVCheckBoxPanel;

class TOrvDBGridQVCheckBox : public TOrvDBCheckBox {
public:
    explicit TOrvDBGridQVCheckBox(TOrvDBGridQVCheckBoxPanel* Panel);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    bool WantsDialogKey(Word Key) const override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;
    void Click() override;
    void Dispatch(TMessage& Message) override;

private:
    TOrvDBGridQVCheckBoxPanel* FPanel;
};

// Holds the check box centred in the cell; a press anywhere on it toggles.
class TOrvDBGridQVCheckBoxPanel : public TOrvPanel {
public:
    explicit TOrvDBGridQVCheckBoxPanel(TOrvDBGridInplaceEditQV* Editor);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvDBGridQVCheckBox* CheckBox() const { return FCheckBox; }
    TOrvDBGridInplaceEditQV* Editor() const { return FEditor; }
    void Toggle();

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyPress(WideChar& Key) override;
    void Resize() override;
    void Paint() override;
    void Dispatch(TMessage& Message) override;

private:
    TOrvDBGridInplaceEditQV* FEditor;
    TOrvDBGridQVCheckBox* FCheckBox;
};

class TOrvDBGridInplaceEditQV : public TOrvDBGridInplaceEdit {
public:
    explicit TOrvDBGridInplaceEditQV(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvDbGridQV* GridQV() const;
    TOrvDBGridComboBoxQV* ComboBox() const { return FComboBox; }
    TOrvDBGridQVCheckBoxPanel* CheckBoxPanel() const { return FCheckBoxPanel; }
    TWinControl* ActiveControl() const { return FActiveControl; }
    bool ActiveControlIsFocused() const;
    void SetActiveControl(TWinControl* Value);
    // Whether the current column edits a lookup field through the combo box.
    bool UsesLookupList() const { return FUsesLookupList; }

    void UpdateContents() override;

    // The combo box hands on what it does not handle itself.
    void ComboKeyDown(Word& Key, TShiftState Shift) { KeyDown(Key, Shift); }
    void ComboKeyPress(WideChar& Key) { KeyPress(Key); }
    // The combo box's text changed: the grid takes it over.
    void ComboChanged() { Change(); }

protected:
    void Dispatch(TMessage& Message) override;
    void Resize() override;

private:
    TOrvDBGridComboBoxQV* FComboBox;
    TOrvDBGridQVCheckBoxPanel* FCheckBoxPanel;
    TWinControl* FActiveControl = nullptr;
    bool FUsesLookupList = false;
};
