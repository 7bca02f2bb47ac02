#pragma once
// Time stamps as the detectors keep them in a store: local date and time as
// engine ticks (100 ns since 0001-01-01).
#include <cstdint>

namespace storage {

// Ticks of 9999-12-31 23:59:59.9999999, the last moment of the calendar. A
// stored stamp outside [0, MaxTicks] cannot be a date: it comes from a
// damaged or foreign file.
inline constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;

inline bool IsCalendarTicks(int64_t ticks) {
    return ticks >= 0 && ticks <= MaxTicks;
}

// Exact seconds from `earlier` to `later`; both must be calendar ticks, so
// the difference cannot overflow.
inline double SecondsBetween(int64_t earlier, int64_t later) {
    return static_cast<double>(later - earlier) / 10'000'000.0;
}

}  // namespace storage
