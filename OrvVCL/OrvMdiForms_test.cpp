/*
 * Exercises real MDI windows: a main form made by the fixture, and children opened through
 * ShowOrvMdiChildForm. The fixture puts its own form in place of the application's main form and
 * restores the former one afterwards. The tests hold their children in local variables and free
 * them before those go out of scope, since a freed window writes nullptr to its variable.
 */
#include "OrvMdiForms.h"

#include "ComCtrls.h"
#include "FormTestSupport.h"
#include "Forms.h"
#include "StatusBars.h"
#include "WidgetSet.h"

#include <gtest/gtest.h>

namespace {

// Counts its constructions, so a test can tell a new window from an old one shown again. Its own
// constructor hides the inherited one with the same parameter, so making one through an owner is
// counted.
class TAddressBookForm : public TOrvMdiChildForm {
public:
    using TOrvMdiChildForm::TOrvMdiChildForm;
    static inline int Created = 0;
    explicit TAddressBookForm(TComponent* AOwner) : TOrvMdiChildForm(AOwner) { ++Created; }
};

struct OrvMdiForms : ::testing::Test {
    OrvMdiForms() : Previous(Application()->MainForm())
    {
        Main = new TOrvMdiMainForm(Application());
        // Must be set before a child is opened: ShowOrvMdiChildForm asks the application's main
        // form which child is active.
        Application()->SetMainForm(Main);
        Main->Show();
    }
    ~OrvMdiForms() override
    {
        // The application owns Main, but freeing it here keeps it from staying on into the next
        // test. Messages still waiting are processed last, with the former main form back in
        // place.
        delete Main;
        Application()->SetMainForm(Previous);
        Application()->ProcessMessages();
    }
    TCustomForm* Previous;
    TOrvMdiMainForm* Main;
};

// Grabs the picture through the window's handle, so it shows the bars where they are docked at
// that moment.
void SaveScreenshot(TCustomForm* Form, const std::string& Name)
{
    TBitmap image;
    image.SetHandle(WidgetSet().GrabWindow(Form->Handle()));
    SaveTestArtifact(image, Name);
}

TEST_F(OrvMdiForms, TheMainFormHasItsBarsAndAChildsBarsJoinThemWhileItIsMaximised)
{
    EXPECT_EQ(Main->FormStyle(), fsMDIForm);
    EXPECT_TRUE(Main->TaskBarButton());
    ASSERT_EQ(Main->StatusBar->Panels()->Count(), 2);
    EXPECT_EQ(Main->StatusBar->Panels()->Items(0)->Width(), 120);
    EXPECT_EQ(Main->StatusBar->Panels()->Items(1)->Width(), 120);
    EXPECT_EQ(Main->ToolBar->Parent(), Main->ControlBar);
    EXPECT_EQ(Main->MDIToolBar(), Main->ToolBar);
    EXPECT_EQ(Main->MDIStatusBar(), Main->StatusBar);
    Main->StatusBar->Panels()->Items(0)->SetText(u"Everyone");
    Main->StatusBar->Panels()->Items(1)->SetText(u"100 contacts");

    TCustomForm* child = nullptr;
    ShowOrvMdiChildForm<TOrvMdiChildForm>(child);
    auto* mdiChild = dynamic_cast<TOrvMdiChildForm*>(child);
    ASSERT_NE(mdiChild, nullptr);
    EXPECT_EQ(mdiChild->FormStyle(), fsMDIChild);
    EXPECT_EQ(mdiChild->WindowState(), wsMaximized);
    EXPECT_TRUE(mdiChild->Visible());
    EXPECT_TRUE(mdiChild->MDIDocked());
    EXPECT_EQ(mdiChild->ChildToolBar->Parent(), Main->ControlBar);
    EXPECT_EQ(mdiChild->ChildStatusBar->Parent(), Main->StatusBar);
    SaveScreenshot(Main, "MdiMainFormWithChild");

    // Leaving the maximised state ends the docking, so each bar should have its parent in the
    // child again.
    mdiChild->SetWindowState(wsNormal);
    Application()->ProcessMessages();
    EXPECT_FALSE(mdiChild->MDIDocked());
    EXPECT_EQ(mdiChild->ChildToolBar->Parent(), mdiChild->ChildControlBar);
    EXPECT_EQ(mdiChild->ChildStatusBar->Parent(), mdiChild);
    // Made maximised, the restored window still has its status bar at its bottom.
    EXPECT_EQ(mdiChild->ChildStatusBar->Top() + mdiChild->ChildStatusBar->Height(), mdiChild->ClientHeight());
    EXPECT_EQ(mdiChild->ChildStatusBar->Width(), mdiChild->ClientWidth());
    SaveScreenshot(Main, "MdiMainFormWithRestoredChild");
    delete child;
    EXPECT_EQ(child, nullptr);
}

TEST_F(OrvMdiForms, ShowingAChildTwiceCreatesOneWindowAndThenOnlyShowsIt)
{
    // The counter is static and keeps its value between tests, so it is reset before counting.
    TAddressBookForm::Created = 0;
    TCustomForm* book = nullptr;
    EXPECT_TRUE(ShowOrvMdiChildForm<TAddressBookForm>(book));
    ASSERT_NE(book, nullptr);
    TCustomForm* const first = book;
    EXPECT_EQ(first->Owner(), Application());

    // Minimised, and no longer active once the other child opens, the book takes the path that
    // restores and shows. As the active child it would be left alone.
    first->SetWindowState(wsMinimized);
    TCustomForm* other = nullptr;
    ShowOrvMdiChildForm<TOrvMdiChildForm>(other);
    ASSERT_EQ(Main->ActiveMDIChild(), other);
    EXPECT_FALSE(ShowOrvMdiChildForm<TAddressBookForm>(book));
    EXPECT_EQ(book, first);
    EXPECT_EQ(TAddressBookForm::Created, 1);
    EXPECT_EQ(first->WindowState(), wsNormal) << "a minimised child is restored";

    // Freed, the variable is cleared, so the next call makes a new window.
    delete first;
    EXPECT_EQ(book, nullptr);
    EXPECT_TRUE(ShowOrvMdiChildForm<TAddressBookForm>(book));
    EXPECT_EQ(TAddressBookForm::Created, 2);
    delete book;
    delete other;
}

TEST_F(OrvMdiForms, AChildWithoutBorderIconsIsShownMaximised)
{
    TCustomForm* bare = nullptr;
    ShowOrvMdiChildForm<TOrvMdiChildForm>(bare);
    // Both children are brought to the normal state, so the border icons make the difference: the
    // same call leaves one normal and maximises the one with 0.
    bare->SetWindowState(wsNormal);
    bare->SetBorderIcons(0);
    TCustomForm* other = nullptr;
    ShowOrvMdiChildForm<TOrvMdiChildForm>(other);
    other->SetWindowState(wsNormal);
    ShowExistingOrvMdiChildForm(other);
    EXPECT_EQ(other->WindowState(), wsNormal) << "a child with its border icons keeps its state";
    ShowExistingOrvMdiChildForm(bare);
    EXPECT_EQ(bare->WindowState(), wsMaximized);
    delete bare;
    delete other;
}

} // namespace
