/*
 * Turns civil dates into ticks and reads time from one of two sources: the system's clocks, or an
 * atomic counter that moves only when told. Both give wall time in the same ticks, so callers can
 * use either through Clock.
 */
#include "engine/core/Clock.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

namespace engine {
namespace ticks {

// Days from 0001-01-01 to the civil date (Hinnant's days_from_civil, shifted).
static int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // January and February count as the end of the previous year, which puts the leap day last.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 1970-01-01 has era 4 and doe 135080: 584388 + 135080 - 719468 = 0.
    const int64_t daysSince1970 = era * 146097 + static_cast<int64_t>(doe) - 719468;
    return daysSince1970 + 719162;  // 0001-01-01 .. 1970-01-01
}

int64_t FromDate(int year, int month, int day) {
    return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * PerDay;
}

int64_t FromDateTime(int year, int month, int day, int hour, int minute, int second) {
    return FromDate(year, month, day) + hour * PerHour + minute * PerMinute + second * PerSecond;
}

int64_t DayNumber(int64_t t) {
    // Plain division would round towards zero; this way -1 tick falls on day -1, not day 0.
    return t >= 0 ? t / PerDay : -((-t + PerDay - 1) / PerDay);
}

}  // namespace ticks

int64_t RealClock::UtcNowTicks() const {
    using namespace std::chrono;
    const auto since = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return ticks::UnixEpoch + since / 100;
}

int64_t RealClock::NowTicks() const {
    const int64_t utc = UtcNowTicks();
    std::time_t secs = static_cast<std::time_t>((utc - ticks::UnixEpoch) / ticks::PerSecond);
    std::tm local{};
    localtime_r(&secs, &local);
    // The offset is the one in force at that moment, daylight saving included.
    return utc + static_cast<int64_t>(local.tm_gmtoff) * ticks::PerSecond;
}

double RealClock::MonotonicSeconds() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double VirtualClock::MonotonicSeconds() const {
    return static_cast<double>(NowTicks() - start_) / static_cast<double>(ticks::PerSecond);
}

void VirtualClock::Advance(double seconds) {
    // Written as a negation so that NaN is turned away too, along with zero and negative steps.
    if (!(seconds > 0))
        return;
    now_.fetch_add(static_cast<int64_t>(std::llround(seconds * ticks::PerSecond)), std::memory_order_relaxed);
}

}  // namespace engine
