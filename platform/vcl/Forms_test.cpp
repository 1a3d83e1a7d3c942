/*
 * Exercises forms, frames, data modules, the application object and the screen against a running
 * widget set. The fixture registers classes and text form resources once; the tests then build
 * objects from them or plain forms by hand. Most work is driven through the real paths: messages
 * are sent or posted, the queue is emptied with ProcessMessages, and modal or timed behaviour is
 * steered from an OnIdle handler that sets Done to false so that the loop does not wait.
 * Application() and Screen() are shared by the tests, so handlers, the main form and hint pauses
 * changed in one test have to be put back before the next.
 */
#include "Forms.h"

#include "ClassRegistry.h"
#include "ClassesErrors.h"
#include "ExtCtrls.h"
#include "Clock.h"
#include "FormTestSupport.h"
#include "StdCtrls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
// A form with a form resource of its own: a button bound by name.
class TLoginForm : public TForm {
public:
    // The load belongs in this constructor's body: the member initialisers below have run by then,
    // so a pointer bound by the load is not reset to nullptr afterwards. While this body runs, a
    // virtual ClassInfo call answers TLoginForm even if the object being built is a
    // TAdminLoginForm, so the descendant needs a load of its own.
    explicit TLoginForm(TComponent* AOwner) : TForm(AOwner) { LoadFormResource(TForm::StaticClassInfo()); }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        // These names are the link to the resource text: the object named OkButton is stored in
        // the field, and "OnClick = OkButtonClick" finds the method. Renaming one side without the
        // other breaks the binding.
        static const TClassInfo Info = TClassInfoBuilder<TLoginForm>(u"TLoginForm", &TForm::StaticClassInfo())
            .Field(u"OkButton", &TLoginForm::OkButton)
            .Method(u"OkButtonClick", &TLoginForm::OkButtonClick)
            .Build();
        return Info;
    }
    void OkButtonClick(TObject*) { ++Clicks; }
    // Set by the load. The button belongs to the form's component tree, so this pointer is not
    // deleted here.
    TButton* OkButton = nullptr;
    int Clicks = 0;
};

// Derives from the login form and adds its own resource on top.
class TAdminLoginForm : public TLoginForm {
public:
    explicit TAdminLoginForm(TComponent* AOwner) : TLoginForm(AOwner)
    {
        // Naming TLoginForm excludes its resource, which the base constructor has already applied.
        // Naming TForm here would read the login resource a second time.
        LoadFormResource(TLoginForm::StaticClassInfo());
    }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo Info =
            TClassInfoBuilder<TAdminLoginForm>(u"TAdminLoginForm", &TLoginForm::StaticClassInfo()).Build();
        return Info;
    }
};

// Its constructor asks for a resource that the fixture does not register, so construction ends in
// the exception and no object comes to exist.
class TNoResourceForm : public TForm {
public:
    explicit TNoResourceForm(TComponent* AOwner) : TForm(AOwner) { LoadFormResource(TForm::StaticClassInfo()); }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo Info =
            TClassInfoBuilder<TNoResourceForm>(u"TNoResourceForm", &TForm::StaticClassInfo()).Build();
        return Info;
    }
};

// The frame counterpart of TLoginForm: one button, bound by name to the Street field.
class TAddressFrame : public TFrame {
public:
    explicit TAddressFrame(TComponent* AOwner) : TFrame(AOwner) { LoadFormResource(TFrame::StaticClassInfo()); }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo Info = TClassInfoBuilder<TAddressFrame>(u"TAddressFrame", &TFrame::StaticClassInfo())
            .Field(u"Street", &TAddressFrame::Street)
            .Build();
        return Info;
    }
    TButton* Street = nullptr;
};

// The data module case. Its resource names DataCreate as OnCreate, so the flag shows both that the
// method was bound and that the event ran during construction.
class TPartnerData : public TDataModule {
public:
    explicit TPartnerData(TComponent* AOwner) : TDataModule(AOwner) { LoadFormResource(TDataModule::StaticClassInfo()); }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo Info = TClassInfoBuilder<TPartnerData>(u"TPartnerData", &TDataModule::StaticClassInfo())
            .Field(u"Actions", &TPartnerData::Actions)
            .Method(u"DataCreate", &TPartnerData::DataCreate)
            .Build();
        return Info;
    }
    void DataCreate(TObject*) { Created = true; }
    TActionList* Actions = nullptr;
    // Initialised before the constructor body, so the true written by DataCreate during the load
    // survives.
    bool Created = false;
};

