/*
 * Keeps trees of menu items and builds native menus from them through the widget set. Setters on
 * an item end in MenuChanged, which climbs to the root item, finds the owning menu and calls its
 * DoChange; that rebuilds the native menu if one exists, tells the message target and fires
 * OnChange. In the other direction a native command number comes in through DispatchCommand, is
 * looked up in the tree and ends in Click. Command numbers and the popup list are shared by the
 * whole process. While a component is loading, changes are held back, and one rebuild in
 * TMenu::Loaded makes up for them.
 */
#include "Menus.h"

#include "ClassRegistry.h"
#include "UnicodeText.h"
#include "Reader.h"

#include <algorithm>
#include <set>
#include <cwctype>

namespace {
// Command numbers travel in 16 bits: each item takes the lowest free one.
std::set<Cardinal> GUsedCommands;

// Relies on the set being sorted: the first number that differs from the running count marks a
// gap. With 1, 2 and 4 in use, Command goes to 3, meets 4 and stops, so 3 is given out. The limit
// is tested before the insert, so a failed call leaves the set unchanged. The destructor of
// TMenuItem gives the number back.
Cardinal AllocateCommand()
{
    Cardinal Command = 1;
    for (Cardinal Used : GUsedCommands) {
        if (Used != Command)
            break;
        ++Command;
    }
    if (Command > 0xFFFF)
        throw EMenuError(u"Too many menu items");
    GUsedCommands.insert(Command);
    return Command;
}

TPopupList GPopupList;

// Turns "&Save && Exit" into "Save & Exit": a doubled mark stands for one literal ampersand, a
// single one is dropped, also at the very end of the text.
WideString StripHotkeyMarks(const WideString& S)
{
    WideString R;
    for (std::size_t I = 0; I < S.size(); ++I) {
        if (S[I] == u'&') {
            if (I + 1 < S.size() && S[I + 1] == u'&')
                R += u'&', ++I;
            continue;
        }
        R += S[I];
    }
    return R;
}

// Compares one character at a time, so texts of different length are never equal; the size test
// also keeps std::equal from reading past the end of B.
bool SameTextW(const WideString& A, const WideString& B)
{
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](WideChar X, WideChar Y) {
               return std::towupper(X) == std::towupper(Y);
           });
}

struct TKeyNameEntry {
    Word Key;
    WideStringView Name;
};

// The names shortcut texts give the keys that have no character.
constexpr TKeyNameEntry KeyNames[] = {
    {VK_BACK, u"BkSp"},  {VK_TAB, u"Tab"},   {VK_RETURN, u"Enter"}, {VK_ESCAPE, u"Esc"},   {VK_SPACE, u"Space"},
    {VK_PRIOR, u"PgUp"}, {VK_NEXT, u"PgDn"}, {VK_END, u"End"},      {VK_HOME, u"Home"},    {VK_LEFT, u"Left"},
    {VK_UP, u"Up"},      {VK_RIGHT, u"Right"}, {VK_DOWN, u"Down"},  {VK_INSERT, u"Ins"},   {VK_DELETE, u"Del"},
    {0xBA, u";"},        {0xBB, u"="},       {0xBC, u","},          {0xBD, u"-"},          {0xBE, u"."},
    {0xBF, u"/"},        {0xC0, u"`"},       {0xDB, u"["},          {0xDC, u"\\"},         {0xDD, u"]"},
    {0xDE, u"'"},
};
} // namespace

// Initialised with a constant address, so the pointer is already set before dynamic initialisers
// run.
TPopupList* PopupList = &GPopupList;

// ---- shortcuts ------------------------------------------------------------------

TShortCut ShortCut(Word Key, TShiftState Shift)
{
    // Only the low byte holds the key; a larger code would run into the modifier bits, so it gives
    // 0, no shortcut. ShortCut with key 0x53 and ssCtrl gives 0x53 | 0x4000 = 0x4053.
    if ((Key & 0xFF00) != 0)
        return 0;
    TShortCut R = Key;
    if (Shift & ssShift)
        R |= scShift;
    if (Shift & ssCtrl)
        R |= scCtrl;
    if (Shift & ssAlt)
        R |= scAlt;
    return R;
}

// Splits what ShortCut joined: 0x6053 gives key 0x53 with ssShift and ssCtrl. Both outputs are
// overwritten, whatever they held before.
void ShortCutToKey(TShortCut ShortCut, Word& Key, TShiftState& Shift)
{
    Key = ShortCut & 0xFF;
    Shift = 0;
    if (ShortCut & scShift)
        Shift |= ssShift;
    if (ShortCut & scCtrl)
        Shift |= ssCtrl;
    if (ShortCut & scAlt)
        Shift |= ssAlt;
}

WideString KeyName(Word Key)
{
    // Digits and capital letters have virtual-key codes equal to their characters, so the code
    // itself is the name.
    if ((Key >= u'0' && Key <= u'9') || (Key >= u'A' && Key <= u'Z'))
        return WideString(1, static_cast<WideChar>(Key));
    if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD0 + 9)
        return u"Num " + WideString(1, static_cast<WideChar>(u'0' + Key - VK_NUMPAD0));
    // The function keys are numbered without gaps: VK_F5 is 0x74 and VK_F1 is 0x70, so 0x74 - 0x70
    // + 1 gives "F5".
    if (Key >= VK_F1 && Key <= VK_F24)
        return u"F" + AsciiToWide(std::to_string(Key - VK_F1 + 1));
    for (const auto& E : KeyNames)
        if (E.Key == Key)
            return WideString(E.Name);
    // The empty name means "no such key" to both ShortCutToText and TextToShortCut.
    return {};
}

