// Windows, their events and the event loop on Qt.
//
// Every window is registered with its procedure and, for top-level windows
// and MDI children, a client widget below the menu bar in which the
// children live. One event filter turns the Qt events of registered widgets
// into window messages; an event whose message reaches DefWindowProc goes on
// to the widget, any other is swallowed.
#include "QtWidgetSet.h"

#include "ComCtrls.h"
#include "QtClickFocus.h"
#include "Grids.h"
#include "ListViews.h"
#include "QtHandles.h"
#include "RichEdit.h"
#include "TreeViews.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimerEvent>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {
// A message being delivered for a Qt event, and whether its default
// handling was asked for.
struct TPending {
    Cardinal Msg;
    bool DefaultReached = false;
    // A paint event and the widget it is for: its default handling paints
    // at once, so the window can draw over what the widget drew.
    QWidget* PaintTarget = nullptr;
    QEvent* PaintEvent = nullptr;
};

struct TWindowData {
    TWindowProcedure Proc;
    QWidget* Client = nullptr;  // where children live and painting happens
    QPointer<QMenuBar> MenuBar; // a menu may go before its window
    QMdiSubWindow* Sub = nullptr;
    WideString Text;            // the text of a plain window
    bool TopLevel = false;
    bool FixedSize = false;
    QScrollArea* Scroll = nullptr; // a scrolling window: Client is its surface
    // An MDI child's maximised state as last set, by the program or the user.
    // Qt drops the flag while the MDI area resizes a maximised child and
    // sets it again only after the child's window has heard of its new
    // size, so the flag itself would tell that window it is no longer
    // maximised.
    bool SubMaximized = false;
    // Bounds the program gave a maximised MDI child: its size once restored.
    // Qt would resize the maximised sub-window past its area and restore it
    // to the size it had before it was maximised.
    std::optional<QRect> SubNormal;
    std::vector<TPending> Pending;
};

class TEventFilter;

std::unordered_map<QWidget*, TWindowData> GWindows;
// The window that lost the focus last, until another one gains it.
QWidget* GFocusLost = nullptr;
// The client widgets, each with its window.
std::unordered_map<QWidget*, QWidget*> GClients;
// The viewports of scrolling windows, each with its window.
std::unordered_map<QWidget*, QWidget*> GViewports;
// The MDI sub-windows, each with the MDI child window it frames.
std::unordered_map<QWidget*, QWidget*> GSubs;
// Receives every timer of SetTimer: one object for all of them, a child of
// the application, so nothing is allocated per timer and nothing is left
// behind when a timer goes off or the program ends. Handles are numbered here,
// never reused, so a stale handle cannot kill a newer timer that Qt gave the
// same timer id.
class TTimerHost : public QObject {
public:
    using QObject::QObject;

    Cardinal Start(Cardinal Milliseconds, std::function<void()> Callback)
    {
        const Cardinal Id = ++FNextId == 0 ? ++FNextId : FNextId;
        const int QtId = startTimer(static_cast<int>(Milliseconds));
        FTimers[Id] = {QtId, std::move(Callback)};
        FIds[QtId] = Id;
        return Id;
    }

    void Kill(Cardinal Id)
    {
        auto It = FTimers.find(Id);
        if (It == FTimers.end())
            return;
        killTimer(It->second.QtId);
        FIds.erase(It->second.QtId);
        FTimers.erase(It);
    }

protected:
    void timerEvent(QTimerEvent* Event) override
    {
        auto Found = FIds.find(Event->timerId());
        if (Found == FIds.end())
            return;
        auto It = FTimers.find(Found->second);
        // A timer goes off once; the callback may start or kill others.
        std::function<void()> Callback = std::move(It->second.Callback);
        Kill(Found->second);
        Callback();
    }

private:
    struct TTimer {
        int QtId = 0;
        std::function<void()> Callback;
    };
    Cardinal FNextId = 0;
    std::unordered_map<Cardinal, TTimer> FTimers;
    std::unordered_map<int, Cardinal> FIds;
};

TTimerHost* GTimerHost = nullptr;
// The MDI child each MDI client last reported active.
std::unordered_map<QMdiArea*, QWidget*> GMdiActive;
TEventFilter* GFilter = nullptr;
// Set while a replacement key event is sent to a widget past the filter.
bool GPassThrough = false;
// The modifiers of the input event being delivered (the platform's key
// state), when one is.
std::optional<Qt::KeyboardModifiers> GEventModifiers;

struct TModifierScope {
    std::optional<Qt::KeyboardModifiers> Saved;
    explicit TModifierScope(Qt::KeyboardModifiers M) : Saved(GEventModifiers) { GEventModifiers = M; }
    ~TModifierScope() { GEventModifiers = Saved; }
};

TWindowData* Data(HWND Window)
{
    auto It = GWindows.find(W(Window));
    return It == GWindows.end() ? nullptr : &It->second;
}

TWindowData& Need(HWND Window)
{
    TWindowData* D = Data(Window);
    if (D == nullptr)
        throw EInvalidOperation(u"Invalid window handle");
    return *D;
}

// Delivers Msg to Window's procedure as the message of a Qt event; true when
// the message reached the window's default handling.
bool Deliver(QWidget* Window, TMessage& Message, QWidget* PaintTarget = nullptr, QEvent* PaintEvent = nullptr)
{
    auto It = GWindows.find(Window);
    if (It == GWindows.end() || !It->second.Proc)
        return true;
    TWindowProcedure Proc = It->second.Proc;
    It->second.Pending.push_back({Message.Msg, false, PaintTarget, PaintEvent});
    Proc(Message);
    auto After = GWindows.find(Window);
    if (After == GWindows.end())
        return false; // the window went while handling its event
    const bool Reached = After->second.Pending.back().DefaultReached;
    After->second.Pending.pop_back();
    return Reached;
}

void Send(QWidget* Window, Cardinal Msg, WPARAM WParam = 0, LPARAM LParam = 0)
{
    auto It = GWindows.find(Window);
    if (It == GWindows.end() || !It->second.Proc)
        return;
    TMessage Message{Msg, WParam, LParam, 0};
    TWindowProcedure Proc = It->second.Proc;
    Proc(Message);
}

