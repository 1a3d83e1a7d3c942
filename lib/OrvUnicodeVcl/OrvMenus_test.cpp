/*
 * Checks the wide-text menu helpers in two ways. The hot key and shortcut tests call plain
 * functions on literal captions and compare the text or number that comes back, with LANG set
 * through TScopedEnv where the rules depend on the language. The menu tests build items owned by a
 * local TOrvForm, ask the menu for its native handle, then feed messages to the popup list or
 * overwrite native item texts to see what the wide layer makes of them. The last test makes an
 * item with no owner and has to free it itself.
 */
#include "OrvMenus.h"

#include "OrvActnList.h"
#include "OrvForms.h"
#include "OrvSysUtils.h"
#include "Locales.h"
#include "ScopedEnv.h"

#include <gtest/gtest.h>

#include <memory>

TEST(OrvMenuHotKeys, PositionsStrippingAndComparison)
{
    // The position is 1-based and names the hot key character, not its mark: the mark is character
    // 1, so the answer is 2.
    EXPECT_EQ(WideGetHotkeyPos(u"&Файл"), 2);
    // A doubled mark is a literal ampersand and is skipped: the pair stands at 6 and 7, the real
    // mark at 10, and x at 11.
    EXPECT_EQ(WideGetHotkeyPos(u"Save && E&xit"), 11);
    // Zero means that the caption has no hot key, which positions counted from 1 leave free.
    EXPECT_EQ(WideGetHotkeyPos(u"A && B"), 0);
    EXPECT_EQ(WideGetHotkey(u"Ε&πεξεργασία"), u"π");
    // A mark with nothing after it gives an empty hot key.
    EXPECT_EQ(WideGetHotkey(u"Trailing&"), u"");
    EXPECT_EQ(WideStripHotkey(u"Save && E&xit"), u"Save & Exit");
    // WideSameCaption ignores both the mark's place and letter case. WideSameCaptionStr ignores
    // the mark but not case, as the next two lines show.
    EXPECT_TRUE(WideSameCaption(u"&Открыть", u"откры&ть"));
    EXPECT_FALSE(WideSameCaptionStr(u"&Открыть", u"откры&ть"));
    EXPECT_TRUE(WideSameCaptionStr(u"&Открыть", u"Откры&ть"));
}

TEST(OrvMenuHotKeys, FarEastMarksGoWithTheirParentheses)
{
    GetThreadLocale(); // the conversion code page stays the one of the test's own locale
    TScopedEnv Lang("LANG", "ja_JP.UTF-8");
    // The expectations below hold just for a Far East locale, so the test stops here if LANG was
    // not taken up.
    ASSERT_TRUE(SysLocaleFarEast());
    EXPECT_EQ(WideStripHotkey(u"ファイル(&F)"), u"ファイル");
    EXPECT_EQ(WideStripHotkey(u"(&F)"), u"(F)"); // at the start it is an ordinary mark
    // Dest has no mark of its own, so the whole parenthesised group is appended from the source
    // caption.
    WideString Dest = u"開く";
    SyncHotKeyPosition(u"開く(&O)", Dest);
    EXPECT_EQ(Dest, u"開く(&O)");
}

TEST(OrvMenuHotKeys, SyncHotKeyPositionMovesMarksOrFails)
{
    TScopedEnv Lang("LANG", "en_US.UTF-8");
    WideString Dest = u"&Save as";
    // The source has its mark before the a, so the mark in Dest moves from the S to that place.
    SyncHotKeyPosition(u"Save &as", Dest);
    EXPECT_EQ(Dest, u"Save &as");
    WideString Other = u"Different";
    SyncHotKeyPosition(u"&Save", Other); // not the same caption: left alone
    EXPECT_EQ(Other, u"Different");
    // The byte forms already agree: nothing to move.
    WideString Same = u"&Да";
    SyncHotKeyPosition(u"&Нет", Same);
    EXPECT_EQ(Same, u"&Да");
    // Two Cyrillic captions of one byte form: the marks follow the source.
    WideString Moved = u"&Не";
    SyncHotKeyPosition(u"Д&а", Moved);
    EXPECT_EQ(Moved, u"Н&е");
}

