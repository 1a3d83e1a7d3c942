// What a review of a synchronisation reads from its synchronizer.
#pragma once

#include "SysTypes.h"

class TGraphic;
class TSyncItemList;
class TOrvIntegerList;

// {8578C715-1D4E-4E34-B471-60F346608561}
class ISynchronizer {
public:
    virtual ~ISynchronizer() = default;
    virtual TSyncItemList* GetSyncItemList() = 0;
    // Indexes into the item list: the rows to review, and the conflicts among them.
    virtual TOrvIntegerList* GetReconIDs() = 0;
    virtual TOrvIntegerList* GetConflictReconIDs() = 0;
    virtual WideString GetItemName(int Index) = 0;
    virtual WideString GetLocalPath(int Index) = 0;
    virtual WideString GetRemotePath(int Index) = 0;
    // The picture drawn before the item's name; the synchronizer keeps it.
    // None by default: not every kind of item has one.
    virtual TGraphic* GetIcon(int /*Index*/) { return nullptr; }
    virtual void DisplayItem(int Index) = 0;
};
