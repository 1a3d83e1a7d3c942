// The wizard of a synchronisation with the address book or calendar: it
// analyses, lets the user choose what to import and export and how to settle
// the remaining differences, shows a summary and carries the actions out.
// It is modeless, owns its engine and frees itself (and the engine) when it
// closes. In import-only mode only the import page and the summary show.
#pragma once

#include "EasyOutlookSync.h"
#include "OrvVynForms.h"

#include <array>
#include <memory>

class TOrvAction;
class TOrvButton;
class TOrvCheckBox;
class TOrvLabel;
class TOrvListView;
class TOrvPageControl;
class TOrvProgressBar;
class TOrvTabSheet;
class TReconcileGrid;
class TSyncProgressBarManager;

// "1 item", "2 items".
WideString GetItemText(int Count);

class TEasyOutlookSyncForm : public TOrvVynForm {
public:
    explicit TEasyOutlookSyncForm(TComponent* AOwner);
    ~TEasyOutlookSyncForm() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Takes the engine over; ReleaseSession runs when the wizard is freed.
    void SetEngine(std::unique_ptr<TEasyOutlookSync> AEngine, std::function<void()> ReleaseSession);
    TEasyOutlookSync* Engine() const { return FEngine.get(); }
    void SetImportOnly(bool Value);
    bool ImportOnly() const { return FImportOnly; }
    bool Busy() const { return FBusy; }

    // The analysis of the first activation: page 1 after it, or a close.
    void FormActivate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void CancelBtnClick(TObject* Sender);
    void ImportAllBtnClick(TObject* Sender);
    void ImportNoneBtnClick(TObject* Sender);
    // Lets the user pick among the import entries' categories and checks
    // every entry that has one of them.
    void CategoriesBtnClick(TObject* Sender);
    void ImportNextBtnClick(TObject* Sender);
    void ExportAllBtnClick(TObject* Sender);
    void ExportNoneBtnClick(TObject* Sender);
    void ExportPrevBtnClick(TObject* Sender);
    void ExportNextBtnClick(TObject* Sender);
    void UpdateOutlookBtnClick(TObject* Sender);
    void UpdateOrvZelBtnClick(TObject* Sender);
    void SkipAllBtnClick(TObject* Sender);
    void ReconcilePrevBtnClick(TObject* Sender);
    void ReconcileNextBtnClick(TObject* Sender);
    void SummaryPrevBtnClick(TObject* Sender);
    void SyncBtnClick(TObject* Sender);
    void OnlyConflictsActionExecute(TObject* Sender);
    void OnlyConflictsActionUpdate(TObject* Sender);
    // Handles pending messages; the silent abort once the user cancelled.
    void CheckCancel();

    TOrvPageControl* Notebook = nullptr;
    TOrvTabSheet* AnalyzePage = nullptr;
    TOrvTabSheet* ImportPage = nullptr;
    TOrvTabSheet* ExportPage = nullptr;
    TOrvTabSheet* ReconcilePage = nullptr;
    TOrvTabSheet* Summary = nullptr;
    TOrvLabel* ProgLbl = nullptr;
    TOrvProgressBar* ProgBar = nullptr;
    TOrvListView* ImportView = nullptr;
    TOrvListView* ExportView = nullptr;
    // Hidden until the category picker of the contact detail lists exists.
    TOrvButton* CategoriesBtn = nullptr;
    TOrvLabel* LocalReplace = nullptr;
    TOrvLabel* RemoteReplace = nullptr;
    TOrvLabel* SkipLbl = nullptr;
    TReconcileGrid* ReconcileGrid = nullptr;
    TOrvCheckBox* OnlyConflictsCheck = nullptr;
    TOrvLabel* ImportLbl = nullptr;
    TOrvLabel* ExportLbl = nullptr;
    TOrvLabel* UpdateOrvZelLbl = nullptr;
    TOrvLabel* UpdateOutlookLbl = nullptr;
    TOrvLabel* SyncProgLbl = nullptr;
    TOrvProgressBar* ProgBar2 = nullptr;
    TOrvButton* SyncBtn = nullptr;
    TOrvAction* OnlyConflictsAction = nullptr;

private:
    using TActionCounts = std::array<int, 10>;
    TActionCounts CountActions() const;
    void UpdateStats();
    void FillChoiceLists();
    void CheckAll(TOrvListView* View, bool Checked);
    void SetShownActions(TSyncAction Action);
    void PrepareSummary();
    int CheckedCount(TOrvListView* View) const;
    // The comma list of categories of the import entry at Index.
    WideString ImportCategoriesOf(int Index) const;

    std::unique_ptr<TEasyOutlookSync> FEngine;
    std::function<void()> FReleaseSession;
    TSyncProgressBarManager* FAnalyzeBars = nullptr;
    TSyncProgressBarManager* FSyncBars = nullptr;
    WideString FSavedCaption;
    bool FImportOnly = false;
    bool FActivated = false;
    bool FBusy = false;
    bool FCancelRequested = false;
};
