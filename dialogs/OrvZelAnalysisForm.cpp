/*
 * Runs the window that turns the figures of OrvZelAnalysis.h into a chart, a grid and three trees.
 * The constructor registers the control classes, builds the form, fills the boxes and then
 * attaches three notifiers to the connection. Their notices mark figures as stale through two
 * flags, and RefreshFigures recomputes what is stale, at once if the window is the active child,
 * else on activation. A change in a box or of the week goes straight to the Update methods and
 * leaves the flags alone. Without a connection those methods empty what they show.
 */
#include "OrvZelAnalysisForm.h"

#include "ADODataSet.h"
#include "ClassRegistry.h"
#include "DBFields.h"
#include "DBLinks.h"
#include "DbPropLink.h"
#include "OrvCSVDialogs.h"
#include "OrvComCtrls.h"
#include "OrvCommonControls.h"
#include "OrvDataSetUtils.h"
#include "OrvDbGridQV.h"
#include "OrvExcelExport.h"
#include "OrvExtCtrls.h"
#include "OrvQVRegistry.h"
#include "OrvQVUtils.h"
#include "OrvStdCtrls.h"
#include "OrvThemedChart.h"
#include "OrvTreeViews.h"
#include "OrvZelAnalysis.h"
#include "IntegerText.h"
#include "ZelConnection.h"
#include "ZelData.h"

#include <algorithm>
#include <cstdint>

TCustomForm* ZelAnalysisForm = nullptr;

namespace {

constexpr WideStringView AnalysisFormPlacementKey = u"\\Software\\Orv\\OrvZel\\OrvZelAnalysisForm";
constexpr int DefaultGroup = 1; // "State"

// The static local's initializer runs once, on the first call, so opening the window again
// registers nothing twice. The comma expression runs the calls from left to right and ends in
// true, just to give the variable a value.
void RegisterAnalysisFormClasses()
{
    static const bool Registered =
        (RegisterOrvStdControlClasses(), RegisterOrvExtControlClasses(), RegisterOrvCommonControlClasses(),
         RegisterOrvComCtrlClasses(), RegisterOrvTreeViewClasses(), RegisterOrvDBGridClasses(),
         RegisterClasses({&TOrvDbGridQV::StaticClassInfo()}), RegisterOrvThemedChartClasses(), true);
    (void)Registered;
}

// Stores a number in an item's object pointer. The result points at no object, so it must never be
// dereferenced or freed; SelectedCode turns it back into the number.
TObject* CodeAsObject(int Code) { return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(Code)); }

// With nothing selected (a negative index) the answer is 0, the first entry of the list, so
// callers get a code they can use in any case.
int SelectedCode(TOrvComboBox* Box)
{
    const int index = Box->ItemIndex();
    return index < 0 ? 0 : static_cast<int>(reinterpret_cast<std::intptr_t>(Box->Items()->GetObject(index)));
}

void FillBox(TOrvComboBox* Box, int Count, WideString (*Caption)(int), int Selected)
{
    Box->Items()->Clear();
    for (int code = 0; code < Count; ++code)
        Box->Items()->AddObject(Caption(code), CodeAsObject(code));
    // Selected is an item index here. It can be given as a code because the loop added item n with
    // code n.
    Box->SetItemIndex(Selected);
}

} // namespace