WideString ShortCutModifierText(TShortCut ShortCut)
{
    WideString Text;
    if (ShortCut & scShift)
        Text += u"Shift+";
    if (ShortCut & scCtrl)
        Text += u"Ctrl+";
    if (ShortCut & scAlt)
        Text += u"Alt+";
    return Text;
}

// Only the view is shortened; the string behind it stays as it is.
TShortCut TakeShortCutModifiers(WideStringView& Text)
{
    TShortCut Modifiers = 0;
    // Passes repeat until one strips nothing, which lets the prefixes come in any order.
    // "Ctrl+Shift+F5" loses "Ctrl+" in the first pass and "Shift+" in the second; the third finds
    // nothing, leaving "F5" and the bits 0x6000.
    for (bool Stripped = true; Stripped;) {
        Stripped = false;
        for (auto [Prefix, Bit] : {std::pair<WideStringView, TShortCut>{u"Shift+", scShift}, {u"^", scCtrl},
                                   {u"Ctrl+", scCtrl}, {u"Alt+", scAlt}})
            if (Text.starts_with(Prefix)) {
                Modifiers |= Bit;
                Text.remove_prefix(Prefix.size());
                Stripped = true;
            }
    }
    return Modifiers;
}

WideString ShortCutToText(TShortCut ShortCut)
{
    const WideString Name = KeyName(ShortCut & 0xFF);
    // Modifiers without a nameable key give an empty text, not a dangling "Ctrl+".
    if (Name.empty())
        return {};
    return ShortCutModifierText(ShortCut) + Name;
}

// Searches by producing the name of each key code, so it accepts exactly the names KeyName gives
// and needs no second table. "^s" leaves "s", which matches the name of 0x53, and the result is
// 0x4053.
TShortCut TextToShortCut(const WideString& Text)
{
    WideStringView Rest = Text;
    const TShortCut Modifiers = TakeShortCutModifiers(Rest);
    // Must come before the search: keys without a name have an empty KeyName, and an empty rest
    // would match the first of them.
    if (Rest.empty())
        return 0;
    // Starts at 8, VK_BACK, the lowest code that has a name.
    for (Word Key = 8; Key <= 255; ++Key)
        if (SameTextW(KeyName(Key), WideString(Rest)))
            return static_cast<TShortCut>(Key | Modifiers);
    return 0;
}

const TTypeInfo& TypeInfoShortCut()
{
    static const TTypeInfo Info = IntegerTypeInfo(u"TShortCut", {});
    return Info;
}

// ---- TMenuActionLink --------------------------------------------------------------

const TActionLinkClass& TMenuActionLink::LinkClass()
{
    // The client is cast without a check, so this class may only be asked to create links for menu
    // items.
    static const TActionLinkClass Class{u"TMenuActionLink", nullptr, [](TObject* Client) -> TBasicActionLink* {
                                            return new TMenuActionLink(static_cast<TMenuItem*>(Client));
                                        }};
    return Class;
}

// A property counts as linked while the item still shows the action's value; once the item is
// given its own, changes of the action pass it by. For captions, case and hot-key marks do not
// matter, so "&Open" stays linked to "Open".
bool TMenuActionLink::IsCaptionLinked() const
{
    auto* A = CustomAction();
    return TActionLink::IsCaptionLinked() && A != nullptr &&
           SameTextW(StripHotkeyMarks(FClient->Caption()), StripHotkeyMarks(A->Caption()));
}

bool TMenuActionLink::IsCheckedLinked() const
{
    auto* A = CustomAction();
    return TActionLink::IsCheckedLinked() && A != nullptr && FClient->Checked() == A->Checked();
}

bool TMenuActionLink::IsEnabledLinked() const
{
    auto* A = CustomAction();
    return TActionLink::IsEnabledLinked() && A != nullptr && FClient->Enabled() == A->Enabled();
}

bool TMenuActionLink::IsHintLinked() const
{
    auto* A = CustomAction();
    return TActionLink::IsHintLinked() && A != nullptr && FClient->Hint() == A->Hint();
}

bool TMenuActionLink::IsShortCutLinked() const
{
    auto* A = CustomAction();
    return TActionLink::IsShortCutLinked() && A != nullptr && FClient->ShortCut() == A->ShortCut();
}

bool TMenuActionLink::IsVisibleLinked() const
{
    auto* A = CustomAction();
    return TActionLink::IsVisibleLinked() && A != nullptr && FClient->Visible() == A->Visible();
}

// This and the setters below test the link against the action's current value. They therefore have
// to be called before the action takes the new value; afterwards the comparison would fail and the
// item would keep the old one.
void TMenuActionLink::SetCaption(const WideString& Value)
{
    if (IsCaptionLinked())
        FClient->SetCaption(Value);
}

