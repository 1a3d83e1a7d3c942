// The synchronizer list view.
#include "SynchronizerListView.h"

#include "SyncMgrPanel.h"
#include "Synchronizer.h"

#include <algorithm>
#include <cstdint>

// Shows the synchronizers as rows and turns the user's commands into changes of the list or runs
// over it. A change is made in FList first; ListChanged then rebuilds the rows and tells the
// owner, so a row's data can serve as an index into FList. FRunning is shared by the commands:
// while Run is going, deleting, editing, moving and starting another run do nothing.
TSynchronizerListView::TSynchronizerListView(TComponent* AOwner) : TOrvCustomListView(AOwner)
{
    SetMultiSelect(true);
    SetReadOnly(true);
    SetRowSelect(true);
    SetViewStyle(vsReport);
    SetDragMode(dmAutomatic);
    // The captions stand in the order of the kinds 0 to 3 of GetDisplayText, which UpdateView uses
    // to fill the cells.
    for (auto [Caption, Width] : {std::pair{u"Type", 50}, {u"Local Path", 50}, {u"Remote Path", 50}, {u"Specific", 75}}) {
        TListColumn* Column = Columns()->Add();
        Column->SetCaption(Caption);
        Column->SetWidth(Width);
    }
}

TSynchronizerListView::~TSynchronizerListView() = default;

const TClassInfo& TSynchronizerListView::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TSynchronizerListView>(u"TSynchronizerListView", &TOrvCustomListView::StaticClassInfo())
            .Build();
    return Info;
}

void TSynchronizerListView::Resize()
{
    if (Columns()->Count() > 3) {
        constexpr int ScrollBarWidth = 16;
        const int Free = Width() - Columns()->Items(0)->Width() - Columns()->Items(3)->Width() - ScrollBarWidth - 4;
        // At a width of 400 with the initial columns, 400 - 50 - 75 - 16 - 4 leaves 255, so each
        // path gets 127. At 200 the half would be 27 and the minimum of 50 applies.
        const int Half = std::max(Free / 2, 50);
        Columns()->Items(1)->SetWidth(Half);
        Columns()->Items(2)->SetWidth(Half);
    }
    TOrvCustomListView::Resize();
}

void TSynchronizerListView::UpdateView()
{
    // The rows are made anew instead of being patched, so no selection is carried over;
    // ExchangeItems therefore selects its row again.
    Items()->Clear();
    for (int I = 0; I < FList.Count(); ++I) {
        TSynchronizer* Synchronizer = FList.GetSynchronizer(I);
        TOrvListItem* Item = Items()->Add();
        Item->SetCaption(Synchronizer->GetDisplayText(0));
        for (int Kind = 1; Kind <= 3; ++Kind)
            Item->SubItems()->Add(Synchronizer->GetDisplayText(Kind));
        // The pointer value is the index itself, not an address: it must not be dereferenced or
        // freed, and it goes stale once FList is reordered without a rebuild.
        Item->SetData(reinterpret_cast<void*>(static_cast<std::intptr_t>(I)));
    }
}

void TSynchronizerListView::LoadFromRegistry(HKEY RootKey, const WideString& Path)
{
    // Loading is no change by the user, so the rows are rebuilt without calling OnListChanged.
    FList.LoadSyncroListFromRegistry(RootKey, Path);
    UpdateView();
}

void TSynchronizerListView::SaveToRegistry(HKEY RootKey, const WideString& Path)
{
    FList.SaveSyncroListToRegistry(RootKey, Path);
}

void TSynchronizerListView::AddBySynchronizerNameIndex(int Index)
{
    FList.AddSynchronizerByNameIndex(Index);
    ListChanged();
}

void TSynchronizerListView::ListChanged()
{
    UpdateView();
    if (OnListChanged)
        OnListChanged(this);
}

std::vector<int> TSynchronizerListView::SelectedIndexes()
{
    std::vector<int> Indexes;
    // Walking the rows from the top yields ascending indexes, which DeleteSelectedItems relies on.
    for (int I = 0; I < Items()->Count(); ++I)
        if (Items()->Item(I)->Selected())
            Indexes.push_back(static_cast<int>(reinterpret_cast<std::intptr_t>(Items()->Item(I)->Data())));
    return Indexes;
}

bool TSynchronizerListView::DeleteSelectedValid() { return !FRunning && SelCount() >= 1; }

void TSynchronizerListView::DeleteSelectedItems()
{
    if (!DeleteSelectedValid())
        return;
    const std::vector<int> Indexes = SelectedIndexes();
    // Highest index first, because a deletion shifts the later ones down: with 1 and 3 selected,
    // deleting 1 first would make 3 mean the former 4.
    for (auto I = Indexes.rbegin(); I != Indexes.rend(); ++I) {
        // Must come before Delete, which destroys the synchronizer.
        FList.GetSynchronizer(*I)->StopReplicationLife();
        FList.Delete(*I);
    }
    ListChanged();
}

bool TSynchronizerListView::ShowPropertiesSelectedValid() { return !FRunning && SelCount() == 1; }