void LayoutClient(QWidget* Window, TWindowData& D)
{
    if (D.Client == nullptr || D.Scroll != nullptr)
        return;
    int Top = 0;
    if (D.MenuBar != nullptr) {
        Top = D.MenuBar->sizeHint().height();
        D.MenuBar->setGeometry(0, 0, Window->width(), Top);
    }
    D.Client->setGeometry(0, Top, Window->width(), std::max(0, Window->height() - Top));
}

Word VirtualKey(const QKeyEvent* E)
{
    const int K = E->key();
    if ((E->modifiers() & Qt::KeypadModifier) && K >= Qt::Key_0 && K <= Qt::Key_9)
        return static_cast<Word>(VK_NUMPAD0 + (K - Qt::Key_0));
    if ((K >= Qt::Key_0 && K <= Qt::Key_9) || (K >= Qt::Key_A && K <= Qt::Key_Z))
        return static_cast<Word>(K);
    if (K >= Qt::Key_F1 && K <= Qt::Key_F24)
        return static_cast<Word>(VK_F1 + (K - Qt::Key_F1));
    switch (K) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Semicolon: return 0xBA;
    case Qt::Key_Equal: return 0xBB;
    case Qt::Key_Comma: return 0xBC;
    case Qt::Key_Minus: return 0xBD;
    case Qt::Key_Period: return 0xBE;
    case Qt::Key_Slash: return 0xBF;
    case Qt::Key_QuoteLeft: return 0xC0;
    case Qt::Key_BracketLeft: return 0xDB;
    case Qt::Key_Backslash: return 0xDC;
    case Qt::Key_BracketRight: return 0xDD;
    case Qt::Key_Apostrophe: return 0xDE;
    default: return 0;
    }
}

WPARAM MouseKeys(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Mods)
{
    WPARAM K = 0;
    if (Buttons & Qt::LeftButton)
        K |= MK_LBUTTON;
    if (Buttons & Qt::RightButton)
        K |= MK_RBUTTON;
    if (Buttons & Qt::MiddleButton)
        K |= MK_MBUTTON;
    if (Mods & Qt::ShiftModifier)
        K |= MK_SHIFT;
    if (Mods & Qt::ControlModifier)
        K |= MK_CONTROL;
    return K;
}

Cardinal MouseMessage(QEvent::Type Type, Qt::MouseButton Button)
{
    const bool Down = Type == QEvent::MouseButtonPress;
    const bool Double = Type == QEvent::MouseButtonDblClick;
    switch (Button) {
    case Qt::LeftButton: return Double ? WM_LBUTTONDBLCLK : Down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case Qt::RightButton: return Down || Double ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case Qt::MiddleButton: return Down || Double ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default: return 0;
    }
}

class TEventFilter : public QObject {
public:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    bool KeyPress(QWidget* Window, QWidget* Target, QKeyEvent* E);
};

bool TEventFilter::KeyPress(QWidget* Window, QWidget* Target, QKeyEvent* E)
{
    TMessage Down{WM_KEYDOWN, VirtualKey(E), 0, 0};
    if (Down.WParam != 0 && !Deliver(Window, Down))
        return true;
    const QString Text = E->text();
    if (Text.isEmpty())
        return false;
    QString Result;
    for (QChar C : Text) {
        TMessage Char{WM_CHAR, C.unicode(), 0, 0};
        if (!Deliver(Window, Char))
            continue;
        const auto Typed = static_cast<char16_t>(Char.WParam & 0xFFFF);
        if (Typed != 0)
            Result.append(QChar(Typed));
    }
    if (Result == Text)
        return false;
    // A handler changed or swallowed characters: the widget gets what is left.
    if (!Result.isEmpty() && GWindows.count(Window) != 0) {
        QKeyEvent Replacement(QEvent::KeyPress, E->key(), E->modifiers(), Result);
        GPassThrough = true;
        QCoreApplication::sendEvent(Target, &Replacement);
        GPassThrough = false;
    }
    return true;
}

