/*
 * Finds, strips and moves the "&" marks of wide captions, turns shortcuts into text and back, and
 * supplies the layer's menu classes. Caption comparison and mark moving both rest on
 * WideStripHotkey. Reading a shortcut works by making the texts of key codes and comparing, so it
 * follows whatever WideShortCutToText produces. Popup menus join one shared list when made and
 * leave it when destroyed; that list searches them for the highlighted item to set the
 * application's hint.
 */
#include "OrvMenus.h"

#include "ClassRegistry.h"
#include "Locales.h"
#include "OrvForms.h"
#include "OrvFormStreaming.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "OrvWideFormat.h"

namespace {
AnsiString ToAnsi(const WideString& S)
{
    return WideStringToStringEx(S, ConversionCodePage());
}

// There and back through the conversion code page, which shows what is left of a text as bytes:
// characters the code page lacks are replaced, so two different wide texts can become equal.
WideString ThroughAnsi(const WideString& S)
{
    return StringToWideStringEx(ToAnsi(S), ConversionCodePage());
}

// Keys whose shortcut text is the class library's own name for them.
bool HasLibraryKeyName(Word Key)
{
    return (Key >= 0x08 && Key <= 0x09) || Key == 0x0D || Key == 0x1B || (Key >= 0x20 && Key <= 0x28) ||
           (Key >= 0x2D && Key <= 0x2E) || (Key >= 0x70 && Key <= 0x87);
}

// The Far-East hot-key mark "(&X)" at 0-based position P of S, after its
// first character.
bool IsFarEastMark(const WideString& S, std::size_t P)
{
    return P >= 1 && P + 3 < S.size() && S[P] == u'(' && S[P + 1] == u'&' && S[P + 3] == u')';
}
} // namespace

bool SysLocaleFarEast()
{
    // The low ten bits of a locale identifier are its primary language, so regional variants fall
    // together: 0x0411 gives 0x11, and both 0x0404 and 0x0804 give 0x04.
    const Word Primary = GetUserDefaultLCID() & 0x3FF;
    return Primary == 0x04 || Primary == 0x11 || Primary == 0x12;
}

int WideGetHotkeyPos(const WideString& Caption)
{
    int Pos = 0;
    for (std::size_t I = 0; I < Caption.size(); ++I) {
        if (Caption[I] != u'&')
            continue;
        // Both characters of "&&" are passed over, so the second is not taken for the start of a
        // mark.
        if (I + 1 < Caption.size() && Caption[I + 1] == u'&') {
            ++I;
            continue;
        }
        // A "&" at the very end marks nothing. Later marks overwrite earlier ones: "Save &As" has
        // its mark at index 5, so the result is 7, the 1-based place of "A".
        if (I + 1 < Caption.size())
            Pos = static_cast<int>(I) + 2;
    }
    return Pos;
}

WideString WideGetHotkey(const WideString& Caption)
{
    const int Pos = WideGetHotkeyPos(Caption);
    return Pos == 0 ? WideString() : Caption.substr(static_cast<std::size_t>(Pos) - 1, 1);
}

WideString WideStripHotkey(const WideString& Caption)
{
    // The Far-East mark has to go first and as a whole; the general pass below would remove just
    // its "&" and leave "(F)" behind. The search starts at 1, so a caption consisting of the mark
    // alone keeps its brackets.
    WideString S = Caption;
    if (SysLocaleFarEast())
        for (std::size_t P = 1; P < S.size(); ++P)
            if (IsFarEastMark(S, P)) {
                // Four characters are one mark, "(&X)". The loop stops there, so a second such
                // mark would lose just its "&".
                S.erase(P, 4);
                break;
            }
    WideString Result;
    for (std::size_t I = 0; I < S.size(); ++I) {
        if (S[I] == u'&') {
            // "A&&B" gives "A&B", and "A&B" gives "AB"; a lone "&" at the end is dropped too.
            if (I + 1 < S.size() && S[I + 1] == u'&') {
                Result += u'&';
                ++I;
            }
            continue;
        }
        Result += S[I];
    }
    return Result;
}

bool WideSameCaption(const WideString& A, const WideString& B)
{
    return Orv_WideUpperCase(WideStripHotkey(A)) == Orv_WideUpperCase(WideStripHotkey(B));
}

bool WideSameCaptionStr(const WideString& A, const WideString& B)
{
    return WideStripHotkey(A) == WideStripHotkey(B);
}

WideString WideGetMenuItemHint(TMenuItem* Item)
{
    return Item->Hint();
}

// Empty for other keys, which WideShortCutToText never passes here.
WideString WideGetKeyboardChar(Word Key)
{
    // The character the key types on the keyboard: digits and letters are
    // their own codes, the numeric pad's digits type digits.
    if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD0 + 9)
        return WideString(1, static_cast<WideChar>(u'0' + (Key - VK_NUMPAD0)));
    if ((Key >= 0x30 && Key <= 0x39) || (Key >= 0x41 && Key <= 0x5A))
        return WideString(1, static_cast<WideChar>(Key));
    return {};
}

