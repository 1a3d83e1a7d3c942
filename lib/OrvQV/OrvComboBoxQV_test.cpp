/*
 * Checks a combo box whose window entries and ItemsQV collection mirror each other, and its column
 * measuring, prefix search, completion, key handling and drawing. The fixture gives each test a
 * fresh form with one box parented to it, so the box can have a window that takes messages. The
 * first tests change one side, through Items or ItemsQV, and read the outcome from the other.
 * Later ones send characters or call the box directly, and the requests it posts are either taken
 * off the queue and counted or run by ProcessMessages.
 */
#include "OrvComboBoxQV.h"

#include "Clock.h"
#include "FormTestSupport.h"
#include "Forms.h"
#include "WidgetSet.h"
#include "OrvForms.h"
#include "WinUser.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
struct OrvComboBoxQV : ::testing::Test {
    std::unique_ptr<TOrvForm> Form = std::make_unique<TOrvForm>(nullptr);
    TOrvComboBoxQV* Box = nullptr;

    void SetUp() override
    {
        // The form owns the box, so the fixture keeps a plain pointer and does not delete it.
        Box = new TOrvComboBoxQV(Form.get());
        Box->SetParent(Form.get());
    }
};

// An object whose destruction the test can see.
struct TTracked : TObject {
    explicit TTracked(int& Alive) : FAlive(Alive) { ++FAlive; }
    ~TTracked() override { --FAlive; }
    int& FAlive;
};
} // namespace

TEST_F(OrvComboBoxQV, ItemsAndWindowEntriesStayInStep)
{
    TObject Value;
    // Added on the window's side: the box itself has to make the item and move the value into its
    // Data.
    Box->Items()->AddObject(u"x", &Value);
    ASSERT_EQ(Box->ItemsQV()->Count(), 1);
    EXPECT_EQ(Box->ItemsQV()->Items(0)->Caption(), u"x");
    EXPECT_EQ(Box->ItemsQV()->Items(0)->Data(), &Value);
    EXPECT_EQ(Box->Items()->GetObject(0), &Value); // the value, not the item

    TOrvComboQVItem* Second = Box->ItemsQV()->Add(u"y");
    ASSERT_EQ(Box->Items()->Count(), 2);
    EXPECT_EQ(Box->Items()->Get(1), u"y");
    // No value was attached, so the caller must get null here rather than the item that the window
    // holds as raw data.
    EXPECT_EQ(Box->Items()->GetObject(1), nullptr);

    // Renaming an item neither frees nor duplicates it.
    Second->SetCaption(u"why");
    EXPECT_EQ(Box->Items()->Get(1), u"why");
    EXPECT_EQ(Box->ItemsQV()->Count(), 2);
    EXPECT_EQ(Box->ItemsQV()->Items(1), Second);

    // Deleting the entry frees its item; freeing an item removes its entry.
    Box->Items()->Delete(0);
    ASSERT_EQ(Box->ItemsQV()->Count(), 1);
    EXPECT_EQ(Box->ItemsQV()->Items(0), Second);
    delete Second;
    EXPECT_EQ(Box->Items()->Count(), 0);

    // Inserting in the middle keeps item i at entry i.
    Box->ItemsQV()->Add(u"a");
    Box->ItemsQV()->Add(u"c");
    Box->Items()->Insert(1, u"b");
    // Entries a, c have become a, b, c. An item appended at the end instead of at index 1 would
    // give a, c, b and fail the comparison at indexes 1 and 2.
    ASSERT_EQ(Box->ItemsQV()->Count(), 3);
    for (int I = 0; I < 3; ++I)
        EXPECT_EQ(Box->ItemsQV()->Items(I)->Caption(), Box->Items()->Get(I));
    Box->Items()->Clear();
    EXPECT_EQ(Box->ItemsQV()->Count(), 0);
}

