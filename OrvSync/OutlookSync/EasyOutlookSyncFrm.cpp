// The synchronisation wizard (see EasyOutlookSyncFrm.h).
#include "EasyOutlookSyncFrm.h"

#include "Forms.h"
#include "IntegerText.h"
#include "OrvActnList.h"
#include "OrvComCtrls.h"
#include "OrvCommonControls.h"
#include "OrvExtCtrls.h"
#include "OrvListViews.h"
#include "OrvStdCtrls.h"
#include "ReconcileGrid.h"
#include "SelectCategoriesFrm.h"
#include "SyncProgBarMgr.h"
#include "SysUtils.h"
#include "WinUser.h"

#include <algorithm>
#include <cstdint>
#include <set>

namespace {

// The values are the page indexes of Notebook, so they must follow the order of its pages.
enum TWizardPage { wpAnalyze = 0, wpImport = 1, wpExport = 2, wpReconcile = 3, wpSummary = 4 };

// Packs a list position into a row's data pointer. The result is a number in disguise, read back
// by DataAsIndex and not to be dereferenced.
void* IndexAsData(int Index)
{
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(Index));
}

// The categories of an entry's comma list, each without its spaces.
std::vector<WideString> SplitCategories(const WideString& CommaList)
{
    std::vector<WideString> categories;
    size_t start = 0;
    // The bound includes the end of the text, so a trailing comma gives one more, empty, part,
    // which is dropped. "Friends, , Work" yields "Friends" and "Work", and an empty text yields
    // nothing.
    while (start <= CommaList.size()) {
        size_t end = CommaList.find(u',', start);
        if (end == WideString::npos)
            end = CommaList.size();
        const WideString category = Trim(WideStringView(CommaList).substr(start, end - start));
        if (!category.empty())
            categories.push_back(category);
        start = end + 1;
    }
    return categories;
}

int DataAsIndex(void* Data)
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(Data));
}

} // namespace

WideString GetItemText(int Count)
{
    return IntToStr(Count) + (Count == 1 ? u" item" : u" items");
}

TEasyOutlookSyncForm::TEasyOutlookSyncForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The comma expression runs the registrations once per process, on the first form created.
    // They come before ConstructBaseClassForm, which needs the control classes to build the form.
    static const bool Registered =
        (RegisterOrvStdControlClasses(), RegisterOrvExtControlClasses(), RegisterOrvComCtrlClasses(),
         RegisterOrvCommonControlClasses(), RegisterOrvListViewClasses(), RegisterOrvActionClasses(),
         RegisterReconcileGridClasses(), true);
    (void)Registered;
    // The controls used in the rest of the constructor exist only after this call.
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    FAnalyzeBars = new TSyncProgressBarManager(this);
    FAnalyzeBars->OrvProgressBar = ProgBar;
    FAnalyzeBars->OrvLabel = ProgLbl;
    // Both bar managers lead to CheckCancel, so progress reports are also the points where a long
    // run can be cancelled.
    FAnalyzeBars->OnCheckCancel = [this](TObject*) { CheckCancel(); };
    FSyncBars = new TSyncProgressBarManager(this);
    FSyncBars->OrvProgressBar = ProgBar2;
    FSyncBars->OnCheckCancel = [this](TObject*) { CheckCancel(); };
    ReconcileGrid->OnActionChange = [this](TObject*) { UpdateStats(); };
    for (TOrvListView* View : {ImportView, ExportView}) {
        TListColumn* Name = View->Columns()->Add();
        Name->SetCaption(u"Name");
        // The import view shares its width with the categories column: 320 + 180 = 500, the same
        // total as the single column of the export view.
        Name->SetWidth(View == ImportView ? 320 : 500);
    }
    TListColumn* Categories = ImportView->Columns()->Add();
    Categories->SetCaption(u"Categories");
    Categories->SetWidth(180);
    Notebook->SetActivePageIndex(wpAnalyze);
}

TEasyOutlookSyncForm::~TEasyOutlookSyncForm()
{
    // The form's controls may be gone already; the grid must not outlive the engine it shows.
    if (ReconcileGrid)
        ReconcileGrid->SetSynchronizer(nullptr);
    // The engine is destroyed before the release callback runs, so nothing in it can still use the
    // session when that is given up.
    FEngine.reset();
    if (FReleaseSession)
        FReleaseSession();
}