struct Forms : ::testing::Test {
    // Runs once before the first test of the suite. The registrations stay in place for all its
    // tests, and the classes named in the resources below must be known before a form is built
    // from them.
    static void SetUpTestSuite()
    {
        RegisterFormClasses();
        RegisterStdControlClasses();
        RegisterMenuClasses();
        RegisterClasses({&TLoginForm::StaticClassInfo(), &TAdminLoginForm::StaticClassInfo()});
        RegisterActionClasses();
        RegisterFormTextResource(u"TAddressFrame", "object AddressFrame: TAddressFrame\r\n"
                                                   "  object Street: TButton\r\n"
                                                   "    Caption = 'Straße'\r\n"
                                                   "  end\r\n"
                                                   "end\r\n");
        RegisterFormTextResource(u"TPartnerData", "object PartnerData: TPartnerData\r\n"
                                                  "  OnCreate = DataCreate\r\n"
                                                  "  object Actions: TActionList\r\n"
                                                  "    object Refresh: TAction\r\n"
                                                  "      Caption = 'Обновить'\r\n"
                                                  "    end\r\n"
                                                  "  end\r\n"
                                                  "end\r\n");
        RegisterFormTextResource(u"TLoginForm", "object LoginForm: TLoginForm\r\n"
                                                "  Caption = 'Σύνδεση'\r\n"
                                                "  ClientWidth = 200\r\n"
                                                "  object OkButton: TButton\r\n"
                                                "    Left = 10\r\n"
                                                "    Top = 10\r\n"
                                                "    Caption = 'Εντάξει'\r\n"
                                                "    ModalResult = 1\r\n"
                                                "    OnClick = OkButtonClick\r\n"
                                                "  end\r\n"
                                                "end\r\n");
        // "inherited" changes an object that the ancestor's resource has made instead of making a
        // new one. Properties not named here, such as the button's caption and OnClick, keep the
        // ancestor's values.
        RegisterFormTextResource(u"TAdminLoginForm", "inherited AdminLoginForm: TAdminLoginForm\r\n"
                                                     "  Caption = 'Admin'\r\n"
                                                     "  inherited OkButton: TButton\r\n"
                                                     "    Left = 20\r\n"
                                                     "  end\r\n"
                                                     "end\r\n");
    }
    // The test body's locals are gone by now, and OnIdle handlers often capture them by reference,
    // so the handler is cleared before messages are handled. Emptying the queue then keeps posted
    // leftovers out of the next test. Other application handlers, such as OnMessage, are not reset
    // here; a test that sets one has to clear it itself.
    void TearDown() override
    {
        Application()->OnIdle = nullptr;
        Application()->ProcessMessages();
    }
};
} // namespace

TEST_F(Forms, ADescendantFormLoadsItsResourceOnTopOfItsAncestors)
{
    TAdminLoginForm Form(nullptr);
    ASSERT_NE(Form.OkButton, nullptr);
    EXPECT_EQ(Form.Caption(), u"Admin");
    EXPECT_EQ(Form.OkButton->Caption(), u"Εντάξει");
    // 20 comes from the descendant's resource, which overrode the ancestor's 10; the Greek caption
    // checked above was left as the ancestor set it.
    EXPECT_EQ(Form.OkButton->Left(), 20);
    EXPECT_EQ(Form.OkButton->Parent(), &Form);
    Form.OkButton->Click();
    EXPECT_EQ(Form.Clicks, 1);
}

TEST_F(Forms, FramesAndDataModulesLoadTheirResourcesToo)
{
    TForm Form(nullptr);
    auto* Frame = new TAddressFrame(&Form);
    Frame->SetParent(&Form);
    ASSERT_NE(Frame->Street, nullptr);
    // The frame answers itself from GetChildOwner, so what its resource makes is owned by the
    // frame and not by the form it sits on.
    EXPECT_EQ(Frame->Street->Owner(), Frame);
    EXPECT_EQ(Frame->Street->Caption(), u"Straße");
    Form.Show();
    EXPECT_TRUE(Frame->Street->HandleAllocated());

    TPartnerData Data(nullptr);
    EXPECT_TRUE(Data.Created);
    ASSERT_NE(Data.Actions, nullptr);
    ASSERT_EQ(Data.Actions->ActionCount(), 1);
    // The cast is valid because the resource declares Refresh as a TAction.
    EXPECT_EQ(static_cast<TAction*>(Data.Actions->Actions(0))->Caption(), u"Обновить");
}

TEST_F(Forms, AFormClassWithoutItsResourceCannotBeMade)
{
    // A try block rather than EXPECT_THROW, because the message with the class name is checked as
    // well as the type.
    try {
        TNoResourceForm Form(nullptr);
        FAIL() << "made without a resource";
    } catch (const EResNotFound& E) {
        EXPECT_EQ(E.Message(), u"Resource TNoResourceForm not found");
    }
}

TEST_F(Forms, ShowModalRunsUntilAButtonGivesTheModalResult)
{
    TLoginForm Form(nullptr);
    int Idles = 0;
    // ShowModal does not return until there is a result, so the click has to come from inside its
    // loop. The count equals 2 in a single pass, so one click is sent however often the loop
    // turns. BN_CLICKED sits in the high word, where a command message carries its notification
    // code.
    Application()->OnIdle = [&](TObject*, bool& Done) {
        Done = false; // keep the loop turning without input
        if (++Idles == 2)
            SendMessageW(Form.OkButton->Handle(), CN_COMMAND, MakeLong(0, BN_CLICKED), 0);
    };
    // mrOk comes from "ModalResult = 1" in the button's resource: the click gives that value to
    // the form, which ends the loop.
    EXPECT_EQ(Form.ShowModal(), mrOk);
    EXPECT_EQ(Form.Clicks, 1);
    EXPECT_FALSE(Form.Visible());
    EXPECT_EQ(Form.FormState() & fsModal, 0u);
}

TEST_F(Forms, ARefusedCloseKeepsTheModalLoopGoingAndModalLoopsNest)
{
    TForm Outer(nullptr);
    TForm Inner(nullptr);
    int Refusals = 0;
    // Refuses the first query and accepts later ones: the first call makes Refusals 1, and 1 > 1
    // is false; the second makes it 2, and 2 > 1 is true.
    Outer.OnCloseQuery = [&](TObject*, bool& CanClose) { CanClose = ++Refusals > 1; };
    TModalResult InnerResult = mrNone;
    int Step = 0;
    // The same handler serves both loops. Pass one closes Outer and is refused; pass two opens
    // Inner, whose own loop calls this handler again and gets mrYes; once Inner has returned, the
    // next pass gives Outer mrNo, which the second query lets through.
    Application()->OnIdle = [&](TObject*, bool& Done) {
        Done = false;
        // Must come before ++Step. Otherwise a pass made inside Inner's loop would advance to the
        // default case and set Outer's result while Inner still waits for one.
        if ((Inner.FormState() & fsModal) != 0) {
            Inner.SetModalResult(mrYes);
            return;
        }
        switch (++Step) {
        case 1: Outer.Close(); break; // refused once
        case 2: InnerResult = Inner.ShowModal(); break;
        default: Outer.SetModalResult(mrNo); break;
        }
    };
    EXPECT_EQ(Outer.ShowModal(), mrNo);
    EXPECT_EQ(InnerResult, mrYes);
    EXPECT_EQ(Refusals, 2);
}