TEST_F(OrvComboBoxQV, RecreatingTheWindowKeepsItemsCaptionsAndValues)
{
    TObject Value;
    TOrvComboQVItem* Item = Box->ItemsQV()->Add(u"Home", {u"Home", u"private"});
    Item->SetData(&Value);
    Item->SetLineBelow(true);
    // One item comes from each side, so both ways of attaching a value have to survive the new
    // window.
    Box->Items()->AddObject(u"Office", &Value);
    Box->SetStyle(csDropDownList); // makes a new window
    ASSERT_EQ(Box->ItemsQV()->Count(), 2);
    // The same object must remain, not a copy, because callers hold pointers to items.
    EXPECT_EQ(Box->ItemsQV()->Items(0), Item);
    EXPECT_EQ(Box->Items()->Get(0), u"Home");
    EXPECT_EQ(Box->Items()->Get(1), u"Office");
    EXPECT_EQ(Box->Items()->GetObject(0), &Value);
    EXPECT_EQ(Box->Items()->GetObject(1), &Value);
    EXPECT_TRUE(Item->LineBelow());
    EXPECT_EQ(Item->DisplayValues()->Count(), 2);
}

TEST_F(OrvComboBoxQV, TabWidthsCoverEveryColumnOfEveryItem)
{
    Box->ItemsQV()->Add(u"only");
    Box->ItemsQV()->Add(u"three", {u"a", u"a much longer second column", u"c"});
    Box->ItemsQV()->Add(u"one", {u"x"});
    Box->RefreshTabWidths();
    const TTabWidths& Widths = Box->TabWidths();
    // The items have 1, 3 and 1 columns; the array is as long as the widest item needs, whatever
    // the order of the items.
    ASSERT_EQ(Widths.size(), 3u);
    for (const int Width : Widths)
        EXPECT_GE(Width, 30);
    EXPECT_GT(Widths[1], Widths[0]);
    EXPECT_EQ(Box->ItemsQV()->Items(0)->ListValues(), std::vector<WideString>{u"only"});

    // A change of an item asks, once, for a new measure through the queue.
    Box->ItemsQV()->Items(1)->DisplayValues()->Add(u"fourth");
    Box->ItemsQV()->Items(2)->SetLineAbove(true);
    // The messages are taken off the queue without being dispatched, so the requests are counted
    // and not carried out. Two changes must leave a single one.
    TMsg Msg{};
    int Waiting = 0;
    while (PeekMessageW(Msg, Box->Handle(), CalcTabWidthsMessage(), CalcTabWidthsMessage(), PM_REMOVE))
        ++Waiting;
    EXPECT_EQ(Waiting, 1);
}

TEST_F(OrvComboBoxQV, ActionItemShowsItsShortcut)
{
    TOrvComboQVItem* Item = Box->ItemsQV()->Add(u"edit");
    Item->SetIsActionItem(true);
    Item->SetActionCaption(u"Edit list...");
    EXPECT_EQ(Item->ListValues(), std::vector<WideString>{u"Edit list..."});
    Item->SetActionShortCut(0x4000 | 'E'); // Ctrl+E
    EXPECT_EQ(Item->ListValues(), std::vector<WideString>{u"Edit list... (Ctrl+E)"});
}

TEST_F(OrvComboBoxQV, FindStringIsAPrefixSearchThatWraps)
{
    Box->ItemsQV()->Add(u"Abc");
    Box->ItemsQV()->Add(u"x");
    Box->ItemsQV()->Add(u"aBd");
    Box->ItemsQV()->Add(u"shown as", {u"ABzz", u"second"});
    struct Case {
        const char16_t* Value;
        int StartIndex;
        int Expected;
    };
    // Entries 0, 2 and 3 match "ab". The search starts after StartIndex, so 2 gives 3, and 3 wraps
    // round to 0. Indexes outside the list, such as 99 and -7, search from the top. "shown" finds
    // nothing because entry 3 is searched by its first column, "ABzz", and not by its caption.
    for (const Case& C : {Case{u"ab", 2, 3}, Case{u"ab", 3, 0}, Case{u"ab", -1, 0}, Case{u"ab", 0, 2},
                          Case{u"ab", 99, 0}, Case{u"ab", -7, 0}, Case{u"shown", -1, -1}, Case{u"", -1, -1},
                          Case{u"q", -1, -1}}) {
        EXPECT_EQ(Box->FindString(C.Value, C.StartIndex), C.Expected) << C.StartIndex;
        // The Unicode layer's search reaches the same answer.
        EXPECT_EQ(OrvCombo_FindString(Box, C.StartIndex, C.Value), C.Expected);
    }
    Box->ItemsQV()->Clear();
    EXPECT_EQ(Box->FindString(u"a", -1), -1);
}

