/*
 * Runs the setup wizard and the uninstaller as one form whose pages are the steps. Start prepares
 * the controls and shows the first page; NextBtnClick does the work of the page being left, and
 * GotoTab shows the next one and, for the download and install pages, starts their work itself.
 * Program files are copied when the location page is left, before packages are downloaded and
 * installed; shortcuts, file types and server registrations follow. Files written are gathered in
 * FWritten, which WriteUninstallEntry merges into the list the uninstaller later deletes from.
 * Where the user may not write the system's folders, changes are collected in a TElevatedPlan and
 * carried out with the administrator's rights.
 */
#include "OrvSetupForm.h"
#include "OrvSystem.h"

#include "Clock.h"
#include "Forms.h"
#include "Locales.h"
#include "OrvComboBoxQV.h"
#include "OrvFileCtrl.h"
#include "OrvListViews.h"
#include "OrvMiscUtils.h"
#include "OrvModuleInfoUtils.h"
#include "OrvMsgDialogs.h"
#include "OrvQVFetchUrl.h"
#include "OrvQVFlashMsg.h"
#include "OrvQVInet.h"
#include "OrvQVNeededComps.h"
#include "OrvQVProcessWait.h"
#include "OrvQVRegistry.h"
#include "OrvQVSetupFolders.h"
#include "OrvQVSetupUtils.h"
#include "OrvQVUtils.h"
#include "OrvQVVerUtils.h"
#include "OrvSetupElevation.h"
#include "OrvSetupFileCopy.h"
#include "OrvSetupPackages.h"
#include "OrvSetupStage.h"
#include "OrvSysUtils.h"
#include "OrvVynSysInit.h"
#include "OrvVynUtils.h"
#include "OrvWideFormat.h"
#include "Pictures.h"
#include "Streams.h"
#include "UnicodeText.h"
#include "WidgetSet.h"
#include "WinNls.h"
#include "WinReg.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace {
ORV_RESOURCESTRING(OrvSetupForm, SZeroFiles, "Internal Error: Zero Files.");
ORV_RESOURCESTRING(OrvSetupForm, SSetupFileNotFound, "Internal Error: Setup file not found: ");
ORV_RESOURCESTRING(OrvSetupForm, SUninstallerCaption, "%s (Uninstaller)");
ORV_RESOURCESTRING(OrvSetupForm, SSetupCaption, "%s %s Setup");
ORV_RESOURCESTRING(OrvSetupForm, STitle, "%s %s");
ORV_RESOURCESTRING(OrvSetupForm, SWelcome, "Welcome to the %s %s installation program.");
ORV_RESOURCESTRING(OrvSetupForm, SCongratulations, "Congratulations!  %s %s was successfully installed.");
ORV_RESOURCESTRING(OrvSetupForm, SAllowInternet, "Allow %s to connect to the Internet.");
ORV_RESOURCESTRING(OrvSetupForm, SLaunch, "Launch %s");
ORV_RESOURCESTRING(OrvSetupForm, SClickNextToRemove, "Click \"Next\" to remove %s from your computer.");
ORV_RESOURCESTRING(OrvSetupForm, SRemoved, "%s was successfully removed from your computer.");
ORV_RESOURCESTRING(OrvSetupForm, SFinish, "Finish");
ORV_RESOURCESTRING(OrvSetupForm, SDownload, "Download");
ORV_RESOURCESTRING(OrvSetupForm, SInstall, "Install");
ORV_RESOURCESTRING(OrvSetupForm, SRestart, "Restart");
ORV_RESOURCESTRING(OrvSetupForm, SUninstall, "Uninstall");
ORV_RESOURCESTRING(OrvSetupForm, SNext, "Next &>");
ORV_RESOURCESTRING(OrvSetupForm, SClosing, "Closing ");
ORV_RESOURCESTRING(OrvSetupForm, SCouldNotClose,
                   "Could not close %s.\r\n\r\nYou may try again.\r\n\r\nIf the error persists, you may need to restart "
                   "your computer.");
ORV_RESOURCESTRING(OrvSetupForm, SStillRunning, "%s has not closed yet.  It may be asking you about unsaved work.\r\n\r\n"
                                                "Wait longer?");
ORV_RESOURCESTRING(OrvSetupForm, SRerun, "You will need to re-run this program again to complete this setup.");
ORV_RESOURCESTRING(OrvSetupForm, SNoQuoteInFolder, "The installation folder can not contain a double quote.");
ORV_RESOURCESTRING(OrvSetupForm, SFolderNotFull, "The installation folder must be a full path, beginning with \"/\".");
ORV_RESOURCESTRING(OrvSetupForm, SSelectFolder, "Select Folder");
ORV_RESOURCESTRING(OrvSetupForm, SRegistryRemoveError, "Error removing registry key. (%s)");
ORV_RESOURCESTRING(OrvSetupForm, SRequires, "This program requires %s.\r\nYou can download it from %s");
ORV_RESOURCESTRING(OrvSetupForm, SConnectQuestion,
                   "This will require connecting to the Internet.  Would you like to proceed?");
ORV_RESOURCESTRING(OrvSetupForm, SDownloading, "Downloading \"%s\"");
// Minutes, then seconds padded to two digits: 125 seconds left shows as 2:05.
ORV_RESOURCESTRING(OrvSetupForm, SEstimate, "%s: %d:%.2d");
ORV_RESOURCESTRING(OrvSetupForm, SEstimatedTime, "Estimated time remaining");
ORV_RESOURCESTRING(OrvSetupForm, SInstalling, "Installing %s...");
ORV_RESOURCESTRING(OrvSetupForm, SComponents, "Components");
ORV_RESOURCESTRING(OrvSetupForm, SRequired, "Required");
ORV_RESOURCESTRING(OrvSetupForm, SOK, "OK");
ORV_RESOURCESTRING(OrvSetupForm, SDownloadFailed, "The package \"%s\" could not be downloaded.");

constexpr const char16_t* UninstallRoot = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// Holds the installed files as text, one path a line: WriteUninstallEntry extends it,
// DoUninstallActions deletes what it names.
constexpr const char16_t* ManifestValue = u"InstalledFiles";
// The highest row used of the NeededComps table. A row's index is also its bit in AppPreReqs, so
// row 3 is needed when bit 1 << 3 (8) is set.
constexpr int LastComponentRow = 10;
constexpr Cardinal StartDelayMilliseconds = 100;
constexpr Cardinal EstimateMilliseconds = 2500;

// Paths in this form are joined to file names by plain concatenation, so a folder passes through
// here first.
WideString Trailing(const WideString& Folder)
{
    return MakePath(Folder);
}

// Used where a language choice is written; StoredLangCode is its inverse. "ENU" is kept as "EXE"
// and read back as "ENU", while a code such as "DEU" is the same both ways.
WideString LangCodeToStore(const WideString& Code)
{
    return Code == u"ENU" ? WideString(u"EXE") : Code;
}

WideString StoredLangCode(const WideString& Code)
{
    return Code == u"EXE" ? WideString(u"ENU") : Code;
}

// Several settings written as one change of their root's store: written,
// and flushed to the disk, once rather than once each.
void CommitSettings(TRegistryBatch& Batch)
{
    // Commit reports failure by its return value. It is raised here so that the caller stops
    // instead of going on as if the settings had been kept.
    if (const DWORD error = Batch.Commit(); error != ERROR_SUCCESS)
        RaiseLastOSError(static_cast<int>(error));
}

// Waits while handling the application's messages, so the flash message and
// the wizard stay drawn.
void WaitHandlingMessages(Cardinal Milliseconds)
{
    // The end is fixed before the loop, so the time spent handling messages counts towards the
    // wait. A slow handler can still make the wait longer than asked.
    const auto end = GetTickCount64() + Milliseconds;
    while (GetTickCount64() < end) {
        Application()->ProcessMessages();
        // Ten milliseconds between rounds keep the loop from occupying a processor while it waits.
        usleep(10000);
    }
}

} // namespace

