// OrvSync's main window: the user's synchronizers, the commands that add,
// order, edit and delete them, and the runs. The list is loaded from the
// registry when the window is made and saved when it goes.
#pragma once

#include "OrvActnList.h"
#include "OrvMenus.h"
#include "OrvVynForms.h"

#include <exception>
#include <vector>

class TSynchronizerListView;
class TSyncMgrPanel;
class TOrvPanel;

inline constexpr WideStringView SyncroListKey = u"Software\\Orv\\OrvSync\\SyncroList";

class TMainSyncForm : public TOrvVynForm {
public:
    explicit TMainSyncForm(TComponent* AOwner);
    ~TMainSyncForm() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TSynchronizerListView* SyncroListView() const { return FSyncroListView; }
    TSyncMgrPanel* SyncMgrPanel1() const { return FSyncMgrPanel1; }
    TOrvMenuItem* AddMenu() const { return Add1; }
    TOrvPopupMenu* AddSynchronizerMenu() const { return AddPopupMenu; }
    // What each synchronizer left alone in the last run, and why.
    std::vector<WideString> RunWarnings() const;
    // Whether a run ends with its warnings in a message box.
    bool ShowWarningsAfterRun = true;
    // Set once the settings could not be read or saved: the program ends with exit code 1.
    static inline bool SettingsTrouble = false;
    // Set before the window is made when nobody is there to answer a message box.
    static inline bool Unattended = false;

    void DelActionExecute(TObject*);
    void DelActionUpdate(TObject*);
    void PropActionExecute(TObject*);
    void PropActionUpdate(TObject*);
    void SyncSelActionExecute(TObject*);
    void SyncSelActionUpdate(TObject*);
    void SyncAllActionExecute(TObject*);
    void AutoSyncActionExecute(TObject*);
    void AutoSyncActionUpdate(TObject*);
    void MoveUpActionExecute(TObject*);
    void MoveUpActionUpdate(TObject*);
    void MoveDownActionExecute(TObject*);
    void MoveDownActionUpdate(TObject*);
    void Exit1Click(TObject*);
    void AddSyncBtnClick(TObject*);
    void AddDropBtnClick(TObject*);

protected:
    void BeforeDestruction() override;

private:
    void InitAddMenu();
    void ReportSettingsTrouble(const WideString& What, const std::exception& Error);
    void SaveList();
    void BeforeSync(TObject*);
    void AfterSync(TObject*);

    TSynchronizerListView* FSyncroListView = nullptr;
    TSyncMgrPanel* FSyncMgrPanel1 = nullptr;
    TOrvPanel* ToolBar1 = nullptr;
    TOrvPanel* WorkPanel = nullptr;
    TOrvPopupMenu* AddPopupMenu = nullptr;
    TOrvAction* DelAction = nullptr;
    TOrvAction* PropAction = nullptr;
    TOrvAction* SyncSelAction = nullptr;
    TOrvAction* SyncAllAction = nullptr;
    TOrvAction* AutoSyncAction = nullptr;
    TOrvAction* MoveUpAction = nullptr;
    TOrvAction* MoveDownAction = nullptr;
    TOrvMainMenu* MainMenu1 = nullptr;
    TOrvMenuItem* Add1 = nullptr;
    TOrvPopupMenu* PopupMenu1 = nullptr;
    bool FSettingsLoaded = false;
};
