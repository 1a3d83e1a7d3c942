/*
 * Extends the data grid with check boxes for Boolean columns, a tab stop mode per column, and an
 * in-place editor that can hold the focus in a control of its own. A click or the space bar
 * toggles a Boolean cell through ToggleCurrentField(), which asks ToggleableField() whether the
 * value may change. During a mouse click the grid offers the toggle through TakeToggleOnClick(),
 * and whoever takes it keeps the grid from toggling again. Focus requests travel as a registered
 * window message that Dispatch() answers.
 */
#include "OrvDbGridQV.h"

#include "ClassRegistry.h"
#include "DBDataSet.h"
#include "OrvForms.h"
#include "OrvSysUtils.h"
#include "OrvWideFormat.h"
#include "WidgetSet.h"
#include "WinUser.h"

#include <algorithm>

namespace {
// A missing column and a column without a field both count as not Boolean, so callers may use
// Field() unchecked after a true result.
bool IsBooleanColumn(TColumn* Column)
{
    TField* Field = Column == nullptr ? nullptr : Column->Field();
    return Field != nullptr && Field->DataType() == ftBoolean;
}
} // namespace

const TClassInfo& TOrvColumnQV::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TOrvColumnQV>(u"TOrvColumnQV", &TOrvColumn::StaticClassInfo()).Build();
    return Info;
}

void TOrvColumnQV::SetTabStopMode(TOrvColumnTabStopMode Value)
{
    if (FTabStopMode == Value)
        return;
    FTabStopMode = Value;
    Changed(false);
}

Cardinal MySetFocusMessage()
{
    // The system assigns the number by name at run time, so it is fetched once and cannot serve as
    // a case label.
    static const Cardinal Id = RegisterWindowMessageW(u"TOrvDbGridQV.MySetFocus");
    return Id;
}

void RemoveMessageFromQueue(HWND Wnd, Cardinal Msg)
{
    // Removing messages by hand is enabled only for this loop; both the normal and the failing
    // path must switch it off again.
    EnableManualPeekMessageWithRemove();
    try {
        TMsg Removed{};
        while (PeekMessageW(Removed, Wnd, Msg, Msg, PM_REMOVE)) {
        }
    } catch (...) {
        DisableManualPeekMessageWithRemove();
        throw;
    }
    DisableManualPeekMessageWithRemove();
}

void PostMyFocusMessage(HWND Wnd)
{
    // Withdrawing earlier requests first leaves only the newest pending. A null window covers all
    // windows of this thread, so a request meant for another grid goes too.
    RemoveMessageFromQueue(nullptr, MySetFocusMessage());
    PostMessageW(Wnd, MySetFocusMessage(), 0, 0);
}

// ---- TOrvDbGridQV ------------------------------------------------------------------------

const TClassInfo& TOrvDbGridQV::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TOrvDbGridQV>(u"TOrvDbGridQV", &TOrvDBGrid::StaticClassInfo()).Build();
    return Info;
}

TDBGridColumns* TOrvDbGridQV::CreateColumns()
{
    // SetColumnAttributes() reads a TabStopMode from each column, so the columns must be created
    // in this class.
    return new TOrvDBGridColumns(this, TOrvColumnQV::StaticClassInfo());
}

TInplaceEdit* TOrvDbGridQV::CreateEditor()
{
    return new TOrvDBGridInplaceEditQV(this);
}

TRect TOrvDbGridQV::EditorRect()
{
    if (GetEditStyle(Col(), Row()) == esPickList)
        return CellRect(Col(), Row());
    return TOrvDBGrid::EditorRect();
}

bool TOrvDbGridQV::CanEditAcceptKey(WideChar Key)
{
    if (Editor() != nullptr && Editor()->UsesLookupList())
        return true;
    return TOrvDBGrid::CanEditAcceptKey(Key);
}

bool TOrvDbGridQV::CanEditModify()
{
    // With a lookup list this only tests whether changes are allowed; it does not itself put the
    // data set into the edit state.
    if (Editor() != nullptr && Editor()->UsesLookupList())
        return !ReadOnly() && DataLink()->Active() && !DataLink()->ReadOnly();
    return TOrvDBGrid::CanEditModify();
}

