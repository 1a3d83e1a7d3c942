// The class library's drag and drop inside the program (see Controls.h).
//
// One drag runs at a time. Its source takes every mouse message of the
// program while it runs, from whichever control the toolkit hands it to, as
// a window holding the mouse capture would; positions are compared on the
// screen, and the control under the mouse is found there.
//
// Invariants:
//  - GDrag.Source is the one control whose Dragging() is true, or nullptr.
//  - The drag cursor is shown exactly while a drag is past its threshold.
//  - GDrag.Target, GEndingSource and GPressed are live controls: a control
//    going away leaves the drag.
#include "Controls.h"

#include <cstdlib>

namespace {
struct TDrag {
    TControl* Source = nullptr;
    // OnStartDrag is running: a refusal then ends the drag unannounced.
    bool Starting = false;
    // Past the threshold: a target is asked and the drag cursor shows.
    bool Started = false;
    int Threshold = DefaultDragThreshold;
    TPoint StartPos;
    TPoint Pos;
    TControl* Target = nullptr;
};

TDrag GDrag;
// The source of a drag that ended while its drop and OnEndDrag run.
TControl* GEndingSource = nullptr;
// A control with DragMode dmAutomatic while its press is dispatched.
TControl* GPressed = nullptr;
// Where the message layer last saw the mouse, on the screen: where a drag
// started by hand begins.
TPoint GLastMousePos;

bool IsButtonOrMove(Cardinal Msg)
{
    return Msg >= WM_MOUSEFIRST && Msg <= WM_MOUSELAST;
}
} // namespace

struct TDragManager {
    static bool AskTarget(TDragState State);
    static void MoveTo(TPoint Pos);
    static void Finish(bool Drop);
};

// Asks the target of the drag at its position; false without a target.
bool TDragManager::AskTarget(TDragState State)
{
    TControl* Target = GDrag.Target;
    if (Target == nullptr)
        return false;
    const TPoint P = Target->ScreenToClient(GDrag.Pos);
    bool Accept = false;
    Target->DragOver(GDrag.Source, P.X, P.Y, State, Accept);
    return Accept;
}

void TDragManager::MoveTo(TPoint Pos)
{
    TControl* Source = GDrag.Source;
    GDrag.Pos = Pos;
    TControl* Target = FindDragTarget(Pos, false);
    if (Target != GDrag.Target) {
        AskTarget(dsDragLeave);
        if (GDrag.Source != Source)
            return; // a handler ended the drag
        GDrag.Target = Target;
        AskTarget(dsDragEnter);
    }
    const bool Accepted = GDrag.Source == Source && AskTarget(dsDragMove);
    if (GDrag.Source == Source)
        WidgetSet().SetDragCursor(CursorToSystemCursor(Accepted ? Source->DragCursor() : crNoDrop));
}

void TDragManager::Finish(bool Drop)
{
    const TDrag Drag = GDrag;
    // The target hears that the drag leaves it, and says whether it takes
    // the drop.
    const bool Accepted = Drag.Started && AskTarget(dsDragLeave) && Drop;
    GDrag = TDrag();
    if (Drag.Started)
        WidgetSet().SetDragCursor(std::nullopt);
    if (Drag.Starting)
        return;
    TControl* Target = Accepted ? Drag.Target : nullptr;
    const TPoint P = Target != nullptr ? Target->ScreenToClient(Drag.Pos) : TPoint{};
    GEndingSource = Drag.Source;
    try {
        if (Target != nullptr)
            Target->DragDrop(Drag.Source, P.X, P.Y);
    } catch (...) {
        if (GEndingSource != nullptr)
            GEndingSource->DoEndDrag(Target, P.X, P.Y);
        GEndingSource = nullptr;
        throw;
    }
    TControl* Source = GEndingSource;
    GEndingSource = nullptr;
    if (Source != nullptr)
        Source->DoEndDrag(Target, P.X, P.Y);
}

void TControl::BeginDrag(bool Immediate, int Threshold)
{
    if (GDrag.Source != nullptr)
        return;
    GDrag.Source = this;
    GDrag.Threshold = Threshold < 0 ? DefaultDragThreshold : Threshold;
    GDrag.StartPos = GDrag.Pos = GLastMousePos;
    GDrag.Starting = true;
    try {
        DoStartDrag();
    } catch (...) {
        if (GDrag.Source == this)
            GDrag = TDrag();
        throw;
    }
    if (GDrag.Source != this)
        return; // refused
    GDrag.Starting = false;
    if (Immediate) {
        GDrag.Started = true;
        TDragManager::MoveTo(GDrag.StartPos);
    }
}

