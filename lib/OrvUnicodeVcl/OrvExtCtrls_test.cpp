/*
 * Drives the wide controls the way a form, its user or calling code would, and checks what can be
 * observed from outside: geometry, state, events and painted pixels. A fixture supplies one form
 * per test, and its helper makes controls owned by that form, so tests keep plain pointers and
 * need not free them. User input is imitated by sending a control the message or notification its
 * window would receive. Tests of appearance show the form, let pending messages run so that
 * painting takes place, and then read pixels from a grab of the window. The glyph layout
 * arithmetic is checked on its own, without a form.
 */
#include "OrvExtCtrls.h"

#include "FormTestSupport.h"
#include "OrvButtons.h"
#include "OrvCheckLst.h"
#include "OrvCommonControls.h"
#include "OrvActnList.h"
#include "OrvControls.h"
#include "OrvForms.h"
#include "Reader.h"
#include "StdActns.h"
#include "WidgetSet.h"
#include "Writer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// GoogleTest builds a new fixture object for each test, so no control, page or item index carries
// over from one test to the next.
struct OrvExtCtrls : ::testing::Test {
    std::unique_ptr<TOrvForm> Form = std::make_unique<TOrvForm>(nullptr);

    // The parent decides only where the control sits. The form is the owner in either case, so a
    // control placed on a tab sheet still belongs to the form. T must have a constructor that
    // accepts the form as its owner.
    template <class T>
    T* Make(TWinControl* Parent = nullptr)
    {
        auto* Control = new T(Form.get());
        Control->SetParent(Parent != nullptr ? Parent : Form.get());
        return Control;
    }
};

// A 16 x 16 glyph drawn here: a filled circle of Colour on a white ground
// (the bottom-left pixel's colour, which glyphs treat as transparent).
std::unique_ptr<TBitmap> CircleGlyph(TColor Colour)
{
    auto Glyph = std::make_unique<TBitmap>(16, 16);
    TCanvas* C = Glyph->Canvas();
    C->Brush()->SetColor(clWhite);
    C->FillRect(Rect(0, 0, 16, 16));
    C->Brush()->SetColor(Colour);
    C->Pen()->SetColor(clBlack);
    // The two-pixel inset keeps the circle and its black outline off the corners, so the
    // bottom-left pixel at (0, 15) stays white.
    C->Ellipse(Rect(2, 2, 14, 14));
    return Glyph;
}
} // namespace

// Five items in two columns need three rows, the quotient 5 / 2 rounded up. The second column is
// the short one, and rounding down would leave the fifth item without a place.
TEST_F(OrvExtCtrls, RadioGroupFillsItsColumnsTopToBottom)
{
    auto* Group = Make<TOrvRadioGroup>();
    Group->SetBounds(8, 8, 210, 110);
    Group->SetColumns(2);
    for (const char16_t* Item : {u"Α", u"Β", u"Γ", u"Δ", u"Ε"})
        Group->Items()->Add(Item);
    ASSERT_EQ(Group->ButtonCount(), 5);
    // Three rows: items 0-2 in the first column, 3-4 in the second.
    for (int I = 0; I < 5; ++I) {
        const int Column = I < 3 ? 0 : 1;
        const int Row = I < 3 ? I : I - 3;
        // With a width of 210 each column is (210 - 10) / 2 = 100 wide, so the buttons start at 8
        // in the first column and at 108 in the second.
        EXPECT_EQ(Group->Buttons(I)->Left(), Column * ((210 - 10) / 2) + 8) << I;
        // Button 3 must be level with button 0 and button 4 with button 1. For the first three
        // this compares a button with itself, so their order is checked separately after the loop.
        EXPECT_EQ(Group->Buttons(I)->Top(), Group->Buttons(Row)->Top()) << I;
        EXPECT_EQ(Group->Buttons(I)->Caption(), Group->Items()->Get(I));
    }
    EXPECT_LT(Group->Buttons(0)->Top(), Group->Buttons(1)->Top());
    EXPECT_LT(Group->Buttons(1)->Top(), Group->Buttons(2)->Top());

    // Choosing an item checks its button only; the buttons are never stored.
    Group->SetItemIndex(3);
    EXPECT_TRUE(Group->Buttons(3)->Checked());
    // An index past the end is cut to the last item rather than refused: 9 becomes 4 with five
    // items.
    Group->SetItemIndex(9);
    EXPECT_EQ(Group->ItemIndex(), 4);
    EXPECT_FALSE(Group->Buttons(3)->Checked());
    int Stored = 0;
    // The group's override never calls the callback, so a form writer finds no buttons to store
    // and the count stays 0.
    Group->GetChildren([&](TComponent*) { ++Stored; }, Form.get());
    EXPECT_EQ(Stored, 0);

    // Removing items cuts the item index and the buttons.
    Group->Items()->Delete(4);
    // The chosen item is the last one each time, so the index follows the shrinking list: 4
    // becomes 3 after the first deletion and 2 after this one.
    Group->Items()->Delete(3);
    EXPECT_EQ(Group->ItemIndex(), 2);
    EXPECT_EQ(Group->ButtonCount(), 3);
}

