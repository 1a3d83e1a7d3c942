/*
 * Joins a table to the other listeners on its change channel and to the links that follow it. Its
 * own posts and deletes go out through the notifier; changes made elsewhere come in through the
 * notifier's OnDataChange and cause a re-read. Both paths end in SendLinkEvent, which calls the
 * handlers directly. LockUpdate and UnlockUpdate must be paired, also when an exception passes,
 * because the notifier's lock state decides when the held-back events go out.
 */
#include "OrvLinkedTable.h"

#include "OrvADOConnection.h"
#include "OrvSysUtils.h"

#include <algorithm>

// ---- TOrvLinkedTable ----

const TClassInfo& TOrvLinkedTable::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvLinkedTable>(u"TOrvLinkedTable", &TOrvADODataSetQV::StaticClassInfo())
            .Property(u"Connection", ClassTypeInfo<TOrvLinkedAdoConnection>(), &TOrvLinkedTable::OrvConnection,
                      &TOrvLinkedTable::SetConnection)
            .Build();
    return Info;
}

TOrvLinkedTable::TOrvLinkedTable(TComponent* AOwner)
    : TOrvADODataSetQV(AOwner), FNotifier(std::make_unique<TOrvDataChangeNotifier>(nullptr))
{
    // The table owns the notifier, so the captured pointer lasts as long as the handler. The call
    // is virtual and reaches a descendant's override.
    FNotifier->OnDataChange = [this](TObject* Sender) { ProcessExternalDataChange(Sender); };
}

TOrvLinkedTable::~TOrvLinkedTable()
{
    Destroying();
    // Each SetOrvTable(nullptr) removes the link from FLinks through RemoveLink, so the loop
    // shrinks the list it tests; iterators would be invalidated.
    while (!FLinks.empty())
        FLinks.back()->SetOrvTable(nullptr);
}

void TOrvLinkedTable::SetConnection(TADOConnection* Value)
{
    auto* linked = dynamic_cast<TOrvLinkedAdoConnection*>(Value);
    // The check comes before the inherited call, so a refused connection leaves both table and
    // notifier as they were. Null passes and disconnects both.
    if (Value && !linked)
        throw EOrvInternalError(u"Connection of wrong type");
    TOrvADODataSetQV::SetConnection(Value);
    FNotifier->SetOrvConnection(linked);
}

TOrvLinkedAdoConnection* TOrvLinkedTable::OrvConnection() const { return static_cast<TOrvLinkedAdoConnection*>(Connection()); }

void TOrvLinkedTable::SetActive(bool Value)
{
    TOrvADODataSetQV::SetActive(Value);
    // Sent after the inherited call, so handlers see the new state; it is sent even when Value
    // equals the old one.
    SendLinkEvent(leActiveChange);
}

void TOrvLinkedTable::SetDataChangeType(TChannelRange Channel) { FNotifier->SetChannel(Channel); }

TChannelRange TOrvLinkedTable::DataChangeType() const { return FNotifier->Channel(); }

void TOrvLinkedTable::AddLink(TOrvTableLink* Link) { FLinks.push_back(Link); }

void TOrvLinkedTable::RemoveLink(TOrvTableLink* Link) { std::erase(FLinks, Link); }

void TOrvLinkedTable::SavePosition() { FSavedPosition = GetCurrentPositionNumber(); }

void TOrvLinkedTable::RestorePosition() { SetPositionNumber(FSavedPosition); }

int TOrvLinkedTable::GetCurrentPositionNumber() { return RecNo(); }

void TOrvLinkedTable::SetPositionNumber(int N) { SetRecNo(std::min(N, RecordCount())); }

void TOrvLinkedTable::RequeryPreservePosition()
{
    // Holds back the scrolls that the re-read and the repositioning cause; the last unlock
    // compares positions and reports a real move once.
    LockUpdate();
    try {
        if (Active()) {
            SavePosition();
            Requery();
            RestorePosition();
        }
    } catch (...) {
        UnlockUpdate();
        throw;
    }
    UnlockUpdate();
}

void TOrvLinkedTable::ProcessExternalDataChange(TObject* /*Sender*/)
{
    if (!Active())
        return;
    if (State() == dsEdit || State() == dsInsert) {
        FExternalChangePending = true;
        return;
    }
    FExternalChangePending = false;
    LockUpdate();
    try {
        RequeryPreservePosition();
        // Sent while the lock is still held, because SendLinkEvent itself doesn't test it. Links
        // therefore hear of the new data before any scroll from the unlock below.
        SendLinkEvent(leDataChange);
    } catch (...) {
        UnlockUpdate();
        throw;
    }
    UnlockUpdate();
}

