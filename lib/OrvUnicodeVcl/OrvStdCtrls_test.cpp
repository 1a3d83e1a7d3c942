/*
 * Tests the wide-text standard controls by driving them as a program or user would and then asking
 * both the control and its window what they hold. The fixture gives each of its tests a fresh
 * form, and Make puts controls on it; typing is imitated by WM_CHAR messages sent straight to a
 * control's window. Much of the checking turns on window recreation, because whatever lives only
 * in the Win32 window is lost with it and has to be put back. The streaming test at the end works
 * without the fixture and loads a form from a text resource.
 */
#include "OrvStdCtrls.h"

#include "ClassRegistry.h"
#include "Clock.h"
#include "FormTestSupport.h"
#include "OrvForms.h"
#include "WinUser.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {
// The form is built anew for each test and released after it. Controls from Make are owned by it,
// so tests keep plain pointers and delete nothing.
struct OrvStdCtrls : ::testing::Test {
    std::unique_ptr<TOrvForm> Form = std::make_unique<TOrvForm>(nullptr);

    template <class T>
    T* Make()
    {
        auto* Control = new T(Form.get());
        // Owning decides who frees the control, while the parent decides where its window lives.
        // Without a parent a child control could not create a window, and the tests that ask for
        // Handle() would fail.
        Control->SetParent(Form.get());
        return Control;
    }
};

// Asks the window itself instead of the control, so a text that the control merely remembers does
// not pass for one that is displayed. The buffer holds 63 characters and the terminator; longer
// texts come back cut.
WideString WindowText(TWinControl* Control)
{
    WideChar Buffer[64];
    GetWindowTextW(Control->Handle(), Buffer, 64);
    return Buffer;
}

// Sends one WM_CHAR for each UTF-16 unit and returns after the last was handled, so results can be
// checked at once. No key-down or key-up messages are produced, and focus is not needed.
void Type(TWinControl* Control, WideStringView Keys)
{
    for (WideChar Key : Keys)
        SendMessageW(Control->Handle(), WM_CHAR, Key, 0);
}

// Counts the text-change notifications of the control class it derives from.
template <class TBase>
class TCounting : public TBase {
public:
    using TBase::TBase;
    int TextChanges = 0;

protected:
    // Counts before passing the message on; the base must still receive it, or the control's own
    // reaction to the change would be missing from the test.
    void CMTextChanged(TMessage& Message) override
    {
        ++TextChanges;
        TBase::CMTextChanged(Message);
    }
};

// A form whose resource holds standard controls.
class TStdControlsForm : public TOrvForm {
public:
    explicit TStdControlsForm(TComponent* AOwner) : TOrvForm(AOwner)
    {
        // Loading has to wait for this constructor body. During the base constructor, ClassInfo()
        // would still answer for TOrvForm, and the null initializers of the three fields run after
        // the base constructor, so they would wipe out pointers that had been loaded there.
        ConstructBaseClassForm(this, TOrvForm::StaticClassInfo());
    }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        // Built once, at the first call. The names given to Field must equal the object names in
        // the form resource, since that is how a loaded control finds its pointer.
        static const TClassInfo Info =
            TClassInfoBuilder<TStdControlsForm>(u"TStdControlsForm", &TOrvForm::StaticClassInfo())
                .Field(u"NameEdit", &TStdControlsForm::NameEdit)
                .Field(u"Country", &TStdControlsForm::Country)
                .Field(u"Address", &TStdControlsForm::Address)
                .Build();
        return Info;
    }
    TOrvEdit* NameEdit = nullptr;
    TOrvComboBox* Country = nullptr;
    TOrvMemo* Address = nullptr;
};

class TUniqueComboBox : public TOrvComboBox {
public:
    using TOrvComboBox::TOrvComboBox;

protected:
    // Restricts completion to a typed text that fits exactly one item. With Washington and Wales,
    // "w" fits both and is left alone, while "was" fits only the first.
    bool GetAutoComplete_UniqueMatchOnly() override { return true; }
};
} // namespace

