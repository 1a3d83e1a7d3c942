/*
 * Checks menus from both ends: the item tree the program builds and the native menu the widget set
 * reports for it. The tests with items share a fixture whose form owns each item. Native counts
 * and texts are read through Handle(), and several tests change items afterwards to see the same
 * native menu follow. Commands and keys travel the other way, from a message or shortcut number to
 * an item's OnClick.
 */
#include "Menus.h"

#include "Forms.h"

#include <gtest/gtest.h>

TEST(ShortCuts, TextOrderIsShiftCtrlAltAndModifierValuesAreFixed)
{
    EXPECT_EQ(scShift, 0x2000);
    EXPECT_EQ(scCtrl, 0x4000);
    EXPECT_EQ(scAlt, 0x8000);
    // 'A' is 0x41; Ctrl adds 0x4000 and Shift 0x2000, which makes 0x6041.
    EXPECT_EQ(ShortCut('A', ssCtrl | ssShift), 0x6041);
    const struct {
        TShortCut Value;
        const char16_t* Text;
    } Cases[] = {
        {0x6041, u"Shift+Ctrl+A"}, {0xE041, u"Shift+Ctrl+Alt+A"}, {0x8000 | (VK_F1 + 3), u"Alt+F4"},
        {VK_DELETE, u"Del"},        {0x4000 | VK_RETURN, u"Ctrl+Enter"}, {0x4000 | 0xBA, u"Ctrl+;"},
        {VK_NUMPAD0 + 5, u"Num 5"}, {0x4000 | 0x07, u""},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(ShortCutToText(C.Value), C.Text);
        // The way back is tested only for rows with a text, since an empty text names no key to
        // parse.
        if (*C.Text != 0) {
            EXPECT_EQ(TextToShortCut(C.Text), C.Value);
        }
    }
    EXPECT_EQ(TextToShortCut(u"^S"), TextToShortCut(u"Ctrl+S"));
    // The key letter is folded to upper case, unlike the modifier names: the result is 0x4053.
    EXPECT_EQ(TextToShortCut(u"Ctrl+s"), 0x4000 | 'S');
    EXPECT_EQ(TextToShortCut(u"ctrl+S"), 0);     // modifier names are case sensitive
    // One unknown part voids the whole text; the valid Ctrl is not returned alone.
    EXPECT_EQ(TextToShortCut(u"Ctrl+Nothing"), 0);
    EXPECT_EQ(TextToShortCut(u"Shift+"), 0);
}

namespace {
struct MenusFixture : ::testing::Test {
    TForm Form{nullptr};
    TMenuItem* Add(TMenuItem* Parent, const char16_t* Caption)
    {
        auto* Item = new TMenuItem(&Form);
        // Set while the item is still outside a menu, so Add reports one change. The message count
        // in AChangedMenuTellsItsWindow relies on this order.
        Item->SetCaption(Caption);
        Parent->Add(Item);
        return Item;
    }
};
} // namespace

TEST_F(MenusFixture, TheNativeMenuFollowsItemsAddedAndChangedAtRunTime)
{
    TPopupMenu Menu(&Form);
    TMenuItem* Open = Add(Menu.Items(), u"&Открыть");
    Open->SetShortCut(0x4000 | 'O');
    TMenuItem* Recent = Add(Menu.Items(), u"&Recent");
    Add(Recent, u"a.zel");
    // Created before the later changes on purpose: from here on the existing native menu has to be
    // updated.
    HMENU Native = Menu.Handle();
    ASSERT_EQ(WidgetSet().GetMenuItemCount(Native), 2);
    EXPECT_EQ(WidgetSet().GetMenuItemText(Native, 0), u"&Открыть\tCtrl+O");
    HMENU Sub = WidgetSet().GetSubMenu(Native, 1);
    ASSERT_NE(Sub, nullptr);
    EXPECT_EQ(Sub, Recent->Handle());
    EXPECT_EQ(Menu.FindItem(reinterpret_cast<std::uintptr_t>(Sub), fkHandle), Recent);

    Add(Recent, u"b.zel");
    EXPECT_EQ(WidgetSet().GetMenuItemCount(Recent->Handle()), 2);
    // An item without a hot key gets the first free letter of a word.
    Open->SetCaption(u"Ouvrir");
    EXPECT_EQ(WidgetSet().GetMenuItemText(Native, 0), u"&Ouvrir\tCtrl+O");
    delete Recent;
    EXPECT_EQ(WidgetSet().GetMenuItemCount(Native), 1);
}

TEST_F(MenusFixture, AnItemOnTheMenuBarShowsNoShortCut)
{
    TMainMenu Menu(&Form);
    TMenuItem* Help = Add(Menu.Items(), u"&Help");
    Help->SetShortCut(VK_F1);
    TMenuItem* File = Add(Menu.Items(), u"&File");
    Add(File, u"&Save")->SetShortCut(0x4000 | 'S');
    HMENU Bar = Menu.Handle();
    EXPECT_EQ(WidgetSet().GetMenuItemText(Bar, 0), u"&Help");
    EXPECT_EQ(WidgetSet().GetMenuItemText(File->Handle(), 0), u"&Save\tCtrl+S");
}

