/*
 * Keeps wide captions and hints for controls and routes window messages so that this text survives
 * the loss and re-creation of a window. While a window exists it owns the text; otherwise a holder
 * in the sorted list GHolders does, brought in line with the control's own text when read.
 * CreateUnicodeHandle makes the window, then a trap hooks its three procedures and sets the text.
 * On WM_DESTROY the trap saves the text, unhooks and waits in GPendingTraps for the next window.
 * Hint messages passing through the trap are marked so that the wide hint window recognises them
 * and shows the wide text.
 */
#include "OrvControls.h"

#include "OrvCanvasText.h"
#include "OrvClasses.h"
#include "OrvMenus.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"

#include <algorithm>
#include <cstdint>

namespace {
// Every holder, sorted by the address of its control.
std::vector<TWideCaptionHolder*> GHolders;
// Traps of controls whose windows are gone and will be made again.
std::vector<TWinControlTrap*> GPendingTraps;

[[noreturn]] void AssertionFailure(const char16_t* What)
{
    throw EOrvInternalError(WideString(u"Assertion failure (OrvControls): ") + What);
}

// Compares through integers because C++ leaves the order of unrelated pointers under <
// unspecified, and GHolders needs one stable order for its binary search.
int CompareAddress(const void* A, const void* B)
{
    const auto X = reinterpret_cast<std::uintptr_t>(A);
    const auto Y = reinterpret_cast<std::uintptr_t>(B);
    return X < Y ? -1 : X > Y ? 1 : 0;
}

// Must use the same code page as FromAnsi: the synced-string functions convert back and forth and
// compare the results.
AnsiString ToAnsi(const WideString& S)
{
    return WideStringToStringEx(S, ConversionCodePage());
}

WideString FromAnsi(const AnsiString& S)
{
    return StringToWideStringEx(S, ConversionCodePage());
}

// The three procedures a trap puts in place; their type tells the trap's own
// procedures from anyone else's in a control's chains.
struct TTrapWin32Proc {
    TWinControlTrap* Trap;
    void operator()(TMessage& Message) const { Trap->Win32Proc(Message); }
};
struct TTrapDefProc {
    TWinControlTrap* Trap;
    void operator()(TMessage& Message) const { Trap->DefWin32Proc(Message); }
};
struct TTrapWindowProc {
    TWinControlTrap* Trap;
    void operator()(TMessage& Message) const { Trap->WindowProc(Message); }
};

bool IsOrvHintWindowClass(const TClassInfo* Class)
{
    return Class != nullptr && Class->InheritsFrom(TOrvCustomHintWindow::StaticClassInfo());
}
} // namespace

// ---- synchronised wide strings -----------------------------------------------------------

WideString GetSyncedWideString(WideString& WideValue, const AnsiString& AnsiValue)
{
    // The comparison is made in ANSI, so characters lost in conversion do not count as a change.
    // With a code page that lacks Ω, a wide "Ω" and a byte copy "?" still agree, and the wide text
    // is kept.
    if (ToAnsi(WideValue) != AnsiValue)
        WideValue = FromAnsi(AnsiValue);
    return WideValue;
}

void SetSyncedWideString(const WideString& Value, WideString& WideValue, const AnsiString& AnsiValue,
                         const std::function<void(const AnsiString&)>& SetAnsiValue)
{
    // Reading through GetSyncedWideString first lets a directly changed byte copy replace the old
    // wide value before the comparison.
    if (Value == GetSyncedWideString(WideValue, AnsiValue))
        return;
    const AnsiString Ansi = ToAnsi(Value);
    // Two wide texts with one ANSI form: the byte copy must still see a change.
    if (FromAnsi(Ansi) != Value && AnsiValue == Ansi)
        SetAnsiValue(AnsiString());
    // The wide value is set before the final byte copy, so a setter that reads the pair back after
    // storing finds the two in agreement.
    WideValue = Value;
    SetAnsiValue(Ansi);
}

// ---- holders -----------------------------------------------------------------------------

TWideCaptionHolder::TWideCaptionHolder(TControl* Control) : TComponent(nullptr), FControl(Control)
{
    // Asks the control to announce its destruction; Notification relies on this to end the
    // holder's life.
    Control->FreeNotification(this);
}

