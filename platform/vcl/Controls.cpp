/*
 * Implements the tree of controls: where they lie, how they paint and how messages reach them. A
 * window's messages enter at MainWndProc and pass through the replaceable WindowProc to WndProc,
 * which offers them to drag handling before they are dispatched; Perform enters the same path at
 * WindowProc. Windowless controls depend on their parent's window, which hands them mouse messages
 * and paints them. Changed bounds make the parent align its children, and flags in FControlState
 * keep the nested calls from starting that again. All controls share the control under the mouse
 * and the map from windows to controls.
 */
#include "Controls.h"

#include "ActnList.h"
#include "Menus.h"
#include "Reader.h"
#include "UserInputHook.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

// These three hooks may stay empty, as the code here tests each before calling it.
std::function<void(TObject* Sender)> ApplicationHandleException;
std::function<void()> ApplicationUserInput;
std::function<bool(Word Key, TShiftState Shift)> ApplicationIsShortCut;

namespace {
// Not owned. The destructor of TControl clears it when that control goes.
TControl* GMouseControl = nullptr;
// Every window of a control, with its control.
std::unordered_map<HWND, TWinControl*> GWindowControls;

const TTypeInfo& TypeInfoAlignEnum()
{
    static const TTypeInfo Info =
        EnumTypeInfo(u"TAlign", {u"alNone", u"alTop", u"alBottom", u"alLeft", u"alRight", u"alClient"});
    return Info;
}

TShiftState MouseShift(WPARAM Keys)
{
    TShiftState S = 0;
    if (Keys & MK_SHIFT)
        S |= ssShift;
    if (Keys & MK_CONTROL)
        S |= ssCtrl;
    if (Keys & MK_LBUTTON)
        S |= ssLeft;
    if (Keys & MK_RBUTTON)
        S |= ssRight;
    if (Keys & MK_MBUTTON)
        S |= ssMiddle;
    // The key flags of a mouse message do not include Alt, so that comes from the widget set.
    // MK_SHIFT with MK_LBUTTON gives ssShift | ssLeft, and ssAlt is added while Alt is down.
    return S | (WidgetSet().GetShiftState() & ssAlt);
}
} // namespace

const TTypeInfo& TypeInfoAlign()
{
    return TypeInfoAlignEnum();
}

const TTypeInfo& TypeInfoAnchors()
{
    static const TTypeInfo Kind = EnumTypeInfo(u"TAnchorKind", {u"akLeft", u"akTop", u"akRight", u"akBottom"});
    static const TTypeInfo Info = SetTypeInfo(u"TAnchors", Kind);
    return Info;
}

const TTypeInfo& TypeInfoDragMode()
{
    static const TTypeInfo Info = EnumTypeInfo(u"TDragMode", {u"dmManual", u"dmAutomatic"});
    return Info;
}

// Gives null for a window that belongs to no control here.
TWinControl* FindControl(HWND Window)
{
    const auto It = GWindowControls.find(Window);
    return It == GWindowControls.end() ? nullptr : It->second;
}

const TTypeInfo& TypeInfoCursor()
{
    static const TTypeInfo Info = IntegerTypeInfo(
        u"TCursor", {{u"crDefault", crDefault}, {u"crArrow", crArrow}, {u"crCross", crCross}, {u"crIBeam", crIBeam},
                     {u"crSizeNS", crSizeNS}, {u"crSizeWE", crSizeWE}, {u"crHourGlass", crHourGlass},
                     {u"crNo", crNo}, {u"crHandPoint", crHandPoint}, {u"crSizeAll", crSizeAll},
                     {u"crDrag", crDrag}, {u"crNoDrop", crNoDrop}});
    return Info;
}

TSystemCursor CursorToSystemCursor(TCursor Cursor)
{
    switch (Cursor) {
    case crArrow: return TSystemCursor::Arrow;
    case crCross: return TSystemCursor::Cross;
    case crIBeam: return TSystemCursor::IBeam;
    case crSizeNS: return TSystemCursor::SizeNS;
    case crSizeWE: return TSystemCursor::SizeWE;
    case crSizeAll: return TSystemCursor::SizeAll;
    case crHourGlass: return TSystemCursor::Wait;
    case crNo: return TSystemCursor::No;
    case crHandPoint: return TSystemCursor::HandPoint;
    case crDrag: return TSystemCursor::Drag;
    case crNoDrop: return TSystemCursor::NoDrop;
    // crDefault ends up here, as does any number without a case above.
    default: return TSystemCursor::Default;
    }
}

TControl* MouseControl()
{
    return GMouseControl;
}

void SetMouseControl(TControl* Control)
{
    // Each mouse move over a control comes through here, so this test limits the enter and leave
    // messages to real changes.
    if (Control == GMouseControl)
        return;
    TControl* Old = GMouseControl;
    // Set before either message goes out, so a handler of CM_MOUSELEAVE already sees the new
    // control in MouseControl().
    GMouseControl = Control;
    if (Old != nullptr)
        Old->Perform(CM_MOUSELEAVE);
    if (Control != nullptr)
        Control->Perform(CM_MOUSEENTER);
}

// ---- TControl ------------------------------------------------------------------------

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(new TFont)
{
    // WndProc is called virtually, so overrides in derived classes are reached as long as nobody
    // replaces WindowProc.
    WindowProc = [this](TMessage& Message) { WndProc(Message); };
    FFont->OnChange = [this](TObject*) { FontChanged(); };
}

TControl::~TControl()
{
    if (GMouseControl == this)
        GMouseControl = nullptr;
    LeaveDrag();
    if (FHostDockSite != nullptr) {
        TWinControl* Host = FHostDockSite;
        // Cleared before the host hears of it, so that nothing it does in response finds this
        // control still docked.
        FHostDockSite = nullptr;
        std::erase(Host->FDockClients, this);
        Host->DoRemoveDockClient(this);
    }
    // Tested only now, because DoRemoveDockClient may already have taken the control out of its
    // parent. The derived parts are gone at this point, so RemoveControl no longer sees a
    // TWinControl; that class has destroyed its window earlier.
    if (FParent != nullptr)
        FParent->RemoveControl(this);
    delete FActionLink;
    FActionLink = nullptr;
    delete FFont;
}

