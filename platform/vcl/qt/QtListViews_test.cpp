// The user's side of the native list view: what is done in the widget
// reaches the control's items and events.
#include "FormTestSupport.h"
#include "Forms.h"
#include "ListViews.h"
#include "UnicodeText.h"
#include "WinUser.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {
// Acts as the user on the QTreeView behind a TListView and checks that the control's items,
// columns, selection and events follow. The fixture shows a form holding a two-column report list
// and keeps the widget found behind the control's handle. Tests then drive that widget through its
// model, selection model, header or key and mouse events, while handlers capturing locals by
// reference record what the control reports. Some checks run the other way, from a call or message
// on the control to what the model or the painted rows show.
struct TListFixture {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    // Form must stay declared above this member: members are initialised in declaration order, and
    // this one passes Form.get() as the owner.
    TListView* View = new TListView(Form.get());
    QTreeView* Widget = nullptr;

    TListFixture()
    {
        View->SetParent(Form.get());
        View->SetViewStyle(vsReport);
        View->Columns()->Add()->SetCaption(u"Name");
        View->Columns()->Add()->SetCaption(u"City");
        Form->Show();
        // The handle is the QWidget pointer in another type. qobject_cast yields null if the
        // widget is not a QTreeView, which the first test asserts against.
        Widget = qobject_cast<QTreeView*>(reinterpret_cast<QWidget*>(View->Handle()));
    }

    QModelIndex Cell(int Row, int Column = 0) const { return Widget->model()->index(Row, Column); }
};