TOrvSetupForm::TOrvSetupForm(TComponent* AOwner, const WideString& SourcePath)
    : TOrvVynForm(AOwner), FFiles(std::make_unique<TOrvStringList>()),
      FNeededDownloads(std::make_unique<TOrvStringList>()), FWritten(std::make_unique<TOrvStringList>())
{
    // The initialiser of a static local runs once, so a second form registers nothing again. It
    // stands before ConstructBaseClassForm so that the control classes are known when the form is
    // built.
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvExtControlClasses(),
                                    RegisterOrvCommonControlClasses(), RegisterOrvComboBoxQVClasses(),
                                    RegisterOrvListViewClasses(), RegisterOrvComCtrlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    // Two components may come in the same package. The sorted list ignores the second mention, so
    // the package is downloaded once.
    FNeededDownloads->SetSorted(true);
    FNeededDownloads->SetDuplicates(dupIgnore);
    // Without a given source the files are taken from beside the running program. That is also how
    // a setup resumed from the installation folder finds them.
    FSourcePath = SourcePath.empty() ? GetExePath() : MakePath(SourcePath);
    // Kept as a replaceable function: Start and NeedsElevation ask only this whether a folder can
    // be written, so another answer must be set before Start is called.
    MayWriteFolder = [](const WideString& Folder) { return !FolderNeedsElevation(Folder); };
}

TOrvSetupForm::~TOrvSetupForm()
{
    // The timers' callbacks hold this form's pointer, so none may fire once the form is gone.
    StopTimer(FStartTimer);
    StopTimer(FUpdateEstTimer);
    StopTimer(FDownloadTimer);
    // Left to the very end because the program is still running from the file it removes.
    // DoUninstallActions sets the flag only after its other steps have succeeded.
    if (FDeleteSelf)
        DeleteApplicationWhenDone();
}

const TClassInfo& TOrvSetupForm::StaticClassInfo()
{
    using F = TOrvSetupForm;
    // Built on the first call and shared by later ones. The names are plain text that the compiler
    // does not check against the members, so a renamed control or handler needs its text looked at
    // too.
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TOrvSetupForm", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"IconImage", &F::IconImage)
                                       .Field(u"TitleLbl", &F::TitleLbl)
                                       .Field(u"TopBevel", &F::TopBevel)
                                       .Field(u"BottomBevel", &F::BottomBevel)
                                       .Field(u"Pages", &F::Pages)
                                       .Field(u"WelcomeTab", &F::WelcomeTab)
                                       .Field(u"WelcomeLbl", &F::WelcomeLbl)
                                       .Field(u"LocationTab", &F::LocationTab)
                                       .Field(u"InstallPathEdit", &F::InstallPathEdit)
                                       .Field(u"BrowseBtn", &F::BrowseBtn)
                                       .Field(u"CommonInstallBox", &F::CommonInstallBox)
                                       .Field(u"CountryBox", &F::CountryBox)
                                       .Field(u"LanguageBox", &F::LanguageBox)
                                       .Field(u"ConnectTab", &F::ConnectTab)
                                       .Field(u"ConnectLbl1", &F::ConnectLbl1)
                                       .Field(u"ConnectLbl2", &F::ConnectLbl2)
                                       .Field(u"ServersLbl", &F::ServersLbl)
                                       .Field(u"ServerList", &F::ServerList)
                                       .Field(u"DetailsBtn", &F::DetailsBtn)
                                       .Field(u"ComponentsGroup", &F::ComponentsGroup)
                                       .Field(u"ComponentList", &F::ComponentList)
                                       .Field(u"DownloadTab", &F::DownloadTab)
                                       .Field(u"FileLbl", &F::FileLbl)
                                       .Field(u"FileBar", &F::FileBar)
                                       .Field(u"TotalBar", &F::TotalBar)
                                       .Field(u"EstimateLbl", &F::EstimateLbl)
                                       .Field(u"InstallTab", &F::InstallTab)
                                       .Field(u"InstallMemo", &F::InstallMemo)
                                       .Field(u"DoneTab", &F::DoneTab)
                                       .Field(u"DoneLbl", &F::DoneLbl)
                                       .Field(u"DesktopShortcutBox", &F::DesktopShortcutBox)
                                       .Field(u"AllowInternetBox", &F::AllowInternetBox)
                                       .Field(u"LaunchBox", &F::LaunchBox)
                                       .Field(u"RestartTab", &F::RestartTab)
                                       .Field(u"UninstallTab", &F::UninstallTab)
                                       .Field(u"UninstallLbl", &F::UninstallLbl)
                                       .Field(u"RemoveFilesBox", &F::RemoveFilesBox)
                                       .Field(u"RemoveSettingsBox", &F::RemoveSettingsBox)
                                       .Field(u"DoneUninstallingTab", &F::DoneUninstallingTab)
                                       .Field(u"DoneUninstallingLbl", &F::DoneUninstallingLbl)
                                       .Field(u"CancelBtn", &F::CancelBtn)
                                       .Field(u"PrevBtn", &F::PrevBtn)
                                       .Field(u"NextBtn", &F::NextBtn)
                                       .Method(u"NextBtnClick", &F::NextBtnClick)
                                       .Method(u"PrevBtnClick", &F::PrevBtnClick)
                                       .Method(u"CancelBtnClick", &F::CancelBtnClick)
                                       .Method(u"BrowseBtnClick", &F::BrowseBtnClick)
                                       .Method(u"DetailsBtnClick", &F::DetailsBtnClick)
                                       .Method(u"RemoveFilesBoxClick", &F::RemoveFilesBoxClick)
                                       .Build();
    return Info;
}

// Takes the timer's variable by reference and sets it to 0, which means no timer is set. Stopping
// twice, or stopping one that never started, therefore does nothing.
void TOrvSetupForm::StopTimer(Cardinal& Timer)
{
    if (Timer != 0)
        WidgetSet().KillTimer(Timer);
    Timer = 0;
}