// Describes the published properties and events by name, on top of those of TComponent. Built on
// the first call and then reused. Font has no setter, so through this table the existing font
// object can be edited but not replaced.
const TClassInfo& TControl::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TControl>(u"TControl", &TComponent::StaticClassInfo())
        .Property(u"Left", TypeInfoInteger(), &TControl::Left, &TControl::SetLeft)
        .Property(u"Top", TypeInfoInteger(), &TControl::Top, &TControl::SetTop)
        .Property(u"Width", TypeInfoInteger(), &TControl::Width, &TControl::SetWidth)
        .Property(u"Height", TypeInfoInteger(), &TControl::Height, &TControl::SetHeight)
        .Property(u"Align", TypeInfoAlignEnum(), &TControl::Align, &TControl::SetAlign).Default(alNone)
        .Property(u"Anchors", TypeInfoAnchors(), &TControl::Anchors, &TControl::SetAnchors).Default(DefaultAnchors)
        .Property(u"Action", ClassTypeInfo<TBasicAction>(), &TControl::Action, &TControl::SetAction)
        .Property(u"Caption", TypeInfoWideString(), &TControl::Caption, &TControl::SetCaption)
        .Property(u"Color", TypeInfoColor(), &TControl::Color, &TControl::SetColor).Default(clWindow)
        .Property(u"Cursor", TypeInfoCursor(), &TControl::Cursor, &TControl::SetCursor).Default(crDefault)
        .Property(u"DragCursor", TypeInfoCursor(), &TControl::DragCursor, &TControl::SetDragCursor).Default(crDrag)
        .Property(u"DragMode", TypeInfoDragMode(), &TControl::DragMode, &TControl::SetDragMode).Default(dmManual)
        .Property(u"Enabled", TypeInfoBoolean(), &TControl::Enabled, &TControl::SetEnabled).Default(true)
        .Property(u"Font", ClassTypeInfo<TFont>(), &TControl::Font, nullptr)
        .Property(u"Hint", TypeInfoWideString(), &TControl::Hint, &TControl::SetHint)
        .Property(u"ParentFont", TypeInfoBoolean(), &TControl::ParentFont, &TControl::SetParentFont).Default(true)
        .Property(u"ParentShowHint", TypeInfoBoolean(), &TControl::ParentShowHint, &TControl::SetParentShowHint)
        .Default(true)
        .Property(u"ShowHint", TypeInfoBoolean(), &TControl::ShowHint, &TControl::SetShowHint).Default(false)
        .Property(u"Visible", TypeInfoBoolean(), &TControl::Visible, &TControl::SetVisible).Default(true)
        .Event(u"OnClick", &TControl::OnClick)
        .Event(u"OnResize", &TControl::OnResize)
        .Event(u"OnMouseDown", &TControl::OnMouseDown)
        .Event(u"OnMouseUp", &TControl::OnMouseUp)
        .Event(u"OnMouseMove", &TControl::OnMouseMove)
        .Event(u"OnStartDrag", &TControl::OnStartDrag)
        .Event(u"OnDragOver", &TControl::OnDragOver)
        .Event(u"OnDragDrop", &TControl::OnDragDrop)
        .Event(u"OnEndDrag", &TControl::OnEndDrag)
        .Build();
    return Info;
}

// Calls the handlers directly, without a window or a queue, and returns what they leave in Result,
// or 0 if none sets it.
LRESULT TControl::Perform(Cardinal Msg, WPARAM WParam, LPARAM LParam)
{
    TMessage Message{Msg, WParam, LParam, 0};
    WindowProc(Message);
    return Message.Result;
}

void TControl::WndProc(TMessage& Message)
{
    // Drag handling comes first and may use up the message.
    if (DragMessage(Message))
        return;
    DispatchWithAutoDrag(Message);
}

void TControl::Dispatch(TMessage& Message)
{
    // WParam holds key flags in mouse messages; in others it means something else, so Shift stays
    // 0 there.
    const TShiftState Shift = Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST ? MouseShift(Message.WParam) : 0;
    switch (Message.Msg) {
    case WM_LBUTTONDOWN: DoMouseDown(Message, mbLeft, Shift); return;
    case WM_LBUTTONDBLCLK: DoMouseDown(Message, mbLeft, Shift | ssDouble); return;
    case WM_RBUTTONDOWN: DoMouseDown(Message, mbRight, Shift); return;
    case WM_MBUTTONDOWN: DoMouseDown(Message, mbMiddle, Shift); return;
    case WM_LBUTTONUP: DoMouseUp(Message, mbLeft); return;
    case WM_RBUTTONUP: DoMouseUp(Message, mbRight); return;
    case WM_MBUTTONUP: DoMouseUp(Message, mbMiddle); return;
    case WM_MOUSEMOVE:
        DefaultHandler(Message);
        // Done before MouseMove, so the enter and leave messages precede OnMouseMove.
        SetMouseControl(this);
        MouseMove(Shift, LParamX(Message.LParam), LParamY(Message.LParam));
        return;
    case CM_TEXTCHANGED:
        CMTextChanged(Message);
        // The dock site is told after the control's own handler has run.
        if (FHostDockSite != nullptr)
            FHostDockSite->DockClientChanged(this, CM_TEXTCHANGED);
        return;
    case CM_HINTSHOW: CMHintShow(Message); return;
    case CM_ENABLEDCHANGED: CMEnabledChanged(Message); return;
    case CM_VISIBLECHANGED:
        CMVisibleChanged(Message);
        if (FHostDockSite != nullptr)
            FHostDockSite->DockClientChanged(this, CM_VISIBLECHANGED);
        return;
    case CM_FONTCHANGED: CMFontChanged(Message); return;
    case CM_MOUSEENTER: CMMouseEnter(Message); return;
    case CM_MOUSELEAVE: CMMouseLeave(Message); return;
    default: DefaultHandler(Message);
    }
}

// Keeps the text for a control without a window: FText answers the same messages that a window
// would.
void TControl::DefaultHandler(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_GETTEXT: {
        // WParam is the size of the buffer with its terminator. At 0 the subtraction below would
        // wrap round to a huge count.
        if (Message.WParam == 0 || Message.LParam == 0) {
            Message.Result = 0;
            return;
        }
        auto* Buffer = reinterpret_cast<WideChar*>(Message.LParam);
        // With a text of 5 characters and a buffer of 4, 3 are copied, the terminator goes to
        // index 3 and the result is 3.
        const std::size_t Count = std::min<std::size_t>(FText.size(), Message.WParam - 1);
        std::copy_n(FText.data(), Count, Buffer);
        Buffer[Count] = 0;
        Message.Result = static_cast<LRESULT>(Count);
        return;
    }
    case WM_GETTEXTLENGTH: Message.Result = static_cast<LRESULT>(FText.size()); return;
    case WM_SETTEXT:
        // A null pointer clears the text.
        FText = Message.LParam == 0 ? WideString() : WideString(reinterpret_cast<const WideChar*>(Message.LParam));
        Message.Result = 1;
        return;
    default: return;
    }
}

void TControl::DoMouseDown(TMessage& Message, TMouseButton Button, TShiftState Shift)
{
    DefaultHandler(Message);
    // Remembers that the press began here; DoMouseUp makes a click only of such a press.
    if (Button == mbLeft && (FControlStyle & csClickEvents) != 0)
        FControlState |= csClicked;
    if (Button == mbLeft)
        FControlState |= csLButtonDown;
    MouseDown(Button, Shift, LParamX(Message.LParam), LParamY(Message.LParam));
}

void TControl::DoMouseUp(TMessage& Message, TMouseButton Button)
{
    DefaultHandler(Message);
    const int X = LParamX(Message.LParam);
    const int Y = LParamY(Message.LParam);
    if (Button == mbLeft && (FControlState & csClicked) != 0) {
        // Cleared before Click, so that an exception or nested messages from the handler find no
        // press pending.
        FControlState &= ~(csClicked | csLButtonDown);
        // Releasing the button outside the control cancels the click, though MouseUp still
        // follows.
        if (ClientRect().Contains({X, Y}))
            Click();
    }
    if (Button == mbLeft)
        FControlState &= ~csLButtonDown;
    MouseUp(Button, MouseShift(Message.WParam), X, Y);
    if (Button == mbRight && FPopupMenu != nullptr && FPopupMenu->AutoPopup()) {
        // X and Y are relative to this control, while the menu is placed on the screen.
        const TPoint Screen = ClientToScreen({X, Y});
        FPopupMenu->SetPopupComponent(this);
        FPopupMenu->Popup(Screen.X, Screen.Y);
    }
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y)
{
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
}

void TControl::Click()
{
    // A handler in OnClick takes the place of the linked action, which runs only when there is
    // none.
    if (OnClick)
        OnClick(this);
    else if (FActionLink != nullptr)
        FActionLink->Execute(this);
}

void TControl::AssignTo(TPersistent* Dest)
{
    // Assigning a control to an action fills the action from the control, the reverse of
    // ActionChange. Other targets are left to the base class.
    auto* Action = dynamic_cast<TCustomAction*>(Dest);
    if (Action == nullptr)
        return TComponent::AssignTo(Dest);
    Action->SetEnabled(FEnabled);
    Action->SetHint(FHint);
    Action->SetCaption(Caption());
    Action->SetVisible(FVisible);
    Action->OnExecute = OnClick;
}

