/*
 * Wraps the native button, static, edit, combo box and list box windows as controls, and draws the
 * label itself. Settings live in fields: a setter stores the value and then sends a message to an
 * existing window, or recreates the window when the setting is a creation style. CreateParams and
 * CreateWnd put the fields into a new window. User input comes back as CN_COMMAND through
 * Dispatch, which turns the notification code into Click, Change or a similar method. Selections
 * and list items are read from the window when asked for.
 */
#include "StdCtrls.h"

#include "ClassRegistry.h"
#include "ClassesErrors.h"
#include "Clipbrd.h"
#include "Forms.h"
#include "StdActns.h"
#include "WinUser.h"

#include <algorithm>

namespace {
// Goes through Handle(), so a window is needed. Setters that merely pass on a stored field test
// HandleAllocated first and leave the rest to CreateWnd.
LRESULT Send(TWinControl* Control, Cardinal Msg, WPARAM WParam = 0, LPARAM LParam = 0)
{
    return SendMessageW(Control->Handle(), Msg, WParam, LParam);
}

LPARAM TextParam(const WideString& Text)
{
    return reinterpret_cast<LPARAM>(Text.c_str());
}

// The text of an item as the window answers it (LengthMsg, then TextMsg into
// a buffer one longer), up to its first U+0000; empty when the window does
// not know the index.
WideString ReadItemText(TWinControl* Control, Cardinal LengthMsg, Cardinal TextMsg, int Index)
{
    const LRESULT Length = Send(Control, LengthMsg, static_cast<WPARAM>(Index));
    if (Length < 0)
        return {};
    // The window writes a terminating zero as well. For a text of 5 characters the buffer holds 6,
    // the window answers 5, and the resize below cuts the zero off again.
    WideString Buffer(static_cast<std::size_t>(Length) + 1, u'\0');
    const LRESULT Copied =
        Send(Control, TextMsg, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(Buffer.data()));
    if (Copied < 0)
        return {};
    // The announced length may be larger than what is really copied, so the smaller of the two
    // counts.
    Buffer.resize(std::min(static_cast<std::size_t>(Copied), static_cast<std::size_t>(Length)));
    if (const auto Nul = Buffer.find(u'\0'); Nul != WideString::npos)
        Buffer.resize(Nul);
    return Buffer;
}

// Adds an item with its object (AddMsg, then DataMsg at the new index).
void AddItemWithData(TWinControl* Control, Cardinal AddMsg, Cardinal DataMsg, const WideString& Item, TObject* AObject)
{
    // The object must go to the index the window answers: in a sorted list the new item can land
    // anywhere, not just at the end.
    const LRESULT Index = Send(Control, AddMsg, 0, TextParam(Item));
    if (Index < 0)
        throw EOutOfResources(u"Unable to insert a line");
    Send(Control, DataMsg, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(AObject));
}

// The selection an EM_GETSEL-like message answers.
std::pair<int, int> ReadSelection(TWinControl* Control, Cardinal Msg)
{
    // Both start at 0, so a window that fills in nothing yields an empty selection at the start of
    // the text.
    DWORD Start = 0;
    DWORD End = 0;
    Send(Control, Msg, reinterpret_cast<WPARAM>(&Start), reinterpret_cast<LPARAM>(&End));
    return {static_cast<int>(Start), static_cast<int>(End)};
}

bool IsLoading(const TComponent* Component)
{
    return (Component->ComponentState() & csLoading) != 0;
}

const TTypeInfo& TypeInfoCheckBoxState()
{
    static const TTypeInfo Info = EnumTypeInfo(u"TCheckBoxState", {u"cbUnchecked", u"cbChecked", u"cbGrayed"});
    return Info;
}
} // namespace

const TTypeInfo& TypeInfoModalResult()
{
    // An integer type with named values, not an enumeration: the names stand beside their numbers,
    // so the numbers need not be consecutive.
    static const TTypeInfo Info = IntegerTypeInfo(
        u"TModalResult", {{u"mrNone", mrNone}, {u"mrOk", mrOk}, {u"mrCancel", mrCancel}, {u"mrAbort", mrAbort},
                          {u"mrRetry", mrRetry}, {u"mrIgnore", mrIgnore}, {u"mrYes", mrYes}, {u"mrNo", mrNo},
                          {u"mrAll", mrAll}, {u"mrNoToAll", mrNoToAll}, {u"mrYesToAll", mrYesToAll}});
    return Info;
}

const TTypeInfo& TypeInfoComboBoxStyle()
{
    static const TTypeInfo Info = EnumTypeInfo(
        u"TComboBoxStyle", {u"csDropDown", u"csSimple", u"csDropDownList", u"csOwnerDrawFixed", u"csOwnerDrawVariable"});
    return Info;
}

const TTypeInfo& TypeInfoListBoxStyle()
{
    static const TTypeInfo Info = EnumTypeInfo(
        u"TListBoxStyle", {u"lbStandard", u"lbOwnerDrawFixed", u"lbOwnerDrawVariable", u"lbVirtual", u"lbVirtualOwnerDraw"});
    return Info;
}

// ---- TButtonControl --------------------------------------------------------------------

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner)
{
    SetTabStop(true);
    SetColor(clBtnFace);
    // The native button reports its clicks (CN_COMMAND); mouse-up clicks
    // of the control itself would count them twice.
    SetControlStyle(ControlStyle() & ~csClickEvents);
}

const TClassInfo& TButtonControl::StaticClassInfo()
{
    // Built at the first call and kept for the rest of the program. Asking for the parent's info
    // through its function makes sure the parent is built first, whatever the order of static
    // initialisation. The other StaticClassInfo functions work the same way.
    static const TClassInfo Info =
        TClassInfoBuilder<TButtonControl>(u"TButtonControl", &TWinControl::StaticClassInfo()).Build();
    return Info;
}

const TActionLinkClass& TButtonControl::GetActionLinkClass() const
{
    return TButtonActionLink::LinkClass();
}

// Describes the link class and carries the factory that makes a link for a control. Client is cast
// without a check, so it must be a TControl; the caller receives a newly allocated link.
const TActionLinkClass& TButtonActionLink::LinkClass()
{
    static const TActionLinkClass Class{u"TButtonActionLink", &TWinControlActionLink::LinkClass(),
                                        [](TObject* Client) -> TBasicActionLink* {
                                            return new TButtonActionLink(static_cast<TControl*>(Client));
                                        }};
    return Class;
}

