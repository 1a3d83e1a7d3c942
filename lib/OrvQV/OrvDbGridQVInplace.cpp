/*
 * Edits a grid cell through child controls laid over the in-place editor: a combo box for text,
 * pick-list and lookup cells, a check box on a panel for Boolean ones. UpdateContents picks and
 * binds the control for the current column and passes it to SetActiveControl, which shows it and
 * posts a focus request. Keys that matter to the grid are offered to the editor first; a key set
 * to 0 is used up and goes no further. Text messages to the editor are forwarded to the combo box,
 * so the two share one text. The Dispatch overrides end in one shared function that applies the
 * focus rules.
 */
#include "OrvDbGridQVInplace.h"

#include "ClassRegistry.h"
#include "DBDataSet.h"
#include "OrvDbGridQV.h"
#include "WinUser.h"

namespace {
// Gives nullptr for a missing editor and also for an editor whose grid is of another class,
// because GridQV casts dynamically. Callers test for that.
TOrvDbGridQV* GridOf(TOrvDBGridInplaceEditQV* Editor)
{
    return Editor == nullptr ? nullptr : Editor->GridQV();
}

bool GridHasTabs(TOrvDBGridInplaceEditQV* Editor)
{
    TOrvDbGridQV* Grid = GridOf(Editor);
    return Grid != nullptr && (Grid->Options() & GridOption(goTabs)) != 0;
}

// Takes the focus for Control without Target scrolling its text or jumping
// in its parent meanwhile: Target lies at the left edge, shrunk, while the
// focus moves.
void TakeFocusAside(TWinControl* Control, TWinControl* Target)
{
    const int Left = Target->Left();
    const int Width = Target->Width();
    // A control that is its own target shrinks to width 0. A check box 15 wide in a panel 90 wide
    // makes the panel 15 wide at left 0 until the focus has moved.
    Target->SetBounds(0, Target->Top(), Target == Control ? 0 : Control->Width(), Target->Height());
    try {
        Control->SetFocus();
    } catch (...) {
        // The old bounds must come back on a failure too, or the cell would keep a shrunken
        // control at its left edge.
        Target->SetBounds(Left, Target->Top(), Width, Target->Height());
        throw;
    }
    Target->SetBounds(Left, Target->Top(), Width, Target->Height());
}
} // namespace

int CheckBoxSide(TControl* CheckBox)
{
    // A check box 17 high gives a side of 15.
    return CheckBox->Height() - 2;
}

// Climbs from Control's parent and compares windows on the way. For the check box that means the
// panel and then the editor, where the climb ends, so the grid's window does not count; for the
// editor itself only its direct parent is compared.
bool HandleBelongsToParent(TControl* Control, HWND Wnd, const TClassInfo& StopClass)
{
    if (Control == nullptr || Wnd == nullptr)
        return false;
    const bool ControlIsStop = Control->ClassInfo().InheritsFrom(StopClass);
    for (TWinControl* Parent = Control->Parent(); Parent != nullptr; Parent = Parent->Parent()) {
        if (Parent->HandleAllocated() && Parent->Handle() == Wnd)
            return true;
        // Tested after the comparison, so the parent that ends the climb still counts as a match.
        if (ControlIsStop || Parent->ClassInfo().InheritsFrom(StopClass))
            return false;
    }
    return false;
}

// Focus from outside goes to the grid, focus from a parent goes down to Sub. When another edit on
// the form loses the focus to the combo box, the previous window is no parent and the grid gets
// the request. Once the editor receives the focus from the grid it posts to its active control,
// which then takes it from the editor; that is a parent and the combo box has no Sub, so the chain
// ends.
void InplaceControl_AfterInherited_WndProc(TWinControl* Control, TMessage& Message, TOrvDbGridQV* Grid,
                                           TWinControl* Target, TWinControl* Sub)
{
    if (Grid == nullptr || !Control->HandleAllocated())
        return;
    if (Message.Msg == WM_SETFOCUS) {
        // WM_SETFOCUS carries the window that lost the focus. It may be null, which counts as
        // outside and sends the request to the grid.
        const auto Previous = reinterpret_cast<HWND>(Message.WParam);
        if (!HandleBelongsToParent(Control, Previous, TOrvDBGridInplaceEditQV::StaticClassInfo()))
            PostMyFocusMessage(Grid->Handle());
        else if (Sub != nullptr && Sub->HandleAllocated())
            PostMyFocusMessage(Sub->Handle());
    } else if (Message.Msg == MySetFocusMessage()) {
        // A control with a Sub never takes the focus on a request but passes the request down. If
        // Sub has no window yet, the request ends here.
        if (Sub != nullptr) {
            if (Sub->HandleAllocated())
                PostMyFocusMessage(Sub->Handle());
        } else if (!Control->Focused() && Control->CanFocus()) {
            TakeFocusAside(Control, Target);
        }
    }
}