bool TControl::ExecuteAction(TBasicAction*)
{
    return false;
}

WideString GetControlHint(TControl* Control)
{
    // The nearest hint wins, so a panel's hint serves the children that have none. The result is
    // empty if nobody up the chain has one.
    for (TControl* C = Control; C != nullptr; C = C->Parent())
        if (!C->Hint().empty())
            return C->Hint();
    return {};
}

WideString GetShortHint(const WideString& Hint)
{
    // A hint may hold two texts parted by a bar: "Save|Saves the file" gives "Save" here and
    // "Saves the file" in GetLongHint. Without a bar the whole text serves as both.
    const auto Bar = Hint.find(u'|');
    return Bar == WideString::npos ? Hint : Hint.substr(0, Bar);
}

WideString GetLongHint(const WideString& Hint)
{
    const auto Bar = Hint.find(u'|');
    return Bar == WideString::npos ? Hint : Hint.substr(Bar + 1);
}

void TControl::SetParent(TWinControl* AParent)
{
    if (AParent == FParent)
        return;
    if (AParent == this)
        throw EInvalidOperation(u"A control cannot have itself as its parent");
    // Leaving the old parent destroys the window of a windowed control. InsertControl makes a new
    // one if the new parent has a window.
    if (FParent != nullptr)
        FParent->RemoveControl(this);
    if (AParent != nullptr)
        AParent->InsertControl(this);
}

void TControl::ManualDock(TWinControl* NewDockSite)
{
    if (NewDockSite == FHostDockSite)
        return;
    if (FHostDockSite != nullptr) {
        TWinControl* Host = FHostDockSite;
        // As in the destructor, the link is cut before the old site is told.
        FHostDockSite = nullptr;
        std::erase(Host->FDockClients, this);
        Host->DoRemoveDockClient(this);
    }
    if (NewDockSite == nullptr) {
        // Floating: a visible form shows again as a window of its own.
        SetAlign(alNone);
        SetParent(nullptr);
        if (Visible())
            Perform(CM_VISIBLECHANGED, 1);
        return;
    }
    // A window of its own becomes a child window: made anew in the site.
    if (auto* Win = dynamic_cast<TWinControl*>(this); Win != nullptr && FParent == nullptr)
        Win->DestroyHandle();
    // The control counts as docked only after DockDrop returns. If that throws, neither side has
    // recorded the link.
    NewDockSite->DockDrop(this);
    FHostDockSite = NewDockSite;
    NewDockSite->FDockClients.push_back(this);
}

TComponent* TControl::GetParentComponent() const
{
    return FParent;
}

void TControl::SetParentComponent(TComponent* Value)
{
    // Anything but a windowed control is ignored, null included, so this cannot take a control out
    // of its parent.
    if (auto* Parent = dynamic_cast<TWinControl*>(Value))
        SetParent(Parent);
}

void TControl::ReadState(TReader* Reader)
{
    // The reader's parent may be this very control, which SetParent would refuse with an
    // exception.
    if (auto* Parent = dynamic_cast<TWinControl*>(Reader->Parent()); Parent != nullptr && Parent != this)
        SetParent(Parent);
    TComponent::ReadState(Reader);
}

void TControl::Loaded()
{
    TComponent::Loaded();
    // The second argument lets the action fill in only what is still at its default, so loaded
    // values win over the action's.
    if (FActionLink != nullptr && FActionLink->Action() != nullptr)
        ActionChange(FActionLink->Action(), true);
    // Taken again now that loading is over, so that anchors measure from the loaded bounds.
    RememberAnchorOrigin();
}

void TControl::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    // SetPopupMenu asked the menu for this notice. Without it DoMouseUp would go on using a freed
    // menu.
    if (AComponent == FPopupMenu)
        FPopupMenu = nullptr;
    if (FActionLink != nullptr && AComponent == FActionLink->Action())
        SetAction(nullptr);
}

// Stores the numbers and does nothing else. UpdateBounds and WMMove use it to take over what the
// window already has, without sending it back to the window.
void TControl::UpdateBoundsFields(int ALeft, int ATop, int AWidth, int AHeight)
{
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
}

// Records the bounds together with the parent's client size. ApplyAnchors computes from this pair
// and not from the last position, so a parent resized back to its old size puts the child back
// where it was.
void TControl::RememberAnchorOrigin()
{
    if (FParent == nullptr)
        return;
    const TRect Client = FParent->ClientRect();
    FAnchorOrigin = {BoundsRect(), {Client.Width(), Client.Height()}, true};
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight)
        return;
    const bool Resized = AWidth != FWidth || AHeight != FHeight;
    UpdateBoundsFields(ALeft, ATop, AWidth, AHeight);
    // While the parent is aligning, the new bounds are its own result. Recording them would shift
    // the origin that the anchors measure from.
    if (FParent != nullptr && (FParent->FControlState & csAligning) == 0)
        RememberAnchorOrigin();
    Invalidate();
    // Siblings may have to make room; a hidden control takes none. If the parent is already
    // aligning, AlignChildren returns at once, so this does not recurse.
    if (FParent != nullptr && FVisible && (FAlign != alNone || FParent->FAlignLevel == 0))
        FParent->Realign();
    // Comes last, after the parent has had its chance to align.
    if (Resized)
        Resize();
}

TRect TControl::ClientRect() const
{
    return {0, 0, FWidth, FHeight};
}

TPoint TControl::ClientToScreen(TPoint P) const
{
    // A window knows where it is on the screen (its form's place and frame,
    // a scrolled surface's offset); a control without one is where its
    // parent puts it.
    if (const auto* Window = dynamic_cast<const TWinControl*>(this); Window != nullptr && Window->FHandle != nullptr)
        return WidgetSet().ClientToScreen(Window->FHandle, P);
    // With neither a window nor a parent there is nothing to add, and the point comes back
    // unchanged.
    if (FParent == nullptr)
        return P;
    // For a control at (10, 5) in its parent, point (1, 2) becomes (11, 7) there, and the parent
    // carries on from that.
    return FParent->ClientToScreen({P.X + FLeft, P.Y + FTop});
}

TPoint TControl::ScreenToClient(TPoint P) const
{
    // Finds where the control's corner lies and subtracts it: with the corner at (300, 200),
    // screen point (310, 225) gives (10, 25).
    const TPoint Origin = ClientToScreen({0, 0});
    return {P.X - Origin.X, P.Y - Origin.Y};
}

void TControl::Resize()
{
    if (OnResize)
        OnResize(this);
}

void TControl::SetAlign(TAlign Value)
{
    if (Value == FAlign)
        return;
    FAlign = Value;
    if (FParent != nullptr)
        FParent->Realign();
}

void TControl::SetAnchors(TAnchors Value)
{
    FAnchors = Value;
    // New anchors count from the present bounds; with the old origin the control could jump at the
    // next alignment.
    RememberAnchorOrigin();
}

void TControl::SetVisible(bool Value)
{
    if (Value == FVisible)
        return;
    FVisible = Value;
    // The control's window is shown or hidden first, then the siblings share out the room anew.
    Perform(CM_VISIBLECHANGED, Value ? 1 : 0);
    if (FParent != nullptr)
        FParent->Realign();
}

bool TControl::Showing() const
{
    // A control without a window is seen only through its parent, so without a parent it does not
    // show.
    return FVisible && FParent != nullptr && FParent->Showing();
}

void TControl::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    Perform(CM_ENABLEDCHANGED);
}

void TControl::SetText(const WideString& Value)
{
    if (GetText() == Value)
        return;
    // Sent as a message because the text of a windowed control lives in its window while it has
    // one. The pointer is needed only during the call.
    Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Value.c_str()));
    Perform(CM_TEXTCHANGED);
}