void TMenuActionLink::SetChecked(bool Value)
{
    if (IsCheckedLinked())
        FClient->SetChecked(Value);
}

void TMenuActionLink::SetEnabled(bool Value)
{
    if (IsEnabledLinked())
        FClient->SetEnabled(Value);
}

void TMenuActionLink::SetHint(const WideString& Value)
{
    if (IsHintLinked())
        FClient->SetHint(Value);
}

void TMenuActionLink::SetShortCut(TShortCut Value)
{
    if (IsShortCutLinked())
        FClient->SetShortCut(Value);
}

void TMenuActionLink::SetVisible(bool Value)
{
    if (IsVisibleLinked())
        FClient->SetVisible(Value);
}

// ---- TMenuItem -----------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FCommand(AllocateCommand()) {}

// An item owns its sub-items and its action link, and frees both here.
TMenuItem::~TMenuItem()
{
    // Marks the item as being destroyed, so its own MenuChanged does nothing from here on.
    Destroying();
    // Leaving the parent also destroys the native sub-menus below this item, and the parent's menu
    // is rebuilt without it.
    if (FParent != nullptr)
        FParent->Remove(this);
    // Each child is taken off the list and loses its parent before it is deleted. Its destructor
    // then skips Remove, which would otherwise search and change this list while it is being
    // emptied.
    while (!FItems.empty()) {
        TMenuItem* Item = FItems.back();
        FItems.pop_back();
        Item->FParent = nullptr;
        delete Item;
    }
    delete FActionLink;
    // Only now may another item get the same command number.
    GUsedCommands.erase(FCommand);
}

const TClassInfo& TMenuItem::StaticClassInfo()
{
    // The defaults given here equal the initial values of the fields in the class. Change both
    // together, as a declared default stands for the value a fresh item already has.
    static const TClassInfo Info = TClassInfoBuilder<TMenuItem>(u"TMenuItem", &TComponent::StaticClassInfo())
        .Property(u"Action", ClassTypeInfo<TBasicAction>(), &TMenuItem::Action, &TMenuItem::SetAction)
        .Property(u"AutoCheck", TypeInfoBoolean(), &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck).Default(false)
        .Property(u"Caption", TypeInfoWideString(), &TMenuItem::Caption, &TMenuItem::SetCaption)
        .Property(u"Checked", TypeInfoBoolean(), &TMenuItem::Checked, &TMenuItem::SetChecked).Default(false)
        .Property(u"Default", TypeInfoBoolean(), &TMenuItem::Default, &TMenuItem::SetDefault).Default(false)
        .Property(u"Enabled", TypeInfoBoolean(), &TMenuItem::Enabled, &TMenuItem::SetEnabled).Default(true)
        .Property(u"GroupIndex", TypeInfoInteger(), &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex).Default(0)
        .Property(u"ImageIndex", TypeInfoInteger(), &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex).Default(-1)
        .Property(u"Hint", TypeInfoWideString(), &TMenuItem::Hint, &TMenuItem::SetHint)
        .Property(u"RadioItem", TypeInfoBoolean(), &TMenuItem::RadioItem, &TMenuItem::SetRadioItem).Default(false)
        .Property(u"ShortCut", TypeInfoShortCut(), &TMenuItem::ShortCut, &TMenuItem::SetShortCut).Default(0)
        .Property(u"Visible", TypeInfoBoolean(), &TMenuItem::Visible, &TMenuItem::SetVisible).Default(true)
        .Event(u"OnClick", &TMenuItem::OnClick)
        .Build();
    return Info;
}

void TMenuItem::Add(TMenuItem* Item)
{
    Insert(Count(), Item);
}

// After this the parent owns Item and deletes it in its destructor. An Index equal to Count()
// appends. Both checks come before any change, so a throw leaves the two items as they were.
void TMenuItem::Insert(int Index, TMenuItem* Item)
{
    if (Item->FParent != nullptr)
        throw EMenuError(u"Menu inserted twice");
    if (Index < 0 || Index > Count())
        throw EMenuError(u"Menu index out of range");
    FItems.insert(FItems.begin() + Index, Item);
    Item->FParent = this;
    MenuChanged(true);
}

// Detaches the item but does not free it; the caller has it back and may insert it elsewhere.
void TMenuItem::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        throw EMenuError(u"Menu index out of range");
    TMenuItem* Item = FItems[static_cast<std::size_t>(Index)];
    // Once detached, the item can no longer reach a menu that would release its native sub-menus,
    // so they are destroyed first.
    if (TMenu* Menu = GetParentMenu())
        Menu->FreeSubMenus(Item);
    FItems.erase(FItems.begin() + Index);
    Item->FParent = nullptr;
    MenuChanged(true);
}

void TMenuItem::Remove(TMenuItem* Item)
{
    const int I = IndexOf(Item);
    if (I < 0)
        throw EMenuError(u"Sub-menu is not in menu");
    Delete(I);
}

void TMenuItem::Clear()
{
    // Goes through each item's destructor and its call of Remove, so the menu is rebuilt after
    // every item unless this one is loading or being destroyed.
    while (!FItems.empty())
        delete FItems.back(); // each removes itself
}

int TMenuItem::IndexOf(const TMenuItem* Item) const
{
    auto It = std::find(FItems.begin(), FItems.end(), Item);
    return It == FItems.end() ? -1 : static_cast<int>(It - FItems.begin());
}

