// The host's driver hook: a driver's events reach the game exactly as
// scripted input does, and the driver, the frame budget, the stall guard
// and a failing driver each end a run as documented.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/app/Host.h"
#include "engine/app/HostDriver.h"
#include "engine/core/Log.h"
#include "engine/input/ScriptedInput.h"
#include "support/SceneFixture.h"

namespace {

using namespace engine;
using limber::testing::TempDir;

// What the next run's TestDriver does. Left at its defaults it plays on without finishing,
// throwing, progressing or feeding input, so each test sets just the fields it is about.
struct DriverPlan {
    int64_t doneAtFrame = -1;   // Done() from this frame on
    int64_t throwAtFrame = -1;  // OnFrame throws at this frame
    int64_t progressEvery = 0;  // Progress() grows every that many frames
    bool replayScript = false;  // feeds tests/data/host/input.jsonl
};

// The registered factory is handed nothing but the host, so a test's wishes reach the driver
// through this global. It has to be filled in before Run, because the driver's constructor already
// reads it.
DriverPlan plan;
// Kept outside the driver, since the driver and its host are gone by the time a test checks the
// count.
int finishCalls = 0;

class TestDriver final : public app::HostDriver {
  public:
    TestDriver() {
        // EXPECT rather than ASSERT, as gtest's fatal checks return from the function and can't be
        // used in a constructor.
        if (plan.replayScript) {
            EXPECT_TRUE(script_.Load(LIMBER_TEST_DATA_DIR "/host/input.jsonl"));
        }
    }
    void OnFrame(app::DriverFrame& frame) override {
        // Stored before anything can throw: Done and Progress get no frame number and answer from
        // this one.
        frame_ = frame.frame;
        if (frame.frame == plan.throwAtFrame)
            throw std::runtime_error("boom");
        if (plan.replayScript)
            script_.Feed(frame.frame, frame.input);
    }
    // The test for a positive frame makes -1 mean "not done"; without it frame 0 would already
    // satisfy 0 >= -1 and the run would end at once.
    bool Done() const override { return plan.doneAtFrame > 0 && frame_ >= plan.doneAtFrame; }
    // Integer division turns frames into steps: with progressEvery at 30, frame 29 gives 0, frame
    // 30 gives 1 and frame 60 gives 2. Zero is caught first, which avoids dividing by it and
    // leaves a progress that stays flat.
    uint64_t Progress() const override {
        return plan.progressEvery > 0 ? static_cast<uint64_t>(frame_ / plan.progressEvery) : 0;
    }
    // The stall error quotes this text after "it waited for", so the expected message in
    // WhatEndsADrivenRun has to change with it.
    std::string Waiting() const override { return "the test's door to open"; }
    void Finish(app::RunSummary&) override { ++finishCalls; }

  private:
    ScriptedInput script_;
    int64_t frame_ = 0;
};

// Initialising a namespace-level constant runs the registration before main, so the name is known
// when the tests start. Each call of the factory makes a new driver, whose frame_ starts from 0
// again.
[[maybe_unused]] const bool kRegistered =
    app::RegisterHostDriver("engine-test", [](app::Host&) -> app::HostDriverResult {
        return std::unique_ptr<app::HostDriver>(std::make_unique<TestDriver>());
    });
// Returns an Error in place of a driver; its text becomes the tail of the host's InitError.
[[maybe_unused]] const bool kRefusing = app::RegisterHostDriver(
    "engine-test-refusing",
    [](app::Host&) -> app::HostDriverResult { return Error{"LEVELS must be a number"}; });

class HostDriverTest : public ::testing::Test {
  protected:
    // The plan and the counter outlive a test, so they are put back here or one test's plan would
    // steer the next.
    void SetUp() override {
        plan = {};
        finishCalls = 0;
        Log::AddSink(log_);
    }
    void TearDown() override { Log::RemoveSink(log_); }

    // Plays one whole run in a fresh data directory. The directory is declared before the host and
    // so is deleted after it. Run is called even when Init failed, which lets a test see the
    // summary of a run that couldn't begin.
    app::RunSummary Run(app::HostOptions options) {
        TempDir data;
        options.headless = true;
        options.contentDir = LIMBER_TEST_DATA_DIR "/host";
        options.dataDir = data.Path();
        app::Host host(options);
        // Copied into the fixture because the host is destroyed on return.
        init_ = host.Init();
        initError_ = host.InitError();
        return host.Run();
    }
    // Keeps the lines that HostTestEcho writes, picked by how they begin (rfind from position 0
    // matches a prefix only), so that the host's own messages don't enter the comparison.
    std::vector<std::string> EchoLines() const {
        std::vector<std::string> out;
        for (const LogEntry& e : log_->Entries()) {
            if (e.text.rfind("echo", 0) == 0 || e.text.rfind("down", 0) == 0 || e.text.rfind("up", 0) == 0 ||
                e.text.rfind("space", 0) == 0)
                out.push_back(e.text);
        }
        return out;
    }

