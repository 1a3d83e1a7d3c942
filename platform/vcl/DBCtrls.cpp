/*
 * Shows a field in an edit or a check box and carries the user's changes back through the field
 * data link. A change arriving from the data set runs DataChange, while a change by the user first
 * asks the link for edit mode and then marks it modified; UpdateData later writes the control's
 * value into the field. Flags tell the two directions apart, since setting a control's text or
 * state can raise the same notifications as the user does.
 */
#include "DBCtrls.h"

#include "ClassRegistry.h"

#include <utility>

namespace {
// The data-aware properties every control here publishes.
template <class T>
TClassInfoBuilder<T>& DataProperties(TClassInfoBuilder<T>& Builder)
{
    return Builder
        .Property(u"DataSource", ClassTypeInfo<TDataSource>(), &T::DataSource, &T::SetDataSource)
        .Property(u"DataField", TypeInfoWideString(), &T::DataField, &T::SetDataField);
}

bool IsTypedCharacter(WideChar Key)
{
    // Escape (27) and Enter (13) fall outside the set, so neither of them starts an edit.
    return Key >= u' ' || Key == 8 || Key == 22 || Key == 24; // and backspace, Ctrl+V, Ctrl+X
}
} // namespace

// ---- TDBEdit ------------------------------------------------------------------------------

TDBEdit::TDBEdit(TComponent* AOwner) : TDBControl(AOwner)
{
    // Replaces the handler set by the base constructor. While EditForOwnChange runs, the data
    // change caused by entering edit mode must not overwrite the text the user has just made.
    FDataLink.OnDataChange = [this](TObject* Sender) {
        if (!FKeepingText)
            DataChange(Sender);
    };
}

const TClassInfo& TDBEdit::StaticClassInfo()
{
    static const TClassInfo Info = [] {
        TClassInfoBuilder<TDBEdit> Builder(u"TDBEdit", &TCustomEdit::StaticClassInfo());
        return DataProperties(Builder).Build();
    }();
    return Info;
}

bool TDBEdit::FollowFieldAlignment()
{
    if (Field() == nullptr || Field()->Alignment() == FAlignment)
        return false;
    // FAlignment must be set before the window is made anew, because CreateParams reads it to
    // choose the edit style.
    SetText(WideString());
    FAlignment = Field()->Alignment();
    if (HandleAllocated())
        RecreateWnd();
    return true;
}

void TDBEdit::CreateParams(TCreateParams& Params)
{
    TCustomEdit::CreateParams(Params);
    if (FAlignment == taRightJustify)
        Params.Style |= ES_RIGHT;
    else if (FAlignment == taCenter)
        Params.Style |= ES_CENTER;
}

void TDBEdit::DataChange(TObject*)
{
    TField* F = Field();
    if (F == nullptr) {
        SetText(WideString());
        return;
    }
    FollowFieldAlignment();
    // The editable form is shown only while the user is in the control and may change it;
    // otherwise the field's display form is shown.
    SetText(Focused() && FDataLink.CanModify() ? F->Text() : F->DisplayText());
}

void TDBEdit::UpdateData(TObject*)
{
    Field()->SetText(Text());
}

void TDBEdit::Change()
{
    // Text set by the program and text typed in edit mode pass. Any other change is already in the
    // native edit, so the record has to follow it into edit mode or the change is taken back.
    if (!FSettingText && !FDataLink.Editing() && !EditForOwnChange())
        return;
    FDataLink.Modified();
    TCustomEdit::Change();
}

void TDBEdit::KeyDown(Word& Key, TShiftState Shift)
{
    TCustomEdit::KeyDown(Key, Shift);
    // Delete and Shift+Insert change the text without producing a typed character, so KeyPress
    // would not see them.
    if (Key == VK_DELETE || (Key == VK_INSERT && (Shift & ssShift) != 0))
        FDataLink.Edit();
}

void TDBEdit::KeyPress(WideChar& Key)
{
    TCustomEdit::KeyPress(Key);
    if (Key == VK_ESCAPE) {
        FDataLink.Reset();
        SelectAll();
        // A zero key tells the rest of the chain that the character has been dealt with.
        Key = 0;
    } else if (IsTypedCharacter(Key) && !FDataLink.Edit()) {
        Key = 0; // the record cannot be changed
    }
}

bool TDBEdit::EditForOwnChange()
{
    bool Editing = false;
    FKeepingText = true;
    try {
        Editing = FDataLink.Edit();
    } catch (...) {
        FKeepingText = false;
        FDataLink.Reset();
        throw;
    }
    // The flag comes down before Reset; otherwise the constructor's handler would swallow the data
    // change that shows the field's text again.
    FKeepingText = false;
    if (!Editing)
        FDataLink.Reset();
    return Editing;
}

void TDBEdit::WndProc(TMessage& Message)
{
    if ((Message.Msg == WM_CUT || Message.Msg == WM_PASTE || Message.Msg == WM_UNDO) && !FDataLink.Edit())
        return;
    if (Message.Msg != WM_SETTEXT) {
        TDBControl<TCustomEdit>::WndProc(Message);
        return;
    }
    // Change notifications that come while WM_SETTEXT is handled find the flag up and count as the
    // program's. The old value is restored, not false, so a nested text change does not end the
    // outer one early.
    const bool WasSetting = std::exchange(FSettingText, true);
    try {
        TDBControl<TCustomEdit>::WndProc(Message);
    } catch (...) {
        FSettingText = WasSetting;
        throw;
    }
    FSettingText = WasSetting;
}

void TDBEdit::DoEnter()
{
    // The edit text (not the display text) while the user is in the control.
    TCustomEdit::DoEnter();
    if (Field() != nullptr && FDataLink.CanModify())
        SetText(Field()->Text());
}

// ---- TDBCheckBox --------------------------------------------------------------------------

TDBCheckBox::TDBCheckBox(TComponent* AOwner) : TDBControl(AOwner) {}

const TClassInfo& TDBCheckBox::StaticClassInfo()
{
    static const TClassInfo Info = [] {
        TClassInfoBuilder<TDBCheckBox> Builder(u"TDBCheckBox", &TCustomCheckBox::StaticClassInfo());
        return DataProperties(Builder).Build();
    }();
    return Info;
}

void TDBCheckBox::DataChange(TObject*)
{
    // Setting the state may raise Click, which must not take it for the user's and start an edit.
    FShowing = true;
    TField* F = Field();
    // A null field shows as grayed when the box allows that, else as unchecked. Without a field
    // the box is unchecked in either case.
    if (F == nullptr || F->IsNull())
        SetState(AllowGrayed() && F != nullptr ? cbGrayed : cbUnchecked);
    else
        SetChecked(F->AsBoolean());
    FShowing = false;
}

void TDBCheckBox::UpdateData(TObject*)
{
    // The grayed state stands for null in this direction too, so a null field survives being shown
    // and written back.
    if (State() == cbGrayed)
        Field()->Clear();
    else
        Field()->SetAsBoolean(Checked());
}

void TDBCheckBox::Click()
{
    if (!FShowing) {
        // Entering edit mode shows the field again: the user's state is put back.
        const TCheckBoxState Chosen = State();
        const bool Editing = FDataLink.Edit();
        // The flag is raised again for the state set below, because the DataChange run by entering
        // edit mode has lowered it.
        FShowing = true;
        if (Editing)
            SetState(Chosen);
        else
            DataChange(this); // the record cannot change: the field's state stays
        FShowing = false;
        if (Editing)
            FDataLink.Modified();
    }
    TCustomCheckBox::Click();
}