TWideCaptionHolder::~TWideCaptionHolder()
{
    // Removed by its own pointer, not by a search on the address, because Notification has already
    // set FControl to null.
    std::erase(GHolders, this);
}

void TWideCaptionHolder::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FControl) {
        FControl = nullptr;
        // Must stay the last step, since no member may be touched after it.
        delete this;
    }
}

TWideCaptionHolder* FindWideCaptionHolder(TControl* Control, bool CreateIfNotFound)
{
    int Index = 0;
    const auto Compare = [](TWideCaptionHolder* Holder, const TControl* Target) {
        return CompareAddress(Holder->Control(), Target);
    };
    // On a miss, Index is left at the place where the address belongs, and the insertion below
    // uses it to keep the list sorted.
    if (FindSortedListByTarget(GHolders, Compare, static_cast<const TControl*>(Control), Index)) {
        TWideCaptionHolder* Found = GHolders[static_cast<std::size_t>(Index)];
        if (Found->Control() != Control)
            throw EOrvInternalError(u"ORV Internal Error: FindWideCaptionHolderIndex failed.");
        return Found;
    }
    if (!CreateIfNotFound)
        return nullptr;
    auto* Holder = new TWideCaptionHolder(Control);
    GHolders.insert(GHolders.begin() + Index, Holder);
    return Holder;
}

// ---- text and hint -------------------------------------------------------------------------

namespace {
// The holder of Control with its text brought in line with the class
// library's: the class library holds UTF-16 itself, so a difference means
// its text was changed directly.
TWideCaptionHolder* SyncedHolder(TControl* Control)
{
    // Does not create a holder: a control without one simply has its own text read by the caller.
    TWideCaptionHolder* Holder = FindWideCaptionHolder(Control, false);
    if (Holder != nullptr) {
        if (const WideString Text = Control->Text(); Holder->Text != Text)
            Holder->Text = Text;
    }
    return Holder;
}
} // namespace

WideString OrvControl_GetStoredText(TControl* Control, const WideString& Default)
{
    TWideCaptionHolder* Holder = FindWideCaptionHolder(Control, false);
    return Holder != nullptr ? Holder->Text : Default;
}

void OrvControl_SetStoredText(TControl* Control, const WideString& Text)
{
    FindWideCaptionHolder(Control, true)->Text = Text;
    Control->SetText(Text);
}

WideString OrvControl_GetText(TControl* Control)
{
    auto* Win = dynamic_cast<TWinControl*>(Control);
    if (Win != nullptr && Win->HandleAllocated()) {
        const int Length = GetWindowTextLengthW(Win->Handle());
        // One extra unit leaves room for the terminating null. The buffer is then cut to what was
        // really copied: with a reported length of 5 and only 3 units copied, the result has 3; a
        // failed call gives an empty string.
        WideString Buffer(static_cast<std::size_t>(Length) + 1, u'\0');
        const int Copied = GetWindowTextW(Win->Handle(), Buffer.data(), Length + 1);
        Buffer.resize(static_cast<std::size_t>(std::clamp(Copied, 0, Length)));
        return Buffer;
    }
    if (TWideCaptionHolder* Holder = SyncedHolder(Control))
        return Holder->Text;
    return Control->Text();
}

void OrvControl_SetText(TControl* Control, const WideString& Text)
{
    auto* Win = dynamic_cast<TWinControl*>(Control);
    if (Win == nullptr) {
        // A new holder starts empty, but OrvControl_GetText copies the control's text into it
        // before the comparison, so the early return still leaves the holder correct.
        TWideCaptionHolder* Holder = FindWideCaptionHolder(Control, true);
        if (Text == OrvControl_GetText(Control))
            return;
        Holder->Text = Text;
        Control->SetText(Text);
        return;
    }
    if (Win->HandleAllocated()) {
        if (OrvControl_GetText(Control) == Text)
            return;
        // Only the window gets the text here. The holder catches up when the trap saves the text
        // on WM_DESTROY.
        SetWindowTextW(Win->Handle(), Text);
        Control->Perform(CM_TEXTCHANGED);
        return;
    }
    OrvControl_SetStoredText(Control, Text);
}

