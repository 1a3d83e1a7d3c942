/*
 * Turns the properties of a file dialog into a TPromptRequest, shows it through ShowPrompt and
 * stores the answer back in the same properties. Both Execute methods end in DoExecute, where the
 * Save flag picks the kind of prompt and which options count. PrepareRequest completes the request
 * once, then the prompt repeats until DoCanClose accepts a choice or the user gives none.
 * WidePromptForFileName wraps a whole dialog in a single call.
 */
#include "OrvDialogs.h"

#include "ClassRegistry.h"
#include "Forms.h"
#include "OrvFormStreaming.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "WinUser.h"

#include <memory>

namespace {
// Translated with the program.
ORV_RESOURCESTRING(OrvDialogs, SDefaultFilter, "All files (*.*)|*.*");
} // namespace

namespace {
// The names stand in the order of TOpenOption, because a name's position is its ordinal:
// ofOverwritePrompt is second, so ordinal 1 and bit value 2. A new option must go to the same
// place in both lists.
const TTypeInfo& TypeInfoOpenOption()
{
    static const TTypeInfo Info = EnumTypeInfo(
        u"TOpenOption",
        {u"ofReadOnly", u"ofOverwritePrompt", u"ofHideReadOnly", u"ofNoChangeDir", u"ofShowHelp", u"ofNoValidate",
         u"ofAllowMultiSelect", u"ofExtensionDifferent", u"ofPathMustExist", u"ofFileMustExist", u"ofCreatePrompt",
         u"ofShareAware", u"ofNoReadOnlyReturn", u"ofNoTestFileCreate", u"ofNoNetworkButton", u"ofNoLongNames",
         u"ofOldStyleDialog", u"ofNoDereferenceLinks", u"ofEnableIncludeNotify", u"ofEnableSizing",
         u"ofDontAddToRecent", u"ofForceShowHidden"});
    return Info;
}

const TTypeInfo& TypeInfoOpenOptions()
{
    static const TTypeInfo Info = SetTypeInfo(u"TOpenOptions", TypeInfoOpenOption());
    return Info;
}

} // namespace

TOrvOpenDialog::TOrvOpenDialog(TComponent* AOwner) : TComponent(AOwner), FFiles(std::make_unique<TOrvStringList>())
{
}

TOrvOpenDialog::~TOrvOpenDialog() = default;

const TClassInfo& TOrvOpenDialog::StaticClassInfo()
{
    // The defaults 1 and DefaultOpenOptions must equal the members' initial values in the class,
    // since a property at its default is left out of a form file and then keeps the initial value
    // on loading.
    static const TClassInfo Info = TClassInfoBuilder<TOrvOpenDialog>(u"TOrvOpenDialog", &TComponent::StaticClassInfo())
        .Property(u"DefaultExt", TypeInfoWideString(), &TOrvOpenDialog::DefaultExt, &TOrvOpenDialog::SetDefaultExt)
        .Property(u"FileName", TypeInfoWideString(), &TOrvOpenDialog::FileName, &TOrvOpenDialog::SetFileName)
        .Property(u"Filter", TypeInfoWideString(), &TOrvOpenDialog::Filter, &TOrvOpenDialog::SetFilter)
        .Property(u"FilterIndex", TypeInfoInteger(), &TOrvOpenDialog::FilterIndex, &TOrvOpenDialog::SetFilterIndex)
        .Default(1)
        .Property(u"InitialDir", TypeInfoWideString(), &TOrvOpenDialog::InitialDir, &TOrvOpenDialog::SetInitialDir)
        .Property(u"Options", TypeInfoOpenOptions(), &TOrvOpenDialog::Options, &TOrvOpenDialog::SetOptions)
        .Default(DefaultOpenOptions)
        .Property(u"Title", TypeInfoWideString(), &TOrvOpenDialog::Title, &TOrvOpenDialog::SetTitle)
        .Event(u"OnCanClose", &TOrvOpenDialog::OnCanClose)
        .Event(u"OnIncludeItem", &TOrvOpenDialog::OnIncludeItem)
        .Build();
    return Info;
}

void TOrvOpenDialog::DefineProperties(TFiler* Filer)
{
    TComponent::DefineProperties(Filer);
    OrvPersistent_AfterInherited_DefineProperties(Filer, this);
}

void TOrvOpenDialog::SetInitialDir(const WideString& Value)
{
    WideString Dir = Value;
    // The size test guards back() on an empty text and keeps the root: "/srv/" becomes "/srv", "/"
    // stays. One slash is dropped at most.
    if (Dir.size() > 1 && Dir.back() == u'/')
        Dir.pop_back();
    FInitialDir = Dir;
}

bool TOrvOpenDialog::Execute()
{
    return DoExecute(false);
}

