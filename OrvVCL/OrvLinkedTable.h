// TOrvLinkedTable: the data set every table of the partner database derives
// from. It broadcasts its own posts and deletes on its change channel,
// re-reads itself (keeping its position) when another component changed its
// table, and tells the TOrvTableLink components that follow it when its data
// changed, it scrolled, or it opened or closed.
//
// Invariants:
//  - The table's notifier always listens on the table's connection; its
//    OnDataChange is ProcessExternalDataChange.
//  - A table in edit or insert mode does not re-read on another table's
//    change (the re-read would post the pending row, even from inside its
//    own post); it re-reads once after its own post or cancel.
//  - The in-lock flag is set from the table's first lock of its channel to
//    the last unlock; meanwhile no scroll events reach the links, and the
//    final unlock sends at most one scroll and one data event.
//  - Link events go to the links from the last attached to the first.
#pragma once

#include "OrvADODataSetQV.h"
#include "OrvDataChangeNotifier.h"

#include <memory>
#include <vector>

class TOrvLinkedAdoConnection;
class TOrvTableLink;

enum TOrvTableLinkEvent { leDataChange = 0, leScroll = 1, leActiveChange = 2 };

class TOrvLinkedTable : public TOrvADODataSetQV {
public:
    explicit TOrvLinkedTable(TComponent* AOwner);
    // Detaches every link (each hears OnActiveChange).
    ~TOrvLinkedTable() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Must be a TOrvLinkedAdoConnection (EOrvInternalError "Connection of
    // wrong type" otherwise); the notifier follows it.
    void SetConnection(TADOConnection* Value) override;
    TOrvLinkedAdoConnection* OrvConnection() const;
    void SetActive(bool Value) override;

    // The table's change channel.
    virtual void SetDataChangeType(TChannelRange Channel);
    TChannelRange DataChangeType() const;
    TOrvDataChangeNotifier* Notifier() const { return FNotifier.get(); }

    // Only TOrvTableLink calls these.
    void AddLink(TOrvTableLink* Link);
    void RemoveLink(TOrvTableLink* Link);
    // In the order they were attached.
    const std::vector<TOrvTableLink*>& Links() const { return FLinks; }

    void SavePosition();
    void RestorePosition();

    // The notifier's OnDataChange: re-reads the table and tells the links;
    // while a row is being edited or inserted, after its post or cancel.
    virtual void ProcessExternalDataChange(TObject* Sender);
    // After a post or delete: broadcasts the channel and, unless it is
    // locked, tells the links.
    virtual void ProcessInternalChange();
    // The record number; descendants use the record key instead.
    virtual int GetCurrentPositionNumber();
    // Moves to record N, or to the last when there are fewer.
    virtual void SetPositionNumber(int N);
    virtual void RequeryPreservePosition();
    // Locks the channel (controls disabled); the last unlock broadcasts a
    // change made meanwhile and tells the links once.
    virtual void LockUpdate();
    virtual void UnlockUpdate();

protected:
    void DoAfterCancel() override;
    void DoAfterDelete() override;
    void DoAfterPost() override;
    void DoAfterScroll() override;
    // Tells the links, the last attached first.
    void SendLinkEvent(TOrvTableLinkEvent Event);

private:
    std::unique_ptr<TOrvDataChangeNotifier> FNotifier;
    std::vector<TOrvTableLink*> FLinks;
    int FSavedPosition = -1;
    int FLockStartPosition = -1;
    bool FInLock = false;
    bool FExternalChangePending = false;
};

// Lets a window follow one table without a data source.
class TOrvTableLink : public TComponent {
public:
    explicit TOrvTableLink(TComponent* AOwner);
    ~TOrvTableLink() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvLinkedTable* OrvTable() const { return FOrvTable; }
    // Leaves the old table, joins the end of the new one's links and, unless
    // being destroyed, fires OnActiveChange.
    void SetOrvTable(TOrvLinkedTable* Value);

    // Calls the event's handler, when assigned, with the table as Sender.
    void LinkEvent(TOrvTableLinkEvent Event);

    TNotifyEvent OnDataChange;
    TNotifyEvent OnScroll;
    TNotifyEvent OnActiveChange;

private:
    TOrvLinkedTable* FOrvTable = nullptr;
};