// Prepares the form for installing or uninstalling. The order matters: the file list comes first
// because file 0 stands for the product in titles, icon and paths, and the settings key is opened
// before FillComponentList because PackageManager reads from it.
void TOrvSetupForm::Start()
{
    FUninstalling = GetParamValue(u"/uninstall");
    // Noted now because after a restart the setup has another parent. WriteResumeEntry passes this
    // folder on, and the resumed run takes it back from /parentpath.
    FParentPath = WideExtractFilePath(GetParentProcessFileName());

    UpdateFiles(FFiles.get());
    if (FFiles->Count() == 0)
        throw EOrvGeneralError(WideLoadResString(&SZeroFiles));
    FSettings = std::make_unique<TOrvRegistryQV>();
    FSettings->GotoKey(InstallRegKey(), true);
    FillComponentList();

    const WideString name = AppName();
    if (!FUninstalling) {
        // Every source file is looked for before anything is shown or written. The uninstaller
        // skips this, since it needs no source files.
        for (int Index = 0; Index < FFiles->Count(); ++Index)
            if (!WideFileExists(FSourcePath + FFiles->Get(Index)))
                throw EOrvGeneralError(WideLoadResString(&SSetupFileNotFound) + FSourcePath + FFiles->Get(Index));
        const WideString version = FullVerToStr(GetFullVer(FSourcePath + FFiles->Get(0)), 2);
        SetCaption(WideFormat(WideLoadResString(&SSetupCaption), {name, version}));
        TitleLbl->SetCaption(WideFormat(WideLoadResString(&STitle), {name, version}));
        WelcomeLbl->SetCaption(WideFormat(WideLoadResString(&SWelcome), {name, version}));
        DoneLbl->SetCaption(WideFormat(WideLoadResString(&SCongratulations), {name, version}));
    } else {
        SetCaption(WideFormat(WideLoadResString(&SUninstallerCaption), {name}));
        TitleLbl->SetCaption(Caption());
    }
    AllowInternetBox->SetCaption(WideFormat(WideLoadResString(&SAllowInternet), {name}));
    LaunchBox->SetCaption(WideFormat(WideLoadResString(&SLaunch), {name}));
    UninstallLbl->SetCaption(WideFormat(WideLoadResString(&SClickNextToRemove), {name}));
    DoneUninstallingLbl->SetCaption(WideFormat(WideLoadResString(&SRemoved), {name}));

    // The folder of an earlier installation is offered again; otherwise the product's own folder
    // under the program files folder.
    InstallPathEdit->SetText(
        Trailing(FSettings->ReadStringDef(u"InstallPath", Trailing(GetProgramFilesDir()) + name)));
    PopulateCountryBox();
    SetIntBox(CountryBox, FSettings->ReadIntegerDef(u"CountryID", GetDefaultCountryIDFromWindows()));
    PopulateLanguageBox();
    // Comes after the language box is filled and the folder is set: it looks up the override under
    // the installed program's path, which is read from InstallPathEdit.
    SelectInstalledLanguage();
    DesktopShortcutBox->SetChecked(FSettings->ReadBoolDef(u"CreateDesktopShortcut", true));
    LaunchBox->SetChecked(FSettings->ReadBoolDef(u"LaunchAppAfterInstall", false));
    // For every user means the system prefix, which only an administrator
    // may write: where this user cannot, the rights are asked for when the
    // files are written, so the choice is not made for the user by default.
    const bool mayWriteSystem = MayWriteFolder(GetSystemPrefixDir());
    CommonInstallBox->SetChecked(FSettings->ReadBoolDef(u"PerformCommonInstall", mayWriteSystem));
    ShowIcon();

    // The uninstaller returns before the start timer is set, so it never resumes an installation.
    if (FUninstalling) {
        GotoTab(UninstallTab);
        return;
    }
    GotoTab(WelcomeTab);
    FStartTimer = WidgetSet().SetTimer(StartDelayMilliseconds, [this] {
        FStartTimer = 0;
        if (!GetParamValue(u"/resume"))
            return;
        // Removed before the work goes on, so that the next login does not start the setup again.
        DeleteResumeEntry();
        WideString parent;
        GetParamValue(u"/parentpath", parent);
        FParentPath = parent;
        UpdateNeededTypesAndDownloads();
        try {
            // Goes straight to the remaining components, as the program files were copied before
            // the restart. A failure has no caller to reach from a timer, so it is shown here; by
            // then InstallComponents has returned to the location page.
            GotoTab(InstallTab);
        } catch (...) {
            Application()->HandleException(this);
        }
    });
}

// Read from the edit box at each call rather than remembered, so the steps of installing and
// uninstalling follow whatever the box holds at that moment.
WideString TOrvSetupForm::InstallPath() const
{
    return Trailing(InstallPathEdit->Text());
}

WideString TOrvSetupForm::InstalledFile0() const
{
    return InstallPath() + FFiles->Get(0);
}

bool TOrvSetupForm::CommonInstall() const
{
    return CommonInstallBox->Checked();
}

// For a product named Foo the key ends in Uninstall\Orv.Foo. Writing, reading and deleting the
// entry must all use this one name.
WideString TOrvSetupForm::UninstallKey() const
{
    return WideString(UninstallRoot) + u"Orv." + AppName();
}

WideString TOrvSetupForm::AppTempPath() const
{
    return UserTempFolder(AppName() + u"Setup");
}

// Lists a file once, however many steps write it. The list lives only as long as this run;
// WriteUninstallEntry makes it last.
void TOrvSetupForm::NoteWritten(const WideString& File)
{
    if (FWritten->IndexOf(File) < 0)
        FWritten->Add(File);
}

void TOrvSetupForm::ShowIcon()
{
    const std::vector<Byte> picture = ProgramPicture(FSourcePath + FFiles->Get(0));
    // Without a picture in the program, the image the form already has is left alone.
    if (picture.empty())
        return;
    TMemoryStream stream;
    stream.Write(picture.data(), static_cast<int>(picture.size()));
    // Writing left the position at the end, where the image would find nothing to read.
    stream.SetPosition(0);
    auto image = std::make_unique<TBitmapImage>();
    image->LoadFromStream(stream);
    IconImage->Picture()->SetGraphic(std::move(image));
}

// ---- language box ----------------------------------------------------------------

void TOrvSetupForm::PopulateLanguageBox()
{
    const WideString file0 = FSourcePath + FFiles->Get(0);
    TOrvStringList candidates;
    // In the uninstaller the program may be missing from the source folder; the box then simply
    // stays empty.
    if (WideFileExists(file0))
        GetOptionalTranslations(file0, &candidates, true);
    std::vector<Word> ids;
    for (int Index = 0; Index < candidates.Count(); ++Index)
        ids.push_back(GetLangIDForModuleFileName(file0, candidates.Get(Index)));
    TOrvVynLangs& langs = VynLangs();
    LanguageBox->ItemsQV()->Clear();
    for (std::size_t Index = 0; Index < ids.size(); ++Index) {
        const Word id = ids[Index];
        // The count includes the language itself, so more than 1 means another locale of its
        // family is offered. With 0x0409 and 0x0809 (both primary 0x09) each shows its full name;
        // a lone 0x0407 shows the neutral name of primary 0x07.
        const bool shared = std::count_if(ids.begin(), ids.end(), [id](Word other) {
                                return PrimaryLangID(other) == PrimaryLangID(id);
                            }) > 1;
        // A language with one locale has no neutral entry: its own name then.
        const WideString neutral = langs.IndexOfLangID(PrimaryLangID(id)) >= 0 ? langs.NameForLangID(PrimaryLangID(id))
                                                                               : langs.NameForLangID(id);
        const WideString name = shared ? langs.NameForLangID(id) : neutral;
        // The item itself is the language code and the name is only what is shown beside it. The
        // searches below and NextBtnClick rely on getting the code from Items().
        LanguageBox->ItemsQV()->Add(langs.ExtForLangID(id), {name});
    }
    // The user's own language first, then its family, then any of its family.
    const WideString own = GetLocaleString(GetThreadLocale(), LOCALE_SABBREVLANGNAME);
    const int count = LanguageBox->Items()->Count();
    // For a Swiss German user this looks for "DES", then for "DE", and the loop then takes the
    // first entry beginning with "DE", such as "DEU".
    int chosen = LanguageBox->Items()->IndexOf(own);
    if (chosen < 0)
        chosen = LanguageBox->Items()->IndexOf(own.substr(0, 2));
    for (int Index = 0; chosen < 0 && Index < count; ++Index)
        if (WideSameText(LanguageBox->Items()->Get(Index).substr(0, 2), own.substr(0, 2)))
            chosen = Index;
    // Stays -1 when nothing of the family is offered. Nothing is selected then, and NextBtnClick
    // writes no language override.
    LanguageBox->SetItemIndex(chosen);
}

void TOrvSetupForm::SelectInstalledLanguage()
{
    // A language chosen at an earlier installation replaces the guess made from the user's locale.
    // One that is no longer offered leaves that guess in place.
    const WideString stored = ReadLanguageOverride(InstalledFile0());
    if (stored.empty())
        return;
    const int index = LanguageBox->Items()->IndexOf(StoredLangCode(stored));
    if (index >= 0)
        LanguageBox->SetItemIndex(index);
}

// ---- pages -------------------------------------------------------------------------

