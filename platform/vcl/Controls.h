// Controls: TControl (a rectangle on a parent that paints, takes the mouse and
// shows a hint), TWinControl (a control with a window of its own, created on
// demand, which parents other controls), TGraphicControl (painted by its
// parent) and TCustomControl (a window that paints itself).
//
// Every message reaches a control through WindowProc, which starts as WndProc
// and may be replaced by whoever subclasses the control; WndProc ends in
// Dispatch, which hands each message to the handler of its number or, for a
// message no class handles, to DefaultHandler. A windowed control's
// DefaultHandler is its window's default procedure (DefWndProc), the widget's
// own behaviour; a control without a window answers the text messages from
// its own text.
//
// Invariants:
//  - A control is in its parent's Controls exactly while Parent() is that
//    parent.
//  - A windowed control's window exists only while its parent's does; its
//    children's windows are destroyed before its own and created after it.
//  - While a window exists, it holds the control's text and the control's
//    own copy is stale; DestroyWnd saves the window's text back, so the text
//    survives RecreateWnd.
#pragma once

#include "Components.h"
#include "Graphics.h"
#include "NotifyEvent.h"

#include <functional>
#include <vector>

class TControl;
class TWinControl;
class TBasicAction;
class TBasicActionLink;
class TControlActionLink;
class TPopupMenu;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = unsigned;
inline constexpr TAnchors Anchor(TAnchorKind K) { return 1u << K; }
inline constexpr TAnchors DefaultAnchors = Anchor(akLeft) | Anchor(akTop);

using TCursor = int;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeAll = -22;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
const TTypeInfo& TypeInfoCursor();
TSystemCursor CursorToSystemCursor(TCursor Cursor);

enum TMouseButton { mbLeft, mbRight, mbMiddle };

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, WideChar& Key)>;

// Dragging inside the program. A control with DragMode dmAutomatic starts a
// drag when the left button goes down on it (the press still reaches the
// control); BeginDrag starts one by hand. The drag begins for real once the
// mouse has moved DefaultDragThreshold pixels (or at once when immediate);
// until then the source keeps its mouse messages, so a plain click stays a
// click. While it runs, every mouse message belongs to the drag, as if it had
// the mouse captured: the control under the mouse is asked OnDragOver (Accept
// starts true when the handler exists, false without one), the cursor shows
// the source's DragCursor over a control that accepts and crNoDrop elsewhere,
// releasing the button drops on a control that still accepts (OnDragDrop),
// Escape or a move with no button held cancels. OnEndDrag tells the source
// how it ended: the target, or nullptr when nothing took the drop.
enum TDragMode { dmManual, dmAutomatic };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
inline constexpr int DefaultDragThreshold = 5;
using TStartDragEvent = std::function<void(TObject* Sender)>;
using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;

// What a control is doing.
using TControlState = unsigned;
inline constexpr TControlState csLButtonDown = 0x01;
inline constexpr TControlState csClicked = 0x02;
inline constexpr TControlState csCreating = 0x04;
inline constexpr TControlState csRecreating = 0x08;
inline constexpr TControlState csAligning = 0x10;

// What a control is.
using TControlStyle = unsigned;
inline constexpr TControlStyle csCaptureMouse = 0x02;
inline constexpr TControlStyle csClickEvents = 0x04;

// The record CM_HINTSHOW carries (LParam points to it): whoever handles the
// message may change the text, the window class and the position, or answer
// a non-zero result to show no hint.
struct THintInfo {
    TControl* HintControl = nullptr;
    const TClassInfo* HintWindowClass = nullptr;
    TPoint HintPos;
    int HintMaxWidth = 0;
    TColor HintColor = clInfoBk;
    TRect CursorRect;
    TPoint CursorPos;
    WideString HintStr;
    void* HintData = nullptr;
};