// A key press, and what Qt queues in answer (an editor commits and goes
// through the event loop).
void Press(QWidget* Target, int Key, const QString& Text = {})
{
    QKeyEvent Event(QEvent::KeyPress, Key, Qt::NoModifier, Text);
    QApplication::sendEvent(Target, &Event);
    QApplication::processEvents();
    // processEvents alone does not reliably carry out deleteLater, so pending deletions are forced
    // here. Otherwise a closed editor could still be a child of the list, and the next findChild
    // for a QLineEdit might return it.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

TEST(QtListViews, SelectionCheckMarksAndColumnClicksInTheWidgetReachTheControl)
{
    TListFixture F;
    ASSERT_NE(F.Widget, nullptr);
    F.View->SetCheckboxes(true);
    for (const char16_t* Name : {u"Anna", u"Ben", u"Cleo"})
        F.View->Items()->Add()->SetCaption(Name);
    std::vector<std::pair<WideString, bool>> Selections;
    F.View->OnSelectItem = [&](TObject*, TListItem* Item, bool Selected) { Selections.push_back({Item->Caption(), Selected}); };
    TListColumn* Clicked = nullptr;
    F.View->OnColumnClick = [&](TObject*, TListColumn* Column) { Clicked = Column; };

    EXPECT_EQ(F.Widget->model()->data(F.Cell(1)).toString(), QStringLiteral("Ben"));
    F.Widget->selectionModel()->select(F.Cell(1), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // ClearAndSelect drops Ben before taking Cleo, so two calls yield three events: Ben on, Ben
    // off, Cleo on.
    F.Widget->selectionModel()->select(F.Cell(2), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(F.View->Selected(), F.View->Items()->Item(2));
    const std::vector<std::pair<WideString, bool>> Expected{{u"Ben", true}, {u"Ben", false}, {u"Cleo", true}};
    EXPECT_EQ(Selections, Expected);

    // A click on a row passes the control's mouse handling and selects it;
    // its point maps back to where the click was on the screen (below the
    // header), so a menu opened there appears under the pointer.
    int MouseDowns = 0;
    TPoint ClickedOnScreen;
    F.View->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int X, int Y) {
        ++MouseDowns;
        ClickedOnScreen = F.View->ClientToScreen({X, Y});
    };
    // Aims at the City cell, clear of the check mark in column 0, and still expects the whole row
    // to be selected. visualRect answers in viewport coordinates, so the events below go to the
    // viewport, not to the tree view.
    const QPoint Row0 = F.Widget->visualRect(F.Cell(0, 1)).center();
    for (QEvent::Type Type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // On release the left button is still the one that caused the event, but it no longer
        // counts as held, hence NoButton in the second place.
        QMouseEvent Click(Type, QPointF(Row0), F.Widget->viewport()->mapToGlobal(QPointF(Row0)), Qt::LeftButton,
                          Type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(F.Widget->viewport(), &Click);
    }
    EXPECT_EQ(MouseDowns, 1);
    const QPoint Global = F.Widget->viewport()->mapToGlobal(Row0);
    EXPECT_EQ(ClickedOnScreen, (TPoint{Global.x(), Global.y()}));
    // Client coordinates start at the viewport's corner, so the way back gives Row0 itself with no
    // header height added.
    EXPECT_EQ(F.View->ScreenToClient(ClickedOnScreen), (TPoint{Row0.x(), Row0.y()}));
    EXPECT_EQ(F.View->Selected(), F.View->Items()->Item(0));

    F.Widget->model()->setData(F.Cell(0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_TRUE(F.View->Items()->Item(0)->Checked());
    EXPECT_EQ(F.Widget->model()->data(F.Cell(0), Qt::CheckStateRole).toInt(), Qt::Checked);

    emit F.Widget->header()->sectionClicked(1);
    EXPECT_EQ(Clicked, F.View->Columns()->Items(1));

    // A width the user drags stays with the column when columns come and go.
    F.Widget->header()->resizeSection(1, 123);
    F.View->Columns()->Add()->SetCaption(u"Notes");
    EXPECT_EQ(F.Widget->header()->sectionSize(1), 123);
    F.View->RecreateWnd();
    // Asked of the column, not of F.Widget, because that pointer was taken from the handle in use
    // before RecreateWnd.
    EXPECT_EQ(F.View->Columns()->Items(1)->Width(), 123);
}

TEST(QtListViews, LabelsEditedInTheWidgetGoThroughTheControl)
{
    TListFixture F;
    TListItem* Item = F.View->Items()->Add();
    Item->SetCaption(u"old");
    WideString Edited;
    // Only copies S and leaves it unchanged, so the typed text is what becomes the caption.
    F.View->OnEdited = [&](TObject*, TListItem*, WideString& S) { Edited = S; };
    // Captured by reference, so the end of the test can refuse editing without setting a new
    // handler.
    bool Allow = true;
    F.View->OnEditing = [&](TObject*, TListItem*, bool& AllowEdit) { AllowEdit = Allow; };

    Item->EditCaption();
    auto* Editor = F.Widget->findChild<QLineEdit*>();
    ASSERT_NE(Editor, nullptr);
    Editor->setText(QString::fromUtf16(u"Ωμέγα"));
    Press(Editor, Qt::Key_Return);
    EXPECT_EQ(Edited, u"Ωμέγα");
    EXPECT_EQ(Item->Caption(), u"Ωμέγα");
    EXPECT_EQ(F.Widget->model()->data(F.Cell(0)).toString(), QString::fromUtf16(u"Ωμέγα"));

    // Escape leaves the caption as it was.
    Edited.clear();
    Item->EditCaption();
    Editor = F.Widget->findChild<QLineEdit*>();
    ASSERT_NE(Editor, nullptr);
    Editor->setText(QStringLiteral("dropped"));
    Press(Editor, Qt::Key_Escape);
    // Edited was cleared before this edit, so a call passing on "dropped" would show here.
    EXPECT_EQ(Edited, u"");
    EXPECT_EQ(Item->Caption(), u"Ωμέγα");

    Allow = false;
    // The message answers with the edit control's handle; zero means that no edit was started on
    // item 0.
    EXPECT_EQ(SendMessageW(F.View->Handle(), LVM_EDITLABELW, 0, 0), 0);
}

TEST(QtListViews, TypingInAnOwnerDataListAsksTheControlToFindTheRow)
{
    TListFixture F;
    F.View->SetOwnerData(true);
    // Rows of an owner-data list hold no text of their own; it is supplied on request from the
    // index, so row 7 reads "r7".
    F.View->OnData = [](TObject*, TListItem* Item) {
        Item->SetCaption(u"r" + AsciiToWide(std::to_string(Item->Index())));
    };
    std::vector<WideString> Searches;
    F.View->OnDataFind = [&](TObject*, TItemFind Find, const WideString& Text, const TPoint&, void*, int, TSearchDirection,
                             bool Wrap, int& Index) {
        EXPECT_EQ(Find, ifPartialString);
        EXPECT_TRUE(Wrap);
        Searches.push_back(Text);
        // Index is left as it came for any other text, so the search for "r" names no row and only
        // "r7" leads to one.
        if (Text == u"r7")
            Index = 7;
    };
    F.View->Items()->SetCount(20);
    // Fetched again after the switch to owner data and the new count, so the keys go to the widget
    // now behind the handle.
    F.Widget = qobject_cast<QTreeView*>(reinterpret_cast<QWidget*>(F.View->Handle()));
    Press(F.Widget, Qt::Key_R, QStringLiteral("r"));
    Press(F.Widget, Qt::Key_7, QStringLiteral("7"));
    // The second key extends the first: the searches are "r" then "r7", not "r" then "7".
    EXPECT_EQ(Searches, (std::vector<WideString>{u"r", u"r7"}));
    ASSERT_NE(F.View->Selected(), nullptr);
    EXPECT_EQ(F.View->Selected()->Caption(), u"r7");
}

namespace {
// A view that draws its rows itself: the first on yellow with a mark after
// it, the last not at all; and that keeps its header right-clicks.
class TDrawnListView : public TListView {
public:
    using TListView::TListView;
    // Grows with every paint and may hold repeats, so the test looks for entries instead of
    // comparing the whole list.
    std::vector<std::pair<int, TCustomDrawStage>> Calls;
    TListColumn* RightClicked = nullptr;
    TPoint RightClickedAt;

protected:
    bool IsCustomDrawn(TCustomDrawTarget Target, TCustomDrawStage Stage) override
    {
        // Asks for whole rows only, before and after drawing; other targets and stages are
        // declined.
        return Target == dtItem && (Stage == cdPrePaint || Stage == cdPostPaint);
    }
    bool CustomDrawItem(TListItem* Item, TCustomDrawState, TCustomDrawStage Stage) override
    {
        // Recorded before the result is decided, so row 2 leaves a cdPrePaint entry although it is
        // then refused.
        Calls.push_back({Item->Index(), Stage});
        if (Stage == cdPrePaint && Item->Index() == 0)
            Canvas()->Brush()->SetColor(clYellow);
        if (Stage == cdPostPaint && Item->Index() == 0) {
            const TRect Row = Item->DisplayRect();
            Canvas()->Brush()->SetColor(clBlue);
            // Painted in the later stage so that the row's own drawing cannot cover it. With a row
            // from 0 to 100 the strip runs from 80 to 100.
            Canvas()->FillRect(TRect{Row.Right - 20, Row.Top, Row.Right, Row.Bottom});
        }
        return Item->Index() != 2;
    }
    void ColRightClick(TListColumn* Column, const TPoint& Point) override
    {
        RightClicked = Column;
        RightClickedAt = Point;
    }
};
} // namespace

TEST(QtListViews, RowsAreCustomDrawnThroughTheControlAndHeaderRightClicksReachIt)
{
    auto Form = std::make_unique<TForm>(nullptr);
    auto* View = new TDrawnListView(Form.get());
    View->SetParent(Form.get());
    View->SetViewStyle(vsReport);
    // Wider than the two 50-pixel columns together, which leaves empty header space for the last
    // right-click.
    View->SetBounds(0, 0, 240, 120);
    View->Columns()->Add()->SetCaption(u"Name");
    View->Columns()->Add()->SetCaption(u"City");
    for (const char16_t* Name : {u"Anna", u"Ben", u"Cleo"})
        View->Items()->Add()->SetCaption(Name);
    Form->Show();
    Application()->ProcessMessages();
    auto* Widget = qobject_cast<QTreeView*>(reinterpret_cast<QWidget*>(View->Handle()));
    ASSERT_NE(Widget, nullptr);
    // Paints at once instead of queuing an update, so Calls is filled before it is examined.
    Widget->viewport()->repaint();

    TBitmap Image;
    Image.SetHandle(WidgetSet().GrabWindow(View->Handle()));
    const TRect Row0 = View->Items()->Item(0)->DisplayRect();
    ASSERT_EQ(Row0.Width(), 100); // two columns of 50
    EXPECT_EQ(Row0, (TRect{0, 0, Widget->header()->length(), Widget->visualRect(Widget->model()->index(0, 0)).height()}));
    // Text and the blue strip take part of the yellow, so a third of the row is enough. For a row
    // 18 high that is 600 pixels of 1800, and for blue 180 of the strip's 360.
    EXPECT_GE(CountPixelsNear(Image, clYellow), Row0.Width() * Row0.Height() / 3);
    EXPECT_GE(CountPixelsNear(Image, clBlue), 20 * Row0.Height() / 2);
    // Every row is offered before it is drawn; only the drawn ones after.
    const auto Seen = [&](int Row, TCustomDrawStage Stage) {
        return std::find(View->Calls.begin(), View->Calls.end(), std::pair{Row, Stage}) != View->Calls.end();
    };
    EXPECT_TRUE(Seen(0, cdPrePaint) && Seen(1, cdPrePaint) && Seen(2, cdPrePaint));
    EXPECT_TRUE(Seen(0, cdPostPaint));
    EXPECT_TRUE(Seen(1, cdPostPaint));

    const QPoint OnCity(Widget->header()->sectionPosition(1) + 5, 3);
    emit Widget->header()->customContextMenuRequested(OnCity);
    EXPECT_EQ(View->RightClicked, View->Columns()->Items(1));
    // The header lies above the viewport, so the expected Y is negative: with a header 20 high, 3
    // becomes -17.
    const QPoint Client = Widget->viewport()->mapFrom(Widget, Widget->header()->mapTo(Widget, OnCity));
    EXPECT_EQ(View->RightClickedAt, (TPoint{Client.x(), Client.y()}));
    // At 100 + 5 the point is past the last column. The call must still arrive, with a null column
    // replacing the one stored by the click before.
    emit Widget->header()->customContextMenuRequested(QPoint(Widget->header()->length() + 5, 3));
    EXPECT_EQ(View->RightClicked, nullptr);
}

TEST(QtListViews, ARowWithoutAStateImageShowsNoCheckBox)
{
    TListFixture F;
    F.View->SetCheckboxes(true);
    F.View->Items()->Add()->SetCaption(u"Anna");
    F.View->Items()->Add()->SetCaption(u"Ben");
    LVITEMW None;
    None.stateMask = LVIS_STATEIMAGEMASK;
    // State image 0 means no image at all, unlike an unchecked box, which has an image of its own.
    None.state = INDEXTOSTATEIMAGEMASK(0);
    SendMessageW(F.View->Handle(), LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&None));
    // An invalid value makes Qt draw no box, whereas Qt::Unchecked would draw an empty one.
    EXPECT_FALSE(F.Widget->model()->data(F.Cell(1), Qt::CheckStateRole).isValid());
    EXPECT_FALSE(F.Widget->model()->flags(F.Cell(1)) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(F.Widget->model()->data(F.Cell(0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
}
