// Menus and shortcuts driven through Qt's own input path: key and mouse
// events go to the native windows and menus, as a user's would.
#include "Menus.h"

#include "ActnList.h"
#include "Forms.h"
#include "Graphics.h"
#include "ImgList.h"
#include "QueuedCalls.h"
#include "QtPopupGrab.h"
#include "QtWidgetOfForTests.h"
#include "StdCtrls.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {
QMenuBar* MenuBarOf(TCustomForm& Form)
{
    return Widget(Form.Handle())->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
}

TMenuItem* AddItem(TMenuItem* Parent, const WideString& Caption, TComponent* Owner)
{
    auto* Item = new TMenuItem(Owner);
    Item->SetCaption(Caption);
    Parent->Add(Item);
    return Item;
}

// Waits for the menu that Qt shows now; nullptr when none opens.
QMenu* OpenMenu()
{
    for (int I = 0; I < 50 && QApplication::activePopupWidget() == nullptr; ++I)
        Application()->ProcessMessages();
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

QAction* ActionNamed(QWidget* Menu, const QString& Text)
{
    for (QAction* Action : Menu->actions())
        if (Action->text().startsWith(Text))
            return Action;
    return nullptr;
}

// An MDI frame whose "File" menu has a command that frees the whole menu
// and the child window with the focus, then builds both again, as closing
// and reopening a database rebuilds its windows and their merged menus.
class MenuCommandFixture : public ::testing::Test {
protected:
    MenuCommandFixture()
    {
        Form.SetFormStyle(fsMDIForm);
        Form.SetBounds(0, 0, 400, 300);
        Form.SetMenu(Menu);
        Build();
        Application()->SetMainForm(&Form);
        Form.Show();
        OpenChild();
        Application()->ProcessMessages();
    }
    ~MenuCommandFixture() override
    {
        delete Child;
        Application()->SetMainForm(nullptr);
    }

    void Build()
    {
        TMenuItem* File = AddItem(Menu->Items(), u"&File", &Form);
        TMenuItem* Rebuild = AddItem(File, u"&Rebuild", &Form);
        Rebuild->OnClick = [this](TObject*) {
            // The entry goes below, and this handler with it: only the copy
            // taken here is used afterwards.
            MenuCommandFixture* Fixture = this;
            if (Fixture->RebuildInsideADialog) {
                // A dialog whose work rebuilds the menu while it is up, as
                // a dialog that opens or closes a database does.
                TForm Dialog(nullptr);
                QueueCall([Fixture, &Dialog] {
                    Fixture->Menu->Items()->Clear();
                    Fixture->Build();
                    Dialog.SetModalResult(mrOk);
                });
                Dialog.ShowModal();
            }
            ++Fixture->Rebuilds;
            delete Fixture->Child;
            Fixture->Menu->Items()->Clear();
            Fixture->Build();
            Fixture->OpenChild();
        };
    }

    // A child with a merged menu of its own and an edit box that has the focus.
    void OpenChild()
    {
        Child = new TForm(nullptr);
        Child->SetFormStyle(fsMDIChild);
        auto* ChildMenu = new TMainMenu(Child);
        TMenuItem* Contact = AddItem(ChildMenu->Items(), u"&Contact", Child);
        Contact->SetGroupIndex(1);
        AddItem(Contact, u"&Edit", Child);
        Child->SetMenu(ChildMenu);
        auto* Edit = new TCustomEdit(Child);
        Edit->SetParent(Child);
        Child->Show();
        Edit->SetFocus();
    }

    TForm Form{nullptr};
    TMainMenu* Menu = new TMainMenu(&Form);
    TForm* Child = nullptr;
    int Rebuilds = 0;
    bool RebuildInsideADialog = false;
};
} // namespace

