// The check list box: a list box whose items carry a check box, and may be
// disabled or be headers (a caption line that cannot be checked).
//
// The native list holds each item's check state and flags beside its text,
// so, like the items, they live in the window only: whoever must keep them
// across RecreateWnd saves them first (the Unicode layer does).
#pragma once

#include "StdCtrls.h"

// The native list's check boxes: a style of this widget set and the
// messages that read and write an item's state and flags.
inline constexpr DWORD LBS_CHECKBOXES = 0x8000;
inline constexpr Cardinal CLB_GETSTATE = WM_USER + 0x0600; // (Index): a TCheckBoxState, LB_ERR outside
inline constexpr Cardinal CLB_SETSTATE = WM_USER + 0x0601; // (Index, State)
inline constexpr Cardinal CLB_GETFLAGS = WM_USER + 0x0602; // (Index): CLBF_ flags, LB_ERR outside
inline constexpr Cardinal CLB_SETFLAGS = WM_USER + 0x0603; // (Index, Flags)
inline constexpr Cardinal CLBF_DISABLED = 0x01;
inline constexpr Cardinal CLBF_HEADER = 0x02;
inline constexpr Cardinal CLBF_ALLOWGRAYED = 0x04;
// The user changed a check box (CN_COMMAND, high word of WParam).
inline constexpr Word CLBN_CHKCHANGE = 0x0040;

class TCheckListBox : public TCustomListBox {
public:
    explicit TCheckListBox(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Raise "List index out of bounds (%d)" for an index the window does not know.
    TCheckBoxState State(int Index);
    void SetState(int Index, TCheckBoxState Value);
    bool Checked(int Index) { return State(Index) == cbChecked; }
    void SetChecked(int Index, bool Value) { SetState(Index, Value ? cbChecked : cbUnchecked); }
    bool ItemEnabled(int Index);
    void SetItemEnabled(int Index, bool Value);
    // A header is drawn in the header colours and has no check box.
    bool Header(int Index);
    void SetHeader(int Index, bool Value);
    // Whether the user's clicks pass through the grayed state.
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Value);

    // The user changed a check box.
    TNotifyEvent OnClickCheck;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;
    virtual void ClickCheck();

private:
    Cardinal Flags(int Index);
    void SetFlag(int Index, Cardinal Flag, bool Value);
    void CheckIndex(int Index);

    bool FAllowGrayed = false;
};

void RegisterCheckListClasses();