void TOrvSetupForm::GotoTab(TOrvTabSheet* Page)
{
    Pages->SetActivePage(Page);
    // An installation under way cannot be cancelled, and after the last page there is nothing left
    // to cancel.
    CancelBtn->SetEnabled(Page != InstallTab && Page != DoneTab && Page != DoneUninstallingTab);
    PrevBtn->SetEnabled(Page == LocationTab || Page == ConnectTab);
    NextBtn->SetEnabled(Page != DownloadTab && Page != InstallTab);
    // The estimate belongs to the download page alone. Every change of page ends it, and
    // DownloadComponents starts it anew when that page is entered.
    StopTimer(FUpdateEstTimer);
    // Done on every change of page, because the caption chosen below depends on whether anything
    // must be downloaded. It can raise EAbort when a needed component has no package, and the page
    // change then ends here.
    UpdateNeededTypesAndDownloads();

    WideString next = WideLoadResString(&SNext);
    if (Page == DoneTab) {
        next = WideLoadResString(&SFinish);
        // A product without such a setting gets the box unchecked and disabled, and NextBtnClick
        // writes nothing for it.
        const bool hasSwitch = !AllowInternetKey().empty();
        AllowInternetBox->SetChecked(hasSwitch &&
                                     GetRegUseInternet(AllowInternetRootKey(), AllowInternetKey(), AllowInternetValue()));
        AllowInternetBox->SetEnabled(hasSwitch);
    } else if (Page == ConnectTab) {
        next = WideLoadResString(&SDownload);
        ServerList->Items()->Clear();
        const std::vector<WideString> addresses = PackageManager()->ServerAddresses();
        for (const WideString& address : addresses) {
            WideString scheme, host, object;
            int port = 0;
            // Only host names are listed, each once. An address that cannot be taken apart is left
            // out rather than stopping the page.
            try {
                GetHttpUrlParts(address, scheme, host, port, object);
            } catch (const Exception&) {
                continue;
            }
            if (!host.empty() && ServerList->Items()->IndexOf(host) < 0)
                ServerList->Items()->Add(host);
        }
    } else if (Page == LocationTab && FNeededDownloads->Count() == 0) {
        next = WideLoadResString(&SInstall);
    } else if (Page == RestartTab) {
        next = WideLoadResString(&SRestart);
    } else if (Page == UninstallTab) {
        next = WideLoadResString(&SUninstall);
    } else if (Page == DoneUninstallingTab) {
        next = WideLoadResString(&SFinish);
    }
    NextBtn->SetCaption(next);
    // Last on purpose: both calls may move to a further page through GotoTab before they return.
    // Anything placed after them would overwrite that later page's buttons and caption.
    if (Page == DownloadTab)
        DownloadComponents();
    else if (Page == InstallTab)
        InstallComponents();
}

// Does the work of the page being left, then moves on. A failure raised before GotoTab leaves the
// user on the same page to try again.
void TOrvSetupForm::NextBtnClick(TObject*)
{
    TTabSheet* page = Pages->ActivePage();
    if (page == WelcomeTab) {
        GotoTab(LocationTab);
    } else if (page == LocationTab) {
        // Every program of the folder is started by a command line that
        // quotes its path, which a double quote would end early.
        if (InstallPath().find(u'"') != WideString::npos)
            throw EOrvGeneralError(WideLoadResString(&SNoQuoteInFolder));
        // A relative folder would depend on where the setup was started from.
        if (InstallPath().empty() || InstallPath()[0] != u'/')
            throw EOrvGeneralError(WideLoadResString(&SFolderNotFull));
        {
            // One commit covers the folder, country, language and scope. It comes before the
            // copying, so the choices are remembered even when the copying fails.
            TRegistryBatch settings(HKEY_CURRENT_USER);
            FSettings->WriteString(u"InstallPath", InstallPath());
            if (const Integer country = GetIntBox(CountryBox); country != -2)
                FSettings->WriteInteger(u"CountryID", country);
            const WideString code = LanguageBox->ItemIndex() >= 0
                                        ? LanguageBox->Items()->Get(LanguageBox->ItemIndex())
                                        : WideString();
            if (!code.empty()) {
                TOrvRegistryQV locales;
                locales.GotoKey(WideString(LocaleOverrideKey), true);
                // The override is kept per program under its full installed path, so each
                // executable gets its own value. SelectInstalledLanguage reads the one of file 0
                // back.
                for (int Index = 0; Index < FFiles->Count(); ++Index)
                    if (FileIsExecutable(FSourcePath + FFiles->Get(Index)))
                        locales.WriteString(InstallPath() + FFiles->Get(Index), LangCodeToStore(code));
            }
            FSettings->WriteBool(u"PerformCommonInstall", CommonInstall());
            CommitSettings(settings);
        }
        InstallProgramFiles();
        UpdateNeededTypesAndDownloads();
        // Matches the caption GotoTab gave the button: with nothing to download the installation
        // follows at once, otherwise the user first sees which servers will be reached.
        GotoTab(FNeededDownloads->Count() == 0 ? InstallTab : ConnectTab);
    } else if (page == ConnectTab) {
        GotoTab(DownloadTab);
    } else if (page == InstallTab) {
        GotoTab(DoneTab);
    } else if (page == DoneTab) {
        {
            TRegistryBatch settings(HKEY_CURRENT_USER);
            FSettings->WriteBool(u"CreateDesktopShortcut", DesktopShortcutBox->Checked());
            FSettings->WriteBool(u"LaunchAppAfterInstall", LaunchBox->Checked());
            if (!AllowInternetKey().empty())
                SetRegUseInternet(AllowInternetRootKey(), AllowInternetKey(), AllowInternetValue(),
                                  AllowInternetBox->Checked());
            CommitSettings(settings);
        }
        if (DesktopShortcutBox->Checked()) {
            // The shortcut may belong in a folder only the administrator can write, so both the
            // creation and the removal go through WriteSystemFiles.
            WriteSystemFiles([this] {
                CreateDesktopShortcut(CommonInstall(), InstalledFile0(), FWritten.get());
                // Removes the shortcut of the other scope, left by an earlier installation made
                // with the other choice. Where both scopes share one folder this would delete the
                // shortcut just made, so it is skipped.
                if (GetCommonDesktopDir() != GetDesktopDir())
                    DeleteDesktopShortcut(!CommonInstall(), InstalledFile0());
            });
            // The entry was last written before this shortcut existed; without a second writing
            // the uninstaller's list would lack it.
            WriteUninstallEntry();
        }
        if (LaunchBox->Checked())
            StartProgram(InstalledFile0(), InstallPath());
        Close();
    } else if (page == RestartTab) {
        Screen()->SetCursor(crHourGlass);
        // The session's manager decides whether this user may restart.
        PROCESS_INFORMATION info;
        StartProcess(u"systemctl reboot", SetupStartFlags, SetupShowWindow, info, NORMAL_PRIORITY_CLASS);
        CloseHandle(info.hProcess);
        Close();
    } else if (page == UninstallTab) {
        // Raises when a program would not close or the rights were refused, and the page saying
        // that all was removed is then not reached.
        DoUninstallActions();
        GotoTab(DoneUninstallingTab);
    } else if (page == DoneUninstallingTab) {
        Close();
    }
}

void TOrvSetupForm::PrevBtnClick(TObject*)
{
    TTabSheet* page = Pages->ActivePage();
    if (page == LocationTab)
        GotoTab(WelcomeTab);
    else if (page == ConnectTab || page == InstallTab)
        GotoTab(LocationTab);
}

