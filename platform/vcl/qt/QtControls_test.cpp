// Qt events entering the window procedures: what reaches the default
// handling is the widget's own, what a handler swallows never reaches it.
#include "Forms.h"
#include "QtWidgetOfForTests.h"
#include "StatusBars.h"
#include "StdCtrls.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// A control over the native edit.
class TTestEdit : public TWinControl {
public:
    using TWinControl::TWinControl;
    std::vector<Cardinal> Seen;
    void WndProc(TMessage& Message) override
    {
        // Noted before the inherited procedure runs, so a key that a handler later swallows is
        // still recorded here.
        if (Message.Msg == WM_KEYDOWN || Message.Msg == WM_CHAR)
            Seen.push_back(Message.Msg);
        TWinControl::WndProc(Message);
    }

protected:
    void CreateWindowHandle(const TCreateParams& Params) override
    {
        // The native edit is created with this control's own window procedure. That is what lets
        // key events sent to the widget come back through WndProc above.
        SetWindowHandle(WidgetSet().CreateWindow(Params, NativeEdit, MakeWindowProcedure()));
    }
    bool NativePaint() const override { return true; }
};

// A button that notes which window each focus came from.
class TFocusButton : public TButton {
public:
    using TButton::TButton;
    std::vector<HWND> CameFrom;
    void WndProc(TMessage& Message) override
    {
        if (Message.Msg == WM_SETFOCUS)
            CameFrom.push_back(reinterpret_cast<HWND>(Message.WParam));
        TButton::WndProc(Message);
    }
};

// Sends one key press straight to the widget. sendEvent delivers before it returns and does not
// take the event over, so the event can live on the stack and the caller can check results at
// once. Key 0 stands for text that arrives without a key of its own.
void Type(QWidget* Target, const QString& Text, int Key = 0)
{
    QKeyEvent Press(QEvent::KeyPress, Key, Qt::NoModifier, Text);
    QApplication::sendEvent(Target, &Press);
}
} // namespace

TEST(QtEvents, TypedCharactersArriveWholeAndHandlersChangeOrSwallowThem)
{
    TForm Form(nullptr);
    auto* Edit = new TTestEdit(&Form);
    Edit->SetParent(&Form);
    Edit->SetBounds(0, 0, 100, 24);
    std::vector<WideChar> Keys;
    // Key is a reference, so the handler decides what the edit receives: zero drops the character,
    // and another value replaces it.
    Edit->OnKeyPress = [&](TObject*, WideChar& Key) {
        Keys.push_back(Key);
        if (Key == u'x')
            Key = 0;
        else if (Key == u'a')
            Key = u'ā';
    };
    auto* Line = qobject_cast<QLineEdit*>(Widget(Edit->Handle()));
    // The cast gives null when the handle's widget is not a line edit, so the test stops here
    // before typing into nothing.
    ASSERT_NE(Line, nullptr);
    Type(Line, QString::fromUtf16(u"中"));
    Type(Line, QStringLiteral("x"), Qt::Key_X);
    Type(Line, QStringLiteral("a"), Qt::Key_A);
    EXPECT_EQ(Keys, (std::vector<WideChar>{u'中', u'x', u'a'}));
    // The first character passes unchanged, x is dropped, and a arrives as ā.
    EXPECT_EQ(Edit->Text(), u"中ā");
    // The character typed with key 0 gives only WM_CHAR. The x and the a each give WM_KEYDOWN and
    // then WM_CHAR, which makes five messages. The x counts although it was swallowed, since Seen
    // is filled before the handlers run.
    EXPECT_EQ(Edit->Seen, (std::vector<Cardinal>{WM_CHAR, WM_KEYDOWN, WM_CHAR, WM_KEYDOWN, WM_CHAR}));

    // The key is compared as a capital letter although the text typed is a small b: key-down
    // carries a key code, not the character.
    Edit->OnKeyDown = [](TObject*, Word& Key, TShiftState) {
        if (Key == 'B')
            Key = 0;
    };
    // Zeroing the key in OnKeyDown must also hold back its character, so the text stays as it was.
    Type(Line, QStringLiteral("b"), Qt::Key_B);
    EXPECT_EQ(Edit->Text(), u"中ā");

    // Enter types a carriage return, as the suite's KeyPress handlers expect.
    Keys.clear();
    Type(Line, QStringLiteral("\r"), Qt::Key_Return);
    EXPECT_EQ(Keys, std::vector<WideChar>{u'\r'});
}