// ---- TButton -----------------------------------------------------------------------------

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner)
{
    SetBounds(Left(), Top(), 75, 25);
}

const TClassInfo& TButton::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TButton>(u"TButton", &TButtonControl::StaticClassInfo())
        .Property(u"Cancel", TypeInfoBoolean(), &TButton::Cancel, &TButton::SetCancel).Default(false)
        .Property(u"Default", TypeInfoBoolean(), &TButton::Default, &TButton::SetDefault).Default(false)
        .Property(u"ModalResult", TypeInfoModalResult(), &TButton::ModalResult, &TButton::SetModalResult)
        .Default(mrNone)
        .Build();
    return Info;
}

void TButton::CreateWindowHandle(const TCreateParams& Params)
{
    SetWindowHandle(WidgetSet().CreateWindow(Params, NativeButton, MakeWindowProcedure()));
}

void TButton::Dispatch(TMessage& Message)
{
    // The native button's own report of a click; handling it ends here and the base does not see
    // the message.
    if (Message.Msg == CN_COMMAND && Message.WParamHi() == BN_CLICKED) {
        Click();
        return;
    }
    // Return clicks the default button of the form, Escape its cancel button;
    // not one inside a hidden or disabled container (a wizard's other pages).
    if (Message.Msg == CM_DIALOGKEY) {
        const Word Key = static_cast<Word>(Message.WParam);
        bool Usable = Enabled() && Visible();
        // Walks up from the parent and stops at the control that has no parent itself, so the
        // outermost one's own state is not asked. One hidden or disabled container on the way is
        // enough to make the button unusable.
        for (const TControl* C = Parent(); Usable && C != nullptr && C->Parent() != nullptr; C = C->Parent())
            Usable = C->Visible() && C->Enabled();
        if (((Key == VK_RETURN && FDefault) || (Key == VK_ESCAPE && FCancel)) && Usable) {
            Click();
            // Marks the key as used. Without a matching key or a usable button the result is left
            // alone, so the sender can tell that this button did not take it.
            Message.Result = 1;
        }
        return;
    }
    TButtonControl::Dispatch(Message);
}

void TButton::Click()
{
    // The form gets the result before the base runs the click, so code run by the click sees it
    // and can still replace it, for instance with mrNone to keep a dialog open.
    if (TCustomForm* Form = GetParentForm(this); Form != nullptr && FModalResult != mrNone)
        Form->SetModalResult(FModalResult);
    TButtonControl::Click();
}

// ---- TCustomCheckBox ---------------------------------------------------------------------

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner)
{
    SetBounds(Left(), Top(), 97, 17);
}

const TClassInfo& TCustomCheckBox::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TCustomCheckBox>(u"TCustomCheckBox", &TButtonControl::StaticClassInfo())
            .Property(u"AllowGrayed", TypeInfoBoolean(), &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed)
            .Default(false)
            .Property(u"State", TypeInfoCheckBoxState(), &TCustomCheckBox::State, &TCustomCheckBox::SetState)
            .Default(cbUnchecked)
            .Build();
    return Info;
}

// A user's click (through Toggle) and an assignment in code both end here, so both run Click.
// Setting the present state does nothing, and while the component is loading the state is stored
// without a click.
void TCustomCheckBox::SetState(TCheckBoxState Value)
{
    if (Value == FState)
        return;
    FState = Value;
    // The state is sent as its ordinal, so TCheckBoxState has to keep the numbers of BST_UNCHECKED
    // (0), BST_CHECKED (1) and BST_INDETERMINATE (2).
    if (HandleAllocated())
        Send(this, BM_SETCHECK, static_cast<WPARAM>(FState));
    if (!IsLoading(this))
        Click();
}

void TCustomCheckBox::SetAllowGrayed(bool Value)
{
    FAllowGrayed = Value;
    // A grayed box may not stay grayed once that state is disallowed. It goes through SetState, so
    // this change runs Click too unless the component is loading.
    if (!Value && FState == cbGrayed)
        SetState(cbUnchecked);
}

void TCustomCheckBox::Toggle()
{
    // With grayed allowed the order is unchecked, grayed, checked, unchecked; without it the box
    // just alternates between unchecked and checked.
    switch (FState) {
    case cbUnchecked: SetState(FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
    }
}

void TCustomCheckBox::CreateParams(TCreateParams& Params)
{
    TButtonControl::CreateParams(Params);
    Params.Style |= BS_AUTOCHECKBOX;
}

void TCustomCheckBox::CreateWindowHandle(const TCreateParams& Params)
{
    SetWindowHandle(WidgetSet().CreateWindow(Params, NativeButton, MakeWindowProcedure()));
}

void TCustomCheckBox::CreateWnd()
{
    TButtonControl::CreateWnd();
    // A new window starts unchecked, so the stored state is sent again. This also covers a state
    // set before there was a window.
    Send(this, BM_SETCHECK, static_cast<WPARAM>(FState));
}

void TCustomCheckBox::Dispatch(TMessage& Message)
{
    if (Message.Msg == CN_COMMAND && Message.WParamHi() == BN_CLICKED) {
        // The box's own order of states, whatever the native box did.
        const TCheckBoxState Before = FState;
        Toggle();
        // The native box has already flipped its own mark by now. If code run by Click put the old
        // state back, the mark is sent once more so that the window agrees with FState.
        if (FState == Before)
            Send(this, BM_SETCHECK, static_cast<WPARAM>(FState));
        return;
    }
    TButtonControl::Dispatch(Message);
}

// ---- TRadioButton ------------------------------------------------------------------------

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner)
{
    SetBounds(Left(), Top(), 113, 17);
}

const TClassInfo& TRadioButton::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TRadioButton>(u"TRadioButton", &TButtonControl::StaticClassInfo())
        .Property(u"Checked", TypeInfoBoolean(), &TRadioButton::Checked, &TRadioButton::SetChecked).Default(false)
        .Build();
    return Info;
}