// ---- TOrvDBGridComboBoxQV ------------------------------------------------------------------

TOrvDBGridComboBoxQV::TOrvDBGridComboBoxQV(TOrvDBGridInplaceEditQV* Editor)
    : TOrvDBLookupComboBoxQV(Editor), FEditor(Editor)
{
}

const TClassInfo& TOrvDBGridComboBoxQV::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvDBGridComboBoxQV>(u"TOrvDBGridComboBoxQV", &TOrvDBLookupComboBoxQV::StaticClassInfo())
            .Build();
    return Info;
}

// Tab is settled before the base class is asked, so without goTabs the combo box leaves it to the
// form even if the base class would claim it.
bool TOrvDBGridComboBoxQV::WantsDialogKey(Word Key) const
{
    // Enter and Escape end the cell's edit, as in the plain editor.
    if (Key == VK_TAB)
        return GridHasTabs(FEditor);
    return Key == VK_RETURN || Key == VK_ESCAPE || TOrvDBLookupComboBoxQV::WantsDialogKey(Key);
}

// A csSimple box always gives the editor the first look. A drop-down box does so only while
// closed, so that the open list keeps its arrow keys, Enter and Escape.
bool TOrvDBGridComboBoxQV::EditorTakesKeys()
{
    return Style() == csSimple || !DroppedDown();
}

void TOrvDBGridComboBoxQV::KeyDown(Word& Key, TShiftState Shift)
{
    // Alt+Down is the usual key for opening a combo box's list, so it skips the editor and goes
    // straight to the combo box.
    const bool AltDown = Key == VK_DOWN && (Shift & ssAlt) != 0;
    if (!AltDown && EditorTakesKeys()) {
        FEditor->ComboKeyDown(Key, Shift);
        // The editor sets Key to 0 when it has used the key; passing it on would make the combo
        // box act as well.
        if (Key == 0)
            return;
    }
    TOrvDBLookupComboBoxQV::KeyDown(Key, Shift);
}

void TOrvDBGridComboBoxQV::KeyPress(WideChar& Key)
{
    if (EditorTakesKeys()) {
        FEditor->ComboKeyPress(Key);
        if (Key == 0)
            return;
    }
    TOrvDBLookupComboBoxQV::KeyPress(Key);
}

// A lookup list writes its key field itself, so only other columns report the new text to the
// grid.
void TOrvDBGridComboBoxQV::Change()
{
    TOrvDBLookupComboBoxQV::Change();
    if (!FEditor->UsesLookupList())
        FEditor->ComboChanged();
}

// CanEditModify must agree before the pick is reported as a change. If the grid refuses, the base
// class still handles the selection but the grid is not told of a new text.
void TOrvDBGridComboBoxQV::Select()
{
    TOrvDbGridQV* Grid = GridOf(FEditor);
    // A pick from the list is an edit of the cell like typing.
    if (!FEditor->UsesLookupList() && Grid != nullptr && Grid->CanEditModify())
        Change();
    TOrvDBLookupComboBoxQV::Select();
}

void TOrvDBGridComboBoxQV::Dispatch(TMessage& Message)
{
    // The focus rules come last, when the base class has finished with the message. The combo box
    // is its own target and has no Sub: it is an end point of the focus chain.
    TOrvDBLookupComboBoxQV::Dispatch(Message);
    InplaceControl_AfterInherited_WndProc(this, Message, GridOf(FEditor), this);
}

// ---- the check box and its panel -----------------------------------------------------------

TOrvDBGridQVCheckBox::TOrvDBGridQVCheckBox(TOrvDBGridQVCheckBoxPanel* Panel) : TOrvDBCheckBox(Panel), FPanel(Panel)
{
    SetCaption(WideString());
}

const TClassInfo& TOrvDBGridQVCheckBox::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvDBGridQVCheckBox>(u"TOrvDBGridQVCheckBox", &TOrvDBCheckBox::StaticClassInfo()).Build();
    return Info;
}

// Claims the arrow keys besides Enter and Escape, since a form would otherwise use them to move
// between its controls.
bool TOrvDBGridQVCheckBox::WantsDialogKey(Word Key) const
{
    switch (Key) {
    case VK_TAB: return GridHasTabs(FPanel->Editor());
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: return true;
    default: return TOrvDBCheckBox::WantsDialogKey(Key);
    }
}

