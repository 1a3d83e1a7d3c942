/*
 * Drives the standard controls as a program would, through their methods, and as a user or the
 * system would, through window messages, then checks that both sides agree. Each test gets its own
 * form, which becomes owner of the controls made in it, so nothing carries over from one test to
 * the next. Within a test the steps build on each other: an expected index, text or click count is
 * the sum of what ran before it, so a step moved or added changes later results.
 */
#include "StdCtrls.h"

#include "ClassesErrors.h"
#include "Forms.h"
#include "Graphics.h"
#include "UnicodeText.h"
#include "WidgetSet.h"
#include "WinUser.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {
struct StdCtrls : ::testing::Test {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);

    // Makes a control that is both owned by and placed on the form. The form frees it, so tests
    // keep plain pointers and must not delete them.
    template <class T>
    T* Make()
    {
        auto* Control = new T(Form.get());
        Control->SetParent(Form.get());
        return Control;
    }
};

// Suits messages whose LPARAM is a string. The pointer is good only during the call, which is
// enough because SendMessageW returns after the message has been handled.
LRESULT Send(TWinControl* Control, Cardinal Msg, WPARAM WParam = 0, const WideString& Text = {})
{
    return SendMessageW(Control->Handle(), Msg, WParam, reinterpret_cast<LPARAM>(Text.c_str()));
}
} // namespace

TEST_F(StdCtrls, AnEditsMaximumLengthHoldsBackTypingButNotTheProgramsText)
{
    auto* Edit = Make<TCustomEdit>();
    int Changes = 0;
    Edit->OnChange = [&](TObject*) { ++Changes; };
    Edit->SetMaxLength(3);
    // Eight characters go in although the limit is 3, because the limit applies to typing alone.
    Edit->SetText(u"Ελληνικά");
    EXPECT_EQ(Edit->Text(), u"Ελληνικά");
    // With everything selected, the first key replaces the long text. Then a, b and c fill the
    // limit and d is refused.
    Edit->SelectAll();
    for (WideChar Key : WideString(u"abcd"))
        SendMessageW(Edit->Handle(), WM_CHAR, Key, 0);
    EXPECT_EQ(Edit->Text(), u"abc");
    // Three accepted keys make three changes, so neither SetText nor the refused key may raise
    // OnChange.
    EXPECT_EQ(Changes, 3);
    // The new window has to be given both the text and the limit again, or the next key would get
    // in.
    Edit->RecreateWnd();
    SendMessageW(Edit->Handle(), WM_CHAR, u'd', 0);
    EXPECT_EQ(Edit->Text(), u"abc");
    EXPECT_EQ(Changes, 3);
}

TEST_F(StdCtrls, MemoPositionsCountCrLfForEveryLineBreak)
{
    auto* Memo = Make<TCustomMemo>();
    Memo->HandleNeeded();
    // A lone LF, a CR LF pair and a lone CR each become one CR LF, so the text grows from 9 to 11
    // characters.
    Memo->SetText(u"ab\ncd\r\n\rg");
    EXPECT_EQ(Memo->Text(), u"ab\r\ncd\r\n\r\ng");
    const struct {
        Cardinal Msg;
        int Arg;
        LRESULT Result;
    } Cases[] = {{EM_GETLINECOUNT, 0, 4}, {EM_LINEINDEX, 1, 4},  {EM_LINEINDEX, 3, 10}, {EM_LINEINDEX, 4, -1},
                 {EM_LINELENGTH, 5, 2},   {EM_LINELENGTH, 8, 0}, {EM_LINELENGTH, 10, 1}};
    for (const auto& Case : Cases)
        EXPECT_EQ(Send(Memo, Case.Msg, static_cast<WPARAM>(Case.Arg)), Case.Result) << Case.Msg << " " << Case.Arg;
    Memo->SetSelStart(4);
    // Six characters from position 4 take in c, d and two whole line breaks of two characters
    // each.
    Memo->SetSelLength(6);
    EXPECT_EQ(Memo->SelText(), u"cd\r\n\r\n");
    // The caret ends after the inserted text: start 4 plus 4 characters gives 8.
    Memo->SetSelText(u"X\r\nY");
    EXPECT_EQ(Memo->Text(), u"ab\r\nX\r\nYg");
    EXPECT_EQ(Memo->SelStart(), 8);
    // EM_GETLINE reads the room in the buffer from its first element, here 7 characters. The
    // copied line has no terminator of its own, so the string below is built with an explicit
    // length.
    WideChar Line[8] = {7};
    EXPECT_EQ(Send(Memo, EM_GETLINE, 2, WideString()), 0); // no buffer
    EXPECT_EQ(SendMessageW(Memo->Handle(), EM_GETLINE, 2, reinterpret_cast<LPARAM>(Line)), 2);
    EXPECT_EQ(WideString(Line, 2), u"Yg");
}

