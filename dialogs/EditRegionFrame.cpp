/*
 * Shows the regions and their locations as a tree of two levels and lets the user add, edit and
 * delete both. A root node carries a RegionID and a child node a RegionLocationID, so whether a
 * node has a parent decides which table its ID belongs to. SetTables must come first, as the other
 * methods work on the tables it stores. Each change is posted to a table, and UpdateTree then
 * rebuilds the whole tree from the records. Double click and the Delete key run the edit and
 * delete actions.
 */
#include "EditRegionFrame.h"

#include "AdoRecordset.h"
#include "OrvActnList.h"
#include "OrvMenus.h"
#include "OrvMsgDialogs.h"
#include "OrvQVUtils.h"
#include "OrvRegionTable.h"
#include "OrvStdCtrls.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "OrvTreeViews.h"
#include "RegionLocEditForm.h"
#include "Variants.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>

namespace {

ORV_RESOURCESTRING(EditRegionFrame, SAddRegionCaption, "Add Region");
ORV_RESOURCESTRING(EditRegionFrame, SEnterRegionDescription, "Enter Region Description");
ORV_RESOURCESTRING(EditRegionFrame, SConfirmDelete, "Are you sure you want to delete this item?");
ORV_RESOURCESTRING(EditRegionFrame, SDefaultLocation, "(default)");

// The node's data pointer holds the ID itself and is never dereferenced, so there is nothing to
// free. The step through intptr_t matches the integer to the pointer's width.
void* IDAsData(Integer ID) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(ID)); }
Integer DataAsID(void* Data) { return static_cast<Integer>(reinterpret_cast<std::intptr_t>(Data)); }

// A null or unset field becomes an empty string, which lets the captions be joined without further
// checks.
WideString TextOf(const Variant& Value)
{
    return Value.IsNull() || Value.IsEmpty() ? WideString() : Value.AsWideString();
}

// The tree's nodes depth first, clamped to the last one; nullptr for none.
TTreeNode* NodeAtPlace(TOrvTreeView* Tree, int Place)
{
    const int Count = Tree->Items()->Count();
    if (Place < 0 || Count == 0)
        return nullptr;
    // If the last of 5 nodes (place 4) was selected and is deleted, 4 nodes remain and min(4, 3)
    // picks the new last one.
    return Tree->Items()->GetNodeFromIndex(std::min(Place, Count - 1));
}

} // namespace

// Gives "Springfield, IL  62701", or "Springfield, IL  (default)" when the ZIP code is empty.
WideString RegionLocationCaption(const WideString& City, const WideString& State, const WideString& ZipCode)
{
    return City + u", " + State + u"  " + (ZipCode.empty() ? WideLoadResString(&SDefaultLocation) : ZipCode);
}

TEditRegionFrame::TEditRegionFrame(TComponent* AOwner) : TOrvVynFrame(AOwner)
{
    // The classes must be registered before the form resource is loaded, which creates the
    // controls by class name. The static makes this happen once, however many frames are created.
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvTreeViewClasses(),
                                    RegisterOrvActionClasses(), RegisterOrvMenuClasses(), true);
    (void)Registered;
    LoadFormResource(TOrvVynFrame::StaticClassInfo());
    // Possible only after loading, which fills both fields.
    RegionTree->SetPopupMenu(RegionPopupMenu);
}

const TClassInfo& TEditRegionFrame::StaticClassInfo()
{
    using F = TEditRegionFrame;
    // The strings are the names by which the form resource finds components and event handlers.
    // Renaming a member therefore means changing its string and the resource together.
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TEditRegionFrame", &TOrvVynFrame::StaticClassInfo())
                                       .Field(u"RegionTree", &F::RegionTree)
                                       .Field(u"AddRegionButton", &F::AddRegionButton)
                                       .Field(u"AddLocationButton", &F::AddLocationButton)
                                       .Field(u"DeleteButton", &F::DeleteButton)
                                       .Field(u"EditButton", &F::EditButton)
                                       .Field(u"RegionActions", &F::RegionActions)
                                       .Field(u"AddRegionAction", &F::AddRegionAction)
                                       .Field(u"AddLocationAction", &F::AddLocationAction)
                                       .Field(u"DeleteAction", &F::DeleteAction)
                                       .Field(u"EditAction", &F::EditAction)
                                       .Field(u"RegionPopupMenu", &F::RegionPopupMenu)
                                       .Method(u"AddRegionActionExecute", &F::AddRegionActionExecute)
                                       .Method(u"AddLocationActionExecute", &F::AddLocationActionExecute)
                                       .Method(u"DeleteActionExecute", &F::DeleteActionExecute)
                                       .Method(u"EditActionExecute", &F::EditActionExecute)
                                       .Method(u"NodeActionUpdate", &F::NodeActionUpdate)
                                       .Method(u"RegionTreeMouseDown", &F::RegionTreeMouseDown)
                                       .Method(u"RegionTreeKeyDown", &F::RegionTreeKeyDown)
                                       .Build();
    return Info;
}