WideString TControl::GetText() const
{
    // Perform is not const, hence the cast.
    auto* Self = const_cast<TControl*>(this);
    const auto Length = static_cast<std::size_t>(Self->Perform(WM_GETTEXTLENGTH));
    // One place more than the length, for the terminator that WM_GETTEXT writes. The resize below
    // cuts it off again.
    WideString Buffer(Length + 1, u'\0');
    const auto Copied = static_cast<std::size_t>(
        Self->Perform(WM_GETTEXT, Buffer.size(), reinterpret_cast<LPARAM>(Buffer.data())));
    Buffer.resize(std::min(Copied, Length));
    return Buffer;
}

int TControl::GetTextLen() const
{
    return static_cast<int>(const_cast<TControl*>(this)->Perform(WM_GETTEXTLENGTH));
}

void TControl::SetParentFont(bool Value)
{
    FParentFont = Value;
    if (Value && FParent != nullptr)
        FFont->Assign(FParent->Font());
}

void TControl::FontChanged()
{
    // A font that changes on its own no longer follows the parent's. InsertControl and the
    // parent's FontChanged therefore set the flag again after they pass a font down.
    FParentFont = false;
    Perform(CM_FONTCHANGED);
}

void TControl::SetColor(TColor Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    Invalidate();
}

void TControl::SetCursor(TCursor Value)
{
    FCursor = Value;
    // Before there is a window the cursor is just stored, and CreateHandle applies it later.
    if (auto* Win = dynamic_cast<TWinControl*>(this); Win != nullptr && Win->HandleAllocated())
        WidgetSet().SetWindowCursor(Win->Handle(), CursorToSystemCursor(Value));
}

void TControl::Invalidate()
{
    // Without a window of its own the control has its whole parent repainted, which covers the
    // place it left as well as the one it moved to.
    if (FParent != nullptr && FParent->HandleAllocated())
        FParent->Invalidate();
}

void TControl::Repaint()
{
    Invalidate();
    Update();
}

void TControl::Update()
{
    if (FParent != nullptr)
        FParent->Update();
}

void TControl::BringToFront()
{
    if (FParent == nullptr)
        return;
    // The end of the list is the front: PaintControls draws it last and ControlAtPos finds it
    // first. The control also comes last among siblings of the same alignment from now on.
    auto& List = FParent->FControls;
    std::erase(List, this);
    List.push_back(this);
    if (auto* Win = dynamic_cast<TWinControl*>(this); Win != nullptr && Win->HandleAllocated())
        WidgetSet().BringToFront(Win->Handle());
    Invalidate();
}

void TControl::SetShowHint(bool Value)
{
    FShowHint = Value;
    // An own setting ends following the parent's.
    FParentShowHint = false;
}

void TControl::SetParentShowHint(bool Value)
{
    FParentShowHint = Value;
    if (Value && FParent != nullptr)
        FShowHint = FParent->ShowHint();
}

TBasicAction* TControl::Action() const
{
    return FActionLink == nullptr ? nullptr : FActionLink->Action();
}

const TActionLinkClass& TControl::GetActionLinkClass() const
{
    return TControlActionLink::LinkClass();
}

void TControl::SetAction(TBasicAction* Value)
{
    // Drops the link only; caption, hint and the rest stay as the action left them.
    if (Value == nullptr) {
        delete FActionLink;
        FActionLink = nullptr;
        return;
    }
    // The class comes from a virtual method, so a windowed control gets its own kind of link. That
    // class must derive from TControlActionLink for the cast to hold.
    if (FActionLink == nullptr)
        FActionLink = static_cast<TControlActionLink*>(GetActionLinkClass().Create(this));
    FActionLink->SetAction(Value);
    // During loading the action fills in only defaults, so as not to overwrite values already
    // read.
    ActionChange(Value, (ComponentState() & csLoading) != 0);
    // Lets Notification drop the link when the action is freed.
    Value->FreeNotification(this);
}


// Copies caption, enabled, hint and visible from the action. With CheckDefaults a value is taken
// only where the control still has its default: a caption that is empty or equals the name, an
// empty hint, Enabled and Visible true. A control loaded with Enabled false thus stays disabled
// although its action is enabled.
void TControl::ActionChange(TObject* Sender, bool CheckDefaults)
{
    auto* Action = dynamic_cast<TCustomAction*>(Sender);
    if (Action == nullptr)
        return;
    if (!CheckDefaults || Caption().empty() || Caption() == Name())
        SetCaption(Action->Caption());
    if (!CheckDefaults || FEnabled)
        SetEnabled(Action->Enabled());
    if (!CheckDefaults || FHint.empty())
        SetHint(Action->Hint());
    if (!CheckDefaults || FVisible)
        SetVisible(Action->Visible());
}

void TControl::SetPopupMenu(TPopupMenu* Value)
{
    // The menu is not owned. It is asked to report its end, whereupon Notification clears this
    // pointer.
    FPopupMenu = Value;
    if (Value != nullptr)
        Value->FreeNotification(this);
}

void TControl::CMTextChanged(TMessage&)
{
    Invalidate();
}

void TControl::CMHintShow(TMessage& Message)
{
    auto* Info = reinterpret_cast<THintInfo*>(Message.LParam);
    // Result 1 reports that the action link turned the hint down. Without a link Result stays as
    // it came.
    if (FActionLink != nullptr && Info != nullptr && !FActionLink->DoShowHint(Info->HintStr))
        Message.Result = 1;
}

void TControl::CMEnabledChanged(TMessage&)
{
    Invalidate();
}

void TControl::CMVisibleChanged(TMessage&)
{
    Invalidate();
}

void TControl::CMFontChanged(TMessage&)
{
    Invalidate();
}

void TControl::CMMouseEnter(TMessage&) {}

void TControl::CMMouseLeave(TMessage&) {}

TControlCanvas::~TControlCanvas()
{
    // Frees only the measuring DC made in CreateHandle. A DC set for painting belongs to whoever
    // set it.
    if (FMeasureDC != nullptr)
        WidgetSet().DeleteDC(FMeasureDC);
}

void TControlCanvas::CreateHandle()
{
    // Made on first use and kept until the destructor, so later calls reuse it.
    if (FMeasureDC == nullptr)
        FMeasureDC = WidgetSet().CreateMeasureDC();
    SetHandle(FMeasureDC);
}

// ---- TWinControl -------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner)
{
    // FHandle is read at each call, so the same function serves the next window after RecreateWnd.
    DefWndProc = [this](TMessage& Message) { WidgetSet().DefWindowProc(FHandle, Message); };
}

TWinControl::~TWinControl()
{
    Destroying();
    // Does nothing if BeforeDestruction has already destroyed the window.
    DestroyHandle();
    // Children are freed by their parent, whoever owns them. RemoveControl shortens the list and
    // clears the child's parent first, so the child's destructor does not call back here.
    while (!FControls.empty()) {
        TControl* Child = FControls.back();
        RemoveControl(Child);
        delete Child;
    }
}

void TWinControl::BeforeDestruction()
{
    Destroying();
    // The window goes while the object is still whole, so messages sent meanwhile, such as those
    // that save the text, reach the overrides of derived classes. From a destructor they no longer
    // would.
    DestroyHandle();
    TControl::BeforeDestruction();
}

const TClassInfo& TWinControl::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TWinControl>(u"TWinControl", &TControl::StaticClassInfo())
        .Property(u"TabOrder", TypeInfoInteger(), &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1)
        .Property(u"TabStop", TypeInfoBoolean(), &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false)
        .Event(u"OnEnter", &TWinControl::OnEnter)
        .Event(u"OnExit", &TWinControl::OnExit)
        .Event(u"OnKeyDown", &TWinControl::OnKeyDown)
        .Event(u"OnKeyUp", &TWinControl::OnKeyUp)
        .Event(u"OnKeyPress", &TWinControl::OnKeyPress)
        .Build();
    return Info;
}

