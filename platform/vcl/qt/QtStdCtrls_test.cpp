// The standard controls' native widgets: what the user sees and types.
#include "StdCtrls.h"

#include "FormTestSupport.h"
#include "Forms.h"
#include "QtWidgetOfForTests.h"
#include "RichEditPositions.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

// Puts VCL-style controls on a TForm, reaches the Qt widget behind each through its Handle(), and
// checks that the two sides agree. Input goes in as property calls, as key events sent straight to
// a widget, or as mouse events on the window. Results are read back from the control's properties
// and event handlers and from the widget's text, pixels or cursor. The form lives on the stack and
// is passed as owner to the controls made with new, so the tests delete none of them.
TEST(QtStdCtrls, APasswordEditShowsItsCharacterAlsoAcrossRecreation)
{
    TForm Form(nullptr);
    auto* Edit = new TCustomEdit(&Form);
    Edit->SetParent(&Form);
    Edit->SetText(u"секрет");
    Edit->SetPasswordChar(u'●');
    auto* Line = qobject_cast<QLineEdit*>(Widget(Edit->Handle()));
    ASSERT_NE(Line, nullptr);
    EXPECT_EQ(Line->displayText(), QStringLiteral("●●●●●●"));
    Edit->RecreateWnd();
    // The widget is looked up again because recreation replaces the one that Line pointed to.
    Line = qobject_cast<QLineEdit*>(Widget(Edit->Handle()));
    EXPECT_EQ(Line->displayText(), QStringLiteral("●●●●●●"));
    Edit->SetPasswordChar(0);
    // With character 0 the letters show in plain, on the widget fetched above: taking the mask
    // away must not replace it.
    EXPECT_EQ(Line->displayText(), QStringLiteral("секрет"));
}

TEST(QtStdCtrls, KeysTypedIntoAComboBoxsEditLineReachTheComboBox)
{
    TForm Form(nullptr);
    auto* Combo = new TCustomComboBox(&Form);
    Combo->SetParent(&Form);
    std::vector<WideChar> Keys;
    int Changes = 0;
    Combo->OnKeyPress = [&](TObject*, WideChar& Key) {
        Keys.push_back(Key);
        // Setting Key to 0 in the handler swallows the key, so x is recorded in Keys but must not
        // reach the text.
        if (Key == u'x')
            Key = 0;
    };
    Combo->OnChange = [&](TObject*) { ++Changes; };
    QLineEdit* Line = qobject_cast<QComboBox*>(Widget(Combo->Handle()))->lineEdit();
    ASSERT_NE(Line, nullptr);
    for (const QString& Text : {QStringLiteral("中"), QStringLiteral("x"), QStringLiteral("a")}) {
        // The key code is 0 and the character travels in the event's text, as for letters such as
        // 中 that have no key of their own.
        QKeyEvent Press(QEvent::KeyPress, 0, Qt::NoModifier, Text);
        QApplication::sendEvent(Line, &Press);
    }
    EXPECT_EQ(Keys, (std::vector<WideChar>{u'中', u'x', u'a'}));
    EXPECT_EQ(Combo->Text(), u"中a");
    // Three keys were pressed, but the swallowed x changes nothing, so two changes are reported.
    EXPECT_EQ(Changes, 2);
}

TEST(QtStdCtrls, TheMaximumLengthHoldsBackTypedKeysOnly)
{
    TForm Form(nullptr);
    auto* Edit = new TCustomEdit(&Form);
    Edit->SetParent(&Form);
    Edit->SetMaxLength(3);
    auto* Line = qobject_cast<QLineEdit*>(Widget(Edit->Handle()));
    for (const QString& Text : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}) {
        QKeyEvent Press(QEvent::KeyPress, 0, Qt::NoModifier, Text);
        QApplication::sendEvent(Line, &Press);
    }
    // The fourth key, d, finds three characters already there and is dropped.
    EXPECT_EQ(Edit->Text(), u"abc");
    Edit->SetText(u"longer than three");
    // Text set by the program may pass the limit: all 17 characters stay although the maximum is
    // 3.
    EXPECT_EQ(Edit->Text(), u"longer than three");
    QKeyEvent Backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(Line, &Backspace);
    // Deleting still works on text over the limit. One character goes, leaving 16, and the rest is
    // not cut down to 3.
    EXPECT_EQ(Edit->Text(), u"longer than thre");
}