WideString WideGetSpecialName(TShortCut ShortCut)
{
    // The low byte is the key; modifier bits are dropped, and the caller puts their text in front.
    return KeyName(ShortCut & 0xFF);
}

void NoOwnerDrawTopLevelItems(TMainMenu* MainMenu)
{
    // Leaves early when the menu has no handle yet, so that asking for it does not create one.
    if (MainMenu == nullptr || !MainMenu->HandleAllocated())
        return;
    TWidgetSet& WS = WidgetSet();
    HMENU Bar = MainMenu->Handle();
    const std::vector<TMenuItem*> Items = MainMenu->TopItems();
    // Native entries and items are paired by position, so the shorter of the two sets the limit.
    const int Count = std::min(WS.GetMenuItemCount(Bar), static_cast<int>(Items.size()));
    for (int I = 0; I < Count; ++I) {
        TMenuItem* Item = Items[static_cast<std::size_t>(I)];
        if (Item->IsLine())
            continue;
        const WideString Caption = Item->Caption();
        const WideString Shown = WS.GetMenuItemText(Bar, I);
        // The hot key the class library gave a caption without one stays.
        const bool LibraryHotKey = WideGetHotkey(Caption).empty() && !WideGetHotkey(Shown).empty() &&
                                   WideStripHotkey(Shown) == WideStripHotkey(Caption);
        // A native "&File" for the caption "File" stays, as it differs by an added hot key alone.
        // "File" with a shortcut text behind it is put back to "File".
        if (Shown != Caption && !LibraryHotKey)
            WS.SetMenuItemText(Bar, I, Caption);
    }
}

WideString WideShortCutToText(TShortCut ShortCut)
{
    const Word Key = ShortCut & 0xFF;
    if (HasLibraryKeyName(Key))
        return ShortCutToText(ShortCut);
    // Digits, letters and the numeric pad's digits are named by the character they type; the rest
    // get the keyboard's name for the key.
    const bool Typed = (Key >= 0x30 && Key <= 0x39) || (Key >= 0x41 && Key <= 0x5A) || (Key >= 0x60 && Key <= 0x69);
    const WideString Name = Typed ? WideGetKeyboardChar(Key) : WideGetSpecialName(ShortCut);
    if (Name.empty())
        return {};
    return ShortCutModifierText(ShortCut) + Name;
}

TShortCut WideTextToShortCut(const WideString& Text)
{
    WideStringView Rest = Text;
    // Takes the modifier names off the front of Rest, so what remains is the key's name. With
    // nothing left, as in "Ctrl+" alone, there is no shortcut.
    const TShortCut Modifiers = TakeShortCutModifiers(Rest);
    if (Rest.empty())
        return 0;
    const WideString Sought = Orv_WideUpperCase(WideString(Rest));
    // Codes are tried upwards and the first match wins. Digit 5 (0x35) and numeric pad 5 (0x65)
    // both read "5", so the text gives back the digit key.
    for (int Key = 8; Key <= 0x255; ++Key)
        if (Orv_WideUpperCase(WideShortCutToText(static_cast<TShortCut>(Key))) == Sought)
            return static_cast<TShortCut>(Key | Modifiers);
    return 0;
}

TShortCut MessageToShortCut(const TMessage& Message)
{
    // The message carries just the key; the modifiers are those held at the moment of the call, so
    // call this while the key message is being handled.
    return ShortCut(static_cast<Word>(Message.WParam), WidgetSet().GetShiftState());
}

void SyncHotKeyPosition(const WideString& Source, WideString& Dest)
{
    if (ToAnsi(Source) == ToAnsi(Dest))
        return;
    // Compared as bytes, because one caption may already have been through the code page and hold
    // "?" where the other is still wide. Captions that differ beyond their marks leave Dest as it
    // is.
    if (!WideSameCaptionStr(ThroughAnsi(Source), ThroughAnsi(Dest)))
        return;
    Dest = WideStripHotkey(Dest);
    const bool FarEast = SysLocaleFarEast();
    for (std::size_t I = 0; I < Source.size(); ++I) {
        if (Source[I] != u'&')
            continue;
        if (FarEast && IsFarEastMark(Source, I - 1)) {
            Dest.insert(std::min(I - 1, Dest.size()), Source.substr(I - 1, 4));
            I += 2;
            continue;
        }
        // Marks go in from left to right, so those already placed keep Dest's indexes level with
        // Source's. With "Save &As" and "&Save As", Dest is stripped to "Save As" and gets "&" at
        // 5. The character after the mark is then skipped, which also makes "&&" come out whole.
        Dest.insert(std::min(I, Dest.size()), 1, u'&');
        ++I;
    }
    if (ToAnsi(Source) != ToAnsi(Dest))
        throw EOrvInternalError(WideFormat(u"Internal Error: SyncHotKeyPosition Failed (\"%s\" <> \"%s\").",
                                           {ThroughAnsi(Source), ThroughAnsi(Dest)}));
}