TEST_F(StdCtrls, ComboItemsChangeWithoutTouchingTheSelectionOrTheTypedText)
{
    auto* Combo = Make<TCustomComboBox>();
    Combo->SetText(u"typed");
    for (const char16_t* Item : {u"Beta", u"alpha", u"Álfa", u"Gamma"})
        Send(Combo, CB_ADDSTRING, 0, Item);
    EXPECT_EQ(Combo->ItemIndex(), -1);
    EXPECT_EQ(Combo->Text(), u"typed");
    Combo->SetItemIndex(1);
    EXPECT_EQ(Combo->Text(), u"alpha");
    // Inserting before the selected item moves the selection from 1 to 2, so it still means
    // "alpha".
    Send(Combo, CB_INSERTSTRING, 0, u"Zeta");
    EXPECT_EQ(Combo->ItemIndex(), 2);
    Combo->SetText(u"mine");
    // Index 2 is "alpha", the selected item. Deleting it drops the selection but leaves the typed
    // text.
    Send(Combo, CB_DELETESTRING, 2);
    EXPECT_EQ(Combo->ItemIndex(), -1);
    EXPECT_EQ(Combo->Text(), u"mine");
    EXPECT_EQ(Send(Combo, CB_DELETESTRING, 9), CB_ERR);
    // Zeta, Beta, Álfa, Gamma: prefix searches after a start, round to it.
    const struct {
        Cardinal Msg;
        int Start;
        const char16_t* Text;
        LRESULT Found;
    } Searches[] = {{CB_FINDSTRING, -1, u"g", 3},      {CB_FINDSTRING, 3, u"G", 3},   {CB_FINDSTRING, -1, u"á", 2},
                    {CB_FINDSTRING, -1, u"x", CB_ERR}, {CB_FINDSTRINGEXACT, 0, u"BETA", 1},
                    {CB_FINDSTRINGEXACT, -1, u"Bet", CB_ERR}};
    // A start of -1 searches from the first item. A start of 3 looks at 0, 1 and 2 before coming
    // back to 3, so "G" still finds Gamma. Matching ignores case for accented letters too, and the
    // exact search refuses the mere prefix "Bet".
    for (const auto& S : Searches)
        EXPECT_EQ(Send(Combo, S.Msg, static_cast<WPARAM>(S.Start), S.Text), S.Found) << Utf16ToUtf8(S.Text);

    // "C" can be at index 2 only if the earlier items are gone, since "alpha" would otherwise sort
    // between "a" and "b". Ordering by character code would put "C" first.
    Combo->SetSorted(true);
    for (const char16_t* Item : {u"b", u"C", u"a"})
        Send(Combo, CB_ADDSTRING, 0, Item);
    EXPECT_EQ(Combo->ItemText(0), u"a");
    EXPECT_EQ(Combo->ItemText(2), u"C");
}

TEST_F(StdCtrls, CheckBoxesAndRadioButtonsKeepTheirStateAndClick)
{
    auto* Box = Make<TCustomCheckBox>();
    int Clicks = 0;
    Box->OnClick = [&](TObject*) { ++Clicks; };
    Box->SetAllowGrayed(true);
    // Starting unchecked, each click moves on one state, and the third comes back to unchecked.
    const TCheckBoxState Expected[] = {cbGrayed, cbChecked, cbUnchecked};
    for (TCheckBoxState State : Expected) {
        Box->Perform(CN_COMMAND, MakeLong(0, BN_CLICKED)); // the user's click
        EXPECT_EQ(Box->State(), State);
        EXPECT_EQ(Send(Box, BM_GETCHECK), static_cast<LRESULT>(State));
    }
    Box->SetChecked(true);
    Box->RecreateWnd();
    EXPECT_EQ(Send(Box, BM_GETCHECK), static_cast<LRESULT>(BST_CHECKED));
    // Three user clicks and the SetChecked call make four. Recreating the window restores the
    // check without a click.
    EXPECT_EQ(Clicks, 4);

    auto* First = Make<TRadioButton>();
    auto* Second = Make<TRadioButton>();
    First->SetChecked(true);
    // Both buttons have the same parent and so form one group. The click must clear First in its
    // window as well as in its property.
    Second->Perform(CN_COMMAND, MakeLong(0, BN_CLICKED));
    EXPECT_FALSE(First->Checked());
    EXPECT_TRUE(Second->Checked());
    EXPECT_EQ(Send(First, BM_GETCHECK), static_cast<LRESULT>(BST_UNCHECKED));
}