void TSynchronizerListView::ShowPropertiesSelected()
{
    const std::vector<int> Indexes = SelectedIndexes();
    if (FRunning || Indexes.size() != 1)
        return;
    // The dialog's result is not looked at, so a cancelled edit also rebuilds the rows and calls
    // OnListChanged.
    FList.GetSynchronizer(Indexes.front())->EditProperties();
    ListChanged();
}

bool TSynchronizerListView::SyncSelectedValid() { return !FRunning && SelCount() >= 1; }

void TSynchronizerListView::SyncSelected() { Run(SelectedIndexes()); }

void TSynchronizerListView::SyncAll()
{
    std::vector<int> Indexes;
    for (int I = 0; I < FList.Count(); ++I)
        Indexes.push_back(I);
    Run(Indexes);
}

void TSynchronizerListView::Run(const std::vector<int>& Indexes)
{
    // A review handles messages: a shortcut must not delete, edit, move or
    // start the synchronizers of the run under it.
    if (FRunning)
        return;
    FRunning = true;
    // Clears the flag on every way out, exceptions included. It does so only when Run is left, so
    // AfterSync still sees Running() as true.
    struct TEndRun {
        bool& Flag;
        ~TEndRun() { Flag = false; }
    } EndRun{FRunning};
    if (SyncMgrPanel)
        SyncMgrPanel->ClearStatView();
    if (BeforeSync)
        BeforeSync(this);
    // An exception from one synchronizer ends the run, leaving the later ones unstarted, but
    // AfterSync is called before it is passed on.
    try {
        for (int Index : Indexes) {
            TSynchronizer* Synchronizer = FList.GetSynchronizer(Index);
            SetupSynchronizer(Synchronizer);
            Synchronizer->Synchronize(AutoSync);
        }
    } catch (...) {
        if (AfterSync)
            AfterSync(this);
        throw;
    }
    if (AfterSync)
        AfterSync(this);
}

void TSynchronizerListView::SetupSynchronizer(TSynchronizer* Synchronizer)
{
    if (!SyncMgrPanel)
        return;
    TSyncMgrPanel* Panel = SyncMgrPanel;
    // The handlers keep the plain panel pointer and stay set after the run, so the panel must
    // outlive any further use of them.
    Synchronizer->OnYieldToUser = [Panel](ISynchronizer* Reviewed, bool AutoSync) {
        return Panel->YieldActionsToUser(Reviewed, AutoSync);
    };
    Synchronizer->OnBeginBar = [Panel](const WideString& Caption, Integer Count) { Panel->BeginBar(Caption, Count); };
    Synchronizer->OnStepBar = [Panel] { Panel->StepBar(); };
    Synchronizer->OnEndBar = [Panel] { Panel->EndBar(); };
}

bool TSynchronizerListView::MoveSelUpValid()
{
    return !FRunning && SelCount() == 1 && Selected() && Selected()->Index() > 0;
}

bool TSynchronizerListView::MoveSelDownValid()
{
    return !FRunning && SelCount() == 1 && Selected() && Selected()->Index() < Items()->Count() - 1;
}

void TSynchronizerListView::MoveSelUp()
{
    if (!MoveSelUpValid())
        return;
    const int Index = Selected()->Index();
    ExchangeItems(Index, Index - 1);
}

void TSynchronizerListView::MoveSelDown()
{
    if (!MoveSelDownValid())
        return;
    const int Index = Selected()->Index();
    ExchangeItems(Index, Index + 1);
}

void TSynchronizerListView::ExchangeItems(int I, int J)
{
    if (FRunning || I < 0 || J < 0 || I >= FList.Count() || J >= FList.Count())
        return;
    FList.Exchange(I, J);
    ListChanged();
    // ListChanged has rebuilt the rows, so row J now shows the moved synchronizer. Selecting it
    // lets a repeated move, and the loop in DragDrop, carry on with the same one.
    Items()->Item(J)->SetSelected(true);
}

void TSynchronizerListView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TOrvCustomListView::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft && (Shift & ssDouble) != 0 && ShowPropertiesSelectedValid())
        ShowPropertiesSelected();
}

void TSynchronizerListView::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    TOrvCustomListView::DragOver(Source, X, Y, State, Accept);
    // Replaces whatever the base class decided.
    Accept = Source == this && SelCount() == 1;
}

// Moves the synchronizer by swaps with its neighbour, so the rows passed keep their order: from
// row 0 to row 2 it swaps 0 with 1, then 1 with 2. Without a target row, To is -1 and nothing
// moves.
void TSynchronizerListView::DragDrop(TObject* Source, int X, int Y)
{
    // The row the drag was last over.
    const int To = GetDropTarget() != nullptr ? GetDropTarget()->Index() : -1;
    TOrvCustomListView::DragDrop(Source, X, Y);
    if (Source != this || To < 0 || SelCount() != 1)
        return;
    // One place at a time, as Move Up and Move Down do.
    for (int From = Selected()->Index(); From != To; From = Selected()->Index())
        ExchangeItems(From, From < To ? From + 1 : From - 1);
}
