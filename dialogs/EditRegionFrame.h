// The regions and their locations as a tree, with the commands that edit
// them: a root per region (its description), under it a node per location
// ("City, State  Zip", or "  (default)" for a location of the whole city).
// Every change goes to the tables at once; the tables recompute the
// contacts' regions themselves.
//
// Invariant: every root node carries its region's key, every child node its
// location's key, as node data; the tree is sorted at every level.
#pragma once

#include "OrvVynForms.h"

class TOrvAction;
class TOrvActionList;
class TOrvButton;
class TOrvPopupMenu;
class TOrvRegionLocationTable;
class TOrvRegionTable;
class TOrvTreeNode;
class TOrvTreeView;

// A location node's caption.
WideString RegionLocationCaption(const WideString& City, const WideString& State, const WideString& ZipCode);

class TEditRegionFrame : public TOrvVynFrame {
public:
    explicit TEditRegionFrame(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // The tables the frame edits; Regions must be bound to Locations. They
    // are opened when closed.
    void SetTables(TOrvRegionTable* Regions, TOrvRegionLocationTable* Locations);
    // Rebuilds the tree from the tables, keeping the selection and the top
    // line by their place in the tree (clamped to the last node).
    void UpdateTree();
    // The region of the selected node (a root's, or its parent's); 0 for none.
    Integer SelectedRegionID() const;

    void AddRegionActionExecute(TObject* Sender);
    void AddLocationActionExecute(TObject* Sender);
    void DeleteActionExecute(TObject* Sender);
    void EditActionExecute(TObject* Sender);
    void NodeActionUpdate(TObject* Sender);
    void RegionTreeMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void RegionTreeKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

    TOrvTreeView* RegionTree = nullptr;
    TOrvButton* AddRegionButton = nullptr;
    TOrvButton* AddLocationButton = nullptr;
    TOrvButton* DeleteButton = nullptr;
    TOrvButton* EditButton = nullptr;
    TOrvActionList* RegionActions = nullptr;
    TOrvAction* AddRegionAction = nullptr;
    TOrvAction* AddLocationAction = nullptr;
    TOrvAction* DeleteAction = nullptr;
    TOrvAction* EditAction = nullptr;
    TOrvPopupMenu* RegionPopupMenu = nullptr;

private:
    // Asks for a region's description; false when the user cancels.
    static bool AskDescription(WideString& Description);
    void EditRegion(Integer RegionID);
    void EditLocationRow(Integer LocationID);

    TOrvRegionTable* FRegions = nullptr;
    TOrvRegionLocationTable* FLocations = nullptr;
};