void TOrvSetupForm::CancelBtnClick(TObject*)
{
    TTabSheet* page = Pages->ActivePage();
    // Cancelling on the restart page withdraws the automatic continuation, so the user is told to
    // start the setup again by hand.
    if (page == RestartTab && WideFileExists(ResumeEntryFile())) {
        DeleteResumeEntry();
        WideShowMessage(WideLoadResString(&SRerun));
    }
    if (page == DownloadTab) {
        // Covers the moment between two packages. When a package is just being fetched,
        // DownloadNextFile notices after its wait that the page has changed and stops there.
        StopTimer(FDownloadTimer);
        GotoTab(LocationTab);
        return;
    }
    Close();
}

void TOrvSetupForm::BrowseBtnClick(TObject*)
{
    // The dialog starts from the folder now in the box and changes the box only when one was
    // chosen.
    WideString folder = InstallPath();
    if (WideSelectDirectory(WideLoadResString(&SSelectFolder), u"", folder))
        InstallPathEdit->SetText(Trailing(folder));
}

void TOrvSetupForm::DetailsBtnClick(TObject*)
{
    ComponentsGroup->SetVisible(true);
    DetailsBtn->SetVisible(false);
    ConnectLbl1->SetVisible(false);
    ConnectLbl2->SetVisible(false);
    const int listHeight = ServerList->Height();
    // Stacks the list and its label upwards from the components group. With the group at 200, a
    // list 60 high goes to 132 (200 - 60 - 8) and a label 16 high to 112 (132 - 16 - 4).
    ServerList->SetTop(ComponentsGroup->Top() - listHeight - 8);
    ServersLbl->SetTop(ServerList->Top() - ServersLbl->Height() - 4);
}

void TOrvSetupForm::RemoveFilesBoxClick(TObject*)
{
    // Program files always go.
    if (!RemoveFilesBox->Checked()) {
        // Should checking the box raise the click again, the test above finds it checked and the
        // handler ends.
        RemoveFilesBox->SetChecked(true);
        WidgetSet().Beep();
    }
}

// ---- closing running programs ---------------------------------------------------

void TOrvSetupForm::CheckForRunningInstances()
{
    // Called before program files are replaced or removed. It returns once each process it asked
    // has ended, and raises when the user will not wait any longer.
    std::vector<WideString> programs;
    for (int Index = 0; Index < FFiles->Count(); ++Index)
        programs.push_back(InstallPath() + FFiles->Get(Index));
    // The result runs parallel to the programs: entry Index holds the processes of
    // programs[Index], and may be empty.
    const std::vector<std::vector<int>> processes = ProcessesOfPrograms(programs);
    for (std::size_t Index = 0; Index < programs.size(); ++Index) {
        const WideString& program = programs[Index];
        const std::vector<int>& running = processes[Index];
        // The processes were looked for together: one may have ended while
        // an earlier program was waited for, and its id be another's now.
        if (running.empty() || !WideSameText(ProcessFileName(running.front()), program) ||
            !ProcessIsRunning(running.front()))
            continue;
        const int process = running.front();
        const WideString name = WideExtractFileName(program);
        const WideString closing = WideLoadResString(&SClosing) + name;
        TOrvFlashForm* flash = FlashMessage(closing);
        auto show = [&](const WideString& Text) {
            UpdateFlash(flash, Text);
            if (OnCloseWaitText)
                OnCloseWaitText(Text);
        };
        show(closing);
        // Asked the way the desktop asks: the program closes its own windows,
        // so its questions about unsaved work still come.
        kill(process, SIGTERM);
        // One pass lasts at most 15 full rounds and 6 half ones, 18 rounds in all, before the user
        // is asked. Yes starts a new pass without sending the signal again; an ended process
        // leaves the loop at once.
        for (;;) {
            for (int Round = 1; Round <= 15 && ProcessIsRunning(process); ++Round) {
                // The first five rounds show the plain text. From the sixth the remaining rounds
                // are counted down: 16 - 6 gives 10, and the fifteenth shows 1.
                show(Round > 5 ? closing + u"  (" + Utf8ToUtf16(std::to_string(16 - Round)) + u")" : closing);
                WaitHandlingMessages(CloseWaitRoundMilliseconds);
            }
            for (int Step = 1; Step <= 6 && ProcessIsRunning(process); ++Step) {
                show(closing + WideString(Step, u'.'));
                WaitHandlingMessages(CloseWaitRoundMilliseconds / 2);
            }
            if (!ProcessIsRunning(process))
                break;
            // A program may wait for its user; the user decides how long.
            if (WideMessageDlg(WideFormat(WideLoadResString(&SStillRunning), {name}), mtConfirmation,
                               MsgDlgButton(mbYes) | MsgDlgButton(mbNo), 0) != mrYes) {
                // The message is held by a plain pointer, so it is deleted on this way out as well
                // as after the loop.
                delete flash;
                throw EOrvGeneralError(WideFormat(WideLoadResString(&SCouldNotClose), {name}));
            }
        }
        delete flash;
    }
}

// ---- installing ------------------------------------------------------------------

void TOrvSetupForm::WriteUninstallEntry()
{
    // The entry and its list of files change together.
    TRegistryBatch batch(HKEY_LOCAL_MACHINE);
    // Creates the entry or extends it, so it can be called after each step that writes files. Only
    // the paths in FWritten that the list lacks are added.
    TOrvRegistryQV machine;
    machine.SetRootKey(HKEY_LOCAL_MACHINE);
    machine.GotoKey(UninstallKey(), true);
    // An older installation's files stay listed until they are removed.
    TOrvStringList manifest;
    manifest.SetText(machine.ReadStringDef(ManifestValue, u""));
    // With A and B listed and B and C written now, the list becomes A, B, C. A resumed run starts
    // with an empty FWritten, so the files copied before the restart survive only through this
    // merging.
    for (int Index = 0; Index < FWritten->Count(); ++Index)
        if (manifest.IndexOf(FWritten->Get(Index)) < 0)
            manifest.Add(FWritten->Get(Index));
    machine.WriteString(u"DisplayName", AppName());
    machine.WriteString(u"DisplayIcon", InstalledFile0());
    // The quotes keep a folder with spaces in one piece, and the location page has refused a
    // folder that holds a quote. Start recognises the /uninstall switch.
    machine.WriteString(u"UninstallString",
                        u"\"" + InstallPath() + WideExtractFileName(GetExeFileName()) + u"\" /uninstall");
    machine.WriteString(ManifestValue, manifest.Text());
    CommitSettings(batch);
}

// Both folders count, since shortcuts and file types go under the system prefix even when the
// program folder can be written. An installation for this user alone never asks for rights. The
// answer follows the controls as they are now.
bool TOrvSetupForm::NeedsElevation() const
{
    return CommonInstall() && !(MayWriteFolder(InstallPath()) && MayWriteFolder(GetSystemPrefixDir()));
}

// The settings may name another program to ask for the rights; the running setup is what gets
// started with them.
void TOrvSetupForm::RunElevated(const TElevatedPlan& Plan, const WideString& PlanFolder)
{
    RunElevatedPlan(FSettings->ReadStringDef(u"ElevationProgram", DefaultElevationProgram), GetExeFileName(),
                    PlanFolder, Plan);
}

// Runs Work directly where this user may write. Otherwise the stage collects what Work changes
// under the system prefix, and one elevated step then carries it out.
void TOrvSetupForm::WriteSystemFiles(const std::function<void()>& Work)
{
    if (!NeedsElevation()) {
        Work();
        return;
    }
    TSystemFileStage stage(GetSystemPrefixDir());
    Work();
    TElevatedPlan plan;
    stage.AddTo(plan);
    // An empty plan asks for no rights. The stage's own folder serves as the plan's folder because
    // a staged file lying anywhere else refuses the plan.
    if (!plan.Empty())
        RunElevated(plan, stage.Folder());
}