TEST_F(Forms, ShowingAVisibleFormModallyIsRefused)
{
    TForm Form(nullptr);
    Form.Show();
    EXPECT_THROW(Form.ShowModal(), EInvalidOperation);
}

TEST_F(Forms, PostedMessagesArePeekedAndRemovedByNumber)
{
    TForm Form(nullptr);
    std::vector<Cardinal> Got;
    // The init-capture copies the old procedure before the assignment replaces it, so the wrapper
    // can pass messages on without calling itself.
    Form.WindowProc = [&, Previous = Form.WindowProc](TMessage& Message) {
        if (Message.Msg >= WM_USER)
            Got.push_back(Message.Msg);
        Previous(Message);
    };
    HWND Window = Form.Handle();
    PostMessageW(Window, WM_USER + 1, 0, 0);
    PostMessageW(Window, WM_USER + 2, 0, 0);
    PostMessageW(Window, WM_USER + 1, 7, 0);
    PostMessageW(Window, WM_USER + 3, 0, 0);
    TMsg Msg;
    // Equal lower and upper bounds filter for one message number. PM_NOREMOVE leaves the message
    // queued, and WParam 0 identifies it as the first of the two posted with that number, not the
    // one carrying 7.
    ASSERT_TRUE(PeekMessageW(Msg, Window, WM_USER + 1, WM_USER + 1, PM_NOREMOVE));
    EXPECT_EQ(Msg.WParam, 0u);
    // The empty body is intended: each call takes one matching message out of the queue, and none
    // of them is dispatched. Only numbers 2 and 3 are then left for ProcessMessages, in the order
    // they were posted.
    while (PeekMessageW(Msg, Window, WM_USER + 1, WM_USER + 1, PM_REMOVE)) {
    }
    EXPECT_FALSE(PeekMessageW(Msg, Window, WM_USER + 1, WM_USER + 1, PM_NOREMOVE));
    Application()->ProcessMessages();
    EXPECT_EQ(Got, (std::vector<Cardinal>{WM_USER + 2, WM_USER + 3}));
}

TEST_F(Forms, OnMessageAndTheGetMessageHookSeeEveryPostedMessage)
{
    TForm Form(nullptr);
    int Delivered = 0;
    Form.WindowProc = [&, Previous = Form.WindowProc](TMessage& Message) {
        if (Message.Msg == WM_USER + 5)
            ++Delivered;
        Previous(Message);
    };
    // The application keeps a pointer to the hook, so this object must stay alive until
    // RemoveGetMessageHook is called below.
    const TGetMessageHook Drop = [](TMsg& Msg) {
        if (Msg.Message == WM_USER + 5 && Msg.WParam == 1)
            Msg.Message = WM_NULL;
    };
    Application()->AddGetMessageHook(&Drop);
    int Seen = 0;
    // Of the three messages, 0 is seen and delivered, 1 is turned into WM_NULL by the hook and
    // does not get this far, and 2 is seen but marked handled and so not dispatched. That makes
    // Seen 2 and Delivered 1.
    Application()->OnMessage = [&](TMsg& Msg, bool& Handled) {
        ++Seen;
        Handled = Msg.WParam == 2;
    };
    for (WPARAM W : {0, 1, 2})
        PostMessageW(Form.Handle(), WM_USER + 5, W, 0);
    Application()->ProcessMessages();
    // The handler refers to the local Seen, and TearDown does not clear OnMessage.
    Application()->OnMessage = nullptr;
    Application()->RemoveGetMessageHook(&Drop);
    EXPECT_EQ(Seen, 2);
    EXPECT_EQ(Delivered, 1);
}