const TActionLinkClass& TWinControl::GetActionLinkClass() const
{
    return TWinControlActionLink::LinkClass();
}

TWindowProcedure TWinControl::MakeWindowProcedure()
{
    // Captures this, so the window must be destroyed before the control is.
    return [this](TMessage& Message) { MainWndProc(Message); };
}

void TWinControl::MainWndProc(TMessage& Message)
{
    const Cardinal Msg = Message.Msg;
    // Presses of buttons and keys count as user input; moves and releases do not.
    if (ApplicationUserInput &&
        (Msg == WM_LBUTTONDOWN || Msg == WM_RBUTTONDOWN || Msg == WM_MBUTTONDOWN || Msg == WM_LBUTTONDBLCLK ||
         Msg == WM_KEYDOWN || Msg == WM_SYSKEYDOWN))
        ApplicationUserInput();
    try {
        WindowProc(Message);
    } catch (...) {
        // With the hook set, an exception from a handler ends here and does not travel on into the
        // widget set. Without it the exception is passed on.
        if (!ApplicationHandleException)
            throw;
        ApplicationHandleException(this);
    }
}

bool TWinControl::ForwardMouseToChild(TMessage& Message)
{
    if (Message.Msg < WM_MOUSEFIRST || Message.Msg > WM_MOUSELAST)
        return false;
    const TPoint P{LParamX(Message.LParam), LParamY(Message.LParam)};
    // A captured child gets the mouse even when the pointer has left its bounds, so a drag that
    // began in it also ends in it.
    TControl* Target = FMouseCapture;
    if (Target == nullptr) {
        // Disabled children are passed over, so the mouse goes to an enabled one beneath or to
        // this control itself.
        Target = ControlAtPos(P, false);
        if (Target != nullptr && dynamic_cast<TWinControl*>(Target) != nullptr)
            Target = nullptr; // a windowed child gets its own events
    }
    if (Target == nullptr)
        return false;
    if (Message.Msg == WM_LBUTTONDOWN && (Target->ControlStyle() & csCaptureMouse) != 0)
        FMouseCapture = Target;
    // Released before the child hears of it, so whatever the click sets off starts without a
    // capture. Target still holds the receiver.
    if (Message.Msg == WM_LBUTTONUP)
        FMouseCapture = nullptr;
    // Converted to the child's coordinates: point (50, 30) reaches a child at (40, 20) as (10,
    // 10).
    Message.Result = Target->Perform(Message.Msg, Message.WParam, PointToLParam(P.X - Target->Left(), P.Y - Target->Top()));
    return true;
}

void TWinControl::WndProc(TMessage& Message)
{
    // A graphic child that has the mouse gets it first (and its drag with it).
    if (ForwardMouseToChild(Message) || DragMessage(Message))
        return;
    DispatchWithAutoDrag(Message);
}

void TWinControl::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_PAINT: WMPaint(Message); return;
    case WM_SIZE: WMSize(Message); return;
    case WM_MOVE: WMMove(Message); return;
    case WM_SETFOCUS: WMSetFocus(Message); return;
    case WM_KILLFOCUS: WMKillFocus(Message); return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // A result of true means the key is used up, and the native control does not get to see
        // it. Key-up and character messages work alike.
        if (!DoKeyDown(Message))
            DefaultHandler(Message);
        return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (!DoKeyUp(Message))
            DefaultHandler(Message);
        return;
    case WM_CHAR:
        if (!DoKeyPress(Message))
            DefaultHandler(Message);
        return;
    case CM_RECREATEWND: CMRecreateWnd(Message); return;
    case CM_DIALOGKEY: CMDialogKey(Message); return;
    default: TControl::Dispatch(Message);
    }
}

void TWinControl::DefaultHandler(TMessage& Message)
{
    // With a window, the window keeps the text and does the standard work; before that TControl
    // answers from FText. SetText and GetText thus work in both states.
    if (FHandle != nullptr)
        DefWndProc(Message);
    else
        TControl::DefaultHandler(Message);
}

HWND TWinControl::Handle()
{
    // Asking for the handle creates the window, and that may throw. Code that only wants to know
    // whether there is one must use HandleAllocated.
    HandleNeeded();
    return FHandle;
}

void TWinControl::HandleNeeded()
{
    if (FHandle != nullptr)
        return;
    // A child window needs its parent's handle, so the parent comes first.
    if (Parent() != nullptr)
        Parent()->HandleNeeded();
    if (FHandle == nullptr) // the parent's creation may have made it
        CreateHandle();
}

void TWinControl::CreateHandle()
{
    FControlState |= csCreating;
    try {
        CreateWnd();
    } catch (...) {
        FControlState &= ~csCreating;
        throw;
    }
    FControlState &= ~csCreating;
    // A new window knows nothing of the control's font and cursor, so both are handed over here.
    WidgetSet().SetWindowFont(FHandle, Font()->Data());
    if (Cursor() != crDefault)
        WidgetSet().SetWindowCursor(FHandle, CursorToSystemCursor(Cursor()));
    // The children's windows need this one as their parent, so they can be made only now.
    for (TControl* Child : FControls)
        if (auto* Win = dynamic_cast<TWinControl*>(Child); Win != nullptr && !Win->HandleAllocated())
            Win->CreateHandle();
    // Reads back the size the window really got, before the children are aligned to it.
    UpdateBounds();
    AlignChildren();
    // A window of its own is shown last, when its children are in place.
    if (Parent() == nullptr && Visible())
        WidgetSet().ShowWindow(FHandle, true);
}

void TWinControl::CreateParams(TCreateParams& Params)
{
    // FText holds what was set before there was a window, or what DestroyWnd saved from the last
    // one.
    Params.Caption = FText;
    Params.Style = WS_CHILD;
    if (Visible())
        Params.Style |= WS_VISIBLE;
    if (!Enabled())
        Params.Style |= WS_DISABLED;
    Params.X = Left();
    Params.Y = Top();
    Params.Width = Width();
    Params.Height = Height();
    // Uses the parent's handle as it is and does not create it; the callers see to it that the
    // parent's window comes first.
    if (Parent() != nullptr)
        Params.WndParent = Parent()->FHandle;
    Params.WinClassName = ClassName();
}

void TWinControl::CreateWnd()
{
    TCreateParams Params;
    CreateParams(Params);
    // A derived class that clears WS_CHILD in CreateParams can do without a parent.
    if ((Params.Style & WS_CHILD) != 0 && Params.WndParent == nullptr)
        throw EInvalidOperation(u"Control '" + Name() + u"' has no parent window");
    CreateWindowHandle(Params);
    if (FHandle == nullptr)
        throw EInvalidOperation(u"Error creating window for " + ClassName());
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params)
{
    SetWindowHandle(WidgetSet().CreateWindow(Params, u"", MakeWindowProcedure()));
}

void TWinControl::SetWindowHandle(HWND Value)
{
    // Keeps the window map in step with FHandle: the old window is taken out before the new one
    // goes in, so FindControl does not return a control for a window it has given up.
    if (FHandle != nullptr)
        GWindowControls.erase(FHandle);
    FHandle = Value;
    if (Value != nullptr)
        GWindowControls[Value] = this;
}

void TWinControl::DestroyHandle()
{
    if (FHandle == nullptr)
        return;
    // Children go first, so that each can still save its text from its window.
    for (TControl* Child : FControls)
        if (auto* Win = dynamic_cast<TWinControl*>(Child))
            Win->DestroyHandle();
    DestroyWnd();
}