// Copies the setup itself and the product's files into the installation folder and lists them for
// the uninstaller. It copies either in one elevated step or, where the user may write, directly
// through CopyAndListFiles.
void TOrvSetupForm::InstallProgramFiles()
{
    if (NeedsElevation()) {
        CheckForRunningInstances();
        TElevatedPlan plan;
        const WideString setupCopy = InstallPath() + WideExtractFileName(GetExeFileName());
        // A setup already running from the installation folder must not be copied onto itself. The
        // same holds for each product file below.
        if (!WideSameText(setupCopy, GetExeFileName()))
            plan.Copies.emplace_back(GetExeFileName(), setupCopy);
        for (int Index = 0; Index < FFiles->Count(); ++Index)
            if (!WideSameText(FSourcePath + FFiles->Get(Index), InstallPath() + FFiles->Get(Index)))
                plan.Copies.emplace_back(FSourcePath + FFiles->Get(Index), InstallPath() + FFiles->Get(Index));
        // Whatever the step wrote before a failure stays listed for the
        // uninstaller; a refusal writes nothing and lists nothing.
        auto noteCopied = [&] {
            bool any = false;
            // Checked apart from the copies, because the plan does not name the setup's copy when
            // it already runs from there.
            if (WideFileExists(setupCopy))
                NoteWritten(setupCopy);
            for (const auto& copy : plan.Copies)
                if (WideFileExists(copy.second)) {
                    NoteWritten(copy.second);
                    any = true;
                }
            if (any)
                WriteUninstallEntry();
        };
        try {
            // This plan holds only copies and no staged files, so the private temporary folder is
            // enough to carry it.
            RunElevated(plan, AppTempPath());
        } catch (...) {
            noteCopied();
            throw;
        }
        noteCopied();
        return;
    }
    // CopyFileIntoPlace needs the target folder to exist. The elevated plan creates the folders of
    // its copies itself.
    OrvForceDirectories(InstallPath());
    Screen()->SetCursor(crHourGlass);
    try {
        CheckForRunningInstances();
        // The setup's own copy, the uninstaller, is listed first.
        std::vector<std::pair<WideString, WideString>> files{
            {GetExeFileName(), InstallPath() + WideExtractFileName(GetExeFileName())}};
        for (int Index = 0; Index < FFiles->Count(); ++Index)
            files.emplace_back(FSourcePath + FFiles->Get(Index), InstallPath() + FFiles->Get(Index));
        CopyAndListFiles(files);
    } catch (...) {
        Screen()->SetCursor(crDefault);
        throw;
    }
    Screen()->SetCursor(crDefault);
}

// Copies side by side, then lists what is in place. A failure is raised only after every copy has
// ended and the successful ones have been listed.
void TOrvSetupForm::CopyAndListFiles(const std::vector<std::pair<WideString, WideString>>& Files)
{
    // Tells afterwards whether this call put anything new in the list, which decides if the entry
    // is worth writing after a failure.
    const int listedBefore = FWritten->Count();
    // A file installed from where it is needs no copy, and a target named
    // twice one copy.
    std::vector<std::pair<WideString, WideString>> copies;
    for (const auto& file : Files) {
        const auto sameTarget = [&file](const std::pair<WideString, WideString>& Other) {
            return WideSameText(Other.second, file.second);
        };
        // Each copy runs on its own thread and writes to the target's name with ".new" added, so
        // two copies to one target would write the same temporary file.
        if (!WideSameText(file.first, file.second) && std::none_of(copies.begin(), copies.end(), sameTarget))
            copies.push_back(file);
    }
    // With nothing to install before them, the servers register as soon as
    // their files are in place, while the others are still copied.
    const std::vector<WideString> servers = FNeededTypes.empty() ? ServerPrograms() : std::vector<WideString>();
    // The callback runs on the copying thread and must not raise, which is why StartRegistration
    // locks its list and stores a failure. The copies vector must stay unchanged until this
    // returns, since the threads refer into it.
    const std::vector<std::exception_ptr> failures = CopyFilesIntoPlace(copies, [&](std::size_t Index) {
        for (const WideString& server : servers)
            if (WideSameText(server, copies[Index].second))
                StartRegistration(server);
    });
    std::exception_ptr failure;
    // Goes through Files rather than copies, so that a file already in its place is listed too. Of
    // several failures the first in this order is kept.
    for (const auto& file : Files) {
        const auto copy = std::find_if(copies.begin(), copies.end(), [&file](const auto& Other) {
            return WideSameText(Other.second, file.second);
        });
        const std::exception_ptr failed =
            copy == copies.end() ? nullptr : failures[static_cast<std::size_t>(copy - copies.begin())];
        if (failed == nullptr)
            NoteWritten(file.second);
        else if (failure == nullptr)
            failure = failed;
    }
    if (failure == nullptr) {
        WriteUninstallEntry();
        return;
    }
    // What was copied before the failure stays listed for the uninstaller;
    // the failure itself is what the user is told.
    if (FWritten->Count() > listedBefore) {
        try {
            WriteUninstallEntry();
        } catch (const Exception&) {
        }
    }
    std::rethrow_exception(failure);
}

void TOrvSetupForm::DoFinalInstallTasks()
{
    for (int Index = 0; Index < FFiles->Count(); ++Index) {
        // Only a file carrying an object in the list gets a menu shortcut; DoUninstallActions
        // removes shortcuts by the same test.
        if (FFiles->Objects(Index) == nullptr)
            continue;
        const WideString program = InstallPath() + FFiles->Get(Index);
        CreateProgramGroupShortcut(CommonInstall(), AppName(), program, FWritten.get());
        // As with the desktop shortcut, the other scope's entry goes unless both scopes share one
        // folder, where it would be the one just created.
        if (GetCommonStartMenuProgramsDir() != GetStartMenuProgramsDir())
            DeleteProgramGroupShortcut(!CommonInstall(), AppName(), program);
    }
    if (!AppFileExt().empty())
        RegisterFileAssociation(AppFileExt(), InstalledFile0(), CommonInstall(), FWritten.get());
    // Comes after the shortcuts and file types, which have added their files to FWritten by then.
    WriteUninstallEntry();
}

void TOrvSetupForm::StartRegistration(const WideString& Program)
{
    // Held through both the search and the start, so two threads cannot start the same program
    // twice.
    std::lock_guard guard(FRegistrationsLock);
    for (const TRegistration& started : FRegistrations)
        if (WideSameText(started.Program, Program))
            return;
    TRegistration registration{Program, nullptr, nullptr};
    try {
        registration.Process = StartRegisterExe(Program);
    } catch (...) {
        // Stored instead of raised, because this may run on a copying thread.
        // DoFinalInstallTasksAndWait raises it later on the main path.
        registration.Failure = std::current_exception();
    }
    FRegistrations.push_back(std::move(registration));
}

