#include "Threads.h"

#include "Forms.h"
#include "WinUser.h"

#include <sys/resource.h>
#include <unistd.h>

#include <deque>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Static construction runs on the thread that starts the program.
const std::thread::id GMainThread = std::this_thread::get_id();

// The application's message that runs the calls handed over by other threads.
constexpr Cardinal CM_THREADCALLS = CM_BASE + 0x101;

std::mutex GCallsLock;
std::deque<std::function<void()>> GCalls;

bool RunThreadCalls(TMessage& Message)
{
    if (Message.Msg != CM_THREADCALLS)
        return false;
    for (;;) {
        std::function<void()> Call;
        {
            std::lock_guard Guard(GCallsLock);
            if (GCalls.empty())
                break;
            Call = std::move(GCalls.front());
            GCalls.pop_front();
        }
        Call();
    }
    return true;
}

} // namespace

// Hooked on the user-interface thread before the first worker starts.
void PrepareThreadCalls()
{
    static const TWindowHook Hook = &RunThreadCalls;
    static const bool Hooked = (Application()->HookMainWindow(&Hook), true);
    (void)Hooked;
    WidgetSet();
}

void QueueCallFromThread(std::function<void()> Call)
{
    {
        std::lock_guard Guard(GCallsLock);
        GCalls.push_back(std::move(Call));
    }
    PostMessageW(nullptr, CM_THREADCALLS, 0, 0);
}

bool IsMainThread()
{
    return std::this_thread::get_id() == GMainThread;
}

void SynchronizeCall(const std::function<void()>& Call)
{
    if (IsMainThread()) {
        Call();
        return;
    }
    std::promise<void> Done;
    QueueCallFromThread([&] {
        try {
            Call();
            Done.set_value();
        } catch (...) {
            Done.set_exception(std::current_exception());
        }
    });
    Done.get_future().get();
}

void TThread::Start(bool Idle)
{
    PrepareThreadCalls();
    std::thread([this, Idle] {
        if (Idle)
            setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
        try {
            Execute();
        } catch (...) {
            // Execute reports its own failures; one that escapes ends only the thread.
        }
        // The queued call owns the object and frees it when it is done, also
        // when OnTerminate raises; a program that ends before the call ran
        // drops it with the queue, and that still frees the object.
        const std::shared_ptr<TThread> Self(this, [](TThread* Thread) { delete Thread; });
        QueueCallFromThread([Self] {
            if (Self->OnTerminate)
                Self->OnTerminate();
        });
    }).detach();
}