bool TOrvOpenDialog::DoExecute(bool Save)
{
    FFiles->Clear();
    TPromptRequest Request;
    Request.Kind = Save ? TPromptKind::SaveFile : TPromptKind::OpenFile;
    // HandleAllocated is asked first, because Handle() would create a window for a form that has
    // none yet.
    if (TCustomForm* Form = Screen()->ActiveForm(); Form != nullptr && Form->HandleAllocated())
        Request.Owner = Form->Handle();
    Request.Caption = FTitle;
    Request.Filter = FFilter;
    Request.FilterIndex = FFilterIndex;
    Request.InitialDir = FInitialDir;
    Request.FileName = FFileName;
    Request.DefaultExt = FDefaultExt;
    // Several files apply to opening only, and the overwrite question below to saving only,
    // whatever the options say.
    Request.MultiSelect = !Save && (FOptions & OpenOption(ofAllowMultiSelect)) != 0;
    Request.FileMustExist = (FOptions & OpenOption(ofFileMustExist)) != 0;
    Request.OverwritePrompt = Save && (FOptions & OpenOption(ofOverwritePrompt)) != 0;
    // Without both the option and a handler the callback stays empty. It captures this, so a copy
    // of the request must not call it after the dialog object is gone.
    if ((FOptions & OpenOption(ofEnableIncludeNotify)) != 0 && OnIncludeItem)
        Request.IncludeItem = [this](const WideString& Path) { return DoIncludeItem(Path); };
    // Called after the settings above, so an override can change any of them; it is not called
    // again when the dialog reopens.
    PrepareRequest(Request);
    // A refused choice overwrites FFileName, so the name is kept here: start with "a", have "b"
    // refused, then cancel, and FileName is "a" again.
    const WideString Before = FFileName;
    for (;;) {
        const TPromptAnswer Answer = ShowPrompt(Request);
        // A dialog that confirms without a file chose nothing.
        if (Answer.Button != IDOK || Answer.Files.empty()) {
            FFiles->Clear();
            FFileName = Before;
            return false;
        }
        // The choice is stored before DoCanClose runs, because an OnCanClose handler judges it by
        // reading FileName and Files.
        FFiles->Clear();
        for (const WideString& File : Answer.Files)
            FFiles->Add(File);
        FFileName = Answer.Files.front();
        FFilterIndex = Answer.FilterIndex;
        if (DoCanClose())
            break;
        // Refused: the dialog opens again on the files chosen.
        Request.FileName = FFileName;
        Request.FilterIndex = FFilterIndex;
    }
    // The toolkit's dialogs have no read-only check box: a file is never
    // chosen read-only.
    FOptions &= ~OpenOption(ofReadOnly);
    // The extension comes with its dot and the default is given without, so ".mdb" is compared
    // with "." + "zel", ignoring case. A name without an extension, or an empty default, does not
    // count as different, and the flag of an earlier run is cleared.
    const WideString Extension = WideExtractFileExt(FFileName);
    if (!FDefaultExt.empty() && !Extension.empty() &&
        Orv_WideLowerCase(Extension) != u"." + Orv_WideLowerCase(FDefaultExt))
        FOptions |= OpenOption(ofExtensionDifferent);
    else
        FOptions &= ~OpenOption(ofExtensionDifferent);
    return true;
}

void TOrvOpenDialog::PrepareRequest(TPromptRequest&) {}

bool TOrvOpenDialog::DoIncludeItem(const WideString& Path)
{
    // Everything is listed unless a handler says otherwise.
    bool Include = true;
    if (OnIncludeItem)
        OnIncludeItem(this, Path, Include);
    return Include;
}

bool TOrvOpenDialog::DoCanClose()
{
    bool CanClose = true;
    if (OnCanClose)
        OnCanClose(this, CanClose);
    return CanClose;
}

const TClassInfo& TOrvSaveDialog::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvSaveDialog>(u"TOrvSaveDialog", &TOrvOpenDialog::StaticClassInfo()).Build();
    return Info;
}

bool TOrvSaveDialog::Execute()
{
    return DoExecute(true);
}

void RegisterOrvDialogClasses()
{
    RegisterClasses({&TOrvOpenDialog::StaticClassInfo(), &TOrvSaveDialog::StaticClassInfo()});
}

bool WidePromptForFileName(WideString& FileName, const WideString& Filter, const WideString& DefaultExt,
                           const WideString& Title, const WideString& InitialDir, bool Save)
{
    // Execute is virtual, so the object created here decides between saving and opening.
    std::unique_ptr<TOrvOpenDialog> Dialog(Save ? new TOrvSaveDialog(nullptr) : new TOrvOpenDialog(nullptr));
    Dialog->SetFilter(Filter.empty() ? WideLoadResString(&SDefaultFilter) : Filter);
    Dialog->SetDefaultExt(DefaultExt);
    Dialog->SetTitle(Title);
    Dialog->SetInitialDir(InitialDir);
    Dialog->SetFileName(FileName);
    // Added to the options already set, so the default ones stay.
    if (Save)
        Dialog->SetOptions(Dialog->Options() | OpenOption(ofOverwritePrompt));
    if (!Dialog->Execute())
        return false;
    FileName = Dialog->FileName();
    return true;
}