bool TEventFilter::eventFilter(QObject* Watched, QEvent* Event)
{
    if (GPassThrough || !Watched->isWidgetType())
        return false;
    auto* Widget = static_cast<QWidget*>(Watched);
    if (auto View = GViewports.find(Widget); View != GViewports.end()) {
        // A scrolling window's client size is its viewport's.
        if (Event->type() == QEvent::Resize) {
            const QSize S = static_cast<QResizeEvent*>(Event)->size();
            Send(View->second, WM_SIZE, 0,
                 static_cast<LPARAM>(MakeLong(static_cast<Word>(S.width()), static_cast<Word>(S.height()))));
        }
        return false;
    }
    if (auto Sub = GSubs.find(Widget); Sub != GSubs.end()) {
        if (Event->type() == QEvent::WindowStateChange) {
            // Only real changes: Qt's own overriding of the flag is not one.
            if (!static_cast<QWindowStateChangeEvent*>(Event)->isOverride())
                if (auto Child = GWindows.find(Sub->second); Child != GWindows.end()) {
                    TWindowData& D = Child->second;
                    D.SubMaximized = Widget->windowState().testFlag(Qt::WindowMaximized);
                    if (!D.SubMaximized && !Widget->isMinimized() && D.SubNormal) {
                        // Once Qt has put back the size it kept.
                        const QRect Normal = *std::exchange(D.SubNormal, std::nullopt);
                        QPointer<QWidget> Restored = Widget;
                        QMetaObject::invokeMethod(
                            Widget,
                            [Restored, Normal] {
                                if (Restored && Restored->windowState() == Qt::WindowNoState)
                                    Restored->setGeometry(Normal);
                            },
                            Qt::QueuedConnection);
                    }
                }
            return false;
        }
        // Closing an MDI child's frame asks the form, as closing a window does.
        if (Event->type() != QEvent::Close)
            return false;
        TMessage M{WM_CLOSE, 0, 0, 0};
        if (Deliver(Sub->second, M))
            return false;
        Event->ignore();
        return true;
    }
    QWidget* Window = Widget;
    bool IsClient = false;
    if (auto It = GClients.find(Widget); It != GClients.end()) {
        Window = It->second;
        IsClient = true;
    }
    auto It = GWindows.find(Window);
    if (It == GWindows.end())
        return false;
    const bool HasClient = It->second.Client != nullptr;
    switch (Event->type()) {
    case QEvent::Paint: {
        if (HasClient && !IsClient)
            return false;
        TMessage M{WM_PAINT, 0, 0, 0};
        return !Deliver(Window, M, Widget, Event);
    }
    case QEvent::Resize: {
        if (IsClient || It->second.Scroll != nullptr)
            return false;
        LayoutClient(Window, It->second);
        const QSize S = HasClient ? It->second.Client->size() : Window->size();
        Send(Window, WM_SIZE, 0, static_cast<LPARAM>(MakeLong(static_cast<Word>(S.width()), static_cast<Word>(S.height()))));
        return false;
    }
    case QEvent::Move:
        if (!IsClient)
            Send(Window, WM_MOVE, 0, PointToLParam(Window->x(), Window->y()));
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* E = static_cast<QMouseEvent*>(Event);
        // A window that a modal one disabled takes no mouse input; its
        // top-level window hears of a click, so it can point to the dialog.
        if (QWidget* Top = Window->window(); !Top->isEnabled()) {
            if (Event->type() == QEvent::MouseButtonPress && E->button() == Qt::LeftButton && GWindows.count(Top) != 0)
                Send(Top, WM_SETCURSOR, reinterpret_cast<WPARAM>(H(Window)), static_cast<LPARAM>(MakeLong(HTERROR, WM_LBUTTONDOWN)));
            return true;
        }
        if (HasClient && !IsClient)
            return false;
        const Cardinal Msg = Event->type() == QEvent::MouseMove ? WM_MOUSEMOVE : MouseMessage(Event->type(), E->button());
        if (Msg == 0)
            return false;
        const QPoint P = E->position().toPoint();
        TModifierScope Modifiers(E->modifiers());
        TMessage M{Msg, MouseKeys(E->buttons(), E->modifiers()), PointToLParam(P.x(), P.y()), 0};
        return !Deliver(Window, M);
    }
    case QEvent::KeyPress: {
        auto* E = static_cast<QKeyEvent*>(Event);
        TModifierScope Modifiers(E->modifiers());
        return KeyPress(Window, Widget, E);
    }
    case QEvent::KeyRelease: {
        auto* E = static_cast<QKeyEvent*>(Event);
        TModifierScope Modifiers(E->modifiers());
        TMessage M{WM_KEYUP, VirtualKey(E), 0, 0};
        return M.WParam != 0 && !Deliver(Window, M);
    }
    // WM_SETFOCUS names the window that lost the focus, as Qt takes it away
    // before it gives it.
    case QEvent::FocusIn: {
        QWidget* Previous = GFocusLost == Window ? nullptr : GFocusLost;
        GFocusLost = nullptr;
        Send(Window, WM_SETFOCUS, reinterpret_cast<WPARAM>(Previous));
        return false;
    }
    case QEvent::FocusOut:
        GFocusLost = Window;
        Send(Window, WM_KILLFOCUS);
        return false;
    case QEvent::WindowActivate:
        if (!IsClient)
            Send(Window, WM_ACTIVATE, 1);
        return false;
    case QEvent::WindowDeactivate:
        if (!IsClient)
            Send(Window, WM_ACTIVATE, 0);
        return false;
    case QEvent::Close: {
        if (IsClient)
            return false;
        TMessage M{WM_CLOSE, 0, 0, 0};
        if (Deliver(Window, M))
            return false;
        Event->ignore();
        return true;
    }
    default: return false;
    }
}

// Tells every top-level window that the program became active or inactive.
void SendActivateApp(bool Active)
{
    std::vector<QWidget*> TopLevels;
    for (const auto& [Widget, Data] : GWindows)
        if (Data.TopLevel)
            TopLevels.push_back(Widget);
    for (QWidget* Widget : TopLevels)
        Send(Widget, WM_ACTIVATEAPP, Active ? 1 : 0);
}

// The one filter of every window's events, made with the first window.
TEventFilter* Filter()
{
    if (GFilter == nullptr) {
        GFilter = new TEventFilter;
        QObject::connect(qApp, &QGuiApplication::applicationStateChanged, GFilter,
                         [](Qt::ApplicationState State) { SendActivateApp(State == Qt::ApplicationActive); });
    }
    return GFilter;
}

void Register(QWidget* Widget, TWindowData Data)
{
    Widget->installEventFilter(Filter());
    if (Data.Client != nullptr) {
        Data.Client->installEventFilter(GFilter);
        Data.Client->setMouseTracking(true);
        GClients[Data.Client] = Widget;
    }
    if (Data.Scroll != nullptr) {
        Data.Scroll->viewport()->installEventFilter(GFilter);
        GViewports[Data.Scroll->viewport()] = Widget;
    }
    Widget->setMouseTracking(true);
    GWindows[Widget] = std::move(Data);
    // A widget deleted by Qt with its parent leaves no stale entry.
    QObject::connect(Widget, &QObject::destroyed, [Widget](QObject*) {
        auto It = GWindows.find(Widget);
        if (It == GWindows.end())
            return;
        if (It->second.Client != nullptr)
            GClients.erase(It->second.Client);
        if (It->second.Sub != nullptr)
            GSubs.erase(It->second.Sub);
        if (It->second.Scroll != nullptr)
            GViewports.erase(It->second.Scroll->viewport());
        GWindows.erase(It);
    });
}

QWidget* ContainerOf(HWND Parent)
{
    TWindowData* D = Data(Parent);
    if (D != nullptr && D->Client != nullptr)
        return D->Client;
    return W(Parent);
}

