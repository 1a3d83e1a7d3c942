#include "OrvQVForms.h"

#include "ExtCtrls.h"
#include "FormTestSupport.h"
#include "OrvMenus.h"
#include "OrvSysUtils.h"
#include "StatusBars.h"
#include "TypInfo.h"
#include "WidgetSet.h"
#include "WinUser.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>

namespace {
template <class TError>
WideString Raised(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const TError& E) {
        return E.Message();
    }
    return u"(nothing raised)";
}

struct OrvQVForms : ::testing::Test {
    void TearDown() override { Application()->ProcessMessages(); }
};
} // namespace

TEST_F(OrvQVForms, StartModalRefusesVisibleDisabledMainAndMDIForms)
{
    TOrvFormQV Form(nullptr);
    Form.Show();
    EXPECT_EQ(Raised<EInvalidOperation>([&] { Form.StartModal(); }), u"Cannot make a visible window modal");
    Form.Hide();
    Form.SetEnabled(false);
    EXPECT_EQ(Raised<EOrvGeneralError>([&] { Form.StartModal(); }), u"Cannot make a disabled window modal");
    Form.SetEnabled(true);

    TCustomForm* MainForm = Application()->MainForm();
    Application()->SetMainForm(&Form);
    const WideString MainRefused = Raised<EOrvInternalError>([&] { Form.StartModal(); });
    const WideString StopRefused = Raised<EOrvInternalError>([&] { Form.StopModal(); });
    Application()->SetMainForm(MainForm);
    EXPECT_EQ(MainRefused, u"Internal Error: This operation is not valid for a main or MDI form.");
    EXPECT_EQ(StopRefused, MainRefused);
    EXPECT_FALSE(Form.Visible());
}

TEST_F(OrvQVForms, StartModalReturnsAtOnceAndStopModalGivesBackWhatItTook)
{
    TOrvFormQV Contacts(nullptr);
    TOrvFormQV Gifts(nullptr);
    TOrvFormQV Disabled(nullptr);
    TOrvFormQV Hidden(nullptr);
    Disabled.Show();
    Disabled.SetEnabled(false);
    Gifts.Show();
    Contacts.Show();
    Contacts.SetFocus();
    ASSERT_EQ(Screen()->ActiveForm(), &Contacts);

    TOrvFormQV Progress(nullptr);
    Progress.StartModal();
    EXPECT_TRUE(Progress.Showing());
    EXPECT_NE(Progress.FormState() & fsModal, 0u);
    EXPECT_FALSE(Contacts.Enabled());
    EXPECT_FALSE(Gifts.Enabled());
    EXPECT_TRUE(Hidden.Enabled());
    // The caller goes on working while the form is modal.
    Application()->ProcessMessages();

    Progress.StopModal();
    EXPECT_FALSE(Progress.Visible());
    EXPECT_EQ(Progress.FormState() & fsModal, 0u);
    EXPECT_TRUE(Contacts.Enabled());
    EXPECT_TRUE(Gifts.Enabled());
    EXPECT_FALSE(Disabled.Enabled());
    EXPECT_EQ(Screen()->ActiveForm(), &Contacts);
}

TEST_F(OrvQVForms, WithAnOwnerFormOnlyTheOwnerIsDisabled)
{
    TOrvFormQV Other(nullptr);
    Other.Show();
    auto Owner = std::make_unique<TOrvFormQV>(nullptr);
    Owner->Show();
    TOrvFormQV Progress(nullptr);
    Progress.SetOwnerForm(Owner.get());
    Progress.StartModal();
    EXPECT_FALSE(Owner->Enabled());
    EXPECT_TRUE(Other.Enabled());
    Progress.StopModal();
    EXPECT_TRUE(Owner->Enabled());

    // Freeing the owner clears the property.
    Owner.reset();
    EXPECT_EQ(Progress.OwnerForm(), nullptr);
}