// Keeps at most one button checked among the radio buttons of one parent. The field is stored
// first, then the siblings are cleared, and Click comes last, so code run by the click sees the
// group in its final state.
void TRadioButton::SetChecked(bool Value)
{
    if (Value == FChecked)
        return;
    FChecked = Value;
    // The tab stop follows the check, so that Tab enters a group at its checked button.
    SetTabStop(Value);
    if (HandleAllocated())
        Send(this, BM_SETCHECK, Value ? BST_CHECKED : BST_UNCHECKED);
    // Clearing a button ends here: it neither touches the siblings nor clicks. This also ends the
    // recursion, since the loop below calls SetChecked(false) on the others.
    if (!Value)
        return;
    // Just direct children of the same parent form the group; buttons in another container, such
    // as a second group box, keep their check. The siblings are cleared during loading as well,
    // and just the click is left out.
    if (TWinControl* Siblings = Parent())
        for (int I = 0; I < Siblings->ControlCount(); ++I)
            if (auto* Other = dynamic_cast<TRadioButton*>(Siblings->Controls(I)); Other != nullptr && Other != this)
                Other->SetChecked(false);
    if (!IsLoading(this))
        Click();
}

void TRadioButton::CreateParams(TCreateParams& Params)
{
    TButtonControl::CreateParams(Params);
    Params.Style |= BS_AUTORADIOBUTTON;
}

void TRadioButton::CreateWindowHandle(const TCreateParams& Params)
{
    SetWindowHandle(WidgetSet().CreateWindow(Params, NativeButton, MakeWindowProcedure()));
}

void TRadioButton::CreateWnd()
{
    TButtonControl::CreateWnd();
    Send(this, BM_SETCHECK, FChecked ? BST_CHECKED : BST_UNCHECKED);
}

void TRadioButton::Dispatch(TMessage& Message)
{
    if (Message.Msg == CN_COMMAND && Message.WParamHi() == BN_CLICKED) {
        // Clicking a button that is already checked changes nothing and so runs no Click.
        SetChecked(true);
        return;
    }
    TButtonControl::Dispatch(Message);
}

// ---- TCustomGroupBox ---------------------------------------------------------------------

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TWinControl(AOwner)
{
    SetColor(clBtnFace);
    SetBounds(Left(), Top(), 185, 105);
}

const TClassInfo& TCustomGroupBox::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TCustomGroupBox>(u"TCustomGroupBox", &TWinControl::StaticClassInfo()).Build();
    return Info;
}

void TCustomGroupBox::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    Params.Style |= BS_GROUPBOX;
}

void TCustomGroupBox::CreateWindowHandle(const TCreateParams& Params)
{
    SetWindowHandle(WidgetSet().CreateWindow(Params, NativeButton, MakeWindowProcedure()));
}

// ---- TCustomLabel ------------------------------------------------------------------------

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetColor(clBtnFace);
    SetBounds(Left(), Top(), 65, 17);
}

const TClassInfo& TCustomLabel::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TCustomLabel>(u"TCustomLabel", &TGraphicControl::StaticClassInfo())
        .Property(u"Alignment", TypeInfoAlignment(), &TCustomLabel::Alignment, &TCustomLabel::SetAlignment)
        .Default(taLeftJustify)
        .Property(u"AutoSize", TypeInfoBoolean(), &TCustomLabel::AutoSize, &TCustomLabel::SetAutoSize).Default(true)
        .Property(u"FocusControl", ClassTypeInfo<TWinControl>(), &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl)
        .Property(u"ShowAccelChar", TypeInfoBoolean(), &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar)
        .Default(true)
        .Property(u"Transparent", TypeInfoBoolean(), &TCustomLabel::Transparent, &TCustomLabel::SetTransparent)
        .Default(false)
        .Property(u"WordWrap", TypeInfoBoolean(), &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap).Default(false)
        .Build();
    return Info;
}

void TCustomLabel::SetAlignment(TAlignment Value)
{
    // Alignment moves the text within the bounds but does not change its measured size, so a
    // repaint is enough; the setters that affect the size call AdjustBounds as well.
    FAlignment = Value;
    Invalidate();
}

void TCustomLabel::SetAutoSize(bool Value)
{
    FAutoSize = Value;
    AdjustBounds();
}

void TCustomLabel::SetFocusControl(TWinControl* Value)
{
    FFocusControl = Value;
    // The control may be destroyed before the label. Its notice lets Notification reset
    // FFocusControl.
    if (Value != nullptr)
        Value->FreeNotification(this);
}

void TCustomLabel::SetShowAccelChar(bool Value)
{
    FShowAccelChar = Value;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetTransparent(bool Value)
{
    FTransparent = Value;
    Invalidate();
}

void TCustomLabel::SetWordWrap(bool Value)
{
    FWordWrap = Value;
    AdjustBounds();
    Invalidate();
}

WideString TCustomLabel::GetLabelText()
{
    return Caption();
}

// Both measures and paints: with DT_CALCRECT nothing is drawn and Rect receives the size of the
// text. AdjustBounds and Paint share it, so the measured size and the painted text use the same
// font and prefix rules.
void TCustomLabel::DoDrawText(TRect& Rect, Cardinal Flags)
{
    WideString Text = GetLabelText();
    // An empty text, or a lone & that would be taken as a prefix, would measure as nothing. A
    // space gives the label the height of one line; when painting, nothing is added.
    if ((Flags & DT_CALCRECT) != 0 && (Text.empty() || (FShowAccelChar && Text == u"&")))
        Text += u' ';
    if (!FShowAccelChar)
        Flags |= DT_NOPREFIX;
    TCanvas* C = Canvas();
    C->Font()->Assign(Font());
    // Text is drawn without a background of its own, so it does not cover what Paint filled or, on
    // a transparent label, what lies behind it.
    C->Brush()->SetStyle(TBrushKind::Clear);
    if (Enabled()) {
        C->DrawText(Text, Rect, Flags);
        return;
    }
    // Disabled: embossed, a highlight one pixel down and right under the shadow.
    TRect Offset{Rect.Left + 1, Rect.Top + 1, Rect.Right + 1, Rect.Bottom + 1};
    C->Font()->SetColor(clBtnHighlight);
    C->DrawText(Text, Offset, Flags);
    C->Font()->SetColor(clBtnShadow);
    C->DrawText(Text, Rect, Flags);
}

void TCustomLabel::Paint()
{
    TRect R = ClientRect();
    if (!FTransparent) {
        // The style must be set again at each paint, because DoDrawText leaves the brush clear.
        Canvas()->Brush()->SetStyle(TBrushKind::Solid);
        Canvas()->Brush()->SetColor(Color());
        Canvas()->FillRect(R);
    }
    // Indexed by TAlignment, so the entries have to stay in its order: left, right, center.
    static constexpr Cardinal AlignmentFlags[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    DoDrawText(R, DT_EXPANDTABS | AlignmentFlags[FAlignment] | (FWordWrap ? DT_WORDBREAK : 0));
}

void TCustomLabel::AdjustBounds()
{
    // While loading, the text, font and other settings may not be there yet; Loaded measures once
    // when they are.
    if (!FAutoSize || IsLoading(this))
        return;
    // The present client width goes in as the limit: with word wrap the lines break at it and the
    // height grows. Without wrap the rectangle takes the width of the text.
    TRect R = ClientRect();
    DoDrawText(R, DT_EXPANDTABS | DT_CALCRECT | (FWordWrap ? DT_WORDBREAK : 0));
    int X = Left();
    // Keeps the right edge in place. With Left 10, Width 65 and a measured width of 40, X becomes
    // 10 + 65 - 40 = 35, and the right edge stays at 75.
    if (FAlignment == taRightJustify)
        X += Width() - R.Right;
    SetBounds(X, Top(), R.Right, R.Bottom);
}

void TCustomLabel::Loaded()
{
    TGraphicControl::Loaded();
    AdjustBounds();
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation)
{
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FFocusControl)
        FFocusControl = nullptr;
}

void TCustomLabel::CMTextChanged(TMessage& Message)
{
    TGraphicControl::CMTextChanged(Message);
    // A new text has a new size; the font change below needs the same step. The base handles the
    // message first.
    AdjustBounds();
}

void TCustomLabel::CMFontChanged(TMessage& Message)
{
    TGraphicControl::CMFontChanged(Message);
    AdjustBounds();
}

// ---- TCustomStaticText -------------------------------------------------------------------

TCustomStaticText::TCustomStaticText(TComponent* AOwner) : TWinControl(AOwner)
{
    SetColor(clBtnFace);
    SetBounds(Left(), Top(), 65, 17);
}

const TClassInfo& TCustomStaticText::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TCustomStaticText>(u"TCustomStaticText", &TWinControl::StaticClassInfo())
            .Property(u"Alignment", TypeInfoAlignment(), &TCustomStaticText::Alignment, &TCustomStaticText::SetAlignment)
            .Default(taLeftJustify)
            .Property(u"FocusControl", ClassTypeInfo<TWinControl>(), &TCustomStaticText::FocusControl,
                      &TCustomStaticText::SetFocusControl)
            .Property(u"ShowAccelChar", TypeInfoBoolean(), &TCustomStaticText::ShowAccelChar,
                      &TCustomStaticText::SetShowAccelChar)
            .Default(true)
            .Build();
    return Info;
}