// Looks at direct sub-items only, not deeper, and gives the first match.
TMenuItem* TMenuItem::Find(const WideString& ACaption) const
{
    const WideString Sought = StripHotkeyMarks(ACaption);
    for (TMenuItem* Item : FItems)
        if (SameTextW(StripHotkeyMarks(Item->Caption()), Sought))
            return Item;
    return nullptr;
}

// Only a root item has FMenu set, so the result is null for a tree that is in no menu. An item
// shown in another menu by a merge still gives its own menu; BuildItems and RebuildHandle depend
// on that.
TMenu* TMenuItem::GetParentMenu() const
{
    const TMenuItem* Item = this;
    while (Item->FParent != nullptr)
        Item = Item->FParent;
    return Item->FMenu;
}

void TMenuItem::MenuChanged(bool Rebuild)
{
    // Reading an item sets many properties in a row; rebuilding the native menu for each would be
    // wasted work.
    if ((ComponentState() & (csLoading | csDestroying)) != 0)
        return;
    if (TMenu* Menu = GetParentMenu())
        Menu->DoChange(this, Rebuild);
}

void TMenuItem::SetCaption(const WideString& Value)
{
    if (Value == FCaption)
        return;
    FCaption = Value;
    MenuChanged(true);
}

void TMenuItem::SetShortCut(TShortCut Value)
{
    if (Value == FShortCut)
        return;
    FShortCut = Value;
    MenuChanged(true);
}

// Clears the other checked radio items with the same parent and group index; it does not report
// the change, so the caller has to call MenuChanged afterwards.
void TMenuItem::TurnSiblingsOff()
{
    if (FParent == nullptr)
        return;
    for (TMenuItem* Sibling : FParent->FItems)
        if (Sibling != this && Sibling->FRadioItem && Sibling->FGroupIndex == FGroupIndex && Sibling->FChecked) {
            // Set directly rather than through SetChecked, which would rebuild the menu for each
            // sibling. It is also set before the action is told: the action's call back through
            // the link then finds the item either unlinked or already unchecked.
            Sibling->FChecked = false;
            if (Sibling->FActionLink != nullptr && Sibling->FActionLink->CustomAction() != nullptr)
                Sibling->FActionLink->CustomAction()->SetChecked(false);
        }
}

void TMenuItem::SetChecked(bool Value)
{
    if (Value == FChecked)
        return;
    FChecked = Value;
    // Only checking clears the group. Unchecking a radio item leaves its siblings alone, so a
    // group may have none checked.
    if (Value && FRadioItem)
        TurnSiblingsOff();
    MenuChanged(true);
}

void TMenuItem::SetRadioItem(bool Value)
{
    if (Value == FRadioItem)
        return;
    FRadioItem = Value;
    // An item that was checked before it became a radio item takes over its group at this point.
    if (FChecked && FRadioItem)
        TurnSiblingsOff();
    MenuChanged(true);
}

void TMenuItem::SetGroupIndex(Byte Value)
{
    if (Value == FGroupIndex)
        return;
    FGroupIndex = Value;
    // For a top item the index also decides its place and whether a merged menu replaces it, see
    // TMainMenu::TopItems.
    MenuChanged(true);
}

void TMenuItem::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    MenuChanged(true);
}

void TMenuItem::SetVisible(bool Value)
{
    if (Value == FVisible)
        return;
    FVisible = Value;
    MenuChanged(true);
}

void TMenuItem::SetImageIndex(int Value)
{
    if (Value == FImageIndex)
        return;
    FImageIndex = Value;
    // False says that the tree kept its shape, but TMenu::DoChange rebuilds in either case.
    MenuChanged(false);
}

void TMenuItem::SetDefault(bool Value)
{
    if (Value == FDefault)
        return;
    FDefault = Value;
    MenuChanged(true);
}

TBasicAction* TMenuItem::Action() const
{
    return FActionLink == nullptr ? nullptr : FActionLink->Action();
}

const TActionLinkClass& TMenuItem::GetActionLinkClass() const
{
    return TMenuActionLink::LinkClass();
}

void TMenuItem::SetAction(TBasicAction* Value)
{
    // Dropping the action only removes the link; the caption, state and shortcut taken from it
    // stay on the item.
    if (Value == nullptr) {
        delete FActionLink;
        FActionLink = nullptr;
        return;
    }
    // One link serves the item for as long as it has an action and is reused when the action
    // changes. The cast requires an overridden GetActionLinkClass to create a TMenuActionLink or a
    // class derived from it.
    if (FActionLink == nullptr)
        FActionLink = static_cast<TMenuActionLink*>(GetActionLinkClass().Create(this));
    FActionLink->SetAction(Value);
    ActionChange(Value, (ComponentState() & csLoading) != 0);
    // Asks to be told when the action is freed; Notification then removes the link, which would
    // otherwise keep a dangling pointer.
    Value->FreeNotification(this);
}