TEST(QtEvents, AButtonClickAndAWindowCloseBecomeMessages)
{
    TForm Form(nullptr);
    auto* Button = new TButton(&Form);
    Button->SetParent(&Form);
    int Clicks = 0;
    Button->OnClick = [&](TObject*) { ++Clicks; };
    Form.Show();
    qobject_cast<QPushButton*>(Widget(Button->Handle()))->click();
    EXPECT_EQ(Clicks, 1);

    bool Asked = false;
    Form.OnCloseQuery = [&](TObject*, bool& CanClose) {
        Asked = true;
        CanClose = false;
    };
    // Qt's close() hides the widget only if the close event is accepted. The refusal in
    // OnCloseQuery therefore has to travel back into that event, which the visibility check below
    // confirms.
    Widget(Form.Handle())->close();
    EXPECT_TRUE(Asked);
    EXPECT_TRUE(Widget(Form.Handle())->isVisible());
}

TEST(QtEvents, MouseEventsUseClientCoordinates)
{
    TForm Form(nullptr);
    Form.Show();
    std::vector<std::pair<int, int>> Downs;
    Form.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int X, int Y) { Downs.emplace_back(X, Y); };
    // The form's children and its mouse live in the client below the menu bar.
    QWidget* Client = Widget(Form.Handle())->childAt(5, 5);
    ASSERT_NE(Client, nullptr);
    // The local position is (7, 9) in the client widget, with the matching global one beside it.
    // OnMouseDown must report the local pair, not shifted by where the client lies in the form or
    // on the desktop.
    QMouseEvent Press(QEvent::MouseButtonPress, QPointF(7, 9), Client->mapToGlobal(QPointF(7, 9)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Client, &Press);
    EXPECT_EQ(Downs, (std::vector<std::pair<int, int>>{{7, 9}}));
}

TEST(QtEvents, AClickOnADisabledWindowReachesItsTopLevelWindowAsACursorRequest)
{
    TForm Form(nullptr);
    auto* Button = new TButton(&Form);
    Button->SetParent(&Form);
    Form.Show();
    std::vector<std::pair<LPARAM, LPARAM>> Requests;
    const TWindowProcedure Original = Form.WindowProc;
    // The earlier procedure is still called for every message, so the form behaves as usual while
    // the requests are collected.
    Form.WindowProc = [&](TMessage& Message) {
        if (Message.Msg == WM_SETCURSOR)
            Requests.emplace_back(Message.WParam, Message.LParam);
        Original(Message);
    };
    bool Clicked = false;
    Button->OnClick = [&](TObject*) { Clicked = true; };
    // The form is disabled, not the button, so the button is out of reach only through its parent.
    Form.SetEnabled(false);
    QWidget* Target = Widget(Button->Handle());
    // Inside the loop Button is the mouse button and hides the control of the same name, which is
    // why Target is fetched beforehand.
    for (Qt::MouseButton Button : {Qt::RightButton, Qt::LeftButton}) {
        QMouseEvent Press(QEvent::MouseButtonPress, QPointF(3, 3), Target->mapToGlobal(QPointF(3, 3)), Button, Button,
                          Qt::NoModifier);
        QApplication::sendEvent(Target, &Press);
        QMouseEvent Release(QEvent::MouseButtonRelease, QPointF(3, 3), Target->mapToGlobal(QPointF(3, 3)), Button,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Target, &Release);
    }
    EXPECT_FALSE(Clicked);
    // Two presses and two releases were sent, yet only the left press makes a request.
    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_EQ(Requests[0].first, reinterpret_cast<LPARAM>(Button->Handle()));
    // The low word holds the hit-test result and the high word the mouse message that caused the
    // request. The first parameter names the window under the cursor, the button, although the
    // form receives the message.
    EXPECT_EQ(Requests[0].second, static_cast<LPARAM>(MakeLong(HTERROR, WM_LBUTTONDOWN)));
    // The lambda refers to locals that are destroyed before Form, so the original procedure is put
    // back before the form goes away.
    Form.WindowProc = Original;

    // Flashing and the beep ask the desktop; nothing here to watch but that they return.
    WidgetSet().FlashWindow(Form.Handle(), 3, 70);
    WidgetSet().Beep();
}

