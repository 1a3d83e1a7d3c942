// The list of configured synchronizers as the user sees it: one row each
// (type, local store, remote store, detail), with the row's data holding the
// synchronizer's index. It owns the list, edits, reorders, adds and deletes
// synchronizers, and runs the selected ones or all.
#pragma once

#include "OrvListViews.h"
#include "SynchronizerList.h"

#include <functional>

class TSynchronizer;
class TSyncMgrPanel;

class TSynchronizerListView : public TOrvCustomListView {
public:
    explicit TSynchronizerListView(TComponent* AOwner);
    ~TSynchronizerListView() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    bool AutoSync = false;
    // Whether a run is going: the list is then not to be changed or run again.
    bool Running() const { return FRunning; }
    std::function<void(TObject*)> BeforeSync;
    std::function<void(TObject*)> AfterSync;
    // After the user changed the list: added, deleted, edited or moved a
    // synchronizer (the list is kept at once, so a kill loses nothing).
    std::function<void(TObject*)> OnListChanged;
    // Shows the runs' progress and reviews their actions; without it a run reviews nothing.
    TSyncMgrPanel* SyncMgrPanel = nullptr;

    TSynchronizerList& Synchronizers() { return FList; }
    void UpdateView();
    void LoadFromRegistry(HKEY RootKey, const WideString& Path);
    void SaveToRegistry(HKEY RootKey, const WideString& Path);
    void AddBySynchronizerNameIndex(int Index);
    bool DeleteSelectedValid();
    void DeleteSelectedItems();
    bool ShowPropertiesSelectedValid();
    void ShowPropertiesSelected();
    bool SyncSelectedValid();
    void SyncSelected();
    void SyncAll();
    bool MoveSelUpValid();
    bool MoveSelDownValid();
    void MoveSelUp();
    void MoveSelDown();
    void ExchangeItems(int I, int J);
    void SetupSynchronizer(TSynchronizer* Synchronizer);

    // A row dragged over the view is taken when it is the one selected; the
    // drop moves its synchronizer to the row it lands on.
    void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void DragDrop(TObject* Source, int X, int Y) override;
    // A double click opens the selected synchronizer's settings.
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

protected:
    // The two path columns share what "Type" and "Specific" leave.
    void Resize() override;


private:
    std::vector<int> SelectedIndexes();
    void ListChanged();
    void Run(const std::vector<int>& Indexes);

    TSynchronizerList FList;
    bool FRunning = false;
};