// The frame keeps the bare pointers and does not free the tables, so they must live as long as it
// uses them. The tree is not filled here; that takes a call of UpdateTree.
void TEditRegionFrame::SetTables(TOrvRegionTable* Regions, TOrvRegionLocationTable* Locations)
{
    ForceAssigned(Regions, u"Region");
    ForceAssigned(Locations, u"RegionLocation");
    FRegions = Regions;
    FLocations = Locations;
    if (!FLocations->Active())
        FLocations->Open();
    if (!FRegions->Active())
        FRegions->Open();
}

void TEditRegionFrame::UpdateTree()
{
    ForceAssigned(FRegions, u"Region");
    TOrvTreeNode* Selected = RegionTree->Selected();
    TOrvTreeNode* Top = RegionTree->TopItem();
    // Clear destroys the nodes, so selection and scroll position are remembered as places in the
    // tree, with -1 for none. After an insertion or deletion the same place may hold another
    // record.
    const int SelectedPlace = Selected != nullptr ? Selected->AbsoluteIndex() : -1;
    const int TopPlace = Top != nullptr ? Top->AbsoluteIndex() : -1;

    // Read from copies of the tables' cursors, so that neither their
    // positions nor the windows bound to them move.
    std::map<Integer, WideString> Descriptions;
    {
        std::unique_ptr<TAdoRecordset> Rows = FRegions->Recordset()->Clone(true);
        // Read before the locations, because a root made for a location already needs its region's
        // description.
        for (Rows->MoveFirst(); !Rows->Eof(); Rows->MoveNext())
            Descriptions[Rows->Value(u"RegionID").AsInteger()] = TextOf(Rows->Value(u"Description"));
    }
    TOrvTreeNodes* Nodes = RegionTree->Items();
    Nodes->BeginUpdate();
    try {
        Nodes->Clear();
        std::map<Integer, TOrvTreeNode*> Roots;
        // Returns the region's root and creates it on first use; the map entry starts as nullptr.
        // A location whose region has no row in Descriptions gets a root with an empty caption.
        const auto RootOf = [&](Integer RegionID) {
            TOrvTreeNode*& Root = Roots[RegionID];
            if (Root == nullptr) {
                Root = Nodes->Add(nullptr, Descriptions[RegionID]);
                Root->SetData(IDAsData(RegionID));
            }
            return Root;
        };
        std::unique_ptr<TAdoRecordset> Rows = FLocations->Recordset()->Clone(true);
        for (Rows->MoveFirst(); !Rows->Eof(); Rows->MoveNext()) {
            TOrvTreeNode* Root = RootOf(Rows->Value(u"RegionID").AsInteger());
            TOrvTreeNode* Child =
                Nodes->AddChild(Root, RegionLocationCaption(TextOf(Rows->Value(u"City")), TextOf(Rows->Value(u"State")),
                                                            TextOf(Rows->Value(u"ZipCode"))));
            Child->SetData(IDAsData(Rows->Value(u"RegionLocationID").AsInteger()));
        }
        // Adds the regions that have no location; for the others RootOf returns the existing root.
        // The keys looked up here are all present, so the map does not grow during the loop.
        for (const auto& [RegionID, Description] : Descriptions)
            RootOf(RegionID);
        // Sorting comes after all nodes are in, so the order of the records does not matter.
        RegionTree->AlphaSort(true);
        // The rebuilt nodes have lost their expanded state, so every region is opened, whatever
        // the user had collapsed.
        for (TOrvTreeNode* Root = Nodes->GetFirstNode(); Root != nullptr; Root = Root->getNextSibling())
            Root->Expand(false);
    } catch (...) {
        // Each BeginUpdate needs its EndUpdate, on an error too, or the tree would stay frozen.
        Nodes->EndUpdate();
        throw;
    }
    Nodes->EndUpdate();
    RegionTree->SetSelected(NodeAtPlace(RegionTree, SelectedPlace));
    // Set after the selection, since selecting a node may scroll the tree.
    if (TTreeNode* NewTop = NodeAtPlace(RegionTree, TopPlace))
        RegionTree->SetTopItem(NewTop);
}

// For a location this is the region of its parent node, for a region its own ID, and 0 when
// nothing is selected.
Integer TEditRegionFrame::SelectedRegionID() const
{
    TOrvTreeNode* Node = RegionTree->Selected();
    if (Node == nullptr)
        return 0;
    return DataAsID((Node->Parent() != nullptr ? Node->Parent() : Node)->Data());
}