bool OrvControl_IsCaptionStored(TControl* Control)
{
    return Control->ActionLink() == nullptr || !Control->ActionLink()->IsCaptionLinked();
}

bool OrvControl_IsHintStored(TControl* Control)
{
    return Control->ActionLink() == nullptr || !Control->ActionLink()->IsHintLinked();
}

WideString OrvControl_GetHint(TControl* Control)
{
    TWideCaptionHolder* Holder = FindWideCaptionHolder(Control, false);
    if (Holder == nullptr)
        return Control->Hint();
    // A hint set directly on the control differs from the holder's copy and wins.
    if (Holder->Hint != Control->Hint())
        Holder->Hint = Control->Hint();
    return Holder->Hint;
}

void OrvControl_SetHint(TControl* Control, const WideString& Hint)
{
    FindWideCaptionHolder(Control, true)->Hint = Hint;
    Control->SetHint(Hint);
}

WideString WideGetHint(TControl* Control)
{
    for (TControl* C = Control; C != nullptr; C = C->Parent())
        if (WideString Hint = OrvControl_GetHint(C); !Hint.empty())
            return Hint;
    return {};
}

// Only the first bar splits: "Save|Writes|all" gives "Save" here and "Writes|all" from
// WideGetLongHint. A hint that starts with a bar has an empty short part.
WideString WideGetShortHint(const WideString& Hint)
{
    const auto Bar = Hint.find(u'|');
    return Bar == WideString::npos ? Hint : Hint.substr(0, Bar);
}

WideString WideGetLongHint(const WideString& Hint)
{
    const auto Bar = Hint.find(u'|');
    return Bar == WideString::npos ? Hint : Hint.substr(Bar + 1);
}

// ---- windows and traps ---------------------------------------------------------------------

void CreateUnicodeHandle(TWinControl* Control, const TCreateParams& Params, WideStringView SubClassName)
{
    // The window starts without its text: the trap gives it the stored one.
    TCreateParams Untitled = Params;
    Untitled.Caption.clear();
    // The handle must be set before subclassing, which reads it from the control. The original
    // caption is passed on separately, as the fallback when no holder exists.
    Control->SetWindowHandle(WidgetSet().CreateWindow(Untitled, SubClassName, Control->MakeWindowProcedure()));
    SubClassUnicodeControl(Control, Params.Caption);
}

void SubClassUnicodeControl(TWinControl* Control, const WideString& Caption)
{
    if (!Control->HandleAllocated() || !IsWindowUnicode(Control->Handle()))
        throw EOrvInternalError(u"Internal Error: SubClassUnicodeControl.Control is not Unicode.");
    FindOrCreateWinControlTrap(Control)->SubClassControl(Caption);
}

TWinControlTrap* FindOrCreateWinControlTrap(TWinControl* Control)
{
    for (auto It = GPendingTraps.rbegin(); It != GPendingTraps.rend(); ++It)
        if ((*It)->Control() == Control) {
            TWinControlTrap* Trap = *It;
            // A reverse iterator's base points one element past the one it denotes, so the step
            // forward makes erase hit this trap. Once out of the list, the trap belongs to the new
            // window.
            GPendingTraps.erase(std::next(It).base());
            return Trap;
        }
    return new TWinControlTrap(Control);
}

TWinControlTrap* FindWinControlTrap(TWinControl* Control)
{
    // target gives null unless the default procedure is exactly a TTrapDefProc, so a trap is found
    // only while its procedure is the one installed there.
    const auto* Def = Control->DefWndProc.target<TTrapDefProc>();
    return Def == nullptr ? nullptr : Def->Trap;
}

TWinControlTrap::TWinControlTrap(TWinControl* Control) : TComponent(nullptr), FControl(Control)
{
    Control->FreeNotification(this);
}

TWinControlTrap::~TWinControlTrap()
{
    std::erase(GPendingTraps, this);
}

void TWinControlTrap::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove || AComponent != FControl)
        return;
    FControl = nullptr;
    std::erase(GPendingTraps, this);
    // A running Win32Proc still needs the trap's members after the inner call returns, so deletion
    // is left to it.
    if (FNestingLevel > 0)
        FDestroyWhenIdle = true;
    else
        delete this;
}