void TCustomStaticText::SetAlignment(TAlignment Value)
{
    if (Value == FAlignment)
        return;
    FAlignment = Value;
    // The alignment is a creation style that CreateParams sets, so the window is made anew. The
    // test above avoids that when nothing changes.
    RecreateWnd();
}

void TCustomStaticText::SetFocusControl(TWinControl* Value)
{
    FFocusControl = Value;
    if (Value != nullptr)
        Value->FreeNotification(this);
}

void TCustomStaticText::SetShowAccelChar(bool Value)
{
    if (Value == FShowAccelChar)
        return;
    FShowAccelChar = Value;
    RecreateWnd();
}

void TCustomStaticText::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    // Left alignment needs no flag, as it is what a static control does by itself.
    if (FAlignment == taCenter)
        Params.Style |= SS_CENTER;
    else if (FAlignment == taRightJustify)
        Params.Style |= SS_RIGHT;
    if (!FShowAccelChar)
        Params.Style |= SS_NOPREFIX;
}

void TCustomStaticText::CreateWindowHandle(const TCreateParams& Params)
{
    SetWindowHandle(WidgetSet().CreateWindow(Params, NativeStatic, MakeWindowProcedure()));
}

void TCustomStaticText::Notification(TComponent* AComponent, TOperation Operation)
{
    TWinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FFocusControl)
        FFocusControl = nullptr;
}

// ---- TCustomEdit ---------------------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner)
{
    SetTabStop(true);
    SetBounds(Left(), Top(), 121, 21);
}

const TClassInfo& TCustomEdit::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TCustomEdit>(u"TCustomEdit", &TWinControl::StaticClassInfo())
        // The text is stored as Text, not twice.
        .Property(u"Caption", TypeInfoWideString(), &TControl::Caption, &TControl::SetCaption).Stored(false)
        .Property(u"MaxLength", TypeInfoInteger(), &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength).Default(0)
        .Property(u"PasswordChar", TypeInfoWideChar(), &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar)
        .Default(0)
        .Property(u"ReadOnly", TypeInfoBoolean(), &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly).Default(false)
        .Property(u"Text", TypeInfoWideString(), &TControl::Text, &TControl::SetText)
        .Event(u"OnChange", &TCustomEdit::OnChange)
        .Build();
    return Info;
}

void TCustomEdit::SetMaxLength(int Value)
{
    // Stored even without a window; CreateWnd sends it later. A limit of 0 stands for no limit of
    // the program's own.
    FMaxLength = Value;
    if (HandleAllocated())
        Send(this, EM_LIMITTEXT, static_cast<WPARAM>(Value));
}

void TCustomEdit::SetReadOnly(bool Value)
{
    FReadOnly = Value;
    if (HandleAllocated())
        Send(this, EM_SETREADONLY, Value ? 1 : 0);
}

void TCustomEdit::SetPasswordChar(WideChar Value)
{
    if (Value == FPasswordChar)
        return;
    FPasswordChar = Value;
    if (HandleAllocated()) {
        // The edit does not redraw its text by itself when the character changes, hence the
        // Invalidate.
        Send(this, EM_SETPASSWORDCHAR, Value);
        Invalidate();
    }
}

int TCustomEdit::SelStart()
{
    return ReadSelection(this, EM_GETSEL).first;
}

void TCustomEdit::SetSelStart(int Value)
{
    // Start and end are the same, so this moves the caret and drops the present selection.
    Send(this, EM_SETSEL, static_cast<WPARAM>(Value), Value);
}

int TCustomEdit::SelLength()
{
    const auto [Start, End] = ReadSelection(this, EM_GETSEL);
    return End - Start;
}

void TCustomEdit::SetSelLength(int Value)
{
    // Keeps the start and moves the end: with the selection starting at 3 and Value 4, the window
    // is told 3 to 7. Set the start first when changing both, since SetSelStart empties the
    // selection.
    const int Start = SelStart();
    Send(this, EM_SETSEL, static_cast<WPARAM>(Start), Start + Value);
}