void TWinControl::DestroyWnd()
{
    // The window holds the current text, which would be lost with it. CreateParams gives it to the
    // next window.
    FText = GetText();
    DestroyWindowHandle();
}

void TWinControl::DestroyWindowHandle()
{
    HWND Window = FHandle;
    // FHandle stays set during this call, so messages sent by the dying window still find it.
    WidgetSet().DestroyWindow(Window);
    SetWindowHandle(nullptr);
}

void TWinControl::RecreateWnd()
{
    // Without a window there is nothing to renew, as the next creation takes the current settings
    // anyway.
    if (FHandle != nullptr)
        Perform(CM_RECREATEWND);
}

void TWinControl::CMRecreateWnd(TMessage&)
{
    // Has to be asked now, since the answer compares the focus with the window about to go.
    const bool WasFocused = Focused();
    FControlState |= csRecreating;
    try {
        DestroyHandle();
        HandleNeeded();
    } catch (...) {
        FControlState &= ~csRecreating;
        throw;
    }
    FControlState &= ~csRecreating;
    // CanFocus is tested because SetFocus throws for a control that is hidden or disabled.
    if (WasFocused && CanFocus())
        SetFocus();
}

void TWinControl::UpdateBounds()
{
    if (FHandle == nullptr)
        return;
    // Goes from the window to the fields, the opposite way to SetBounds.
    const TRect R = WidgetSet().GetBounds(FHandle);
    // A window that reports neither width nor height leaves the fields as they are.
    if (R.Width() <= 0 && R.Height() <= 0)
        return;
    const bool Resized = R.Width() != Width() || R.Height() != Height();
    UpdateBoundsFields(R.Left, R.Top, R.Width(), R.Height());
    if (Resized) {
        AlignChildren();
        Resize();
    }
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    if (ALeft == Left() && ATop == Top() && AWidth == Width() && AHeight == Height())
        return;
    // The fields first: the window's own size message then finds them current.
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (FHandle != nullptr)
        WidgetSet().SetBounds(FHandle, ALeft, ATop, AWidth, AHeight);
    AlignChildren();
}

TRect TWinControl::ClientRect() const
{
    // The client area may be smaller than Width by Height, for instance because of a frame. Until
    // there is a window, the full size stands in.
    if (FHandle != nullptr) {
        const TSize Size = WidgetSet().GetClientSize(FHandle);
        return {0, 0, Size.cx, Size.cy};
    }
    return TControl::ClientRect();
}

bool TWinControl::Showing() const
{
    if (FHandle == nullptr)
        return false;
    // A control without a parent needs no more than its own window and visibility.
    return Visible() && (Parent() == nullptr || Parent()->Showing());
}

void TWinControl::Invalidate()
{
    if (FHandle != nullptr)
        WidgetSet().Invalidate(FHandle);
}

void TWinControl::Update()
{
    if (FHandle != nullptr)
        WidgetSet().UpdateWindow(FHandle);
}

void TWinControl::SetEnabled(bool Value)
{
    TControl::SetEnabled(Value);
    if (FHandle != nullptr)
        WidgetSet().EnableWindow(FHandle, Value);
}

void TWinControl::CMVisibleChanged(TMessage& Message)
{
    if (FHandle != nullptr)
        WidgetSet().ShowWindow(FHandle, Visible());
    TControl::CMVisibleChanged(Message);
}

void TWinControl::FontChanged()
{
    TControl::FontChanged();
    if (FHandle != nullptr)
        WidgetSet().SetWindowFont(FHandle, Font()->Data());
    for (TControl* Child : FControls)
        if (Child->ParentFont()) {
            // Assigning makes the child's own FontChanged clear its flag, which is why it is set
            // again afterwards. A windowed child passes the font on to its children in the same
            // way.
            Child->Font()->Assign(Font());
            Child->FParentFont = true;
        }
}

void TWinControl::Loaded()
{
    TControl::Loaded();
    // A child may have measured its anchors while this control did not yet have its loaded size,
    // so all are measured again.
    for (TControl* Child : FControls)
        Child->RememberAnchorOrigin();
    // AlignChildren does nothing while csLoading is set, so the layout put off until now happens
    // here.
    Realign();
}

void TWinControl::InsertControl(TControl* AControl)
{
    // The control must have left its former parent already, as SetParent ensures.
    AControl->FParent = this;
    FControls.push_back(AControl);
    if (AControl->ParentFont()) {
        AControl->Font()->Assign(Font());
        AControl->FParentFont = true;
    }
    if (AControl->ParentShowHint())
        AControl->FShowHint = ShowHint();
    AControl->RememberAnchorOrigin();
    // If this control has no window yet, CreateHandle makes the child's along with its own.
    if (FHandle != nullptr)
        if (auto* Win = dynamic_cast<TWinControl*>(AControl))
            Win->CreateHandle();
    Realign();
    Invalidate();
}

void TWinControl::RemoveControl(TControl* AControl)
{
    // Otherwise the next mouse message would go to a control that is no longer here.
    if (FMouseCapture == AControl)
        FMouseCapture = nullptr;
    // Its window is a child of this one and cannot stay without it.
    if (auto* Win = dynamic_cast<TWinControl*>(AControl))
        Win->DestroyHandle();
    std::erase(FControls, AControl);
    AControl->FParent = nullptr;
    // A control being destroyed has no layout left to keep up.
    if ((ComponentState() & csDestroying) == 0) {
        Realign();
        Invalidate();
    }
}

void TWinControl::DockDrop(TControl* Client)
{
    Client->SetParent(this);
    Client->SetAlign(alClient);
}

void TWinControl::DoRemoveDockClient(TControl* Client)
{
    // The client may have been moved to another parent meanwhile, and that one must be left alone.
    if (Client->Parent() == this)
        Client->SetParent(nullptr);
}

void TWinControl::DockClientChanged(TControl*, Cardinal)
{
}

TControl* TWinControl::ControlAtPos(TPoint P, bool AllowDisabled) const
{
    // Searched from the back, because the last control lies on top where several overlap.
    for (auto It = FControls.rbegin(); It != FControls.rend(); ++It) {
        TControl* C = *It;
        if (C->Visible() && (AllowDisabled || C->Enabled()) && C->BoundsRect().Contains(P))
            return C;
    }
    return nullptr;
}

bool TWinControl::ContainsControl(const TControl* Control) const
{
    // Starts with the control itself, so a control contains itself. Null gives false.
    for (const TControl* C = Control; C != nullptr; C = C->Parent())
        if (C == this)
            return true;
    return false;
}

void TWinControl::Realign()
{
    if (FAlignLevel == 0)
        AlignChildren();
}

void TWinControl::EnableAlign()
{
    // Each call lifts one hold, and the one that reaches 0 aligns: from 2, the first call does
    // nothing visible and the second aligns. A call at 0 is ignored.
    if (FAlignLevel > 0 && --FAlignLevel == 0)
        Realign();
}

void TWinControl::AlignChildren()
{
    // Placing a child calls back into this parent through SetBounds, and csAligning stops that
    // from recursing. It is cleared on an exception too, or the control would not align again.
    if ((FControlState & csAligning) != 0 || (ComponentState() & (csLoading | csDestroying)) != 0)
        return;
    FControlState |= csAligning;
    try {
        TRect R = ClientRect();
        AlignControls(nullptr, R);
    } catch (...) {
        FControlState &= ~csAligning;
        throw;
    }
    FControlState &= ~csAligning;
}

