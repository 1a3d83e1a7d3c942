// The one clock every part of the suite reads.
//
// Tests replace it to pin "now"; nothing else in the code may read the system
// time directly.
#pragma once

#include "SysTypes.h"

#include <cstdint>
#include <functional>

struct OrvClockSource {
    std::function<TDateTime()> LocalNow;      // local date and time
    std::function<std::uint64_t()> TickCount; // milliseconds since an arbitrary start
};

TDateTime Now();
TDateTime Date();
std::uint32_t GetTickCount();
std::uint64_t GetTickCount64();

// Installs a clock; an empty member falls back to the system's. Returns the previous one.
OrvClockSource SetClockSource(OrvClockSource source);

// Scoped replacement of the clock with a fixed, settable time (for tests).
class TFixedClock {
public:
    explicit TFixedClock(TDateTime now, std::uint64_t ticks = 0);
    ~TFixedClock();
    TFixedClock(const TFixedClock&) = delete;
    TFixedClock& operator=(const TFixedClock&) = delete;
    void Set(TDateTime now) { FNow = now; }
    void AdvanceTicks(std::uint64_t ms) { FTicks += ms; }

private:
    TDateTime FNow;
    std::uint64_t FTicks;
    OrvClockSource FPrevious;
};