// A click on a window that a modal dialog disabled brings that dialog back:
// the owner's own dialog, else the application's.
TEST_F(OrvQVForms, AClickOnADisabledWindowActivatesItsModalDialog)
{
    TOrvFormQV Owner(nullptr);
    Owner.SetCaption(u"Owner");
    Owner.Show();
    TOrvFormQV Other(nullptr);
    Other.Show();
    const auto ClickOn = [](TCustomForm& Form) {
        Form.Perform(WM_SETCURSOR, 0, static_cast<LPARAM>(MakeLong(HTERROR, WM_LBUTTONDOWN)));
        Application()->ProcessMessages();
    };
    for (const bool Owned : {true, false}) {
        TOrvFormQV Dialog(nullptr);
        if (Owned)
            Dialog.SetOwnerForm(&Owner);
        Dialog.StartModal();
        ASSERT_FALSE(Owner.Enabled());
        Other.SetEnabled(true);
        Other.SetFocus();
        Application()->ProcessMessages();
        ASSERT_EQ(Screen()->ActiveForm(), &Other);
        ClickOn(Owner);
        EXPECT_EQ(Screen()->ActiveForm(), &Dialog) << Owned;
        Dialog.StopModal();
    }
    // Without a modal dialog a click changes nothing.
    Other.SetFocus();
    Application()->ProcessMessages();
    Owner.SetEnabled(false);
    ClickOn(Owner);
    EXPECT_EQ(Screen()->ActiveForm(), &Other);
    Owner.SetEnabled(true);
}

