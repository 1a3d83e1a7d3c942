/*
 * Downloads a setup program, shows the progress, starts the program and ends this one.
 * DoAutoUpgrade picks the target folder and opens the form; StartDownload begins the fetch, whose
 * callbacks update the bar and finally call Done. Meanwhile a timer that renews itself estimates
 * the time left from the movement of the bar. FHasTotal links these parts: until the size is
 * known, the label shows the fetcher's messages and no estimate is made.
 */
#include "UpgradeHelperMainForm.h"

#include "Format.h"
#include "OrvComCtrls.h"
#include "OrvQVFetchUrl.h"
#include "OrvQVRegistry.h"
#include "OrvQVUtils.h"
#include "OrvStdCtrls.h"
#include "OrvSystem.h"
#include "OrvSysUtils.h"
#include "Processes.h"
#include "UnicodeText.h"
#include "WidgetSet.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>

namespace {
// The texts this module shows the user, translated with the program.
ORV_RESOURCESTRING(UpgradeHelperMainForm, SCouldNotStart, "Could not start ");
ORV_RESOURCESTRING(UpgradeHelperMainForm, SPleaseWait, "Please wait...");
ORV_RESOURCESTRING(UpgradeHelperMainForm, SHttpsOnly, "The upgrade can only be downloaded over a secure connection (https): ");
ORV_RESOURCESTRING(UpgradeHelperMainForm, SEstimatedTimeRemaining, "Estimated time remaining");
// 125 seconds left give "Estimated time remaining: 2:05"; the seconds are padded to two digits.
ORV_RESOURCESTRING(UpgradeHelperMainForm, STimeRemainingFormat, "%s: %d:%.2d");
ORV_RESOURCESTRING(UpgradeHelperMainForm, SAutoUpgrade, "Auto Upgrade");
} // namespace

namespace {

// A shorter download is taken for a failed one and is not started; exactly 50000 is accepted.
constexpr Int64 SmallestSetupProgram = 50000;

// A steady clock does not jump when the system time is changed. Only differences between two
// readings mean anything.
double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void StartSetupProgram(const WideString& FileName)
{
    STARTUPINFOW Startup{};
    PROCESS_INFORMATION Process{};
    // The quotes keep a path with spaces together as one argument. CreateProcessW wants a writable
    // command line, hence the separate string.
    WideString CommandLine = u"\"" + FileName + u"\"";
    if (!CreateProcessW(FileName.c_str(), CommandLine.data(), nullptr, nullptr, false, NORMAL_PRIORITY_CLASS,
                        nullptr, nullptr, &Startup, &Process))
        throw EOrvGeneralError(WideLoadResString(&SCouldNotStart) + FileName);
    CloseHandle(Process.hProcess);
}

} // namespace

TUpgradeHelperMainForm::TUpgradeHelperMainForm(TComponent* AOwner) : TOrvFormQV(AOwner)
{
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvComCtrlClasses(), true);
    (void)Registered;
    // The control classes have to be registered before this call, and the labels can be used only
    // after it.
    ConstructBaseClassForm(this, TOrvFormQV::StaticClassInfo());
    FFetchUrl1 = new TOrvFetchUrl(this);
    // Once the size is known, the label keeps its waiting text and later messages are ignored.
    FFetchUrl1->OnMessage = [this](TObject*, const WideString& Text) {
        if (!FHasTotal)
            FLabel1->SetCaption(Text);
    };
    FFetchUrl1->OnProgress = [this](TObject*, Int64 Bytes, Int64 Total) {
        // Without a known total there is nothing to scale the bar by, so it is left alone.
        if (Total <= 0)
            return;
        FHasTotal = true;
        FLabel1->SetCaption(WideLoadResString(&SPleaseWait));
        FProgressBar1->SetVisible(true);
        FProgressBar1->SetMax(static_cast<int>(Total));
        FProgressBar1->SetPosition(static_cast<int>(Bytes));
    };
    FFetchUrl1->OnRequestDone = [this](TObject*, TStream* Stream, bool Errors) { Done(Stream, Errors); };
    FLabel1->SetCaption(WideLoadResString(&SPleaseWait));
    FEstTimeLbl->SetCaption(u"");
}

TUpgradeHelperMainForm::~TUpgradeHelperMainForm()
{
    // The pending timer's callback uses this form and must not fire after the form is gone.
    if (FTimer != 0)
        WidgetSet().KillTimer(FTimer);
}

const TClassInfo& TUpgradeHelperMainForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TUpgradeHelperMainForm>(u"TUpgradeHelperMainForm", &TOrvFormQV::StaticClassInfo())
            .Field(u"Label1", &TUpgradeHelperMainForm::FLabel1)
            .Field(u"ProgressBar1", &TUpgradeHelperMainForm::FProgressBar1)
            .Field(u"EstTimeLbl", &TUpgradeHelperMainForm::FEstTimeLbl)
            .Field(u"CancelBtn", &TUpgradeHelperMainForm::FCancelBtn)
            .Method(u"CancelBtnClick", &TUpgradeHelperMainForm::CancelBtnClick)
            .Build();
    return Info;
}

void TUpgradeHelperMainForm::StartDownload(const WideString& Url, const WideString& TargetFile)
{
    WideString Scheme, Host, ObjectName;
    int Port = 0;
    GetHttpUrlParts(Url, Scheme, Host, Port, ObjectName);
    // The setup program runs with the user's rights: it must come from the
    // server it claims to come from, unchanged on the way.
    if (Orv_WideLowerCase(Scheme) != u"https://")
        throw EOrvGeneralError(WideLoadResString(&SHttpsOnly) + Url);
    // Done reads this name when the fetch ends, so it is set before the fetch starts.
    FTargetFile = TargetFile;
    FFetchUrl1->FetchHttpUrl(Url, u"", u"", u"");
    ScheduleTick();
}