TEST_F(StdCtrls, ListBoxSelectionsBelongToTheirItems)
{
    auto* List = Make<TCustomListBox>();
    int Clicks = 0;
    List->OnClick = [&](TObject*) { ++Clicks; };
    for (const char16_t* Item : {u"α", u"β", u"γ"})
        List->AddItem(Item, nullptr);
    // Selects β. Deleting the item before it shifts the index to 0, and deleting β itself leaves
    // no selection.
    List->SetItemIndex(1);
    EXPECT_EQ(Clicks, 0); // only the user's choice clicks
    List->DeleteString(0);
    EXPECT_EQ(List->ItemIndex(), 0);
    List->DeleteString(0);
    EXPECT_EQ(List->ItemIndex(), -1);
    // One item is left by now, so index 5 is out of range.
    EXPECT_THROW(List->Selected(5), EStringListError);
    List->SetMultiSelect(true); // a new window, empty
    for (const char16_t* Item : {u"α", u"β", u"γ"})
        List->AddItem(Item, nullptr);
    List->SetSelected(0, true);
    List->SetSelected(2, true);
    EXPECT_TRUE(List->Selected(2));
    EXPECT_FALSE(List->Selected(1));
}

// A sorted list puts each item after those that do not sort after it,
// without regard to case; a point below the last row hits no item.
TEST_F(StdCtrls, SortedListBoxInsertsInOrderAndFindsTheRowAtAPoint)
{
    auto* List = Make<TCustomListBox>();
    List->SetSorted(true);
    List->SetBounds(0, 0, 120, 400);
    for (const char16_t* Item : {u"delta", u"Alpha", u"charlie", u"bravo", u"alpha", u"Echo"})
        List->AddItem(Item, nullptr);
    std::vector<WideString> Items;
    for (int I = 0; I < List->Count(); ++I)
        Items.push_back(List->ItemText(I));
    EXPECT_EQ(Items, (std::vector<WideString>{u"Alpha", u"alpha", u"bravo", u"charlie", u"delta", u"Echo"}));
    // The flag asks for an existing item only. Without it a point below the rows gives the last
    // row, 5 of six items, but an empty list still has nothing to give.
    EXPECT_EQ(List->ItemAtPos({5, 5}, true), 0);
    EXPECT_EQ(List->ItemAtPos({5, 390}, true), -1);
    EXPECT_EQ(List->ItemAtPos({5, 390}, false), 5);
    List->ResetContent();
    EXPECT_EQ(List->ItemAtPos({5, 5}, false), -1);
}