TEST_F(OrvComboBoxQV, DataEntryCaseLastsWhileKeysFollowWithin7500ms)
{
    TFixedClock Clock(0, 1'000'000);
    TOrvComboBoxQV Other(Form.get());
    ComboQV_NoteKey(Box, VK_BACK);
    EXPECT_TRUE(ComboQV_DataEntryCase());
    // 7000 ms after Backspace is inside the limit, so 'A' prolongs the state. The next key comes
    // 8000 ms after 'A', which is too late, and ends it.
    Clock.AdvanceTicks(7000);
    ComboQV_NoteKey(Box, 'A');
    EXPECT_TRUE(ComboQV_DataEntryCase());
    Clock.AdvanceTicks(8000);
    ComboQV_NoteKey(Box, 'B');
    EXPECT_FALSE(ComboQV_DataEntryCase());
    ComboQV_NoteKey(Box, VK_DELETE);
    // A key in another box ends the state at once, although no time has passed since Delete.
    ComboQV_NoteKey(&Other, 'C');
    EXPECT_FALSE(ComboQV_DataEntryCase());
}

TEST_F(OrvComboBoxQV, DropDownListDrawsTheColumnsOfItsItem)
{
    Form->SetBounds(0, 0, 420, 90);
    Box->SetStyle(csDropDownList);
    Box->SetBounds(8, 8, 400, 24);
    Box->ItemsQV()->Add(u"1", {u"Home", u"1 Main St", u"Springfield"});
    Box->ItemsQV()->Add(u"2", {u"Business", u"Suite 400, 20 Oak Avenue", u"Chicago"});
    Box->SetItemIndex(1);
    Form->Show();
    // Lets posted messages, painting among them, run before the window is grabbed. The test never
    // calls RefreshTabWidths, so the three widths must come from the box's own measuring.
    Application()->ProcessMessages();
    TBitmap Image;
    Image.SetHandle(WidgetSet().GrabWindow(Form->Handle()));
    SaveTestArtifact(Image, "OrvComboBoxQVColumns");
    EXPECT_EQ(Box->TabWidths().size(), 3u);
    EXPECT_GT(CountNonBackgroundPixels(Image), 300);
}

TEST_F(OrvComboBoxQV, TypingASeparatorAcceptsTheCompletionUpToIt)
{
    for (const char16_t* Caption : {u"Mr. Smith", u"12:30-13:00"})
        Box->ItemsQV()->Add(Caption);
    // SendMessageW returns only after the box has handled the character, so text and selection can
    // be checked straight away.
    const auto Type = [this](WideStringView Keys) {
        for (WideChar Key : Keys)
            SendMessageW(Box->Handle(), WM_CHAR, Key, 0);
    };
    Type(u"M");
    ASSERT_EQ(Box->Text(), u"Mr. Smith");
    EXPECT_EQ(Box->SelStart(), 1);
    Type(u"."); // the "r" is kept, the completion goes on after the separator
    EXPECT_EQ(Box->Text(), u"Mr. Smith");
    // The caret stands behind "Mr.", three characters, and the rest is still a proposal.
    EXPECT_EQ(Box->SelStart(), 3);

    Box->SetText(WideString());
    Type(u"1");
    ASSERT_EQ(Box->Text(), u"12:30-13:00");
    Type(u"-"); // the first separator in the completed part that is typed counts
    EXPECT_EQ(Box->Text(), u"12:30-13:00");
    // "12:30-" has six characters: the colon on the way is passed over because the typed key was
    // the hyphen.
    EXPECT_EQ(Box->SelStart(), 6);
}

TEST_F(OrvComboBoxQV, EscapeInASimpleBoxReachesItsParent)
{
    TMsg Msg{};
    // Empties the form's queue of key messages first, so that only those caused by the Escape
    // below are counted.
    while (PeekMessageW(Msg, Form->Handle(), WM_KEYDOWN, WM_KEYUP, PM_REMOVE)) {
    }
    for (TComboBoxStyle Style : {csDropDown, csSimple}) {
        Box->SetStyle(Style);
        SendMessageW(Box->Handle(), WM_CHAR, 0x1B, 0);
        int Posted = 0;
        while (PeekMessageW(Msg, Form->Handle(), WM_KEYDOWN, WM_KEYUP, PM_REMOVE))
            Posted += Msg.WParam == VK_ESCAPE ? 1 : 0;
        // The range peeked holds just WM_KEYDOWN and WM_KEYUP; a simple box must hand on two such
        // messages for one Escape, a drop-down box none.
        EXPECT_EQ(Posted, Style == csSimple ? 2 : 0);
    }
}