WideString TCustomEdit::SelText()
{
    const auto [Start, End] = ReadSelection(this, EM_GETSEL);
    const WideString All = Text();
    // The selection and the text come from separate queries. Limiting the start to the text's size
    // keeps substr from throwing, and the lower bound of 0 keeps a negative length from turning
    // into a huge unsigned one.
    const auto From = std::min(static_cast<std::size_t>(Start), All.size());
    return All.substr(From, static_cast<std::size_t>(std::max(0, End - Start)));
}

void TCustomEdit::SetSelText(const WideString& Value)
{
    // Replaces the selection, or inserts at the caret when nothing is selected. The 0 tells the
    // edit not to make this change undoable.
    Send(this, EM_REPLACESEL, 0, TextParam(Value));
}

void TCustomEdit::SelectAll()
{
    // From 0 to -1 is the edit's own way to say the whole text, so the length need not be known.
    Send(this, EM_SETSEL, 0, -1);
}

bool TCustomEdit::CanUndo()
{
    return Send(this, EM_CANUNDO) != 0;
}

void TCustomEdit::Undo()
{
    Send(this, WM_UNDO);
}

bool TCustomEdit::Modified()
{
    return Send(this, EM_GETMODIFY) != 0;
}

void TCustomEdit::SetModified(bool Value)
{
    Send(this, EM_SETMODIFY, Value ? 1 : 0);
}

void TCustomEdit::CutToClipboard()
{
    Send(this, WM_CUT);
}

void TCustomEdit::CopyToClipboard()
{
    Send(this, WM_COPY);
}

void TCustomEdit::PasteFromClipboard()
{
    Send(this, WM_PASTE);
}

bool TCustomEdit::ExecuteAction(TBasicAction* Action)
{
    // An edit action reaches the edit here. HandlesTarget decides whether this edit is meant (its
    // set control, or the focused one); another edit passes the action on to the base, as it does
    // with an action of another kind.
    if (auto* Edit = dynamic_cast<TEditAction*>(Action); Edit != nullptr && Edit->HandlesTarget(this)) {
        Edit->ExecuteTarget(this);
        return true;
    }
    return TWinControl::ExecuteAction(Action);
}

void TCustomEdit::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    Params.Style |= ES_AUTOHSCROLL;
    // Puts the stored flag into the new window, so a read-only setting survives recreation without
    // a message from CreateWnd.
    if (FReadOnly)
        Params.Style |= ES_READONLY;
    if (FPasswordChar != 0)
        Params.Style |= ES_PASSWORD;
}

void TCustomEdit::CreateWindowHandle(const TCreateParams& Params)
{
    SetWindowHandle(WidgetSet().CreateWindow(Params, NativeEdit, MakeWindowProcedure()));
}

// The limit and the password character are no creation styles, so they have to be sent again to
// each new window. The character goes out just when set, which leaves the edit's default
// otherwise.
void TCustomEdit::CreateWnd()
{
    TWinControl::CreateWnd();
    Send(this, EM_LIMITTEXT, static_cast<WPARAM>(FMaxLength));
    if (FPasswordChar != 0)
        Send(this, EM_SETPASSWORDCHAR, FPasswordChar);
}

void TCustomEdit::Dispatch(TMessage& Message)
{
    // Other notifications of the edit fall through to the base; a change ends here, even one that
    // is ignored because the window is being created.
    if (Message.Msg == CN_COMMAND && Message.WParamHi() == EN_CHANGE) {
        // The text a new window is given is no change.
        if ((ControlState() & csCreating) == 0)
            Change();
        return;
    }
    TWinControl::Dispatch(Message);
}

void TCustomEdit::Change()
{
    if (OnChange)
        OnChange(this);
}

// ---- TCustomMemo ---------------------------------------------------------------------------

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner)
{
    // Runs after the TCustomEdit constructor and so replaces the one-line size that it set.
    SetBounds(Left(), Top(), 185, 89);
}

const TClassInfo& TCustomMemo::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TCustomMemo>(u"TCustomMemo", &TCustomEdit::StaticClassInfo())
        .Property(u"WordWrap", TypeInfoBoolean(), &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap).Default(true)
        .Build();
    return Info;
}

void TCustomMemo::SetWordWrap(bool Value)
{
    if (Value == FWordWrap)
        return;
    FWordWrap = Value;
    RecreateWnd();
}

void TCustomMemo::CreateParams(TCreateParams& Params)
{
    TCustomEdit::CreateParams(Params);
    Params.Style |= ES_MULTILINE;
    // Takes back the flag that TCustomEdit::CreateParams has set, so this must come after the base
    // call. A multiline edit that does not scroll sideways wraps its lines at the window's edge.
    if (FWordWrap)
        Params.Style &= ~ES_AUTOHSCROLL;
}

// ---- TCustomListControl --------------------------------------------------------------------

TCustomListControl::TCustomListControl(TComponent* AOwner) : TWinControl(AOwner), FCanvas(new TControlCanvas(this))
{
    // The canvas made above belongs to the list control and is deleted in its destructor. It has a
    // device context just while CNDrawItem runs.
    SetTabStop(true);
}

TCustomListControl::~TCustomListControl()
{
    delete FCanvas;
}

const TClassInfo& TCustomListControl::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TCustomListControl>(u"TCustomListControl", &TWinControl::StaticClassInfo())
            // A list's items are its content; it has no caption of its own.
            .Property(u"Caption", TypeInfoWideString(), &TControl::Caption, &TControl::SetCaption).Stored(false)
            .Event(u"OnDrawItem", &TCustomListControl::OnDrawItem)
            .Build();
    return Info;
}

void TCustomListControl::Dispatch(TMessage& Message)
{
    if (Message.Msg == CN_DRAWITEM) {
        CNDrawItem(Message);
        return;
    }
    TWinControl::Dispatch(Message);
}

