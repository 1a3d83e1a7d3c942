/*
 * Creates the windows of the layer's forms, frames and scroll boxes and keeps the application's
 * hint up to date. The classes wrap the inherited methods: streaming helpers run after them,
 * action helpers before them. Idle updates and menu selections both end in
 * TOrvApplication::SetHint, which stores the text in Application(). The first call of
 * OrvApplication() installs a main window hook and a message hook; the latter gives a main form of
 * a foreign class a control that does the same idle work.
 */
#include "OrvForms.h"

#include "ClassRegistry.h"
#include "Clock.h"
#include "FormatSettings.h"
#include "OrvActnList.h"
#include "OrvFormStreaming.h"
#include "OrvMenus.h"
#include "OrvStdActns.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"

#include <algorithm>

namespace {
// A count rather than a flag, so that nested suspensions work: the hook acts again only when every
// Enable has had its Disable.
int GManualRemoval = 0;

// The menu's own items come first. An item of a merged menu belongs to that other menu object, so
// the second search is needed to find it.
TMenuItem* FindMenuItem(TMainMenu* Menu, std::uintptr_t Value, TFindItemKind Kind)
{
    TMenuItem* Item = Menu->FindItem(Value, Kind);
    if (Item == nullptr && Menu->Merged() != nullptr)
        Item = Menu->Merged()->FindItem(Value, Kind);
    return Item;
}
} // namespace

void ConstructBaseClassForm(TCustomForm* Form, const TClassInfo& RootAncestorClass)
{
    Form->LoadFormResource(RootAncestorClass);
}

// ---- TOrvForm -----------------------------------------------------------------------------

const TClassInfo& TOrvForm::StaticClassInfo()
{
    // Built once, on the first call, after the parent's info. The address then stays the same and
    // can serve as the identity of the class, as the comparison in TOrvApplication::WndProc does
    // for THintAction.
    static const TClassInfo Info = TClassInfoBuilder<TOrvForm>(u"TOrvForm", &TForm::StaticClassInfo())
        .Property(u"Caption", TypeInfoWideString(), &TOrvForm::Caption, &TOrvForm::SetCaption)
        .Stored(&TOrvForm::IsCaptionStored)
        .Property(u"Hint", TypeInfoWideString(), &TOrvForm::Hint, &TOrvForm::SetHint)
        .Stored(&TOrvForm::IsHintStored)
        .Build();
    return Info;
}

void TOrvForm::DefineProperties(TFiler* Filer)
{
    TForm::DefineProperties(Filer);
    OrvPersistent_AfterInherited_DefineProperties(Filer, this);
}

void TOrvForm::CreateWindowHandle(const TCreateParams& Params)
{
    TCreateParams Own = Params;
    // Any style but MDI child drops WS_EX_LAYERED from the creation parameters and clears the
    // flag, which may remain from a time when the same form was a child.
    if (FormStyle() != fsMDIChild) {
        Own.ExStyle &= ~WS_EX_LAYERED;
        CreateUnicodeHandle(this, Own, u"");
        FFormState &= ~fsCreatedMDIChild;
        return;
    }
    // The main form must already have its client window. Checking before the creation means that a
    // refusal leaves neither a new window nor a changed flag.
    TCustomForm* Frame = Application()->MainForm();
    if (Frame == nullptr || Frame->ClientHandle() == nullptr)
        throw EInvalidOperation(u"Cannot create form. No MDI forms are currently active");
    CreateUnicodeHandle(this, Own, u"");
    // Set only after the creation has returned, so an exception from it does not mark the form as
    // a created child.
    FFormState |= fsCreatedMDIChild;
}

void TOrvForm::UpdateActions()
{
    TForm::UpdateActions();
    OrvApplication()->DoIdle();
}

void TOrvForm::ActionChange(TObject* Sender, bool CheckDefaults)
{
    // A Sender that is not a TBasicAction reaches the helper as null.
    OrvControl_BeforeInherited_ActionChange(this, dynamic_cast<TBasicAction*>(Sender), CheckDefaults);
    TForm::ActionChange(Sender, CheckDefaults);
}

void TOrvForm::Dispatch(TMessage& Message)
{
    // WMMenuSelect searches Menu() without testing it, so the message goes there only when the
    // form has a menu. The inherited Dispatch does not see it then.
    if (Message.Msg == WM_MENUSELECT && Menu() != nullptr) {
        WMMenuSelect(Message);
        return;
    }
    TForm::Dispatch(Message);
}