// Links names to members for building the form. The strings have to agree with the form's
// description, so a renamed control or handler must be changed in both places. The table is built
// on first use and shared by all instances.
const TClassInfo& TEasyOutlookSyncForm::StaticClassInfo()
{
    using T = TEasyOutlookSyncForm;
    static const TClassInfo Info =
        TClassInfoBuilder<T>(u"TEasyOutlookSyncForm", &TOrvVynForm::StaticClassInfo())
            .Field(u"Notebook", &T::Notebook)
            .Field(u"AnalyzePage", &T::AnalyzePage)
            .Field(u"ImportPage", &T::ImportPage)
            .Field(u"ExportPage", &T::ExportPage)
            .Field(u"ReconcilePage", &T::ReconcilePage)
            .Field(u"Summary", &T::Summary)
            .Field(u"ProgLbl", &T::ProgLbl)
            .Field(u"ProgBar", &T::ProgBar)
            .Field(u"ImportView", &T::ImportView)
            .Field(u"ExportView", &T::ExportView)
            .Field(u"CategoriesBtn", &T::CategoriesBtn)
            .Field(u"LocalReplace", &T::LocalReplace)
            .Field(u"RemoteReplace", &T::RemoteReplace)
            .Field(u"SkipLbl", &T::SkipLbl)
            .Field(u"ReconcileGrid", &T::ReconcileGrid)
            .Field(u"OnlyConflictsCheck", &T::OnlyConflictsCheck)
            .Field(u"ImportLbl", &T::ImportLbl)
            .Field(u"ExportLbl", &T::ExportLbl)
            .Field(u"UpdateOrvZelLbl", &T::UpdateOrvZelLbl)
            .Field(u"UpdateOutlookLbl", &T::UpdateOutlookLbl)
            .Field(u"SyncProgLbl", &T::SyncProgLbl)
            .Field(u"ProgBar2", &T::ProgBar2)
            .Field(u"SyncBtn", &T::SyncBtn)
            .Field(u"OnlyConflictsAction", &T::OnlyConflictsAction)
            .Method(u"FormActivate", &T::FormActivate)
            .Method(u"FormClose", &T::FormClose)
            .Method(u"FormCloseQuery", &T::FormCloseQuery)
            .Method(u"CancelBtnClick", &T::CancelBtnClick)
            .Method(u"ImportAllBtnClick", &T::ImportAllBtnClick)
            .Method(u"ImportNoneBtnClick", &T::ImportNoneBtnClick)
            .Method(u"CategoriesBtnClick", &T::CategoriesBtnClick)
            .Method(u"ImportNextBtnClick", &T::ImportNextBtnClick)
            .Method(u"ExportAllBtnClick", &T::ExportAllBtnClick)
            .Method(u"ExportNoneBtnClick", &T::ExportNoneBtnClick)
            .Method(u"ExportPrevBtnClick", &T::ExportPrevBtnClick)
            .Method(u"ExportNextBtnClick", &T::ExportNextBtnClick)
            .Method(u"UpdateOutlookBtnClick", &T::UpdateOutlookBtnClick)
            .Method(u"UpdateOrvZelBtnClick", &T::UpdateOrvZelBtnClick)
            .Method(u"SkipAllBtnClick", &T::SkipAllBtnClick)
            .Method(u"ReconcilePrevBtnClick", &T::ReconcilePrevBtnClick)
            .Method(u"ReconcileNextBtnClick", &T::ReconcileNextBtnClick)
            .Method(u"SummaryPrevBtnClick", &T::SummaryPrevBtnClick)
            .Method(u"SyncBtnClick", &T::SyncBtnClick)
            .Method(u"OnlyConflictsActionExecute", &T::OnlyConflictsActionExecute)
            .Method(u"OnlyConflictsActionUpdate", &T::OnlyConflictsActionUpdate)
            .Build();
    return Info;
}

// Takes ownership of the engine and must be called before the form is activated, because
// FormActivate does nothing without one. ReleaseSession is kept until the destructor calls it.
void TEasyOutlookSyncForm::SetEngine(std::unique_ptr<TEasyOutlookSync> AEngine, std::function<void()> ReleaseSession)
{
    FEngine = std::move(AEngine);
    FReleaseSession = std::move(ReleaseSession);
}

// Turns the wizard into an import: ImportNextBtnClick then goes straight to the summary. Passing
// false only clears the flag and does not restore captions or labels.
void TEasyOutlookSyncForm::SetImportOnly(bool Value)
{
    FImportOnly = Value;
    if (!Value)
        return;
    SetCaption(u"Import from Outlook");
    SyncBtn->SetCaption(u"Import");
    ExportLbl->SetVisible(false);
    UpdateOutlookLbl->SetVisible(false);
    UpdateOrvZelLbl->SetVisible(false);
}

