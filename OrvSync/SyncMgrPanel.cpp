// The run panel.
#include "SyncMgrPanel.h"

#include "ClassRegistry.h"
#include "Forms.h"
#include "ISynchronizer.h"
#include "OrvQVClasses.h"
#include "ReconcileGrid.h"
#include "SyncItemList.h"
#include "SyncProgBarMgr.h"
#include "IntegerText.h"
#include "SysUtils.h"

#include <array>

// ---- the container form ----------------------------------------------------------------------

TSyncPanelForm::TSyncPanelForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The initializer of a local static runs once per process, so the control classes are
    // registered with the first form only. Registration comes before ConstructBaseClassForm
    // because building the form needs the classes of its controls to be known by then.
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvExtControlClasses(),
                                    RegisterOrvComCtrlClasses(), RegisterOrvActionClasses(),
                                    RegisterReconcileGridClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
}

// The names given here tie the form's resource to the members: each string has to equal the name
// the resource uses for that control or event handler. Renaming a member in C++ alone is harmless,
// while renaming the string breaks the link.
const TClassInfo& TSyncPanelForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TSyncPanelForm>(u"TSyncPanelForm", &TOrvVynForm::StaticClassInfo())
            .Field(u"GridPanel", &TSyncPanelForm::GridPanel)
            .Field(u"LocalDeletesLbl", &TSyncPanelForm::LocalDeletesLbl)
            .Field(u"LocalCreatesLbl", &TSyncPanelForm::LocalCreatesLbl)
            .Field(u"LocalReplacesLbl", &TSyncPanelForm::LocalReplacesLbl)
            .Field(u"RemoteDeletesLbl", &TSyncPanelForm::RemoteDeletesLbl)
            .Field(u"RemoteCreatesLbl", &TSyncPanelForm::RemoteCreatesLbl)
            .Field(u"RemoteReplacesLbl", &TSyncPanelForm::RemoteReplacesLbl)
            .Field(u"SkipsLbl", &TSyncPanelForm::SkipsLbl)
            .Field(u"ProgLbl", &TSyncPanelForm::ProgLbl)
            .Field(u"ProgBar", &TSyncPanelForm::ProgBar)
            .Field(u"SyncBtn", &TSyncPanelForm::SyncBtn)
            .Field(u"SkipBtn", &TSyncPanelForm::SkipBtn)
            .Field(u"QuitBtn", &TSyncPanelForm::QuitBtn)
            .Field(u"OnlyConflictsCheck", &TSyncPanelForm::OnlyConflictsCheck)
            .Field(u"ReconcileGrid", &TSyncPanelForm::ReconcileGrid)
            .Field(u"OnlyConflictsAction", &TSyncPanelForm::OnlyConflictsAction)
            .Method(u"SyncBtnClick", &TSyncPanelForm::SyncBtnClick)
            .Method(u"SkipBtnClick", &TSyncPanelForm::SkipBtnClick)
            .Method(u"QuitBtnClick", &TSyncPanelForm::QuitBtnClick)
            .Method(u"OnlyConflictsActionExecute", &TSyncPanelForm::OnlyConflictsActionExecute)
            .Method(u"OnlyConflictsActionUpdate", &TSyncPanelForm::OnlyConflictsActionUpdate)
            .Build();
    return Info;
}

// The three buttons only pass a request to the grid, which runs the review. The answer reaches
// YieldActionsToUser as the result of ModalActivate, or as an exception.
void TSyncPanelForm::SyncBtnClick(TObject*) { ReconcileGrid->RequestSync(); }
void TSyncPanelForm::SkipBtnClick(TObject*) { ReconcileGrid->RequestSkipAll(); }
void TSyncPanelForm::QuitBtnClick(TObject*) { ReconcileGrid->RequestCancel(); }

// The grid holds the only copy of this setting. Execute flips it there and Update reads it back,
// so the check mark also follows when YieldActionsToUser changes the setting itself.
void TSyncPanelForm::OnlyConflictsActionExecute(TObject*)
{
    ReconcileGrid->SetOnlyShowConflicts(!ReconcileGrid->OnlyShowConflicts());
}

void TSyncPanelForm::OnlyConflictsActionUpdate(TObject*)
{
    OnlyConflictsAction->SetEnabled(ReconcileGrid->ConflictsAvailable());
    OnlyConflictsAction->SetChecked(ReconcileGrid->OnlyShowConflicts());
}

// ---- the panel -------------------------------------------------------------------------------

