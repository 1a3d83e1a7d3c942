// The panel a run shows instead of the list of synchronizers: counters of the
// proposed actions per side, the progress of the synchronizer in hand with
// "Cancel", and the reconcile grid in which the user reviews the actions
// before they are carried out ("Sync!") or dropped ("Skip All").
//
// Progress steps and reviews handle window messages, so the window repaints
// and the buttons work while a run goes on; "Cancel" ends the run with the
// silent abort at the next step, or at once during a review.
#pragma once

#include "OrvActnList.h"
#include "OrvComCtrls.h"
#include "OrvExtCtrls.h"
#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

#include <array>

class ISynchronizer;
class TReconcileGrid;
class TSyncProgressBarManager;

// Only a container: its GridPanel moves into the run panel.
class TSyncPanelForm : public TOrvVynForm {
public:
    explicit TSyncPanelForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    void SyncBtnClick(TObject*);
    void SkipBtnClick(TObject*);
    void QuitBtnClick(TObject*);
    void OnlyConflictsActionExecute(TObject*);
    void OnlyConflictsActionUpdate(TObject*);

    TOrvPanel* GridPanel = nullptr;
    TOrvLabel* LocalDeletesLbl = nullptr;
    TOrvLabel* LocalCreatesLbl = nullptr;
    TOrvLabel* LocalReplacesLbl = nullptr;
    TOrvLabel* RemoteDeletesLbl = nullptr;
    TOrvLabel* RemoteCreatesLbl = nullptr;
    TOrvLabel* RemoteReplacesLbl = nullptr;
    TOrvLabel* SkipsLbl = nullptr;
    TOrvLabel* ProgLbl = nullptr;
    TOrvProgressBar* ProgBar = nullptr;
    TOrvButton* SyncBtn = nullptr;
    TOrvButton* SkipBtn = nullptr;
    TOrvButton* QuitBtn = nullptr;
    TOrvCheckBox* OnlyConflictsCheck = nullptr;
    TReconcileGrid* ReconcileGrid = nullptr;
    TOrvAction* OnlyConflictsAction = nullptr;
};

class TSyncMgrPanel : public TOrvPanel {
public:
    explicit TSyncMgrPanel(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TSyncPanelForm* PanelForm() const { return FForm; }
    TReconcileGrid* Grid() const;

    void BeginBar(const WideString& Caption, Integer Count);
    void StepBar();
    void EndBar();
    // Every counter shows 0.
    void ClearStatView();
    // Handles pending messages; the silent abort when the program is ending
    // or "Cancel" was pressed.
    void CheckCancel();
    // Whether the synchronizer's actions are to be carried out (see the file comment).
    bool YieldActionsToUser(ISynchronizer* Synchronizer, bool AutoSync);
    // Counts the proposed actions into the labels; true when nothing is skipped.
    bool UpdateStatsView(ISynchronizer* Synchronizer);

private:
    // One count per action code.
    using TActionCounts = std::array<int, 10>;
    void ShowCounts(const TActionCounts& Counts);

    TSyncPanelForm* FForm;
    TSyncProgressBarManager* FBarManager;
};

void RegisterSyncMgrPanelClasses();