TEST(OrvShortCuts, TextsInShiftCtrlAltOrderAndBack)
{
    EXPECT_EQ(WideShortCutToText(scShift | scCtrl | 'A'), u"Shift+Ctrl+A");
    EXPECT_EQ(WideShortCutToText(scAlt | VK_F1), u"Alt+F1");
    // A numeric keypad digit is written as the plain digit, so the text does not tell it from the
    // key in the main row.
    EXPECT_EQ(WideShortCutToText(scCtrl | (VK_NUMPAD0 + 7)), u"Ctrl+7");
    EXPECT_EQ(WideShortCutToText(scCtrl | 0xBF), u"Ctrl+/");
    // A key without a name yields an empty text.
    EXPECT_EQ(WideShortCutToText(0x07), u"");
    EXPECT_EQ(WideTextToShortCut(u"^O"), WideTextToShortCut(u"Ctrl+O"));
    EXPECT_EQ(WideTextToShortCut(u"Shift+Ctrl+a"), scShift | scCtrl | 'A');
    // One unknown key name makes the whole text 0; the Ctrl part is not kept by itself.
    EXPECT_EQ(WideTextToShortCut(u"Ctrl+Ж"), 0);
    EXPECT_EQ(WideTextToShortCut(u""), 0);
    TMessage Key{WM_KEYDOWN, 'S', 0, 0};
    // The key code is the low byte. The mask leaves out the modifier bits, which this test does
    // not set up.
    EXPECT_EQ(MessageToShortCut(Key) & 0xFF, 'S');
}

TEST(OrvPopupMenus, AHighlightedItemsLongHintReachesTheApplication)
{
    TOrvForm Form(nullptr);
    auto* Menu = new TOrvPopupMenu(&Form);
    auto* Call = new TOrvMenuItem(&Form);
    Call->SetCaption(u"&Позвонить");
    // The part of a hint after the bar is the long hint, and that is what the application's Hint
    // is expected to show.
    Call->SetHint(u"Позвонить|Набирает номер контакта");
    Menu->Items()->Add(Call);
    auto* More = new TOrvMenuItem(&Form);
    More->SetCaption(u"Ещё");
    More->SetHint(u"Ещё|Другие действия");
    Menu->Items()->Add(More);
    // The child turns the second item into a submenu, which the native menu reports by position
    // and not by command.
    More->Add(new TOrvMenuItem(&Form));
    int Calls = 0;
    Call->OnClick = [&](TObject*) { ++Calls; };
    HMENU Native = Menu->Handle();

    // For an ordinary item the low word of WParam is its command id, and LParam is the menu that
    // holds it.
    TMessage Select{WM_MENUSELECT, MakeLong(static_cast<Word>(Call->Command()), 0), reinterpret_cast<LPARAM>(Native), 0};
    OrvPopupList()->WndProc(Select);
    EXPECT_EQ(OrvApplication()->Hint(), u"Набирает номер контакта");
    // With MF_POPUP in the high word the low word is a zero-based position instead: 1 is the
    // second item.
    TMessage Sub{WM_MENUSELECT, MakeLong(1, MF_POPUP), reinterpret_cast<LPARAM>(Native), 0};
    OrvPopupList()->WndProc(Sub);
    EXPECT_EQ(OrvApplication()->Hint(), u"Другие действия");
    // Flags of 0xFFFF with no menu handle are how Windows reports a closed menu, and the hint must
    // then be cleared.
    TMessage Closed{WM_MENUSELECT, MakeLong(0, 0xFFFF), 0, 0};
    OrvPopupList()->WndProc(Closed);
    EXPECT_EQ(OrvApplication()->Hint(), u"");

    TMessage Command{WM_COMMAND, Call->Command(), 0, 0};
    OrvPopupList()->WndProc(Command);
    EXPECT_EQ(Calls, 1);
}

