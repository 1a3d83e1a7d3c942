// Wide menus: hot keys and shortcut texts of wide captions, the layer's menu
// item, main and popup menus, and the popup list that puts the long part of
// a highlighted popup item's hint into the application's hint.
#pragma once

#include "Menus.h"

// The 1-based position of the hot-key character (after the last single "&";
// "&&" is an ampersand); 0 when none. The character as a string.
int WideGetHotkeyPos(const WideString& Caption);
WideString WideGetHotkey(const WideString& Caption);
// The caption without hot-key marks: single "&" removed, "&&" made "&"; on a
// Far-East system a trailing "(&X)" mark after the first character goes too.
WideString WideStripHotkey(const WideString& Caption);
// Captions equal apart from hot-key marks: without regard to case, and exactly.
bool WideSameCaption(const WideString& A, const WideString& B);
bool WideSameCaptionStr(const WideString& A, const WideString& B);
WideString WideGetMenuItemHint(TMenuItem* Item);

// Shortcut texts: "Shift+", "Ctrl+", "Alt+" in that order and the key's name
// on the user's keyboard; empty for a key without one.
WideString WideShortCutToText(TShortCut ShortCut);
// 0 when the text names no key; "^" stands for "Ctrl+".
TShortCut WideTextToShortCut(const WideString& Text);
WideString WideGetSpecialName(TShortCut ShortCut);
WideString WideGetKeyboardChar(Word Key);
// The shortcut of a key message (WM_KEYDOWN) with the modifiers held.
TShortCut MessageToShortCut(const TMessage& Message);

// Moves Dest's hot-key marks to where Source has them when the two are the
// same caption apart from the marks. Raises EOrvInternalError "Internal
// Error: SyncHotKeyPosition Failed ("%s" <> "%s")." when that fails.
void SyncHotKeyPosition(const WideString& Source, WideString& Dest);

// Whether the user's locale is Chinese, Japanese or Korean, where captions
// carry hot keys as "(&X)".
bool SysLocaleFarEast();

class TOrvMenuItem : public TMenuItem {
public:
    using TMenuItem::TMenuItem;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    bool IsCaptionStored() const;
    bool IsHintStored() const;

protected:
    void DefineProperties(TFiler* Filer) override;
};

class TOrvMainMenu : public TMainMenu {
public:
    using TMainMenu::TMainMenu;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

// Its messages go to the layer's popup list.
class TOrvPopupMenu : public TPopupMenu {
public:
    explicit TOrvPopupMenu(TComponent* AOwner);
    ~TOrvPopupMenu() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

// Makes every item of the menu bar a plain text item carrying its caption
// (the wide one of a layer item). Menu items here are never owner-drawn, so
// there is no drawing to switch off: what remains is that each bar item's
// native text is its caption, without shortcut, whatever was written there.
void NoOwnerDrawTopLevelItems(TMainMenu* MainMenu);

// An ownerless menu item with the wide Caption, its shortcut, states, click
// handler and component name.
TOrvMenuItem* WideNewItem(const WideString& Caption, TShortCut ShortCut, bool Checked, bool Enabled,
                          const TNotifyEvent& OnClick, const WideString& Name);

class TOrvPopupList : public TPopupList {
public:
    void WndProc(TMessage& Message) override;
};

TOrvPopupList* OrvPopupList();

void RegisterOrvMenuClasses();