// Set by the application: shows an exception that escaped a message handler.
extern std::function<void(TObject* Sender)> ApplicationHandleException;
// Set by the application: runs the command of a shortcut that the form with
// the focus did not take (the main form's); true when one ran.
extern std::function<bool(Word Key, TShiftState Shift)> ApplicationIsShortCut;

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // ---- messages ----
    TWindowProcedure WindowProc;
    LRESULT Perform(Cardinal Msg, WPARAM WParam = 0, LPARAM LParam = 0);
    virtual void WndProc(TMessage& Message);
    virtual void Dispatch(TMessage& Message);
    virtual void DefaultHandler(TMessage& Message);

    // ---- parent and place ----
    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* AParent);
    // Docking: puts the control into NewDockSite, which decides where it
    // goes (a page control gives it a tab sheet of its own); nullptr floats
    // it again, a form as a window of its own.
    void ManualDock(TWinControl* NewDockSite);
    TWinControl* HostDockSite() const { return FHostDockSite; }
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
    void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
    void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    virtual TRect ClientRect() const;
    int ClientWidth() const { return ClientRect().Width(); }
    int ClientHeight() const { return ClientRect().Height(); }
    void SetClientWidth(int Value) { SetWidth(FWidth - ClientWidth() + Value); }
    void SetClientHeight(int Value) { SetHeight(FHeight - ClientHeight() + Value); }
    TPoint ClientToScreen(TPoint P) const;
    TPoint ScreenToClient(TPoint P) const;
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign Value);
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors Value);

    // ---- state ----
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible, and its parents all showing.
    virtual bool Showing() const;
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool Value);
    TControlState ControlState() const { return FControlState; }
    TControlStyle ControlStyle() const { return FControlStyle; }
    void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }

    // ---- text ----
    WideString Caption() const { return GetText(); }
    void SetCaption(const WideString& Value) { SetText(Value); }
    WideString Text() const { return GetText(); }
    void SetText(const WideString& Value);
    int GetTextLen() const;

    // ---- look ----
    TFont* Font() const { return FFont; }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value);
    virtual void Invalidate();
    void Repaint();
    // Paints what is invalid now.
    virtual void Update();
    void BringToFront();

    // ---- hint ----
    const WideString& Hint() const { return FHint; }
    void SetHint(const WideString& Value) { FHint = Value; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value);
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool Value);

    // ---- action ----
    TBasicAction* Action() const;
    void SetAction(TBasicAction* Value);
    TControlActionLink* ActionLink() const { return FActionLink; }
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* Value);

    // ---- dragging ----
    TDragMode DragMode() const { return FDragMode; }
    void SetDragMode(TDragMode Value) { FDragMode = Value; }
    TCursor DragCursor() const { return FDragCursor; }
    void SetDragCursor(TCursor Value) { FDragCursor = Value; }
    // Starts a drag from this control at the mouse's last position; a
    // Threshold below 0 is DefaultDragThreshold. Nothing while a drag runs.
    // OnStartDrag may refuse the drag by calling EndDrag(false).
    void BeginDrag(bool Immediate, int Threshold = -1);
    // Whether this control is the source of the drag that runs.
    bool Dragging() const;
    // Ends this control's drag: with Drop, on the control under the mouse
    // when it accepts.
    void EndDrag(bool Drop);
    // Asked while a drag passes over this control; the default answers
    // OnDragOver, refusing without it.
    virtual void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept);
    virtual void DragDrop(TObject* Source, int X, int Y);

    virtual void Click();
    // Offered an action that no list handled (the hint action, for one):
    // true when the control carried it out.
    virtual bool ExecuteAction(TBasicAction* Action);

    // ---- streaming ----
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;
    void ReadState(TReader* Reader) override;

    TNotifyEvent OnClick;
    TNotifyEvent OnResize;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TStartDragEvent OnStartDrag;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TEndDragEvent OnEndDrag;

    // Made public for the action links and the Unicode layer, which answer
    // for the control: the action's properties reach the control through it.
    virtual void ActionChange(TObject* Sender, bool CheckDefaults);
    // The link class this control uses (see ActnList.h).
    virtual const struct TActionLinkClass& GetActionLinkClass() const;

protected:
    // An action assigned from a control takes its caption, hint, state and click.
    void AssignTo(TPersistent* Dest) override;
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    virtual WideString GetText() const;
    virtual void Resize();
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void FontChanged();
    virtual void DoStartDrag();
    virtual void DoEndDrag(TObject* Target, int X, int Y);
    // The mouse and key messages a drag takes for itself; true when Message
    // was used up. Every control's WndProc asks it first.
    bool DragMessage(TMessage& Message);
    // Dispatch; after a left press of a control with DragMode dmAutomatic,
    // the drag starts.
    void DispatchWithAutoDrag(TMessage& Message);
    // A bounds change that came from the window, or from setting them.
    void UpdateBoundsFields(int ALeft, int ATop, int AWidth, int AHeight);
    void RememberAnchorOrigin();
    // Handlers of the messages TControl dispatches.
    virtual void CMTextChanged(TMessage& Message);
    virtual void CMHintShow(TMessage& Message);
    virtual void CMEnabledChanged(TMessage& Message);
    virtual void CMVisibleChanged(TMessage& Message);
    virtual void CMFontChanged(TMessage& Message);
    virtual void CMMouseEnter(TMessage& Message);
    virtual void CMMouseLeave(TMessage& Message);

    TControlState FControlState = 0;
    TControlStyle FControlStyle = csCaptureMouse | csClickEvents;
    WideString FText;