Qt::WindowFlags TopLevelFlags(const TCreateParams& P)
{
    if ((P.Style & WS_CAPTION) != WS_CAPTION) {
        Qt::WindowFlags F = Qt::FramelessWindowHint;
        if (P.ExStyle & WS_EX_TOOLWINDOW)
            F |= Qt::ToolTip;
        else
            F |= Qt::Window;
        if (P.ExStyle & WS_EX_TOPMOST)
            F |= Qt::WindowStaysOnTopHint;
        return F;
    }
    Qt::WindowFlags F = (P.ExStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : (P.ExStyle & WS_EX_DLGMODALFRAME) ? Qt::Dialog : Qt::Window;
    F |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (P.Style & WS_SYSMENU)
        F |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (P.Style & WS_MINIMIZEBOX)
        F |= Qt::WindowMinimizeButtonHint;
    if (P.Style & WS_MAXIMIZEBOX)
        F |= Qt::WindowMaximizeButtonHint;
    if (P.ExStyle & WS_EX_TOPMOST)
        F |= Qt::WindowStaysOnTopHint;
    return F;
}

Qt::CursorShape CursorShape(TSystemCursor Cursor)
{
    switch (Cursor) {
    case TSystemCursor::IBeam: return Qt::IBeamCursor;
    case TSystemCursor::Wait: return Qt::WaitCursor;
    case TSystemCursor::Cross: return Qt::CrossCursor;
    case TSystemCursor::HandPoint: return Qt::PointingHandCursor;
    case TSystemCursor::SizeAll: return Qt::SizeAllCursor;
    case TSystemCursor::SizeNS: return Qt::SizeVerCursor;
    case TSystemCursor::SizeWE: return Qt::SizeHorCursor;
    case TSystemCursor::No:
    case TSystemCursor::NoDrop: return Qt::ForbiddenCursor;
    case TSystemCursor::Drag: return Qt::DragMoveCursor;
    default: return Qt::ArrowCursor;
    }
}

TWidgetSet* MakeQtWidgetSet()
{
    return new TQtWidgetSet;
}

// How deeply Qt is delivering events now: 0 outside every event.
int GDeliveryDepth = 0;

// The application counts how deeply it delivers events, so a window or menu
// freed by a command run from an event outlives that event.
class TOrvQApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* Receiver, QEvent* Event) override
    {
        ++GDeliveryDepth;
        struct TLeave {
            ~TLeave() { --GDeliveryDepth; }
        } Leave;
        return QApplication::notify(Receiver, Event);
    }
};
} // namespace

void QtDispose(QObject* Object)
{
    if (Object == nullptr)
        return;
    if (GDeliveryDepth == 0) {
        delete Object;
        return;
    }
    // Qt's code that delivers the event may still use the object: it goes
    // once control is back in the loop below that event, as deleteLater does.
    if (Object->isWidgetType())
        static_cast<QWidget*>(Object)->hide();
    Object->deleteLater();
}

void QtAddWindowPart(QWidget* Window, QWidget* Part)
{
    Part->installEventFilter(Filter());
    GClients[Part] = Window;
    QObject::connect(Part, &QObject::destroyed, [Part](QObject*) { GClients.erase(Part); });
}

// Kept by the linker (see CMakeLists.txt): registers the widget set.
extern "C" {
extern const int OrvQtWidgetSetInstalled;
const int OrvQtWidgetSetInstalled = (RegisterWidgetSet(&MakeQtWidgetSet), 1);
}

TQtWidgetSet::TQtWidgetSet()
{
    if (QApplication::instance() == nullptr) {
        static int Argc = 1;
        static char Name[] = "orv";
        static char* Argv[] = {Name, nullptr};
        new TOrvQApplication(Argc, Argv);
    }
    QtInstallClipboardImageAccess();
    QtInstallFontDialog();
}

namespace {
// A scroll box's range is known only once it is laid out on screen: a
// position asked for before then (a window placing its view as it opens) is
// kept and taken as soon as the range holds it, unless the user scrolls first.
const char* const WantedScrollPosition = "orvWantedScrollPosition";

void KeepWantedScrollPosition(QScrollBar* Bar)
{
    QObject::connect(Bar, &QScrollBar::rangeChanged, Bar, [Bar](int, int) {
        const QVariant Wanted = Bar->property(WantedScrollPosition);
        if (!Wanted.isValid())
            return;
        Bar->setValue(Wanted.toInt());
        if (Bar->value() == Wanted.toInt())
            Bar->setProperty(WantedScrollPosition, QVariant());
    });
    QObject::connect(Bar, &QScrollBar::actionTriggered, Bar,
                     [Bar](int) { Bar->setProperty(WantedScrollPosition, QVariant()); });
}

void SetWantedScrollPosition(QScrollBar* Bar, int Value)
{
    Bar->setValue(Value);
    Bar->setProperty(WantedScrollPosition, Bar->value() == Value ? QVariant() : QVariant(Value));
}
} // namespace