void TEasyOutlookSyncForm::FormActivate(TObject*)
{
    // A form can be activated many times, but the analysis must run once. Without an engine the
    // flag stays unset, so a later activation can still start it.
    if (FActivated || !FEngine)
        return;
    FActivated = true;
    Notebook->SetActivePageIndex(wpAnalyze);
    // While FBusy is set, CancelBtnClick and FormCloseQuery only record a request, so the form
    // cannot go away beneath the running engine.
    FBusy = true;
    FCancelRequested = false;
    // The engine has one set of events for analysis and synchronisation, so both bars are driven
    // each time and whichever page is showing has a live one.
    FEngine->BeginBarEvent = [this](const WideString& Caption, Integer Count) {
        FAnalyzeBars->BeginBar(Caption, Count);
        FSyncBars->BeginBar(Caption, Count);
    };
    FEngine->StepBarEvent = [this] {
        FAnalyzeBars->StepBar();
        FSyncBars->StepBar();
    };
    FEngine->EndBarEvent = [this] {
        FAnalyzeBars->EndBar();
        FSyncBars->EndBar();
    };
    try {
        FEngine->UpdateSyncList();
    } catch (const std::exception& E) {
        // Clear the flag first, or FormCloseQuery would refuse the close posted below.
        FBusy = false;
        // An abort is the user's own cancel and closes the wizard without a message.
        if (!dynamic_cast<const EAbort*>(&E))
            Application()->ShowException(E);
        // The close is posted rather than called, so it is handled after this activation handler
        // has returned.
        PostMessageW(Handle(), WM_CLOSE, 0, 0);
        return;
    }
    FBusy = false;
    // The choice pages and the grid read the actions and positions set by UpdateSyncList, so they
    // are filled only after it has succeeded.
    FillChoiceLists();
    ReconcileGrid->SetSynchronizer(FEngine.get());
    UpdateStats();
    Notebook->SetActivePageIndex(wpImport);
}

// Splits the pending creations between the two choice pages: new database records go to
// ImportView, new Outlook items to ExportView. Replacements and conflicts are left to the grid.
void TEasyOutlookSyncForm::FillChoiceLists()
{
    TSyncItemList* List = FEngine->GetSyncItemList();
    for (TOrvListView* View : {ImportView, ExportView}) {
        View->Items()->BeginUpdate();
        View->Items()->Clear();
    }
    for (int I = 0; I < List->Count(); ++I) {
        const TSyncItem* Item = List->GetSyncItem(I);
        if (Item->Action != saCreateLocal && Item->Action != saCreateRemote)
            continue;
        TOrvListView* View = Item->Action == saCreateLocal ? ImportView : ExportView;
        TOrvListItem* Row = View->Items()->Add();
        Row->SetCaption(Item->Description);
        if (View == ImportView)
            Row->SubItems()->Add(Item->RemoteCategories);
        // The row keeps its position in the sync list, because AlphaSort below breaks any relation
        // between row number and list position. These positions hold until the list is sorted
        // again, which DoActions does.
        Row->SetData(IndexAsData(I));
    }
    for (TOrvListView* View : {ImportView, ExportView}) {
        View->AlphaSort();
        View->Items()->EndUpdate();
    }
}

// Counts over the review list only. That list was built without creations, so the entries for
// saCreateLocal and saCreateRemote stay 0 during the review, and PrepareSummary counts check marks
// for them instead.
TEasyOutlookSyncForm::TActionCounts TEasyOutlookSyncForm::CountActions() const
{
    TActionCounts Counts{};
    TOrvIntegerList* Review = FEngine->GetReconIDs();
    for (int I = 0; I < Review->Count(); ++I)
        ++Counts[FEngine->GetSyncItemList()->GetSyncItem(Review->Get(I))->Action];
    return Counts;
}

void TEasyOutlookSyncForm::UpdateStats()
{
    // The grid's change event is wired in the constructor, before SetEngine can have supplied an
    // engine.
    if (!FEngine)
        return;
    const TActionCounts Counts = CountActions();
    SkipLbl->SetCaption(IntToStr(Counts[saSkip]) + u" Skips");
    // Bold draws attention to conflicts that are still undecided.
    SkipLbl->Font()->SetStyle(Counts[saSkip] > 0 ? FontStyle(fsBold) : 0);
    LocalReplace->SetCaption(IntToStr(Counts[saReplaceLocal]) + u" Updates");
    RemoteReplace->SetCaption(IntToStr(Counts[saReplaceRemote]) + u" Updates");
}

void TEasyOutlookSyncForm::CheckAll(TOrvListView* View, bool Checked)
{
    for (int I = 0; I < View->Items()->Count(); ++I)
        View->Items()->Item(I)->SetChecked(Checked);
}