// The previous procedures are saved before the trap's own replace them; the other way round, the
// trap would call itself. The text is set last, so it already travels through the hooked window. A
// holder's text takes precedence over Caption, which is how a re-created window gets its old text
// back.
void TWinControlTrap::SubClassControl(const WideString& Caption)
{
    FHandle = FControl->Handle();
    FPrevWin32Proc = WidgetSet().GetWindowProc(FHandle);
    FPrevDefWinProc = FControl->DefWndProc;
    WidgetSet().SetWindowProc(FHandle, TTrapWin32Proc{this});
    FControl->DefWndProc = TTrapDefProc{this};
    SubClassWindowProc();
    OrvControl_SetText(FControl, OrvControl_GetStoredText(FControl, Caption));
}

bool TWinControlTrap::IsInSubclassChain()
{
    if (const auto* Own = FControl->WindowProc.target<TTrapWindowProc>())
        return Own->Trap == this;
    // Someone subclassed the control after the trap: ask the chain.
    FTestForNull = true;
    FFoundNull = false;
    // The zeroed record has message number 0, WM_NULL. If the trap's WindowProc is still somewhere
    // below the outer procedure and the probe is passed down, it sets FFoundNull. The test flag is
    // cleared on an exception too, so later null messages are not taken for probes.
    TMessage Probe{};
    try {
        FControl->WindowProc(Probe);
    } catch (...) {
        FTestForNull = false;
        throw;
    }
    FTestForNull = false;
    return FFoundNull;
}

void TWinControlTrap::SubClassWindowProc()
{
    // Hooking in twice would make FPrevWindowProc lead back to this trap and recurse without end.
    // A reused trap can still be in the chain, because unhooking leaves it there when another
    // procedure lies on top.
    if (IsInSubclassChain())
        return;
    FPrevWindowProc = FControl->WindowProc;
    FControl->WindowProc = TTrapWindowProc{this};
}

void TWinControlTrap::UnSubClassUnicodeControl()
{
    const bool Destroying = (FControl->ComponentState() & csDestroying) != 0;
    // The text has to be read while the window still exists. A control being destroyed needs
    // neither saved text nor a parked trap.
    if (!Destroying)
        OrvControl_SetStoredText(FControl, OrvControl_GetText(FControl));
    // WindowProc is restored only when the trap is outermost. Otherwise restoring it would cut off
    // whoever hooked in later, so the trap stays and passes messages on.
    if (const auto* Own = FControl->WindowProc.target<TTrapWindowProc>(); Own != nullptr && Own->Trap == this)
        FControl->WindowProc = FPrevWindowProc;
    FControl->DefWndProc = FPrevDefWinProc;
    WidgetSet().SetWindowProc(FHandle, FPrevWin32Proc);
    if (!Destroying)
        GPendingTraps.push_back(this);
}

void TWinControlTrap::Win32Proc(TMessage& Message)
{
    ++FNestingLevel;
    // Tells WindowProc that the next message it sees came from the window, not from the control
    // itself.
    FLastWin32Msg = Message.Msg;
    // A copy, because re-creating the window during the call makes SubClassControl assign
    // FPrevWin32Proc again, which would destroy the function while it runs.
    const TWindowProcedure Previous = FPrevWin32Proc;
    try {
        Previous(Message);
    } catch (...) {
        if (--FNestingLevel == 0 && FDestroyWhenIdle)
            delete this;
        throw;
    }
    // Only the outermost call may free the trap; nested calls merely lower the count. The
    // exception path above does the same before rethrowing.
    if (--FNestingLevel == 0 && FDestroyWhenIdle)
        delete this;
}

void TWinControlTrap::WindowProc(TMessage& Message)
{
    if (FTestForNull && Message.Msg == 0)
        FFoundNull = true;
    // Without a window there is nothing to route through, so a trap left in the chain simply
    // forwards.
    if (!FControl->HandleAllocated()) {
        FPrevWindowProc(Message);
        return;
    }
    const bool FromWindow = FLastWin32Msg != 0;
    // The mark serves for one message only. When the control performs WM_GETTEXT itself, the mark
    // is 0 and the message is sent to the window; Win32Proc sets the mark, and on its second
    // arrival the message goes on to FPrevWindowProc instead of looping.
    FLastWin32Msg = 0;
    if (Message.Msg == CM_HINTSHOW)
        ProcessCMHintShowMsg(Message);
    // The control's own text messages go through the window's procedure, so
    // that whoever subclassed the window sees them too.
    if (!FromWindow && IsTextMessage(Message.Msg)) {
        Message.Result = SendMessageW(FHandle, Message.Msg, Message.WParam, Message.LParam);
        return;
    }
    FPrevWindowProc(Message);
}

