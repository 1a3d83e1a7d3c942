// Menus: menu items in a tree, the main menu of a form and popup menus, with
// shortcuts, checked and radio items, sub-menus and items added at run time;
// the native menus are the widget set's and are rebuilt from the items after
// every change.
//
// A menu item has a command number unique in the process; WM_COMMAND with
// that number, sent by the native menu to the form (main menus) or to the
// popup list (popup menus), clicks the item. A main menu merges the menu of
// an MDI child: the child's items replace the frame's items of the same
// group index, and the bar shows all of them ordered by group index.
#pragma once

#include "ActnList.h"
#include "ImgList.h"
#include "WidgetSet.h"

#include <vector>

class TMenu;
class TMenuItem;

class EMenuError : public Exception {
public:
    using Exception::Exception;
};

// ---- shortcuts ------------------------------------------------------------------
// A shortcut is the virtual-key code in the low byte with the modifiers.
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut scNone = 0;

TShortCut ShortCut(Word Key, TShiftState Shift);
void ShortCutToKey(TShortCut ShortCut, Word& Key, TShiftState& Shift);
// "Shift+", "Ctrl+", "Alt+" in that order, then the key's name; empty for a
// key without a name.
// "Shift+", "Ctrl+" and "Alt+" in that order, for the modifiers a shortcut holds.
WideString ShortCutModifierText(TShortCut ShortCut);
// Removes leading "Shift+", "Ctrl+", "^" and "Alt+" (in any order, repeated)
// from Text and gives the modifier bits they stand for.
TShortCut TakeShortCutModifiers(WideStringView& Text);
WideString ShortCutToText(TShortCut ShortCut);
// The reverse; 0 when the text names no key. Modifier prefixes are case
// sensitive, key names are not.
TShortCut TextToShortCut(const WideString& Text);
// The name of a key as shortcut texts show it ("Enter", "F5", "A", ";").
WideString KeyName(Word Key);
const TTypeInfo& TypeInfoShortCut();

// The caption of a separator item.
inline constexpr WideStringView cLineCaption = u"-";

class TMenuActionLink : public TActionLink {
public:
    explicit TMenuActionLink(TMenuItem* Client) : FClient(Client) {}
    static const TActionLinkClass& LinkClass();
    TMenuItem* Client() const { return FClient; }

    bool IsCaptionLinked() const override;
    bool IsCheckedLinked() const override;
    bool IsEnabledLinked() const override;
    bool IsHintLinked() const override;
    bool IsShortCutLinked() const override;
    bool IsVisibleLinked() const override;
    void SetCaption(const WideString& Value) override;
    void SetChecked(bool Value) override;
    void SetEnabled(bool Value) override;
    void SetHint(const WideString& Value) override;
    void SetShortCut(TShortCut Value) override;
    void SetVisible(bool Value) override;

private:
    TMenuItem* FClient;
};

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // ---- tree ----
    int Count() const { return static_cast<int>(FItems.size()); }
    TMenuItem* Items(int Index) const { return FItems.at(static_cast<std::size_t>(Index)); }
    TMenuItem* Parent() const { return FParent; }
    void Add(TMenuItem* Item);
    void Insert(int Index, TMenuItem* Item);
    void Delete(int Index);
    void Remove(TMenuItem* Item);
    // Frees every sub-item.
    void Clear();
    int IndexOf(const TMenuItem* Item) const;
    int MenuIndex() const { return FParent == nullptr ? -1 : FParent->IndexOf(this); }
    // The sub-item of that caption, hot-key marks ignored, case-insensitive.
    TMenuItem* Find(const WideString& ACaption) const;
    // The menu this item belongs to (through its root).
    TMenu* GetParentMenu() const;

    // ---- properties ----
    virtual WideString Caption() const { return FCaption; }
    virtual void SetCaption(const WideString& Value);
    virtual WideString Hint() const { return FHint; }
    virtual void SetHint(const WideString& Value) { FHint = Value; }
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    bool RadioItem() const { return FRadioItem; }
    void SetRadioItem(bool Value);
    Byte GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(Byte Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool Default() const { return FDefault; }
    void SetDefault(bool Value);
    // The picture shown beside the caption: this image of the menu's Images;
    // -1 for none.
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool Value) { FAutoCheck = Value; }
    bool IsLine() const { return FCaption == cLineCaption; }
    Cardinal Command() const { return FCommand; }
    // The native sub-menu of an item with sub-items while its menu is built.
    HMENU Handle() const { return FHandle; }
    TBasicAction* Action() const;
    void SetAction(TBasicAction* Value);
    TMenuActionLink* ActionLink() const { return FActionLink; }

    virtual void Click();

    // ---- streaming ----
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    void SetChildOrder(TComponent* Child, int Order) override;
    void ReadState(TReader* Reader) override;

    TNotifyEvent OnClick;

    // The action's properties reach the item through these.
    virtual void ActionChange(TObject* Sender, bool CheckDefaults);
    virtual const TActionLinkClass& GetActionLinkClass() const;

