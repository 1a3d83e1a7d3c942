/*
 * Answers every time query from a replaceable source, falling back to the system for whichever of
 * its two functions is empty. The source is shared by all threads and guarded by a lock.
 */
#include "Clock.h"

#include "DateUtils.h"

#include <chrono>
#include <ctime>
#include <mutex>

namespace {

std::mutex gClockLock;
OrvClockSource gClock;

TDateTime SystemLocalNow()
{
    using namespace std::chrono;
    // Date, time and milliseconds come from this one reading, so they cannot straddle a second.
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    // tm counts years from 1900 and months from 0: 124 and 2 mean March 2024.
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, static_cast<Word>(ms));
}

std::uint64_t SystemTicks()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

OrvClockSource Current()
{
    // Returning a copy lets callers run the clock function after the lock is released, so that
    // function may itself use this clock.
    std::lock_guard lock(gClockLock);
    return gClock;
}

} // namespace

TDateTime Now()
{
    const auto clock = Current();
    return clock.LocalNow ? clock.LocalNow() : SystemLocalNow();
}

TDateTime Date()
{
    return DateOf(Now());
}

std::uint64_t GetTickCount64()
{
    const auto clock = Current();
    return clock.TickCount ? clock.TickCount() : SystemTicks();
}

std::uint32_t GetTickCount()
{
    // Keeps the low 32 bits, so the count wraps to 0 after about 49.7 days.
    return static_cast<std::uint32_t>(GetTickCount64());
}

OrvClockSource SetClockSource(OrvClockSource source)
{
    std::lock_guard lock(gClockLock);
    std::swap(gClock, source);
    return source;
}

TFixedClock::TFixedClock(TDateTime now, std::uint64_t ticks) : FNow(now), FTicks(ticks)
{
    // The functions capture this object's address, so it must stay in place while installed.
    // Nested clocks must end in reverse order for each to restore the right predecessor.
    FPrevious = SetClockSource({[this] { return FNow; }, [this] { return FTicks; }});
}

TFixedClock::~TFixedClock()
{
    SetClockSource(FPrevious);
}