void TOrvDBGridQVCheckBox::KeyDown(Word& Key, TShiftState Shift)
{
    TOrvDbGridQV* Grid = GridOf(FPanel->Editor());
    switch (Key) {
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_RIGHT:
        // With the editor always shown these move between cells.
        if (Grid != nullptr && (Grid->Options() & GridOption(goAlwaysShowEditor)) != 0) {
            Grid->EditorKeyDown(Key, Shift);
            // Cleared whether or not the grid acted on it, so neither the editor nor the check box
            // sees the key again.
            Key = 0;
            return;
        }
        // Without goAlwaysShowEditor these four keys take the same way as the rest: the editor
        // first, then the check box if the key is left over. Space is in neither group and goes
        // directly to the check box.
        [[fallthrough]];
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE:
    case VK_F2:
        FPanel->Editor()->ComboKeyDown(Key, Shift);
        if (Key == 0)
            return;
        break;
    default: break;
    }
    TOrvDBCheckBox::KeyDown(Key, Shift);
}

void TOrvDBGridQVCheckBox::KeyPress(WideChar& Key)
{
    // Tab, Enter and Escape also arrive as characters after their key-down and are offered to the
    // editor in that form too.
    if (Key == u'\t' || Key == u'\r' || Key == 0x1B) {
        FPanel->Editor()->ComboKeyPress(Key);
        if (Key == 0)
            return;
    }
    TOrvDBCheckBox::KeyPress(Key);
}

void TOrvDBGridQVCheckBox::Click()
{
    // The base class comes first because the test below needs the state after the click. If the
    // link is not editing then, nothing is written to the field.
    TOrvDBCheckBox::Click();
    // The grid shows the field: the choice goes to it at once.
    if (FieldDataLink()->Editing())
        FieldDataLink()->UpdateRecord();
}

void TOrvDBGridQVCheckBox::Dispatch(TMessage& Message)
{
    TOrvDBCheckBox::Dispatch(Message);
    // The panel is the target here: it is the panel that moves aside while the check box inside it
    // takes the focus.
    InplaceControl_AfterInherited_WndProc(this, Message, GridOf(FPanel->Editor()), FPanel);
}

TOrvDBGridQVCheckBoxPanel::TOrvDBGridQVCheckBoxPanel(TOrvDBGridInplaceEditQV* Editor)
    : TOrvPanel(Editor), FEditor(Editor), FCheckBox(new TOrvDBGridQVCheckBox(this))
{
    SetBevelOuter(bvNone);
    SetCaption(WideString());
    // Worked out once, before the bounds change: the side derives from the box's own height, so a
    // second pass would take off another 2.
    const int Side = CheckBoxSide(FCheckBox);
    FCheckBox->SetBounds(0, 0, Side, Side);
    FCheckBox->SetParent(this);
}

const TClassInfo& TOrvDBGridQVCheckBoxPanel::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvDBGridQVCheckBoxPanel>(u"TOrvDBGridQVCheckBoxPanel", &TOrvPanel::StaticClassInfo()).Build();
    return Info;
}

// Shared by mouse presses, the space key and the grid's carried-over click, so the read-only rule
// of the column holds for all three.
void TOrvDBGridQVCheckBoxPanel::Toggle()
{
    if (FCheckBox->Enabled() && !FCheckBox->DBReadOnly())
        FCheckBox->Toggle();
}

void TOrvDBGridQVCheckBoxPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TOrvPanel::MouseDown(Button, Shift, X, Y);
    Toggle();
}

// Space can arrive here while the panel itself has the focus, before the posted request has moved
// it to the check box.
void TOrvDBGridQVCheckBoxPanel::KeyPress(WideChar& Key)
{
    TOrvPanel::KeyPress(Key);
    if (Key == u' ') {
        Toggle();
        Key = 0;
    }
}

void TOrvDBGridQVCheckBoxPanel::Resize()
{
    TOrvPanel::Resize();
    // A box of side 15 in a panel of 90 by 18 lands at left 37 and top 1, as the divisions round
    // down.
    FCheckBox->SetBounds((Width() - FCheckBox->Width()) / 2, (Height() - FCheckBox->Height()) / 2, FCheckBox->Width(),
                         FCheckBox->Height());
}

