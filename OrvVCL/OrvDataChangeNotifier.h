// TOrvDataChangeNotifier: a component that listens on one numbered change
// channel of a linked connection and tells its owner when another component
// changed the data of that channel, or when the connection opened or closed.
//
// Channel 0 means no channel: a notifier on it never locks, never broadcasts
// and never reports a change. A notifier with OnCustomDataChange hears every
// channel; OnDataChange fires only for its own.
//
// Invariant: a notifier is in its connection's notifier list exactly while
// OrvConnection() is that connection.
#pragma once

#include "Components.h"
#include "NotifyEvent.h"

#include <functional>

// A change channel: 0 (none) to MaxChannel.
using TChannelRange = int;
inline constexpr TChannelRange MaxChannel = 256;

using TCustomDataChangeEvent = std::function<void(TObject* Sender, TChannelRange Channel)>;

class TOrvLinkedAdoConnection;

class TOrvDataChangeNotifier : public TComponent {
public:
    explicit TOrvDataChangeNotifier(TComponent* AOwner);
    ~TOrvDataChangeNotifier() override;

    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TChannelRange Channel() const { return FChannel; }
    // ERangeError outside 0..MaxChannel.
    void SetChannel(TChannelRange Value);
    TOrvLinkedAdoConnection* OrvConnection() const { return FOrvConnection; }
    // Leaves the old connection's list, joins the end of the new one's and,
    // unless loading or being destroyed, fires OnConnectionChange with the new
    // connection (nullptr when detached) as Sender.
    void SetOrvConnection(TOrvLinkedAdoConnection* Value);

    // On a channel other than 0 these need a connection (EOrvInternalError
    // "Internal Error: No connection assigned to notifier.") and pass this
    // notifier as the Sender; on channel 0 they do nothing.
    void LockUpdate();
    void UnlockUpdate();
    void BroadcastDataChange();
    // False on channel 0 or without a connection.
    bool IsLocked() const;
    bool DidChangeDuringLock() const;

    TNotifyEvent OnDataChange;
    TNotifyEvent OnConnectionChange;
    TCustomDataChangeEvent OnCustomDataChange;

protected:
    void Loaded() override;

private:
    TOrvLinkedAdoConnection* CheckConnection() const;

    TChannelRange FChannel = 0;
    TOrvLinkedAdoConnection* FOrvConnection = nullptr;
};