HWND TQtWidgetSet::CreateWindow(const TCreateParams& Params, WideStringView NativeClass, TWindowProcedure Proc)
{
    TWindowData D;
    D.Proc = std::move(Proc);
    D.Text = Params.Caption;
    QWidget* Widget = nullptr;
    const bool MdiChild = (Params.ExStyle & WS_EX_MDICHILD) != 0;
    const bool Child = !MdiChild && (Params.Style & WS_CHILD) != 0;
    if (Child) {
        if (Params.WndParent == nullptr)
            throw EInvalidOperation(u"A child window needs a parent");
        QWidget* Parent = ContainerOf(Params.WndParent);
        if (QWidget* Standard = QtCreateStdControl(Params, NativeClass, Parent)) {
            Widget = Standard;
        } else if (NativeClass == NativeButton) {
            auto* Button = new QPushButton(Q(Params.Caption), Parent);
            QObject::connect(Button, &QPushButton::clicked, [Button] {
                Send(Button, CN_COMMAND, MakeLong(0, BN_CLICKED), 0);
            });
            Widget = Button;
        } else if (NativeClass == NativeRichEdit) {
            Widget = QtCreateRichEdit(Params, Parent);
        } else if (NativeClass == NativeToolBar) {
            Widget = new QWidget(Parent);
            KeepFocusOnClick(Widget);
        } else if (NativeClass == NativeProgressBar) {
            Widget = QtCreateProgressBar(Parent);
        } else if (QWidget* Date = QtCreateDateControl(Params, NativeClass, Parent)) {
            Widget = Date;
        } else if (NativeClass == NativeListView) {
            Widget = QtCreateListView(Parent, Params.Style);
        } else if (NativeClass == NativeTreeView) {
            Widget = QtCreateTreeView(Parent, Params.Style);
        } else if (NativeClass == NativeGrid) {
            Widget = QtCreateGridSurface(Parent);
        } else if (NativeClass == NativeMdiClient) {
            auto* Area = new QMdiArea(Parent);
            QObject::connect(Area, &QMdiArea::subWindowActivated, [Area](QMdiSubWindow* Activated) {
                QWidget* Now = Activated == nullptr ? nullptr : Activated->widget();
                QWidget*& Previous = GMdiActive[Area];
                if (Now == Previous)
                    return;
                QWidget* Old = GWindows.count(Previous) != 0 ? Previous : nullptr;
                Previous = Now;
                const auto WOld = reinterpret_cast<WPARAM>(Old);
                const auto LNew = reinterpret_cast<LPARAM>(Now);
                if (Old != nullptr)
                    Send(Old, WM_MDIACTIVATE, WOld, LNew);
                if (Now != nullptr)
                    Send(Now, WM_MDIACTIVATE, WOld, LNew);
            });
            QObject::connect(Area, &QObject::destroyed, [Area](QObject*) { GMdiActive.erase(Area); });
            Widget = Area;
        } else if (NativeClass == NativeScrollBox) {
            auto* Area = new QScrollArea(Parent);
            D.Client = new QWidget;
            D.Client->setFocusPolicy(Qt::ClickFocus);
            Area->setWidget(D.Client);
            KeepWantedScrollPosition(Area->horizontalScrollBar());
            KeepWantedScrollPosition(Area->verticalScrollBar());
            D.Scroll = Area;
            Widget = Area;
        } else {
            Widget = new QWidget(Parent);
            Widget->setFocusPolicy(Qt::ClickFocus);
        }
        Widget->setGeometry(Params.X, Params.Y, Params.Width, Params.Height);
    } else {
        Widget = new QWidget(nullptr, MdiChild ? Qt::Widget : TopLevelFlags(Params));
        D.TopLevel = !MdiChild;
        D.FixedSize = D.TopLevel && (Params.Style & (WS_THICKFRAME | WS_CAPTION)) == WS_CAPTION;
        D.Client = new QWidget(Widget);
        D.Client->setFocusPolicy(Qt::ClickFocus);
        Widget->setWindowTitle(Q(Params.Caption));
        if (MdiChild) {
            auto* Area = qobject_cast<QMdiArea*>(W(Params.WndParent));
            if (Area == nullptr)
                throw EInvalidOperation(u"Cannot create form. No MDI forms are currently active");
            D.Sub = Area->addSubWindow(Widget);
            D.Sub->setAttribute(Qt::WA_DeleteOnClose, false);
            D.Sub->setWindowTitle(Q(Params.Caption));
            D.Sub->setGeometry(Params.X, Params.Y, Params.Width, Params.Height);
            D.Sub->installEventFilter(Filter());
            GSubs[D.Sub] = Widget;
            if (D.FixedSize)
                Widget->setFixedSize(Params.Width, Params.Height);
        } else {
            // A top-level window's position is its frame's, as the window
            // manager places frames; without one the window manager places
            // the window where it puts a new window.
            QSize Size(Params.Width, Params.Height);
            if (Params.Width == CW_USEDEFAULT) {
                const QRect Area = Widget->screen()->availableGeometry();
                Size = {Area.width() * 3 / 4, Area.height() * 3 / 4};
            }
            Widget->resize(Size);
            // Made now, so that a move places the frame and not the client
            // area also before the window first shows.
            Widget->winId();
            // An owned window stays over its owner's window, as the desktop
            // keeps a transient window over the one it belongs to.
            if (Params.WndParent != nullptr)
                if (QWindow* Owner = W(Params.WndParent)->window()->windowHandle())
                    Widget->windowHandle()->setTransientParent(Owner);
            if (Params.X != CW_USEDEFAULT)
                Widget->move(Params.X, Params.Y);
            if (D.FixedSize)
                Widget->setFixedSize(Size);
        }
    }
    if (Params.Style & WS_DISABLED)
        Widget->setEnabled(false);
    Register(Widget, std::move(D));
    TWindowData& Registered = GWindows[Widget];
    LayoutClient(Widget, Registered);
    // A top-level window is shown by its control once the control holds the
    // handle: showing activates it, and the activation is a message.
    if (Child)
        Widget->setVisible((Params.Style & WS_VISIBLE) != 0);
    return H(Widget);
}

void TQtWidgetSet::DestroyWindow(HWND Window)
{
    TWindowData* D = Data(Window);
    if (D == nullptr)
        return;
    if (GFocusLost == W(Window))
        GFocusLost = nullptr;
    Send(W(Window), WM_DESTROY);
    D = Data(Window);
    if (D == nullptr)
        return;
    if (D->MenuBar != nullptr) {
        D->MenuBar->hide();
        D->MenuBar->setParent(nullptr);
    }
    QMdiSubWindow* Sub = D->Sub;
    if (D->Client != nullptr)
        GClients.erase(D->Client);
    if (Sub != nullptr)
        GSubs.erase(Sub);
    if (D->Scroll != nullptr)
        GViewports.erase(D->Scroll->viewport());
    GWindows.erase(W(Window));
    if (Sub != nullptr) {
        if (QMdiArea* Area = Sub->mdiArea())
            Area->removeSubWindow(Sub);
        QtDispose(Sub);
    } else
        QtDispose(W(Window));
}

bool TQtWidgetSet::IsWindow(HWND Window)
{
    return Data(Window) != nullptr;
}

TWindowProcedure TQtWidgetSet::GetWindowProc(HWND Window)
{
    TWindowData* D = Data(Window);
    return D == nullptr ? TWindowProcedure() : D->Proc;
}

TWindowProcedure TQtWidgetSet::SetWindowProc(HWND Window, TWindowProcedure Proc)
{
    return std::exchange(Need(Window).Proc, std::move(Proc));
}