TEST_F(MenuCommandFixture, ACommandThatFreesItsMenuRunsFromTheKeyboardAndTheMouse)
{
    for (int Round = 0; Round < 3; ++Round) {
        QMenuBar* Bar = MenuBarOf(Form);
        ASSERT_NE(Bar, nullptr);
        QAction* FileEntry = ActionNamed(Bar, QStringLiteral("&File"));
        ASSERT_NE(FileEntry, nullptr);
        // The press opens the menu; the release then falls on the open menu.
        QTest::mousePress(Bar, Qt::LeftButton, Qt::NoModifier, Bar->actionGeometry(FileEntry).center());
        QMenu* File = OpenMenu();
        ASSERT_NE(File, nullptr) << Round;
        QAction* Rebuild = ActionNamed(File, QStringLiteral("&Rebuild"));
        ASSERT_NE(Rebuild, nullptr);
        QTest::mouseClick(File, Qt::LeftButton, Qt::NoModifier, File->actionGeometry(Rebuild).center());
        Application()->ProcessMessages();
        EXPECT_EQ(Rebuilds, 2 * Round + 1);

        // A closed menu leaves no window active here: the user's click on it
        // would.
        QApplication::setActiveWindow(Widget(Form.Handle()));
        QTest::keyClick(Widget(Form.Handle()), Qt::Key_F, Qt::AltModifier);
        File = OpenMenu();
        ASSERT_NE(File, nullptr) << Round;
        // As a user goes: to the entry with the arrow keys, then Enter.
        QTest::keyClick(File, Qt::Key_Down);
        QTest::keyClick(File, Qt::Key_Return);
        Application()->ProcessMessages();
        EXPECT_EQ(Rebuilds, 2 * Round + 2);
    }
}

TEST_F(MenuCommandFixture, ACommandWhoseDialogRebuildsItsMenuRunsAfterTheMenuHasClosed)
{
    RebuildInsideADialog = true;
    QMenuBar* Bar = MenuBarOf(Form);
    ASSERT_NE(Bar, nullptr);
    QAction* FileEntry = ActionNamed(Bar, QStringLiteral("&File"));
    ASSERT_NE(FileEntry, nullptr);
    QTest::mousePress(Bar, Qt::LeftButton, Qt::NoModifier, Bar->actionGeometry(FileEntry).center());
    QMenu* File = OpenMenu();
    ASSERT_NE(File, nullptr);
    QAction* Rebuild = ActionNamed(File, QStringLiteral("&Rebuild"));
    ASSERT_NE(Rebuild, nullptr);
    QTest::mouseClick(File, Qt::LeftButton, Qt::NoModifier, File->actionGeometry(Rebuild).center());
    // Nothing has run while the menu's click was still being handled.
    EXPECT_EQ(Rebuilds, 0);
    Application()->ProcessMessages();
    EXPECT_EQ(Rebuilds, 1);
    ASSERT_NE(MenuBarOf(Form), nullptr);
    EXPECT_NE(ActionNamed(MenuBarOf(Form), QStringLiteral("&File")), nullptr);
}

TEST(QtMenus, AShortcutThatFreesTheWindowWithTheFocusRunsOnceAndLeavesTheProgramWhole)
{
    TForm Frame(nullptr);
    Frame.SetFormStyle(fsMDIForm);
    Frame.SetBounds(0, 0, 500, 400);
    Application()->SetMainForm(&Frame);
    auto* Child = new TForm(nullptr);
    Child->SetFormStyle(fsMDIChild);
    auto* Edit = new TCustomEdit(Child);
    Edit->SetParent(Child);
    auto* Actions = new TActionList(Child);
    auto* Close = new TAction(Child);
    Close->SetActionList(Actions);
    Close->SetShortCut(ShortCut('K', ssCtrl));
    int Closed = 0;
    Close->OnExecute = [&](TObject*) {
        ++Closed;
        delete Child;
    };
    // The frame's own command is reached from the child's controls too.
    auto* FrameActions = new TActionList(&Frame);
    auto* Refresh = new TAction(&Frame);
    Refresh->SetActionList(FrameActions);
    Refresh->SetShortCut(ShortCut(VK_F1 + 4, 0));
    int Refreshed = 0;
    Refresh->OnExecute = [&](TObject*) { ++Refreshed; };
    Frame.Show();
    Child->Show();
    Edit->SetFocus();
    Application()->ProcessMessages();

    QWidget* EditWidget = Widget(Edit->Handle());
    QTest::keyClick(EditWidget, Qt::Key_F5);
    EXPECT_EQ(Refreshed, 1);
    QTest::keyClick(EditWidget, Qt::Key_K, Qt::ControlModifier);
    Application()->ProcessMessages();
    EXPECT_EQ(Closed, 1);
    EXPECT_EQ(Frame.MDIChildCount(), 0);
    Application()->SetMainForm(nullptr);
}