void TCustomListControl::CNDrawItem(TMessage& Message)
{
    const auto* Item = reinterpret_cast<const TDrawItemStruct*>(Message.LParam);
    // Without a drawing request or a device context there is nothing to draw on, and the result
    // stays as it came.
    if (Item == nullptr || Item->DC == nullptr)
        return;
    // Translates the native state bits one by one, so several can hold at once, such as selected
    // and focused. Other native bits are dropped.
    TOwnerDrawState State = 0;
    if (Item->ItemState & ODS_SELECTED)
        State |= odSelected;
    if (Item->ItemState & ODS_DISABLED)
        State |= odDisabled;
    if (Item->ItemState & ODS_FOCUS)
        State |= odFocused;
    if (Item->ItemState & ODS_COMBOBOXEDIT)
        State |= odComboBoxEdit;
    // The device context is lent for this one message. It has to be taken off the canvas again on
    // both ways out, also when a drawing handler throws, or the canvas would keep a context that
    // is no longer valid.
    FCanvas->SetHandle(Item->DC);
    try {
        FCanvas->Font()->Assign(Font());
        FCanvas->Brush()->SetStyle(TBrushKind::Solid);
        FCanvas->Brush()->SetColor((State & odSelected) != 0 ? clHighlight : Color());
        // Must follow the Assign above, which would overwrite the text colour with that of the
        // control's font.
        if ((State & odSelected) != 0)
            FCanvas->Font()->SetColor(clHighlightText);
        DrawItem(Item->ItemID, Item->Rect, State);
    } catch (...) {
        FCanvas->SetHandle(nullptr);
        throw;
    }
    FCanvas->SetHandle(nullptr);
    // Reports the item as drawn; an exception leaves before this point.
    Message.Result = 1;
}

void TCustomListControl::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State)
{
    // A handler takes over the drawing completely: not even the background is filled for it,
    // though font and brush are already set up by CNDrawItem.
    if (OnDrawItem) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    FCanvas->FillRect(Rect);
    // An index below 0 stands for no item, as in an empty list; just the background is drawn then.
    if (Index >= 0)
        FCanvas->TextOut(Rect.Left + 2, Rect.Top, ItemText(Index));
}

// ---- TCustomComboBox -----------------------------------------------------------------------

TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TCustomListControl(AOwner)
{
    SetBounds(Left(), Top(), 145, 21);
}

const TClassInfo& TCustomComboBox::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TCustomComboBox>(u"TCustomComboBox", &TCustomListControl::StaticClassInfo())
            .Property(u"AutoCloseUp", TypeInfoBoolean(), &TCustomComboBox::AutoCloseUp, &TCustomComboBox::SetAutoCloseUp)
            .Default(false)
            .Property(u"AutoComplete", TypeInfoBoolean(), &TCustomComboBox::AutoComplete,
                      &TCustomComboBox::SetAutoComplete)
            .Default(true)
            .Property(u"AutoDropDown", TypeInfoBoolean(), &TCustomComboBox::AutoDropDown,
                      &TCustomComboBox::SetAutoDropDown)
            .Default(false)
            .Property(u"DropDownCount", TypeInfoInteger(), &TCustomComboBox::DropDownCount,
                      &TCustomComboBox::SetDropDownCount)
            .Default(8)
            .Property(u"MaxLength", TypeInfoInteger(), &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength)
            .Default(0)
            .Property(u"Sorted", TypeInfoBoolean(), &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted).Default(false)
            .Property(u"Style", TypeInfoComboBoxStyle(), &TCustomComboBox::Style, &TCustomComboBox::SetStyle)
            .Default(csDropDown)
            .Property(u"Text", TypeInfoWideString(), &TControl::Text, &TControl::SetText)
            .Event(u"OnChange", &TCustomComboBox::OnChange)
            .Event(u"OnCloseUp", &TCustomComboBox::OnCloseUp)
            .Event(u"OnDropDown", &TCustomComboBox::OnDropDown)
            .Event(u"OnSelect", &TCustomComboBox::OnSelect)
            .Build();
    return Info;
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value)
{
    if (Value == FStyle)
        return;
    FStyle = Value;
    // The style decides the creation flags in CreateParams, so it cannot be changed on a living
    // window. SetSorted recreates for the same reason.
    RecreateWnd();
}

void TCustomComboBox::SetSorted(bool Value)
{
    if (Value == FSorted)
        return;
    FSorted = Value;
    RecreateWnd();
}

void TCustomComboBox::SetMaxLength(int Value)
{
    // Negative values count as 0. The stored value is what CreateWnd sends to a new window, so it
    // is limited before it is kept.
    FMaxLength = std::max(0, Value);
    if (HandleAllocated())
        Send(this, CB_LIMITTEXT, static_cast<WPARAM>(FMaxLength));
}

bool TCustomComboBox::DroppedDown()
{
    return Send(this, CB_GETDROPPEDSTATE) != 0;
}

void TCustomComboBox::SetDroppedDown(bool Value)
{
    Send(this, CB_SHOWDROPDOWN, Value ? 1 : 0);
}

int TCustomComboBox::ItemCount()
{
    return static_cast<int>(Send(this, CB_GETCOUNT));
}

int TCustomComboBox::ItemIndex()
{
    return static_cast<int>(Send(this, CB_GETCURSEL));
}

void TCustomComboBox::SetItemIndex(int Value)
{
    // Skips the message when the index is already current; -1 clears the selection.
    if (ItemIndex() != Value)
        Send(this, CB_SETCURSEL, static_cast<WPARAM>(Value));
}

WideString TCustomComboBox::ItemText(int Index)
{
    return ReadItemText(this, CB_GETLBTEXTLEN, CB_GETLBTEXT, Index);
}

void TCustomComboBox::AddItem(const WideString& Item, TObject* AObject)
{
    AddItemWithData(this, CB_ADDSTRING, CB_SETITEMDATA, Item, AObject);
}

void TCustomComboBox::CopySelection(TCustomListControl* Destination)
{
    // Without a selected item (-1) nothing is copied. The item's object pointer goes along, and
    // the destination receives the same pointer, not a copy of the object.
    const int Index = ItemIndex();
    if (Index != -1)
        Destination->AddItem(ItemText(Index),
                             reinterpret_cast<TObject*>(Send(this, CB_GETITEMDATA, static_cast<WPARAM>(Index))));
}

int TCustomComboBox::SelStart()
{
    return ReadSelection(this, CB_GETEDITSEL).first;
}

void TCustomComboBox::SetSelStart(int Value)
{
    // The combo box takes both ends in one parameter, the start in the low word and the end in the
    // high word, so positions are cut to 16 bits. Equal ends place the caret without selecting.
    Send(this, CB_SETEDITSEL, 0, static_cast<LPARAM>(MakeLong(static_cast<Word>(Value), static_cast<Word>(Value))));
}

int TCustomComboBox::SelLength()
{
    const auto [Start, End] = ReadSelection(this, CB_GETEDITSEL);
    return End - Start;
}

