/*
 * Turns the distance between a stored mark and a given time into a rounded day count, with the
 * store holding the mark between calls.
 */
#include "storage/DailyDetector.h"

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "storage/TimeStamp.h"

namespace storage {

int DailyDetector::GetCurrentDay(int64_t nowTicks) {
    // Passing now as the default makes it the mark when there is none, and the difference is then
    // 0.
    const int64_t mark = _savable.GetLong(_saveId, nowTicks);
    if (!IsCalendarTicks(mark) || !IsCalendarTicks(nowTicks)) {
        engine::Log::Warning("Daily mark under Long id {} holds {} ticks, which is no date; it is set to now",
                             _saveId, mark);
        _savable.SaveLong(_saveId, nowTicks);
        return 0;
    }
    // 11 hours are about 0.46 days and give 0; 36 hours are 1.5 days and give 2.
    const double days = SecondsBetween(mark, nowTicks) / 86'400.0;
    // Ties to even under the default rounding mode.
    return static_cast<int>(std::nearbyint(static_cast<float>(days)));
}

int DailyDetector::GetCurrentDay() {
    return GetCurrentDay(engine::Clock::Current().NowTicks());
}

void DailyDetector::SetCurrentDay(int64_t nowTicks) {
    _savable.SaveLong(_saveId, nowTicks);
}

void DailyDetector::SetCurrentDay() {
    SetCurrentDay(engine::Clock::Current().NowTicks());
}

}  // namespace storage
