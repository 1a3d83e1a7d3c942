// The settings of the address-book synchronisation and the one store
// session of a run that every synchronisation window and "Send Contact to
// Outlook" share: the profile (a named set of address-book roots), whether
// rich-text notes travel ("Use MAPI Enhancements"), and the three folders
// synchronised.
//
// The form exists once, hidden, from the first use to the end of the
// program. It counts the windows that use the session and refuses to change
// or drop the session while that count is above 0.
//
// Settings: HKEY_CURRENT_USER\Software\Orv\OrvZel\EasyOutlookSync, values
// UseMapi (Boolean, default true), Profile (string, default the store's
// default profile), ContactsFolder, TasksFolder, CalendarFolder (paths;
// when any is empty all three become the profile's default folders).
#pragma once

#include "MapiStore.h"
#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

#include <vector>

class TEasyOutlookSyncLaunchForm : public TOrvVynForm {
public:
    explicit TEasyOutlookSyncLaunchForm(TComponent* AOwner);
    ~TEasyOutlookSyncLaunchForm() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Saves the settings, opens the session when needed and counts one more
    // user; Roots are the profile's, WithRTF whether rich-text notes travel.
    void Logon_OutlookMapi(std::vector<TMapiRoot>& Roots, bool& WithRTF);
    void Release_OutlookMapi();
    int UserCount() const { return FUserCount; }

    void SaveSettings();
    void LogonOutlook();
    void LogonMapi();
    void LogoffAllServices();
    void ResetFolderLocationsToDefault();

    void ProfileBoxClick(TObject* Sender);
    void UseMapiClick(TObject* Sender);
    void EditPathBtnClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

    TOrvComboBox* ProfileBox = nullptr;
    TOrvCheckBox* UseMapi = nullptr;
    TOrvLabel* InUseLbl = nullptr;
    TOrvEdit* ContactsPathEdit = nullptr;
    TOrvEdit* TasksPathEdit = nullptr;
    TOrvEdit* CalendarPathEdit = nullptr;
    TOrvButton* EditContactsPathBtn = nullptr;
    TOrvButton* EditTasksPathBtn = nullptr;
    TOrvButton* EditCalendarPathBtn = nullptr;
    TOrvButton* OkBtn = nullptr;

    // The profile and the switch can change only while no window uses the session.
    void UpdateActions() override;

private:
    int FUserCount = 0;
    bool FOutlookOn = false;
    bool FMapiOn = false;
    std::vector<TMapiRoot> FRoots;
    WideString FProfileShown;
    WideString FOutlookProfile;
    WideString FMapiProfile;
};

// The one instance, made on first use, owned by the application.
TEasyOutlookSyncLaunchForm* GetLaunchForm();
WideString EasyOutlookSync_ContactsPath();
WideString EasyOutlookSync_TasksPath();
WideString EasyOutlookSync_CalendarPath();
// Shows the settings modally.
void DoEasyOutlookSync_Settings();