TEST_F(Forms, CloseActionsHideOrFreeTheForm)
{
    // On the heap because caFree makes the form delete itself. After the last ProcessMessages the
    // pointer is no longer valid, so the outcome is read from the local flag that OnDestroy sets.
    auto* Form = new TForm(nullptr);
    bool Destroyed = false;
    Form->OnDestroy = [&](TObject*) { Destroyed = true; };
    Form->Show();
    // Without an OnClose handler, closing this form only hides it, so the same object can be shown
    // again for the next case.
    Form->Close();
    EXPECT_FALSE(Form->Visible());
    Form->OnClose = [](TObject*, TCloseAction& Action) { Action = caNone; };
    Form->Show();
    Form->Close();
    EXPECT_TRUE(Form->Visible());
    Form->OnClose = [](TObject*, TCloseAction& Action) { Action = caFree; };
    SendMessageW(Form->Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(Destroyed); // released once the queue is handled
    Application()->ProcessMessages();
    EXPECT_TRUE(Destroyed);
}

TEST_F(Forms, ChangingTheBorderStyleRecreatesTheWindowWithItsCaption)
{
    TForm Form(nullptr);
    Form.SetCaption(u"Ελληνικά");
    Form.Show();
    HWND Before = Form.Handle();
    Form.SetBorderStyle(bsDialog);
    EXPECT_NE(Form.Handle(), Before);
    EXPECT_EQ(Form.Caption(), u"Ελληνικά");
    EXPECT_TRUE(WidgetSet().IsWindowVisible(Form.Handle()));
}

TEST_F(Forms, AFormDocksIntoAControlAsAChildAndFloatsAsAWindowAgain)
{
    TForm Host(nullptr);
    Host.SetBounds(0, 0, 300, 200);
    auto* Site = new TPanel(&Host);
    Site->SetParent(&Host);
    Site->SetBounds(10, 10, 200, 120);
    // Without a bevel the panel's client area is its full 200 by 120, which is the rectangle
    // expected of the docked form below.
    Site->SetBevelOuter(bvNone);
    Host.Show();
    TForm Client(nullptr);
    Client.SetCaption(u"Ελληνικά");
    Client.Show();
    // Kept for comparison: a top-level window and a child window are different windows, so docking
    // must give the form a new handle.
    const HWND Floating = Client.Handle();

    Client.ManualDock(Site);
    EXPECT_EQ(Client.HostDockSite(), Site);
    ASSERT_EQ(Site->DockClientCount(), 1);
    EXPECT_EQ(Site->DockClients(0), &Client);
    EXPECT_EQ(Client.Parent(), Site);
    EXPECT_EQ(Client.Align(), alClient);
    EXPECT_NE(Client.Handle(), Floating) << "made anew as a child window";
    EXPECT_EQ(Client.BoundsRect(), Rect(0, 0, 200, 120));
    EXPECT_TRUE(Client.Showing());
    // Only the site is hidden; the form itself is not told to hide. Showing therefore has to take
    // the parent into account, and it turns true again with the site.
    Site->SetVisible(false);
    EXPECT_FALSE(Client.Showing()) << "a docked form shows only while its site does";
    Site->SetVisible(true);

    Client.ManualDock(nullptr);
    EXPECT_EQ(Client.HostDockSite(), nullptr);
    EXPECT_EQ(Site->DockClientCount(), 0);
    EXPECT_EQ(Client.Parent(), nullptr);
    EXPECT_EQ(Client.Align(), alNone);
    EXPECT_TRUE(Client.Showing());
    EXPECT_TRUE(WidgetSet().IsWindowVisible(Client.Handle()));
    EXPECT_EQ(Client.Caption(), u"Ελληνικά");
}

TEST_F(Forms, AnMdiChildMergesItsMenuIntoTheFrameByGroupIndex)
{
    auto* Frame = new TForm(Application());
    // A form made with plain new does not become the main form by itself; CreateForm would have
    // set it. Deleting the frame at the end must also clear this pointer.
    Application()->SetMainForm(Frame);
    Frame->SetFormStyle(fsMDIForm);
    auto* FrameMenu = new TMainMenu(Frame);
    // The first element spells out its pair type so that the list has a type to deduce; the
    // elements after it convert to it.
    for (auto [Caption, Group] : {std::pair<const char16_t*, Byte>{u"&File", 0}, {u"&Edit", 1}, {u"&Window", 9}}) {
        auto* Item = new TMenuItem(Frame);
        Item->SetCaption(Caption);
        Item->SetGroupIndex(Group);
        FrameMenu->Items()->Add(Item);
    }
    Frame->SetMenu(FrameMenu);
    Frame->Show();

    auto* Child = new TForm(Application());
    Child->SetFormStyle(fsMDIChild);
    auto* ChildMenu = new TMainMenu(Child);
    // Group 1 matches the frame's Edit item and takes its place. Group 5 has no counterpart and
    // goes between 1 and 9, so the bar grows from three items to four.
    for (auto [Caption, Group] : {std::pair<const char16_t*, Byte>{u"Ε&πεξεργασία", 1}, {u"&Contact", 5}}) {
        auto* Item = new TMenuItem(Child);
        Item->SetCaption(Caption);
        Item->SetGroupIndex(Group);
        ChildMenu->Items()->Add(Item);
    }
    int ContactClicks = 0;
    ChildMenu->Items()->Items(1)->OnClick = [&](TObject*) { ++ContactClicks; };
    Child->SetMenu(ChildMenu);
    Child->Show();

    EXPECT_EQ(Frame->MDIChildCount(), 1);
    HMENU Bar = FrameMenu->Handle();
    std::vector<WideString> Shown;
    for (int I = 0; I < WidgetSet().GetMenuItemCount(Bar); ++I)
        Shown.push_back(WidgetSet().GetMenuItemText(Bar, I));
    EXPECT_EQ(Shown, (std::vector<WideString>{u"&File", u"Ε&πεξεργασία", u"&Contact", u"&Window"}));
    // Sent to the frame's window, which owns the merged bar, although the item belongs to the
    // child's menu. The command must find its way to the child's OnClick.
    SendMessageW(Frame->Handle(), WM_COMMAND, ChildMenu->Items()->Items(1)->Command(), 0);
    EXPECT_EQ(ContactClicks, 1);

    // Deleting the child undoes the merge: the frame's own Edit item returns and the bar is back
    // to three items. The child goes before the frame whose menu it is merged into.
    delete Child;
    EXPECT_EQ(WidgetSet().GetMenuItemCount(Bar), 3);
    delete Frame;
    EXPECT_EQ(Application()->MainForm(), nullptr);
}

TEST_F(Forms, TheWindowStateIsReadBackFromTheWindowOfAnMdiChild)
{
    auto* Frame = new TForm(Application());
    Application()->SetMainForm(Frame);
    Frame->SetFormStyle(fsMDIForm);
    Frame->Show();
    auto* Child = new TForm(Application());
    Child->SetFormStyle(fsMDIChild);
    Child->Show();
    // The window's state is asked for as a number: 0 is normal and 2 maximized, the same values as
    // wsNormal and wsMaximized.
    EXPECT_EQ(WidgetSet().GetWindowState(Child->Handle()), 0);
    Child->SetWindowState(wsMaximized);
    EXPECT_EQ(WidgetSet().GetWindowState(Child->Handle()), 2);
    Child->SetWindowState(wsNormal);
    EXPECT_EQ(WidgetSet().GetWindowState(Child->Handle()), 0);
    delete Child;
    delete Frame;
}

TEST_F(Forms, AnMdiChildShownAgainBecomesTheActiveChild)
{
    auto* Frame = new TForm(Application());
    Application()->SetMainForm(Frame);
    Frame->SetFormStyle(fsMDIForm);
    Frame->Show();
    auto* First = new TForm(Application());
    First->SetFormStyle(fsMDIChild);
    First->Show();
    auto* Second = new TForm(Application());
    Second->SetFormStyle(fsMDIChild);
    Second->Show();
    EXPECT_EQ(Frame->ActiveMDIChild(), Second);
    // First is already visible, so Show has nothing to reveal here; it must still bring the child
    // to the front as the active one.
    First->Show();
    EXPECT_EQ(Frame->ActiveMDIChild(), First);
    delete Second;
    delete First;
    delete Frame;
}

TEST_F(Forms, AnMdiChildNeedsAnMdiFrame)
{
    TForm Child(nullptr);
    Child.SetFormStyle(fsMDIChild);
    try {
        Child.Show();
        FAIL() << "shown without a frame";
    } catch (const EInvalidOperation& E) {
        EXPECT_EQ(E.Message(), u"Cannot create form. No MDI forms are currently active");
    }
}

TEST_F(Forms, TheHintWindowShowsTheShortHintWithTheActionShortCut)
{
    TForm Form(nullptr);
    auto* Button = new TButton(&Form);
    Button->SetParent(&Form);
    Button->SetShowHint(true);
    // The text before the bar is the short hint shown in the window; the rest is the long hint and
    // must not appear there.
    Button->SetHint(u"Αποθήκευση|Saves the contact");
    Form.Show();
    // The control is given, so the cursor position does not decide whose hint is shown.
    Application()->ActivateHint({10, 10}, Button);
    ASSERT_NE(Application()->HintWindow(), nullptr);
    EXPECT_EQ(Application()->HintWindow()->Caption(), u"Αποθήκευση");
    EXPECT_TRUE(Application()->HintWindow()->HandleAllocated());

    auto* Save = new TAction(&Form);
    Save->SetHint(Button->Hint());
    // 0x4000 is the Ctrl flag of a shortcut value, joined here to the key code, which gives the
    // "Ctrl+S" in the expected text.
    Save->SetShortCut(0x4000 | 'S');
    Button->SetAction(Save);
    Application()->ActivateHint({10, 10}, Button);
    EXPECT_EQ(Application()->HintWindow()->Caption(), u"Αποθήκευση (Ctrl+S)");

    // Result is set after the previous procedure has run, so nothing it stores can replace the
    // refusal.
    Button->WindowProc = [Previous = Button->WindowProc](TMessage& Message) {
        Previous(Message);
        if (Message.Msg == CM_HINTSHOW)
            Message.Result = 1; // no hint
    };
    Application()->ActivateHint({10, 10}, Button);
    // The refusal releases the window's handle while the hint window object itself remains, so
    // HintWindow() can still be asked.
    EXPECT_FALSE(Application()->HintWindow()->HandleAllocated());
}

TEST_F(Forms, AFormWithUnicodeCaptionsAMenuAndAButtonRendersToAnImage)
{
    TForm Form(nullptr);
    Form.SetCaption(u"Επαφές — 联系人");
    Form.SetBounds(0, 0, 240, 120);
    auto* Menu = new TMainMenu(&Form);
    auto* File = new TMenuItem(&Form);
    File->SetCaption(u"&Αρχείο");
    Menu->Items()->Add(File);
    Form.SetMenu(Menu);
    auto* Button = new TButton(&Form);
    Button->SetParent(&Form);
    Button->SetBounds(20, 20, 120, 30);
    Button->SetCaption(u"Αποθήκευση 保存");
    Form.Show();
    Application()->ProcessMessages();
    TBitmap Image;
    Image.SetHandle(WidgetSet().GrabWindow(Form.Handle()));
    SaveTestArtifact(Image, "FormWithUnicodeMenuAndButton");
    EXPECT_EQ(Image.Width(), 240);
    // A low bar that shows something was drawn. It does not prove that the texts are right; the
    // saved image is there to be looked at.
    EXPECT_GT(CountNonBackgroundPixels(Image), 200);
    EXPECT_EQ(WidgetSet().GetMenuItemText(Menu->Handle(), 0), u"&Αρχείο");
}

TEST_F(Forms, DataModulesAndFormsAreListedByTheScreenWhileTheyLive)
{
    // Counts are compared with this starting value, so forms that already exist elsewhere do not
    // disturb the test.
    const int Forms = Screen()->FormCount();
    {
        TForm Form(nullptr);
        TDataModule Module(nullptr);
        EXPECT_EQ(Screen()->FormCount(), Forms + 1);
        // A new module is appended, so it is the last in the list whatever was there before.
        EXPECT_EQ(Screen()->DataModules(Screen()->DataModuleCount() - 1), &Module);
        Form.Show();
        EXPECT_EQ(Screen()->ActiveForm(), &Form);
    }
    EXPECT_EQ(Screen()->FormCount(), Forms);
    EXPECT_EQ(Screen()->ActiveForm(), nullptr);
}

TEST_F(Forms, RegisteredMessagesGetOneNumberPerName)
{
    const Cardinal A = RegisterWindowMessageW(u"Orv.BringToFront");
    // Registered numbers start at 0xC000, above the WM_USER range that the other tests post in.
    // Names are compared without regard to case, and an empty name gets 0, which marks failure.
    EXPECT_GE(A, 0xC000u);
    EXPECT_EQ(RegisterWindowMessageW(u"ORV.BRINGTOFRONT"), A);
    EXPECT_NE(RegisterWindowMessageW(u"TOrvDbGridQV.MySetFocus"), A);
    EXPECT_EQ(RegisterWindowMessageW(u""), 0u);
}

TEST_F(Forms, AnExceptionInAHandlerIsShownThroughThePromptService)
{
    TForm Form(nullptr);
    // One message raises an ordinary exception and the other EAbort. Both escape into the
    // application's handling, but only the first may reach the prompt, so Shown holds one text.
    // The full stop at its end is added when it is shown.
    Form.WindowProc = [Previous = Form.WindowProc](TMessage& Message) {
        if (Message.Msg == WM_USER + 9)
            throw Exception(u"Ошибка");
        if (Message.Msg == WM_USER + 10)
            throw EAbort(u"quiet");
        Previous(Message);
    };
    std::vector<WideString> Shown;
    TPromptHandler Old = SetPromptHandler([&](const TPromptRequest& R) {
        Shown.push_back(R.Text);
        return IDOK;
    });
    PostMessageW(Form.Handle(), WM_USER + 9, 0, 0);
    PostMessageW(Form.Handle(), WM_USER + 10, 0, 0);
    Application()->ProcessMessages();
    // The temporary handler refers to the local Shown, so the old one goes back before the test
    // ends.
    SetPromptHandler(Old);
    EXPECT_EQ(Shown, (std::vector<WideString>{u"Ошибка."}));
}

TEST_F(Forms, AHintShowsAfterTheMouseRestsOnAControlAndGoesAgain)
{
    TForm Form(nullptr);
    auto* Button = new TButton(&Form);
    Button->SetParent(&Form);
    Button->SetShowHint(true);
    Button->SetHint(u"Подсказка");
    Form.Show();
    // Short pauses keep the test quick: 5 ms of rest before the hint shows, then 50 ms until it
    // goes.
    Application()->SetHintPause(5);
    Application()->SetHintHidePause(50);
    SetMouseControl(Button);
    // Turns the message loop until the condition holds or three seconds pass. The condition is
    // asked once more at the end, so one met during the last message still counts. It relies on an
    // idle handler that leaves Done false; otherwise HandleMessage could wait past the limit.
    const auto Until = [](const std::function<bool()>& Condition) {
        const auto Start = GetTickCount64();
        while (!Condition() && GetTickCount64() - Start < 3000)
            Application()->HandleMessage();
        return Condition();
    };
    // Counted in a static: the handler stays set after the test.
    static int Idles = 0;
    Application()->OnIdle = [](TObject*, bool& Done) {
        ++Idles;
        Done = false;
    };
    // One pass of idle work, where the hint follows the mouse: a loaded
    // machine may spend any given time on other messages first.
    const auto RunIdleOnce = [] {
        for (const int Before = Idles; Idles == Before;)
            Application()->HandleMessage();
    };
    const auto Shown = [] {
        return Application()->HintWindow() != nullptr && Application()->HintWindow()->HandleAllocated();
    };
    EXPECT_TRUE(Until(Shown));
    EXPECT_EQ(Application()->HintWindow()->Caption(), u"Подсказка");
    EXPECT_TRUE(Until([&] { return !Shown(); }));

    // A click or a key hides it at once, or keeps away one still to come, as
    // long as the mouse rests on the same control.
    const auto RunFor = [](unsigned Milliseconds) {
        const auto Start = GetTickCount64();
        while (GetTickCount64() - Start < Milliseconds)
            Application()->HandleMessage();
    };
    // Two situations for each input: with Waiting false the hint is already on screen and must
    // vanish; with Waiting true one idle pass has started the wait and the input must cancel it.
    for (const bool Waiting : {false, true})
        for (const Cardinal Input : {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_KEYDOWN}) {
            SCOPED_TRACE(Input);
            // An idle pass with no control under the mouse makes the application forget the
            // button. Without it, the button would still count as the same resting control from
            // the round before and no new hint would come.
            SetMouseControl(nullptr);
            RunIdleOnce();
            SetMouseControl(Button);
            if (Waiting)
                RunIdleOnce();
            else
                ASSERT_TRUE(Until(Shown));
            SendMessageW(Button->Handle(), Input, Input == WM_KEYDOWN ? VK_SPACE : MK_LBUTTON, 0);
            EXPECT_FALSE(Shown());
            // 30 ms is six times the hint pause, long enough for a hint that was not really
            // cancelled to appear.
            RunFor(30);
            EXPECT_FALSE(Shown());
        }
    SetMouseControl(nullptr);
    // 500 and 2500 are the values the application starts with; the object outlives this test.
    Application()->SetHintPause(500);
    Application()->SetHintHidePause(2500);
}

namespace {
// The window a form asks the widget set for.
class TFrameProbeForm : public TForm {
public:
    using TForm::TForm;
    // CreateParams is protected, so a subclass is needed to reach it. Each call fills a fresh
    // structure from the form's current properties.
    TCreateParams Params()
    {
        TCreateParams P;
        CreateParams(P);
        return P;
    }
};
} // namespace

TEST_F(Forms, PositionPlacesTheFormWhenItFirstShowsAlsoWhenItsWindowWasMadeBefore)
{
    constexpr int FrameSlack = 4;
    TForm Main(nullptr);
    Main.SetBounds(100, 60, 600, 400);
    // Main is both the main form and the owner of the forms below, so both centring cases expect
    // the same point: 100 + (600 - 200) / 2 = 300 across and 60 + (400 - 100) / 2 = 210 down. It
    // is not shown, so its bounds alone must be enough to centre on.
    Application()->SetMainForm(&Main);
    const struct {
        TPosition Position;
        TPoint Expected;
    } Cases[] = {
        {poDesigned, {10, 20}},
        {poScreenCenter, {(Screen()->Width() - 200) / 2, (Screen()->Height() - 100) / 2}},
        {poMainFormCenter, {100 + (600 - 200) / 2, 60 + (400 - 100) / 2}},
        {poOwnerFormCenter, {100 + (600 - 200) / 2, 60 + (400 - 100) / 2}},
    };
    for (const auto& Case : Cases)
        for (const bool WindowFirst : {false, true}) {
            TForm Form(&Main);
            Form.SetBounds(10, 20, 200, 100);
            Form.SetPosition(Case.Position);
            if (WindowFirst)
                Form.HandleNeeded(); // as a modal form's is
            Form.Show();
            // The position is the frame's: the test platform's frame is a few
            // pixels wide.
            EXPECT_NEAR(Form.Left(), Case.Expected.X, FrameSlack) << Case.Position << WindowFirst;
            EXPECT_NEAR(Form.Top(), Case.Expected.Y, FrameSlack) << Case.Position << WindowFirst;
            // Placed once: moved by the user, it stays there when shown again.
            Form.Hide();
            // If the second Show placed the form again, a centred one would jump back, for example
            // to 300, 210, instead of staying at 40, 50.
            Form.SetBounds(40, 50, 200, 100);
            Form.Show();
            EXPECT_NEAR(Form.Left(), 40, FrameSlack) << Case.Position;
            EXPECT_NEAR(Form.Top(), 50, FrameSlack) << Case.Position;
        }
    // Main is a local, so the application must let go of it before it is destroyed.
    Application()->SetMainForm(nullptr);
}

TEST_F(Forms, TheDefaultPositionsLeaveThePlaceOrTheSizeToTheWindowSystem)
{
    const TRect Work = WidgetSet().GetWorkArea();
    TFrameProbeForm Form(nullptr);
    Form.SetBounds(10, 20, 200, 100);
    // The four values cover each combination: place and size left open, place only, size only, and
    // neither. X stands for the place and Width for the size.
    for (const TPosition Position : {poDefault, poDefaultPosOnly, poDefaultSizeOnly, poDesigned}) {
        Form.SetPosition(Position);
        const TCreateParams P = Form.Params();
        const bool DefaultPlace = Position == poDefault || Position == poDefaultPosOnly;
        const bool DefaultSize = Position == poDefault || Position == poDefaultSizeOnly;
        EXPECT_EQ(P.X == CW_USEDEFAULT, DefaultPlace) << Position;
        EXPECT_EQ(P.Width == CW_USEDEFAULT, DefaultSize) << Position;
    }
    Form.SetPosition(poDefault);
    Form.Show();
    // The window system's own size replaces the 200 by 100 set above: three quarters of the work
    // area, so a width of 1600 would give 1200.
    EXPECT_EQ(Form.Width(), Work.Width() * 3 / 4);
    EXPECT_EQ(Form.Height(), Work.Height() * 3 / 4);
}

TEST_F(Forms, ARectangleIsKeptWithinTheWorkArea)
{
    const TRect Work = WidgetSet().GetWorkArea();
    // In order: a rectangle already inside is unchanged; one past the left and top edges is moved
    // in; one reaching 80 past the right and 75 past the bottom is moved back by that much; and
    // one larger than the area in both directions is shrunk to the area itself. Size changes only
    // in the last case.
    const struct {
        TRect Given;
        TRect Expected;
    } Cases[] = {
        {Bounds(Work.Left + 10, Work.Top + 10, 100, 80), Bounds(Work.Left + 10, Work.Top + 10, 100, 80)},
        {Bounds(Work.Left - 50, Work.Top - 7, 100, 80), Bounds(Work.Left, Work.Top, 100, 80)},
        {Bounds(Work.Right - 20, Work.Bottom - 5, 100, 80), Bounds(Work.Right - 100, Work.Bottom - 80, 100, 80)},
        {Bounds(Work.Left + 30, Work.Top + 30, Work.Width() * 2, Work.Height() + 1), Work},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(KeepOnWorkArea(Case.Given), Case.Expected);
}

TEST_F(Forms, AModalFormIsCentredToo)
{
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 200, 100);
    Form.SetPosition(poScreenCenter);
    // Makes the window before the form is shown, so centring has to move an existing window and
    // cannot rely on the position given at creation.
    Form.HandleNeeded();
    // Starts off any centred position, so the checks fail if the idle handler did not run.
    TPoint Shown{-1, -1};
    const TIdleEvent Previous = Application()->OnIdle;
    // The position is read inside the modal loop, while the form is on screen; setting the result
    // afterwards ends the loop.
    Application()->OnIdle = [&](TObject*, bool& Done) {
        Done = false;
        Shown = {Form.Left(), Form.Top()};
        Form.SetModalResult(mrOk);
    };
    Form.ShowModal();
    Application()->OnIdle = Previous;
    EXPECT_EQ(Shown.X, (Screen()->Width() - 200) / 2);
    EXPECT_EQ(Shown.Y, (Screen()->Height() - 100) / 2);
}

TEST_F(Forms, AScrollBoxScrollsOverAllItsChildren)
{
    TForm Form(nullptr);
    auto* Box = new TScrollBox(&Form);
    Box->SetParent(&Form);
    Box->SetBounds(0, 0, 100, 80);
    auto* Far = new TButton(&Form);
    Far->SetParent(Box);
    // The button reaches 150 + 60 = 210 across and 200 + 20 = 220 down, beyond the box in both
    // directions.
    Far->SetBounds(150, 200, 60, 20);
    Form.Show();
    // Asked of the window and not assumed to be 100 by 80, since scroll bars may take part of the
    // box.
    const TSize Client = WidgetSet().GetClientSize(Box->Handle());
    EXPECT_LE(Client.cx, 100);
    EXPECT_LE(Client.cy, 80);
    // The button sits on the scrolled surface at its own coordinates.
    EXPECT_EQ(WidgetSet().GetBounds(Far->Handle()), Bounds(150, 200, 60, 20));
    EXPECT_EQ(Far->ClientToScreen({0, 0}), Box->ClientToScreen({150, 200}));

    // The position stays within the surface's range.
    Box->SetVertScrollPosition(50);
    EXPECT_EQ(Box->VertScrollPosition(), 50);
    Box->SetVertScrollPosition(10000);
    // The surface ends at the button's bottom edge, 220, so the furthest position leaves that edge
    // at the bottom of the view: with a client height of 80 it would be 140.
    EXPECT_EQ(Box->VertScrollPosition(), 220 - Client.cy);
}

TEST_F(Forms, AScrollPositionSetBeforeTheBoxIsShownIsTakenWhenItIs)
{
    // As a view placed at its first hour while its window opens.
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 200, 150);
    auto* Box = new TScrollBox(&Form);
    Box->SetParent(&Form);
    Box->SetBounds(0, 0, 100, 80);
    auto* Tall = new TButton(&Form);
    Tall->SetParent(Box);
    Tall->SetBounds(0, 0, 60, 600);
    // The box has no window yet, so the value has to be kept until there is one with its children
    // laid out. It is within range then: 600 of content less at most 80 in view leaves 520 or more
    // to scroll.
    Box->SetVertScrollPosition(240);
    Form.Show();
    Application()->ProcessMessages();
    EXPECT_EQ(Box->VertScrollPosition(), 240);
}