TEST_F(OrvStdCtrls, WideTextsAndHintsSurviveTheRecreationOfTheirWindows)
{
    // Factories rather than finished controls, so that each control is made inside the loop and a
    // failure is reported under its class name.
    const std::vector<std::function<TControl*()>> Makers = {
        [&] { return Make<TOrvEdit>(); },        [&] { return Make<TOrvMemo>(); },
        [&] { return Make<TOrvComboBox>(); },    [&] { return Make<TOrvLabel>(); },
        [&] { return Make<TOrvStaticText>(); },  [&] { return Make<TOrvButton>(); },
        [&] { return Make<TOrvCheckBox>(); },    [&] { return Make<TOrvRadioButton>(); },
        [&] { return Make<TOrvGroupBox>(); }};
    for (const auto& MakeOne : Makers) {
        TControl* Control = MakeOne();
        SCOPED_TRACE(Utf16ToUtf8(Control->ClassName()));
        OrvControl_SetText(Control, u"Ελληνικά 中文");
        // By VCL convention the bar parts the short hint from the long one. The getter must return
        // the whole string, bar included.
        OrvControl_SetHint(Control, u"Σύντομη|Μακριά");
        // A control that is no TWinControl, such as a label, has no window to read or recreate.
        // The cast gives null for it and only the accessor checks further down apply.
        auto* Windowed = dynamic_cast<TWinControl*>(Control);
        if (Windowed != nullptr) {
            EXPECT_EQ(WindowText(Windowed), u"Ελληνικά 中文");
            // Destroys the window and makes another. The window's text is compared before and
            // after, as the accessors alone could not show that the new window received it.
            Windowed->RecreateWnd();
            EXPECT_EQ(WindowText(Windowed), u"Ελληνικά 中文");
        }
        EXPECT_EQ(OrvControl_GetText(Control), u"Ελληνικά 中文");
        EXPECT_EQ(OrvControl_GetHint(Control), u"Σύντομη|Μακριά");
    }
}

TEST_F(OrvStdCtrls, EveryChangeOfTextNotifiesOnce)
{
    auto* Edit = Make<TCounting<TOrvEdit>>();
    auto* Combo = Make<TCounting<TOrvComboBox>>();
    auto* Memo = Make<TCounting<TOrvMemo>>();
    int Changes = 0;
    Edit->OnChange = [&](TObject*) { ++Changes; };
    // Creates the windows beforehand, so the texts below go to live windows and window creation
    // plays no part in the counts.
    for (TWinControl* Control : std::initializer_list<TWinControl*>{Edit, Combo, Memo})
        Control->HandleNeeded();
    // From an empty start, the first Ω is a change, the second Ω is none, 中 is a change and so is
    // the return to empty: three notifications for four assignments.
    for (const WideString& Text : {WideString(u"Ω"), WideString(u"Ω"), WideString(u"中"), WideString()}) {
        OrvControl_SetText(Edit, Text);
        OrvControl_SetText(Combo, Text);
        OrvControl_SetText(Memo, Text);
    }
    EXPECT_EQ(Edit->TextChanges, 3);
    EXPECT_EQ(Combo->TextChanges, 3);
    EXPECT_EQ(Memo->TextChanges, 3);
    EXPECT_EQ(Changes, 3);
    // A new window is given the text; that is no change.
    OrvControl_SetText(Edit, u"Ψ");
    Edit->RecreateWnd();
    // The three earlier changes plus the one to Ψ. A fifth would mean that filling the new window
    // had fired OnChange.
    EXPECT_EQ(Changes, 4);
}

