// Calls queued to run later on the UI thread: each goes through the
// posted-message queue (WinUser.h) as a message to the application, so it
// runs once, in posting order with the other posted messages, when the
// application next processes its messages (ProcessMessages, HandleMessage,
// Run). Work that must not hold up the user, such as reading more rows in
// the background, queues its next step this way.
//
// Invariant: a call is held from QueueCall until it runs or is cancelled; a
// message whose call was cancelled does nothing when it comes.
#pragma once

#include "Forms.h"

#include <functional>
#include <map>

using TQueuedCallId = Cardinal;

// The application's message that runs a queued call (WParam: its id).
inline constexpr Cardinal CM_QUEUEDCALL = CM_BASE + 0x100;

namespace QueuedCallsDetail {

inline std::map<TQueuedCallId, std::function<void()>>& Pending()
{
    static std::map<TQueuedCallId, std::function<void()>> Calls;
    return Calls;
}

inline bool RunQueuedCall(TMessage& Message)
{
    if (Message.Msg != CM_QUEUEDCALL)
        return false;
    auto& Calls = Pending();
    const auto It = Calls.find(static_cast<TQueuedCallId>(Message.WParam));
    if (It != Calls.end()) {
        const std::function<void()> Call = std::move(It->second);
        Calls.erase(It);
        Call();
    }
    return true;
}

} // namespace QueuedCallsDetail

// Queues Call; answers its id (never 0) for CancelQueuedCall.
inline TQueuedCallId QueueCall(std::function<void()> Call)
{
    // The application object lives as long as the program, so one hook serves.
    static const TWindowHook Hook = &QueuedCallsDetail::RunQueuedCall;
    static const bool Hooked = (Application()->HookMainWindow(&Hook), true);
    (void)Hooked;
    static TQueuedCallId LastId = 0;
    if (++LastId == 0)
        ++LastId;
    QueuedCallsDetail::Pending()[LastId] = std::move(Call);
    PostMessageW(nullptr, CM_QUEUEDCALL, LastId, 0);
    return LastId;
}

// Drops a call that has not run yet; nothing for 0 or a call that ran.
inline void CancelQueuedCall(TQueuedCallId Id) { QueuedCallsDetail::Pending().erase(Id); }
