// The address-book synchronisation's settings and shared session (see OutlookSyncSettingsFrm.h).
#include "OutlookSyncSettingsFrm.h"

#include "Forms.h"
#include "OrvFileCtrl.h"
#include "OrvQVRegistry.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"

namespace {

constexpr WideStringView SettingsKey = u"\\Software\\Orv\\OrvZel\\EasyOutlookSync";

// Points at the form GetLaunchForm made, or is null before the first call and again after that
// form is destroyed.
TEasyOutlookSyncLaunchForm* LaunchForm = nullptr;

} // namespace

// The profile goes into its box before the folders are looked at, because filling in default
// folders opens the session for whatever profile the box then shows.
TEasyOutlookSyncLaunchForm::TEasyOutlookSyncLaunchForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The static initialiser registers the control classes once per process, before the first form
    // builds its controls.
    static const bool Registered = (RegisterOrvStdControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    THourGlass HourGlass;
    for (const WideString& Profile : GetStoreProfiles())
        ProfileBox->Items()->Add(Profile);
    TOrvRegistryQV Registry;
    Registry.GotoKey(WideString(SettingsKey), true);
    // Setting the box can run UseMapiClick; with FUserCount still 0 that handler cannot throw
    // here.
    UseMapi->SetChecked(Registry.ReadBoolDef(u"UseMapi", true));
    ProfileBox->SetText(Registry.ReadStringDef(u"Profile", DefaultMapiProfile));
    ContactsPathEdit->SetText(Registry.ReadStringDef(u"ContactsFolder", u""));
    TasksPathEdit->SetText(Registry.ReadStringDef(u"TasksFolder", u""));
    CalendarPathEdit->SetText(Registry.ReadStringDef(u"CalendarFolder", u""));
    // Remembers the loaded profile, so that a later click which leaves it unchanged does not
    // overwrite the loaded folder paths.
    FProfileShown = ProfileBox->Text();
    if (ContactsPathEdit->Text().empty() || TasksPathEdit->Text().empty() || CalendarPathEdit->Text().empty())
        ResetFolderLocationsToDefault();
}

TEasyOutlookSyncLaunchForm::~TEasyOutlookSyncLaunchForm()
{
    // A form made directly, as the tests do, is not the shared one and must leave the pointer
    // alone.
    if (LaunchForm == this)
        LaunchForm = nullptr;
}

const TClassInfo& TEasyOutlookSyncLaunchForm::StaticClassInfo()
{
    using T = TEasyOutlookSyncLaunchForm;
    // Built on the first call and kept, so every form of the class shares one description.
    static const TClassInfo Info =
        TClassInfoBuilder<T>(u"TEasyOutlookSyncLaunchForm", &TOrvVynForm::StaticClassInfo())
            .Field(u"ProfileBox", &T::ProfileBox)
            .Field(u"UseMapi", &T::UseMapi)
            .Field(u"InUseLbl", &T::InUseLbl)
            .Field(u"ContactsPathEdit", &T::ContactsPathEdit)
            .Field(u"TasksPathEdit", &T::TasksPathEdit)
            .Field(u"CalendarPathEdit", &T::CalendarPathEdit)
            .Field(u"EditContactsPathBtn", &T::EditContactsPathBtn)
            .Field(u"EditTasksPathBtn", &T::EditTasksPathBtn)
            .Field(u"EditCalendarPathBtn", &T::EditCalendarPathBtn)
            .Field(u"OkBtn", &T::OkBtn)
            .Method(u"ProfileBoxClick", &T::ProfileBoxClick)
            .Method(u"UseMapiClick", &T::UseMapiClick)
            .Method(u"EditPathBtnClick", &T::EditPathBtnClick)
            .Method(u"FormClose", &T::FormClose)
            .Build();
    return Info;
}

// The settings are saved first, so they are kept even when a logon then throws. The user is
// counted last, so a failed logon leaves the count as it was and needs no release. Each successful
// call needs one Release_OutlookMapi.
void TEasyOutlookSyncLaunchForm::Logon_OutlookMapi(std::vector<TMapiRoot>& Roots, bool& WithRTF)
{
    SaveSettings();
    LogonMapi();
    LogonOutlook();
    ++FUserCount;
    // The caller gets its own copy of the roots, which a later logoff does not empty.
    Roots = FRoots;
    WithRTF = FMapiOn;
}

void TEasyOutlookSyncLaunchForm::Release_OutlookMapi()
{
    // The count stops at 0, since UpdateActions and LogoffAllServices take any other value as a
    // session in use. The session itself stays open for the next logon to reuse.
    if (FUserCount >= 1)
        --FUserCount;
}

void TEasyOutlookSyncLaunchForm::SaveSettings()
{
    TOrvRegistryQV Registry;
    Registry.GotoKey(WideString(SettingsKey), true);
    Registry.WriteBool(u"UseMapi", UseMapi->Checked());
    Registry.WriteString(u"Profile", ProfileBox->Text());
    Registry.WriteString(u"ContactsFolder", ContactsPathEdit->Text());
    Registry.WriteString(u"TasksFolder", TasksPathEdit->Text());
    Registry.WriteString(u"CalendarFolder", CalendarPathEdit->Text());
}

void TEasyOutlookSyncLaunchForm::LogonOutlook()
{
    // The same profile keeps its loaded roots, whatever the user count; another profile may
    // replace them only at count 0.
    if (FOutlookOn && ProfileBox->Text() == FOutlookProfile)
        return;
    if (FUserCount > 0)
        throw EOrvInternalError(u"Outlook session is currently being used.");
    // The roots are read before the flag and the name change, so if reading throws, the three
    // still describe the earlier session.
    FRoots = GetProfileRoots(ProfileBox->Text());
    FOutlookOn = true;
    FOutlookProfile = ProfileBox->Text();
}