void TWinControlTrap::DefWin32Proc(TMessage& Message)
{
    const TWindowProcedure Default = FPrevDefWinProc;
    // Unhooking comes before the default handling, while the window can still be asked for its
    // text.
    if (Message.Msg == WM_DESTROY)
        UnSubClassUnicodeControl();
    Default(Message);
}

// ---- messages ----------------------------------------------------------------------------

bool IsTextMessage(Cardinal Msg)
{
    return Msg >= WM_SETTEXT && Msg <= WM_GETTEXTLENGTH;
}

// U+0416 becomes 0x041600FF, while U+00FF stays 0x000000FF, so the high word tells the two apart.
// The high word must be zero on entry, which rules out packing a character twice.
void MakeWMCharMsgSafeForAnsi(TMessage& Message)
{
    if (Message.Msg != WM_CHAR || Message.WParamHi() != 0)
        AssertionFailure(u"MakeWMCharMsgSafeForAnsi");
    const Word Character = Message.WParamLo();
    if (Character >= 256)
        Message.WParam = MakeLong(255, Character);
}

// Unpacks WParam in place and returns the high word, not the character: 0x041600FF leaves 0x0416
// and returns 0x0416, but a plain "A" stays and returns 0. If a handler has replaced the 255, its
// character is kept and the high word dropped.
WideChar RestoreWMCharMsg(TMessage& Message)
{
    if (Message.Msg != WM_CHAR)
        AssertionFailure(u"RestoreWMCharMsg");
    const Word Held = Message.WParamHi();
    Word Character = Message.WParamLo();
    if (Held != 0 && Character == 255)
        Character = Held;
    Message.WParam = Character;
    return static_cast<WideChar>(Held);
}

WideChar GetWideCharFromWMCharMsg(const TMessage& Message)
{
    if (Message.WParamLo() == 255 && Message.WParam > 0xFFFF)
        return static_cast<WideChar>(Message.WParamHi());
    return static_cast<WideChar>(Message.WParamLo());
}

void SetWideCharForWMCharMsg(TMessage& Message, WideChar Character)
{
    // Assigning the whole WParam clears the high word, as the packing step requires.
    Message.WParam = Character;
    MakeWMCharMsgSafeForAnsi(Message);
}

// ---- hints ---------------------------------------------------------------------------------

void ProcessCMHintShowMsg(TMessage& Message)
{
    auto* Info = reinterpret_cast<THintInfo*>(Message.LParam);
    if (Info == nullptr)
        return;
    // Only the exact class THintWindow is replaced. Any other class outside the wide hint family
    // keeps its record untouched.
    const bool Plain = Info->HintWindowClass == &THintWindow::StaticClassInfo();
    if (!Plain && !IsOrvHintWindowClass(Info->HintWindowClass))
        return;
    if (Plain)
        Info->HintWindowClass = &TOrvCustomHintWindow::StaticClassInfo();
    Info->HintData = Info; // the mark the wide hint window knows
    Info->HintStr = WideGetShortHint(WideGetHint(Info->HintControl));
}

bool DataPointsToHintInfoForOrv(void* Data)
{
    if (Data == nullptr)
        return false;
    const auto* Info = static_cast<THintInfo*>(Data);
    return Info->HintData == Data && IsOrvHintWindowClass(Info->HintWindowClass);
}

