/*
 * Checks how two detectors keep a time stamp in a store and turn the distance from it into a
 * result: whole days for one, seconds told to registered handlers for the other. A virtual clock
 * shared with the engine context supplies the time, so tests advance or rewind it instead of
 * waiting. The day count is asked for directly, while gaps are measured when the time service is
 * ticked. Both stamps are read back through the store as Long values under the same id.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "StorageTestSupport.h"
#include "engine/core/Clock.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Log.h"
#include "framework/time/TimeService.h"
#include "storage/DailyDetector.h"
#include "storage/MissingDetector.h"
#include "storage/SavableAPI.h"
#include "storage/SavableFormat.h"

namespace storage {
namespace {

using engine::ticks::FromDateTime;
using engine::ticks::PerSecond;

constexpr uint16_t kId = 3;

class DetectorTest : public ::testing::Test {
  protected:
    void SetUp() override { engine_.SetClock(clock_); }

    engine::EngineContext engine_;
    std::shared_ptr<engine::VirtualClock> clock_ =
        std::make_shared<engine::VirtualClock>(FromDateTime(2026, 3, 10, 8, 0, 0));
    std::shared_ptr<testing::MemoryFile> file_ = std::make_shared<testing::MemoryFile>();
    // Declared after file_, which its initializer uses. The one-hour pass keeps the worker from
    // waking by itself in the middle of a test.
    SavableAPI store_{{"detectors.bin"}, file_, std::chrono::hours(1)};
};

TEST_F(DetectorTest, DailyWithoutAMarkIsDayZeroAndStoresNow) {
    DailyDetector daily(store_, kId);
    EXPECT_EQ(daily.GetCurrentDay(), 0);
    // The default of 0 would come back here if no mark had been stored.
    EXPECT_EQ(store_.GetLong(kId, 0), clock_->NowTicks());
    EXPECT_EQ(store_.SavedTimes(), 0u);
}

TEST_F(DetectorTest, DailyRoundsHalfDaysToTheEvenNeighbour) {
    DailyDetector daily(store_, kId);
    daily.SetCurrentDay();  // 2026-03-10 08:00
    EXPECT_EQ(store_.SavedTimes(), 1u);
    struct Case {
        int day, hour, minute;
        int expected;
    };
    // Days are counted from the mark on March 10 at 08:00, so March 12 at 20:00 is 2 days and 12
    // hours. Ties go to the even number, not away from zero: 1.5 and 2.5 both give 2.
    const Case cases[] = {
        {10, 19, 59, 0},  // 0.4993 days
        {11, 20, 0, 2},   // 1.5
        {12, 20, 0, 2},   // 2.5
        {13, 20, 0, 4},   // 3.5
        {11, 7, 0, 1},    // 0.958
        {9, 8, 0, -1},    // the clock went back a day
        {8, 20, 0, -2},   // -1.5
    };
    for (const auto& c : cases)
        EXPECT_EQ(daily.GetCurrentDay(FromDateTime(2026, 3, c.day, c.hour, c.minute, 0)), c.expected)
            << "March " << c.day << " " << c.hour << ":" << c.minute;
}

TEST_F(DetectorTest, DailyMarkThatIsNoDateIsReplacedWithAWarning) {
    store_.SaveLong(kId, -5);
    DailyDetector daily(store_, kId);
    engine::ScopedLogCapture log;
    EXPECT_EQ(daily.GetCurrentDay(), 0);
    EXPECT_TRUE(log->Contains("Daily mark under Long id 3 holds -5 ticks"));
    EXPECT_EQ(store_.GetLong(kId, 0), clock_->NowTicks());
}

class RecordingHandler final : public IMissingHandler {
  public:
    void OnMissing(double secondMissing) override { heard.push_back(secondMissing); }
    std::vector<double> heard;
};

class ThrowingHandler final : public IMissingHandler {
  public:
    void OnMissing(double) override { throw std::runtime_error("handler broke"); }
};

TEST_F(DetectorTest, MissingReportsOnlyGapsAboveOneSecond) {
    framework::TimeService time;
    MissingDetector missing(store_, time, kId);
    RecordingHandler handler;
    missing.Register(&handler);

    time.UpdateFromMono(0.016f);  // first tick: no stamp yet
    struct Case {
        double advance;
        std::vector<double> heard;
    };
    // The limit itself is not a gap, so exactly 1.0 s stays unheard. Each gap runs from the
    // previous tick, not from the last report: 0.5 after 1.2 gives nothing rather than 1.7. The
    // 0.016 passed to the tick plays no part.
    const Case cases[] = {{1.0, {}}, {1.2, {1.2}}, {0.5, {}}, {3600.25, {3600.25}}};
    for (const auto& c : cases) {
        handler.heard.clear();
        clock_->Advance(c.advance);
        time.UpdateFromMono(0.016f);
        EXPECT_EQ(handler.heard, c.heard) << "gap " << c.advance;
        EXPECT_EQ(store_.GetLong(kId, 0), clock_->NowTicks());
    }
}

TEST_F(DetectorTest, MissingClockMovedBackIsNotReportedAndTheStampFollows) {
    framework::TimeService time;
    MissingDetector missing(store_, time, kId);
    RecordingHandler handler;
    missing.Register(&handler);
    time.UpdateFromMono(0.f);
    // Ten minutes back. The stamp has to move back too, or later gaps would be measured from a
    // time the clock has yet to reach again.
    const int64_t earlier = clock_->NowTicks() - 600 * PerSecond;
    clock_->SetNowTicks(earlier);
    time.UpdateFromMono(0.f);
    EXPECT_TRUE(handler.heard.empty());
    EXPECT_EQ(store_.GetLong(kId, 0), earlier);
}

TEST_F(DetectorTest, MissingTellsEveryHandlerInOrderEvenWhenOneFails) {
    framework::TimeService time;
    MissingDetector missing(store_, time, kId);
    RecordingHandler first, second;
    ThrowingHandler broken;
    missing.Register(&first);
    missing.Register(&broken);
    missing.Register(&second);
    missing.Register(&first);  // twice: hears each gap twice
    time.UpdateFromMono(0.f);

    engine::ScopedLogCapture log;
    clock_->Advance(5);
    time.UpdateFromMono(0.f);
    EXPECT_EQ(first.heard, (std::vector<double>{5, 5}));
    // Registered after the handler that throws, so this 5 shows that the exception did not end the
    // round.
    EXPECT_EQ(second.heard, (std::vector<double>{5}));
    EXPECT_EQ(log->Count(engine::LogLevel::Error, "handler broke"), 1);

    // Removes one of the two registrations, so the next gap adds a single 2 to first.
    missing.UnRegister(&first);
    missing.UnRegister(&broken);
    clock_->Advance(2);
    time.UpdateFromMono(0.f);
    EXPECT_EQ(first.heard, (std::vector<double>{5, 5, 2}));
    EXPECT_EQ(second.heard, (std::vector<double>{5, 2}));
}

TEST_F(DetectorTest, MissingFirstTickReportsTheTimeSinceThePreviousRun) {
    // The previous run's last stamp, three hours ago, already in the file.
    DataSource previous;
    previous.CountLong = 1, previous.LongIds = {kId},
    previous.Longs = {clock_->NowTicks() - 3 * 3600 * PerSecond};
    // Has to be in place before the store is constructed, because that is when the file is read.
    file_->Put("previous.bin", EncodeDataSource(previous));
    SavableAPI store({"previous.bin"}, file_, std::chrono::hours(1));

    framework::TimeService time;
    RecordingHandler handler;
    MissingDetector missing(store, time, kId);
    missing.Register(&handler);
    time.UpdateFromMono(0.f);
    EXPECT_EQ(handler.heard, (std::vector<double>{10800}));
}

TEST_F(DetectorTest, MissingLeavesTheTimeServiceWhenDestroyed) {
    framework::TimeService time;
    {
        // The inner scope ends the detector before the service it is hooked into from construction
        // on.
        MissingDetector missing(store_, time, kId);
        EXPECT_EQ(time.Updaters().size(), 1u);
    }
    EXPECT_TRUE(time.Updaters().empty());
    time.UpdateFromMono(0.f);  // nothing left to call
}

}  // namespace
}  // namespace storage
