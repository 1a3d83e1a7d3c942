// The copies that run ahead on worker threads.
#include "CopiesAhead.h"

#include "Clock.h"
#include "SysUtils.h"

#include <algorithm>
#include <chrono>
#include <sched.h>

namespace {

// Counts the processors in this process's affinity mask, not those of the machine. If the mask
// can't be read the answer is 1, so a worker still starts.
unsigned UsableProcessors()
{
    cpu_set_t Set;
    if (::sched_getaffinity(0, sizeof Set, &Set) != 0)
        return 1;
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&Set)));
}

// A worker's view of its copy's progress: what a window would show, and the
// run's cancel.
class TWorkerProgress : public TCopyProgress {
public:
    TWorkerProgress(const std::atomic<bool>& Stop, std::atomic<int>& Percent) : FStop(Stop), FPercent(Percent) {}
    bool Cancelled() override { return FStop.load(std::memory_order_relaxed); }
    void SetPosition(int Percent) override { FPercent.store(Percent, std::memory_order_relaxed); }

private:
    const std::atomic<bool>& FStop;
    std::atomic<int>& FPercent;
};

} // namespace

TCopiesAhead::TCopiesAhead(std::vector<TCopyJob> Jobs, unsigned MaxWorkers)
    : FJobs(std::move(Jobs)), FSlots(std::make_unique<TSlot[]>(FJobs.size()))
{
    // The smallest limit wins: 8 processors, MaxWorkers 4 and 2 jobs give 2 workers. MaxWorkers 0
    // counts as 1, and no jobs start no worker.
    const std::size_t Workers = std::min<std::size_t>({UsableProcessors(), std::max(1u, MaxWorkers), FJobs.size()});
    for (std::size_t I = 0; I < Workers; ++I)
        FWorkers.emplace_back([this] { Work(); });
}

TCopiesAhead::~TCopiesAhead()
{
    FStop = true;
    // Destroying a jthread joins it, so FStop has to be set first or this would wait for the
    // remaining copies to run in full.
    FWorkers.clear();
}

void TCopiesAhead::Work()
{
    for (;;) {
        const std::size_t Index = FNext.fetch_add(1);
        if (Index >= FJobs.size())
            return;
        TSlot& Slot = FSlots[Index];
        std::exception_ptr Error;
        try {
            // After a stop the remaining indexes are still claimed, and each ends here with
            // EAbort, so its slot becomes Done and no Take waits forever.
            if (FStop)
                Abort();
            TWorkerProgress Progress(FStop, Slot.Percent);
            const TCopyJob& Job = FJobs[Index];
            CopyFileWithProgressBarEx(Job.Source, Job.Target, false, &Progress, &Job.Expected);
        } catch (...) {
            Error = std::current_exception();
        }
        {
            // Error is stored before Done under the same lock, so a Take that sees Done also sees
            // the copy's error.
            std::lock_guard Guard(FLock);
            Slot.Error = Error;
            Slot.Done = true;
        }
        FEnded.notify_all();
    }
}

void TCopiesAhead::Take(std::size_t Index, TCopyProgress& Shown)
{
    TSlot& Slot = FSlots[Index];
    const std::uint64_t Start = GetTickCount64();
    bool Showing = false;
    for (;;) {
        {
            std::unique_lock Guard(FLock);
            // FEnded is notified for whichever copy ended, so the predicate checks this slot. The
            // 50 ms limit lets the loop update the progress and notice a cancel.
            if (FEnded.wait_for(Guard, std::chrono::milliseconds(50), [&] { return Slot.Done; }))
                break;
        }
        if (!Showing && Shown.HasShow() && GetTickCount64() - Start > 1000) {
            Shown.Show();
            Showing = true;
        }
        if (Showing || !Shown.HasShow()) {
            Shown.SetPosition(Slot.Percent.load(std::memory_order_relaxed));
            Shown.ProcessMessages();
            if (Shown.Cancelled())
                FStop = true;
        }
    }
    // A cancel stops the run even when the copy it waited for ended whole.
    if (FStop)
        Abort();
    if (Slot.Error)
        std::rethrow_exception(Slot.Error);
}