TEST(OrvMenuItems, CaptionsFromActionsAreNotStored)
{
    TOrvForm Form(nullptr);
    auto* Item = new TOrvMenuItem(&Form);
    EXPECT_TRUE(Item->IsCaptionStored());
    auto* Action = new TOrvAction(&Form);
    Action->SetCaption(u"Α&ποθήκευση");
    Item->SetAction(Action);
    EXPECT_FALSE(Item->IsCaptionStored());
    Item->SetCaption(u"&Αποθήκευση"); // only the hot key differs: still the action's
    EXPECT_FALSE(Item->IsCaptionStored());
    // The item is still linked after its own caption was set, so a new caption on the action
    // replaces it.
    Action->SetCaption(u"Κλείσιμο");
    EXPECT_EQ(Item->Caption(), u"Κλείσιμο");
}

TEST(OrvMenuItems, MenuBarItemsCarryTheirWideCaptionAsPlainText)
{
    TOrvForm Form(nullptr);
    auto* Menu = new TOrvMainMenu(&Form);
    auto* File = new TOrvMenuItem(&Form);
    File->SetCaption(u"&Файл");
    File->SetShortCut(ShortCut('F', ssCtrl));
    Menu->Items()->Add(File);
    auto* Help = new TOrvMenuItem(&Form);
    Help->SetCaption(u"&Ἀθῆναι");
    Menu->Items()->Add(Help);
    auto* Open = new TOrvMenuItem(&Form);
    Open->SetCaption(u"&Open");
    Help->Add(Open);
    Form.SetMenu(Menu);
    HMENU Bar = Menu->Handle();
    // Whatever stands in the native items (an owner-drawn item has no text).
    WidgetSet().SetMenuItemText(Bar, 0, u"");
    WidgetSet().SetMenuItemText(Bar, 1, u"Help");
    // Rewrites the native texts of the bar from the wide captions, replacing the two values
    // planted above.
    NoOwnerDrawTopLevelItems(Menu);
    EXPECT_EQ(WidgetSet().GetMenuItemText(Bar, 0), u"&Файл") << "a bar item shows no shortcut";
    EXPECT_EQ(WidgetSet().GetMenuItemText(Bar, 1), u"&Ἀθῆναι");
    // The hot key the class library gave a caption without one stays.
    Help->SetCaption(u"Action");
    EXPECT_EQ(WidgetSet().GetMenuItemText(Bar, 1), u"&Action");
    NoOwnerDrawTopLevelItems(Menu);
    EXPECT_EQ(WidgetSet().GetMenuItemText(Bar, 1), u"&Action");
    // A null menu is accepted; the call just has to return.
    NoOwnerDrawTopLevelItems(nullptr);
}

TEST(OrvMenuItems, WideNewItemMakesAnOwnerlessItemWithEveryGivenValue)
{
    // Declared before the item, so the counter outlives the handler that captures it by reference.
    int Clicks = 0;
    std::unique_ptr<TOrvMenuItem> Item(WideNewItem(u"Dateien && Ordner \u0416", ShortCut(u'N', ssCtrl), true, false,
                                                   [&](TObject*) { ++Clicks; }, u"FilesItem"));
    EXPECT_EQ(Item->Owner(), nullptr);
    EXPECT_EQ(Item->Caption(), u"Dateien && Ordner \u0416");
    EXPECT_EQ(Item->ShortCut(), ShortCut(u'N', ssCtrl));
    EXPECT_TRUE(Item->Checked());
    EXPECT_FALSE(Item->Enabled());
    EXPECT_EQ(Item->Name(), u"FilesItem");
    Item->OnClick(Item.get());
    EXPECT_EQ(Clicks, 1);
}