TSyncMgrPanel::TSyncMgrPanel(TComponent* AOwner)
    : TOrvPanel(AOwner), FForm(new TSyncPanelForm(this)), FBarManager(new TSyncProgressBarManager(this))
{
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
    SetHeight(65);
    SetWidth(480);
    // Takes the visible part of the container form into this panel. The form object stays alive
    // behind it, since its members and click handlers are still in use.
    FForm->GridPanel->SetParent(this);
    FBarManager->OrvProgressBar = FForm->ProgBar;
    FBarManager->OrvLabel = FForm->ProgLbl;
    // The bar manager calls this while a run makes progress, which is what lets messages be
    // handled and "Cancel" take effect between steps.
    FBarManager->OnCheckCancel = [this](TObject*) { CheckCancel(); };
    // A change of action in the grid recounts everything instead of adjusting single counters.
    // With no synchronizer under review there is nothing to count, and the labels stay as they
    // are.
    FForm->ReconcileGrid->OnActionChange = [this](TObject*) {
        if (ISynchronizer* Synchronizer = Grid()->Synchronizer())
            UpdateStatsView(Synchronizer);
    };
}

const TClassInfo& TSyncMgrPanel::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TSyncMgrPanel>(u"TSyncMgrPanel", &TOrvPanel::StaticClassInfo()).Build();
    return Info;
}

TReconcileGrid* TSyncMgrPanel::Grid() const { return FForm->ReconcileGrid; }

void TSyncMgrPanel::BeginBar(const WideString& Caption, Integer Count) { FBarManager->BeginBar(Caption, Count); }
void TSyncMgrPanel::StepBar() { FBarManager->StepBar(); }
void TSyncMgrPanel::EndBar() { FBarManager->EndBar(); }

void TSyncMgrPanel::ClearStatView() { ShowCounts({}); }

void TSyncMgrPanel::CheckCancel()
{
    // Messages go first: a click on "Cancel" still waiting in the queue has to reach its handler
    // before the grid is asked whether one was made.
    Application()->ProcessMessages();
    if (Application()->Terminated())
        Abort();
    Grid()->CheckCancel();
}

bool TSyncMgrPanel::UpdateStatsView(ISynchronizer* Synchronizer)
{
    // Actions index the array directly, so every action code must stay below its size of 10; a new
    // code beyond that needs a larger TActionCounts. The braces set all the counts to zero.
    TActionCounts Counts{};
    TOrvIntegerList* ReconIDs = Synchronizer->GetReconIDs();
    TSyncItemList* Items = Synchronizer->GetSyncItemList();
    for (int I = 0; I < ReconIDs->Count(); ++I)
        ++Counts[Items->GetSyncItem((*ReconIDs)[I])->Action];
    ShowCounts(Counts);
    return Counts[saSkip] == 0;
}

void TSyncMgrPanel::ShowCounts(const TActionCounts& Counts)
{
    auto Show = [](TOrvLabel* Label, int Count, const WideString& What) { Label->SetCaption(IntToStr(Count) + What); };
    Show(FForm->SkipsLbl, Counts[saSkip], u" Skips");
    Show(FForm->LocalDeletesLbl, Counts[saDeleteLocal], u" Deletes");
    Show(FForm->RemoteDeletesLbl, Counts[saDeleteRemote], u" Deletes");
    Show(FForm->LocalCreatesLbl, Counts[saCreateLocal], u" Creates");
    Show(FForm->RemoteCreatesLbl, Counts[saCreateRemote], u" Creates");
    Show(FForm->LocalReplacesLbl, Counts[saReplaceLocal], u" Replaces");
    Show(FForm->RemoteReplacesLbl, Counts[saReplaceRemote], u" Replaces");
    // Bold draws the eye to skips, the one count that can make a review necessary under Auto Sync.
    // The style is set both ways so that it goes back to normal once the last skip is resolved.
    FForm->SkipsLbl->Font()->SetStyle(Counts[saSkip] != 0 ? FontStyle(fsBold) : 0);
}

bool TSyncMgrPanel::YieldActionsToUser(ISynchronizer* Synchronizer, bool AutoSync)
{
    const bool NoSkips = UpdateStatsView(Synchronizer);
    // Returns without a review when there is nothing to decide. Three creates and no skip pass
    // straight through with AutoSync, but open the review without it; an empty list passes in both
    // cases. One skip is enough to open the review in either mode.
    if (NoSkips && (AutoSync || Synchronizer->GetReconIDs()->Count() == 0))
        return true;
    FForm->SkipBtn->SetVisible(true);
    FForm->SyncBtn->SetVisible(true);
    // Under AutoSync the review opens only because of skips, so the grid starts with just those
    // rows. Without it every proposed action is shown.
    Grid()->SetOnlyShowConflicts(AutoSync);
    bool Result = false;
    try {
        // Blocks until the user decides. True lets the synchronizer carry out its actions, false
        // drops them, and "Cancel" leaves as an exception; the handler below hides the two buttons
        // in that case too, so they show only while a review is open.
        Result = Grid()->ModalActivate(Synchronizer);
    } catch (...) {
        FForm->SkipBtn->SetVisible(false);
        FForm->SyncBtn->SetVisible(false);
        throw;
    }
    FForm->SkipBtn->SetVisible(false);
    FForm->SyncBtn->SetVisible(false);
    return Result;
}

void RegisterSyncMgrPanelClasses()
{
    static const bool Registered = (RegisterClasses({&TSyncMgrPanel::StaticClassInfo()}), true);
    (void)Registered;
}