void TOrvForm::WMMenuSelect(TMessage& Message)
{
    // The low word names the item, the high word holds the flags, and LParam is the handle of the
    // menu that contains the item.
    const Word Flags = Message.WParamHi();
    const Word Item = Message.WParamLo();
    TMenuItem* Found = nullptr;
    // Flags of 0xFFFF with a null menu handle report that the menu has closed. Found then stays
    // null, which empties the hint below.
    if (!(Flags == 0xFFFF && Message.LParam == 0)) {
        // For an item that opens a submenu the low word is its position, not a command, so the
        // submenu's handle is fetched and searched for instead.
        if ((Flags & MF_POPUP) != 0) {
            if (HMENU Sub = WidgetSet().GetSubMenu(reinterpret_cast<HMENU>(Message.LParam), Item))
                Found = FindMenuItem(Menu(), reinterpret_cast<std::uintptr_t>(Sub), fkHandle);
        } else
            Found = FindMenuItem(Menu(), Item, fkCommand);
    }
    OrvApplication()->SetHint(Found == nullptr ? WideString() : WideGetLongHint(WideGetMenuItemHint(Found)));
}

// ---- frames -----------------------------------------------------------------------------

const TClassInfo& TOrvCustomFrame::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCustomFrame>(u"TOrvCustomFrame", &TCustomFrame::StaticClassInfo())
            .Property(u"Hint", TypeInfoWideString(), &TOrvCustomFrame::Hint, &TOrvCustomFrame::SetHint)
            .Stored(&TOrvCustomFrame::IsHintStored)
            .Build();
    return Info;
}

void TOrvCustomFrame::DefineProperties(TFiler* Filer)
{
    TCustomFrame::DefineProperties(Filer);
    OrvPersistent_AfterInherited_DefineProperties(Filer, this);
}

void TOrvCustomFrame::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle(this, Params, u"");
}

void TOrvCustomFrame::ActionChange(TObject* Sender, bool CheckDefaults)
{
    OrvControl_BeforeInherited_ActionChange(this, dynamic_cast<TBasicAction*>(Sender), CheckDefaults);
    TCustomFrame::ActionChange(Sender, CheckDefaults);
}

const TClassInfo& TOrvFrame::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvFrame>(u"TOrvFrame", &TOrvCustomFrame::StaticClassInfo()).Build();
    return Info;
}

// ---- scroll box ---------------------------------------------------------------------------

const TClassInfo& TOrvScrollBox::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TOrvScrollBox>(u"TOrvScrollBox", &TScrollBox::StaticClassInfo())
        .Property(u"Hint", TypeInfoWideString(), &TOrvScrollBox::Hint, &TOrvScrollBox::SetHint)
        .Stored(&TOrvScrollBox::IsHintStored)
        .Build();
    return Info;
}

void TOrvScrollBox::DefineProperties(TFiler* Filer)
{
    TScrollBox::DefineProperties(Filer);
    OrvPersistent_AfterInherited_DefineProperties(Filer, this);
}

void TOrvScrollBox::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle(this, Params, NativeScrollBox);
}

void TOrvScrollBox::ActionChange(TObject* Sender, bool CheckDefaults)
{
    OrvControl_BeforeInherited_ActionChange(this, dynamic_cast<TBasicAction*>(Sender), CheckDefaults);
    TScrollBox::ActionChange(Sender, CheckDefaults);
}

void TOrvScrollBox::Dispatch(TMessage& Message)
{
    if (Message.Msg != WM_SIZE) {
        TScrollBox::Dispatch(Message);
        return;
    }
    // The count includes the current message: levels 1 to 31 are passed on, level 32 returns at
    // once, and that ends the recursion.
    ++FSizeNesting;
    try {
        if (FSizeNesting < 32)
            TScrollBox::Dispatch(Message);
    } catch (...) {
        // Without this step an exception would leave the count raised, and later size messages
        // would reach the limit too early.
        --FSizeNesting;
        throw;
    }
    --FSizeNesting;
}

// ---- the application ----------------------------------------------------------------------

TOrvApplication::TOrvApplication() : TComponent(nullptr)
{
    // Both hooks are members because Application() gets their addresses, and the destructor
    // removes them by the same addresses. They must be filled before they are registered.
    FWindowHook = [this](TMessage& Message) { return WndProc(Message); };
    FMessageHook = [this](TMsg& Msg) {
        if (GManualRemoval == 0)
            ProcessMessage(Msg);
    };
    Application()->HookMainWindow(&FWindowHook);
    Application()->AddGetMessageHook(&FMessageHook);
    SetSettingsChangeStamp(GetTickCount());
}

TOrvApplication::~TOrvApplication()
{
    delete FIdleControl;
    Application()->UnhookMainWindow(&FWindowHook);
    Application()->RemoveGetMessageHook(&FMessageHook);
}

WideString TOrvApplication::GetExeName() const
{
    return WideGetModuleFileName(nullptr);
}

WideString TOrvApplication::Title() const
{
    return Application()->Title();
}

void TOrvApplication::SetTitle(const WideString& Value)
{
    Application()->SetTitle(Value);
}