TEST(QtEvents, FocusReachesTheControlTheFormAndTheScreen)
{
    TForm Form(nullptr);
    auto* First = new TButton(&Form);
    First->SetParent(&Form);
    auto* Second = new TFocusButton(&Form);
    Second->SetParent(&Form);
    Second->SetLeft(100);
    std::vector<WideString> Events;
    First->OnExit = [&](TObject*) { Events.push_back(u"exit first"); };
    Second->OnEnter = [&](TObject*) { Events.push_back(u"enter second"); };
    Form.Show();
    // Qt gives keyboard focus only within the active window, so the form is activated first.
    // Events are then pumped, because activation can arrive through the event loop.
    Widget(Form.Handle())->activateWindow();
    First->SetFocus();
    Application()->ProcessMessages();
    EXPECT_TRUE(First->Focused());
    Second->SetFocus();
    Application()->ProcessMessages();
    EXPECT_TRUE(Second->Focused());
    // The control losing focus hears of it before the one gaining it.
    EXPECT_EQ(Events, (std::vector<WideString>{u"exit first", u"enter second"}));
    // WM_SETFOCUS names the window the focus came from.
    EXPECT_EQ(Second->CameFrom, std::vector<HWND>{First->Handle()});
    EXPECT_EQ(Form.ActiveControl(), Second);
    EXPECT_EQ(Screen()->ActiveControl(), Second);
    // Deleting the focused control must clear the screen's pointer to it, or that pointer would
    // dangle.
    delete Second;
    EXPECT_EQ(Screen()->ActiveControl(), nullptr);
}

TEST(QtEvents, AKeyWithModifiersRunsTheShortCutOfTheFormsActionList)
{
    TForm Form(nullptr);
    auto* List = new TActionList(&Form);
    auto* Find = new TAction(&Form);
    Find->SetActionList(List);
    // The 0x4000 bit is matched by the Ctrl modifier: a plain F leaves Found at 0, and Ctrl+F
    // raises it to 1.
    Find->SetShortCut(0x4000 | 'F');
    int Found = 0;
    Find->OnExecute = [&](TObject*) { ++Found; };
    auto* Button = new TButton(&Form);
    Button->SetParent(&Form);
    Form.Show();
    QKeyEvent Plain(QEvent::KeyPress, Qt::Key_F, Qt::NoModifier, QStringLiteral("f"));
    QApplication::sendEvent(Widget(Button->Handle()), &Plain);
    EXPECT_EQ(Found, 0);
    QKeyEvent Ctrl(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier, QString());
    QApplication::sendEvent(Widget(Button->Handle()), &Ctrl);
    EXPECT_EQ(Found, 1);
}

TEST(QtTimers, ATimerGoesOffOnceAndAKilledOrStaleHandleStopsNothingElse)
{
    TWidgetSet& Set = WidgetSet();
    std::vector<int> Fired;
    const Cardinal First = Set.SetTimer(1, [&] { Fired.push_back(1); });
    const Cardinal Killed = Set.SetTimer(1, [&] { Fired.push_back(2); });
    // Killed before any events are processed, so its callback can never add 2.
    Set.KillTimer(Killed);
    QElapsedTimer Clock;
    Clock.start();
    // Timers need the event loop to run. The 2000 ms limit keeps a timer that fails to fire from
    // hanging the test.
    while (Fired.empty() && Clock.elapsed() < 2000)
        Set.ProcessEvents(false);
    ASSERT_EQ(Fired, std::vector<int>{1});

    // The first handle is spent: killing it again must not stop a newer timer.
    const Cardinal Later = Set.SetTimer(1, [&] { Fired.push_back(3); });
    // If the new timer reused the spent handle, killing First below would stop it.
    EXPECT_NE(Later, First);
    Set.KillTimer(First);
    Set.KillTimer(Killed);
    Clock.restart();
    // Fired still holds the 1 from the first round, so the wait is for a second entry.
    while (Fired.size() < 2 && Clock.elapsed() < 2000)
        Set.ProcessEvents(false);
    EXPECT_EQ(Fired, (std::vector<int>{1, 3}));
}