TEST(QtMenus, ItemsShowTheirMenusImagesAndTheirShortcuts)
{
    TForm Form(nullptr);
    auto* Images = new TImageList(&Form);
    TBitmap Arrow(16, 16);
    Arrow.Canvas()->Brush()->SetColor(clRed);
    Arrow.Canvas()->FillRect(TRect{0, 0, 16, 16});
    Images->Add(&Arrow);
    auto* Menu = new TPopupMenu(&Form);
    Menu->SetImages(Images);
    TMenuItem* Replace = AddItem(Menu->Items(), u"Replace", &Form);
    Replace->SetImageIndex(0);
    Replace->SetShortCut(ShortCut('R', ssCtrl));
    AddItem(Menu->Items(), u"Skip", &Form);
    auto* Native = reinterpret_cast<QMenu*>(Menu->Handle());
    ASSERT_EQ(Native->actions().size(), 2);
    const QImage Shown = Native->actions()[0]->icon().pixmap(16, 16).toImage();
    EXPECT_EQ(Shown.pixelColor(8, 8), QColor(Qt::red));
    EXPECT_TRUE(Native->actions()[1]->icon().isNull());
    EXPECT_EQ(Native->actions()[0]->text(), QStringLiteral("&Replace\tCtrl+R"));
    EXPECT_EQ(Native->actions()[1]->text(), QStringLiteral("&Skip"));
    // The list going takes the pictures with it.
    delete Images;
    EXPECT_TRUE(reinterpret_cast<QMenu*>(Menu->Handle())->actions()[0]->icon().isNull());
}

TEST(QtMenus, AHintGoesWhenADropDownOpensAndWhenItsControlHides)
{
    TForm Form(nullptr);
    auto* Menu = new TPopupMenu(&Form);
    AddItem(Menu->Items(), u"Replace", &Form);
    auto* Button = new TButton(&Form);
    Button->SetHint(u"Choose a direction");
    Button->SetShowHint(true);
    Button->SetParent(&Form);
    Form.Show();
    Application()->SetHintPause(5);
    Application()->OnIdle = [](TObject*, bool& Done) { Done = false; };
    const auto Shown = [] {
        return Application()->HintWindow() != nullptr && Application()->HintWindow()->HandleAllocated();
    };
    // Within a second: the hint would stay for its hide pause otherwise.
    const auto Until = [](const std::function<bool()>& Condition) {
        const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!Condition() && std::chrono::steady_clock::now() < End)
            Application()->HandleMessage();
        return Condition();
    };
    for (const bool ByDropDown : {true, false}) {
        Button->SetVisible(true);
        SetMouseControl(Button);
        ASSERT_TRUE(Until(Shown)) << ByDropDown;
        if (ByDropDown)
            Menu->Popup(10, 10);
        else
            Button->SetVisible(false);
        EXPECT_TRUE(Until([&] { return !Shown(); })) << ByDropDown;
        if (QWidget* Popup = QApplication::activePopupWidget())
            Popup->close();
        SetMouseControl(nullptr);
        Application()->ProcessMessages();
    }
    Application()->OnIdle = nullptr;
    Application()->SetHintPause(500);
}

TEST(QtMenus, TheOpenDropDownCanBeGrabbedAndNothingWhenNoneIsOpen)
{
    EXPECT_EQ(GrabOpenPopup(), nullptr);
    TForm Form(nullptr);
    auto* Menu = new TPopupMenu(&Form);
    AddItem(Menu->Items(), u"A rather long item", &Form);
    Menu->Popup(10, 10);
    QMenu* Open = OpenMenu();
    ASSERT_NE(Open, nullptr);
    TBitmap Picture;
    Picture.SetHandle(GrabOpenPopup());
    EXPECT_EQ(Picture.Width(), Open->width());
    EXPECT_EQ(Picture.Height(), Open->height());
    CloseOpenPopup();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}