void TOrvLinkedTable::ProcessInternalChange()
{
    FNotifier->BroadcastDataChange();
    if (!FNotifier->IsLocked())
        SendLinkEvent(leDataChange);
}

void TOrvLinkedTable::LockUpdate()
{
    DisableControls();
    try {
        // Tested before the notifier is locked, so a nested lock doesn't overwrite the position
        // where the outermost one began.
        if (!FNotifier->IsLocked()) {
            FLockStartPosition = GetCurrentPositionNumber();
            FInLock = true;
        }
        FNotifier->LockUpdate();
    } catch (...) {
        EnableControls();
        throw;
    }
}

void TOrvLinkedTable::UnlockUpdate()
{
    EnableControls();
    FNotifier->UnlockUpdate();
    if (FNotifier->IsLocked())
        return;
    FInLock = false;
    // Just the net move counts: going from record 2 to 4 gives one scroll, going to 3 and back
    // gives none.
    if (GetCurrentPositionNumber() != FLockStartPosition)
        SendLinkEvent(leScroll);
    if (FNotifier->DidChangeDuringLock())
        SendLinkEvent(leDataChange);
}

void TOrvLinkedTable::DoAfterCancel()
{
    TOrvADODataSetQV::DoAfterCancel();
    if (!FNotifier->IsLocked())
        SendLinkEvent(leScroll);
    if (FExternalChangePending)
        ProcessExternalDataChange(Connection());
}

void TOrvLinkedTable::DoAfterDelete()
{
    ProcessInternalChange();
    TOrvADODataSetQV::DoAfterDelete();
}

void TOrvLinkedTable::DoAfterPost()
{
    ProcessInternalChange();
    TOrvADODataSetQV::DoAfterPost();
    // Catches up on a change that arrived during the edit. Links then hear two data events, one
    // for the post and one for the re-read.
    if (FExternalChangePending)
        ProcessExternalDataChange(Connection());
}

void TOrvLinkedTable::DoAfterScroll()
{
    TOrvADODataSetQV::DoAfterScroll();
    if (!FInLock)
        SendLinkEvent(leScroll);
}

// If the handler of the last of three links detaches two links, the list has one left: index 1 is
// skipped and index 0 is still called.
void TOrvLinkedTable::SendLinkEvent(TOrvTableLinkEvent Event)
{
    // A handler may detach links, so the list is re-read at every step.
    for (std::size_t n = FLinks.size(); n-- > 0;)
        if (n < FLinks.size())
            FLinks[n]->LinkEvent(Event);
}

// ---- TOrvTableLink ----

const TClassInfo& TOrvTableLink::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TOrvTableLink>(u"TOrvTableLink", &TComponent::StaticClassInfo())
                                       .Property(u"OrvTable", ClassTypeInfo<TOrvLinkedTable>(), &TOrvTableLink::OrvTable,
                                                 &TOrvTableLink::SetOrvTable)
                                       .Event(u"OnDataChange", &TOrvTableLink::OnDataChange)
                                       .Event(u"OnScroll", &TOrvTableLink::OnScroll)
                                       .Event(u"OnActiveChange", &TOrvTableLink::OnActiveChange)
                                       .Build();
    return Info;
}

TOrvTableLink::TOrvTableLink(TComponent* AOwner) : TComponent(AOwner) {}

TOrvTableLink::~TOrvTableLink()
{
    // Sets csDestroying first, so that the detaching below doesn't call OnActiveChange on a link
    // that is going away.
    Destroying();
    SetOrvTable(nullptr);
}

void TOrvTableLink::SetOrvTable(TOrvLinkedTable* Value)
{
    if (FOrvTable)
        FOrvTable->RemoveLink(this);
    FOrvTable = Value;
    if (FOrvTable)
        FOrvTable->AddLink(this);
    if (!(ComponentState() & csDestroying))
        LinkEvent(leActiveChange);
}

void TOrvTableLink::LinkEvent(TOrvTableLinkEvent Event)
{
    // After a detach FOrvTable is null, so an OnActiveChange handler must accept a null Sender.
    const TNotifyEvent& handler = Event == leDataChange ? OnDataChange : Event == leScroll ? OnScroll : OnActiveChange;
    if (handler)
        handler(FOrvTable);
}
