// Registered messages between programs of the same user, and the copy-data
// hand-off that follows them.
//
// A program that answers a registered message listens on a Unix socket in the
// user's runtime folder ($XDG_RUNTIME_DIR/orv, mode 0700; without that
// variable /tmp/orv-<uid>), named after the message and its process id. A
// sender asks each listener in turn; the first that answers the expected
// value receives the copy data, and no other listener is asked. Both ends
// hear only a peer that runs as the same user (checked with the kernel's
// credentials of the connection, not with anything the peer says).
//
// Invariant: a listener's thread never waits for the user-interface thread;
// copy data reaches the handler there through the application's queue, and
// nothing reaches it after the listener was freed.
#pragma once

#include "SysTypes.h"

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>

// The per-user runtime folder, created (mode 0700) when missing; "" when it
// cannot be made private to this user.
std::string UserRuntimeFolder();

// True when the peer of a connected Unix socket runs as User.
bool PeerIsUser(int Socket, uid_t User);

// Asks the listeners of MessageName; the first whose answer is Expected gets
// DataId and Data. True when one took them.
bool SendToFirstAnswering(const WideString& MessageName, std::int64_t Expected, std::uint64_t DataId,
                          const std::string& Data);

class TMessageListener {
public:
    using TCopyDataHandler = std::function<void(std::uint64_t DataId, const std::string& Data)>;
    // Answers MessageName with Answer; hands copy data to OnCopyData on the
    // user-interface thread. Create it on the user-interface thread.
    TMessageListener(const WideString& MessageName, std::int64_t Answer, TCopyDataHandler OnCopyData);
    ~TMessageListener();
    TMessageListener(const TMessageListener&) = delete;
    TMessageListener& operator=(const TMessageListener&) = delete;

    // False when no socket could be made (no private runtime folder).
    bool Listening() const;

private:
    struct TState;
    std::shared_ptr<TState> FState;
};