TEST_F(OrvStdCtrls, ComboBoxesKeepItemsObjectsIndexAndTextWhenTheFormsWindowIsRecreated)
{
    TObject First;
    TObject Second;
    for (TComboBoxStyle Style : {csDropDown, csDropDownList}) {
        auto* Combo = Make<TOrvComboBox>();
        Combo->SetStyle(Style);
        Combo->Items()->AddObject(u"Ελλάδα", &First);
        Combo->Items()->AddObject(u"中国", &Second);
        Combo->Items()->Add(u"Ísland");
        Combo->SetItemIndex(1);
        // Destroying the form's window takes the child windows with it, so the combo box loses the
        // strings, item data and selection kept by Win32 and must restore them in its next window.
        Form->RecreateWnd();
        EXPECT_EQ(Combo->Items()->Count(), 3);
        EXPECT_EQ(Combo->Items()->Strings(0), u"Ελλάδα");
        EXPECT_EQ(Combo->Items()->Objects(1), &Second);
        EXPECT_EQ(Combo->ItemIndex(), 1);
        EXPECT_EQ(OrvControl_GetText(Combo), u"中国");
        // Only csDropDown has an edit field that can hold a text outside the list; a
        // csDropDownList shows nothing but its selected item.
        if (Style == csDropDown) {
            // A typed text that is no item stays too.
            OrvControl_SetText(Combo, u"Ωραία");
            Combo->RecreateWnd();
            EXPECT_EQ(OrvControl_GetText(Combo), u"Ωραία");
            EXPECT_EQ(Combo->Items()->Count(), 3);
            // Clearing the items keeps the text.
            Combo->Items()->Clear();
            EXPECT_EQ(OrvControl_GetText(Combo), u"Ωραία");
        }
    }
}

TEST_F(OrvStdCtrls, ListBoxItemsKeepTheirObjectsAndTheItemIndexThroughChangesAndRecreation)
{
    TObject A;
    TObject B;
    TObject C;
    auto* List = Make<TOrvListBox>();
    TOrvListBoxStrings* Items = List->Items();
    Items->AddObject(u"Α", &A);
    Items->AddObject(u"Β", &B);
    Items->AddObject(u"中", &C);
    List->SetItemIndex(1);
    // Win32 has no message that changes the text of a list box item, so a replacement can easily
    // drop the item's data and the selection. Both must be unchanged afterwards.
    Items->Put(1, u"Βήτα");
    EXPECT_EQ(Items->Objects(1), &B);
    EXPECT_EQ(List->ItemIndex(), 1);
    // The order is now Βήτα, Α, 中, each with its own object. Index 1 was selected before, and its
    // item now stands at 0.
    Items->Exchange(0, 1);
    EXPECT_EQ(Items->Strings(0), u"Βήτα");
    EXPECT_EQ(Items->Objects(0), &B);
    EXPECT_EQ(Items->Objects(1), &A);
    EXPECT_EQ(List->ItemIndex(), 0); // the selection moved with its item
    // Takes 中 from the end to the front and pushes the other two down by one, giving 中, Βήτα, Α.
    Items->Move(2, 0);
    EXPECT_EQ(Items->Text(), u"中\r\nΒήτα\r\nΑ\r\n");
    EXPECT_EQ(Items->Objects(0), &C);
    List->SetItemIndex(2);
    Form->RecreateWnd();
    EXPECT_EQ(Items->Text(), u"中\r\nΒήτα\r\nΑ\r\n");
    EXPECT_EQ(Items->Objects(2), &A);
    EXPECT_EQ(List->ItemIndex(), 2);
    // The lookup ignores case for Greek as well: the lower-case βήτα finds Βήτα.
    EXPECT_EQ(Items->IndexOf(u"βήτα"), 1);
    // With three items the last valid index is 2, and one past it throws instead of giving an
    // empty string as a memo's lines do.
    EXPECT_THROW(Items->Strings(3), EStringListError);
}