void TQtWidgetSet::DefWindowProc(HWND Window, TMessage& Message)
{
    TWindowData* D = Data(Window);
    if (D == nullptr)
        return;
    for (auto It = D->Pending.rbegin(); It != D->Pending.rend(); ++It)
        if (It->Msg == Message.Msg && !It->DefaultReached) {
            if (It->PaintEvent != nullptr) {
                // The widget paints now, past this filter; the event is then
                // handled, and nothing is painted over what comes next.
                QWidget* Target = It->PaintTarget;
                QEvent* Event = std::exchange(It->PaintEvent, nullptr);
                const bool Saved = std::exchange(GPassThrough, true);
                QCoreApplication::sendEvent(Target, Event);
                GPassThrough = Saved;
                return;
            }
            It->DefaultReached = true;
            return;
        }
    QWidget* Widget = W(Window);
    if (QtStdControlMessage(Widget, Message) || QtRichEditMessage(Widget, Message))
        return;
    const auto ReadText = [&]() -> WideString {
        if (auto* Button = qobject_cast<QPushButton*>(Widget))
            return FromQ(Button->text());
        return D->Text;
    };
    switch (Message.Msg) {
    case WM_NCLBUTTONDOWN:
        // The window manager sizes the window from its corner, as the user
        // drags.
        if (Message.WParam == HTBOTTOMRIGHT && D->TopLevel)
            if (QWindow* Native = Widget->windowHandle(); Native != nullptr && !D->FixedSize)
                Native->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
        return;
    case WM_SETTEXT: {
        const WideString Text =
            Message.LParam == 0 ? WideString() : WideString(reinterpret_cast<const WideChar*>(Message.LParam));
        D->Text = Text;
        if (auto* Button = qobject_cast<QPushButton*>(Widget))
            Button->setText(Q(Text));
        else if (D->Client != nullptr) {
            Widget->setWindowTitle(Q(Text));
            if (D->Sub != nullptr)
                D->Sub->setWindowTitle(Q(Text));
        } else
            Widget->update();
        Message.Result = 1;
        return;
    }
    case WM_GETTEXTLENGTH: Message.Result = static_cast<LRESULT>(ReadText().size()); return;
    case WM_GETTEXT: {
        if (Message.WParam == 0 || Message.LParam == 0)
            return;
        const WideString Text = ReadText();
        auto* Buffer = reinterpret_cast<WideChar*>(Message.LParam);
        const std::size_t Count = std::min<std::size_t>(Text.size(), Message.WParam - 1);
        std::copy_n(Text.data(), Count, Buffer);
        Buffer[Count] = 0;
        Message.Result = static_cast<LRESULT>(Count);
        return;
    }
    default:
        if (QtGridMessage(Widget, Message) || QtDateControlMessage(Widget, Message))
            return;
        if (!QtProgressBarMessage(Widget, Message) && !QtListViewMessage(Widget, Message))
            QtTreeViewMessage(Widget, Message);
        return;
    }
}

void TQtWidgetSet::SetBounds(HWND Window, int X, int Y, int Width, int Height)
{
    TWindowData& D = Need(Window);
    if (D.Sub != nullptr) {
        if (D.Sub->windowState().testFlag(Qt::WindowMaximized) && !D.Sub->isMinimized()) {
            D.SubNormal = QRect(X, Y, Width, Height);
            // The window keeps filling the area: it hears its size again.
            const QSize S = D.Client->size();
            Send(W(Window), WM_SIZE, 0,
                 static_cast<LPARAM>(MakeLong(static_cast<Word>(S.width()), static_cast<Word>(S.height()))));
        } else
            D.Sub->setGeometry(X, Y, Width, Height);
        return;
    }
    QWidget* Widget = W(Window);
    if (D.TopLevel) {
        // Moved only when asked to: a window the window manager placed
        // stays where it put it.
        if (Widget->pos() != QPoint(X, Y))
            Widget->move(X, Y);
        if (D.FixedSize)
            Widget->setFixedSize(Width, Height);
        Widget->resize(Width, Height);
    } else
        Widget->setGeometry(X, Y, Width, Height);
    LayoutClient(Widget, D);
}

TRect TQtWidgetSet::GetBounds(HWND Window)
{
    TWindowData& D = Need(Window);
    if (D.TopLevel) {
        const QWidget* Widget = W(Window);
        return Bounds(Widget->x(), Widget->y(), Widget->width(), Widget->height());
    }
    const QRect R = D.Sub != nullptr ? D.Sub->geometry() : W(Window)->geometry();
    return Bounds(R.x(), R.y(), R.width(), R.height());
}

void TQtWidgetSet::SetScrollRange(HWND Window, int Width, int Height)
{
    TWindowData& D = Need(Window);
    if (D.Scroll == nullptr)
        return;
    const QSize View = D.Scroll->viewport()->size();
    D.Client->resize(std::max(Width, View.width()), std::max(Height, View.height()));
}

TPoint TQtWidgetSet::GetScrollOffset(HWND Window)
{
    TWindowData& D = Need(Window);
    if (D.Scroll == nullptr)
        return {0, 0};
    return {D.Scroll->horizontalScrollBar()->value(), D.Scroll->verticalScrollBar()->value()};
}

void TQtWidgetSet::SetScrollOffset(HWND Window, TPoint Offset)
{
    TWindowData& D = Need(Window);
    if (D.Scroll == nullptr)
        return;
    SetWantedScrollPosition(D.Scroll->horizontalScrollBar(), Offset.X);
    SetWantedScrollPosition(D.Scroll->verticalScrollBar(), Offset.Y);
}

TSize TQtWidgetSet::GetClientSize(HWND Window)
{
    TWindowData& D = Need(Window);
    if (D.Scroll != nullptr)
        return {D.Scroll->viewport()->width(), D.Scroll->viewport()->height()};
    if (D.Client == nullptr)
        return {W(Window)->width(), W(Window)->height()};
    LayoutClient(W(Window), D);
    return {D.Client->width(), D.Client->height()};
}

void TQtWidgetSet::ShowWindow(HWND Window, bool Visible)
{
    TWindowData& D = Need(Window);
    if (D.Sub != nullptr)
        D.Sub->setVisible(Visible);
    W(Window)->setVisible(Visible);
}

bool TQtWidgetSet::IsWindowVisible(HWND Window)
{
    return Data(Window) != nullptr && W(Window)->isVisible();
}

void TQtWidgetSet::EnableWindow(HWND Window, bool Enabled)
{
    Need(Window);
    W(Window)->setEnabled(Enabled);
}

void TQtWidgetSet::SetFocus(HWND Window)
{
    TWindowData& D = Need(Window);
    QWidget* Target = W(Window);
    if (D.TopLevel && D.Client != nullptr)
        Target = D.Client;
    // Focusing a control activates its window, as the suite expects.
    QWidget* Top = Target->window();
    if (!Top->isActiveWindow()) {
        Top->activateWindow();
        QApplication::setActiveWindow(Top);
    }
    Target->setFocus(Qt::OtherFocusReason);
}

HWND TQtWidgetSet::GetFocus()
{
    QWidget* Focus = QApplication::focusWidget();
    if (Focus == nullptr)
        return nullptr;
    if (auto It = GClients.find(Focus); It != GClients.end())
        return H(It->second);
    return GWindows.count(Focus) != 0 ? H(Focus) : nullptr;
}

// The area a window's client coordinates start from. A scrolling view (list,
// tree, list box, rich edit) gives its mouse positions and item rectangles in
// its viewport's coordinates, below its header and inside its frame, so its
// client point maps from there.
QWidget* ClientAreaOf(HWND Window)
{
    QWidget* Container = ContainerOf(Window);
    if (auto* Area = qobject_cast<QAbstractScrollArea*>(Container); Area != nullptr && Area == W(Window))
        return Area->viewport();
    return Container;
}