void TWinControl::ApplyAnchors(TControl* Child, const TRect& Client)
{
    const auto& O = Child->FAnchorOrigin;
    // Not valid until the control has been measured in a parent.
    if (!O.Valid)
        return;
    const TAnchors A = Child->Anchors();
    // If the parent grew from 200 to 260, DX is 60. A child from 10 to 90 then reaches from 10 to
    // 150 with both akLeft and akRight, and moves to 70 to 150 with akRight alone. Without akRight
    // it stays. Height works alike with DY.
    const int DX = Client.Width() - O.ParentSize.cx;
    const int DY = Client.Height() - O.ParentSize.cy;
    TRect R = O.Bounds;
    if ((A & Anchor(akRight)) != 0) {
        if ((A & Anchor(akLeft)) != 0)
            R.Right += DX;
        else
            R = {R.Left + DX, R.Top, R.Right + DX, R.Bottom};
    }
    if ((A & Anchor(akBottom)) != 0) {
        if ((A & Anchor(akTop)) != 0)
            R.Bottom += DY;
        else
            R = {R.Left, R.Top + DY, R.Right, R.Bottom + DY};
    }
    Child->SetBounds(R.Left, R.Top, R.Width(), R.Height());
}

void TWinControl::AlignControls(TControl*, TRect& Rect)
{
    // Top, bottom, left, right, then client;
    // within one alignment, in the order of the children.
    for (TAlign A : {alTop, alBottom, alLeft, alRight, alClient}) {
        // Each control placed takes its strip off Rect and the next gets the rest. In 300 by 200,
        // a top control 30 high takes the full width, a left one 80 wide is then 170 high, and a
        // client control gets 220 by 170 at (80, 30). Hidden controls take no room.
        for (TControl* C : FControls) {
            if (C->Align() != A || !C->Visible())
                continue;
            switch (A) {
            case alTop:
                C->SetBounds(Rect.Left, Rect.Top, Rect.Width(), C->Height());
                // The height is read again after SetBounds, so a control that corrects its own
                // height takes exactly what it uses.
                Rect.Top += C->Height();
                break;
            case alBottom:
                C->SetBounds(Rect.Left, Rect.Bottom - C->Height(), Rect.Width(), C->Height());
                Rect.Bottom -= C->Height();
                break;
            case alLeft:
                C->SetBounds(Rect.Left, Rect.Top, C->Width(), Rect.Height());
                Rect.Left += C->Width();
                break;
            case alRight:
                C->SetBounds(Rect.Right - C->Width(), Rect.Top, C->Width(), Rect.Height());
                Rect.Right -= C->Width();
                break;
            default: C->SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height()); break;
            }
        }
    }
    // Anchors measure against the whole client area, as RememberAnchorOrigin did, and not against
    // what the aligned controls left in Rect.
    const TRect Client = ClientRect();
    for (TControl* C : FControls)
        if (C->Align() == alNone && C->Anchors() != DefaultAnchors)
            ApplyAnchors(C, Client);
}

void TWinControl::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
    // Parent and owner are separate relations: a child placed here but owned by a component other
    // than Root is left out.
    for (TControl* Child : FControls)
        if (Child->Owner() == Root)
            Proc(Child);
}

void TWinControl::SetChildOrder(TComponent* Child, int Order)
{
    auto It = std::find(FControls.begin(), FControls.end(), Child);
    if (It == FControls.end())
        return;
    TControl* C = *It;
    FControls.erase(It);
    // Clamped to the size after the erase, so a negative Order means first and one past the end
    // means last.
    FControls.insert(FControls.begin() + std::clamp(Order, 0, static_cast<int>(FControls.size())), C);
}

bool TWinControl::Focused()
{
    // Without the null test, a control with no window would seem focused whenever GetFocus
    // returned null.
    return FHandle != nullptr && WidgetSet().GetFocus() == FHandle;
}

bool TWinControl::CanFocus() const
{
    // One hidden or disabled parent is enough to rule out the focus.
    for (const TControl* C = this; C != nullptr; C = C->Parent())
        if (!C->Visible() || !C->Enabled())
            return false;
    return true;
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) const
{
    std::vector<TWinControl*> Children;
    for (TControl* C : FControls)
        if (auto* W = dynamic_cast<TWinControl*>(C))
            Children.push_back(W);
    const auto Place = [](const TWinControl* C) {
        // A negative TabOrder sorts behind all others. The sort is stable, so controls of equal
        // rank keep the order of the children.
        return C->TabOrder() < 0 ? std::numeric_limits<int>::max() : C->TabOrder();
    };
    std::stable_sort(Children.begin(), Children.end(),
                     [&](const TWinControl* A, const TWinControl* B) { return Place(A) < Place(B); });
    // Goes depth first: a container is followed by everything inside it before its next sibling
    // comes.
    for (TWinControl* C : Children) {
        List.push_back(C);
        C->GetTabOrderList(List);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) const
{
    std::vector<TWinControl*> List;
    GetTabOrderList(List);
    const int Count = static_cast<int>(List.size());
    if (Count == 0)
        return nullptr;
    const auto Found = std::find(List.begin(), List.end(), CurControl);
    // If CurControl is null or not in the list, the start is chosen so that the first step lands
    // on the first control going forward, (Count - 1 + 1) % Count = 0, or on the last going back.
    const int Start = Found != List.end() ? static_cast<int>(Found - List.begin()) : GoForward ? Count - 1 : 0;
    int I = Start;
    do {
        // Adding Count keeps the remainder from going negative: from 0 backwards in a list of 5
        // gives 4.
        I = GoForward ? (I + 1) % Count : (I + Count - 1) % Count;
        TWinControl* C = List[static_cast<std::size_t>(I)];
        // The start itself is tried last, so a lone control that qualifies is returned as its own
        // successor.
        if (C->CanFocus() && (!CheckTabStop || C->TabStop()) && (!CheckParent || C->Parent() == this))
            return C;
    } while (I != Start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop)
{
    // When tab stops do not count, the search keeps to direct children, hence !CheckTabStop as the
    // last argument.
    if (TWinControl* Next = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop))
        Next->SetFocus();
}

void TWinControl::SetFocus()
{
    if (!CanFocus())
        throw EInvalidOperation(u"Cannot focus a disabled or invisible window");
    // Handle() makes the window if there is none yet.
    WidgetSet().SetFocus(Handle());
}

void TWinControl::WMSetFocus(TMessage& Message)
{
    DefaultHandler(Message);
    // The form learns which of its controls has the focus.
    TWinControl* Top = this;
    while (Top->Parent() != nullptr)
        Top = Top->Parent();
    // Sent even when this control is itself the top of the chain, and before its own OnEnter runs.
    Top->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(this));
    DoEnter();
}

void TWinControl::WMKillFocus(TMessage& Message)
{
    DefaultHandler(Message);
    DoExit();
}

void TWinControl::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
}

void TWinControl::DoExit()
{
    if (OnExit)
        OnExit(this);
}

void TWinControl::WMSize(TMessage& Message)
{
    DefaultHandler(Message);
    // After a SetBounds the fields already match and nothing more happens. A size changed from
    // outside aligns the children and calls Resize.
    UpdateBounds();
}

void TWinControl::WMMove(TMessage& Message)
{
    DefaultHandler(Message);
    if (FHandle == nullptr)
        return;
    const TRect R = WidgetSet().GetBounds(FHandle);
    // Only the place is taken over; the size is left to WMSize, which also aligns the children.
    UpdateBoundsFields(R.Left, R.Top, Width(), Height());
}

void TWinControl::WMPaint(TMessage& Message)
{
    if (!NativePaint()) {
        PaintHandler(Message);
        return;
    }
    // The native control draws itself (a group box its frame and caption);
    // its graphic children go over that.
    DefaultHandler(Message);
    const bool HasGraphicChildren = std::any_of(FControls.begin(), FControls.end(), [](TControl* C) {
        return dynamic_cast<TGraphicControl*>(C) != nullptr && C->Visible();
    });
    // False leaves out the background, which would cover what the native control has just drawn.
    if (HasGraphicChildren && FHandle != nullptr)
        PaintOnWindow(false);
}

