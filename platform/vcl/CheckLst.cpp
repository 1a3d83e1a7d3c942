/*
 * Wraps the native list's check boxes: every state and flag accessor checks its index, then sends
 * a message to the window, which holds the values. Only AllowGrayed is kept in the control, and it
 * is copied to each item as a flag. Notifications come back through Dispatch, which turns a
 * changed check box into OnClickCheck.
 */
#include "CheckLst.h"

#include "ClassRegistry.h"
#include "ClassesErrors.h"
#include "WinUser.h"

TCheckListBox::TCheckListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}

const TClassInfo& TCheckListBox::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TCheckListBox>(u"TCheckListBox", &TCustomListBox::StaticClassInfo())
            .Property(u"AllowGrayed", TypeInfoBoolean(), &TCheckListBox::AllowGrayed, &TCheckListBox::SetAllowGrayed)
            .Default(false)
            .Event(u"OnClickCheck", &TCheckListBox::OnClickCheck)
            .Build();
    return Info;
}

void TCheckListBox::CreateParams(TCreateParams& Params)
{
    TCustomListBox::CreateParams(Params);
    Params.Style |= LBS_CHECKBOXES;
}

void TCheckListBox::SetAllowGrayed(bool Value)
{
    // The field serves items added later, through Dispatch; the loop updates those already in the
    // window. Without a handle there are none to update, and asking for one here would create the
    // window early.
    FAllowGrayed = Value;
    if (HandleAllocated())
        for (int I = 0, N = Count(); I < N; ++I)
            SetFlag(I, CLBF_ALLOWGRAYED, Value);
}

void TCheckListBox::CheckIndex(int Index)
{
    if (Index < 0 || Index >= Count())
        RaiseStringListError(SListIndexError, Index);
}

TCheckBoxState TCheckListBox::State(int Index)
{
    CheckIndex(Index);
    return static_cast<TCheckBoxState>(SendMessageW(Handle(), CLB_GETSTATE, static_cast<WPARAM>(Index), 0));
}

void TCheckListBox::SetState(int Index, TCheckBoxState Value)
{
    CheckIndex(Index);
    SendMessageW(Handle(), CLB_SETSTATE, static_cast<WPARAM>(Index), Value);
}

Cardinal TCheckListBox::Flags(int Index)
{
    CheckIndex(Index);
    return static_cast<Cardinal>(SendMessageW(Handle(), CLB_GETFLAGS, static_cast<WPARAM>(Index), 0));
}

// Reads the flags and writes them back with one changed, since the message replaces the whole set.
// Clearing CLBF_DISABLED (0x01) in 0x05 leaves 0x04, so the grayed flag survives.
void TCheckListBox::SetFlag(int Index, Cardinal Flag, bool Value)
{
    const Cardinal Old = Flags(Index);
    SendMessageW(Handle(), CLB_SETFLAGS, static_cast<WPARAM>(Index), Value ? Old | Flag : Old & ~Flag);
}

bool TCheckListBox::ItemEnabled(int Index)
{
    return (Flags(Index) & CLBF_DISABLED) == 0;
}

void TCheckListBox::SetItemEnabled(int Index, bool Value)
{
    SetFlag(Index, CLBF_DISABLED, !Value);
}

bool TCheckListBox::Header(int Index)
{
    return (Flags(Index) & CLBF_HEADER) != 0;
}

void TCheckListBox::SetHeader(int Index, bool Value)
{
    SetFlag(Index, CLBF_HEADER, Value);
}

void TCheckListBox::Dispatch(TMessage& Message)
{
    // A check box change ends here and does not reach the inherited handler.
    if (Message.Msg == CN_COMMAND && Message.WParamHi() == CLBN_CHKCHANGE) {
        ClickCheck();
        return;
    }
    // Items the window adds follow the control's AllowGrayed.
    TCustomListBox::Dispatch(Message);
    // This must follow the inherited call, which fills in Result: the new item's index, or a
    // negative value when adding failed.
    if (FAllowGrayed && (Message.Msg == LB_ADDSTRING || Message.Msg == LB_INSERTSTRING) && Message.Result >= 0)
        SetFlag(static_cast<int>(Message.Result), CLBF_ALLOWGRAYED, true);
}

void TCheckListBox::ClickCheck()
{
    if (OnClickCheck)
        OnClickCheck(this);
}

void RegisterCheckListClasses()
{
    RegisterClasses({&TCheckListBox::StaticClassInfo()});
}