TEST(QtStdCtrls, OwnerDrawnAndVirtualListsAskTheirControlToDrawEachItem)
{
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 300, 200);
    auto* Drawn = new TCustomListBox(&Form);
    Drawn->SetParent(&Form);
    Drawn->SetStyle(lbOwnerDrawFixed);
    std::vector<int> Indexes;
    Drawn->OnDrawItem = [&](TWinControl*, int Index, const TRect& Rect, TOwnerDrawState) {
        Indexes.push_back(Index);
        Drawn->Canvas()->Brush()->SetColor(clRed);
        Drawn->Canvas()->FillRect(Rect);
    };
    for (const char16_t* Item : {u"α", u"β"})
        Drawn->AddItem(Item, nullptr);
    auto* Virtual = new TCustomListBox(&Form);
    Virtual->SetParent(&Form);
    // Moves the second list to the right of the first, which stays at the left edge.
    Virtual->SetLeft(150);
    Virtual->SetStyle(lbVirtual);
    std::vector<int> Asked;
    Virtual->OnData = [&](TWinControl*, int Index, WideString& Data) {
        Asked.push_back(Index);
        Data = u"行一";
    };
    Virtual->SetCount(3);
    Form.Show();
    // Grabbing a widget makes it paint itself, which is what calls OnDrawItem here and OnData on
    // the next line.
    const QImage Image = Widget(Drawn->Handle())->grab().toImage();
    Widget(Virtual->Handle())->grab();
    // The exact comparison demands one call for each item, in order, up to this point.
    EXPECT_EQ(Indexes, (std::vector<int>{0, 1}));
    // The virtual list may ask for an index more than once, so this looks just for 2, the last of
    // its three items.
    EXPECT_TRUE(std::any_of(Asked.begin(), Asked.end(), [](int Index) { return Index == 2; }));
    bool Red = false;
    // The search stops at the first red pixel, which proves that the handler's drawing on the
    // control's canvas ended up in the widget's picture.
    for (int Y = 0; Y < Image.height() && !Red; ++Y)
        for (int X = 0; X < Image.width() && !Red; ++X)
            Red = Image.pixelColor(X, Y) == QColor(Qt::red);
    EXPECT_TRUE(Red);
}

TEST(QtStdCtrls, AStaticTextShowsItsCaptionWithoutTheMnemonicMark)
{
    TForm Form(nullptr);
    auto* Text = new TCustomStaticText(&Form);
    Text->SetParent(&Form);
    Text->SetCaption(u"&Όνομα && επώνυμο");
    auto* Label = qobject_cast<QLabel*>(Widget(Text->Handle()));
    ASSERT_NE(Label, nullptr);
    // A single & marks the mnemonic and disappears, while && stands for one visible &.
    EXPECT_EQ(Label->text(), QStringLiteral("Όνομα & επώνυμο"));
    // The control keeps the caption as it was given; the marks are taken out just for display.
    EXPECT_EQ(Text->Caption(), u"&Όνομα && επώνυμο");
    Text->SetShowAccelChar(false);
    // Fetched again, so the check also holds if the change of ShowAccelChar gave the control a new
    // widget.
    Label = qobject_cast<QLabel*>(Widget(Text->Handle()));
    EXPECT_EQ(Label->text(), QStringLiteral("&Όνομα && επώνυμο"));
}

// A group box is drawn by its widget; a label in it is drawn by the control
// over that, and neither hides the other.
TEST(QtStdCtrls, AGroupBoxKeepsItsFrameAndCaptionUnderTheLabelsItHolds)
{
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 300, 200);
    // Builds two boxes that differ in nothing but the label, so a differing pixel can be traced to
    // it.
    const auto Box = [&](bool WithLabel) {
        auto* Group = new TCustomGroupBox(&Form);
        Group->SetParent(&Form);
        Group->SetBounds(10, 10, 200, 120);
        Group->SetCaption(u"Address");
        if (WithLabel) {
            auto* Label = new TCustomLabel(&Form);
            Label->SetParent(Group);
            Label->SetBounds(20, 40, 100, 20);
            Label->SetCaption(u"Street");
        }
        return Group;
    };
    TCustomGroupBox* Plain = Box(false);
    TCustomGroupBox* Holding = Box(true);
    Form.Show();
    Application()->ProcessMessages();
    TBitmap Without;
    Without.SetHandle(WidgetSet().GrabWindow(Plain->Handle()));
    TBitmap With;
    With.SetHandle(WidgetSet().GrabWindow(Holding->Handle()));
    // The pixel loop reads both pictures at the same coordinates, so their sizes must match first.
    ASSERT_EQ(With.Width(), Without.Width());
    ASSERT_EQ(With.Height(), Without.Height());
    int OutsideDiffering = 0;
    int InsideDiffering = 0;
    // The same numbers as the label's bounds, which are relative to the group box, as the pixels
    // of its picture are.
    const TRect LabelRect = Bounds(20, 40, 100, 20);
    for (int Y = 0; Y < With.Height(); ++Y)
        for (int X = 0; X < With.Width(); ++X)
            if (With.Pixel(X, Y) != Without.Pixel(X, Y))
                ++(LabelRect.Contains({X, Y}) ? InsideDiffering : OutsideDiffering);
    EXPECT_EQ(OutsideDiffering, 0) << "the frame and caption look as without the label";
    EXPECT_GT(InsideDiffering, 20) << "the label's text is drawn";
    SaveTestArtifact(With, "QtStdCtrls_GroupBoxWithLabel");
}