TEST_F(OrvExtCtrls, RadioGroupColumnsAreClamped)
{
    auto* Group = Make<TOrvRadioGroup>();
    // Each pair is the value given and the value kept. Zero and negatives rise to 1, 20 falls to
    // 16, and 7 lies inside the range and passes unchanged.
    for (const auto& [Given, Kept] : {std::pair{0, 1}, {20, 16}, {-3, 1}, {7, 7}}) {
        Group->SetColumns(Given);
        EXPECT_EQ(Group->Columns(), Kept) << Given;
    }
}

// The click goes to the button, which must ask the group before the choice moves. A refusal has to
// leave both the index and the click count as they were.
TEST_F(OrvExtCtrls, RadioGroupClickChoosesTheItemUnlessTheGroupRefuses)
{
    struct TRefusing : TOrvRadioGroup {
        using TOrvRadioGroup::TOrvRadioGroup;
        // Switched between the two clicks, so the same group first accepts a change and then
        // refuses one.
        bool Allow = true;
        bool CanModify() override { return Allow; }
    };
    auto* Group = Make<TRefusing>();
    Group->SetBounds(0, 0, 200, 100);
    Group->Items()->Add(u"one");
    Group->Items()->Add(u"two");
    int Clicks = 0;
    Group->OnClick = [&](TObject*) { ++Clicks; };
    // A button reports a click to its parent as a command with the notification code in the high
    // word. CN_COMMAND is that command passed back to the button itself, so no mouse input is
    // needed.
    Group->Buttons(1)->Perform(CN_COMMAND, MakeLong(0, BN_CLICKED));
    EXPECT_EQ(Group->ItemIndex(), 1);
    EXPECT_EQ(Clicks, 1);
    Group->Allow = false;
    Group->Buttons(0)->Perform(CN_COMMAND, MakeLong(0, BN_CLICKED));
    // The button clicked here is the one not chosen. Clicking the chosen button would leave the
    // index at 1 even if the refusal were ignored.
    EXPECT_EQ(Group->ItemIndex(), 1);
    EXPECT_EQ(Clicks, 1);
}

// Header, check, enabled and grayed states must outlive the window, because recreating it discards
// whatever the native list held. Each row gets a different state so that a mix-up between rows
// would show.
TEST_F(OrvExtCtrls, CheckListBoxKeepsStatesAcrossRecreateWnd)
{
    auto* List = Make<TOrvCheckListBox>();
    List->SetAllowGrayed(true);
    for (const char16_t* Item : {u"Überschrift", u"проверено", u"отключено", u"серый", u"plain"})
        List->Items()->Add(Item);
    List->SetHeader(0, true);
    List->SetChecked(1, true);
    List->SetItemEnabled(2, false);
    // Disabling a row does not stop code from checking it, so row 2 must come back both disabled
    // and checked.
    List->SetChecked(2, true);
    List->SetState(3, cbGrayed);
    List->RecreateWnd();
    ASSERT_EQ(List->Items()->Count(), 5);
    EXPECT_EQ(List->Items()->Get(1), u"проверено");
    EXPECT_TRUE(List->Header(0));
    EXPECT_TRUE(List->Checked(1));
    EXPECT_FALSE(List->ItemEnabled(2));
    EXPECT_TRUE(List->Checked(2));
    EXPECT_EQ(List->State(3), cbGrayed);
    // Row 4 was never touched. It shows that restoring the other rows does not spill a state into
    // a plain one.
    EXPECT_EQ(List->State(4), cbUnchecked);
    EXPECT_TRUE(List->ItemEnabled(4));
    EXPECT_FALSE(List->Header(4));
    // Valid rows are 0 to 4, so 5 is the first index past the end, and it raises instead of
    // returning a default state.
    EXPECT_THROW(List->State(5), Exception);
}