// Return clicks the form's default button and Escape its cancel button,
// unless the focused control uses the key itself (a memo's new line). A
// wizard keeps such buttons on each page: a hidden page's never answer,
// though the key reaches them first.
TEST_F(StdCtrls, ReturnAndEscapeReachTheDefaultAndCancelButtons)
{
    auto* Edit = Make<TCustomEdit>();
    auto* Memo = Make<TCustomMemo>();
    auto* HiddenPage = Make<TCustomGroupBox>();
    // Makes a default button and then a cancel button on the page. They come before Ok and Cancel,
    // and their mrAbort would show at once if a hidden button answered.
    for (const bool Default : {true, false}) {
        auto* Button = new TButton(Form.get());
        Button->SetParent(HiddenPage);
        Button->SetDefault(Default);
        Button->SetCancel(!Default);
        Button->SetModalResult(mrAbort);
    }
    HiddenPage->SetVisible(false);
    auto* Ok = Make<TButton>();
    Ok->SetDefault(true);
    Ok->SetModalResult(mrOk);
    auto* Cancel = Make<TButton>();
    Cancel->SetCancel(true);
    Cancel->SetModalResult(mrCancel);
    const struct {
        TWinControl* Target;
        Word Key;
        TModalResult Result;
    } Cases[] = {{Edit, VK_RETURN, mrOk}, {Edit, VK_ESCAPE, mrCancel}, {Memo, VK_RETURN, mrNone}, {Memo, VK_ESCAPE, mrCancel}};
    for (const auto& C : Cases) {
        // The form keeps its last result, so without this reset an ignored key would seem to have
        // worked.
        Form->SetModalResult(mrNone);
        SendMessageW(C.Target->Handle(), WM_KEYDOWN, C.Key, 0);
        EXPECT_EQ(Form->ModalResult(), C.Result) << C.Key;
    }
    // With Ok disabled nothing answers Return, and the hidden default button must not step in for
    // it.
    Ok->SetEnabled(false);
    Form->SetModalResult(mrNone);
    SendMessageW(Edit->Handle(), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(Form->ModalResult(), mrNone);
}

TEST_F(StdCtrls, TabWalksTheControlsInTabOrderIntoContainersAndRoundAgain)
{
    auto* First = Make<TCustomEdit>();
    First->SetTabOrder(0);
    auto* Box = Make<TCustomGroupBox>();
    Box->SetTabOrder(1);
    auto* Later = new TCustomEdit(Form.get());
    Later->SetParent(Box);
    Later->SetTabOrder(1);
    // Made after Later but placed before it, so a walk in order of creation would fail.
    auto* Earlier = new TCustomEdit(Form.get());
    Earlier->SetParent(Box);
    Earlier->SetTabOrder(0);
    auto* Hidden = Make<TCustomEdit>();
    Hidden->SetTabOrder(2);
    Hidden->SetVisible(false);
    auto* Memo = Make<TCustomMemo>();
    Memo->SetTabOrder(3);
    Form->Show();

    std::vector<TWinControl*> Walk;
    // The list holds containers and hidden controls as well. Leaving out those that cannot take
    // focus is the job of the search that uses it.
    Form->GetTabOrderList(Walk);
    EXPECT_EQ(Walk, (std::vector<TWinControl*>{First, Box, Earlier, Later, Hidden, Memo}));

    First->SetFocus();
    // A memo does not keep Tab for itself: Tab leaves it as it leaves an edit.
    for (TWinControl* Expected : std::vector<TWinControl*>{Earlier, Later, Memo, First}) {
        // The key goes to whichever window has focus now, so each step starts where the last one
        // ended. Hidden is passed over, and Memo leads round to First.
        SendMessageW(WidgetSet().GetFocus(), WM_KEYDOWN, VK_TAB, 0);
        EXPECT_TRUE(Expected->Focused()) << Expected->TabOrder();
    }
    EXPECT_EQ(Form->FindNextControl(First, false, true, false), Memo);
    EXPECT_EQ(Form->FindNextControl(Earlier, false, true, false), First) << "the box is no tab stop";
}

TEST_F(StdCtrls, AGroupBoxKeepsItsFrameUnderItsLabels)
{
    auto* Box = Make<TCustomGroupBox>();
    Box->SetBounds(0, 0, 200, 100);
    Box->SetCaption(u"Name");
    auto* Label = new TCustomLabel(Form.get());
    Label->SetParent(Box);
    // Covers x from 60 to 99 and y from 40 to 52, the same rectangle the two pixel loops use.
    // Change them together.
    Label->SetBounds(60, 40, 40, 13);
    Label->SetCaption(u"x");
    Form->Show();
    TBitmap Plain;
    TBitmap Labelled;
    Label->SetVisible(false);
    Plain.SetHandle(WidgetSet().GrabWindow(Box->Handle()));
    Label->SetVisible(true);
    Labelled.SetHandle(WidgetSet().GrabWindow(Box->Handle()));
    // Everywhere outside the label the box looks the same: frame and caption stay.
    int Differences = 0;
    for (int Y = 0; Y < Plain.Height(); ++Y)
        for (int X = 0; X < Plain.Width(); ++X)
            if ((X < 60 || X >= 100 || Y < 40 || Y >= 53) && Plain.Pixel(X, Y) != Labelled.Pixel(X, Y))
                ++Differences;
    EXPECT_EQ(Differences, 0);
    // Guards the check above: if the label never painted, the two pictures would match everywhere
    // and prove nothing.
    bool LabelPainted = false;
    for (int Y = 40; Y < 53; ++Y)
        for (int X = 60; X < 100; ++X)
            LabelPainted = LabelPainted || Plain.Pixel(X, Y) != Labelled.Pixel(X, Y);
    EXPECT_TRUE(LabelPainted);
}