void TOrvDBGridQVCheckBoxPanel::Paint()
{
    TOrvPanel::Paint();
    // The dotted frame shows which cell has the focus.
    TCanvas* C = Canvas();
    C->Brush()->SetColor(Color());
    C->Brush()->SetStyle(TBrushKind::Clear);
    C->Pen()->SetColor(clWindowText);
    C->Pen()->SetStyle(TPenKind::Dot);
    C->Rectangle({1, 1, Width() - 2, Height() - 1});
    // The canvas keeps its pen and brush, so the dotted and clear styles are put back for later
    // drawing.
    C->Pen()->SetStyle(TPenKind::Solid);
    C->Brush()->SetStyle(TBrushKind::Solid);
}

void TOrvDBGridQVCheckBoxPanel::Dispatch(TMessage& Message)
{
    TOrvPanel::Dispatch(Message);
    // With the check box as Sub, focus or a request that reaches the panel travels on to the box.
    InplaceControl_AfterInherited_WndProc(this, Message, GridOf(FEditor), this, FCheckBox);
}

// ---- TOrvDBGridInplaceEditQV ---------------------------------------------------------------

TOrvDBGridInplaceEditQV::TOrvDBGridInplaceEditQV(TComponent* AOwner)
    : TOrvDBGridInplaceEdit(AOwner), FComboBox(new TOrvDBGridComboBoxQV(this)),
      FCheckBoxPanel(new TOrvDBGridQVCheckBoxPanel(this))
{
    // Both controls are set up hidden and outside the visible area, and get their parent last. The
    // editor owns them, so nothing here deletes them.
    for (TWinControl* Child : {static_cast<TWinControl*>(FComboBox), static_cast<TWinControl*>(FCheckBoxPanel)}) {
        Child->SetVisible(false);
        Child->SetBounds(-1, -1, Child->Width(), Child->Height());
        Child->SetColor(Color());
        Child->SetParent(this);
    }
}

const TClassInfo& TOrvDBGridInplaceEditQV::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvDBGridInplaceEditQV>(u"TOrvDBGridInplaceEditQV", &TOrvDBGridInplaceEdit::StaticClassInfo())
            .Build();
    return Info;
}

TOrvDbGridQV* TOrvDBGridInplaceEditQV::GridQV() const
{
    return dynamic_cast<TOrvDbGridQV*>(Grid());
}

// For a Boolean cell the focus normally sits in the check box, one level below the active control,
// so both are asked.
bool TOrvDBGridInplaceEditQV::ActiveControlIsFocused() const
{
    if (FActiveControl == nullptr)
        return false;
    return FActiveControl->Focused() || (FActiveControl == FCheckBoxPanel && FCheckBoxPanel->CheckBox()->Focused());
}

// Hides the old control before showing the new one, so the two are never visible together. With
// nullptr it only hides, and no focus request is posted.
void TOrvDBGridInplaceEditQV::SetActiveControl(TWinControl* Value)
{
    if (FActiveControl != nullptr && FActiveControl != Value)
        FActiveControl->SetVisible(false);
    FActiveControl = Value;
    if (FActiveControl == nullptr)
        return;
    // Sized while still hidden when the control changes, so it does not appear at its old place
    // first.
    Resize();
    FActiveControl->SetVisible(true);
    // Also for the same control: a new style gave it a new window, which
    // has no focus yet.
    PostMyFocusMessage(FActiveControl->Handle());
}