void TUpgradeHelperMainForm::ScheduleTick()
{
    // FTimer holds the one pending timer, or 0. The callback clears it before doing its work and
    // then arms the next one, so the destructor and Done know what to stop.
    FTimer = WidgetSet().SetTimer(5000, [this] {
        FTimer = 0;
        UpdateEstimate(SteadySeconds());
        ScheduleTick();
    });
}

void TUpgradeHelperMainForm::UpdateEstimate(double Now)
{
    if (!FHasTotal)
        return;
    const int Position = FProgressBar1->Position();
    // A negative time means there is no earlier reading. Requiring progress since the last one
    // also rules out a division by zero.
    if (FLastTickTime >= 0 && Position > FLastTickPosition) {
        // The remaining amount times the time per unit in the last interval. With a maximum of
        // 1000000, a move from 200000 to 300000 in 5 seconds leaves 700000 * 5 / 100000 = 35
        // seconds, shown as 0:35.
        const double Seconds = (FProgressBar1->Max() - Position) * (Now - FLastTickTime) /
                               (Position - FLastTickPosition);
        const int Left = static_cast<int>(std::lround(Seconds));
        // A download that would end in under five seconds never shows an estimate, but one already
        // shown keeps counting down below five.
        if (Left >= 5)
            FEstimateShown = true;
        if (FEstimateShown)
            FEstTimeLbl->SetCaption(Format(WideLoadResString(&STimeRemainingFormat),
                                           {WideLoadResString(&SEstimatedTimeRemaining), Left / 60, Left % 60}));
    }
    // Stored even when the bar has not moved, so the next estimate reflects only the latest
    // interval.
    FLastTickTime = Now;
    FLastTickPosition = Position;
}

void TUpgradeHelperMainForm::CancelBtnClick(TObject*)
{
    Close();
}

void TUpgradeHelperMainForm::CreateParams(TCreateParams& Params)
{
    TOrvFormQV::CreateParams(Params);
    Params.Style &= ~WS_MAXIMIZEBOX;
}

void TUpgradeHelperMainForm::DoClose(TCloseAction& Action)
{
    // The base class decides first and may refuse with caNone. Otherwise the form, which
    // DoAutoUpgrade created with new, is freed rather than hidden.
    TOrvFormQV::DoClose(Action);
    if (Action != caNone)
        Action = caFree;
}

void TUpgradeHelperMainForm::Done(TStream* Stream, bool ErrorsOccurred)
{
    // Stops the estimates first, so no tick comes while the file is written or an error is on the
    // screen.
    if (FTimer != 0) {
        WidgetSet().KillTimer(FTimer);
        FTimer = 0;
    }
    try {
        if (!ErrorsOccurred && Stream != nullptr) {
            // The position stands for the number of bytes received.
            if (Stream->Position() < SmallestSetupProgram)
                throw EOrvInternalError(u"Internal Error: Problem downloading upgrade file.");
            if (WideFileExists(FTargetFile))
                ForceDeleteFile(FTargetFile);
            {
                // The block closes the file before it is started, because Linux refuses to execute
                // a file that is still open for writing. A count of 0 makes CopyFrom copy the
                // whole stream from its beginning.
                TOrvFileStream Target(FTargetFile, fmCreate);
                Target.CopyFrom(Stream, 0);
            }
            // A newly created file is not executable; this lets its owner, and nobody else, read,
            // write and run it.
            chmod(Utf16ToUtf8(FTargetFile).c_str(), 0700);
            StartSetupProgram(FTargetFile);
        }
    } catch (const std::exception& E) {
        // An error is shown to the user, and the program still ends afterwards.
        Application()->ShowException(E);
    }
    // The running program must not hold its files while the setup program works.
    Application()->Terminate();
}

void DoAutoUpgrade(const WideString& Url, const WideString& SetupFileName, const WideString& RegistryKey)
{
    // The form is created before the others are closed because it is the one to be kept.
    auto* Form = new TUpgradeHelperMainForm(Application());
    CloseAllNonModalFormsExcept(Form, false);
    WideString Folder;
    {
        TOrvRegistryQV Registry(KEY_READ);
        Registry.SetRootKey(HKEY_CURRENT_USER);
        if (Registry.OpenKeyReadOnly(RegistryKey))
            Folder = Registry.ReadStringDef(u"InstallPath", u"");
    }
    // The program started from here runs with the user's rights, so it is
    // written only where nobody else can change it.
    struct stat Info{};
    // The order matters: Info is filled by stat before its fields are read. The mask 022 covers
    // writing by group and others, so a folder with mode 0755 is accepted while 0775 leads to a
    // temporary folder, as does one owned by somebody else.
    if (Folder.empty() || stat(Utf16ToUtf8(Folder).c_str(), &Info) != 0 || !S_ISDIR(Info.st_mode) ||
        Info.st_uid != getuid() || (Info.st_mode & 022) != 0)
        Folder = CreateGarbageCollectedTempPath();
    if (Folder.back() != u'/')
        Folder += u'/';
    Form->SetCaption(Application()->Title() + u" - " + WideLoadResString(&SAutoUpgrade));
    // A URL that is not https throws here, before the window is shown.
    Form->StartDownload(Url, Folder + SetupFileName);
    Form->Show();
}