WideString TOrvApplication::Hint() const
{
    return Application()->Hint();
}

void TOrvApplication::SetHint(const WideString& Value)
{
    Application()->SetHint(Value);
}

bool TOrvApplication::WndProc(TMessage& Message)
{
    // The new stamp records that system settings changed; false lets the message continue to its
    // other handling.
    if (Message.Msg == WM_WININICHANGE) {
        SetSettingsChangeStamp(GetTickCount());
        return false;
    }
    if (Message.Msg != CM_ACTIONEXECUTE)
        return false;
    // The class library's own hint action carries the application's hint
    // to hint targets: the layer's carries it instead.
    auto* Action = reinterpret_cast<TBasicAction*>(Message.LParam);
    auto* Hint = dynamic_cast<THintAction*>(Action);
    // The class must be exactly THintAction, so descendants pass untouched, and the action must
    // carry the application's current hint. A hint action with another text is left alone.
    if (Hint == nullptr || &Hint->ClassInfo() != &THintAction::StaticClassInfo() || Hint->Hint() != this->Hint())
        return false;
    Message.Result = 1;
    // The replacement has no owner and lives only until this method returns, so a target must copy
    // the hint rather than keep the action.
    TOrvHintAction Wide(nullptr);
    Wide.SetHint(this->Hint());
    Wide.Execute();
    return true;
}

void TOrvApplication::DoIdle()
{
    SetHint(WideGetLongHint(WideGetHint(MouseControl())));
}

bool TOrvApplication::ProcessMessage(TMsg&)
{
    // Until a main form exists each message repeats the test. After the first main form has been
    // seen the flag stays set, and later ones are not examined.
    if (!FMainFormChecked && Application()->MainForm() != nullptr) {
        TCustomForm* Main = Application()->MainForm();
        if (dynamic_cast<TOrvForm*>(Main) == nullptr)
            new TOrvAppIdleEventControl(Main);
        FMainFormChecked = true;
    }
    return false;
}

TOrvAppIdleEventControl::TOrvAppIdleEventControl(TCustomForm* MainForm) : TGraphicControl(MainForm)
{
    SetParentFont(false);
    SetParent(MainForm);
    // Empty bounds keep the control from showing although it is made visible below.
    SetBounds(0, 0, 0, 0);
    // The control owns the action, so both go away together.
    auto* Idle = new TOrvAction(this);
    Idle->OnExecute = [](TObject*) { OrvApplication()->DoIdle(); };
    Idle->OnUpdate = [](TObject*) { OrvApplication()->DoIdle(); };
    SetAction(Idle);
    SetVisible(true);
    OrvApplication()->FIdleControl = this;
}

TOrvAppIdleEventControl::~TOrvAppIdleEventControl()
{
    // The main form owns the control and destroys it too, so the application's pointer is cleared
    // here; otherwise it would dangle. The comparison protects a newer control that has taken the
    // place.
    if (OrvApplication()->FIdleControl == this)
        OrvApplication()->FIdleControl = nullptr;
}

TOrvApplication* OrvApplication()
{
    // Only the pointer is static, so the object is not destroyed at program end. The constructor
    // must not call OrvApplication(), since this initialization is still running then.
    static TOrvApplication* Instance = new TOrvApplication;
    return Instance;
}

void EnableManualPeekMessageWithRemove()
{
    ++GManualRemoval;
}

void DisableManualPeekMessageWithRemove()
{
    // A surplus call is ignored. A negative count would suspend the hook as well, because the hook
    // tests for exactly 0.
    if (GManualRemoval > 0)
        --GManualRemoval;
}

int ManualPeekMessageWithRemoveCount()
{
    return GManualRemoval;
}

WideString GetDefaultFont()
{
    // The widget set rather than the screen: the screen's own fonts are made
    // with this name, so asking the screen could come back here.
    const std::vector<WideString> Fonts = WidgetSet().GetFontFamilies();
    if (std::find(Fonts.begin(), Fonts.end(), u"Tahoma") != Fonts.end())
        return u"Tahoma";
    return WidgetSet().GetDefaultFontName();
}

void InitOrvEnvironment()
{
    InstallOrvSystemUpdates(15);
    // A LOGFONT face name has room for 32 characters including the terminating null, hence at most
    // 31 of the name.
    SetDefFontNameSource([] { return GetDefaultFont().substr(0, 31); });
    HintWindowClass = &TOrvHintWindow::StaticClassInfo();
}

void RegisterOrvFormClasses()
{
    // Form resources name their classes as text, so these must be registered before a form that
    // contains them is loaded.
    RegisterClasses({&TOrvForm::StaticClassInfo(), &TOrvFrame::StaticClassInfo(), &TOrvScrollBox::StaticClassInfo()});
}
