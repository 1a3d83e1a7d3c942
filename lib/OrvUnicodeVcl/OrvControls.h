// Unicode windows: the wide caption, text and hint of every control of the
// suite, the creation of a control's window with its wide text, the per-
// control trap between the window's messages and the control, the wide
// hint window, and the WM_CHAR convention of wide characters.
//
// The class library underneath keeps texts as UTF-16 itself, so the wide
// store (TWideCaptionHolder) follows the class library's text: whatever the
// class library holds is the text, and the holder keeps it for a windowed
// control while its window does not exist.
//
// Invariants:
//  - At most one holder per control, in one list sorted by the control's
//    address; a holder goes with its control.
//  - A trap sits in a control's window procedure, default procedure and
//    WindowProc from SubClassUnicodeControl until the window's WM_DESTROY;
//    a control whose window is destroyed for re-creation parks its trap in
//    the pending list, and its next window takes the same trap.
//  - A trap is freed when its control goes, but never while its window
//    procedure runs (nesting level above 0): then when that call returns.
#pragma once

#include "Forms.h"

class TWinControlTrap;

// ---- wide text and hint of any control -------------------------------------------

WideString OrvControl_GetText(TControl* Control);
void OrvControl_SetText(TControl* Control, const WideString& Text);
// The holder's text when the control has a holder, else Default.
WideString OrvControl_GetStoredText(TControl* Control, const WideString& Default);
// Stores Text in the control's holder (made when needed) and the control.
void OrvControl_SetStoredText(TControl* Control, const WideString& Text);
// False exactly when an action link supplies the caption (hint).
bool OrvControl_IsCaptionStored(TControl* Control);
bool OrvControl_IsHintStored(TControl* Control);
WideString OrvControl_GetHint(TControl* Control);
void OrvControl_SetHint(TControl* Control, const WideString& Hint);
// The first non-empty wide hint of Control and its parents.
WideString WideGetHint(TControl* Control);
// The part before the first "|" (all when none); the part after it (all when none).
WideString WideGetShortHint(const WideString& Hint);
WideString WideGetLongHint(const WideString& Hint);

// The pairing of a wide value with a byte-string copy of it, for values the
// suite still keeps in both forms: the byte copy, when it no longer is the
// ANSI form of the wide value, was changed behind the wide value's back and
// wins.
WideString GetSyncedWideString(WideString& WideValue, const AnsiString& AnsiValue);
void SetSyncedWideString(const WideString& Value, WideString& WideValue, const AnsiString& AnsiValue,
                         const std::function<void(const AnsiString&)>& SetAnsiValue);

// The wide caption and hint of one control.
class TWideCaptionHolder : public TComponent {
public:
    explicit TWideCaptionHolder(TControl* Control);
    ~TWideCaptionHolder() override;
    TControl* Control() const { return FControl; }
    WideString Text;
    WideString Hint;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TControl* FControl;
};

// The holder of Control; nullptr when it has none and CreateIfNotFound is false.
TWideCaptionHolder* FindWideCaptionHolder(TControl* Control, bool CreateIfNotFound);

// ---- windows ---------------------------------------------------------------------------

// Makes Control's window with the native class SubClassName (empty: a window
// that paints itself) and gives it the control's wide text.
void CreateUnicodeHandle(TWinControl* Control, const TCreateParams& Params, WideStringView SubClassName);
// Puts the trap of Control into its window; Caption is the text to use
// when the control has no stored wide text. Raises EOrvInternalError
// "Internal Error: SubClassUnicodeControl.Control is not Unicode." for a
// control without a window.
void SubClassUnicodeControl(TWinControl* Control, const WideString& Caption);

class TWinControlTrap : public TComponent {
public:
    explicit TWinControlTrap(TWinControl* Control);
    ~TWinControlTrap() override;

    TWinControl* Control() const { return FControl; }
    void SubClassControl(const WideString& Caption);
    void SubClassWindowProc();
    void UnSubClassUnicodeControl();
    // The window procedure the widget set calls.
    void Win32Proc(TMessage& Message);
    // The control's default window procedure.
    void DefWin32Proc(TMessage& Message);
    // The control's WindowProc.
    void WindowProc(TMessage& Message);
    bool IsInSubclassChain();
    int NestingLevel() const { return FNestingLevel; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TWinControl* FControl;
    HWND FHandle = nullptr;
    TWindowProcedure FPrevWin32Proc;
    TWindowProcedure FPrevDefWinProc;
    TWindowProcedure FPrevWindowProc;
    Cardinal FLastWin32Msg = 0;
    Integer FNestingLevel = 0;
    bool FDestroyWhenIdle = false;
    bool FTestForNull = false;
    bool FFoundNull = false;
};

// The trap of Control parked for its next window, or a new one.
TWinControlTrap* FindOrCreateWinControlTrap(TWinControl* Control);
// The trap whose procedures sit in Control, nullptr when none.
TWinControlTrap* FindWinControlTrap(TWinControl* Control);

// ---- messages --------------------------------------------------------------------------

// WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH.
bool IsTextMessage(Cardinal Msg);
// The WM_CHAR convention of code that passes characters through byte-
// character handling: a character from U+0100 travels in the high word of
// WParam with 255 in the low word.
void MakeWMCharMsgSafeForAnsi(TMessage& Message);
WideChar RestoreWMCharMsg(TMessage& Message);
WideChar GetWideCharFromWMCharMsg(const TMessage& Message);
void SetWideCharForWMCharMsg(TMessage& Message, WideChar Character);

// Prepares CM_HINTSHOW (LParam: the THintInfo) for the wide hint window.
void ProcessCMHintShowMsg(TMessage& Message);
// True when Data is a hint record prepared by ProcessCMHintShowMsg.
bool DataPointsToHintInfoForOrv(void* Data);
// The wide text to show for a prepared hint record.
WideString ExtractOrvHintCaption(const THintInfo& HintInfo);

// ---- the hint window -------------------------------------------------------------------

class TOrvCustomHintWindow : public THintWindow {
public:
    explicit TOrvCustomHintWindow(TComponent* AOwner) : THintWindow(AOwner) {}
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    void ActivateHint(const TRect& Rect, const WideString& AHint) override;
    void ActivateHintData(const TRect& Rect, const WideString& AHint, void* Data) override;
    TRect CalcHintRect(int MaxWidth, const WideString& AHint, void* Data) override;

protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
    void Paint() override;
    void CMTextChanged(TMessage& Message) override;

private:
    bool FActivating = false;
    bool FBlockPaint = false;
};

class TOrvHintWindow : public TOrvCustomHintWindow {
public:
    using TOrvCustomHintWindow::TOrvCustomHintWindow;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};