// ---- menu classes ------------------------------------------------------------------------

const TClassInfo& TOrvMenuItem::StaticClassInfo()
{
    // Built on the first call and kept for the rest of the program. Each Stored test applies to
    // the property named just before it.
    static const TClassInfo Info = TClassInfoBuilder<TOrvMenuItem>(u"TOrvMenuItem", &TMenuItem::StaticClassInfo())
        .Property(u"Caption", TypeInfoWideString(), &TOrvMenuItem::Caption, &TOrvMenuItem::SetCaption)
        .Stored(&TOrvMenuItem::IsCaptionStored)
        .Property(u"Hint", TypeInfoWideString(), &TOrvMenuItem::Hint, &TOrvMenuItem::SetHint)
        .Stored(&TOrvMenuItem::IsHintStored)
        .Build();
    return Info;
}

bool TOrvMenuItem::IsCaptionStored() const
{
    // A caption that an action supplies is left out of the form, since the action sets it again;
    // one changed away from the action's is stored.
    return ActionLink() == nullptr || !ActionLink()->IsCaptionLinked();
}

bool TOrvMenuItem::IsHintStored() const
{
    return ActionLink() == nullptr || !ActionLink()->IsHintLinked();
}

void TOrvMenuItem::DefineProperties(TFiler* Filer)
{
    // The inherited properties are defined first, and the layer's wide ones are added after them.
    TMenuItem::DefineProperties(Filer);
    OrvPersistent_AfterInherited_DefineProperties(Filer, this);
}

const TClassInfo& TOrvMainMenu::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvMainMenu>(u"TOrvMainMenu", &TMainMenu::StaticClassInfo()).Build();
    return Info;
}

TOrvPopupMenu::TOrvPopupMenu(TComponent* AOwner) : TPopupMenu(AOwner)
{
    // Moves the menu from the class library's list to the layer's, and points its messages there,
    // so that WndProc below sees its highlights.
    PopupList->Remove(this);
    OrvPopupList()->Add(this);
    SetMessageTarget([](TMessage& Message) { OrvPopupList()->WndProc(Message); });
}

TOrvPopupMenu::~TOrvPopupMenu()
{
    OrvPopupList()->Remove(this);
}

const TClassInfo& TOrvPopupMenu::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvPopupMenu>(u"TOrvPopupMenu", &TPopupMenu::StaticClassInfo()).Build();
    return Info;
}

void TOrvPopupList::WndProc(TMessage& Message)
{
    if (Message.Msg == WM_MENUSELECT) {
        const Word Flags = Message.WParamHi();
        const Word Item = Message.WParamLo();
        const auto Menu = reinterpret_cast<HMENU>(Message.LParam);
        for (int I = 0; I < Count(); ++I) {
            TMenuItem* Found = nullptr;
            // For an entry that opens a submenu the message carries a position, not a command, so
            // the submenu's handle is looked up and searched for instead. Flags of 0xFFFF mean the
            // menu closed; that value has the popup bit set as well, hence the separate test.
            if ((Flags & MF_POPUP) != 0 && Flags != 0xFFFF) {
                if (Menu != nullptr)
                    if (HMENU Sub = WidgetSet().GetSubMenu(Menu, Item))
                        Found = Items(I)->FindItem(reinterpret_cast<std::uintptr_t>(Sub), fkHandle);
            } else if (Flags != 0xFFFF)
                Found = Items(I)->FindItem(Item, fkCommand);
            if (Found != nullptr) {
                OrvApplication()->SetHint(WideGetLongHint(WideGetMenuItemHint(Found)));
                // A found item ends the handling here, and the inherited handler does not see the
                // message.
                return;
            }
        }
        // Reached when no menu owns the entry or the menu has closed: the old hint is cleared.
        OrvApplication()->SetHint(WideString());
    }
    TPopupList::WndProc(Message);
}

TOrvPopupList* OrvPopupList()
{
    // Made on first use and shared by all callers, who must not delete it.
    static TOrvPopupList Instance;
    return &Instance;
}

void RegisterOrvMenuClasses()
{
    RegisterClasses({&TOrvMainMenu::StaticClassInfo(), &TOrvPopupMenu::StaticClassInfo(),
                     &TOrvMenuItem::StaticClassInfo()});
}

TOrvMenuItem* WideNewItem(const WideString& Caption, TShortCut ShortCut, bool Checked, bool Enabled,
                          const TNotifyEvent& OnClick, const WideString& Name)
{
    // Without an owner no component frees the item, so the caller must do so or hand it on to
    // something that does.
    auto* Item = new TOrvMenuItem(nullptr);
    Item->SetCaption(Caption);
    Item->SetShortCut(ShortCut);
    Item->SetChecked(Checked);
    Item->SetEnabled(Enabled);
    Item->OnClick = OnClick;
    Item->SetName(Name);
    return Item;
}
