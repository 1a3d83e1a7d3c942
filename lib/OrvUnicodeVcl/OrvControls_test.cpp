/*
 * Checks the wide-text layer against live windows: text and hints set through the OrvControl
 * routines, the window trap behind a Unicode control, the WM_CHAR packing and the hint window.
 * Most tests share a fixture with one form and one control whose window does not exist until a
 * handle is asked for, so a test chooses whether it works before or after window creation. The
 * string and message tests need no window and drive the free functions directly.
 */
#include "OrvControls.h"

#include "OrvForms.h"
#include "OrvSysUtils.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// A Unicode control of the layer's kind: its window is made by CreateUnicodeHandle.
class TWideControl : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    int TextChanges = 0;

protected:
    void CreateWindowHandle(const TCreateParams& Params) override { CreateUnicodeHandle(this, Params, u""); }
    // Counts first and then passes the message on, so TextChanges is the number of text
    // notifications that reached the control's own handler.
    void CMTextChanged(TMessage& Message) override
    {
        ++TextChanges;
        TCustomControl::CMTextChanged(Message);
    }
};

class TWideButton : public TButton {
public:
    using TButton::TButton;

protected:
    void CreateWindowHandle(const TCreateParams& Params) override { CreateUnicodeHandle(this, Params, NativeButton); }
};

// Form owns Control, so the raw pointer is never deleted here and stays valid until the fixture's
// Form is destroyed after the test body.
struct OrvControls : ::testing::Test {
    std::unique_ptr<TOrvForm> Form = std::make_unique<TOrvForm>(nullptr);
    TWideControl* Control = nullptr;
    void SetUp() override
    {
        Control = new TWideControl(Form.get());
        Control->SetParent(Form.get());
    }
};
} // namespace

TEST_F(OrvControls, ACaptionAndHintSetBeforeTheWindowSurviveItsRecreation)
{
    OrvControl_SetText(Control, u"Ελληνικά 中文");
    OrvControl_SetHint(Control, u"Σύντομη|Μακριά");
    EXPECT_FALSE(Control->HandleAllocated());
    EXPECT_EQ(OrvControl_GetStoredText(Control, u"none"), u"Ελληνικά 中文");

    HWND First = Control->Handle();
    TWinControlTrap* Trap = FindWinControlTrap(Control);
    ASSERT_NE(Trap, nullptr);
    EXPECT_EQ(OrvControl_GetText(Control), u"Ελληνικά 中文");
    // Bypasses the layer, so after RecreateWnd only a text read back from the old window can give
    // the expected value; the text stored earlier would fail.
    SetWindowTextW(First, u"Ωραία"); // typed into the window
    Control->RecreateWnd();
    EXPECT_NE(Control->Handle(), First);
    EXPECT_EQ(FindWinControlTrap(Control), Trap); // the parked trap serves the new window
    EXPECT_EQ(OrvControl_GetText(Control), u"Ωραία");
    EXPECT_EQ(OrvControl_GetHint(Control), u"Σύντομη|Μακριά");

    // The form's own caption survives a change of its border style.
    Form->SetCaption(u"Επαφές");
    // The form is shown first, so the change of border style meets a window that already exists.
    Form->Show();
    Form->SetBorderStyle(bsDialog);
    EXPECT_EQ(Form->Caption(), u"Επαφές");
    WideChar Title[16];
    GetWindowTextW(Form->Handle(), Title, 16);
    EXPECT_EQ(WideString(Title), u"Επαφές");
}

TEST_F(OrvControls, SettingTheSameWideTextTwiceNotifiesOnce)
{
    OrvControl_SetText(Control, u"α");
    OrvControl_SetText(Control, u"α");
    EXPECT_EQ(Control->TextChanges, 1);
    Control->HandleNeeded();
    // The count is taken anew after HandleNeeded, which keeps notifications sent while the window
    // is made out of the comparison.
    const int Before = Control->TextChanges;
    OrvControl_SetText(Control, u"β");
    OrvControl_SetText(Control, u"β");
    EXPECT_EQ(Control->TextChanges, Before + 1);
}

TEST_F(OrvControls, TheClassLibrarysTextWinsWhenItWasChangedDirectly)
{
    // The label is a stack object owned by Form; it is destroyed at the end of the body, before
    // the fixture's form.
    TGraphicControl Label(Form.get());
    Label.SetParent(Form.get());
    OrvControl_SetText(&Label, u"один");
    Label.SetCaption(u"два");
    EXPECT_EQ(OrvControl_GetText(&Label), u"два");
    OrvControl_SetText(Control, u"три");
    Control->SetCaption(u"четыре");
    EXPECT_EQ(OrvControl_GetText(Control), u"четыре");
}

TEST(SyncedWideStrings, AWideChangeWithTheSameAnsiFormStillReachesTheByteCopy)
{
    AnsiString Ansi;
    WideString Wide;
    std::vector<AnsiString> Sets;
    // Stands in for a byte property: it logs each value it is given and keeps the last one in
    // Ansi.
    const auto Setter = [&](const AnsiString& V) {
        Sets.push_back(V);
        Ansi = V;
    };
    SetSyncedWideString(u"Ω", Wide, Ansi, Setter);
    EXPECT_EQ(Sets, (std::vector<AnsiString>{"?"}));
    // The byte copy already holds "?", so setting "?" again would look like no change; the empty
    // string in between makes the second "?" a real one.
    SetSyncedWideString(u"Ψ", Wide, Ansi, Setter); // also "?" in the code page
    EXPECT_EQ(Sets, (std::vector<AnsiString>{"?", "", "?"}));
    EXPECT_EQ(GetSyncedWideString(Wide, Ansi), u"Ψ");
    // Wide value and byte copy still agree, so the setter is not called and the log stays at three
    // entries.
    SetSyncedWideString(u"Ψ", Wide, Ansi, Setter);
    EXPECT_EQ(Sets.size(), 3u);
    // "plain" is not the byte form of Ψ, which is "?", so the stored wide value is out of date and
    // the byte copy is returned.
    Ansi = "plain"; // changed behind the wide value's back
    EXPECT_EQ(GetSyncedWideString(Wide, Ansi), u"plain");
}