TEST_F(MenusFixture, AChangedMenuTellsItsWindow)
{
    TMainMenu Menu(&Form);
    TMenuItem* File = Add(Menu.Items(), u"&File");
    std::vector<Cardinal> Heard;
    // Attached after File was added, so only the new caption and the new child are heard.
    Menu.SetMessageTarget([&](TMessage& Message) { Heard.push_back(Message.Msg); });
    File->SetCaption(u"&Datei");
    Add(File, u"&Save");
    EXPECT_EQ(Heard, (std::vector<Cardinal>{CM_MENUCHANGED, CM_MENUCHANGED}));
}

TEST_F(MenusFixture, CommandsClickItemsAndRadioItemsCheckOneOfTheirGroup)
{
    TPopupMenu Menu(&Form);
    TMenuItem* A = Add(Menu.Items(), u"A");
    TMenuItem* B = Add(Menu.Items(), u"B");
    for (TMenuItem* Item : {A, B}) {
        Item->SetRadioItem(true);
        Item->SetGroupIndex(3);
        Item->SetAutoCheck(true);
    }
    A->SetChecked(true);
    std::vector<TObject*> Clicked;
    B->OnClick = [&](TObject* Sender) { Clicked.push_back(Sender); };
    Menu.Handle();
    SendMessageW(nullptr, WM_NULL, 0, 0);
    // The item's command number travels in WParam; PopupList has to find the popup menu that holds
    // it.
    TMessage Command{WM_COMMAND, B->Command(), 0, 0};
    PopupList->WndProc(Command);
    EXPECT_EQ(Clicked, std::vector<TObject*>{B});
    EXPECT_TRUE(B->Checked());
    EXPECT_FALSE(A->Checked());
    B->SetEnabled(false);
    // A number that belongs to no item is reported as not handled.
    EXPECT_FALSE(Menu.DispatchCommand(0xFFFFFFF0u));
    Menu.DispatchCommand(B->Command());
    // Still one click: the disabled item's command runs no handler.
    EXPECT_EQ(Clicked.size(), 1u);
}

TEST_F(MenusFixture, AFormMenuTakesItsShortCutsFromKeys)
{
    auto* Menu = new TMainMenu(&Form);
    TMenuItem* File = Add(Menu->Items(), u"&File");
    TMenuItem* Save = Add(File, u"&Save");
    Save->SetShortCut(ShortCut('S', ssCtrl));
    int Saves = 0;
    Save->OnClick = [&](TObject*) { ++Saves; };
    Form.SetMenu(Menu);
    // More than a query: a match also clicks the item, which is why Saves is 1 after one hit and
    // one miss.
    EXPECT_TRUE(Menu->IsShortCut(0x4000 | 'S'));
    EXPECT_FALSE(Menu->IsShortCut(0x4000 | 'Q'));
    EXPECT_EQ(Saves, 1);
    // The bar shows no shortcut text; the item of the drop-down does.
    EXPECT_EQ(WidgetSet().GetMenuItemText(Menu->Handle(), 0), u"&File");
    EXPECT_EQ(WidgetSet().GetMenuItemText(File->Handle(), 0), u"&Save\tCtrl+S");
    // A menu freed before its form leaves the form's window without a bar.
    Form.Show();
    delete Menu;
    EXPECT_EQ(Form.Menu(), nullptr);
    Form.SetBorderStyle(bsSingle);
    EXPECT_EQ(WidgetSet().GetClientSize(Form.Handle()).cy, Form.Height());
}

TEST_F(MenusFixture, ItemsWithoutAHotKeyGetTheFirstFreeLetterOfAWordOrElseOfTheCaption)
{
    TPopupMenu Menu(&Form);
    // Marked keys count first, so &Print holds P before Options is reached: O and P are taken and
    // it gets T. Page Setup finds P and S taken at its word starts and falls back to the next free
    // letter, A. In &&Co the pair is a literal ampersand, so C is the key.
    for (const char16_t* Caption : {u"Open", u"Options", u"Save As", u"-", u"&Print", u"Page Setup", u"&&Co"})
        Add(Menu.Items(), Caption);
    const std::vector<WideString> Expected = {u"&Open", u"Op&tions", u"&Save As", u"", u"&Print",
                                              u"P&age Setup", u"&&&Co"};
    HMENU Native = Menu.Handle();
    for (int I = 0; I < static_cast<int>(Expected.size()); ++I) {
        if (I == 3)
            continue; // the separator
        EXPECT_EQ(WidgetSet().GetMenuItemText(Native, I), Expected[static_cast<std::size_t>(I)]) << I;
    }
    // The chosen key exists only in the native text; the item's own caption stays as it was set.
    EXPECT_EQ(Menu.Items()->Items(1)->Caption(), u"Options");
}