TPoint TQtWidgetSet::ClientToScreen(HWND Window, TPoint P)
{
    const QPoint G = ClientAreaOf(Window)->mapToGlobal(QPoint(P.X, P.Y));
    return {G.x(), G.y()};
}

HWND TQtWidgetSet::WindowFromPoint(TPoint ScreenPos)
{
    for (QWidget* Widget = QApplication::widgetAt(QPoint(ScreenPos.X, ScreenPos.Y)); Widget != nullptr;
         Widget = Widget->parentWidget()) {
        if (GWindows.count(Widget) != 0)
            return H(Widget);
        if (auto Part = GClients.find(Widget); Part != GClients.end())
            return H(Part->second);
        if (auto View = GViewports.find(Widget); View != GViewports.end())
            return H(View->second);
    }
    return nullptr;
}

TShiftState TQtWidgetSet::GetShiftState()
{
    const Qt::KeyboardModifiers M = GEventModifiers.value_or(QApplication::keyboardModifiers());
    TShiftState S = 0;
    if (M & Qt::ShiftModifier)
        S |= ssShift;
    if (M & Qt::ControlModifier)
        S |= ssCtrl;
    if (M & Qt::AltModifier)
        S |= ssAlt;
    return S;
}

bool TQtWidgetSet::IsKeyDownNow(Word VirtualKey)
{
    // Qt can ask the window system for the modifiers and mouse buttons only.
    switch (VirtualKey) {
    case VK_SHIFT:
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    case VK_CONTROL:
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    case VK_MENU:
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
    case VK_LBUTTON:
        return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
    case VK_RBUTTON:
        return QGuiApplication::mouseButtons().testFlag(Qt::RightButton);
    case VK_MBUTTON:
        return QGuiApplication::mouseButtons().testFlag(Qt::MiddleButton);
    default:
        return false;
    }
}

void TQtWidgetSet::BringToFront(HWND Window)
{
    TWindowData& D = Need(Window);
    if (D.Sub != nullptr)
        D.Sub->raise();
    W(Window)->raise();
    if (D.TopLevel)
        W(Window)->activateWindow();
}

void TQtWidgetSet::FlashWindow(HWND Window, int Count, int Rate)
{
    QApplication::alert(W(Window)->window(), std::max(1, Count * Rate * 2));
}

void TQtWidgetSet::Beep()
{
    QApplication::beep();
}

bool TQtWidgetSet::IsApplicationActive()
{
    return QApplication::activeWindow() != nullptr;
}

void TQtWidgetSet::SetWindowModal(HWND Window, bool Modal)
{
    Need(Window);
    W(Window)->setWindowModality(Modal ? Qt::ApplicationModal : Qt::NonModal);
}

void TQtWidgetSet::SetWindowState(HWND Window, int State)
{
    TWindowData& D = Need(Window);
    QWidget* Target = D.Sub != nullptr ? static_cast<QWidget*>(D.Sub) : W(Window);
    if (!D.TopLevel && D.Sub == nullptr)
        return;
    if (D.Sub != nullptr && State == 2) {
        // Maximised once the events of the moment are done: a form shown
        // while it is still being made gets its designed size first, which
        // Qt then keeps as the size to restore to. Until then the window
        // counts as maximised.
        D.SubMaximized = true;
        QPointer<QMdiSubWindow> Sub = D.Sub;
        QMetaObject::invokeMethod(
            Sub,
            [Sub, Window] {
                const TWindowData* Now = Data(Window);
                if (Sub && Now != nullptr && Now->Sub == Sub && Now->SubMaximized && !Sub->isMaximized())
                    Sub->showMaximized();
            },
            Qt::QueuedConnection);
        return;
    }
    if (D.Sub != nullptr)
        D.SubMaximized = false;
    switch (State) {
    case 1: Target->showMinimized(); break;
    case 2: Target->showMaximized(); break;
    default:
        if (Target->isVisible())
            Target->showNormal();
        break;
    }
}

int TQtWidgetSet::GetWindowState(HWND Window)
{
    TWindowData& D = Need(Window);
    const QWidget* Target = D.Sub != nullptr ? static_cast<QWidget*>(D.Sub) : W(Window);
    if (Target->isMinimized())
        return 1;
    if (D.Sub != nullptr)
        return D.SubMaximized ? 2 : 0;
    return Target->isMaximized() ? 2 : 0;
}

void TQtWidgetSet::Invalidate(HWND Window)
{
    TWindowData& D = Need(Window);
    (D.Client != nullptr ? D.Client : W(Window))->update();
}

void TQtWidgetSet::UpdateWindow(HWND Window)
{
    TWindowData& D = Need(Window);
    (D.Client != nullptr ? D.Client : W(Window))->repaint();
}

void TQtWidgetSet::SetWindowCursor(HWND Window, TSystemCursor Cursor)
{
    Need(Window);
    if (Cursor == TSystemCursor::Default)
        W(Window)->unsetCursor();
    else
        W(Window)->setCursor(CursorShape(Cursor));
}

void TQtWidgetSet::SetWindowFont(HWND Window, const TFontData& Font)
{
    Need(Window);
    QFont F(Q(Font.Name));
    F.setPixelSize(std::max(1, (Font.Size * 96 + 36) / 72));
    F.setBold(Font.Bold);
    F.setItalic(Font.Italic);
    F.setUnderline(Font.Underline);
    F.setStrikeOut(Font.StrikeOut);
    W(Window)->setFont(F);
}

HBITMAP TQtWidgetSet::GrabWindow(HWND Window)
{
    TWindowData& D = Need(Window);
    QWidget* Widget = W(Window);
    LayoutClient(Widget, D);
    if (D.MenuBar != nullptr)
        D.MenuBar->show();
    if (D.Client != nullptr)
        D.Client->show();
    return reinterpret_cast<HBITMAP>(new QImage(Widget->grab().toImage()));
}