// Client 100 x 30 at (2, 3), glyph 16 x 16, text 40 x 14.
TEST(OrvGlyphLayout, MarginAndSpacingCases)
{
    // The origin is not zero on purpose: a result that forgot to add the client's left or top
    // would be off by 2 or 3.
    const TRect Client = Bounds(2, 3, 100, 30);
    struct TCase {
        TButtonLayout Layout;
        int Margin;
        int Spacing;
        TSize Glyph;
        TSize Text;
        // Positions include the client origin. In the first case the margin of 20 gives a glyph
        // left of 2 + 20 = 22 and a text left of 22 + 16 + 4 = 42; the tops are 3 + (30 - 16) / 2
        // = 10 and 3 + (30 - 14) / 2 = 11.
        TPoint GlyphPos;
        int TextLeft;
        int TextTop;
    } Cases[] = {
        // Centred as a whole: margin (100 - (16 + 4 + 40) + 1) / 2 = 20.
        {blGlyphLeft, -1, 4, {16, 16}, {40, 14}, {22, 10}, 42, 11},
        // Equal gaps: spacing = margin = (100 - 56) / 3 = 14.
        {blGlyphLeft, -1, -1, {16, 16}, {40, 14}, {16, 10}, 46, 11},
        // Fixed margin, text centred in the rest: (100 - (5 + 16) - 40) / 2 = 19.
        {blGlyphLeft, 5, -1, {16, 16}, {40, 14}, {7, 10}, 42, 11},
        {blGlyphRight, 5, 4, {16, 16}, {40, 14}, {81, 10}, 37, 11},
        // Vertical: margin (30 - (16 + 4 + 14) + 1) / 2 = -1 (truncated towards zero: -3 / 2).
        {blGlyphTop, -1, 4, {16, 16}, {40, 14}, {44, 2}, 32, 22},
        // No caption: no spacing; the glyph alone is centred.
        {blGlyphLeft, -1, 4, {16, 16}, {0, 0}, {44, 10}, 60, 18},
        // No glyph: no spacing either (it is zero before -1 is read), so the
        // caption alone is centred: (100 - 40 + 1) / 2 = 30.
        {blGlyphLeft, -1, -1, {0, 0}, {40, 14}, {32, 18}, 32, 11},
    };
    for (const TCase& C : Cases) {
        const TButtonLayoutResult R =
            CalcButtonLayout(Client, C.Glyph, C.Text, C.Layout, C.Margin, C.Spacing, {0, 0}, true, false);
        EXPECT_EQ(R.GlyphPos.X, C.GlyphPos.X) << C.Layout << " " << C.Margin << " " << C.Spacing;
        EXPECT_EQ(R.GlyphPos.Y, C.GlyphPos.Y) << C.Layout << " " << C.Margin << " " << C.Spacing;
        EXPECT_EQ(R.TextBounds.Left, C.TextLeft) << C.Layout << " " << C.Margin << " " << C.Spacing;
        EXPECT_EQ(R.TextBounds.Top, C.TextTop) << C.Layout << " " << C.Margin << " " << C.Spacing;
    }
    // Right to left swaps the sides; the press offset moves the text only when asked.
    const TButtonLayoutResult Mirrored =
        CalcButtonLayout(Client, {16, 16}, {40, 14}, blGlyphLeft, 5, 4, {1, 1}, false, true);
    // Mirrored, the glyph stands 5 from the right edge: 2 + 100 - 5 - 16 = 81, and the press
    // offset makes it 82. The text ends 4 before the unpressed glyph, 81 - 4 - 40 = 37, and does
    // not take the offset.
    EXPECT_EQ(Mirrored.GlyphPos.X, 82);
    EXPECT_EQ(Mirrored.TextBounds.Left, 37);
}

TEST_F(OrvExtCtrls, GlyphOfAControlWithoutGlyphsIsAnInternalError)
{
    auto* Speed = Make<TOrvSpeedButton>();
    // The addresses are compared, so the lookup must return the button's own glyph object and not
    // a copy of it.
    EXPECT_EQ(GetButtonGlyph(Speed), &Speed->ButtonGlyph());
    EXPECT_THROW(GetButtonGlyph(Make<TOrvPanel>()), EOrvInternalError);
}