TOrvZelAnalysisForm::TOrvZelAnalysisForm(TComponent* AOwner) : TOrvMdiChildForm(AOwner, TDeferLoad{})
{
    RegisterAnalysisFormClasses();
    // The control classes have to be registered before the form is built, and the controls have to
    // exist before the boxes below are filled.
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    FillBox(AnalyzeWhatBox, AnalysisAggregateCount, AnalysisAggregateCaption, 0);
    FillBox(AnalyzeByBox, AnalysisGroupCount, AnalysisGroupCaption, DefaultGroup);
    FillBox(ChartTypeBox, AnalysisChartTypeCount, AnalysisChartTypeCaption, actBar);

    FGridQuery = new TADODataSet(this);
    FGridQuery->SetConnection(ZelData->ZelConnection);
    FGridQuery->SetCursorLocation(clUseServer);
    FGridQuery->SetLockType(ltReadOnly);
    auto* source = new TDataSource(this);
    source->SetDataSet(FGridQuery);
    Grid->SetDataSource(source);

    // Makes a notifier for one channel. Both its events lead to the same method, so a change of
    // the connection makes the figures stale just as a change of data does. Changed is captured by
    // value because the handlers outlive this call. The connection is assigned last, when the
    // handlers are in place.
    const auto notifier = [this](TZelChannel Channel, void (TOrvZelAnalysisForm::*Changed)()) {
        auto* n = new TZelDataChangeNotifier(this);
        n->SetZelChannel(Channel);
        n->OnDataChange = [this, Changed](TObject*) { (this->*Changed)(); };
        n->OnConnectionChange = [this, Changed](TObject*) { (this->*Changed)(); };
        n->SetZelConnection(ZelData->ZelConnection);
        return n;
    };
    FContactNotifier = notifier(scContact, &TOrvZelAnalysisForm::ContactsChanged);
    FHistoryNotifier = notifier(scHistory, &TOrvZelAnalysisForm::HistoryChanged);
    FPropertyNotifier = notifier(scProperty, &TOrvZelAnalysisForm::SettingsChanged);
    SettingsChanged();
}

TOrvZelAnalysisForm::~TOrvZelAnalysisForm() = default;

// Pairs names with member pointers, since a pointer to a member cannot be looked up by a text at
// run time. The table is built on the first call and shared by later ones.
const TClassInfo& TOrvZelAnalysisForm::StaticClassInfo()
{
    using F = TOrvZelAnalysisForm;
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TOrvZelAnalysisForm", &TOrvMdiChildForm::StaticClassInfo())
                                       .Field(u"TreesPanel", &F::TreesPanel)
                                       .Field(u"ProgressBox", &F::ProgressBox)
                                       .Field(u"ProgressLabel", &F::ProgressLabel)
                                       .Field(u"ProgressTree", &F::ProgressTree)
                                       .Field(u"ProgBar", &F::ProgBar)
                                       .Field(u"ReferralBox", &F::ReferralBox)
                                       .Field(u"ReferralLabel", &F::ReferralLabel)
                                       .Field(u"ReferralTree", &F::ReferralTree)
                                       .Field(u"ShowLastWeek", &F::ShowLastWeek)
                                       .Field(u"ActivityBox", &F::ActivityBox)
                                       .Field(u"ActivityLabel", &F::ActivityLabel)
                                       .Field(u"ActivityTree", &F::ActivityTree)
                                       .Field(u"OptionsPanel", &F::OptionsPanel)
                                       .Field(u"AnalyzeWhatLabel", &F::AnalyzeWhatLabel)
                                       .Field(u"AnalyzeWhatBox", &F::AnalyzeWhatBox)
                                       .Field(u"AnalyzeByLabel", &F::AnalyzeByLabel)
                                       .Field(u"AnalyzeByBox", &F::AnalyzeByBox)
                                       .Field(u"ChartTypeLabel", &F::ChartTypeLabel)
                                       .Field(u"ChartTypeBox", &F::ChartTypeBox)
                                       .Field(u"TopLabel", &F::TopLabel)
                                       .Field(u"TopNumEdit", &F::TopNumEdit)
                                       .Field(u"TopNum", &F::TopNum)
                                       .Field(u"GridPanel", &F::GridPanel)
                                       .Field(u"GridDescLbl", &F::GridDescLbl)
                                       .Field(u"GridButtonPanel", &F::GridButtonPanel)
                                       .Field(u"ExportBtn", &F::ExportBtn)
                                       .Field(u"ExcelBtn", &F::ExcelBtn)
                                       .Field(u"Grid", &F::Grid)
                                       .Field(u"ZelChart", &F::ZelChart)
                                       .Method(u"FormActivate", &F::FormActivate)
                                       .Method(u"FormDestroy", &F::FormDestroy)
                                       .Method(u"BoxChange", &F::BoxChange)
                                       .Method(u"TopNumChange", &F::TopNumChange)
                                       .Method(u"ShowLastWeekClick", &F::ShowLastWeekClick)
                                       .Method(u"ExportBtnClick", &F::ExportBtnClick)
                                       .Method(u"ExcelBtnClick", &F::ExcelBtnClick)
                                       .Build();
    return Info;
}