TEST(QtCursors, ADragsCursorShowsOverTheApplicationsAndGivesItBack)
{
    // Without an override cursor Qt returns null. BitmapCursor then stands for none, as no check
    // here expects that shape.
    const auto Shown = [] {
        return QGuiApplication::overrideCursor() != nullptr ? QGuiApplication::overrideCursor()->shape()
                                                            : Qt::BitmapCursor;
    };
    WidgetSet().SetAppCursor(TSystemCursor::Wait);
    WidgetSet().SetDragCursor(TSystemCursor::NoDrop);
    EXPECT_EQ(Shown(), Qt::ForbiddenCursor);
    // The second drag cursor replaces the first instead of piling on it, so a single reset is
    // enough to bring the wait cursor back.
    WidgetSet().SetDragCursor(TSystemCursor::Drag);
    EXPECT_EQ(Shown(), Qt::DragMoveCursor);
    WidgetSet().SetDragCursor(std::nullopt);
    EXPECT_EQ(Shown(), Qt::WaitCursor);
    WidgetSet().SetAppCursor(std::nullopt);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "no override cursor is left on Qt's stack";
}

// The program's picture is the icon of its windows until it is taken away.
TEST(QtControls, TheApplicationIconIsGivenToEveryWindow)
{
    TBitmap Picture;
    Picture.SetSize(48, 48);
    Picture.Canvas()->Brush()->SetColor(clRed);
    Picture.Canvas()->FillRect(Rect(0, 0, 48, 48));
    WidgetSet().SetApplicationIcon(Picture.Handle());
    TForm Form(nullptr);
    Form.Show();
    // Read through the form's own widget, to show that the icon reaches a window created after it
    // was set.
    const QImage Shown = Widget(Form.Handle())->windowIcon().pixmap(48, 48).toImage();
    ASSERT_FALSE(Shown.isNull());
    EXPECT_EQ(QColor(Shown.pixel(24, 24)), QColor(Qt::red));
    // The icon belongs to the whole application, so it is removed here rather than left for later
    // tests.
    WidgetSet().SetApplicationIcon(nullptr);
    EXPECT_TRUE(QApplication::windowIcon().isNull());
}

TEST(QtControls, APressOnTheStatusBarsGripAsksToSizeItsWindowFromTheCorner)
{
    TForm Form(nullptr);
    auto* Bar = new TStatusBar(&Form);
    Bar->SetAlign(alBottom);
    Bar->SetParent(&Form);
    Form.SetClientWidth(300);
    std::vector<WPARAM> Asked;
    // Previous is captured by value before the assignment takes effect, so the lambda holds the
    // old procedure and does not call itself.
    Form.WindowProc = [&, Previous = Form.WindowProc](TMessage& Message) {
        if (Message.Msg == WM_NCLBUTTONDOWN)
            Asked.push_back(Message.WParam);
        Previous(Message);
    };
    Form.Show();
    QWidget* Surface = Widget(Bar->Handle());
    // A click in the middle of the bar comes first, to show that only the grip asks for sizing.
    QTest::mouseClick(Surface, Qt::LeftButton, Qt::NoModifier, QPoint(Bar->Width() / 2, Bar->Height() / 2));
    EXPECT_TRUE(Asked.empty());
    // Three pixels in from the bottom right corner lies on the grip. The request goes to the form,
    // whose procedure is the one watched, not to the bar.
    QTest::mouseClick(Surface, Qt::LeftButton, Qt::NoModifier, QPoint(Bar->Width() - 3, Bar->Height() - 3));
    EXPECT_EQ(Asked, std::vector<WPARAM>{HTBOTTOMRIGHT});
    Bar->SetSizeGrip(false);
    QTest::mouseClick(Surface, Qt::LeftButton, Qt::NoModifier, QPoint(Bar->Width() - 3, Bar->Height() - 3));
    // The count stays at the one earlier request: with the grip off, the same spot asks for
    // nothing.
    EXPECT_EQ(Asked.size(), 1u);
}