protected:
    friend class TMenu;
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // The item changed; Rebuild when the tree's shape changed.
    virtual void MenuChanged(bool Rebuild);

    WideString FCaption;
    WideString FHint;

private:
    void TurnSiblingsOff();
    TMenuItem* FParent = nullptr;
    TMenu* FMenu = nullptr; // set on a menu's root item
    std::vector<TMenuItem*> FItems;
    TShortCut FShortCut = 0;
    bool FChecked = false;
    bool FRadioItem = false;
    Byte FGroupIndex = 0;
    bool FEnabled = true;
    bool FVisible = true;
    bool FDefault = false;
    bool FAutoCheck = false;
    int FImageIndex = -1;
    Cardinal FCommand;
    HMENU FHandle = nullptr;
    TMenuActionLink* FActionLink = nullptr;
};

enum TFindItemKind { fkCommand, fkHandle, fkShortCut };

class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* AOwner);
    ~TMenu() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TMenuItem* Items() const { return FItems; }
    // Where the items' pictures come from.
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    // The native menu, built on first use.
    HMENU Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    TMenuItem* FindItem(std::uintptr_t Value, TFindItemKind Kind) const;
    // Clicks the item with that command; false when the menu has none.
    virtual bool DispatchCommand(Cardinal Command);
    // Executes the enabled item with that shortcut; false when none has it.
    bool IsShortCut(TShortCut ShortCut);
    // Where the native menu's messages go (WM_COMMAND, WM_MENUSELECT).
    void SetMessageTarget(TWindowProcedure Target);
    // Every item shown at the top of the native menu, in order.
    virtual std::vector<TMenuItem*> TopItems() const;

    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    void SetChildOrder(TComponent* Child, int Order) override;

    TNotifyEvent OnChange;

protected:
    friend class TMenuItem;
    virtual bool IsMenuBar() const { return false; }
    // After any change of the items; rebuilds the native menu and sends
    // CM_MENUCHANGED to the message target.
    virtual void DoChange(TMenuItem* Source, bool Rebuild);
    void RebuildHandle();
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void BuildItems(HMENU Native, const std::vector<TMenuItem*>& Items);
    void FreeSubMenus(TMenuItem* Item);

    TMenuItem* FItems;
    TCustomImageList* FImages = nullptr;
    HMENU FHandle = nullptr;
    TWindowProcedure FTarget;
};

class TMainMenu : public TMenu {
public:
    using TMenu::TMenu;
    ~TMainMenu() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Shows Menu's items in this menu's bar (nullptr: stops showing them).
    void Merge(TMainMenu* Menu);
    void Unmerge(TMainMenu* Menu);
    TMainMenu* Merged() const { return FMerged; }
    std::vector<TMenuItem*> TopItems() const override;
    bool DispatchCommand(Cardinal Command) override;

protected:
    bool IsMenuBar() const override { return true; }
    void DoChange(TMenuItem* Source, bool Rebuild) override;

private:
    TMainMenu* FMerged = nullptr;
    TMainMenu* FMergedInto = nullptr;
};

enum TPopupAlignment { paLeft, paRight, paCenter };

class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* AOwner);
    ~TPopupMenu() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    virtual void Popup(int X, int Y);
    TComponent* PopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent* Value) { FPopupComponent = Value; }
    bool AutoPopup() const { return FAutoPopup; }
    void SetAutoPopup(bool Value) { FAutoPopup = Value; }
    TPopupAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TPopupAlignment Value) { FAlignment = Value; }

    TNotifyEvent OnPopup;

private:
    TComponent* FPopupComponent = nullptr;
    bool FAutoPopup = true;
    TPopupAlignment FAlignment = paLeft;
};

// The popup menus of the program and the handler of their native messages:
// WM_COMMAND clicks the item of that command in whichever popup menu has it.
class TPopupList : public TObject {
public:
    virtual ~TPopupList();
    void Add(TPopupMenu* Menu);
    void Remove(TPopupMenu* Menu);
    int Count() const { return static_cast<int>(FMenus.size()); }
    TPopupMenu* Items(int Index) const { return FMenus.at(static_cast<std::size_t>(Index)); }
    virtual void WndProc(TMessage& Message);

private:
    std::vector<TPopupMenu*> FMenus;
};

// The current popup list: popup menus send their messages to whichever list
// this is when they do (the Unicode layer puts its own in place around a popup).
extern TPopupList* PopupList;

void RegisterMenuClasses();