// Windows with their own button that a modal dialog disabled come to the
// front with the dialog over them when the program becomes active: each asks
// for it with a message of its own, which carries the dialog's window.
TEST_F(OrvQVForms, ReturningToTheProgramBringsItsDisabledWindowsAndTheirDialogForward)
{
    const Cardinal BringToFront = RegisterWindowMessageW(u"Orv.BringToFront");
    TOrvFormQV First(nullptr), Plain(nullptr), Dialog(nullptr);
    First.SetTaskBarButton(true);
    First.Show();
    Plain.Show();
    const auto Asked = [&](TCustomForm& Form) {
        TMsg Msg{};
        return PeekMessageW(Msg, Form.Handle(), BringToFront, BringToFront, PM_REMOVE) ? Msg.WParam : WPARAM(0);
    };
    Dialog.StartModal();
    ASSERT_FALSE(First.Enabled());
    First.Perform(WM_ACTIVATEAPP, 1, 0);
    Plain.Perform(WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(Asked(First), reinterpret_cast<WPARAM>(Dialog.Handle()));
    EXPECT_EQ(Asked(Plain), WPARAM(0)) << "only a window with its own button";
    First.Perform(BringToFront, reinterpret_cast<WPARAM>(Dialog.Handle()), 0);
    Application()->ProcessMessages();
    EXPECT_EQ(Screen()->ActiveForm(), &Dialog);
    Dialog.StopModal();
    First.Perform(WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(Asked(First), WPARAM(0)) << "no dialog, nothing to bring forward";
    First.SetTaskBarButton(false);
}

TEST_F(OrvQVForms, AFormFreedDuringItsModalRunEnablesTheOthersAgain)
{
    TOrvFormQV Contacts(nullptr);
    Contacts.Show();
    auto Gone = std::make_unique<TOrvFormQV>(nullptr);
    Gone->Show();
    auto Progress = std::make_unique<TOrvFormQV>(nullptr);
    Progress->StartModal();
    ASSERT_FALSE(Contacts.Enabled());
    Gone.reset();
    Progress.reset();
    EXPECT_TRUE(Contacts.Enabled());
}

namespace {

// A window with its own task-bar button, as the main windows and the
// independent tool windows are.
std::unique_ptr<TOrvFormQV> TaskBarWindow()
{
    auto form = std::make_unique<TOrvFormQV>(nullptr);
    form->SetTaskBarButton(true);
    return form;
}

TEST(OrvQVFormsTaskBar, ClosingTheMainWindowHidesItUntilTheLastToolWindowCloses)
{
    auto main = TaskBarWindow();
    auto tool = TaskBarWindow();
    TCustomForm* const previousMain = Application()->MainForm();
    Application()->SetMainForm(main.get());
    main->Show();
    tool->Show();
    main->Close();
    Application()->ProcessMessages();
    EXPECT_FALSE(main->Visible());
    EXPECT_FALSE(Application()->Terminated());
    // The main window closes now, which ends the program: the quit it posts
    // is caught before it ends this test program's application, which the
    // tests after this one go on using.
    bool quitPosted = false;
    const TGetMessageHook catchQuit = [&](TMsg& message) {
        if (message.Message == WM_QUIT) {
            quitPosted = true;
            message.Message = WM_NULL;
        }
    };
    Application()->AddGetMessageHook(&catchQuit);
    tool.reset();
    Application()->ProcessMessages();
    Application()->RemoveGetMessageHook(&catchQuit);
    EXPECT_TRUE(quitPosted);
    EXPECT_FALSE(Application()->Terminated());
    Application()->SetMainForm(previousMain);
}

TEST(OrvQVFormsTaskBar, OnlyAFreeStandingFormGetsAButtonAndTheListFollowsThem)
{
    auto owner = std::make_unique<TOrvFormQV>(nullptr);
    auto owned = std::make_unique<TOrvFormQV>(nullptr);
    owned->SetOwnerForm(owner.get());
    try {
        owned->SetTaskBarButton(true);
        FAIL();
    } catch (const EOrvGeneralError& error) {
        EXPECT_EQ(error.Message(), u"A MDI child or a contained form can not have its own task bar button.");
    }
    auto first = TaskBarWindow();
    auto second = TaskBarWindow();
    EXPECT_THROW(second->SetOwnerForm(owner.get()), EOrvInternalError);
    const size_t listed = TaskBarButtonForms().size();
    TCustomForm* ref = second.get();
    second->SetFormRef(&ref);
    // Freeing every listed form but one clears the caller's variable too.
    second.release();
    CloseAllNonModalFormsExcept(first.get(), true);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(TaskBarButtonForms().size(), listed - 1);
    first->SetTaskBarButton(false);
    EXPECT_EQ(TaskBarButtonForms().size(), listed - 2);
}

} // namespace

namespace {

TEST(OrvQVFormsStyles, OwnedContainedAndButtonFormsRefuseWhatTheyCannotBe)
{
    TOrvFormQV owner(nullptr);
    TOrvFormQV owned(nullptr);
    owned.SetOwnerForm(&owner);
    TOrvFormQV withButton(nullptr);
    withButton.SetTaskBarButton(true);
    const WideString ownedRefusal = u"Internal Error: An owned form can not be a main or MDI form.";
    const struct {
        std::function<void()> Action;
        WideString Message;
    } cases[] = {
        {[&] { owned.SetFormStyle(fsMDIChild); }, ownedRefusal},
        {[&] { owned.SetFormStyle(fsMDIForm); }, ownedRefusal},
        {[&] { withButton.SetFormStyle(fsMDIChild); }, u"Internal Error: An MDI child form can not have a taskbar button."},
        {[&] { withButton.SetOwnerForm_IsParent(true); },
         u"Internal Error: This operation is not valid for a form with a TaskBar button."},
        {[&] { owner.MDIChild_UpdateMdiDockState(); },
         u"Internal Error: MDIChild_UpdateMdiDockState can only be called from MDI child forms."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Raised<EOrvInternalError>(c.Action), c.Message);
    EXPECT_EQ(owned.FormStyle(), fsNormal);
    EXPECT_EQ(withButton.FormStyle(), fsNormal);
    // Streaming goes through the same check.
    EXPECT_THROW(GetPropInfo(&owned, u"FormStyle")->SetOrd(&owned, fsMDIChild), EOrvInternalError);
    owned.SetFormStyle(fsStayOnTop);
    EXPECT_EQ(owned.FormStyle(), fsStayOnTop);
    withButton.SetTaskBarButton(false);
}

TEST(OrvQVFormsStyles, AContainedFormLivesInsideItsOwnersWindow)
{
    TOrvFormQV owner(nullptr);
    owner.SetBounds(40, 30, 400, 300);
    TOrvFormQV contained(nullptr);
    contained.SetOwnerForm(&owner);
    contained.SetOwnerForm_IsParent(true);
    contained.SetBounds(10, 20, 100, 80);
    TOrvFormQV owned(nullptr);
    owned.SetOwnerForm(&owner);
    owner.Show();
    contained.Show();
    owned.Show();
    Application()->ProcessMessages();
    EXPECT_TRUE(WidgetSet().IsWindowVisible(contained.Handle()));
    const TPoint origin = WidgetSet().ClientToScreen(owner.Handle(), {0, 0});
    EXPECT_EQ(WidgetSet().ClientToScreen(contained.Handle(), {0, 0}).X, origin.X + 10);
    // Hiding the owner takes the contained window with it, not an owned one.
    owner.Hide();
    EXPECT_FALSE(WidgetSet().IsWindowVisible(contained.Handle()));
    EXPECT_TRUE(WidgetSet().IsWindowVisible(owned.Handle()));
    // Switching containment off makes it a window of its own again.
    contained.SetOwnerForm_IsParent(false);
    contained.Show();
    EXPECT_TRUE(WidgetSet().IsWindowVisible(contained.Handle()));
}

// An MDI form or child with the three bars: a control bar at the top holding
// a tool bar, and a status bar at the bottom with panels of the given widths.
struct TBarredForm {
    TOrvFormQV* Form;
    TControlBar* ControlBar;
    TPanel* ToolBar;
    TStatusBar* StatusBar;
};

TBarredForm BarredForm(TFormStyle Style, std::initializer_list<int> PanelWidths)
{
    auto* form = new TOrvFormQV(Application());
    form->SetFormStyle(Style);
    form->SetBounds(0, 0, 600, 400);
    auto* controlBar = new TControlBar(form);
    controlBar->SetParent(form);
    controlBar->SetAlign(alTop);
    auto* toolBar = new TPanel(form);
    toolBar->SetParent(controlBar);
    toolBar->SetBounds(0, 0, 120, 24);
    auto* statusBar = new TStatusBar(form);
    statusBar->SetParent(form);
    statusBar->SetAlign(alBottom);
    statusBar->SetSizeGrip(true);
    for (int width : PanelWidths)
        statusBar->Panels()->Add()->SetWidth(width);
    form->SetMDIControlBar(controlBar);
    form->SetMDIToolBar(toolBar);
    form->SetMDIStatusBar(statusBar);
    return {form, controlBar, toolBar, statusBar};
}

TEST(OrvQVFormsMdi, AMaximisedChildsBarsMoveIntoTheMainFormsBarsAndBack)
{
    TCustomForm* const previousMain = Application()->MainForm();
    const TBarredForm main = BarredForm(fsMDIForm, {100, 60});
    Application()->SetMainForm(main.Form);
    main.Form->Show();
    const TBarredForm child = BarredForm(fsMDIChild, {50, 80});
    child.Form->Show();
    Application()->ProcessMessages();
    const int childBarHeight = child.StatusBar->Height();
    EXPECT_FALSE(child.Form->MDIDocked());

    child.Form->SetWindowState(wsMaximized);
    Application()->ProcessMessages();
    ASSERT_TRUE(child.Form->MDIDocked());
    EXPECT_EQ(child.StatusBar->Parent(), main.StatusBar);
    EXPECT_EQ(child.StatusBar->BoundsRect(), Bounds(102, 0, 128, main.StatusBar->Height()));
    EXPECT_FALSE(child.StatusBar->SizeGrip());
    EXPECT_EQ(child.StatusBar->Align(), alNone);
    // The main bar's other panels make room for it.
    EXPECT_EQ(main.StatusBar->PanelRect(0), Rect(0, 2, 230, main.StatusBar->Height()));
    EXPECT_EQ(main.StatusBar->PanelRect(1).Left, 232);
    EXPECT_EQ(child.ToolBar->Parent(), main.ControlBar);
    EXPECT_TRUE(child.ToolBar->Visible());
    // In the main tool bar's row, after it.
    EXPECT_EQ(child.ToolBar->Top(), main.ToolBar->Top());
    EXPECT_GE(child.ToolBar->Left(), main.ToolBar->Left() + main.ToolBar->Width());
    main.StatusBar->Panels()->Items(1)->SetText(u"Main panel");
    child.StatusBar->Panels()->Items(0)->SetText(u"Child");
    TBitmap image;
    image.SetHandle(WidgetSet().GrabWindow(main.Form->Handle()));
    SaveTestArtifact(image, "OrvQVFormsDockedStatusBar");

    child.Form->SetWindowState(wsNormal);
    Application()->ProcessMessages();
    EXPECT_FALSE(child.Form->MDIDocked());
    EXPECT_EQ(child.StatusBar->Parent(), child.Form);
    EXPECT_EQ(main.StatusBar->PanelRect(1).Left, 102);
    EXPECT_EQ(child.StatusBar->Align(), alBottom);
    EXPECT_TRUE(child.StatusBar->SizeGrip());
    EXPECT_EQ(child.StatusBar->Height(), childBarHeight);
    EXPECT_EQ(child.StatusBar->Width(), child.Form->ClientRect().Width());
    EXPECT_EQ(child.ToolBar->Parent(), child.ControlBar);
    EXPECT_EQ(child.ToolBar->Left(), main.ToolBar->Left());

    // A child freed while docked takes its bars off the main form's.
    child.Form->SetWindowState(wsMaximized);
    Application()->ProcessMessages();
    ASSERT_TRUE(child.Form->MDIDocked());
    // Resizing the main window resizes the maximised child: it stays docked.
    for (const TRect& bounds : {Bounds(0, 0, 700, 460), Bounds(20, 10, 520, 360)}) {
        main.Form->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
        Application()->ProcessMessages();
        EXPECT_EQ(child.Form->WindowState(), wsMaximized);
        EXPECT_TRUE(child.Form->MDIDocked()) << bounds.Width();
        EXPECT_EQ(child.StatusBar->Parent(), main.StatusBar);
        EXPECT_EQ(child.ToolBar->Parent(), main.ControlBar);
        EXPECT_TRUE(child.ToolBar->Visible());
    }
    delete child.Form;
    EXPECT_EQ(main.StatusBar->ControlCount(), 0);
    EXPECT_EQ(main.ControlBar->ControlCount(), 1);
    delete main.Form;
    Application()->SetMainForm(previousMain);
}

// A main control bar that grows to show a child's tool bar on a row of its
// own, and shrinks back when the child goes.
TEST(OrvQVFormsMdi, AChildsToolBarWrapsIntoAGrowingControlBar)
{
    TCustomForm* const previousMain = Application()->MainForm();
    const TBarredForm main = BarredForm(fsMDIForm, {100, 60});
    main.ControlBar->SetAutoSize(true);
    Application()->SetMainForm(main.Form);
    main.Form->Show();
    const int oneRow = main.ControlBar->Height();
    const TBarredForm child = BarredForm(fsMDIChild, {50, 80});
    child.ToolBar->SetWidth(560);
    child.Form->SetWindowState(wsMaximized);
    child.Form->Show();
    Application()->ProcessMessages();
    ASSERT_TRUE(child.Form->MDIDocked());
    EXPECT_GT(child.ToolBar->Top(), main.ToolBar->Top());
    EXPECT_GT(main.ControlBar->Height(), oneRow);
    delete child.Form;
    EXPECT_EQ(main.ControlBar->Height(), oneRow);
    delete main.Form;
    Application()->SetMainForm(previousMain);
}

} // namespace

// Whatever stands in a bar item's native text (an owner-drawn item has
// none), the form's menu shows each top-level caption once given to the form.
TEST_F(OrvQVForms, TheFormsMenuBarShowsItsTopLevelCaptions)
{
    TOrvFormQV Form(nullptr);
    Form.HandleNeeded();
    auto* Menu = new TOrvMainMenu(&Form);
    auto* File = new TOrvMenuItem(&Form);
    File->SetCaption(u"&Datei");
    Menu->Items()->Add(File);
    HMENU Bar = Menu->Handle();
    WidgetSet().SetMenuItemText(Bar, 0, u"");
    Form.SetMenu(Menu);
    EXPECT_EQ(WidgetSet().GetMenuItemText(Bar, 0), u"&Datei");

    // Set through the form's published property, as a form file sets it.
    Form.SetMenu(nullptr);
    TOrvFormQV Other(nullptr);
    Other.HandleNeeded();
    WidgetSet().SetMenuItemText(Bar, 0, u"");
    GetPropInfo(&Other, u"Menu")->SetObject(&Other, Menu);
    EXPECT_EQ(WidgetSet().GetMenuItemText(Bar, 0), u"&Datei");
}
namespace {

// Answers Yes at once instead of running a modal loop.
class TModalProbe : public TOrvFormQV {
public:
    explicit TModalProbe(TComponent* AOwner) : TOrvFormQV(AOwner) { Alive = true; }
    ~TModalProbe() override { Alive = false; }
    int ShowModal() override
    {
        OwnedByApplication = Owner() == Application();
        return mrYes;
    }
    static inline bool Alive = false;
    static inline bool OwnedByApplication = false;
};

TEST_F(OrvQVForms, ShowModalAndFreeAnswersTheModalResultAndFreesTheForm)
{
    EXPECT_EQ(ShowModalAndFree<TModalProbe>(), mrYes);
    EXPECT_TRUE(TModalProbe::OwnedByApplication);
    EXPECT_FALSE(TModalProbe::Alive);
}

} // namespace