bool TControl::Dragging() const
{
    return GDrag.Source == this;
}

void TControl::EndDrag(bool Drop)
{
    if (Dragging())
        TDragManager::Finish(Drop);
}

void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    Accept = static_cast<bool>(OnDragOver);
    if (OnDragOver)
        OnDragOver(this, Source, X, Y, State, Accept);
}

void TControl::DragDrop(TObject* Source, int X, int Y)
{
    if (OnDragDrop)
        OnDragDrop(this, Source, X, Y);
}

void TControl::DoStartDrag()
{
    if (OnStartDrag)
        OnStartDrag(this);
}

void TControl::DoEndDrag(TObject* Target, int X, int Y)
{
    if (OnEndDrag)
        OnEndDrag(this, Target, X, Y);
}

void TControl::DispatchWithAutoDrag(TMessage& Message)
{
    if ((Message.Msg != WM_LBUTTONDOWN && Message.Msg != WM_LBUTTONDBLCLK) || FDragMode != dmAutomatic) {
        Dispatch(Message);
        return;
    }
    GPressed = this;
    Dispatch(Message);
    // The press may have freed the control (a double-click that closes its form).
    if (GPressed != this)
        return;
    GPressed = nullptr;
    BeginDrag(false);
}

bool TControl::DragMessage(TMessage& Message)
{
    const Cardinal Msg = Message.Msg;
    if (IsButtonOrMove(Msg))
        GLastMousePos = ClientToScreen({LParamX(Message.LParam), LParamY(Message.LParam)});
    if (GDrag.Source == nullptr)
        return false;
    if (Msg == WM_KEYDOWN && Message.WParam == VK_ESCAPE && GDrag.Started) {
        TDragManager::Finish(false);
        return true;
    }
    if (!IsButtonOrMove(Msg))
        return false;
    const TPoint Pos = GLastMousePos;
    const bool Release = Msg == WM_LBUTTONUP || Msg == WM_RBUTTONUP;
    // A move with no button held: the press ended where the program did not
    // see it (another program or a modal loop took it).
    const bool Lost = Msg == WM_MOUSEMOVE && (Message.WParam & (MK_LBUTTON | MK_RBUTTON)) == 0;
    if (!GDrag.Started) {
        // Until the threshold the mouse is the control's own: a click stays a click.
        if (Release || Lost) {
            TDragManager::Finish(false);
            return false;
        }
        if (Msg != WM_MOUSEMOVE || (std::abs(Pos.X - GDrag.StartPos.X) < GDrag.Threshold &&
                                    std::abs(Pos.Y - GDrag.StartPos.Y) < GDrag.Threshold))
            return false;
        GDrag.Started = true;
        TDragManager::MoveTo(Pos);
        return true;
    }
    if (Release) {
        TControl* Source = GDrag.Source;
        // The toolkit ends its own tracking of the press; no click follows.
        if (Source == this)
            DefaultHandler(Message);
        Source->FControlState &= ~(csClicked | csLButtonDown);
        // The drop lands where the button went up.
        if (!(Pos == GDrag.Pos))
            TDragManager::MoveTo(Pos);
        if (GDrag.Source == Source)
            TDragManager::Finish(true);
    } else if (Lost) {
        TDragManager::Finish(false);
    } else if (Msg == WM_MOUSEMOVE) {
        TDragManager::MoveTo(Pos);
    }
    return true;
}

void TControl::LeaveDrag()
{
    if (GPressed == this)
        GPressed = nullptr;
    if (GEndingSource == this)
        GEndingSource = nullptr;
    if (GDrag.Target == this)
        GDrag.Target = nullptr;
    if (GDrag.Source == this) {
        const bool Started = GDrag.Started;
        GDrag = TDrag();
        if (Started)
            WidgetSet().SetDragCursor(std::nullopt);
    }
}

TControl* FindDragTarget(TPoint ScreenPos, bool AllowDisabled)
{
    TWinControl* Window = FindControl(WidgetSet().WindowFromPoint(ScreenPos));
    if (Window == nullptr)
        return nullptr;
    TControl* Result = Window;
    if (TControl* Child = Window->ControlAtPos(Window->ScreenToClient(ScreenPos), AllowDisabled))
        Result = Child;
    while (!AllowDisabled && Result != nullptr && !Result->Enabled())
        Result = Result->Parent();
    return Result;
}