    std::shared_ptr<MemorySink> log_ = std::make_shared<MemorySink>();
    bool init_ = false;
    std::string initError_;
};

TEST_F(HostDriverTest, ADriversEventsReachTheGameExactlyAsScriptedInputDoes) {
    app::HostOptions scripted;
    scripted.frames = 12;
    scripted.inputFile = LIMBER_TEST_DATA_DIR "/host/input.jsonl";
    ASSERT_TRUE(Run(scripted).ok);
    const std::vector<std::string> byScript = EchoLines();
    // Without a minimum, two empty lists would compare equal and prove nothing.
    ASSERT_GE(byScript.size(), 4u) << "the script's tap, drag and key show";

    // The sink serves both runs; uncleared, the second list would hold the first run's lines too.
    log_->Clear();
    plan.replayScript = true;
    // The scripted run stops by its budget of 12 frames, this one by Done at frame 12, so both
    // cover the same stretch of the script.
    plan.doneAtFrame = 12;
    app::HostOptions driven;
    driven.driver = "engine-test";
    const app::RunSummary summary = Run(driven);
    EXPECT_TRUE(summary.ok) << summary.error;
    EXPECT_EQ(summary.frames, 12) << "the run ends when the driver is done";
    EXPECT_EQ(EchoLines(), byScript);
}

TEST_F(HostDriverTest, WhatEndsADrivenRun) {
    struct Case {
        const char* name;
        DriverPlan plan;
        std::optional<int64_t> frames;
        double stallSeconds;
        int64_t expectFrames;
        bool expectOk;
        const char* expectError;
    };
    // The stall case ends at 60 frames because a frame simulates a sixtieth of a second, so 1 s
    // without progress is 60 of them. With progress every 30 frames the value grows each half
    // second, inside the limit, and the run lasts until frame 200. The frame that throws is
    // counted, hence 5.
    const Case cases[] = {
        {"done, past the headless default budget", {.doneAtFrame = 700}, {}, 300, 700, true, ""},
        {"the budget before done", {.doneAtFrame = 40}, 10, 300, 10, true, ""},
        {"no progress for a second",
         {},
         {},
         1.0,
         60,
         false,
         "Stalled: the driver made no progress in 1 s of simulated time (it waited for the test's door to "
         "open); the run ends"},
        {"progress keeps the guard away", {.doneAtFrame = 200, .progressEvery = 30}, {}, 1.0, 200, true, ""},
        {"the driver throws", {.throwAtFrame = 5}, {}, 300, 5, false, "The driver failed at frame 5: boom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plan = c.plan;
        finishCalls = 0;
        app::HostOptions options;
        options.driver = "engine-test";
        options.frames = c.frames;
        options.stallSeconds = c.stallSeconds;
        const app::RunSummary summary = Run(options);
        EXPECT_EQ(summary.frames, c.expectFrames);
        EXPECT_EQ(summary.ok, c.expectOk);
        EXPECT_EQ(summary.error, c.expectError);
        // Holds for the stalled and the throwing driver as well as for the ones that finish.
        EXPECT_EQ(finishCalls, 1) << "the driver closes every run it began";
    }
}

TEST_F(HostDriverTest, ADriverThatIsMissingOrRefusesItsOptionsStopsTheRunBeforeItBegins) {
    app::HostOptions missing;
    missing.driver = "no-such-driver";
    EXPECT_FALSE(Run(missing).ok);
    EXPECT_FALSE(init_);
    EXPECT_EQ(initError_, "This build has no driver named \"no-such-driver\" to play the run");

    app::HostOptions refusing;
    refusing.driver = "engine-test-refusing";
    const app::RunSummary summary = Run(refusing);
    EXPECT_FALSE(summary.ok);
    // No frame may run once the driver is refused, although Run is still called after the failed
    // Init.
    EXPECT_EQ(summary.frames, 0);
    EXPECT_EQ(initError_,
              "The driver \"engine-test-refusing\" cannot play this run: LEVELS must be a number");
}

}  // namespace