TEST(WMCharConvention, CharactersAboveFFTravelInTheHighWord)
{
    // Up to 0xFF a character travels as it is. Above that it moves to the high word with 0xFF in
    // the low one: 0x100 becomes 0x0100 << 16 | 0xFF = 0x010000FF.
    const struct {
        WideChar Character;
        WPARAM Safe;
    } Cases[] = {{u'a', u'a'}, {0xFF, 0xFF}, {0x100, 0x010000FF}, {u'你', (WPARAM(u'你') << 16) | 0xFF}};
    for (const auto& C : Cases) {
        TMessage M{WM_CHAR, 0, 0, 0};
        SetWideCharForWMCharMsg(M, C.Character);
        EXPECT_EQ(M.WParam, C.Safe);
        EXPECT_EQ(GetWideCharFromWMCharMsg(M), C.Character);
        const WideChar Held = RestoreWMCharMsg(M);
        EXPECT_EQ(M.WParam, C.Character);
        // Restoring returns the character only when it had been packed: 0x100 for the third case,
        // 0 for 'a' and 0xFF.
        EXPECT_EQ(Held, C.Safe > 0xFFFF ? C.Character : 0);
    }
    TMessage Wrong{WM_KEYDOWN, 0, 0, 0};
    EXPECT_THROW(MakeWMCharMsgSafeForAnsi(Wrong), EOrvInternalError);
    // A high word beside a low word of 0x41 is neither a plain character nor the packed form, and
    // packing it again would lose it.
    TMessage High{WM_CHAR, 0x10041, 0, 0};
    EXPECT_THROW(MakeWMCharMsgSafeForAnsi(High), EOrvInternalError);
    EXPECT_TRUE(IsTextMessage(WM_GETTEXTLENGTH));
    EXPECT_FALSE(IsTextMessage(WM_PAINT));
}

TEST_F(OrvControls, AControlSubclassedAfterTheTrapKeepsOneTrapAcrossRecreation)
{
    Control->HandleNeeded();
    int Seen = 0;
    // The former procedure is copied into the new one, so a message passes the counter first and
    // then the chain as it stood before.
    TWindowProcedure Below = Control->WindowProc;
    Control->WindowProc = [&Seen, Below](TMessage& Message) {
        if (Message.Msg == CM_TEXTCHANGED)
            ++Seen;
        Below(Message);
    };
    TWinControlTrap* Trap = FindWinControlTrap(Control);
    Control->RecreateWnd();
    EXPECT_EQ(FindWinControlTrap(Control), Trap);
    EXPECT_TRUE(Trap->IsInSubclassChain());
    OrvControl_SetText(Control, u"δ");
    EXPECT_EQ(Seen, 1);
    EXPECT_EQ(Control->TextChanges, 1); // the trap did not enter the chain twice
}

TEST_F(OrvControls, ATrapOutlivesItsControlUntilItsWindowProcedureReturns)
{
    auto* Doomed = new TWideControl(Form.get());
    Doomed->SetParent(Form.get());
    HWND Window = Doomed->Handle();
    TWinControlTrap* Trap = FindWinControlTrap(Doomed);
    // -1 is no nesting level, so the later check also fails if the handler never ran.
    int LevelWhenFreed = -1;
    Doomed->WindowProc = [&, Below = Doomed->WindowProc](TMessage& Message) {
        if (Message.Msg == WM_USER) {
            // The level is read while the trap surely exists; after the delete the handler returns
            // without using control or trap again.
            LevelWhenFreed = Trap->NestingLevel();
            delete Doomed;
            return;
        }
        Below(Message);
    };
    SendMessageW(Window, WM_USER, 0, 0);
    EXPECT_EQ(LevelWhenFreed, 1);
    EXPECT_FALSE(IsWindow(Window));
}

TEST_F(OrvControls, TheHintWindowShowsTheWideShortHintAndTheActionShortCut)
{
    auto* Button = new TWideButton(Form.get());
    Button->SetParent(Form.get());
    Button->SetShowHint(true);
    OrvControl_SetHint(Button, u"Αποθήκευση|Αποθηκεύει την επαφή");
    Form->Show();
    // Asks for the plain class on purpose; the cast below succeeds only if the activation put the
    // wide class in its place.
    HintWindowClass = &THintWindow::StaticClassInfo();
    Application()->ActivateHint({0, 0}, Button);
    auto* Shown = dynamic_cast<TOrvCustomHintWindow*>(Application()->HintWindow());
    ASSERT_NE(Shown, nullptr); // the plain class was replaced by the wide one
    EXPECT_EQ(OrvControl_GetText(Shown), u"Αποθήκευση");

    auto* Save = new TAction(Form.get());
    // 0x4000 is the Ctrl bit of a shortcut value, which is why the hint is expected to end in
    // "(Ctrl+S)".
    Save->SetShortCut(0x4000 | 'S');
    Save->SetHint(Button->Hint());
    Button->SetAction(Save);
    Application()->ActivateHint({0, 0}, Button);
    EXPECT_EQ(OrvControl_GetText(Application()->HintWindow()), u"Αποθήκευση (Ctrl+S)");
    TRect R = Application()->HintWindow()->BoundsRect();
    EXPECT_GT(R.Width(), 6);
    EXPECT_FALSE(DataPointsToHintInfoForOrv(nullptr));
    Application()->CancelHint();
}
