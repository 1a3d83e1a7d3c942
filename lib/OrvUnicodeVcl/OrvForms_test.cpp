/*
 * Drives the layer's forms, hints, idle work and message hook with real windows and messages. The
 * tests share process-wide state, such as the application's hint, the main form, the control under
 * the mouse and the hint window class, so they put back what would disturb the next one. The suite
 * setup registers the classes and one text resource, which TContactsForm loads.
 */
#include "OrvForms.h"

#include "ClassRegistry.h"
#include "FormTestSupport.h"
#include "OrvMenus.h"
#include "OrvStdActns.h"
#include "OrvSystem.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// A form with a resource of its own. The field names registered in its class info match object
// names in the resource, which is how the loader fills the two pointers.
class TContactsForm : public TOrvForm {
public:
    explicit TContactsForm(TComponent* AOwner) : TOrvForm(AOwner)
    {
        // The load belongs in this constructor: here ClassInfo() already answers TContactsForm,
        // while in the base constructor it would answer TOrvForm. The null initializers of the
        // members have also run by now, so they cannot overwrite the loaded pointers.
        ConstructBaseClassForm(this, TOrvForm::StaticClassInfo());
    }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo Info = TClassInfoBuilder<TContactsForm>(u"TContactsForm", &TOrvForm::StaticClassInfo())
            .Field(u"MainMenu", &TContactsForm::MainMenu)
            .Field(u"FileOpen", &TContactsForm::FileOpen)
            .Build();
        return Info;
    }
    TOrvMainMenu* MainMenu = nullptr;
    TOrvMenuItem* FileOpen = nullptr;
};

// A hint target: takes the layer's hint action.
class THintTarget : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    // Other actions are refused, so an entry in Shown proves that the layer's hint action arrived.
    bool ExecuteAction(TBasicAction* Action) override
    {
        auto* Hint = dynamic_cast<TOrvHintAction*>(Action);
        if (Hint == nullptr)
            return false;
        Shown.push_back(Hint->Hint());
        return true;
    }
    std::vector<WideString> Shown;
};

struct OrvForms : ::testing::Test {
    static void SetUpTestSuite()
    {
        RegisterOrvFormClasses();
        RegisterOrvMenuClasses();
        RegisterClass(TContactsForm::StaticClassInfo());
        // The caption is spelled in decimal character codes, #1050 being "К". The Caption_UTF7
        // line must not replace it. Menu refers to an object that appears only further down, so
        // the reference has to be resolved after that object is read.
        RegisterFormTextResource(u"TContactsForm", "object ContactsForm: TContactsForm\r\n"
                                                   "  Caption = #1050#1086#1085#1090#1072#1082#1090#1099\r\n"
                                                   "  Caption_UTF7 = 'ignored'\r\n"
                                                   "  Menu = MainMenu\r\n"
                                                   "  object MainMenu: TOrvMainMenu\r\n"
                                                   "    object FileMenu: TOrvMenuItem\r\n"
                                                   "      Caption = '&File'\r\n"
                                                   "      object FileOpen: TOrvMenuItem\r\n"
                                                   "        Caption = '&Open'\r\n"
                                                   "        Hint = 'Open|Opens a database'\r\n"
                                                   "      end\r\n"
                                                   "    end\r\n"
                                                   "  end\r\n"
                                                   "end\r\n");
    }
    // The hint belongs to the application, not to a form, and would otherwise carry over into the
    // next test.
    void TearDown() override { OrvApplication()->SetHint(WideString()); }
};
} // namespace

TEST_F(OrvForms, ADescendantFormLoadsItsResourceWithWideCaptions)
{
    TContactsForm Form(nullptr);
    EXPECT_EQ(Form.Caption(), u"Контакты");
    ASSERT_NE(Form.FileOpen, nullptr);
    EXPECT_EQ(Form.Menu(), Form.MainMenu);
    Form.Show();
    WideChar Title[16];
    // Asks the native window, not the property, so a caption narrowed during window creation would
    // show. The 8 letters and the terminating null fit into 16 characters.
    GetWindowTextW(Form.Handle(), Title, 16);
    EXPECT_EQ(WideString(Title), u"Контакты");
}

TEST_F(OrvForms, AHighlightedMenuItemPutsItsLongHintIntoTheApplicationsHint)
{
    TContactsForm Form(nullptr);
    Form.Show();
    // A high word of 0 lacks MF_POPUP, so the form looks the item up by its command. Of the hint
    // "Open|Opens a database" only the part after the bar is expected.
    SendMessageW(Form.Handle(), WM_MENUSELECT, MakeLong(static_cast<Word>(Form.FileOpen->Command()), 0),
                 reinterpret_cast<LPARAM>(Form.FileOpen->Parent()->Handle()));
    EXPECT_EQ(OrvApplication()->Hint(), u"Opens a database");
    SendMessageW(Form.Handle(), WM_MENUSELECT, MakeLong(0, 0xFFFF), 0); // the menu closed
    EXPECT_EQ(OrvApplication()->Hint(), u"");
}