TEST_F(OrvExtCtrls, DateTimePickerKeepsCheckedAndDropsTheTime)
{
    auto* Picker = Make<TOrvDateTimePicker>();
    Picker->SetShowCheckbox(true);
    // The fraction .75 is 18:00. The picker keeps whole days only, so 45000 remains.
    Picker->SetDateTime(45000.75);
    EXPECT_EQ(Picker->DateTime(), 45000.0);
    Picker->SetChecked(false);
    // The unchecked state has to be held by the control, since the window that showed it is
    // replaced here.
    Picker->RecreateWnd();
    EXPECT_FALSE(Picker->Checked());
    double Shown = 0;
    // An unchecked picker answers GDT_NONE but still writes its day, which shows that clearing the
    // check does not lose the date.
    EXPECT_EQ(SendMessageW(Picker->Handle(), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&Shown)), GDT_NONE);
    EXPECT_EQ(Shown, 45000.0);

    // The user's check reaches the control through the notification.
    NMDATETIMECHANGE Change;
    Change.nmhdr.hwndFrom = Picker->Handle();
    Change.nmhdr.code = DTN_DATETIMECHANGE;
    Change.dwFlags = GDT_VALID;
    // Half a day past 45001, so the notification path is also tested for dropping the time.
    Change.st = 45001.5;
    int Changes = 0;
    Picker->OnChange = [&](TObject*) { ++Changes; };
    SendNotify(Change.nmhdr);
    EXPECT_TRUE(Picker->Checked());
    EXPECT_EQ(Picker->Date(), 45001.0);
    EXPECT_EQ(Changes, 1);
}

// The handler is asked with the first day of the month shown, not with the selected date.
TEST_F(OrvExtCtrls, MonthCalendarAsksForBoldDaysOfTheMonthShown)
{
    auto* Calendar = Make<TOrvMonthCalendar>();
    double AskedFor = 0;
    Calendar->OnGetMonthInfo = [&](TObject*, double First, TMonthDayState& State) {
        AskedFor = First;
        // Bit 0 stands for the first day of the month, so bit 14 marks the 15th.
        State = 1u << 14;
    };
    Calendar->SetDate(45000.9); // 15 March 2023
    EXPECT_EQ(Calendar->Date(), 45000.0);
    Calendar->HandleNeeded();
    // Day 45000 is the 15th, so the first of its month is 14 days earlier: 45000 - 14 = 44986.
    EXPECT_EQ(AskedFor, 44986.0); // 1 March 2023
}

// Three pages with the middle one hidden separate the index among visible tabs from the position
// among all pages.
TEST_F(OrvExtCtrls, PageControlChangesPagesByTabIndexAndAccelerator)
{
    auto* Pages = Make<TOrvPageControl>();
    auto* First = Make<TOrvTabSheet>(Pages);
    auto* Hidden = Make<TOrvTabSheet>(Pages);
    auto* Last = Make<TOrvTabSheet>(Pages);
    First->SetCaption(u"&Общие");
    Hidden->SetCaption(u"&Скрыто");
    Last->SetCaption(u"&Детали");
    Hidden->SetTabVisible(false);
    EXPECT_EQ(Pages->ActivePage(), First);
    // The last sheet is the third page but the second visible tab, so its tab index is 1.
    // Selecting tab 1 must therefore open it and not the hidden sheet.
    EXPECT_EQ(Last->TabIndex(), 1);
    Pages->SetTabIndex(1);
    EXPECT_EQ(Pages->ActivePage(), Last);
    EXPECT_TRUE(Last->Visible());
    EXPECT_FALSE(First->Visible());
    Form->Show();
    // The typed letter is lower case while the caption has a capital, so the match must ignore
    // case, for Cyrillic letters too. A result of 1 means the character was used.
    EXPECT_EQ(Pages->Perform(CM_DIALOGCHAR, u'о'), 1);
    EXPECT_EQ(Pages->ActivePage(), First);
    // A hidden tab's accelerator does nothing.
    EXPECT_EQ(Pages->Perform(CM_DIALOGCHAR, u'с'), 0);
    EXPECT_EQ(Pages->ActivePage(), First);
}