int TEasyOutlookSyncForm::CheckedCount(TOrvListView* View) const
{
    int Count = 0;
    for (int I = 0; I < View->Items()->Count(); ++I)
        Count += View->Items()->Item(I)->Checked() ? 1 : 0;
    return Count;
}

void TEasyOutlookSyncForm::ImportAllBtnClick(TObject*) { CheckAll(ImportView, true); }
void TEasyOutlookSyncForm::ImportNoneBtnClick(TObject*) { CheckAll(ImportView, false); }
void TEasyOutlookSyncForm::CategoriesBtnClick(TObject*)
{
    // The set removes duplicates and hands the categories to the dialog in sorted order.
    std::set<WideString> distinct;
    for (int I = 0; I < ImportView->Items()->Count(); ++I)
        for (const WideString& Category : SplitCategories(ImportCategoriesOf(I)))
            distinct.insert(Category);
    TOrvStringList Categories;
    for (const WideString& Category : distinct)
        Categories.Add(Category);
    if (!SelectCategories(&Categories))
        return;
    // After a confirmed dialog the same list is read back as the user's choice.
    std::set<WideString> picked;
    for (int I = 0; I < Categories.Count(); ++I)
        picked.insert(Categories.Strings(I));
    // Entries already checked stay checked: the pick only adds.
    for (int I = 0; I < ImportView->Items()->Count(); ++I)
        for (const WideString& Category : SplitCategories(ImportCategoriesOf(I)))
            if (picked.count(Category) != 0)
                ImportView->Items()->Item(I)->SetChecked(true);
}

// Gives an empty text for a row without a categories column, which SplitCategories turns into no
// categories.
WideString TEasyOutlookSyncForm::ImportCategoriesOf(int Index) const
{
    TOrvStrings* SubItems = ImportView->Items()->Item(Index)->SubItems();
    return SubItems->Count() > 0 ? SubItems->Strings(0) : WideString();
}

void TEasyOutlookSyncForm::ExportAllBtnClick(TObject*) { CheckAll(ExportView, true); }
void TEasyOutlookSyncForm::ExportNoneBtnClick(TObject*) { CheckAll(ExportView, false); }

void TEasyOutlookSyncForm::ImportNextBtnClick(TObject*)
{
    if (!FImportOnly) {
        Notebook->SetActivePageIndex(wpExport);
        return;
    }
    // An import must not touch existing records, so each reviewed replacement is set to saSkip.
    // The creations are not in this list and keep their action.
    TOrvIntegerList* Review = FEngine->GetReconIDs();
    for (int I = 0; I < Review->Count(); ++I)
        FEngine->GetSyncItemList()->GetSyncItem(Review->Get(I))->Action = saSkip;
    PrepareSummary();
}

void TEasyOutlookSyncForm::ExportPrevBtnClick(TObject*) { Notebook->SetActivePageIndex(wpImport); }
void TEasyOutlookSyncForm::ExportNextBtnClick(TObject*) { Notebook->SetActivePageIndex(wpReconcile); }
void TEasyOutlookSyncForm::ReconcilePrevBtnClick(TObject*) { Notebook->SetActivePageIndex(wpExport); }
void TEasyOutlookSyncForm::ReconcileNextBtnClick(TObject*) { PrepareSummary(); }

void TEasyOutlookSyncForm::SummaryPrevBtnClick(TObject*)
{
    // Goes back to the page that led here, since an import never visits the export and review
    // pages.
    Notebook->SetActivePageIndex(FImportOnly ? wpImport : wpReconcile);
}

// Only reports and changes no action, so the user can go back and choose again. Creations are
// counted from the check marks, which SyncBtnClick turns into actions later; updates are counted
// from the actions already set.
void TEasyOutlookSyncForm::PrepareSummary()
{
    const TActionCounts Counts = CountActions();
    ImportLbl->SetCaption(GetItemText(CheckedCount(ImportView)) + u" will be imported into OrvZel.");
    ExportLbl->SetCaption(GetItemText(CheckedCount(ExportView)) + u" will be exported into Outlook.");
    UpdateOrvZelLbl->SetCaption(GetItemText(Counts[saReplaceLocal]) + u" will be updated in OrvZel.");
    UpdateOutlookLbl->SetCaption(GetItemText(Counts[saReplaceRemote]) + u" will be updated in Outlook.");
    Notebook->SetActivePageIndex(wpSummary);
}

