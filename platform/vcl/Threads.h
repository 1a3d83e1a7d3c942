// Worker threads of the class library. A thread runs Execute on a system
// thread of its own; whatever it hands to the user-interface thread travels
// through the application's posted-message queue, so it runs there in order
// with the other posted messages. A thread frees itself: after Execute its
// OnTerminate runs on the user-interface thread and the object is deleted.
//
// Invariants: Start and Terminate are called on the user-interface thread;
// Synchronize is called from the thread's own Execute; after the object was
// deleted nothing of it runs.
#pragma once

#include "SysTypes.h"

#include <atomic>
#include <functional>

// True on the thread that started the program.
bool IsMainThread();

// Runs Call on the user-interface thread: at once when called there, else
// queued, and the calling thread waits until it ran. An exception that Call
// raises comes back to the waiting thread.
void SynchronizeCall(const std::function<void()>& Call);

// Queues Call to run on the user-interface thread and returns at once (any
// thread). The user-interface thread must have started a thread or a
// listener before, so that the application handles these calls.
void QueueCallFromThread(std::function<void()> Call);
// Makes the application handle the calls of other threads (user-interface thread).
void PrepareThreadCalls();

class TThread {
public:
    TThread() = default;
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Begins Execute on a new thread. With Idle, the thread runs at the
    // lowest scheduling priority.
    void Start(bool Idle = false);
    // Asks Execute to end; it looks at Terminated when it can.
    void Terminate() { FTerminated = true; }
    bool Terminated() const { return FTerminated; }

    // On the user-interface thread after Execute ended, just before the object
    // is deleted.
    std::function<void()> OnTerminate;

protected:
    virtual ~TThread() = default;
    virtual void Execute() = 0;
    void Synchronize(const std::function<void()>& Call) { SynchronizeCall(Call); }

private:
    std::atomic<bool> FTerminated{false};
};