private:
    friend class TWinControl;
    friend struct TDragManager;
    void DoMouseDown(TMessage& Message, TMouseButton Button, TShiftState Shift);
    void DoMouseUp(TMessage& Message, TMouseButton Button);
    // A control going away leaves the drag: as its source, the drag ends.
    void LeaveDrag();

    TWinControl* FParent = nullptr;
    TWinControl* FHostDockSite = nullptr;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    TAlign FAlign = alNone;
    TAnchors FAnchors = DefaultAnchors;
    // The bounds and the parent's client size when the bounds were last set:
    // what anchors keep when the parent is resized.
    struct TAnchorOrigin {
        TRect Bounds;
        TSize ParentSize;
        bool Valid = false;
    } FAnchorOrigin;
    bool FVisible = true;
    bool FEnabled = true;
    TFont* FFont;
    bool FParentFont = true;
    TColor FColor = clWindow;
    TCursor FCursor = crDefault;
    WideString FHint;
    bool FShowHint = false;
    bool FParentShowHint = true;
    TControlActionLink* FActionLink = nullptr;
    TPopupMenu* FPopupMenu = nullptr;
    TDragMode FDragMode = dmManual;
    TCursor FDragCursor = crDrag;
};

// A control's canvas: it draws on the control's window while the control
// paints; at other times it only measures text.
class TControlCanvas : public TCanvas {
public:
    explicit TControlCanvas(TControl* Control) : FControl(Control) {}
    ~TControlCanvas() override;
    TControl* Control() const { return FControl; }

protected:
    void CreateHandle() override;

private:
    TControl* FControl;
    HDC FMeasureDC = nullptr;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    void WndProc(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;
    // The procedure the widget set calls: WindowProc, with exceptions shown
    // by the application instead of leaving the toolkit's event loop.
    void MainWndProc(TMessage& Message);
    // The control's default window procedure: the widget's own behaviour,
    // replaceable by whoever subclasses the window.
    TWindowProcedure DefWndProc;
    // The controls docked here, in the order they came.
    int DockClientCount() const { return static_cast<int>(FDockClients.size()); }
    TControl* DockClients(int Index) const { return FDockClients.at(static_cast<std::size_t>(Index)); }

    // ---- window ----
    HWND Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    void HandleNeeded();
    // Stores a window made by a CreateWindowHandle override.
    void SetWindowHandle(HWND Value);
    // The window procedure such an override gives the widget set.
    TWindowProcedure MakeWindowProcedure();
    void RecreateWnd();
    void DestroyHandle();

    // ---- children ----
    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* Controls(int Index) const { return FControls.at(static_cast<std::size_t>(Index)); }
    void InsertControl(TControl* AControl);
    void RemoveControl(TControl* AControl);
    // The child at P (client coordinates): the topmost visible one.
    TControl* ControlAtPos(TPoint P, bool AllowDisabled) const;
    bool ContainsControl(const TControl* Control) const;
    void Realign();
    void DisableAlign() { ++FAlignLevel; }
    void EnableAlign();

    // ---- focus ----
    bool Focused();
    virtual bool CanFocus() const;
    virtual void SetFocus();
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool Value) { FTabStop = Value; }
    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int Value) { FTabOrder = Value; }
    // The windowed controls inside this one as the keyboard walks them: the
    // children by TabOrder (those without one last, in their order), each
    // followed by the controls inside it.
    void GetTabOrderList(std::vector<TWinControl*>& List) const;
    // The control after (or before) CurControl in that walk, wrapping round,
    // that can take the focus, is a tab stop when CheckTabStop and a child of
    // this control when CheckParent; nullptr when there is none. A CurControl
    // outside the walk starts it at its beginning (or end).
    TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent) const;
    // Focuses the next control as Tab (GoForward) or Shift+Tab would.
    void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    TRect ClientRect() const override;
    bool Showing() const override;
    void Invalidate() override;
    void Update() override;
    void SetEnabled(bool Value) override;
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    void SetChildOrder(TComponent* Child, int Order) override;
    TComponent* GetChildParent() override { return this; }
    const TActionLinkClass& GetActionLinkClass() const override;

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