// Applies to the rows the grid is showing: with only conflicts displayed, the hidden items keep
// their actions. Item rows are numbered from 1, so the loop runs up to and including ItemRowCount.
void TEasyOutlookSyncForm::SetShownActions(TSyncAction Action)
{
    for (int Row = 1; Row <= ReconcileGrid->ItemRowCount(); ++Row)
        FEngine->GetSyncItemList()->GetSyncItem(ReconcileGrid->ItemOfRow(Row))->Action = Action;
    // The actions were written straight into the items, so the grid is repainted and the counts
    // refreshed by hand.
    ReconcileGrid->Invalidate();
    UpdateStats();
}

void TEasyOutlookSyncForm::UpdateOutlookBtnClick(TObject*) { SetShownActions(saReplaceRemote); }
void TEasyOutlookSyncForm::UpdateOrvZelBtnClick(TObject*) { SetShownActions(saReplaceLocal); }
void TEasyOutlookSyncForm::SkipAllBtnClick(TObject*) { SetShownActions(saSkip); }

void TEasyOutlookSyncForm::OnlyConflictsActionExecute(TObject*)
{
    ReconcileGrid->SetOnlyShowConflicts(!ReconcileGrid->OnlyShowConflicts());
}

void TEasyOutlookSyncForm::OnlyConflictsActionUpdate(TObject*)
{
    // The null test comes first, so that ConflictsAvailable is asked only while a synchronizer is
    // attached.
    OnlyConflictsAction->SetEnabled(ReconcileGrid->Synchronizer() != nullptr && ReconcileGrid->ConflictsAvailable());
    OnlyConflictsAction->SetChecked(ReconcileGrid->OnlyShowConflicts());
}

// Carries the choices into the sync list and runs the engine. Items finished before a cancel or an
// error stay written, as nothing here rolls them back.
void TEasyOutlookSyncForm::SyncBtnClick(TObject*)
{
    TSyncItemList* List = FEngine->GetSyncItemList();
    // Whatever is not checked on the choice pages is not created.
    for (TOrvListView* View : {ImportView, ExportView})
        for (int I = 0; I < View->Items()->Count(); ++I) {
            // The row's data still points at the right entry because the list has not been sorted
            // since FillChoiceLists. This loop must therefore finish before DoActions, which sorts
            // it.
            TOrvListItem* Row = View->Items()->Item(I);
            if (!Row->Checked())
                List->GetSyncItem(DataAsIndex(Row->Data()))->Action = saSkip;
        }
    FBusy = true;
    FCancelRequested = false;
    ProgBar2->SetVisible(true);
    SyncProgLbl->SetVisible(true);
    // Each item's caption is built from this saved text, giving "Import from Outlook - " and the
    // description; using the current caption would pile the descriptions up.
    FSavedCaption = Caption();
    try {
        FEngine->DoActions([this](const WideString& Description) { SetCaption(FSavedCaption + u" - " + Description); });
    } catch (const std::exception& E) {
        SetCaption(FSavedCaption);
        // FBusy has to be false before Close, otherwise FormCloseQuery would turn the close into
        // another cancel request.
        FBusy = false;
        if (!dynamic_cast<const EAbort*>(&E))
            Application()->ShowException(E);
        Close();
        return;
    }
    SetCaption(FSavedCaption);
    FBusy = false;
    Close();
}

// During a run the click only sets a flag; the next progress step raises the abort. With nothing
// running it closes the form directly.
void TEasyOutlookSyncForm::CancelBtnClick(TObject*)
{
    if (FBusy)
        FCancelRequested = true;
    else
        Close();
}

// Called from the progress bars. Processing messages lets a click on Cancel or the close box
// arrive while the engine occupies the thread, and Abort then unwinds through the engine to
// FormActivate or SyncBtnClick.
void TEasyOutlookSyncForm::CheckCancel()
{
    Application()->ProcessMessages();
    if (FCancelRequested || Application()->Terminated())
        Abort();
}

// Refuses to close during a run and asks for a cancel instead. The handler that started the run
// closes the form once the engine has unwound.
void TEasyOutlookSyncForm::FormCloseQuery(TObject*, bool& CanClose)
{
    if (!FBusy)
        return;
    FCancelRequested = true;
    CanClose = false;
}

void TEasyOutlookSyncForm::FormClose(TObject*, TCloseAction& Action)
{
    // Detach the grid while the engine still exists.
    ReconcileGrid->SetSynchronizer(nullptr);
    if (FEngine) {
        // These handlers capture this form, so they are removed before it is freed; the engine's
        // forwarders skip empty events.
        FEngine->BeginBarEvent = nullptr;
        FEngine->StepBarEvent = nullptr;
        FEngine->EndBarEvent = nullptr;
    }
    // The form is freed after closing, and its destructor then disposes of the engine and the
    // session.
    Action = caFree;
}
