// The "Zel Analysis" window: an MDI child that shows the support progress,
// the pool of contacts and referrals and the week's activities in three
// trees, and below them one contact figure by one contact column as a bar
// chart, a pie chart or a grid. It reads only.
//
// Invariants:
//  - There is at most one analysis window; ZelAnalysisForm holds it and is
//    cleared when it is freed.
//  - Figures are computed lazily: a change of contacts or history marks them
//    stale, and they are computed again only while the window is the active
//    MDI child (else at its next activation).
#pragma once

#include "OrvMdiForms.h"

#include <vector>

class TADODataSet;
class TOrvButton;
class TOrvCheckBox;
class TOrvComboBox;
class TOrvDbGridQV;
class TOrvEdit;
class TOrvLabel;
class TOrvPanel;
class TOrvProgressBar;
class TOrvThemedChart;
class TOrvTreeView;
class TOrvUpDown;
class TZelDataChangeNotifier;
struct TTreeText;

class TOrvZelAnalysisForm : public TOrvMdiChildForm {
public:
    explicit TOrvZelAnalysisForm(TComponent* AOwner);
    ~TOrvZelAnalysisForm() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    void FormActivate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void BoxChange(TObject* Sender);
    void TopNumChange(TObject* Sender);
    void ShowLastWeekClick(TObject* Sender);
    void ExportBtnClick(TObject* Sender);
    void ExcelBtnClick(TObject* Sender);

    void UpdateChart();
    void UpdateSupportProgress();
    void UpdateReferralPool();
    void UpdateWeeklyActivities();

    TADODataSet* GridQuery() const { return FGridQuery; }

    TOrvPanel* TreesPanel = nullptr;
    TOrvPanel* ProgressBox = nullptr;
    TOrvLabel* ProgressLabel = nullptr;
    TOrvTreeView* ProgressTree = nullptr;
    TOrvProgressBar* ProgBar = nullptr;
    TOrvPanel* ReferralBox = nullptr;
    TOrvLabel* ReferralLabel = nullptr;
    TOrvTreeView* ReferralTree = nullptr;
    TOrvCheckBox* ShowLastWeek = nullptr;
    TOrvPanel* ActivityBox = nullptr;
    TOrvLabel* ActivityLabel = nullptr;
    TOrvTreeView* ActivityTree = nullptr;
    TOrvPanel* OptionsPanel = nullptr;
    TOrvLabel* AnalyzeWhatLabel = nullptr;
    TOrvComboBox* AnalyzeWhatBox = nullptr;
    TOrvLabel* AnalyzeByLabel = nullptr;
    TOrvComboBox* AnalyzeByBox = nullptr;
    TOrvLabel* ChartTypeLabel = nullptr;
    TOrvComboBox* ChartTypeBox = nullptr;
    TOrvLabel* TopLabel = nullptr;
    TOrvEdit* TopNumEdit = nullptr;
    TOrvUpDown* TopNum = nullptr;
    TOrvPanel* GridPanel = nullptr;
    TOrvLabel* GridDescLbl = nullptr;
    TOrvPanel* GridButtonPanel = nullptr;
    TOrvButton* ExportBtn = nullptr;
    TOrvButton* ExcelBtn = nullptr;
    TOrvDbGridQV* Grid = nullptr;
    TOrvThemedChart* ZelChart = nullptr;

private:
    bool Connected() const;
    bool IsActiveChild() const;
    // Computes what is stale.
    void RefreshFigures();
    void ContactsChanged();
    void HistoryChanged();
    void SettingsChanged();
    void FillTree(TOrvTreeView* Tree, const std::vector<TTreeText>& Lines);

    TZelDataChangeNotifier* FContactNotifier = nullptr;
    TZelDataChangeNotifier* FHistoryNotifier = nullptr;
    TZelDataChangeNotifier* FPropertyNotifier = nullptr;
    TADODataSet* FGridQuery = nullptr;
    bool FContactFiguresCurrent = false;
    bool FWeeklyActivitiesCurrent = false;
};

// The single analysis window, nullptr while there is none.
extern TCustomForm* ZelAnalysisForm;

// Opens the analysis window or brings it forward; true when it was created now.
bool ShowZelAnalysisForm();