void TCustomComboBox::SetSelLength(int Value)
{
    const int Start = SelStart();
    // For a start of 2 and a Value of 3 the low word is 2 and the high word 5.
    Send(this, CB_SETEDITSEL, 0,
         static_cast<LPARAM>(MakeLong(static_cast<Word>(Start), static_cast<Word>(Start + Value))));
}

void TCustomComboBox::CreateParams(TCreateParams& Params)
{
    TCustomListControl::CreateParams(Params);
    switch (FStyle) {
    case csSimple: Params.Style |= CBS_SIMPLE; break;
    case csDropDown: Params.Style |= CBS_DROPDOWN; break;
    case csDropDownList: Params.Style |= CBS_DROPDOWNLIST; break;
    // Both owner-drawn styles are drop-down lists without an edit field. The extra flag makes the
    // window ask for its drawing, which arrives in CNDrawItem.
    case csOwnerDrawFixed: Params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED; break;
    case csOwnerDrawVariable: Params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE; break;
    }
    if (FSorted)
        Params.Style |= CBS_SORT;
}

void TCustomComboBox::CreateWindowHandle(const TCreateParams& Params)
{
    SetWindowHandle(WidgetSet().CreateWindow(Params, NativeComboBox, MakeWindowProcedure()));
}

void TCustomComboBox::CreateWnd()
{
    TCustomListControl::CreateWnd();
    Send(this, CB_LIMITTEXT, static_cast<WPARAM>(FMaxLength));
}

void TCustomComboBox::Dispatch(TMessage& Message)
{
    // CNCommand gets each notification of the combo box, also those it ignores; the base does not
    // see them.
    if (Message.Msg == CN_COMMAND) {
        CNCommand(Message);
        return;
    }
    TCustomListControl::Dispatch(Message);
}

void TCustomComboBox::CNCommand(TMessage& Message)
{
    switch (Message.WParamHi()) {
    // A choice from the list runs Click first and then Select. Typing in the edit field comes as
    // CBN_EDITCHANGE instead and runs just Change.
    case CBN_SELCHANGE:
        Click();
        Select();
        break;
    case CBN_EDITCHANGE: Change(); break;
    case CBN_DROPDOWN: DropDown(); break;
    case CBN_CLOSEUP: CloseUp(); break;
    default: break;
    }
}

void TCustomComboBox::Change()
{
    if (OnChange)
        OnChange(this);
}

void TCustomComboBox::Select()
{
    // OnSelect takes the place of OnChange for a choice from the list. Without it the choice is
    // reported as a change, so a program with OnChange alone still hears of it.
    if (OnSelect)
        OnSelect(this);
    else
        Change();
}

void TCustomComboBox::DropDown()
{
    if (OnDropDown)
        OnDropDown(this);
}

void TCustomComboBox::CloseUp()
{
    if (OnCloseUp)
        OnCloseUp(this);
}

// ---- TCustomListBox ------------------------------------------------------------------------

TCustomListBox::TCustomListBox(TComponent* AOwner) : TCustomListControl(AOwner)
{
    SetBounds(Left(), Top(), 121, 97);
}

const TClassInfo& TCustomListBox::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TCustomListBox>(u"TCustomListBox", &TCustomListControl::StaticClassInfo())
            .Property(u"MultiSelect", TypeInfoBoolean(), &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect)
            .Default(false)
            .Property(u"Sorted", TypeInfoBoolean(), &TCustomListBox::Sorted, &TCustomListBox::SetSorted).Default(false)
            .Property(u"Style", TypeInfoListBoxStyle(), &TCustomListBox::Style, &TCustomListBox::SetStyle)
            .Default(lbStandard)
            .Event(u"OnData", &TCustomListBox::OnData)
            .Build();
    return Info;
}

void TCustomListBox::SetStyle(TListBoxStyle Value)
{
    if (Value == FStyle)
        return;
    FStyle = Value;
    RecreateWnd();
}

void TCustomListBox::SetMultiSelect(bool Value)
{
    if (Value == FMultiSelect)
        return;
    FMultiSelect = Value;
    RecreateWnd();
}

void TCustomListBox::SetSorted(bool Value)
{
    if (Value == FSorted)
        return;
    FSorted = Value;
    RecreateWnd();
}

int TCustomListBox::Count()
{
    // A virtual list keeps its count in FCount, so it can be asked without a window; an ordinary
    // list asks the window, which owns the items.
    if (IsVirtual())
        return FCount;
    return static_cast<int>(Send(this, LB_GETCOUNT));
}

void TCustomListBox::SetCount(int Value)
{
    // An ordinary list's count follows from its items, so setting it throws. Style must therefore
    // be made virtual before Count is set. A negative count becomes 0.
    if (!IsVirtual())
        throw EInvalidOperation(u"Property Count can be set only in virtual mode");
    FCount = std::max(0, Value);
    if (HandleAllocated())
        Send(this, LB_SETCOUNT, static_cast<WPARAM>(FCount));
}

int TCustomListBox::ItemIndex()
{
    // With multiple selection there is no single selected item, so the index is that of the item
    // with the caret, which need not be selected.
    return static_cast<int>(Send(this, FMultiSelect ? LB_GETCARETINDEX : LB_GETCURSEL));
}

void TCustomListBox::SetItemIndex(int Value)
{
    if (ItemIndex() != Value)
        Send(this, FMultiSelect ? LB_SETCARETINDEX : LB_SETCURSEL, static_cast<WPARAM>(Value));
}

int TCustomListBox::TopIndex()
{
    return static_cast<int>(Send(this, LB_GETTOPINDEX));
}

void TCustomListBox::SetTopIndex(int Value)
{
    if (TopIndex() != Value)
        Send(this, LB_SETTOPINDEX, static_cast<WPARAM>(Value));
}

bool TCustomListBox::Selected(int Index)
{
    const LRESULT Result = Send(this, LB_GETSEL, static_cast<WPARAM>(Index));
    // The window answers a negative number for an index it does not know, which becomes an index
    // error. Other answers are 0 for not selected and above 0 for selected.
    if (Result < 0)
        RaiseStringListError(SListIndexError, Index);
    return Result != 0;
}

void TCustomListBox::SetSelected(int Index, bool Value)
{
    // With multiple selection the item is switched on its own and a failure raises an index error.
    // With single selection, selecting moves the current item, and deselecting clears it just when
    // Index is that item; for another index nothing happens.
    if (FMultiSelect) {
        if (Send(this, LB_SETSEL, Value ? 1 : 0, Index) < 0)
            RaiseStringListError(SListIndexError, Index);
    } else if (Value) {
        SetItemIndex(Index);
    } else if (ItemIndex() == Index) {
        SetItemIndex(-1);
    }
}