TEST_F(OrvForms, IdleWorkShowsTheLongHintOfTheControlUnderTheMouse)
{
    TOrvForm Form(nullptr);
    auto* Target = new THintTarget(&Form);
    Target->SetParent(&Form);
    Target->SetBounds(0, 0, 10, 10);
    auto* Label = new TGraphicControl(&Form);
    Label->SetParent(&Form);
    Label->SetBounds(20, 0, 30, 10);
    // A plain TGraphicControl has no wide Hint property of the layer, so the text is attached
    // through the helper function.
    OrvControl_SetHint(Label, u"Имя|Полное имя контакта");
    Form.Show();
    SetMouseControl(Label);
    // Stands for one idle round: the form updates its actions, then DoIdle reads the control under
    // the mouse.
    Form.UpdateActions();
    EXPECT_EQ(OrvApplication()->Hint(), u"Полное имя контакта");
    // Hint targets get the wide hint through the layer's hint action.
    ASSERT_FALSE(Target->Shown.empty());
    EXPECT_EQ(Target->Shown.back(), u"Полное имя контакта");
    // Label dies with Form at the end of the test, so the global pointer to it must be cleared
    // first.
    SetMouseControl(nullptr);
}

TEST_F(OrvForms, AMainFormThatIsNotTheLayersGetsTheIdleControl)
{
    // The application examines its main form once per process, so no message may pass the active
    // hook with a main form set before this test.
    auto* Main = new TForm(Application());
    TCustomForm* Previous = Application()->MainForm();
    Application()->SetMainForm(Main);
    EnableManualPeekMessageWithRemove();
    // A message without a window still goes through the queue, and with it through the message
    // hook.
    PostMessageW(nullptr, WM_USER, 0, 0);
    Application()->ProcessMessages();
    EXPECT_EQ(OrvApplication()->IdleControl(), nullptr); // the hook is suspended
    DisableManualPeekMessageWithRemove();
    // One call more than Enable, to show that the count stops at 0.
    DisableManualPeekMessageWithRemove();
    EXPECT_EQ(ManualPeekMessageWithRemoveCount(), 0);
    PostMessageW(nullptr, WM_USER, 0, 0);
    Application()->ProcessMessages();
    ASSERT_NE(OrvApplication()->IdleControl(), nullptr);
    EXPECT_EQ(OrvApplication()->IdleControl()->Parent(), Main);
    // The form owns the idle control, whose destructor resets the application's pointer.
    delete Main;
    EXPECT_EQ(OrvApplication()->IdleControl(), nullptr);
    Application()->SetMainForm(Previous);
}

TEST_F(OrvForms, TheDefaultFontIsAnInstalledOne)
{
    // Taken before InitOrvEnvironment, so the later checks compare against the name found without
    // the layer's font source installed.
    const WideString Font = GetDefaultFont();
    EXPECT_FALSE(Font.empty());
    InitOrvEnvironment();
    EXPECT_EQ(TFont().Name(), Font.substr(0, 31));
    EXPECT_EQ(DefFontName, Font.substr(0, 31));
    EXPECT_EQ(HintWindowClass, &TOrvHintWindow::StaticClassInfo());
    // The hint window class and the system overrides are global; both are put back for the tests
    // that follow.
    HintWindowClass = &THintWindow::StaticClassInfo();
    UninstallSystemOverrides();
}

TEST_F(OrvForms, AnMdiChildOfTheLayerKeepsItsWideCaptionInsideItsFrame)
{
    auto* Frame = new TOrvForm(Application());
    TCustomForm* Previous = Application()->MainForm();
    // An MDI child looks for its client window in the application's main form, so the frame must
    // take that role and be shown before the child is.
    Application()->SetMainForm(Frame);
    Frame->SetFormStyle(fsMDIForm);
    Frame->Show();
    auto* Child = new TOrvForm(Application());
    Child->SetFormStyle(fsMDIChild);
    Child->SetCaption(u"Задачи");
    Child->SetWindowState(wsMaximized);
    Child->Show();
    EXPECT_NE(Child->FormState() & fsCreatedMDIChild, 0u);
    EXPECT_EQ(Frame->ActiveMDIChild(), Child);
    Child->SetBorderStyle(bsSingle); // a new window inside the same frame
    // Still 1 after the window was made anew: the old child window must not remain in the frame.
    EXPECT_EQ(Frame->MDIChildCount(), 1);
    EXPECT_EQ(Child->Caption(), u"Задачи");
    delete Child;
    delete Frame;
    Application()->SetMainForm(Previous);
}

namespace {
// Each size message it handles makes another one, as children resizing it would.
class TResizingScrollBox : public TOrvScrollBox {
public:
    using TOrvScrollBox::TOrvScrollBox;
    int Handled = 0;

protected:
    void WMSize(TMessage& Message) override
    {
        ++Handled;
        // Perform delivers the message directly, so each call runs inside the one before it and
        // the nesting grows by one.
        Perform(WM_SIZE, Message.WParam, Message.LParam);
    }
};
} // namespace

TEST_F(OrvForms, NestedSizeMessagesOfAScrollBoxStopAtTheThirtySecond)
{
    TOrvForm Form(nullptr);
    auto* Box = new TResizingScrollBox(&Form);
    Box->SetParent(&Form);
    OrvControl_SetHint(Box, u"Прокрутка");
    Box->Perform(WM_SIZE, 0, 0);
    // Levels 1 to 31 reach WMSize; the message sent by the 31st is the 32nd and is dropped.
    EXPECT_EQ(Box->Handled, 31);
    Box->Handled = 0;
    Box->Perform(WM_SIZE, 0, 0); // the counter is back at 0
    EXPECT_EQ(Box->Handled, 31);
    // The hint was set earlier, and making sure that the window exists must not lose its wide
    // text.
    Box->HandleNeeded();
    EXPECT_EQ(OrvControl_GetHint(Box), u"Прокрутка");
}