// With CheckDefaults, a property is taken from the action only while the item still has its
// default, so values read from a stream win. An item read with the caption "Open file" keeps it,
// but takes the action's shortcut if its own is still 0. Without CheckDefaults the action
// overwrites all seven.
void TMenuItem::ActionChange(TObject* Sender, bool CheckDefaults)
{
    auto* A = dynamic_cast<TCustomAction*>(Sender);
    if (A == nullptr)
        return;
    if (!CheckDefaults || FCaption.empty())
        SetCaption(A->Caption());
    if (!CheckDefaults || !FChecked)
        SetChecked(A->Checked());
    if (!CheckDefaults || FEnabled)
        SetEnabled(A->Enabled());
    if (!CheckDefaults || FHint.empty())
        SetHint(A->Hint());
    if (!CheckDefaults || FShortCut == 0)
        SetShortCut(A->ShortCut());
    if (!CheckDefaults || FVisible)
        SetVisible(A->Visible());
    if (!CheckDefaults || !FAutoCheck)
        SetAutoCheck(A->AutoCheck());
}

void TMenuItem::Click()
{
    if (!FEnabled)
        return;
    // The item toggles itself only when no action with AutoCheck is linked; the flip is left to
    // such an action.
    if (FAutoCheck && (FActionLink == nullptr || FActionLink->CustomAction() == nullptr ||
                       !FActionLink->CustomAction()->AutoCheck()))
        SetChecked(!FChecked);
    // A handler on the item takes precedence: with OnClick set, the action is not executed from
    // here.
    if (OnClick)
        OnClick(this);
    else if (FActionLink != nullptr)
        FActionLink->Execute(this);
}

TComponent* TMenuItem::GetParentComponent() const
{
    // The root item is internal to its menu, so items at the top level name the menu as their
    // parent. SetParentComponent maps the menu back to its root.
    if (FParent != nullptr && FParent->FMenu != nullptr)
        return FParent->FMenu;
    return FParent;
}

void TMenuItem::SetParentComponent(TComponent* Value)
{
    // Has to come first, because Insert refuses an item that still has a parent. With a null Value
    // the item is only detached.
    if (FParent != nullptr)
        FParent->Remove(this);
    if (auto* Menu = dynamic_cast<TMenu*>(Value))
        Menu->Items()->Add(this);
    else if (auto* Item = dynamic_cast<TMenuItem*>(Value))
        Item->Add(this);
}

// Sub-items that belong to another owner than Root are left out.
void TMenuItem::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
    for (TMenuItem* Item : FItems)
        if (Item->Owner() == Root)
            Proc(Item);
}

void TMenuItem::SetChildOrder(TComponent* Child, int Order)
{
    auto It = std::find(FItems.begin(), FItems.end(), Child);
    if (It == FItems.end())
        return;
    TMenuItem* Item = *It;
    FItems.erase(It);
    // The limit is taken after the erase: with three items and Order 5, two remain, so the item
    // goes to position 2, the end.
    FItems.insert(FItems.begin() + std::clamp(Order, 0, static_cast<int>(FItems.size())), Item);
}

void TMenuItem::ReadState(TReader* Reader)
{
    // Joins the tree before the item's own state is read.
    if (TComponent* Parent = Reader->Parent(); Parent != nullptr && Parent != this)
        SetParentComponent(Parent);
    TComponent::ReadState(Reader);
}

void TMenuItem::Loaded()
{
    TComponent::Loaded();
    // The action may have received its values only after SetAction ran, so they are fetched again.
    // CheckDefaults is true to keep what the item itself was given.
    if (FActionLink != nullptr && FActionLink->Action() != nullptr)
        ActionChange(FActionLink->Action(), true);
}

void TMenuItem::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && FActionLink != nullptr && AComponent == FActionLink->Action())
        SetAction(nullptr);
}

// ---- TMenu ---------------------------------------------------------------------------

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), FItems(new TMenuItem(nullptr))
{
    // Connects the hidden root item to this menu; every GetParentMenu call in the tree ends at
    // this pointer. The root has no owner and is deleted by the menu.
    FItems->FMenu = this;
}

// The native menus have to go while the items still exist, since the items hold the sub-menu
// handles. Destroying comes first so that DoChange does nothing from here on.
TMenu::~TMenu()
{
    Destroying();
    if (FHandle != nullptr)
        WidgetSet().DestroyMenu(FHandle);
    FHandle = nullptr;
    FreeSubMenus(FItems);
    delete FItems;
}

const TClassInfo& TMenu::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TMenu>(u"TMenu", &TComponent::StaticClassInfo())
        .Property(u"Images", ClassTypeInfo<TCustomImageList>(), &TMenu::Images, &TMenu::SetImages)
        .Event(u"OnChange", &TMenu::OnChange)
        .Build();
    return Info;
}

HMENU TMenu::Handle()
{
    if (FHandle == nullptr) {
        // FHandle must be set before RebuildHandle, which returns at once without it, and before
        // BuildItems, which compares against it to recognise the menu bar.
        FHandle = WidgetSet().CreateMenu(IsMenuBar());
        if (FTarget)
            WidgetSet().SetMenuTarget(FHandle, FTarget);
        RebuildHandle();
    }
    return FHandle;
}

void TMenu::SetImages(TCustomImageList* Value)
{
    if (Value == FImages)
        return;
    FImages = Value;
    if (Value != nullptr)
        Value->FreeNotification(this);
    DoChange(nullptr, false);
}