void TOrvSetupForm::DoFinalInstallTasksAndWait()
{
    std::exception_ptr failure;
    try {
        // Those already started while the files were copied are skipped by name. The others run
        // beside the shortcut work below instead of after it.
        for (const WideString& program : ServerPrograms())
            StartRegistration(program);
        {
            TMimeDatabaseBatch batch;
            DoFinalInstallTasks();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Every registration has ended before the first failure is told.
    for (TRegistration& registration : FRegistrations) {
        try {
            // A stored failure marks a registration that has no process to wait for, so it must be
            // looked at first.
            if (registration.Failure != nullptr)
                std::rethrow_exception(registration.Failure);
            registration.Process->WaitForSuccess(false);
        } catch (...) {
            if (failure == nullptr)
                failure = std::current_exception();
        }
    }
    // Emptied even after a failure; otherwise StartRegistration would take a second attempt's
    // programs for started ones and skip them. No lock is needed, as the copying threads were
    // joined before this step.
    FRegistrations.clear();
    if (failure != nullptr)
        std::rethrow_exception(failure);
}

// ---- uninstalling ------------------------------------------------------------------

void TOrvSetupForm::DoUninstallActions()
{
    // Comes first, so that a program the user keeps open stops the removal while everything is
    // still there.
    CheckForRunningInstances();
    // Without the rights to the system's folders, what goes from them is
    // staged and goes in the one step that removes the program files.
    std::optional<TSystemFileStage> stage;
    // Must exist before the first shortcut is removed, since the removals below are to be staged
    // rather than tried directly.
    if (NeedsElevation())
        stage.emplace(GetSystemPrefixDir());
    DoPreUninstallTasks();
    for (int Index = 0; Index < FFiles->Count(); ++Index)
        if (FFiles->Objects(Index) != nullptr)
            for (const bool common : {true, false})
                DeleteProgramGroupShortcut(common, AppName(), InstallPath() + FFiles->Get(Index));
    for (const bool common : {true, false})
        DeleteDesktopShortcut(common, InstalledFile0());
    if (!AppFileExt().empty()) {
        TMimeDatabaseBatch batch;
        for (const bool common : {true, false})
            UnregisterFileAssociation(AppFileExt(), common);
    }

    // What this product wrote and nothing else: a file, never a folder.
    TElevatedPlan plan;
    // These paths usually stand in the manifest as well. A repeated one does no harm, because a
    // file is removed only where it still exists.
    for (int Index = 0; Index < FFiles->Count(); ++Index)
        plan.Deletes.push_back(InstallPath() + FFiles->Get(Index));
    // The step with the rights removes the running setup's own copy too (a
    // running program's file may go); else the copy removes itself at its end.
    const bool removedAtItsEnd = WideSameText(GetExePath(), InstallPath()) && !stage;
    const WideString setupCopy = InstallPath() + WideExtractFileName(GetExeFileName());
    if (!removedAtItsEnd)
        plan.Deletes.push_back(setupCopy);
    TOrvRegistryQV machine;
    machine.SetRootKey(HKEY_LOCAL_MACHINE);
    // Remembered so that failing to delete the entry counts as an error only when there was one.
    const bool listed = machine.KeyExists(UninstallKey());
    if (listed) {
        machine.GotoKey(UninstallKey(), false);
        TOrvStringList manifest;
        manifest.SetText(machine.ReadStringDef(ManifestValue, u""));
        for (int Index = 0; Index < manifest.Count(); ++Index) {
            const WideString file = manifest.Get(Index);
            // The manifest names the setup's own copy too. It is left out when that copy is the
            // running program and removes itself at its end.
            if (!(removedAtItsEnd && WideSameText(file, setupCopy)))
                plan.Deletes.push_back(file);
        }
        machine.GotoKey(u"\\", false);
    }
    // While the running copy is still in the folder it cannot be empty, so removing it is not
    // tried here.
    if (!removedAtItsEnd)
        plan.EmptyFolders.push_back(InstallPath());

    // The entry goes only once its files are gone, so a refusal keeps it.
    if (stage) {
        stage->AddTo(plan);
        // Raises when the rights are refused, so the settings and the entry below stay and the
        // uninstaller can be run again.
        RunElevated(plan, stage->Folder());
    } else {
        for (const WideString& file : plan.Deletes)
            ForceDeleteFileIfExists(file);
        for (const WideString& folder : plan.EmptyFolders)
            WideRemoveDir(folder);
    }
    if (RemoveSettingsBox->Checked()) {
        DoRemoveSettings();
        TRegistry user;
        user.SetRootKey(HKEY_CURRENT_USER);
        user.DeleteKey(InstallRegKey());
    }
    if (listed && !machine.DeleteKey(UninstallKey()))
        throw EOrvGeneralError(WideFormat(WideLoadResString(&SRegistryRemoveError), {UninstallKey()}));
    // Set after everything that can fail: an uninstaller that stopped halfway keeps its own file
    // for another try.
    if (removedAtItsEnd)
        FDeleteSelf = true;
}

// ---- components --------------------------------------------------------------------

std::unique_ptr<TSetupPackageManager> TOrvSetupForm::PackageManager() const
{
    return std::make_unique<TSetupPackageManager>(FSettings->ReadStringDef(u"PackageManager", u""));
}

// Answers from FInstalledVersions where it can. A first question also fetches the other needed
// rows: with AppPreReqs 36 (bits 2 and 5), asking for row 2 fills in row 5 as well. A component
// without a package gets 0.
Cardinal TOrvSetupForm::InstalledVersion(int Row)
{
    if (const auto known = FInstalledVersions.find(Row); known != FInstalledVersions.end())
        return known->second;
    // Every component's package the product needs is asked for at once.
    std::vector<int> rows{Row};
    for (int Other = 0; Other <= LastComponentRow; ++Other)
        if (Other != Row && (AppPreReqs() & (1u << Other)) != 0 && FInstalledVersions.count(Other) == 0)
            rows.push_back(Other);
    std::vector<int> asked;
    std::vector<WideString> packages;
    for (const int Each : rows) {
        const WideString package = PackageForComponent(Each);
        if (package.empty()) {
            FInstalledVersions[Each] = 0;
        } else {
            asked.push_back(Each);
            packages.push_back(package);
        }
    }
    if (!packages.empty()) {
        const std::vector<Cardinal> versions = PackageManager()->InstalledVersions(packages);
        // The versions come back in the order of the packages, and asked holds the row of each, so
        // the two are matched by position.
        for (std::size_t Index = 0; Index < asked.size(); ++Index)
            FInstalledVersions[asked[Index]] = versions[Index];
    }
    return FInstalledVersions[Row];
}

void TOrvSetupForm::FillComponentList()
{
    ComponentList->Items()->Clear();
    const std::vector<TNeededComp>& rows = NeededComps();
    for (int Row = 0; Row <= LastComponentRow && Row < static_cast<int>(rows.size()); ++Row) {
        if ((AppPreReqs() & (1u << Row)) == 0)
            continue;
        const Cardinal installed = InstalledVersion(Row);
        auto* item = static_cast<TOrvListItem*>(ComponentList->Items()->Add());
        item->SetCaption(rows[Row].DisplayName);
        item->SubItems()->Add(AppVerToStr(rows[Row].MinVersion));
        item->SubItems()->Add(AppVerToStr(installed));
        // Uses the same comparison as UpdateNeededTypesAndDownloads, so a row marked as required
        // is one the setup will install.
        item->SubItems()->Add(WideLoadResString(installed < rows[Row].MinVersion ? &SRequired : &SOK));
    }
}

// Rebuilds both lists from nothing: FNeededTypes holds the rows to install, FNeededDownloads the
// packages to fetch. Two rows sharing a package give one download but stay two rows.
void TOrvSetupForm::UpdateNeededTypesAndDownloads()
{
    FNeededDownloads->Clear();
    FNeededTypes.clear();
    const std::vector<TNeededComp>& rows = NeededComps();
    for (int Row = 0; Row <= LastComponentRow && Row < static_cast<int>(rows.size()); ++Row) {
        if ((AppPreReqs() & (1u << Row)) == 0)
            continue;
        const WideString package = PackageForComponent(Row);
        if (!package.empty() && InstalledVersion(Row) >= rows[Row].MinVersion)
            continue;
        FNeededTypes.insert(Row);
        // The setup cannot install such a component itself. The user is told where to get it, the
        // application is asked to end, and EAbort stops whatever step called this.
        if (package.empty()) {
            WideShowMessage(WideFormat(WideLoadResString(&SRequires), {rows[Row].DisplayName, rows[Row].DownloadBase}));
            Application()->Terminate();
            throw EAbort(u"");
        }
        // The object is the row number stored as a pointer, not a real object, and must never be
        // followed.
        FNeededDownloads->AddObject(package, reinterpret_cast<TObject*>(static_cast<std::intptr_t>(Row)));
    }
}

void TOrvSetupForm::DownloadComponents()
{
    UpdateNeededTypesAndDownloads();
    EstimateLbl->SetCaption(u"");
    if (FNeededDownloads->Count() == 0) {
        GotoTab(InstallTab);
        return;
    }
    if (!UseWinInet(AllowInternetRootKey(), AllowInternetKey(), AllowInternetValue())) {
        if (WideMessageDlg(WideLoadResString(&SConnectQuestion), mtWarning,
                           MsgDlgButton(mbYes) | MsgDlgButton(mbNo) | MsgDlgButton(mbCancel), 0) != mrYes)
            throw EAbort(u"");
        UseWinInet(HKEY_CURRENT_USER, u"", u"");
    }
    // The bar counts packages, not bytes, and the estimate is worked out from that same count.
    TotalBar->SetMax(FNeededDownloads->Count());
    TotalBar->SetPosition(0);
    FDownloadsDone = 0;
    FStartTime = Now();
    FUpdateEstTimer = WidgetSet().SetTimer(EstimateMilliseconds, [this] { UpdateEstimate(); });
    // Started once the page is drawn.
    FDownloadTimer = WidgetSet().SetTimer(1, [this] {
        FDownloadTimer = 0;
        DownloadNextFile();
    });
}

// Fetches the first package of the list and removes it once it has succeeded, then sets a timer
// for the next one. The list thus always begins with what is still to be fetched.
void TOrvSetupForm::DownloadNextFile()
{
    if (FNeededDownloads->Count() == 0)
        throw EOrvInternalError(u"Internal Error: No more files to download.");
    const WideString package = FNeededDownloads->Get(0);
    FileLbl->SetCaption(WideFormat(WideLoadResString(&SDownloading), {package}));
    FileBar->SetMax(1);
    FileBar->SetPosition(0);
    const DWORD result =
        RunProcessAndWaitEx(PackageManager()->DownloadCommand(package), true, SetupStartFlags, SetupShowWindow);
    // Looked at before the result, so that a cancelled download neither reports a failure nor
    // moves the wizard on.
    if (Pages->ActivePage() != DownloadTab)
        return; // cancelled meanwhile
    if (result != 0) {
        GotoTab(LocationTab);
        WideShowMessage(WideFormat(WideLoadResString(&SDownloadFailed), {package}));
        return;
    }
    FileBar->SetPosition(1);
    FNeededDownloads->Delete(0);
    TotalBar->SetPosition(++FDownloadsDone);
    if (FNeededDownloads->Count() == 0) {
        GotoTab(InstallTab);
        return;
    }
    // A timer rather than a direct call lets the window handle its messages between packages and
    // gives Cancel something to stop.
    FDownloadTimer = WidgetSet().SetTimer(1, [this] {
        FDownloadTimer = 0;
        try {
            DownloadNextFile();
        } catch (...) {
            Application()->HandleException(this);
        }
    });
}

WideString DownloadEstimateText(double ElapsedSeconds, int Total, int Done, const WideString& Shown)
{
    // Too early, or nothing yet to judge the speed by.
    if (Done <= 0 || ElapsedSeconds < 10)
        return {};
    // The average time per finished package times the packages left: 60 seconds for 2 of 5 gives
    // 60 * 3 / 2 = 90, shown as 1:30. The test above keeps Done from being 0 here.
    const int remaining = static_cast<int>(std::lround(ElapsedSeconds * (Total - Done) / Done));
    // A few seconds left are not worth a new line.
    if (Shown.empty() && remaining <= 4)
        return {};
    return WideFormat(WideLoadResString(&SEstimate), {WideLoadResString(&SEstimatedTime), remaining / 60, remaining % 60});
}

void TOrvSetupForm::UpdateEstimate()
{
    // Each run sets the timer for the next one; GotoTab ends the chain when the page is left.
    FUpdateEstTimer = WidgetSet().SetTimer(EstimateMilliseconds, [this] { UpdateEstimate(); });
    // Now counts in days, so the difference times 86400 gives seconds: 0.001 of a day is 86.4
    // seconds.
    EstimateLbl->SetCaption(DownloadEstimateText((Now() - FStartTime) * 86400.0, TotalBar->Max(), TotalBar->Position(),
                                                 EstimateLbl->Caption()));
}

// The desktop starts the entries of this folder when the user logs in, which is how the setup
// continues after a restart.
WideString TOrvSetupForm::ResumeEntryFile() const
{
    return GetUserConfigDir() + u"/autostart/" + SetupName() + u".desktop";
}

void TOrvSetupForm::WriteResumeEntry()
{
    // Starts the copy in the installation folder, which was put there when the location page was
    // left. Start reads both switches: /resume to continue and /parentpath to restore FParentPath.
    MakeAutostartEntry(ResumeEntryFile(), SetupName(),
                       {InstallPath() + WideExtractFileName(GetExeFileName()), u"/parentpath=" + FParentPath,
                        u"/resume"});
}

void TOrvSetupForm::DeleteResumeEntry()
{
    if (WideFileExists(ResumeEntryFile()))
        ForceDeleteFile(ResumeEntryFile());
}

void TOrvSetupForm::InstallComponents()
{
    try {
        InstallMemo->Lines()->Clear();
        InstallMemo->Lines()->Add(WideFormat(WideLoadResString(&SInstalling), {WideLoadResString(&SComponents)}));
        const auto manager = PackageManager();
        const std::vector<TNeededComp>& rows = NeededComps();
        bool restart = false;
        // Goes by the needed rows rather than by the downloads, from which fetched packages have
        // already been taken out.
        for (const int Row : FNeededTypes) {
            if (Row > LastComponentRow || (AppPreReqs() & (1u << Row)) == 0)
                continue;
            if (rows[Row].Reboot) {
                try {
                    // Written before the package is installed, so the entry is in place whenever
                    // the restart comes. When it cannot be written the installation still goes on,
                    // and the user is told to run the setup again.
                    WriteResumeEntry();
                } catch (const Exception&) {
                    WideShowMessage(WideLoadResString(&SRerun));
                }
            }
            InstallMemo->Lines()->Add(WideFormat(WideLoadResString(&SInstalling), {rows[Row].DisplayName}));
            const WideString command = manager->InstallCommand(PackageForComponent(Row));
            Screen()->SetCursor(crHourGlass);
            DWORD result = 0;
            try {
                result = RunProcessAndWaitEx(command, true, SetupStartFlags, SetupShowWindow);
            } catch (...) {
                Screen()->SetCursor(crDefault);
                throw;
            }
            Screen()->SetCursor(crDefault);
            // The package just installed makes the remembered versions out of date; the next page
            // change would otherwise still count the component as needed.
            FInstalledVersions.clear();
            // Some components report success by a code of their own besides 0, which their row
            // names.
            if (result != 0 && result != rows[Row].AcceptedExitCode)
                RaiseProcessFailed(command, result);
            if (rows[Row].Reboot) {
                restart = true;
                // The remaining components wait for the resumed run, which works out anew what is
                // still missing.
                break;
            }
        }
        if (!restart) {
            // The shortcuts, file types and registrations run as one piece of work, so the
            // administrator's rights are asked for at most once here. After a pending restart they
            // are left to the resumed run.
            WriteSystemFiles([this] { DoFinalInstallTasksAndWait(); });
            GotoTab(DoneTab);
        } else {
            GotoTab(RestartTab);
        }
    } catch (...) {
        // Returns to a page with working buttons before the failure is passed on, since the
        // install page has all three disabled.
        GotoTab(LocationTab);
        throw;
    }
}