TEST_F(OrvExtCtrls, UpDownStepsItsPositionIntoItsAssociate)
{
    auto* Edit = Make<TOrvEdit>();
    Edit->SetBounds(10, 10, 60, 21);
    auto* Up = Make<TOrvUpDown>();
    Up->SetMin(1);
    Up->SetMax(3);
    Up->SetAssociate(Edit);
    // The up-down attaches itself to the right edge of the edit, 10 + 60 = 70, and takes over its
    // height.
    EXPECT_EQ(Up->Left(), 70);
    EXPECT_EQ(Up->Height(), 21);
    EXPECT_EQ(Edit->Text(), u"1");
    // Starting from 1, the four steps give 2, 3, 3 and 3: without wrapping, the position stops at
    // the maximum.
    for (int I = 0; I < 4; ++I)
        Up->Step(btNext);
    EXPECT_EQ(Up->Position(), 3);
    Up->SetWrap(true);
    // With wrapping on, one step up from 3 returns to the minimum.
    Up->Step(btNext);
    EXPECT_EQ(Edit->Text(), u"1");
    bool Allow = false;
    Up->OnChanging = [&](TObject*, bool& AllowChange) { AllowChange = Allow; };
    // The handler refuses, so the position stays at 1; an allowed step down would have wrapped to
    // 3.
    Up->Step(btPrev);
    EXPECT_EQ(Up->Position(), 1);
    // The handler is still refusing, yet a position set by code goes through, cut from 7 to the
    // maximum of 3.
    Up->SetPosition(7);
    EXPECT_EQ(Edit->Text(), u"3");
}

// The hint's destination depends on the panels: with none it becomes the simple text, and once a
// panel exists it goes into the first one.
TEST_F(OrvExtCtrls, StatusBarTakesHintsIntoItsFirstPanel)
{
    auto* Bar = Make<TOrvStatusBar>();
    Bar->SetAutoHint(true);
    THintAction Hint(nullptr);
    Hint.SetHint(u"Подсказка");
    EXPECT_TRUE(Bar->ExecuteAction(&Hint));
    EXPECT_EQ(Bar->SimpleText(), u"Подсказка");
    Bar->Panels()->Add();
    EXPECT_TRUE(Bar->ExecuteAction(&Hint));
    EXPECT_EQ(Bar->Panels()->Items(0)->Text(), u"Подсказка");
}

// A form with a page control, a status bar with an owner-drawn panel, a
// radio group and glyph buttons, as its user sees it.
TEST_F(OrvExtCtrls, FormWithTheCommonControlsLooksRight)
{
    Form->SetBounds(0, 0, 480, 330);
    Form->SetCaption(u"Controls");
    auto* Pages = Make<TOrvPageControl>();
    Pages->SetBounds(8, 8, 464, 220);
    auto* General = Make<TOrvTabSheet>(Pages);
    General->SetCaption(u"&General");
    auto* Details = Make<TOrvTabSheet>(Pages);
    Details->SetCaption(u"&Подробно");
    auto* Group = Make<TOrvRadioGroup>(General);
    Group->SetCaption(u"Greeting");
    Group->SetBounds(8, 8, 260, 110);
    Group->SetColumns(2);
    for (const char16_t* Item : {u"Formal", u"Informal", u"Family", u"Uppdrag", u"Ἀθῆναι"})
        Group->Items()->Add(Item);
    Group->SetItemIndex(1);
    auto* Panel = Make<TOrvPanel>(General);
    Panel->SetBounds(280, 8, 160, 40);
    Panel->SetCaption(u"Panel Ψ");
    auto* Bevel = Make<TOrvBevel>(General);
    Bevel->SetBounds(8, 130, 432, 2);
    Bevel->SetShape(bsTopLine);
    auto Green = CircleGlyph(clGreen);
    auto Red = CircleGlyph(clRed);
    auto* Ok = Make<TOrvBitBtn>(General);
    Ok->SetBounds(280, 140, 75, 25);
    Ok->SetCaption(u"&OK");
    Ok->SetGlyph(Green.get());
    auto* Cancel = Make<TOrvBitBtn>(General);
    Cancel->SetBounds(365, 140, 75, 25);
    Cancel->SetCaption(u"Отмена");
    Cancel->SetGlyph(Red.get());
    Cancel->SetEnabled(false);
    auto* Speed = Make<TOrvSpeedButton>(General);
    Speed->SetBounds(8, 140, 90, 40);
    Speed->SetCaption(u"Top");
    Speed->SetLayout(blGlyphTop);
    Speed->SetGlyph(Green.get());
    auto* Picker = Make<TOrvDateTimePicker>(General);
    Picker->SetBounds(110, 150, 150, 22);
    Picker->SetShowCheckbox(true);
    Picker->SetDate(45000); // 15 March 2023
    auto* Bar = Make<TOrvStatusBar>();
    Bar->SetHeight(22);
    for (const char16_t* Text : {u"Left", u"Centre", u""}) {
        TStatusPanel* P = Bar->Panels()->Add();
        P->SetText(Text);
        P->SetWidth(150);
    }
    Bar->Panels()->Items(1)->SetAlignment(taCenter);
    // Only this panel is left to the handler; the other two draw their own text.
    Bar->Panels()->Items(2)->SetStyle(psOwnerDraw);
    int OwnerDrawn = 0;
    Bar->OnDrawPanel = [&](TCustomStatusBar* Sender, TStatusPanel*, const TRect& R) {
        ++OwnerDrawn;
        Sender->Canvas()->Brush()->SetColor(clNavy);
        Sender->Canvas()->FillRect({R.Left + 2, R.Top + 2, R.Left + 40, R.Bottom - 2});
    };
    Form->Show();
    // Painting happens while these messages are handled, so the grab and the owner-draw count must
    // come after them.
    Application()->ProcessMessages();
    TBitmap Image;
    Image.SetHandle(WidgetSet().GrabWindow(Form->Handle()));
    SaveTestArtifact(Image, "OrvExtCtrls_form");
    EXPECT_GT(OwnerDrawn, 0);
    // The green glyph shows on the bitmap button.
    bool GreenShown = false;
    // The grab is addressed from the form's client corner. Subtracting the two screen origins
    // turns a point on the button into a point in the image, however deeply the button is nested.
    const TPoint Origin = Ok->ClientToScreen({0, 0});
    const TPoint FormOrigin = Form->ClientToScreen({0, 0});
    for (int Y = 0; Y < Ok->Height() && !GreenShown; ++Y)
        for (int X = 0; X < Ok->Width() && !GreenShown; ++X)
            GreenShown = Image.Pixel(Origin.X - FormOrigin.X + X, Origin.Y - FormOrigin.Y + Y) == clGreen;
    EXPECT_TRUE(GreenShown);
}