void TMenu::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    // The list is being freed, so the pointer is cleared before the rebuild, which would otherwise
    // fetch pictures from it.
    if (Operation == opRemove && AComponent == FImages) {
        FImages = nullptr;
        DoChange(nullptr, false);
    }
}

void TMenu::SetMessageTarget(TWindowProcedure Target)
{
    FTarget = std::move(Target);
    // Before the native menu exists the target is only stored; Handle passes it on when it creates
    // the menu.
    if (FHandle != nullptr)
        RebuildHandle();
}

std::vector<TMenuItem*> TMenu::TopItems() const
{
    return FItems->FItems;
}

void TMenu::FreeSubMenus(TMenuItem* Item)
{
    // A native menu goes before the sub-menus its entries open.
    if (Item->FHandle != nullptr) {
        WidgetSet().DestroyMenu(Item->FHandle);
        Item->FHandle = nullptr;
    }
    // Goes on below items without a handle as well. Clearing each handle above makes a second call
    // harmless.
    for (TMenuItem* Child : Item->FItems)
        FreeSubMenus(Child);
}

namespace {
WideChar UpperHotKey(WideChar C)
{
    return static_cast<WideChar>(std::towupper(static_cast<wint_t>(C)));
}

// The hot key a caption marks with "&" (upper case), 0 for none.
WideChar MarkedHotKey(WideStringView Caption)
{
    // Skips doubled marks as pairs: in "Save && &Exit" the pair is passed over and the result is
    // 'E'. The bound leaves out a mark at the very end, which has no character after it.
    for (std::size_t I = 0; I + 1 < Caption.size(); ++I)
        if (Caption[I] == u'&') {
            if (Caption[I + 1] != u'&')
                return UpperHotKey(Caption[I + 1]);
            ++I;
        }
    return 0;
}

bool CanBeHotKey(WideChar C)
{
    return std::iswalnum(static_cast<wint_t>(C)) != 0;
}

// The native captions of one menu level, with the hot keys the class library
// gives items without one, as the platform's menus do: the first letter of a
// word that no item of the level uses yet, else any such letter of the caption.
std::vector<WideString> CaptionsWithHotKeys(const std::vector<TMenuItem*>& Items)
{
    std::vector<WideString> Result;
    std::vector<WideChar> Taken;
    // All marks set by hand are collected first, so a generated key cannot clash with one that a
    // later item carries.
    for (TMenuItem* Item : Items) {
        Result.push_back(Item->Caption());
        if (const WideChar Key = MarkedHotKey(Result.back()))
            Taken.push_back(Key);
    }
    const auto Free = [&](WideChar C) {
        return CanBeHotKey(C) &&
               std::find(Taken.begin(), Taken.end(), UpperHotKey(C)) == Taken.end();
    };
    for (std::size_t I = 0; I < Items.size(); ++I) {
        WideString& Caption = Result[I];
        if (Items[I]->IsLine() || MarkedHotKey(Caption) != 0)
            continue;
        std::size_t At = WideString::npos;
        // With "&File", "Find" and "Fix", F is taken from the start. "Find" has no free word
        // start, so the second loop picks its i and gives "F&ind"; "Fix" then finds both f and i
        // taken and becomes "Fi&x".
        for (std::size_t C = 0; C < Caption.size() && At == WideString::npos; ++C)
            if ((C == 0 || !CanBeHotKey(Caption[C - 1])) && Free(Caption[C]))
                At = C;
        for (std::size_t C = 0; C < Caption.size() && At == WideString::npos; ++C)
            if (Free(Caption[C]))
                At = C;
        // A caption with no free letter or digit goes without a hot key.
        if (At == WideString::npos)
            continue;
        Taken.push_back(UpperHotKey(Caption[At]));
        // Changes only the copy for the native menu; the item's Caption stays as it was set.
        Caption.insert(At, 1, u'&');
    }
    return Result;
}
} // namespace

// Fills one native level and calls itself for sub-items. The handles of earlier sub-menus must
// have been freed, because Item->FHandle is overwritten here.
void TMenu::BuildItems(HMENU Native, const std::vector<TMenuItem*>& Items)
{
    TWidgetSet& WS = WidgetSet();
    const std::vector<WideString> Captions = CaptionsWithHotKeys(Items);
    for (std::size_t Index = 0; Index < Items.size(); ++Index) {
        TMenuItem* Item = Items[Index];
        TMenuItemData Data;
        Data.Caption = Captions[Index];
        Data.Command = Item->Command();
        Data.Separator = Item->IsLine();
        Data.Checked = Item->Checked();
        Data.RadioItem = Item->RadioItem();
        Data.Enabled = Item->Enabled();
        Data.Visible = Item->Visible();
        Data.Default = Item->Default();
        // The image menu items show is their menu's, or the one of the menu
        // their items were merged from.
        TBitmap Picture;
        // Picture is declared outside this block so that the handle in Data.Image is still valid
        // when the entry is appended.
        if (TMenu* Owner = Item->GetParentMenu(); Owner != nullptr && Owner->FImages != nullptr &&
                                                  Item->ImageIndex() >= 0 && Item->ImageIndex() < Owner->FImages->Count()) {
            Owner->FImages->GetBitmap(Item->ImageIndex(), &Picture);
            Data.Image = Picture.Handle();
        }
        // The sub-menu is filled before its entry is appended, because the entry carries its
        // handle. It gets this menu's target even if the item belongs to a merged menu, so those
        // commands arrive here too.
        if (Item->Count() > 0) {
            Item->FHandle = WS.CreateMenu(false);
            if (FTarget)
                WS.SetMenuTarget(Item->FHandle, FTarget);
            BuildItems(Item->FHandle, Item->FItems);
            Data.SubMenu = Item->FHandle;
        } else if (Item->ShortCut() != 0 && !(Native == FHandle && IsMenuBar())) {
            // An item on the menu bar shows no shortcut; its key still works.
            Data.ShortCutText = ShortCutToText(Item->ShortCut());
        }
        WS.AppendMenuItem(Native, Data);
    }
}