bool TOrvDbGridQV::CanEditShow()
{
    // Masking with both options and comparing with goEditing alone requires editing to be on and
    // row selection off. All cases that need no special focus rule go to the base class.
    const TGridOptions Edit = GridOption(goEditing) | GridOption(goRowSelect);
    TCustomForm* Form = GetParentForm(this);
    if (LayoutLock() != 0 || (Options() & Edit) != GridOption(goEditing) || !EditorMode() ||
        !HandleAllocated() || (Options() & GridOption(goAlwaysShowEditor)) != 0 ||
        Form == nullptr)
        return TOrvDBGrid::CanEditShow();
    if (!DataLink()->Active() || SelectedField() == nullptr)
        return false;
    // The editor itself holds the focus only on its way to its active control.
    return IsActiveControl() || (Editor() != nullptr && Editor()->ActiveControlIsFocused());
}

// Hands out the click's toggle at most once: the flag is cleared before the answer is known. The
// answer is true only when the mouse went down inside the cell that is now current, and
// MouseDown() then skips its own toggle.
bool TOrvDbGridQV::TakeToggleOnClick()
{
    if (!FToggleOnClick)
        return false;
    FToggleOnClick = false;
    FClickToggled = CellRect(Col(), Row()).Contains(FMouseDownPoint);
    return FClickToggled;
}

void TOrvDbGridQV::ShowEditorChar(WideChar Ch)
{
    // The editor must be shown first, since only then can its active control receive the
    // character.
    ShowEditor();
    if (Editor() != nullptr && Editor()->ActiveControl() != nullptr && Editor()->Visible())
        PostMessageW(Editor()->ActiveControl()->Handle(), WM_CHAR, Ch, 0);
    else
        TOrvDBGrid::ShowEditorChar(Ch);
}

// The low word of WParam holds the scroll code and the high word the box position, so only the low
// word is replaced.
void TOrvDbGridQV::WMVScroll(TMessage& Message)
{
    // Dragging the scroll box moves through the rows as it goes.
    if (Message.WParamLo() == SB_THUMBTRACK)
        Message.WParam = (Message.WParam & 0xFFFF0000u) | SB_THUMBPOSITION;
    TOrvDBGrid::WMVScroll(Message);
    // Painting at once keeps the rows in step with the drag instead of waiting for the message
    // queue to empty.
    Update();
}

void TOrvDbGridQV::SetColumnAttributes()
{
    // The base class sets its tab stops first, so that always and never override them and tsmAuto
    // keeps them. Grid columns include the indicator, hence the offset: with an offset of 1, data
    // column 0 is grid column 1.
    TOrvDBGrid::SetColumnAttributes();
    for (int I = 0; I < Columns()->Count(); ++I) {
        const TOrvColumnTabStopMode Mode = ColumnQV(I)->TabStopMode();
        switch (Mode) {
        case tsmAlways: SetTabStops(I + IndicatorOffset(), true); break;
        case tsmNever: SetTabStops(I + IndicatorOffset(), false); break;
        case tsmAuto: break;
        default: throw EOrvInternalError(WideFormat(u"Unexpected TabStopMode (%d)", {static_cast<int>(Mode)}));
        }
    }
}

void TOrvDbGridQV::MakeCheckBoxImages()
{
    // A real check box, ticked and empty, painted once into the two
    // pictures: the cells look like the box that edits them.
    auto* Panel = new TOrvPanel(this);
    try {
        Panel->SetBevelOuter(bvNone);
        Panel->SetCaption(WideString());
        Panel->SetColor(Color());
        Panel->SetBounds(-100, -100, 1, 1);
        // The panel needs a parent so that the box can get a window to grab; its place at -100,
        // -100 keeps it out of view.
        Panel->SetParent(this);
        // The panel owns the box, so deleting the panel on either path frees both.
        auto* Box = new TOrvCheckBox(Panel);
        const int Side = CheckBoxSide(Box);
        Panel->SetBounds(-100, -100, Side, Side);
        Box->SetBounds(0, 0, Side, Side);
        Box->SetParent(Panel);
        for (const bool Ticked : {true, false}) {
            Box->SetChecked(Ticked);
            auto Image = std::make_unique<TBitmap>();
            Image->SetHandle(WidgetSet().GrabWindow(Box->Handle()));
            (Ticked ? FTickedImage : FEmptyImage) = std::move(Image);
        }
    } catch (...) {
        delete Panel;
        throw;
    }
    delete Panel;
}

