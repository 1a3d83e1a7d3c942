// The review grid of a synchronisation: one row per item that the run
// proposes to change or that conflicts, with the item, the state of each side
// and the proposed action, which the user changes for one or many rows
// through the grid's own popup menu.
//
// The grid reads everything through ISynchronizer and keeps no list of its
// own but the row-to-item map, which it reloads whenever the synchronizer or
// the conflicts-only switch is set.
//
// A review (ModalActivate) handles window messages until one of the three
// buttons of the run panel asks for "Sync!", "Skip All" or "Cancel".
#pragma once

#include "ISynchronizer.h"
#include "OrvQVClasses.h"
#include "OrvGrids.h"
#include "OrvMenus.h"
#include "OrvVynForms.h"
#include "SyncItem.h"

#include <memory>
#include <vector>

class TImageList;

// Carries the grid's glyphs and its popup menu (L, R, Delete, Skip).
class TReconcileGridForm : public TOrvVynFrame {
public:
    explicit TReconcileGridForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TImageList* ImageList1 = nullptr;
    TOrvPopupMenu* PopupMenu1 = nullptr;
    TOrvMenuItem* L1 = nullptr;
    TOrvMenuItem* R1 = nullptr;
    TOrvMenuItem* Delete1 = nullptr;
    TOrvMenuItem* Skip1 = nullptr;
};

// The four entries of the popup menu, in menu order.
enum TReconcileMenuEntry { rmL = 0, rmR = 1, rmDelete = 2, rmSkip = 3 };

// The actions a user may choose for an item with these sides present, ascending.
std::vector<TSyncAction> PossibleActionsForTimeStamps(TSyncSides Sides);
// EOrvInternalError "No MenuItem type for this action." for an action no entry stands for.
TReconcileMenuEntry MenuItemTypeForAction(TSyncAction Action);
// EOrvInternalError "Couldn't find an action." when the sides permit none for the entry.
TSyncAction GetActionForMenu(TSyncSides Sides, TReconcileMenuEntry Entry);

class TReconcileGrid : public TOrvDrawGrid {
public:
    explicit TReconcileGrid(TComponent* AOwner);
    ~TReconcileGrid() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    ISynchronizer* Synchronizer() const { return FSynchronizer; }
    void SetSynchronizer(ISynchronizer* Value);
    bool OnlyShowConflicts() const { return FOnlyShowConflicts; }
    void SetOnlyShowConflicts(bool Value);
    bool ConflictsAvailable() const;
    // The grid keeps its own menu: any other is refused with a message.
    void SetPopupMenu(TPopupMenu* Value);
    // The item shown in data row Row (from 1).
    int ItemOfRow(int Row) const { return (*FRowItems)[Row - 1]; }
    int ItemRowCount() const { return FRowItems->Count(); }
    TReconcileGridForm* GridForm() const { return FForm; }
    TNotifyEvent OnActionChange;

    // The popup menu opening for the selected rows, and an entry chosen.
    void PopupMenu1Popup(TObject* Sender);
    void MenuItemClick(TObject* Sender);

    // A review: true for "Sync!", false for "Skip All"; "Cancel" or the
    // program ending is the silent abort.
    bool ModalActivate(ISynchronizer* Value);
    void RequestSkipAll() { FSkipAllRequested = true; }
    void RequestSync() { FSyncRequested = true; }
    void RequestCancel() { FCancelRequested = true; }
    // The silent abort once "Cancel" was asked for.
    void CheckCancel();

protected:
    void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Resize() override;

private:
    void ReloadRows();
    TSyncItem& ItemAtRow(int Row) const;
    void DrawSide(TCanvas& Canvas, const TRect& Rect, const WideString& Path, const TSyncItem& Item, TSyncSide Side);

    ISynchronizer* FSynchronizer = nullptr;
    std::unique_ptr<TOrvIntegerList> FRowItems;
    TReconcileGridForm* FForm = nullptr;
    TOrvMenuItem* FEntries[4] = {};
    bool FOnlyShowConflicts = false;
    bool FSkipAllRequested = false;
    bool FSyncRequested = false;
    bool FCancelRequested = false;
};

void RegisterReconcileGridClasses();