void TMenu::RebuildHandle()
{
    if (FHandle == nullptr)
        return;
    // Items of a merged menu have their sub-menus rebuilt here too.
    const std::vector<TMenuItem*> Top = TopItems();
    // The order matters: the entries go first, then the sub-menus they opened, and only then are
    // new ones built and stored in the items.
    WidgetSet().ClearMenu(FHandle);
    for (TMenuItem* Item : Top)
        if (TMenu* Owner = Item->GetParentMenu())
            Owner->FreeSubMenus(Item);
    BuildItems(FHandle, Top);
}

void TMenu::DoChange(TMenuItem*, bool)
{
    if ((ComponentState() & csDestroying) != 0)
        return;
    // The rebuild comes first, so both the target and OnChange meet a native menu that already
    // shows the change. They are told even when no native menu has been built yet.
    RebuildHandle();
    // The window that shows the menu hears of it, as the system's menus tell theirs.
    if (FTarget) {
        TMessage Message{CM_MENUCHANGED, 0, 0, 0};
        FTarget(Message);
    }
    if (OnChange)
        OnChange(this);
}

void TMenu::Loaded()
{
    TComponent::Loaded();
    // Stands in for all the rebuilds that MenuChanged skipped while the items were loading.
    DoChange(nullptr, true);
}

namespace {
TMenuItem* FindIn(TMenuItem* Item, std::uintptr_t Value, TFindItemKind Kind)
{
    // Searches depth first, an item before its sub-items, and gives the first hit; the item passed
    // in is not tested itself. Null handles and empty shortcuts are excluded, so a Value of 0 does
    // not match every item without one.
    for (int I = 0; I < Item->Count(); ++I) {
        TMenuItem* C = Item->Items(I);
        const bool Hit = (Kind == fkCommand && C->Command() == Value) ||
                         (Kind == fkHandle && C->Handle() != nullptr && reinterpret_cast<std::uintptr_t>(C->Handle()) == Value) ||
                         (Kind == fkShortCut && C->ShortCut() != 0 && C->ShortCut() == Value);
        if (Hit)
            return C;
        if (TMenuItem* Found = FindIn(C, Value, Kind))
            return Found;
    }
    return nullptr;
}
} // namespace

TMenuItem* TMenu::FindItem(std::uintptr_t Value, TFindItemKind Kind) const
{
    return FindIn(FItems, Value, Kind);
}

bool TMenu::DispatchCommand(Cardinal Command)
{
    TMenuItem* Item = FindItem(Command, fkCommand);
    if (Item == nullptr)
        return false;
    // A disabled item ignores the click, but the command still counts as handled because it
    // belongs to this menu.
    Item->Click();
    return true;
}

bool TMenu::IsShortCut(TShortCut ShortCut)
{
    TMenuItem* Item = FindItem(ShortCut, fkShortCut);
    if (Item == nullptr || !Item->Enabled())
        return false;
    // The action may change the item's state during Update, so Enabled is tested again before the
    // click. An item disabled beforehand is not updated.
    if (Item->ActionLink() != nullptr)
        Item->ActionLink()->Update();
    if (!Item->Enabled())
        return false;
    Item->Click();
    return true;
}

void TMenu::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
    FItems->GetChildren(Proc, Root);
}

void TMenu::SetChildOrder(TComponent* Child, int Order)
{
    FItems->SetChildOrder(Child, Order);
}

// ---- TMainMenu -----------------------------------------------------------------------

TMainMenu::~TMainMenu()
{
    // Runs while this menu's items still exist, as the other menu rebuilds itself without them. In
    // the case below only the back pointer needs clearing, since this menu and its bar are going
    // away.
    if (FMergedInto != nullptr)
        FMergedInto->Unmerge(this);
    if (FMerged != nullptr)
        FMerged->FMergedInto = nullptr;
}

const TClassInfo& TMainMenu::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TMainMenu>(u"TMainMenu", &TMenu::StaticClassInfo()).Build();
    return Info;
}

void TMainMenu::Merge(TMainMenu* Menu)
{
    if (Menu == FMerged)
        return;
    // Both sides point at each other, so the previous partner must lose its pointer or it would go
    // on passing its changes to this menu.
    if (FMerged != nullptr)
        FMerged->FMergedInto = nullptr;
    FMerged = Menu;
    if (Menu != nullptr)
        Menu->FMergedInto = this;
    DoChange(nullptr, true);
}