// Description goes in as the text to start from and comes back as the answer. False means the user
// cancelled, and the callers then leave before they touch a record.
bool TEditRegionFrame::AskDescription(WideString& Description)
{
    return WideInputQuery(WideLoadResString(&SAddRegionCaption), WideLoadResString(&SEnterRegionDescription),
                          Description);
}

void TEditRegionFrame::AddRegionActionExecute(TObject*)
{
    WideString Description;
    if (!AskDescription(Description))
        return;
    // The record is begun only after the dialog is confirmed, so a cancelled dialog leaves no
    // half-made row behind.
    FRegions->Append();
    FRegions->SetQDesc(Description);
    FRegions->SafePost();
    UpdateTree();
}

void TEditRegionFrame::AddLocationActionExecute(TObject*)
{
    if (RegionTree->Selected() == nullptr)
        return;
    // With a location selected, the new one becomes its sibling in the same region. The check
    // above rules out the 0 for no selection.
    const Integer RegionID = SelectedRegionID();
    WideString City, State, ZipCode;
    if (!EditLocation(City, State, ZipCode, FLocations->RegionZipPortion()))
        return;
    FLocations->AddLocation(RegionID, City, State, ZipCode);
    UpdateTree();
}

void TEditRegionFrame::EditActionExecute(TObject*)
{
    TOrvTreeNode* Node = RegionTree->Selected();
    if (Node == nullptr)
        return;
    if (Node->Parent() == nullptr)
        EditRegion(DataAsID(Node->Data()));
    else
        EditLocationRow(DataAsID(Node->Data()));
}

void TEditRegionFrame::EditRegion(Integer RegionID)
{
    // The table's cursor may stand on any record, as UpdateTree reads from copies and does not
    // move it to the selected node's row.
    FRegions->ForceID(RegionID);
    WideString Description = FRegions->GetQDesc();
    if (!AskDescription(Description))
        return;
    FRegions->Edit();
    FRegions->SetQDesc(Description);
    FRegions->SafePost();
    UpdateTree();
}

void TEditRegionFrame::EditLocationRow(Integer LocationID)
{
    FLocations->ForceID(LocationID);
    WideString City = FLocations->GetQCity();
    WideString State = FLocations->GetQState();
    WideString ZipCode = FLocations->GetQZipCode();
    // Read once, so that the dialog and the cut of the ZIP code below use the same length.
    const int ZipPortion = FLocations->RegionZipPortion();
    if (!EditLocation(City, State, ZipCode, ZipPortion))
        return;
    // The dialog may have moved nothing, but a window bound to the table may.
    FLocations->ForceID(LocationID);
    // Taken from the record after the cursor is back on it and written again with the edited
    // fields, so the location stays in its region.
    const Integer RegionID = FLocations->GetQRegionID();
    FLocations->Edit();
    FLocations->SetQRegionID(RegionID);
    FLocations->SetQCity(City);
    FLocations->SetQState(State);
    FLocations->SetQZipCode(RegionZipPart(ZipCode, ZipPortion));
    FLocations->SafePost();
    UpdateTree();
}

void TEditRegionFrame::DeleteActionExecute(TObject*)
{
    TOrvTreeNode* Node = RegionTree->Selected();
    if (Node == nullptr)
        return;
    // Only Yes deletes; No, Cancel and closing the box leave everything as it is.
    if (WideMessageDlg(WideLoadResString(&SConfirmDelete), mtConfirmation, mbYesNoCancel, 0) != mrYes)
        return;
    // The database drops a region's locations with it, and the region table
    // re-reads them afterwards.
    if (Node->Parent() == nullptr) {
        FRegions->ForceID(DataAsID(Node->Data()));
        FRegions->Delete();
    } else {
        FLocations->ForceID(DataAsID(Node->Data()));
        FLocations->Delete();
    }
    UpdateTree();
}

void TEditRegionFrame::NodeActionUpdate(TObject* Sender)
{
    // The cast is unchecked, so this handler may be attached to actions only.
    static_cast<TOrvAction*>(Sender)->SetEnabled(RegionTree->Selected() != nullptr);
}

void TEditRegionFrame::RegionTreeMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int, int)
{
    // The selection is tested as well, because a double click can also land in an empty tree.
    if (Button == mbLeft && (Shift & ssDouble) != 0 && RegionTree->Selected() != nullptr)
        EditAction->Execute();
}

void TEditRegionFrame::RegionTreeKeyDown(TObject*, Word& Key, TShiftState)
{
    if (Key == VK_DELETE && RegionTree->Selected() != nullptr) {
        // Zero marks the key as handled, so the tree does not process it further. The question to
        // the user follows in DeleteActionExecute.
        Key = 0;
        DeleteAction->Execute();
    }
}