TEST_F(OrvExtCtrls, AFormDocksIntoATabSheetOfItsOwnAndFloatsAgain)
{
    Form->SetBounds(0, 0, 420, 260);
    Form->SetCaption(u"Host");
    auto* Pages = Make<TOrvPageControl>();
    Pages->SetAlign(alClient);
    auto* General = Make<TOrvTabSheet>(Pages);
    General->SetCaption(u"&General");
    auto* Docked = new TOrvForm(Form.get());
    Docked->SetCaption(u"Заметки\r\nsecond line");
    Docked->SetColor(clYellow);
    auto* Note = new TOrvPanel(Docked);
    Note->SetParent(Docked);
    Note->SetBounds(10, 10, 200, 40);
    Note->SetCaption(u"Inside the docked form");
    Docked->Show(); // a window of its own first

    // Docking into a page control adds a sheet made for the docked form, which becomes its parent,
    // is opened and carries its caption.
    Docked->ManualDock(Pages);
    EXPECT_EQ(Docked->HostDockSite(), Pages);
    EXPECT_EQ(Pages->DockClientCount(), 1);
    ASSERT_EQ(Pages->PageCount(), 2);
    TTabSheet* Sheet = Pages->Pages(1);
    EXPECT_NE(dynamic_cast<TOrvTabSheet*>(Sheet), nullptr);
    EXPECT_EQ(OrvControl_GetText(Sheet), u"Заметки") << "the caption up to its first line break";
    EXPECT_EQ(Pages->ActivePage(), Sheet);
    EXPECT_EQ(Docked->Parent(), Sheet);
    EXPECT_EQ(Docked->Align(), alClient);

    Form->Show();
    Application()->ProcessMessages();
    EXPECT_TRUE(Docked->Showing());
    // A lone line feed ends the tab text just as the earlier carriage return and line feed did,
    // and the sheet follows a caption changed while docked.
    Docked->SetCaption(u"Notizen\nmore");
    EXPECT_EQ(OrvControl_GetText(Sheet), u"Notizen");
    Application()->ProcessMessages();
    TBitmap Image;
    Image.SetHandle(WidgetSet().GrabWindow(Form->Handle()));
    SaveTestArtifact(Image, "OrvExtCtrls_docked_form");
    // The docked form fills the sheet below the tabs.
    const TPoint Inside = Sheet->ClientToScreen({Sheet->Width() - 20, Sheet->Height() - 20});
    // The sampled point lies 20 pixels in from the sheet's bottom-right corner, clear of the note
    // panel, so only the form's own yellow can be there.
    const TPoint FormOrigin = Form->ClientToScreen({0, 0});
    EXPECT_EQ(Image.Pixel(Inside.X - FormOrigin.X, Inside.Y - FormOrigin.Y), clYellow);

    // Its tab follows its visibility.
    Docked->Hide();
    EXPECT_FALSE(Sheet->TabVisible());
    Docked->Show();
    EXPECT_TRUE(Sheet->TabVisible());
    EXPECT_EQ(Pages->ActivePage(), Sheet);

    // Floating frees the sheet and shows the form as a window of its own.
    Docked->ManualDock(nullptr);
    EXPECT_EQ(Pages->PageCount(), 1);
    EXPECT_EQ(Docked->HostDockSite(), nullptr);
    EXPECT_EQ(Docked->Parent(), nullptr);
    EXPECT_EQ(Pages->DockClientCount(), 0);
    EXPECT_TRUE(Docked->Showing());
    // The tab showed a shortened text, but the form's full caption must survive docking and
    // floating.
    EXPECT_EQ(Docked->Caption(), u"Notizen\nmore");

    // A docked form that goes takes its sheet with it.
    Docked->ManualDock(Pages);
    EXPECT_EQ(Pages->PageCount(), 2);
    // Deleting the form directly, ahead of its owner, must remove both the dock client and the
    // sheet; the remaining page then becomes the active one.
    delete Docked;
    EXPECT_EQ(Pages->PageCount(), 1);
    EXPECT_EQ(Pages->DockClientCount(), 0);
    EXPECT_EQ(Pages->ActivePage(), General);
}