HBITMAP TQtWidgetSet::MessageIcon(Cardinal IconFlag, int Size)
{
    QStyle::StandardPixmap Kind;
    switch (IconFlag & 0xF0) {
    case MB_ICONERROR: Kind = QStyle::SP_MessageBoxCritical; break;
    case MB_ICONQUESTION: Kind = QStyle::SP_MessageBoxQuestion; break;
    case MB_ICONWARNING: Kind = QStyle::SP_MessageBoxWarning; break;
    case MB_ICONINFORMATION: Kind = QStyle::SP_MessageBoxInformation; break;
    default: return nullptr;
    }
    const QIcon Icon = QApplication::style()->standardIcon(Kind);
    QImage Image = Icon.pixmap(Size, Size).toImage().convertToFormat(QImage::Format_ARGB32);
    return reinterpret_cast<HBITMAP>(new QImage(std::move(Image)));
}

HBITMAP TQtWidgetSet::FileTypeIcon(const WideString& FileName, int Size)
{
    // The file's MIME type in the icon theme (by its contents when it exists,
    // else by its name), then the type's generic icon, then the style's.
    // A list asks at every paint of every row: each kind is drawn once per
    // size and the image shared after that.
    static std::map<std::pair<QString, int>, QImage> Drawn;
    const QFileInfo Info(Q(FileName));
    const QMimeType Type = QMimeDatabase().mimeTypeForFile(
        Info, Info.exists() ? QMimeDatabase::MatchDefault : QMimeDatabase::MatchExtension);
    const auto Key = std::make_pair(Type.name(), Size);
    auto Found = Drawn.find(Key);
    if (Found == Drawn.end()) {
        QIcon Icon = QIcon::fromTheme(Type.iconName(), QIcon::fromTheme(Type.genericIconName()));
        if (Icon.isNull())
            Icon = QApplication::style()->standardIcon(Info.isDir() ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
        QImage Image;
        if (!Icon.isNull())
            Image = Icon.pixmap(Size, Size).toImage().convertToFormat(QImage::Format_ARGB32);
        Found = Drawn.emplace(Key, std::move(Image)).first;
    }
    if (Found->second.isNull())
        return nullptr;
    return reinterpret_cast<HBITMAP>(new QImage(Found->second));
}

void TQtWidgetSet::SetApplicationIcon(HBITMAP Picture)
{
    QApplication::setWindowIcon(Picture != nullptr ? QIcon(QPixmap::fromImage(*reinterpret_cast<QImage*>(Picture)))
                                                   : QIcon());
}

HWND TQtWidgetSet::GetActiveMdiChild(HWND MdiClient)
{
    auto* Area = qobject_cast<QMdiArea*>(W(MdiClient));
    if (Area == nullptr || Area->activeSubWindow() == nullptr)
        return nullptr;
    return H(Area->activeSubWindow()->widget());
}

void TQtWidgetSet::ActivateMdiChild(HWND MdiClient, HWND Child)
{
    auto* Area = qobject_cast<QMdiArea*>(W(MdiClient));
    TWindowData* D = Data(Child);
    if (Area != nullptr && D != nullptr && D->Sub != nullptr)
        Area->setActiveSubWindow(D->Sub);
}

bool TQtWidgetSet::ProcessEvents(bool Wait)
{
    return QCoreApplication::instance()->eventDispatcher()->processEvents(
        Wait ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
}

void TQtWidgetSet::WakeUp()
{
    if (auto* Dispatcher = QCoreApplication::instance()->eventDispatcher())
        Dispatcher->wakeUp();
}

Cardinal TQtWidgetSet::SetTimer(Cardinal Milliseconds, std::function<void()> Callback)
{
    if (GTimerHost == nullptr)
        GTimerHost = new TTimerHost(QCoreApplication::instance());
    return GTimerHost->Start(Milliseconds, std::move(Callback));
}

void TQtWidgetSet::KillTimer(Cardinal Id)
{
    if (GTimerHost != nullptr)
        GTimerHost->Kill(Id);
}

HDC TQtWidgetSet::BeginPaint(HWND Window)
{
    TWindowData& D = Need(Window);
    return QtCreateWidgetDC(H(D.Client != nullptr ? D.Client : W(Window)));
}

void TQtWidgetSet::EndPaint(HWND, HDC DC)
{
    DeleteDC(DC);
}

void TQtWidgetSet::SetWindowMenu(HWND Window, HMENU MenuBar)
{
    TWindowData& D = Need(Window);
    auto* Bar = reinterpret_cast<QMenuBar*>(MenuBar);
    if (D.MenuBar == Bar)
        return;
    if (D.MenuBar != nullptr) {
        D.MenuBar->hide();
        D.MenuBar->setParent(nullptr);
    }
    D.MenuBar = Bar;
    if (Bar != nullptr) {
        Bar->setParent(W(Window));
        Bar->show();
    }
    LayoutClient(W(Window), D);
    const QSize S = D.Client != nullptr ? D.Client->size() : W(Window)->size();
    Send(W(Window), WM_SIZE, 0, static_cast<LPARAM>(MakeLong(static_cast<Word>(S.width()), static_cast<Word>(S.height()))));
}

TSize TQtWidgetSet::GetScreenSize()
{
    const QScreen* S = QGuiApplication::primaryScreen();
    if (S == nullptr)
        return {1024, 768};
    return {S->size().width(), S->size().height()};
}

TRect TQtWidgetSet::GetWorkArea()
{
    const QScreen* S = QGuiApplication::primaryScreen();
    if (S == nullptr)
        return {0, 0, 1024, 768};
    const QRect R = S->availableGeometry();
    return Bounds(R.x(), R.y(), R.width(), R.height());
}

bool TQtWidgetSet::IsPopupOpen()
{
    return QApplication::activePopupWidget() != nullptr;
}

TPoint TQtWidgetSet::GetCursorPos()
{
    const QPoint P = QCursor::pos();
    return {P.x(), P.y()};
}

void TQtWidgetSet::SetAppCursor(std::optional<TSystemCursor> Cursor)
{
    FAppCursor = Cursor;
    ShowOverrideCursor();
}

void TQtWidgetSet::SetDragCursor(std::optional<TSystemCursor> Cursor)
{
    FDragCursor = Cursor;
    ShowOverrideCursor();
}

void TQtWidgetSet::ShowOverrideCursor()
{
    const std::optional<TSystemCursor> Wanted = FDragCursor ? FDragCursor : FAppCursor;
    if (FOverrideCursorSet) {
        QGuiApplication::restoreOverrideCursor();
        FOverrideCursorSet = false;
    }
    if (Wanted && *Wanted != TSystemCursor::Default) {
        QGuiApplication::setOverrideCursor(CursorShape(*Wanted));
        FOverrideCursorSet = true;
    }
}