TEST_F(Forms, TerminatePostsTheQuitMessage)
{
    Application()->Terminate();
    TMsg Msg;
    // Terminate only posts the message; Terminated stays false until the loop takes it. Removing
    // it here matters, because TearDown would otherwise handle it and end the application for the
    // tests that follow.
    ASSERT_TRUE(PeekMessageW(Msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(Msg.Window, nullptr);
    EXPECT_FALSE(Application()->Terminated());
}

TEST_F(Forms, OnDestroyRunsWhileTheFormAndWhatItOwnsAreWhole)
{
    // Adds a member of its own to show when OnDestroy runs. Once the destructors have reached the
    // base class, the object is no longer a TOwnForm: the dynamic_cast would give nullptr and
    // SeenMine would stay 0.
    class TOwnForm : public TForm {
    public:
        using TForm::TForm;
        int Mine = 42;
    };
    auto* Form = new TOwnForm(nullptr);
    auto* Button = new TButton(Form);
    Button->SetName(u"OK");
    Button->SetParent(Form);
    int SeenMine = 0;
    // Tells a handler that did not run (-1) from one that ran after the owned components were gone
    // (0).
    int SeenOwned = -1;
    Form->OnDestroy = [&](TObject* Sender) {
        if (auto* Own = dynamic_cast<TOwnForm*>(Sender))
            SeenMine = Own->Mine;
        SeenOwned = static_cast<TComponent*>(Sender)->ComponentCount();
    };
    delete Form;
    EXPECT_EQ(SeenMine, 42);
    EXPECT_EQ(SeenOwned, 1);
}


TEST_F(Forms, WithoutTheSystemMenuIconADialogHasNoCloseBoxAndKeepsItsCaption)
{
    TFrameProbeForm Form(nullptr);
    // The border icons still have their initial value here, which is why all three style bits are
    // expected first.
    Form.SetBorderStyle(bsSingle);
    EXPECT_EQ(Form.Params().Style & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX),
              static_cast<DWORD>(WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    Form.SetBorderIcons(BorderIcon(biSystemMenu));
    EXPECT_EQ(Form.Params().Style & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), static_cast<DWORD>(WS_SYSMENU));
    Form.SetBorderIcons(0);
    EXPECT_EQ(Form.Params().Style & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0u);
    // WS_CAPTION is made of two bits, so the masked value is compared with the whole constant; a
    // non-zero test would pass with just one of them.
    EXPECT_EQ(Form.Params().Style & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
    Form.Show();
    EXPECT_TRUE(Form.Visible()) << "the window is made again without them";
}

TEST_F(Forms, RunEndsByFreeingWhatTheApplicationOwnsTheLastMadeFirstAndShowsAFailedSave)
{
    // Run ends the application for good: it runs in a child process, a
    // fresh one (a forked copy waits for ever on the toolkit's threads).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto RunToTheEnd = [] {
        // Gathered inside the child process; the parent test sees just the exit code.
        std::vector<std::string> Freed;
        WideString Shown;
        // Takes the place of the prompt, which would wait for an answer in the child process.
        Application()->OnException = [&](TObject*, const std::exception& E) {
            Shown = dynamic_cast<const Exception&>(E).Message();
        };
        TDataModule* Data = nullptr;
        // Made first, yet it does not become the main form: CreateForm accepts a TCustomForm for
        // that, so the form made next takes the place.
        Application()->CreateForm(Data);
        Data->OnDestroy = [&](TObject*) { Freed.push_back("data"); };
        TForm* Main = nullptr;
        Application()->CreateForm(Main);
        Main->OnDestroy = [&](TObject*) { Freed.push_back("main"); };
        TForm* Other = nullptr;
        Application()->CreateForm(Other);
        Other->OnDestroy = [&](TObject*) {
            // Noted before the throw, so the list shows that the handler ran. The exception must
            // reach OnException without keeping "main" and "data", made earlier and so freed
            // later, from being freed.
            Freed.push_back("other");
            throw Exception(u"Cannot save the settings");
        };
        // Called before Run, so the quit message is already waiting and Run goes on to its
        // clean-up without further input.
        Application()->Terminate();
        Application()->Run();
        const bool Whole = Freed == std::vector<std::string>{"other", "main", "data"} &&
                           Shown == u"Cannot save the settings" && Application()->MainForm() == nullptr &&
                           Application()->ComponentCount() == 0;
        // Ends the process at once with the verdict, without running static destructors or exit
        // handlers that could alter the code.
        std::_Exit(Whole ? 0 : 1);
    };
    EXPECT_EXIT(RunToTheEnd(), ::testing::ExitedWithCode(0), "");
}
