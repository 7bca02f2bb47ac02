#pragma once
// Wall-clock time for the game. Dates are ticks of 100 ns since 0001-01-01
// 00:00 (proleptic Gregorian), the unit the save files and detectors store.
// Headless runs install a VirtualClock that the frame loop advances with
// simulated time, so "now" is reproducible and tests can jump days ahead.
#include <atomic>
#include <cstdint>
#include <memory>

namespace engine {

namespace ticks {
inline constexpr int64_t PerSecond = 10'000'000;
inline constexpr int64_t PerMinute = 60 * PerSecond;
inline constexpr int64_t PerHour = 60 * PerMinute;
inline constexpr int64_t PerDay = 24 * PerHour;
inline constexpr int64_t UnixEpoch = 621'355'968'000'000'000;  // 1970-01-01 00:00

// Ticks at midnight of the given civil date (month 1..12, day 1..31).
int64_t FromDate(int year, int month, int day);
int64_t FromDateTime(int year, int month, int day, int hour, int minute, int second);
// Whole days since 0001-01-01 (ticks / PerDay, floored).
int64_t DayNumber(int64_t t);
}  // namespace ticks

class Clock {
  public:
    virtual ~Clock() = default;
    // Local date and time.
    virtual int64_t NowTicks() const = 0;
    virtual int64_t UtcNowTicks() const = 0;
    // Seconds on a monotonic scale; only differences are meaningful.
    virtual double MonotonicSeconds() const = 0;

    // The current engine context's clock: a RealClock until one is installed
    // (EngineContext::SetClock). Valid until the next SetClock; readable from
    // any thread.
    static Clock& Current();
};

class RealClock final : public Clock {
  public:
    int64_t NowTicks() const override;
    int64_t UtcNowTicks() const override;
    double MonotonicSeconds() const override;
};

// Starts at a fixed local date (UTC offset 0) and moves only when told.
// Readable from any thread: the save worker reads it while the main thread
// advances it.
class VirtualClock final : public Clock {
  public:
    static constexpr int64_t DefaultStart =
        639'028'224'000'000'000 + 10 * ticks::PerHour;  // 2026-01-01 10:00

    explicit VirtualClock(int64_t startTicks = DefaultStart) : now_(startTicks), start_(startTicks) {}
    int64_t NowTicks() const override { return now_.load(std::memory_order_relaxed); }
    int64_t UtcNowTicks() const override { return NowTicks(); }
    double MonotonicSeconds() const override;

    void Advance(double seconds);
    void SetNowTicks(int64_t t) { now_.store(t, std::memory_order_relaxed); }

  private:
    std::atomic<int64_t> now_;
    int64_t start_;
};

}  // namespace engine