void TOrvDbGridQV::DefaultDrawColumnCell(const TRect& Rect, int DataCol, TColumn* Column, TGridDrawState State)
{
    if (!IsBooleanColumn(Column)) {
        TOrvDBGrid::DefaultDrawColumnCell(Rect, DataCol, Column, State);
        return;
    }
    Canvas()->FillRect(Rect);
    if (!FTickedImage)
        MakeCheckBoxImages();
    // A Null value is drawn as an empty box, as false is.
    const bool Ticked = !Column->Field()->IsNull() && Column->Field()->GetAsBoolean();
    const TBitmap& Image = Ticked ? *FTickedImage : *FEmptyImage;
    // Halving the spare space centres the picture: a 13 pixel box in a 61 pixel cell starts 24
    // pixels in.
    Canvas()->Draw(Rect.Left + (Rect.Width() - Image.Width()) / 2, Rect.Top + (Rect.Height() - Image.Height()) / 2, Image);
}

// Returns the current cell's field only if it is Boolean and neither grid, column, field nor data
// link forbids a change; otherwise null.
TField* TOrvDbGridQV::ToggleableField()
{
    const int Index = SelectedIndex();
    if (Index < 0 || Index >= Columns()->Count() || !IsBooleanColumn(Columns()->Items(Index)))
        return nullptr;
    TColumn* Column = Columns()->Items(Index);
    TField* Field = Column->Field();
    if (ReadOnly() || Column->ReadOnly() || Field->ReadOnly() || !DataLink()->Active() || DataLink()->ReadOnly())
        return nullptr;
    return Field;
}

void TOrvDbGridQV::ToggleCurrentField()
{
    TField* Field = ToggleableField();
    // Edit() can refuse, and assigning the field outside the edit state would then fail.
    if (Field == nullptr || !DataLink()->Edit())
        return;
    // Null and false become true, and true becomes false; toggling never brings Null back.
    Field->SetAsBoolean(Field->IsNull() || !Field->GetAsBoolean());
}

void TOrvDbGridQV::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The point and the flag must be set before the base call, during which TakeToggleOnClick()
    // can be asked for them.
    FMouseDownPoint = Point(X, Y);
    const bool PlainClick = Button == mbLeft && (Shift & (ssShift | ssAlt | ssCtrl | ssRight | ssMiddle | ssDouble)) == 0;
    FToggleOnClick = PlainClick;
    FClickToggled = false;
    try {
        TOrvDBGrid::MouseDown(Button, Shift, X, Y);
    } catch (...) {
        FToggleOnClick = false;
        throw;
    }
    // The offer ends with the base call, so no later event can take this click's toggle.
    FToggleOnClick = false;
    // One click both selects a Boolean cell and toggles it, also while the
    // editor is hidden.
    if (!PlainClick || FClickToggled)
        return;
    // The base call has already moved the selection, so a hit on the current cell covers newly
    // selected cells, while clicks outside it do nothing.
    const TGridCoord Cell = MouseCoord(X, Y);
    if (Cell.X == Col() && Cell.Y == Row() && CellRect(Col(), Row()).Contains(Point(X, Y)))
        ToggleCurrentField();
}

void TOrvDbGridQV::KeyPress(WideChar& Key)
{
    if (Key == u' ' && ToggleableField() != nullptr) {
        ToggleCurrentField();
        // Clearing the key marks the space as used, so it is not also typed into an editor.
        Key = 0;
        return;
    }
    TOrvDBGrid::KeyPress(Key);
}

void TOrvDbGridQV::Dispatch(TMessage& Message)
{
    TOrvDBGrid::Dispatch(Message);
    if (Message.Msg == MySetFocusMessage() && !Focused())
        SetFocus();
    // Focus that reaches the grid goes on to the editor while it may show
    // (focus that comes from outside, through one of the editor's controls,
    // ends there again).
    if (Message.Msg == WM_SETFOCUS && EditorMode())
        UpdateEdit();
}
