// The setup wizard: a generic form that installs, upgrades and uninstalls a
// product it learns of through its virtual operations (which files, which
// name, which settings key, which components, which document type). It
// walks the user through fixed pages, writes the choices where the
// installed programs read them, asks running copies of the programs to
// close, copies the files, brings the required system packages up to date,
// makes shortcuts and document types, and undoes all of it with
// "/uninstall". Every file it writes is listed in the uninstall entry, and
// the uninstaller removes exactly those.
#pragma once

#include "OrvCommonControls.h"
#include "OrvComCtrls.h"
#include "OrvExtCtrls.h"
#include "OrvStdCtrls.h"
#include "OrvVynForms.h"
#include "SysTypes.h"

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class TOrvComboBoxQV;
class TOrvListView;
class TOrvRegistryQV;
class TOrvStringList;
class TSetupPackageManager;
class TStartedProcess;
struct TElevatedPlan;

// The estimate line of the download page: "Estimated time remaining: m:ss"
// once 10 seconds have passed and some of the Total is Done, and then only
// when more than 4 seconds remain or a line is Shown already; else empty.
WideString DownloadEstimateText(double ElapsedSeconds, int Total, int Done, const WideString& Shown);

class TOrvSetupForm : public TOrvVynForm {
public:
    // Reads the command line and the settings and opens the first page;
    // "Internal Error: ..." problems raise EOrvGeneralError (the entry ends
    // the program with it).
    // SourcePath: the folder the files are installed from (the setup
    // program's own when empty).
    TOrvSetupForm(TComponent* AOwner, const WideString& SourcePath);
    ~TOrvSetupForm() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvImage* IconImage = nullptr;
    TOrvLabel* TitleLbl = nullptr;
    TOrvBevel* TopBevel = nullptr;
    TOrvBevel* BottomBevel = nullptr;
    TOrvPageControl* Pages = nullptr;
    TOrvTabSheet* WelcomeTab = nullptr;
    TOrvLabel* WelcomeLbl = nullptr;
    TOrvTabSheet* LocationTab = nullptr;
    TOrvEdit* InstallPathEdit = nullptr;
    TOrvButton* BrowseBtn = nullptr;
    TOrvCheckBox* CommonInstallBox = nullptr;
    TOrvComboBox* CountryBox = nullptr;
    TOrvComboBoxQV* LanguageBox = nullptr;
    TOrvTabSheet* ConnectTab = nullptr;
    TOrvLabel* ConnectLbl1 = nullptr;
    TOrvLabel* ConnectLbl2 = nullptr;
    TOrvLabel* ServersLbl = nullptr;
    TOrvListBox* ServerList = nullptr;
    TOrvButton* DetailsBtn = nullptr;
    TOrvGroupBox* ComponentsGroup = nullptr;
    TOrvListView* ComponentList = nullptr;
    TOrvTabSheet* DownloadTab = nullptr;
    TOrvLabel* FileLbl = nullptr;
    TOrvProgressBar* FileBar = nullptr;
    TOrvProgressBar* TotalBar = nullptr;
    TOrvLabel* EstimateLbl = nullptr;
    TOrvTabSheet* InstallTab = nullptr;
    TOrvMemo* InstallMemo = nullptr;
    TOrvTabSheet* DoneTab = nullptr;
    TOrvLabel* DoneLbl = nullptr;
    TOrvCheckBox* DesktopShortcutBox = nullptr;
    TOrvCheckBox* AllowInternetBox = nullptr;
    TOrvCheckBox* LaunchBox = nullptr;
    TOrvTabSheet* RestartTab = nullptr;
    TOrvTabSheet* UninstallTab = nullptr;
    TOrvLabel* UninstallLbl = nullptr;
    TOrvCheckBox* RemoveFilesBox = nullptr;
    TOrvCheckBox* RemoveSettingsBox = nullptr;
    TOrvTabSheet* DoneUninstallingTab = nullptr;
    TOrvLabel* DoneUninstallingLbl = nullptr;
    TOrvButton* CancelBtn = nullptr;
    TOrvButton* PrevBtn = nullptr;
    TOrvButton* NextBtn = nullptr;

    void NextBtnClick(TObject* Sender);
    void PrevBtnClick(TObject* Sender);
    void CancelBtnClick(TObject* Sender);
    void BrowseBtnClick(TObject* Sender);
    void DetailsBtnClick(TObject* Sender);
    void RemoveFilesBoxClick(TObject* Sender);

    // The one way to change pages.
    void GotoTab(TOrvTabSheet* Page);

    // The folder the files are installed from (the setup program's own).
    WideString SourcePath() const { return FSourcePath; }
    WideString InstallPath() const;
    // The file names to install, each with object 1 for a program.
    TOrvStringList* Files() const { return FFiles.get(); }
    WideString ParentPath() const { return FParentPath; }
    WideString SetupName() const { return AppName() + u"Setup"; }
    const std::set<int>& NeededTypes() const { return FNeededTypes; }
    // The packages still to install, each with its component row.
    TOrvStringList* NeededDownloads() const { return FNeededDownloads.get(); }
    // The running program asked to end: its process id and the rounds left.
    // The waiting shows the rounds in the flash message; a hook lets the
    // tests see every text it shows.
    std::function<void(const WideString& Text)> OnCloseWaitText;
    // How long one round of waiting for a program lasts.
    Cardinal CloseWaitRoundMilliseconds = 1000;
    // Whether this user may write in a folder (or create it); where not, an
    // install for every user asks for the administrator's rights. The tests
    // stand in for a user without them.
    std::function<bool(const WideString& Folder)> MayWriteFolder;