TEST_F(OrvStdCtrls, AVirtualListBoxAnswersTextRequestsFromItsDataEvent)
{
    auto* List = Make<TOrvListBox>();
    // A virtual list stores only a count. Its texts are asked for one by one through OnData, so
    // without a handler both text messages have to answer LB_ERR.
    List->SetStyle(lbVirtual);
    List->SetCount(2);
    WideChar Buffer[16] = {};
    EXPECT_EQ(SendMessageW(List->Handle(), LB_GETTEXTLEN, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(List->Handle(), LB_GETTEXT, 0, reinterpret_cast<LPARAM>(Buffer)), LB_ERR);
    List->OnData = [](TWinControl*, int Index, WideString& Data) { Data = Index == 0 ? u"Πρώτο" : u"第二"; };
    // Lengths are in UTF-16 units without the terminator: 2 for 第二 and 5 for Πρώτο. Index 2 lies
    // outside the count of 2 and is refused although the handler would supply a text for it.
    EXPECT_EQ(SendMessageW(List->Handle(), LB_GETTEXTLEN, 1, 0), 2);
    EXPECT_EQ(SendMessageW(List->Handle(), LB_GETTEXT, 0, reinterpret_cast<LPARAM>(Buffer)), 5);
    EXPECT_EQ(WideString(Buffer), u"Πρώτο");
    EXPECT_EQ(SendMessageW(List->Handle(), LB_GETTEXTLEN, 2, 0), LB_ERR);
    EXPECT_EQ(List->Items()->Strings(1), u"第二");
}

TEST_F(OrvStdCtrls, MemoLinesAreTheWindowsLinesWhateverTheLineBreak)
{
    auto* Memo = Make<TOrvMemo>();
    TOrvMemoStrings* Lines = Memo->Lines();
    // The first text mixes LF, CR and CR LF, yet each counts as one break. The second ends in a
    // break, and the empty line after it is not counted, so both have four lines. Reading far past
    // the end gives an empty string.
    for (const WideString& Text : {WideString(u"α\nβ\rγ\r\nδ"), WideString(u"α\r\nβ\r\nγ\r\nδ\r\n")}) {
        Lines->SetText(Text);
        EXPECT_EQ(Lines->Count(), 4);
        EXPECT_EQ(Lines->Strings(2), u"γ");
        EXPECT_EQ(Lines->Strings(9), u"");
    }
    Lines->SetText(u"α\nβ");
    EXPECT_EQ(Lines->Text(), u"α\r\nβ");
    // Starting from α, β: Add gives α, β, 中文; Insert puts начало in front; Put turns α at index 1
    // into Α; Delete removes β at index 2. Three lines remain.
    Lines->Add(u"中文");
    Lines->Insert(0, u"начало");
    Lines->Put(1, u"Α");
    Lines->Delete(2);
    EXPECT_EQ(OrvControl_GetText(Memo), u"начало\r\nΑ\r\n中文");
    EXPECT_EQ(Lines->Count(), 3);
    // With the line-feed style the window still breaks its lines at CR LF.
    Lines->SetLineBreakStyle(tlbsLF);
    Lines->SetText(u"x\r\ny");
    EXPECT_EQ(Lines->Text(), u"x\r\ny");
    // Appending past an empty last line inserts nothing.
    Lines->SetText(u"x\r\n");
    Lines->Insert(2, u"y");
    EXPECT_EQ(Lines->Text(), u"x\r\n");
    // EM_GETLINE takes the buffer size in a 16-bit word, which ends at 65535. A line one unit
    // longer must raise an error rather than come back cut.
    Lines->SetText(WideString(65536, u'я'));
    EXPECT_THROW(Lines->Strings(0), EOutOfResources);
    // The lines survive a new window.
    Lines->SetText(u"один\r\nдва");
    // An edit window's wrapping is fixed when it is created, so switching it forces a new window.
    Memo->SetWordWrap(false);
    EXPECT_EQ(Lines->Strings(1), u"два");
}

TEST_F(OrvStdCtrls, TypingInADropDownListSearchesItsItemsUntilAPause)
{
    // The search measures pauses by this clock, so the test moves time on by hand and never waits.
    TFixedClock Clock(0, 10000);
    auto* Combo = Make<TOrvComboBox>();
    Combo->SetStyle(csDropDownList);
    for (const char16_t* Item : {u"Alpha", u"Beta", u"Bravo", u"Apricot"})
        Combo->Items()->Add(Item);
    int Selects = 0;
    std::vector<WideChar> Unused;
    Combo->OnSelect = [&](TObject*) { ++Selects; };
    Combo->OnKeyPress = [&](TObject*, WideChar& Key) { Unused.push_back(Key); };
    // "b" finds Beta and "bR" Bravo. After 1300 ms a new search starts: "a" finds Alpha, "ap"
    // Apricot. The z fits nothing and is dropped, backspace shortens the search to "a", and "al"
    // finds Alpha. At 1249 ms the p still extends it to "alp"; at 1250 ms the b begins afresh and
    // finds Beta.
    const struct {
        int AfterMs;
        WideChar Key;
        int Index;
    } Steps[] = {{0, u'b', 1},   {100, u'R', 2}, {1300, u'a', 0},  {100, u'p', 3}, {100, u'z', 3},
                 {100, 8, 3},    {100, u'l', 0}, {1249, u'p', 0},  {1250, u'b', 1}};
    for (const auto& Step : Steps) {
        Clock.AdvanceTicks(Step.AfterMs);
        Type(Combo, WideString(1, Step.Key));
        EXPECT_EQ(Combo->ItemIndex(), Step.Index) << static_cast<int>(Step.Key);
    }
    // What found no item went on to the key handlers; "alp" still found one.
    EXPECT_EQ(Unused, (std::vector<WideChar>{u'z', 8}));
    // Seven keys found an item, but "alp" found Alpha while it was already selected, so OnSelect
    // fired only six times.
    EXPECT_EQ(Selects, 6);
    EXPECT_EQ(OrvControl_GetText(Combo), u"Beta");
    Combo->SetAutoComplete(false);
    // Longer than the search pause, so this key cannot continue an earlier search.
    Clock.AdvanceTicks(2000);
    Type(Combo, u"b");
    EXPECT_EQ(Combo->ItemIndex(), 1);
}

TEST_F(OrvStdCtrls, TypingIntoADropDownCompletesTheItemKeepingWhatWasTyped)
{
    auto* Combo = Make<TOrvComboBox>();
    for (const char16_t* Item : {u"Washington", u"Wales", u"Ελλάδα"})
        Combo->Items()->Add(Item);
    // The typed letters keep their case and only the missing tail is taken from the item: "wal"
    // plus "es". The tail is selected, so the next key typed replaces it.
    Type(Combo, u"wal");
    EXPECT_EQ(OrvControl_GetText(Combo), u"wales");
    EXPECT_EQ(Combo->SelText(), u"es");
    EXPECT_EQ(Combo->ItemIndex(), 1);
    // Backspace removes the completed tail and completes nothing.
    Type(Combo, u"\b");
    EXPECT_EQ(OrvControl_GetText(Combo), u"wal");
    OrvControl_SetText(Combo, WideString());
    Type(Combo, u"ελ");
    EXPECT_EQ(OrvControl_GetText(Combo), u"ελλάδα");
    // A character typed before the end of the text completes nothing.
    Combo->SetSelStart(0);
    Type(Combo, u"x");
    EXPECT_EQ(OrvControl_GetText(Combo), u"xελλάδα");

    auto* Unique = Make<TUniqueComboBox>();
    for (const char16_t* Item : {u"Washington", u"Wales"})
        Unique->Items()->Add(Item);
    Type(Unique, u"w");
    EXPECT_EQ(OrvControl_GetText(Unique), u"w");
    Type(Unique, u"as");
    EXPECT_EQ(OrvControl_GetText(Unique), u"washington");
}

TEST_F(OrvStdCtrls, TypingAnItemInFullClosesTheListWithAutoCloseUp)
{
    auto* Combo = Make<TOrvComboBox>();
    Combo->Items()->Add(u"Wales");
    Combo->SetAutoCloseUp(true);
    Form->Show();
    Combo->SetDroppedDown(true);
    // Stops here if the list did not open, since the final check for a closed list would then
    // prove nothing.
    ASSERT_TRUE(Combo->DroppedDown());
    // Completion already shows "wales" at this point, but only four letters were typed. The list
    // may close only when the typed part itself is the whole item.
    Type(Combo, u"wale");
    EXPECT_TRUE(Combo->DroppedDown());
    Type(Combo, u"s");
    EXPECT_FALSE(Combo->DroppedDown());
}

TEST_F(OrvStdCtrls, WideItemsReachAnyListControl)
{
    TObject Data;
    auto* List = Make<TOrvListBox>();
    auto* Combo = Make<TOrvComboBox>();
    // A base-class list box, without the wide item list of the other two, to show that the helper
    // also serves a target it was not specially made for.
    auto* Plain = Make<TCustomListBox>();
    // The length 7 is given because the literal contains a NUL: two ideographs, the NUL and four
    // letters. The items end at the NUL, so "tail" never appears.
    for (TCustomListControl* Target : std::initializer_list<TCustomListControl*>{List, Combo, Plain})
        WideListControl_AddItem(Target, WideString(u"中文\0tail", 7), &Data);
    EXPECT_EQ(List->Items()->Strings(0), u"中文");
    EXPECT_EQ(List->Items()->Objects(0), &Data);
    EXPECT_EQ(Combo->Items()->Strings(0), WideString(u"中文"));
    EXPECT_EQ(Plain->ItemText(0), u"中文");

    List->SetMultiSelect(true);
    List->Items()->Add(u"Ελλάδα");
    List->Items()->Add(u"Ísland");
    List->SetSelected(0, true);
    List->SetSelected(2, true);
    // Emptied first, so that what the combo box holds afterwards comes from CopySelection alone:
    // items 0 and 2 with their objects, without the unselected item 1.
    Combo->Items()->Clear();
    List->CopySelection(Combo);
    EXPECT_EQ(Combo->Items()->Text(), u"中文\r\nÍsland\r\n");
    EXPECT_EQ(Combo->Items()->Objects(0), &Data);
}

TEST_F(OrvStdCtrls, MnemonicsCompareTheWideHotKeyWithoutRegardToCase)
{
    // Keys are tried in the opposite case to the caption where the script has case. A doubled
    // ampersand stands for a literal one, so the b in "a&&b" is no hot key.
    const struct {
        WideString Caption;
        WideChar Key;
        bool Accel;
    } Cases[] = {{u"&Ελληνικά", u'ε', true}, {u"Ελλ&ηνικά", u'Η', true}, {u"a&&b", u'b', false},
                 {u"&中文", u'中', true},       {u"Plain", u'p', false},   {u"&x", u'y', false}};
    for (const auto& Case : Cases)
        EXPECT_EQ(IsWideCharAccel(Case.Key, Case.Caption), Case.Accel) << Utf16ToUtf8(Case.Caption);

    auto* Label = Make<TOrvLabel>();
    auto* Edit = Make<TOrvEdit>();
    auto* Check = Make<TOrvCheckBox>();
    auto* Button = Make<TOrvButton>();
    auto* Group = Make<TOrvGroupBox>();
    // Not made with Make, because its parent has to be the group box: the group's hot key is
    // expected to focus a control inside it.
    auto* Inner = new TOrvEdit(Form.get());
    Inner->SetParent(Group);
    OrvControl_SetText(Label, u"&Όνομα");
    Label->SetFocusControl(Edit);
    OrvControl_SetText(Check, u"&Ενεργό");
    OrvControl_SetText(Button, u"&Σώσε");
    OrvControl_SetText(Group, u"&Διεύθυνση");
    int Clicks = 0;
    Button->OnClick = [&](TObject*) { ++Clicks; };
    // Controls on a hidden form cannot take the focus, so this must come before the hot keys.
    Form->Show();
    // A result of 1 says that the control claimed the key, 0 that the search may go on to others.
    // Focus is checked only after the queued messages have run.
    EXPECT_EQ(Label->Perform(CM_DIALOGCHAR, u'ό'), 1);
    Application()->ProcessMessages();
    EXPECT_TRUE(Edit->Focused());
    EXPECT_EQ(Check->Perform(CM_DIALOGCHAR, u'ε'), 1);
    EXPECT_TRUE(Check->Checked());
    EXPECT_EQ(Button->Perform(CM_DIALOGCHAR, u'σ'), 1);
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(Group->Perform(CM_DIALOGCHAR, u'δ'), 1);
    Application()->ProcessMessages();
    EXPECT_TRUE(Inner->Focused());
    EXPECT_EQ(Button->Perform(CM_DIALOGCHAR, u'x'), 0);
    // The ampersand is now shown as an ordinary character, so the caption has no hot key and the
    // same letter is declined.
    Label->SetShowAccelChar(false);
    EXPECT_EQ(Label->Perform(CM_DIALOGCHAR, u'ό'), 0);
}

TEST_F(OrvStdCtrls, ALabelSizesToItsWideTextAndEmbossesItWhenDisabled)
{
    auto* Label = Make<TOrvLabel>();
    OrvControl_SetText(Label, u"Ελληνικά");
    const int LineHeight = Label->Height();
    EXPECT_GT(LineHeight, 0);
    EXPECT_GT(Label->Width(), 20);
    // Neither caption draws a visible character, yet the label must keep the height of a text line
    // and some width instead of collapsing.
    for (const WideString& Caption : {WideString(u"&"), WideString()}) {
        OrvControl_SetText(Label, Caption);
        EXPECT_EQ(Label->Height(), LineHeight);
        EXPECT_GT(Label->Width(), 0);
    }
    OrvControl_SetText(Label, u"ИИИИ");
    // Paints the label into a bitmap of its own size and counts the pixels that exactly match the
    // two embossing colours; each comparison adds 0 or 1.
    const auto Paint = [&](bool Enabled) {
        Label->SetEnabled(Enabled);
        TBitmap Image(Label->Width(), Label->Height());
        Label->PaintOn(Image.Canvas()->Handle(), {0, 0});
        int Highlight = 0;
        int Shadow = 0;
        for (int Y = 0; Y < Image.Height(); ++Y)
            for (int X = 0; X < Image.Width(); ++X) {
                Highlight += Image.Pixel(X, Y) == ColorToRGB(clBtnHighlight);
                Shadow += Image.Pixel(X, Y) == ColorToRGB(clBtnShadow);
            }
        return std::pair{Highlight, Shadow};
    };
    const auto Enabled = Paint(true);
    const auto Disabled = Paint(false);
    EXPECT_EQ(Enabled.first, 0);
    EXPECT_GT(Disabled.first, 0);
    // Compared with the enabled picture rather than with zero, so that only the shadow added by
    // disabling counts.
    EXPECT_GT(Disabled.second, Enabled.second);
}

TEST(OrvStdCtrlsStreaming, AFormLoadsItsControlsWithWideTextsAndLists)
{
    // The registrations and the resource must be in place before the form is constructed, because
    // its constructor already looks up the classes and reads the text.
    RegisterOrvFormClasses();
    RegisterOrvStdControlClasses();
    RegisterClass(TStdControlsForm::StaticClassInfo());
    // Each #n is the decimal code of one UTF-16 unit, so #915 is Γ. The lists come under two
    // property names, Items.WideStrings and Lines.Strings, and both have to load.
    RegisterFormTextResource(u"TStdControlsForm", "object StdControlsForm: TStdControlsForm\r\n"
                                                  "  object NameEdit: TOrvEdit\r\n"
                                                  "    Text = #915#953#974#961#947#959#962\r\n"
                                                  "    Hint = #21517#23383\r\n"
                                                  "    MaxLength = 25\r\n"
                                                  "  end\r\n"
                                                  "  object Country: TOrvComboBox\r\n"
                                                  "    Style = csDropDownList\r\n"
                                                  "    Items.WideStrings = (\r\n"
                                                  "      #917#955#955#940#948#945\r\n"
                                                  "      #20013#22269)\r\n"
                                                  "  end\r\n"
                                                  "  object Address: TOrvMemo\r\n"
                                                  "    Lines.Strings = (\r\n"
                                                  "      'Main Street 1'\r\n"
                                                  "      'Springfield')\r\n"
                                                  "  end\r\n"
                                                  "end\r\n");
    TStdControlsForm Form(nullptr);
    // The fields are dereferenced below, so a control that failed to load ends the test here.
    ASSERT_TRUE(Form.NameEdit && Form.Country && Form.Address);
    EXPECT_EQ(OrvControl_GetText(Form.NameEdit), u"Γιώργος");
    EXPECT_EQ(OrvControl_GetHint(Form.NameEdit), u"名字");
    EXPECT_EQ(Form.NameEdit->MaxLength(), 25);
    EXPECT_EQ(Form.Country->Items()->Text(), u"Ελλάδα\r\n中国\r\n");
    EXPECT_EQ(Form.Address->Lines()->Count(), 2);
    EXPECT_EQ(Form.Address->Lines()->Strings(1), u"Springfield");
}
