/*
 * Holds a component's channel and its link to a connection, and passes locks and broadcasts on to
 * that connection. Lock counts and change flags are kept by the connection per channel, so
 * notifiers on the same channel share them.
 */
#include "OrvDataChangeNotifier.h"

#include "OrvADOConnection.h"
#include "OrvSysUtils.h"

const TClassInfo& TOrvDataChangeNotifier::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvDataChangeNotifier>(u"TOrvDataChangeNotifier", &TComponent::StaticClassInfo())
            .Property(u"Channel", TypeInfoInteger(), &TOrvDataChangeNotifier::Channel, &TOrvDataChangeNotifier::SetChannel)
            .Default(0)
            .Property(u"OrvConnection", ClassTypeInfo<TOrvLinkedAdoConnection>(), &TOrvDataChangeNotifier::OrvConnection,
                      &TOrvDataChangeNotifier::SetOrvConnection)
            .Event(u"OnDataChange", &TOrvDataChangeNotifier::OnDataChange)
            .Event(u"OnConnectionChange", &TOrvDataChangeNotifier::OnConnectionChange)
            .Event(u"OnCustomDataChange", &TOrvDataChangeNotifier::OnCustomDataChange)
            .Build();
    return Info;
}

TOrvDataChangeNotifier::TOrvDataChangeNotifier(TComponent* AOwner) : TComponent(AOwner) {}

TOrvDataChangeNotifier::~TOrvDataChangeNotifier()
{
    // Marks the notifier as being destroyed first, so the detaching below leaves the connection's
    // list without firing OnConnectionChange.
    Destroying();
    SetOrvConnection(nullptr);
}

void TOrvDataChangeNotifier::SetChannel(TChannelRange Value)
{
    // 0 and 256 pass, -1 and 257 throw, and a refused value leaves the channel as it was.
    if (Value < 0 || Value > MaxChannel)
        throw ERangeError();
    FChannel = Value;
}

void TOrvDataChangeNotifier::SetOrvConnection(TOrvLinkedAdoConnection* Value)
{
    if (FOrvConnection)
        FOrvConnection->RemoveNotifier(this);
    FOrvConnection = Value;
    if (FOrvConnection)
        FOrvConnection->AddNotifier(this);
    if (!(ComponentState() & (csLoading | csDestroying)) && OnConnectionChange)
        OnConnectionChange(FOrvConnection);
}

void TOrvDataChangeNotifier::Loaded()
{
    TComponent::Loaded();
    // SetOrvConnection stays silent while loading, so the connection read from a form is announced
    // here, once loading is over.
    if (FOrvConnection && OnConnectionChange)
        OnConnectionChange(FOrvConnection);
}

TOrvLinkedAdoConnection* TOrvDataChangeNotifier::CheckConnection() const
{
    if (!FOrvConnection)
        throw EOrvInternalError(u"Internal Error: No connection assigned to notifier.");
    return FOrvConnection;
}

void TOrvDataChangeNotifier::LockUpdate()
{
    // The channel is tested first, so that channel 0 needs no connection.
    if (FChannel != 0)
        CheckConnection()->LockUpdate(FChannel);
}

void TOrvDataChangeNotifier::UnlockUpdate()
{
    // The connection is told who unlocks, so that a broadcast held back by the lock skips this
    // notifier.
    if (FChannel != 0)
        CheckConnection()->UnlockUpdate(FChannel, this);
}

void TOrvDataChangeNotifier::BroadcastDataChange()
{
    if (FChannel != 0)
        CheckConnection()->BroadcastDataChange(FChannel, this);
}

bool TOrvDataChangeNotifier::IsLocked() const
{
    // Unlike the operations above, the queries answer false without a connection instead of
    // throwing.
    return FChannel != 0 && FOrvConnection && FOrvConnection->LockCount(FChannel) > 0;
}

bool TOrvDataChangeNotifier::DidChangeDuringLock() const
{
    return FChannel != 0 && FOrvConnection && FOrvConnection->ChangedDuringLock(FChannel);
}
