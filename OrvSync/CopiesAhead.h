// Copies that run ahead of a run's actions, on worker threads.
//
// A run acts on its items one at a time on the calling thread, which alone
// touches the item list, the windows and the warnings. The copies among those
// actions are independent of each other (each has a target of its own and
// reads nothing another writes), and across many files one thread spends
// most of a copy waiting on the system. So the run hands its copies, in its
// own order, to a few workers once the actions are settled, and takes each
// outcome in its turn: a copy's error is raised on the calling thread as if
// the copy had run there, so the run handles it as before.
//
// Workers never touch a window. When the calling thread waits more than a
// second for a copy, it shows that copy's progress; a cancel there stops
// every copy, and each stopped copy leaves its target as it was. A copy that
// ended after the run stopped taking outcomes is a whole file the next run
// finds alike on both sides.
#pragma once

#include "VerifiedCopy.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct TCopyJob {
    WideString Source;
    WideString Target;
    TCopyTargetState Expected;
};

class TCopiesAhead {
public:
    // Starts the copies on one worker per processor this process may use, at most MaxWorkers.
    explicit TCopiesAhead(std::vector<TCopyJob> Jobs, unsigned MaxWorkers = 4);
    // Stops the copies not yet ended and waits for the workers.
    ~TCopiesAhead();
    TCopiesAhead(const TCopiesAhead&) = delete;
    TCopiesAhead& operator=(const TCopiesAhead&) = delete;

    // Waits for the copy at Index (in the order given) to end, showing its
    // progress through Shown once the wait passes a second; raises what the
    // copy raised, or EAbort once the user cancelled through Shown.
    void Take(std::size_t Index, TCopyProgress& Shown);

private:
    struct TSlot {
        std::atomic<int> Percent{0};
        bool Done = false; // guarded by FLock
        std::exception_ptr Error;
    };
    void Work();

    const std::vector<TCopyJob> FJobs;
    const std::unique_ptr<TSlot[]> FSlots;
    std::atomic<std::size_t> FNext{0};
    std::atomic<bool> FStop{false};
    std::mutex FLock;
    std::condition_variable FEnded;
    std::vector<std::jthread> FWorkers;
};