void TWinControl::PaintHandler(TMessage&)
{
    PaintOnWindow(true);
}

void TWinControl::PaintOnWindow(bool WithWindow)
{
    HDC DC = WidgetSet().BeginPaint(FHandle);
    if (DC == nullptr)
        return;
    try {
        // Lives inside the try block, so the canvas is gone before EndPaint gives up the DC, with
        // or without an exception.
        TControlCanvas Canvas(this);
        Canvas.SetHandle(DC);
        if (WithWindow)
            PaintWindow(&Canvas);
        // After the window's own surface, so the graphic children lie on top of it.
        PaintControls(&Canvas);
    } catch (...) {
        WidgetSet().EndPaint(FHandle, DC);
        throw;
    }
    WidgetSet().EndPaint(FHandle, DC);
}

void TWinControl::PaintWindow(TCanvas* Canvas)
{
    Canvas->Brush()->SetColor(Color());
    Canvas->FillRect(ClientRect());
}

void TWinControl::PaintControls(TCanvas* Canvas)
{
    // Drawn in list order, so a later control covers an earlier one, as ControlAtPos assumes.
    // Windowed children paint through their own messages.
    for (TControl* C : FControls)
        if (auto* G = dynamic_cast<TGraphicControl*>(C); G != nullptr && G->Visible())
            G->PaintOn(Canvas->Handle(), {G->Left(), G->Top()});
}

namespace {
// The top of the parent chain: the form a key preview belongs to.
TWinControl* TopParent(TControl* Control)
{
    // Null for a control without a parent, so a form is not asked to preview its own keys.
    TWinControl* Top = Control->Parent();
    while (Top != nullptr && Top->Parent() != nullptr)
        Top = Top->Parent();
    return Top;
}
} // namespace

bool TWinControl::IsShortCut(Word, TShiftState)
{
    return false;
}

bool TWinControl::IsMenuKey(Word Key, TShiftState Shift)
{
    // The pop-up menus of the control and its parents, then its form's
    // menu and actions, then the application's (the main form's).
    if (const TShortCut Pressed = ShortCut(Key, Shift); Pressed != 0 && (Pressed & 0xFF) != 0)
        for (TControl* C = this; C != nullptr; C = C->Parent())
            if (C->PopupMenu() != nullptr && C->PopupMenu()->IsShortCut(Pressed))
                return true;
    // A control with no parent is the top itself and asks its own IsShortCut.
    if (TWinControl* Top = Parent() == nullptr ? this : TopParent(this); Top->IsShortCut(Key, Shift))
        return true;
    return ApplicationIsShortCut && ApplicationIsShortCut(Key, Shift);
}

bool TWinControl::DoKeyDown(TMessage& Message)
{
    // Shortcuts come before the form's preview and the control's own OnKeyDown.
    if (IsMenuKey(static_cast<Word>(Message.WParam), WidgetSet().GetShiftState()))
        return true;
    if (TWinControl* Form = TopParent(this); Form != nullptr && Form->KeyPreviewActive() && Form->DoKeyDown(Message))
        return true;
    // Read after the preview, because the form's DoKeyDown writes a changed key back into the
    // message.
    Word Key = static_cast<Word>(Message.WParam);
    KeyDown(Key, WidgetSet().GetShiftState());
    // Written back so that the default handling sees the key the handler left. A handler sets it
    // to 0 to use the key up.
    Message.WParam = Key;
    if (Key == 0)
        return true;
    // These keys are offered to the form and its children as CM_DIALOGKEY, unless the control
    // wants them for itself. If nobody uses the key, it goes on to the default handling.
    if ((Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_TAB) && !WantsDialogKey(Key))
        if (TWinControl* Form = TopParent(this); Form != nullptr && Form->Perform(CM_DIALOGKEY, Key, 0) != 0)
            return true;
    return false;
}

bool TWinControl::WantsDialogKey(Word) const
{
    return false;
}

// A dialog key goes to every child until one uses it.
void TWinControl::CMDialogKey(TMessage& Message)
{
    // A windowed child repeats this for its own children, so the key travels down the whole branch
    // before the next sibling gets it. The count is read each round, since a handler may change
    // the children.
    for (int I = 0; I < ControlCount() && Message.Result == 0; ++I)
        Message.Result = Controls(I)->Perform(CM_DIALOGKEY, Message.WParam, Message.LParam);
}

bool TWinControl::DoKeyUp(TMessage& Message)
{
    if (TWinControl* Form = TopParent(this); Form != nullptr && Form->KeyPreviewActive() && Form->DoKeyUp(Message))
        return true;
    Word Key = static_cast<Word>(Message.WParam);
    KeyUp(Key, WidgetSet().GetShiftState());
    Message.WParam = Key;
    return Key == 0;
}

bool TWinControl::DoKeyPress(TMessage& Message)
{
    if (TWinControl* Form = TopParent(this); Form != nullptr && Form->KeyPreviewActive() && Form->DoKeyPress(Message))
        return true;
    WideChar Key = static_cast<WideChar>(Message.WParam & 0xFFFF);
    KeyPress(Key);
    // Replaces the low 16 bits, which hold the character, and keeps the rest of WParam.
    Message.WParam = (Message.WParam & ~static_cast<WPARAM>(0xFFFF)) | Key;
    return Key == 0;
}

void TWinControl::KeyDown(Word& Key, TShiftState Shift)
{
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(Word& Key, TShiftState Shift)
{
    if (OnKeyUp)
        OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(WideChar& Key)
{
    if (OnKeyPress)
        OnKeyPress(this, Key);
}

// ---- TGraphicControl, TCustomControl -------------------------------------------------

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner), FCanvas(new TControlCanvas(this)) {}

TGraphicControl::~TGraphicControl()
{
    delete FCanvas;
}

const TClassInfo& TGraphicControl::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TGraphicControl>(u"TGraphicControl", &TControl::StaticClassInfo()).Build();
    return Info;
}

void TGraphicControl::PaintOn(HDC DC, TPoint Origin)
{
    // The parent's DC is shared: the control paints in its own coordinates.
    TWidgetSet& WS = WidgetSet();
    // The new DC has its origin at the control's corner, so Paint draws from (0, 0) wherever the
    // control lies.
    HDC Own = WS.CreateOffsetDC(DC, Origin, {Width(), Height()});
    FCanvas->SetHandle(Own);
    try {
        Paint();
    } catch (...) {
        // The canvas lets go of the DC before it is deleted, so it is not left with a dead handle.
        FCanvas->SetHandle(nullptr);
        WS.DeleteDC(Own);
        throw;
    }
    FCanvas->SetHandle(nullptr);
    WS.DeleteDC(Own);
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner), FCanvas(new TControlCanvas(this)) {}

TCustomControl::~TCustomControl()
{
    delete FCanvas;
}

const TClassInfo& TCustomControl::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TCustomControl>(u"TCustomControl", &TWinControl::StaticClassInfo()).Build();
    return Info;
}

void TCustomControl::WMPaint(TMessage& Message)
{
    // Does not ask NativePaint: this kind of control draws its whole surface itself.
    PaintHandler(Message);
}

void TCustomControl::PaintWindow(TCanvas* Canvas)
{
    // FCanvas lasts as long as the control but borrows the DC of this one paint, so it is reset on
    // both ways out. The base class is not called, so the background is up to Paint.
    FCanvas->SetHandle(Canvas->Handle());
    try {
        Paint();
    } catch (...) {
        FCanvas->SetHandle(nullptr);
        throw;
    }
    FCanvas->SetHandle(nullptr);
}