    void UpdateNeededTypesAndDownloads();
    void CheckForRunningInstances();
    void InstallProgramFiles();
    void DoUninstallActions();
    void DownloadComponents();
    void InstallComponents();
    // The desktop entry that resumes the setup after a restart.
    WideString ResumeEntryFile() const;

    // The files written so far by this run, for the uninstall entry.
    TOrvStringList* Written() const { return FWritten.get(); }

    // The product's answers.
    virtual void DoFinalInstallTasks();
    virtual void DoPreUninstallTasks() {}
    // The user's settings of the product's companions, removed once the
    // files are gone when the user asked for the settings to go.
    virtual void DoRemoveSettings() {}
    virtual void UpdateFiles(TOrvStrings* List) = 0;
    virtual Word AppPreReqs() const = 0;
    virtual WideString AppName() const = 0;
    virtual WideString AppFileExt() const = 0;
    virtual HKEY AllowInternetRootKey() const = 0;
    virtual WideString AllowInternetKey() const = 0;
    virtual WideString AllowInternetValue() const = 0;
    virtual WideString InstallRegKey() const = 0;
    virtual void PopulateCountryBox() = 0;
    virtual Integer GetDefaultCountryIDFromWindows() = 0;
    // The folder downloaded packages are kept in while the setup runs.
    WideString AppTempPath() const;

protected:
    // Runs the start-up; the product's constructor calls it once its own
    // fields are ready (a base constructor cannot reach the product's answers).
    void Start();
    bool Uninstalling() const { return FUninstalling; }
    bool CommonInstall() const;
    // The registry key of the machine-wide uninstall entry.
    WideString UninstallKey() const;
    void NoteWritten(const WideString& File);
    // Writes the machine-wide uninstall entry with every file written so far.
    void WriteUninstallEntry();
    // The installed programs that register their automation server
    // ("/RegServer") once they and the components are in place. A
    // registration runs while the other files are copied and the final
    // tasks go on, and is waited for, its failure raised, once those and the
    // desktop's caches are done.
    virtual std::vector<WideString> ServerPrograms() const { return {}; }

private:
    void PopulateLanguageBox();
    void SelectInstalledLanguage();
    void ShowIcon();
    void FillComponentList();
    WideString InstalledFile0() const;
    void WriteResumeEntry();
    void DeleteResumeEntry();
    void DownloadNextFile();
    void UpdateEstimate();
    void StopTimer(Cardinal& Timer);
    std::unique_ptr<TSetupPackageManager> PackageManager() const;
    // For every user into a folder this user cannot write: the file steps
    // then run with the administrator's rights.
    bool NeedsElevation() const;
    // PlanFolder: private to this user, holding the plan's staged files.
    void RunElevated(const TElevatedPlan& Plan, const WideString& PlanFolder);
    // Runs Work, which writes and deletes files of the system's shared
    // folders (menu entries, document types, icons); where the install needs
    // the rights, they are staged and then put in place with them.
    void WriteSystemFiles(const std::function<void()>& Work);
    // The installed version of a component's package, asked of the package
    // manager once per run until something is installed; the packages of
    // every component not yet known are asked for together.
    Cardinal InstalledVersion(int Row);
    // Copies each file (source, target) into place and lists the targets
    // that are there in the uninstall entry, in the order given, also when a
    // copy failed (its failure is then raised).
    void CopyAndListFiles(const std::vector<std::pair<WideString, WideString>>& Files);
    // Starts Program's registration unless it is started already; on any
    // thread (a copy's), keeping a failure to start for the wait.
    void StartRegistration(const WideString& Program);
    // Runs the final install tasks and waits for the registrations.
    void DoFinalInstallTasksAndWait();

    bool FUninstalling = false;
    bool FDeleteSelf = false;
    WideString FSourcePath;
    WideString FParentPath;
    std::unique_ptr<TOrvStringList> FFiles;
    std::unique_ptr<TOrvStringList> FNeededDownloads;
    std::unique_ptr<TOrvStringList> FWritten;
    std::unique_ptr<TOrvRegistryQV> FSettings;
    std::set<int> FNeededTypes;
    double FStartTime = 0;
    Cardinal FStartTimer = 0;
    Cardinal FUpdateEstTimer = 0;
    Cardinal FDownloadTimer = 0;
    int FDownloadsDone = 0;
    std::map<int, Cardinal> FInstalledVersions;
    struct TRegistration {
        WideString Program;
        std::unique_ptr<TStartedProcess> Process;
        std::exception_ptr Failure;
    };
    std::mutex FRegistrationsLock;
    std::vector<TRegistration> FRegistrations;
};