void TEasyOutlookSyncLaunchForm::LogonMapi()
{
    // The check box need not be read here, because unchecking it has already cleared FMapiOn in
    // UseMapiClick.
    if (FMapiOn && ProfileBox->Text() == FMapiProfile)
        return;
    if (FUserCount > 0)
        throw EOrvInternalError(u"MAPI session is currently being used.");
    // Cleared before the box is read, so an unchecked box cannot leave the flag on from an earlier
    // profile.
    FMapiOn = false;
    if (!UseMapi->Checked())
        return;
    FMapiOn = true;
    FMapiProfile = ProfileBox->Text();
}

void TEasyOutlookSyncLaunchForm::LogoffAllServices()
{
    if (FUserCount != 0)
        throw EOrvInternalError(u"Internal Error: Can't logoff. Sessions are currently being used in other windows.");
    // The remembered profile names may stay, as both logons test the flag before they compare the
    // name.
    FOutlookOn = false;
    FMapiOn = false;
    FRoots.clear();
}

void TEasyOutlookSyncLaunchForm::ResetFolderLocationsToDefault()
{
    // Makes FRoots belong to the profile in the box; without it the defaults would come from the
    // previous profile, or from no roots at all.
    LogonOutlook();
    ContactsPathEdit->SetText(DefaultFolder(FRoots, mkContact).Path);
    TasksPathEdit->SetText(DefaultFolder(FRoots, mkTask).Path);
    CalendarPathEdit->SetText(DefaultFolder(FRoots, mkAppointment).Path);
}

void TEasyOutlookSyncLaunchForm::ProfileBoxClick(TObject*)
{
    // Choosing the same profile again keeps folder paths the user has edited.
    if (ProfileBox->Text() == FProfileShown)
        return;
    FProfileShown = ProfileBox->Text();
    LogoffAllServices();
    ResetFolderLocationsToDefault();
}

void TEasyOutlookSyncLaunchForm::UseMapiClick(TObject*)
{
    // Checking the box needs no work here: the next LogonMapi turns the flag on.
    if (UseMapi->Checked())
        return;
    if (FUserCount > 0)
        throw EOrvInternalError(u"MAPI session is currently in use.");
    // With the flag off, the next LogonMapi reads the box again, and Logon_OutlookMapi then
    // reports WithRTF as false.
    FMapiOn = false;
}

void TEasyOutlookSyncLaunchForm::EditPathBtnClick(TObject* Sender)
{
    // The three path buttons share this handler, and Sender decides which edit receives the chosen
    // folder.
    TOrvEdit* Edit = nullptr;
    if (Sender == EditContactsPathBtn)
        Edit = ContactsPathEdit;
    else if (Sender == EditTasksPathBtn)
        Edit = TasksPathEdit;
    else if (Sender == EditCalendarPathBtn)
        Edit = CalendarPathEdit;
    else
        throw EOrvInternalError(u"Internal Error: Unknown Sender.");
    // Fills FRoots for the profile in the box; both the picker's start folder and the translation
    // below depend on it.
    LogonOutlook();
    // The folder picker shows the profile's first root; a folder chosen
    // inside any root becomes that root's name and the folders below it.
    WideString Directory = FRoots.empty() ? WideString() : FRoots[0].Directory;
    if (!WideSelectDirectory(u"Select Folder", FRoots.empty() ? WideString() : FRoots[0].Directory, Directory))
        return;
    for (const TMapiRoot& Root : FRoots) {
        if (Directory == Root.Directory) {
            Edit->SetText(Root.Name);
            return;
        }
        // The added slash makes the match end at a folder boundary. With a root R in /data/a,
        // /data/a/Contacts becomes R/Contacts, while /data/ab/Contacts does not match.
        if (Directory.rfind(Root.Directory + u"/", 0) == 0) {
            Edit->SetText(Root.Name + Directory.substr(Root.Directory.size()));
            return;
        }
    }
    // A folder outside every root has no path in the store, so the edit keeps its old text.
    throw EOrvGeneralError(u"Could not find Outlook folder: " + Directory);
}

void TEasyOutlookSyncLaunchForm::FormClose(TObject*, TCloseAction&)
{
    SaveSettings();
}

void TEasyOutlookSyncLaunchForm::UpdateActions()
{
    TOrvVynForm::UpdateActions();
    // Each setter below runs only when its control differs from the wanted state. The label is the
    // opposite of the two boxes: it shows while the session is in use.
    const bool Free = FUserCount == 0;
    if (ProfileBox->Enabled() != Free)
        ProfileBox->SetEnabled(Free);
    if (UseMapi->Enabled() != Free)
        UseMapi->SetEnabled(Free);
    if (InUseLbl->Visible() == Free)
        InUseLbl->SetVisible(!Free);
}

TEasyOutlookSyncLaunchForm* GetLaunchForm()
{
    // The destructor clears LaunchForm, so a call after the form is gone makes a new one.
    if (!LaunchForm)
        LaunchForm = new TEasyOutlookSyncLaunchForm(Application());
    return LaunchForm;
}

// The three path functions read the edits and not the registry, so they also see a path that is
// not saved yet, and they create the form when there is none.
WideString EasyOutlookSync_ContactsPath() { return GetLaunchForm()->ContactsPathEdit->Text(); }
WideString EasyOutlookSync_TasksPath() { return GetLaunchForm()->TasksPathEdit->Text(); }
WideString EasyOutlookSync_CalendarPath() { return GetLaunchForm()->CalendarPathEdit->Text(); }

void DoEasyOutlookSync_Settings()
{
    GetLaunchForm()->ShowModal();
}