// The paint box is painted by its owner, and its wide hint goes through form
// resources, is shown, and follows an action.
TEST_F(OrvExtCtrls, PaintBoxIsPaintedByItsOwnerAndKeepsItsWideHint)
{
    Form->SetBounds(0, 0, 200, 120);
    auto* Box = Make<TOrvPaintBox>();
    Box->SetBounds(10, 10, 60, 40);
    int Paints = 0;
    Box->OnPaint = [&](TObject* Sender) {
        ++Paints;
        TCanvas* C = static_cast<TPaintBox*>(Sender)->Canvas();
        C->Brush()->SetColor(clRed);
        C->FillRect(Rect(0, 0, 60, 40));
    };
    Form->Show();
    Application()->ProcessMessages();
    TBitmap Image;
    Image.SetHandle(WidgetSet().GrabWindow(Form->Handle()));
    EXPECT_GT(Paints, 0);
    // The box covers 60 x 40 = 2400 pixels, and ten may be missing.
    EXPECT_GE(CountPixelsNear(Image, clRed, 0x10), 60 * 40 - 10);

    Box->SetName(u"Picture");
    Box->SetHint(u"Εικόνα|Η εικόνα της επαφής");
    TMemoryStream Binary;
    TWriter Writer(&Binary);
    Writer.WriteRootComponent(Box);
    // Writing leaves the stream at its end, so it is rewound before reading.
    Binary.SetPosition(0);
    TOrvPaintBox Copy(nullptr);
    TReader Reader(&Binary);
    Reader.ReadRootComponent(&Copy);
    EXPECT_EQ(Copy.Hint(), u"Εικόνα|Η εικόνα της επαφής");
    EXPECT_EQ(OrvControl_GetHint(&Copy), u"Εικόνα|Η εικόνα της επαφής");

    Box->SetShowHint(true);
    Application()->ActivateHint({20, 20}, Box);
    ASSERT_NE(Application()->HintWindow(), nullptr);
    // The hint window shows only the part before the bar; the longer part after it stays in the
    // hint property.
    EXPECT_EQ(OrvControl_GetText(Application()->HintWindow()), u"Εικόνα");
    Application()->CancelHint();

    auto* Show = new TOrvAction(Form.get());
    Show->SetHint(u"Φωτογραφία");
    // Linking the action replaces the hint the box already had.
    Box->SetAction(Show);
    EXPECT_EQ(Box->Hint(), u"Φωτογραφία");
}