// The real mouse, through the window system: the press on a list item grabs
// the mouse, so the moves and the release over the memo reach the list, and
// the class library's drag finds the memo under them.
TEST(QtStdCtrls, AListItemDraggedWithTheMouseDropsOnTheCharacterUnderItInAMemo)
{
    TForm Form(nullptr);
    Form.SetBounds(20, 20, 420, 220);
    auto* List = new TCustomListBox(&Form);
    List->SetParent(&Form);
    List->SetBounds(10, 10, 150, 180);
    List->AddItem(u"Alpha", nullptr);
    List->AddItem(u"Beta", nullptr);
    List->SetDragMode(dmAutomatic);
    auto* Memo = new TCustomMemo(&Form);
    Memo->SetParent(&Form);
    Memo->SetBounds(200, 10, 200, 180);
    Memo->SetText(u"SELECT\r\nFROM x");
    auto* Refuser = new TCustomMemo(&Form);
    Refuser->SetParent(&Form);
    Refuser->SetBounds(200, 195, 200, 20);
    Refuser->OnDragOver = [](TObject*, TObject*, int, int, TDragState, bool& Accept) { Accept = false; };
    std::vector<Qt::CursorShape> Cursors;
    WideString Dropped;
    // No character position is -1, so this value remains visible if the drop never happens.
    LRESULT DropChar = -1;
    Memo->OnDragOver = [&](TObject*, TObject* Source, int, int, TDragState, bool& Accept) { Accept = Source == List; };
    Memo->OnDragDrop = [&](TObject*, TObject* Source, int X, int Y) {
        auto* From = static_cast<TCustomListBox*>(Source);
        // Beta is recorded just when the drag comes from the list and its second item is still the
        // selected one.
        Dropped = From == List && List->ItemIndex() == 1 ? u"Beta" : u"";
        DropChar = Memo->Perform(EM_CHARFROMPOS, 0, PointToLParam(X, Y));
    };
    Form.Show();
    auto* ListWidget = qobject_cast<QListWidget*>(Widget(List->Handle()));
    auto* MemoWidget = qobject_cast<QPlainTextEdit*>(Widget(Memo->Handle()));
    ASSERT_NE(ListWidget, nullptr);
    ASSERT_NE(MemoWidget, nullptr);
    QWindow* Window = ListWidget->window()->windowHandle();
    ASSERT_NE(Window, nullptr);
    // The mouse events go to the top-level window, so each point inside a widget is first turned
    // into window coordinates.
    const auto InWindow = [&](QWidget* W, QPoint P) { return W->mapTo(ListWidget->window(), P); };
    // The drag shows its cursor as an override cursor. BitmapCursor stands for having none, and it
    // differs from both expected shapes.
    const auto Cursor = [] {
        return QGuiApplication::overrideCursor() != nullptr ? QGuiApplication::overrideCursor()->shape()
                                                            : Qt::BitmapCursor;
    };

    const QRect Beta = ListWidget->visualItemRect(ListWidget->item(1));
    const QPoint Press = InWindow(ListWidget->viewport(), Beta.center());
    QTest::mousePress(Window, Qt::LeftButton, Qt::NoModifier, Press);
    EXPECT_EQ(List->ItemIndex(), 1) << "the press reached the list";
    // Two pixels each way is too short a move to start the automatic drag.
    QTest::mouseMove(Window, Press + QPoint(2, 2));
    EXPECT_FALSE(QGuiApplication::overrideCursor() != nullptr) << "below the threshold nothing shows yet";
    // The first stop is the memo that refuses the drag, so the forbidden cursor is expected before
    // the accepting one.
    QTest::mouseMove(Window, InWindow(Widget(Refuser->Handle()), QPoint(10, 10)));
    Cursors.push_back(Cursor());
    // The character under the mouse: just after "FR" on the second line.
    QTextCursor AfterFR(MemoWidget->document()->findBlockByNumber(1));
    AfterFR.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 2);
    const QRect Second = MemoWidget->cursorRect(AfterFR);
    // One pixel right of the gap after FR, at mid-height of the line, so the nearest character
    // position is that gap.
    const QPoint Target = InWindow(MemoWidget->viewport(), QPoint(Second.left() + 1, Second.center().y()));
    QTest::mouseMove(Window, Target);
    Cursors.push_back(Cursor());
    QTest::mouseRelease(Window, Qt::LeftButton, Qt::NoModifier, Target);
    EXPECT_EQ(Cursors, (std::vector<Qt::CursorShape>{Qt::ForbiddenCursor, Qt::DragMoveCursor}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the drag's cursor goes with it";
    EXPECT_EQ(Dropped, u"Beta");
    // Qt counts the break between two blocks as one position, which would give 9; the control's
    // text has two characters there, so the answer is 10.
    EXPECT_EQ(DropChar, 10) << "SELECT, CR LF and FR come before it";
    EXPECT_FALSE(List->Dragging());
}