// Sets up the combo box first, even for a Boolean cell where it stays hidden, then chooses the
// active control, and only then lets the base class fill in the contents.
void TOrvDBGridInplaceEditQV::UpdateContents()
{
    TOrvDbGridQV* Owner = GridQV();
    const int Index = Owner->SelectedIndex();
    // An index outside the columns, as in a grid without columns, gives no column and no field,
    // and the cell falls back to the combo box.
    TColumn* Column = Index >= 0 && Index < Owner->Columns()->Count() ? Owner->Columns()->Items(Index) : nullptr;
    TField* Field = Column == nullptr ? nullptr : Column->Field();
    const TEditStyle Style = Owner->GetEditStyle(Owner->Col(), Owner->Row());
    TOrvDBGridComboBoxQV* Combo = FComboBox;
    FUsesLookupList = false;
    if (Style != esPickList) {
        Combo->SetStyle(csSimple);
        Combo->SetDataSource(nullptr);
        Combo->SetDataField(WideString());
        Combo->Items()->Clear();
    } else if (Field != nullptr && Field->Lookup()) {
        FUsesLookupList = true;
        Combo->SetStyle(csDropDown);
        if (Combo->DataSource() != Owner->DataSource()) {
            Combo->Items()->Clear();
            Combo->SetDataSource(Owner->DataSource());
        }
        // Passed only when the field differs from the bound one, so moving to another row of the
        // same column keeps the list and does not call the program again. The old list field is
        // cleared before the new data field is set, so it cannot carry over.
        if (Combo->DataField() != Column->FieldName()) {
            Combo->SetText(WideString());
            Combo->SetListField(WideString());
            Combo->SetDataField(Column->FieldName());
            if (Owner->OnCheckLookupFields)
                Owner->OnCheckLookupFields(Combo, Field);
        }
    } else {
        Combo->SetStyle(csDropDown);
        Combo->SetDataSource(nullptr);
        Combo->SetDataField(WideString());
        if (auto* Wide = dynamic_cast<TOrvColumn*>(Column))
            Combo->Items()->Assign(Wide->PickList());
    }
    if (Field != nullptr && Field->DataType() == ftBoolean) {
        TOrvDBGridQVCheckBox* Box = FCheckBoxPanel->CheckBox();
        // Unbound before the source changes, so the old field name is never paired with the new
        // data source.
        Box->SetDataField(WideString());
        Box->SetDataSource(Owner->DataSource());
        Box->SetDataField(Column->FieldName());
        Box->SetDBReadOnly(Column->ReadOnly());
        SetActiveControl(FCheckBoxPanel);
    } else {
        if (Column != nullptr)
            Combo->SetDropDownCount(Column->DropDownRows());
        SetActiveControl(Combo);
    }
    // Text set from here on arrives as WM_SETTEXT, which depends on FUsesLookupList and on the
    // combo box's binding, so both must be settled by now.
    TOrvDBGridInplaceEdit::UpdateContents();
    // The combo box drops its own list: the plain editor's stays unused.
    SetActiveList(nullptr);
    Combo->SetMaxLength(MaxLength());
    Combo->Font()->Assign(Font());
    // Asked only for a Boolean cell, as asking uses the request up, and last, when the check box
    // is bound to the field it will change.
    if (FActiveControl == FCheckBoxPanel && Owner->TakeToggleOnClick())
        FCheckBoxPanel->Toggle();
}

// Lets the editor speak for the combo box: messages about text and selection are answered by the
// combo box's window and return early, without the focus rules. Without such a window most of them
// fall back to the editor's own handling.
void TOrvDBGridInplaceEditQV::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case WM_CHAR:
        if (FComboBox->HandleAllocated()) {
            Message.Result = SendMessageW(FComboBox->Handle(), Message.Msg, Message.WParam, Message.LParam);
            return;
        }
        break;
    case WM_SETTEXT:
        // A lookup list shows the key's text itself.
        if (!FUsesLookupList)
            Message.Result = SendMessageW(FComboBox->Handle(), WM_SETTEXT, Message.WParam, Message.LParam);
        return;
    case EM_GETSEL:
        if (FComboBox->HandleAllocated()) {
            Message.Result = SendMessageW(FComboBox->Handle(), CB_GETEDITSEL, Message.WParam, Message.LParam);
            return;
        }
        break;
    case EM_SETSEL:
        if (FComboBox->HandleAllocated()) {
            const auto Start = static_cast<Word>(Message.WParam);
            const auto End = static_cast<Word>(Message.LParam);
            // EM_SETSEL has start and end in separate parameters, CB_SETEDITSEL wants both in one,
            // the end in the high word. Start 2 and end 5 become 0x00050002; an end of -1 becomes
            // 0xFFFF, which still means up to the end of the text.
            Message.Result = SendMessageW(FComboBox->Handle(), CB_SETEDITSEL, 0, Start | (static_cast<LPARAM>(End) << 16));
            return;
        }
        break;
    default: break;
    }
    TOrvDBGridInplaceEdit::Dispatch(Message);
    InplaceControl_AfterInherited_WndProc(this, Message, GridQV(), this, FActiveControl);
}

void TOrvDBGridInplaceEditQV::Resize()
{
    TOrvDBGridInplaceEdit::Resize();
    if (FActiveControl == nullptr || Grid() == nullptr)
        return;
    if (Grid()->CanEditShow()) {
        // It covers the whole editor, frame included (the native client
        // area follows a new size only later).
        FActiveControl->SetBounds(0, 0, Width(), Height());
    } else if (ActiveControlIsFocused() && Grid()->CanFocus()) {
        // The editor may no longer be shown, so the grid takes the focus back, but only if the
        // active control had it; focus elsewhere on the form is left alone.
        PostMyFocusMessage(Grid()->Handle());
    }
}