void TMainMenu::Unmerge(TMainMenu* Menu)
{
    if (Menu != nullptr && Menu == FMerged)
        Merge(nullptr);
}

std::vector<TMenuItem*> TMainMenu::TopItems() const
{
    std::vector<TMenuItem*> Result = TMenu::TopItems();
    if (FMerged == nullptr)
        return Result;
    // The qualified call takes only the other menu's own items, not any it has merged itself.
    const std::vector<TMenuItem*> Theirs = FMerged->TMenu::TopItems();
    // With own items in groups 0, 1 and 9 and merged ones in 1 and 5, the own item of group 1 goes
    // and the bar shows 0, 1, 5, 9. The stable sort keeps items of one group in their given order.
    std::erase_if(Result, [&](TMenuItem* Mine) {
        return std::any_of(Theirs.begin(), Theirs.end(),
                           [&](TMenuItem* Other) { return Other->GroupIndex() == Mine->GroupIndex(); });
    });
    Result.insert(Result.end(), Theirs.begin(), Theirs.end());
    std::stable_sort(Result.begin(), Result.end(),
                     [](TMenuItem* A, TMenuItem* B) { return A->GroupIndex() < B->GroupIndex(); });
    return Result;
}

bool TMainMenu::DispatchCommand(Cardinal Command)
{
    // The merged items stay in their own menu's tree, so the lookup here misses them and the other
    // menu is asked next. Command numbers are unique, so the order of asking cannot pick the wrong
    // item.
    return TMenu::DispatchCommand(Command) || (FMerged != nullptr && FMerged->DispatchCommand(Command));
}

void TMainMenu::DoChange(TMenuItem* Source, bool Rebuild)
{
    TMenu::DoChange(Source, Rebuild);
    // The other menu's bar shows these items, so it has to be rebuilt as well.
    if (FMergedInto != nullptr)
        FMergedInto->DoChange(Source, Rebuild);
}

// ---- TPopupMenu ----------------------------------------------------------------------

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner)
{
    PopupList->Add(this);
    // Captures nothing and reads PopupList when a message arrives, so a list put in place later
    // receives the messages of existing menus too.
    SetMessageTarget([](TMessage& Message) { PopupList->WndProc(Message); });
}

TPopupMenu::~TPopupMenu()
{
    // The current list may not be the one the menu was added to, so it is taken out of both;
    // removing it from a list that lacks it does nothing.
    GPopupList.Remove(this);
    if (PopupList != &GPopupList)
        PopupList->Remove(this);
}

const TClassInfo& TPopupMenu::StaticClassInfo()
{
    // The names stand in the order of the TPopupAlignment values, which has to be kept when either
    // changes.
    static const TTypeInfo& Alignment = []() -> const TTypeInfo& {
        static const TTypeInfo Info = EnumTypeInfo(u"TPopupAlignment", {u"paLeft", u"paRight", u"paCenter"});
        return Info;
    }();
    static const TClassInfo Info = TClassInfoBuilder<TPopupMenu>(u"TPopupMenu", &TMenu::StaticClassInfo())
        .Property(u"Alignment", Alignment, &TPopupMenu::Alignment, &TPopupMenu::SetAlignment).Default(paLeft)
        .Property(u"AutoPopup", TypeInfoBoolean(), &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup).Default(true)
        .Event(u"OnPopup", &TPopupMenu::OnPopup)
        .Build();
    return Info;
}

void TPopupMenu::Popup(int X, int Y)
{
    // The handler runs first and may still add or change items; the action updates then cover
    // those as well, and Handle comes last to give the finished menu.
    if (OnPopup)
        OnPopup(this);
    // Items linked to actions show their actions' current state.
    std::function<void(TMenuItem*)> UpdateItems = [&](TMenuItem* Item) {
        for (int I = 0; I < Item->Count(); ++I) {
            if (Item->Items(I)->ActionLink() != nullptr)
                Item->Items(I)->ActionLink()->Update();
            UpdateItems(Item->Items(I));
        }
    };
    UpdateItems(Items());
    WidgetSet().PopupMenu(Handle(), X, Y);
}

// ---- TPopupList ----------------------------------------------------------------------

TPopupList::~TPopupList() = default;

void TPopupList::Add(TPopupMenu* Menu)
{
    FMenus.push_back(Menu);
}

void TPopupList::Remove(TPopupMenu* Menu)
{
    std::erase(FMenus, Menu);
}

void TPopupList::WndProc(TMessage& Message)
{
    // Other messages, such as the CM_MENUCHANGED each popup menu sends on a change, are ignored
    // here.
    if (Message.Msg != WM_COMMAND)
        return;
    // Leaves as soon as one menu has taken the command. The click may run code that creates or
    // frees popup menus, so the loop must not go on over FMenus after it.
    for (TPopupMenu* Menu : FMenus)
        if (Menu->DispatchCommand(static_cast<Cardinal>(Message.WParam))) {
            Message.Result = 0;
            return;
        }
}

void RegisterMenuClasses()
{
    // Registers the classes that can appear in a stream; TMenu is only their base and is left out.
    RegisterClasses({&TMainMenu::StaticClassInfo(), &TPopupMenu::StaticClassInfo(), &TMenuItem::StaticClassInfo()});
}