// ZelData can be null, so it is tested before its connection is used; the Update methods rely on
// this check before they pass the connection on.
bool TOrvZelAnalysisForm::Connected() const
{
    return ZelData != nullptr && ZelData->ZelConnection->Connected();
}

bool TOrvZelAnalysisForm::IsActiveChild() const
{
    TCustomForm* main = Application()->MainForm();
    return main != nullptr && main->ActiveMDIChild() == this;
}

// ---- lazy refresh ----

void TOrvZelAnalysisForm::FormActivate(TObject*) { RefreshFigures(); }

// Each flag is set before its figures are computed, so a change reported during the work clears it
// again and is not lost. Contacts and history have separate flags: a new history entry refills the
// activity tree without running the chart's statement again.
void TOrvZelAnalysisForm::RefreshFigures()
{
    if (!FContactFiguresCurrent) {
        FContactFiguresCurrent = true;
        UpdateChart();
        UpdateSupportProgress();
        UpdateReferralPool();
    }
    if (!FWeeklyActivitiesCurrent) {
        FWeeklyActivitiesCurrent = true;
        UpdateWeeklyActivities();
    }
}

void TOrvZelAnalysisForm::ContactsChanged()
{
    FContactFiguresCurrent = false;
    if (IsActiveChild())
        RefreshFigures();
}

void TOrvZelAnalysisForm::HistoryChanged()
{
    FWeeklyActivitiesCurrent = false;
    if (IsActiveChild())
        RefreshFigures();
}

// The first day of the week moves the limits of "this week", which the referral and activity trees
// both use, so both flags are cleared. Without a connection 0 is passed and the caption names no
// day.
void TOrvZelAnalysisForm::SettingsChanged()
{
    ShowLastWeek->SetCaption(ShowLastWeekCaption(Connected() ? ZelData->ZelConnection->GetIntProp(skFirstDayOfZelWeek) : 0));
    FContactFiguresCurrent = false;
    FWeeklyActivitiesCurrent = false;
    if (IsActiveChild())
        RefreshFigures();
}

void TOrvZelAnalysisForm::FormDestroy(TObject*)
{
    // Nothing may leave a destructor; a place that cannot be kept is only a place.
    try {
        TOrvRegistryQV registry;
        registry.GotoKey(WideString(AnalysisFormPlacementKey), true);
        registry.SaveForm(this);
    } catch (const std::exception&) {
    }
}

// ---- the controls ----

void TOrvZelAnalysisForm::BoxChange(TObject*) { UpdateChart(); }

// The text also changes while a number is being typed. Typing 12 passes through 1, which is below
// 3, so the chart is redrawn only at 12; an empty or unreadable text counts as 0 and is ignored
// too.
void TOrvZelAnalysisForm::TopNumChange(TObject*)
{
    if (StrToIntDef(TopNumEdit->Text(), 0) >= 3)
        UpdateChart();
}

void TOrvZelAnalysisForm::ShowLastWeekClick(TObject*)
{
    UpdateReferralPool();
    UpdateWeeklyActivities();
}

void TOrvZelAnalysisForm::ExportBtnClick(TObject*)
{
    // The query is opened only by the grid branch of UpdateChart; before that, or once UpdateChart
    // has closed it, the click does nothing.
    if (FGridQuery->Active())
        PromptToExportDataSet(FGridQuery, true);
}

void TOrvZelAnalysisForm::ExcelBtnClick(TObject*)
{
    if (FGridQuery->Active())
        SendDataSetToExcel(FGridQuery, true);
}

// ---- the figures ----