WideString TCustomListBox::ItemText(int Index)
{
    return ReadItemText(this, LB_GETTEXTLEN, LB_GETTEXT, Index);
}

int TCustomListBox::ItemAtPos(TPoint Pos, bool Existing)
{
    // The answer packs two words: the row nearest to the point in the low one, and in the high one
    // whether the point lies outside. 0x00010004 means row 4 but outside, so Existing gives -1,
    // while without Existing the result is 4. An empty list gives -1 in both cases.
    const LRESULT Answer = Send(this, LB_ITEMFROMPOINT, 0, PointToLParam(Pos.X, Pos.Y));
    const int Row = static_cast<int>(Answer & 0xFFFF);
    const bool Outside = ((Answer >> 16) & 0xFFFF) != 0;
    if (Count() == 0 || (Existing && Outside))
        return -1;
    return Row;
}

void TCustomListBox::AddItem(const WideString& Item, TObject* AObject)
{
    AddItemWithData(this, LB_ADDSTRING, LB_SETITEMDATA, Item, AObject);
}

void TCustomListBox::CopySelection(TCustomListControl* Destination)
{
    const auto Copy = [&](int Index) {
        Destination->AddItem(ItemText(Index),
                             reinterpret_cast<TObject*>(Send(this, LB_GETITEMDATA, static_cast<WPARAM>(Index))));
    };
    // With multiple selection the selected items are copied in list order; otherwise just the
    // current one, if there is one. The count is read once before the loop.
    if (FMultiSelect) {
        for (int I = 0, N = Count(); I < N; ++I)
            if (Selected(I))
                Copy(I);
    } else if (const int Index = ItemIndex(); Index != -1) {
        Copy(Index);
    }
}

void TCustomListBox::DeleteString(int Index)
{
    // The window's answer is dropped, so an unknown index raises no error here.
    Send(this, LB_DELETESTRING, static_cast<WPARAM>(Index));
}

void TCustomListBox::ResetContent()
{
    Send(this, LB_RESETCONTENT);
}

void TCustomListBox::CreateParams(TCreateParams& Params)
{
    TCustomListControl::CreateParams(Params);
    if (FSorted)
        Params.Style |= LBS_SORT;
    if (FMultiSelect)
        Params.Style |= LBS_EXTENDEDSEL;
    switch (FStyle) {
    case lbStandard: break;
    case lbOwnerDrawFixed: Params.Style |= LBS_OWNERDRAWFIXED; break;
    case lbOwnerDrawVariable: Params.Style |= LBS_OWNERDRAWVARIABLE; break;
    // The window of a virtual list stores no items, and Windows requires such a list to be
    // owner-drawn with a fixed height. Both virtual styles thus paint through CNDrawItem, and
    // lbVirtual gets its plain look from DrawItem.
    case lbVirtual:
    case lbVirtualOwnerDraw: Params.Style |= LBS_NODATA | LBS_OWNERDRAWFIXED; break;
    }
}

void TCustomListBox::CreateWindowHandle(const TCreateParams& Params)
{
    SetWindowHandle(WidgetSet().CreateWindow(Params, NativeListBox, MakeWindowProcedure()));
}

void TCustomListBox::CreateWnd()
{
    TCustomListControl::CreateWnd();
    // The window needs the number of rows for scrolling; FCount may have been set before it
    // existed and has to be sent again after each recreation.
    if (IsVirtual())
        Send(this, LB_SETCOUNT, static_cast<WPARAM>(FCount));
}

void TCustomListBox::Dispatch(TMessage& Message)
{
    // A virtual window has no texts of its own, so text queries sent to it, including those from
    // ItemText, are answered here from OnData. Ordinary lists leave them to the base. CN_COMMAND
    // ends here whatever its code, and just a changed selection runs Click.
    switch (Message.Msg) {
    case LB_GETTEXT:
    case LB_GETTEXTLEN:
        if (IsVirtual()) {
            AnswerVirtualText(Message);
            return;
        }
        break;
    case CN_COMMAND:
        if (Message.WParamHi() == LBN_SELCHANGE)
            Click();
        return;
    default: break;
    }
    TCustomListControl::Dispatch(Message);
}

// Answers both text queries by asking OnData for the row. Without a handler, or for an index
// outside 0 to Count() - 1, the answer is LB_ERR, which ReadItemText turns into an empty text.
void TCustomListBox::AnswerVirtualText(TMessage& Message)
{
    const auto Index = static_cast<int>(Message.WParam);
    if (!OnData || Index < 0 || Index >= Count()) {
        Message.Result = LB_ERR;
        return;
    }
    WideString Data;
    OnData(this, Index, Data);
    // Just LB_GETTEXT writes to the caller's buffer, which must have room for the text and its
    // terminating zero. The length answered leaves the zero out: for abc four characters are
    // written and the answer is 3.
    if (Message.Msg == LB_GETTEXT && Message.LParam != 0) {
        auto* Buffer = reinterpret_cast<WideChar*>(Message.LParam);
        std::copy(Data.begin(), Data.end(), Buffer);
        Buffer[Data.size()] = 0;
    }
    Message.Result = static_cast<LRESULT>(Data.size());
}

void TCustomListBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State)
{
    if (OnDrawItem) {
        TCustomListControl::DrawItem(Index, Rect, State);
        return;
    }
    // Draws without a handler: the background first, in the colours CNDrawItem has chosen, then
    // the text. In a virtual list ItemText sends a query to the window, and AnswerVirtualText
    // fills it from OnData.
    Canvas()->FillRect(Rect);
    // An index past the end can come up as well as -1; both leave just the background.
    if (Index < 0 || Index >= Count())
        return;
    // The text starts 2 pixels in from the left, and DT_VCENTER centers it in the row, which works
    // just together with DT_SINGLELINE. An & in an item is shown as it stands.
    TRect R{Rect.Left + 2, Rect.Top, Rect.Right, Rect.Bottom};
    Canvas()->Brush()->SetStyle(TBrushKind::Clear);
    Canvas()->DrawText(ItemText(Index), R, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void RegisterStdControlClasses()
{
    // Registers the two button classes by their class information; the TCustom classes above are
    // not in this list.
    RegisterClasses({&TButton::StaticClassInfo(), &TRadioButton::StaticClassInfo()});
}