protected:
    // Destroys the window while the control is whole (its window procedure
    // may be its own or a trap's), before what it owns is freed.
    void BeforeDestruction() override;
    virtual void CreateParams(TCreateParams& Params);
    virtual void CreateWnd();
    // Makes the window; the default is a plain surface the control paints.
    virtual void CreateWindowHandle(const TCreateParams& Params);
    virtual void DestroyWnd();
    virtual void DestroyWindowHandle();
    virtual void AlignControls(TControl* AControl, TRect& Rect);
    virtual void PaintWindow(TCanvas* Canvas);
    void PaintControls(TCanvas* Canvas);
    void PaintHandler(TMessage& Message);
    // Paints in the window's paint pass: the window itself (PaintWindow)
    // when WithWindow, then the graphic children.
    void PaintOnWindow(bool WithWindow);
    void Loaded() override;
    void FontChanged() override;
    // Keyboard: the form's key preview first, then the control's events.
    // True when the key was used up.
    bool DoKeyDown(TMessage& Message);
    // Runs the command whose shortcut the key is, from the menus and actions
    // that reach this control; true when one ran.
    bool IsMenuKey(Word Key, TShiftState Shift);
    bool DoKeyUp(TMessage& Message);
    bool DoKeyPress(TMessage& Message);
    virtual void KeyDown(Word& Key, TShiftState Shift);
    virtual void KeyUp(Word& Key, TShiftState Shift);
    virtual void KeyPress(WideChar& Key);
    // Whether the control uses Return, Escape or Tab itself (a memo takes
    // Return for a new line); a key it does not use goes to its form as a
    // dialog key (CM_DIALOGKEY), which the default and cancel buttons answer
    // and with which the form moves the focus on Tab.
    virtual bool WantsDialogKey(Word Key) const;
    virtual void DoEnter();
    virtual void DoExit();
    // Handlers.
    virtual void WMPaint(TMessage& Message);
    virtual void WMSize(TMessage& Message);
    virtual void WMMove(TMessage& Message);
    virtual void WMSetFocus(TMessage& Message);
    virtual void WMKillFocus(TMessage& Message);
    virtual void CMRecreateWnd(TMessage& Message);
    void CMDialogKey(TMessage& Message);
    void CMVisibleChanged(TMessage& Message) override;
    // Whether the widget set's window has parts of its own to paint (a
    // native control), which WM_PAINT then leaves to it.
    virtual bool NativePaint() const { return false; }
    // A form answers its KeyPreview: its key events then see its controls'
    // keys first.
    virtual bool KeyPreviewActive() const { return false; }
    // A form runs the menu item or action of a shortcut before the focused
    // control sees the key; true when one ran.
    virtual bool IsShortCut(Word Key, TShiftState Shift);
    // Takes Client in; the default makes it a child filling the site. A
    // failure raises and leaves Client undocked.
    virtual void DockDrop(TControl* Client);
    // Lets Client go; the default takes it out of the site.
    virtual void DoRemoveDockClient(TControl* Client);
    // A docked client's caption (CM_TEXTCHANGED) or visibility
    // (CM_VISIBLECHANGED) changed.
    virtual void DockClientChanged(TControl* Client, Cardinal Msg);

private:
    friend class TControl;
    std::vector<TControl*> FDockClients;
    void UpdateBounds();
    void CreateHandle();
    void AlignChildren();
    void ApplyAnchors(TControl* Child, const TRect& Client);
    bool ForwardMouseToChild(TMessage& Message);

    HWND FHandle = nullptr;
    std::vector<TControl*> FControls; // graphic and windowed children, in z-order
    TControl* FMouseCapture = nullptr;
    int FAlignLevel = 0;
    bool FTabStop = false;
    int FTabOrder = -1;
};

class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TCanvas* Canvas() const { return FCanvas; }
    // Called by the parent's WM_PAINT with the canvas set to paint there.
    void PaintOn(HDC DC, TPoint Origin);

protected:
    virtual void Paint() {}

private:
    TControlCanvas* FCanvas;
};

class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* AOwner);
    ~TCustomControl() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TCanvas* Canvas() const { return FCanvas; }

protected:
    virtual void Paint() {}
    void PaintWindow(TCanvas* Canvas) override;
    void WMPaint(TMessage& Message) override;

private:
    TControlCanvas* FCanvas;
};

// The form (or frame root) a control stands on; nullptr when none.
class TCustomForm;
TCustomForm* GetParentForm(TControl* Control);

// The control whose window Window is; nullptr for a window of no control.
TWinControl* FindControl(HWND Window);
// The control of the program under a screen point: the window there or its
// graphic child at the point; a disabled control answers as its nearest
// enabled parent unless AllowDisabled. nullptr over no window of the program.
TControl* FindDragTarget(TPoint ScreenPos, bool AllowDisabled);

// The first non-empty hint of Control and its parents; empty when none.
WideString GetControlHint(TControl* Control);
// The part of a hint before the first "|" (all of it when there is none),
// and the part after it (all of it when there is none).
WideString GetShortHint(const WideString& Hint);
WideString GetLongHint(const WideString& Hint);

// Enum and set types shared with the published descriptions of descendants.
const TTypeInfo& TypeInfoAlign();
const TTypeInfo& TypeInfoAnchors();

const TTypeInfo& TypeInfoDragMode();

// The mouse's control as the message layer last saw it (for hints and idle
// work); set by every WM_MOUSEMOVE that a control handles.
TControl* MouseControl();
void SetMouseControl(TControl* Control);