WideString ExtractOrvHintCaption(const THintInfo& HintInfo)
{
    WideString Result = HintInfo.HintStr;
    if (Result.empty())
        return Result;
    const WideString WideHint = WideGetShortHint(WideGetHint(HintInfo.HintControl));
    // HintStr may have been changed since the record was prepared. It is returned as it stands
    // unless it is the control's hint followed by a shortcut: "Save (Ctrl+S)" for the hint "Save"
    // is rebuilt with the shortcut's wide text.
    if (WideHint == Result)
        return WideHint;
    auto* Action = HintInfo.HintControl == nullptr ? nullptr : dynamic_cast<TCustomAction*>(HintInfo.HintControl->Action());
    if (ShowShortCutsInHints && Action != nullptr && Action->ShortCut() != 0 &&
        Result == WideHint + u" (" + ShortCutToText(Action->ShortCut()) + u")")
        Result = WideHint + u" (" + WideShortCutToText(Action->ShortCut()) + u")";
    return Result;
}

// ---- the hint window -----------------------------------------------------------------------

const TClassInfo& TOrvCustomHintWindow::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCustomHintWindow>(u"TOrvCustomHintWindow", &THintWindow::StaticClassInfo()).Build();
    return Info;
}

void TOrvCustomHintWindow::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle(this, Params, u"");
}

void TOrvCustomHintWindow::ActivateHint(const TRect& Rect, const WideString& AHint)
{
    // While this is set, CMTextChanged does not resize the window, so a text change during
    // activation leaves the given rectangle alone.
    FActivating = true;
    try {
        THintWindow::ActivateHint(Rect, AHint);
    } catch (...) {
        FActivating = false;
        throw;
    }
    FActivating = false;
}

void TOrvCustomHintWindow::ActivateHintData(const TRect& Rect, const WideString& AHint, void* Data)
{
    if (!DataPointsToHintInfoForOrv(Data)) {
        THintWindow::ActivateHintData(Rect, AHint, Data);
        return;
    }
    // Painting is held back until text and position are both settled. The flags are cleared on
    // both exits, and Invalidate follows Done because Paint would still return at once before it.
    FBlockPaint = true;
    FActivating = true;
    const auto Done = [this] {
        FBlockPaint = false;
        FActivating = false;
    };
    try {
        const WideString Caption = ExtractOrvHintCaption(*static_cast<THintInfo*>(Data));
        OrvControl_SetText(this, Caption);
        THintWindow::ActivateHintData(Rect, Caption, Data);
    } catch (...) {
        Done();
        throw;
    }
    Done();
    Invalidate();
}

TRect TOrvCustomHintWindow::CalcHintRect(int MaxWidth, const WideString& AHint, void* Data)
{
    if (!DataPointsToHintInfoForOrv(Data))
        return THintWindow::CalcHintRect(MaxWidth, AHint, Data);
    TMeasureCanvas Measure;
    Measure.Font()->Assign(Font());
    // DT_CALCRECT draws nothing but adjusts R to the wrapped text. The margins are then added:
    // text of 100 by 13 gives 106 by 15. Font and wrapping flags must match those in Paint, or the
    // text would not fit.
    TRect R{0, 0, MaxWidth, 0};
    Measure.DrawText(ExtractOrvHintCaption(*static_cast<THintInfo*>(Data)), R,
                     DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    R.Right += 6;
    R.Bottom += 2;
    return R;
}

void TOrvCustomHintWindow::Paint()
{
    if (FBlockPaint)
        return;
    TRect R = ClientRect();
    // The offset of 2 uses up part of the margin added in CalcHintRect.
    R.Left += 2;
    R.Top += 2;
    Canvas()->Font()->Assign(Font());
    Canvas()->Font()->SetColor(Screen()->HintFont()->Color());
    Canvas()->Brush()->SetStyle(TBrushKind::Clear);
    Canvas()->DrawText(OrvControl_GetText(this), R, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}

void TOrvCustomHintWindow::CMTextChanged(TMessage& Message)
{
    if (FActivating)
        return;
    THintWindow::CMTextChanged(Message);
    // The font comes first because both measurements below depend on it. Text of 80 by 13 gives a
    // window of 86 by 19 at the same position.
    Canvas()->Font()->Assign(Font());
    const WideString Caption = OrvControl_GetText(this);
    SetBounds(Left(), Top(), WideCanvasTextWidth(Canvas(), Caption) + 6, WideCanvasTextHeight(Canvas(), Caption) + 6);
}

const TClassInfo& TOrvHintWindow::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvHintWindow>(u"TOrvHintWindow", &TOrvCustomHintWindow::StaticClassInfo()).Build();
    return Info;
}