void TOrvZelAnalysisForm::UpdateChart()
{
    ZelChart->RemoveAllSeries();
    if (!Connected()) {
        FGridQuery->Close();
        ZelChart->Redraw();
        return;
    }
    const int aggregate = SelectedCode(AnalyzeWhatBox);
    const int group = SelectedCode(AnalyzeByBox);
    const int chartType = SelectedCode(ChartTypeBox);
    const WideString aggregateCaption = AnalysisAggregateCaption(aggregate);
    const WideString groupCaption = AnalysisGroupCaption(group);

    if (chartType == actGrid) {
        FGridQuery->Close();
        FGridQuery->SetCommandText(AnalysisGridSQL(aggregate, group, aggregateCaption, groupCaption));
        {
            THourGlass hourGlass;
            FGridQuery->Open();
        }
        if (FGridQuery->FieldCount() > 0)
            FGridQuery->Fields()[0]->SetDisplayWidth(25);
        PrepDataSetNumericFields(FGridQuery);
        GridDescLbl->SetCaption(AnalysisTitle(aggregateCaption, groupCaption));
        ZelChart->SetVisible(false);
        GridPanel->SetVisible(true);
        return;
    }

    // The typed text wins over the position of the up-down control, which serves when the text is
    // no number. The clamp is needed because typed text can lie outside the range: with a Max of
    // 20, say, 500 would become 20.
    const int topNum = std::clamp(static_cast<int>(StrToIntDef(TopNumEdit->Text(), TopNum->Position())),
                                  TopNum->Min(), TopNum->Max());
    TChartSeries* series = ZelChart->AddSeries(chartType == actPie ? TChartSeriesKind::Pie : TChartSeriesKind::Bar);
    series->Marks = chartType == actPie ? TChartMarks::Percent : TChartMarks::Value;
    series->MarksFrame = true;
    series->ColorEachPoint = true;
    ZelChart->Title = AnalysisTitle(aggregateCaption, groupCaption);
    for (const TAnalysisPoint& point : ReadAnalysisChart(ZelData->ZelConnection, aggregate, group, topNum))
        series->Add(point.Value, point.Label);
    GridPanel->SetVisible(false);
    ZelChart->SetVisible(true);
    ZelChart->Redraw();
}

// Shows three levels, as deep as the support tree goes: "Total Pledges", below it "Received",
// below that "10% of Goal". Lines deeper than that would not appear, so a deeper tree needs
// another loop here. An empty list clears the tree.
void TOrvZelAnalysisForm::FillTree(TOrvTreeView* Tree, const std::vector<TTreeText>& Lines)
{
    TOrvTreeNodes* nodes = Tree->Items();
    nodes->BeginUpdate();
    nodes->Clear();
    for (const TTreeText& line : Lines) {
        TTreeNode* node = nodes->Add(nullptr, line.Text);
        for (const TTreeText& child : line.Children) {
            TTreeNode* childNode = nodes->AddChild(node, child.Text);
            for (const TTreeText& grandChild : child.Children)
                nodes->AddChild(childNode, grandChild.Text);
        }
    }
    nodes->EndUpdate();
    Tree->FullExpand();
}

void TOrvZelAnalysisForm::UpdateSupportProgress()
{
    // The bar goes back to 0 before anything else, so it is empty without a connection and the old
    // position cannot lie beyond a new, smaller maximum.
    ProgBar->SetPosition(0);
    if (!Connected()) {
        FillTree(ProgressTree, {});
        return;
    }
    const TSupportFigures figures = ReadSupportFigures(ZelData->ZelConnection);
    FillTree(ProgressTree, SupportProgressTree(figures));
    ProgBar->SetMin(0);
    // The maximum is at least 1, so a goal of 0 still gives the bar a range. For a goal of $3,000
    // it is 3000, and a position of 250 fills a twelfth.
    ProgBar->SetMax(std::max(1, static_cast<int>(Round(figures.Goal))));
    ProgBar->SetPosition(SupportProgressPosition(figures));
}

void TOrvZelAnalysisForm::UpdateReferralPool()
{
    FillTree(ReferralTree, Connected() ? ReadReferralPoolTree(ZelData->ZelConnection, ShowLastWeek->Checked())
                                       : std::vector<TTreeText>{});
}

void TOrvZelAnalysisForm::UpdateWeeklyActivities()
{
    FillTree(ActivityTree, Connected() ? ReadWeeklyActivityTree(ZelData->ZelConnection, ShowLastWeek->Checked())
                                       : std::vector<TTreeText>{});
}

bool ShowZelAnalysisForm() { return ShowOrvMdiChildForm<TOrvZelAnalysisForm>(ZelAnalysisForm); }
