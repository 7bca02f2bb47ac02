// The autoplay played headless over a copy of the game's content with the
// button levels of tests/data/autoplay in its sequences: the first version
// holds two winnable levels (3 presses, 1 press), the second a level no one
// can win. The template menus are the game's own, so the start tap, the
// finish panel, the extra-reward advert and the collect are the real ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "autoplay/AutoplaySession.h"
#include "autoplay/Gestures.h"
#include "engine/app/Host.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/sdk/Sdks.h"
#include "monetization/AdsSystem.h"
#include "support/SceneFixture.h"

namespace {

namespace fs = std::filesystem;
using engine::app::Host;
using engine::app::HostOptions;
using engine::app::RunSummary;
using limber::testing::TempDir;

class AutoplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::copy(LIMBER_CONTENT_DIR, content_.Path(), fs::copy_options::recursive);
        fs::copy(LIMBER_TEST_DATA_DIR "/autoplay", content_.Path(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        engine::Log::AddSink(log_);
    }
    void TearDown() override { engine::Log::RemoveSink(log_); }

    // One whole run, as the executable makes it; journal_ keeps the SDK calls.
    RunSummary Play(HostOptions options) {
        options.headless = true;
        options.autoplay = true;
        options.contentDir = content_.Path();
        options.dataDir = data_->Path();
        // The advert provider outlives a run (one per process); each run
        // here is a process of its own.
        monetization::AdsSystem::SetProvider(nullptr);
        Host host(options);
        if (!host.Init())
            return host.Run();
        RunSummary summary = host.Run();
        rewardedShows_ =
            static_cast<int>(engine::sdk::Sdks::Current().journal.Of("publisher", "Rewarded.Show").size());
        return summary;
    }

    // The log lines that start with `prefix`, in order.
    std::vector<std::string> Lines(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const engine::LogEntry& e : log_->Entries()) {
            if (e.text.rfind(prefix, 0) == 0)
                out.push_back(e.text);
        }
        return out;
    }

    void WritePrefs(const std::string& json) { std::ofstream(data_->Path() / "prefs.json") << json; }
    // A new data folder: the next run starts as a first run ever.
    void FreshData() {
        data_.reset();
        data_ = std::make_unique<TempDir>();
        log_->Clear();
    }

    TempDir content_;
    std::unique_ptr<TempDir> data_ = std::make_unique<TempDir>();
    std::shared_ptr<engine::MemorySink> log_ = std::make_shared<engine::MemorySink>();
    int rewardedShows_ = 0;
};

TEST_F(AutoplayTest, PlaysEveryLevelOfTheSequenceOnceAndReportsEach) {
    const RunSummary summary = Play({});
    EXPECT_TRUE(summary.ok) << summary.error;
    EXPECT_EQ(Lines("level "), (std::vector<std::string>{
                                   "level 1: won, 3 attempts, reward 1200, money 1200",
                                   "level 2: won, 1 attempts, reward 1200, money 2400",
                               }));
    EXPECT_EQ(Lines("autoplay: 2 of"), std::vector<std::string>{"autoplay: 2 of 2 levels finished"});
    EXPECT_EQ(log_->Count(engine::LogLevel::Error, ""), 0);
    // It stops once done, well before the default budget of a headless run.
    EXPECT_LT(summary.frames, 2000);
}

TEST_F(AutoplayTest, CountsOnFromWhereProgressionStandsAndPlaysTheLastSceneAgainPastTheEnd) {
    WritePrefs(R"({"TotalFinishedScenes": {"int": 5}, "PlayerMoney": {"int": 100}})");
    HostOptions options;
    options.autoplayLevels = "3";
    const RunSummary summary = Play(options);
    EXPECT_TRUE(summary.ok) << summary.error;
    EXPECT_EQ(Lines("level "), (std::vector<std::string>{
                                   "level 5: won, 3 attempts, reward 1200, money 1300",
                                   "level 6: won, 1 attempts, reward 1200, money 2500",
                                   "level 7: won, 1 attempts, reward 1200, money 3700",
                               }));
    EXPECT_EQ(Lines("autoplay: 3 of"), std::vector<std::string>{"autoplay: 3 of 3 levels finished"});
}

// The extra-reward advert is claimed on some levels and not on others, as
// the seed decides, and only while one is available; the credited reward
// is the same either way without a rewards source.
TEST_F(AutoplayTest, ClaimsTheExtraRewardSometimesBySeedAndOnlyWhenAnAdvertIsAvailable) {
    std::vector<int> shows;
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        HostOptions options;
        options.seed = seed;
        options.autoplayLevels = "3";
        FreshData();
        ASSERT_TRUE(Play(options).ok) << "seed " << seed;
        shows.push_back(rewardedShows_);
    }
    const bool someClaimed = std::any_of(shows.begin(), shows.end(), [](int n) { return n > 0; });
    const bool someNot = std::any_of(shows.begin(), shows.end(), [](int n) { return n < 3; });
    EXPECT_TRUE(someClaimed && someNot) << "the seed decides, level by level";

    FreshData();
    HostOptions unavailable;
    unavailable.seed = 1;
    unavailable.autoplayLevels = "3";
    unavailable.ads = "available=false";
    ASSERT_TRUE(Play(unavailable).ok);
    EXPECT_EQ(rewardedShows_, 0);
    EXPECT_EQ(Lines("level 3: won").size(), 1u);
}

TEST_F(AutoplayTest, AFailedAdvertStillCollectsThePlainReward) {
    for (const char* outcome : {"outcome=fail", "outcome=close"}) {
        FreshData();
        HostOptions options;
        options.ads = outcome;
        options.autoplayLevels = "4";  // enough levels that some claim
        const RunSummary summary = Play(options);
        EXPECT_TRUE(summary.ok) << outcome << ": " << summary.error;
        EXPECT_EQ(Lines("level ").size(), 4u) << outcome;
        EXPECT_GT(rewardedShows_, 0) << outcome << ": no claim was tried; pick another seed";
    }
}

TEST_F(AutoplayTest, ALevelNoOneWinsIsEndedByTheStallGuard) {
    HostOptions options;
    options.remote = {"AppVersion=0"};
    options.stallSeconds = 20;
    const RunSummary summary = Play(options);
    EXPECT_FALSE(summary.ok);
    EXPECT_NE(summary.error.find("Stalled"), std::string::npos) << summary.error;
    EXPECT_NE(summary.error.find("planner test_button to finish the level \"autoplay_stuck\""),
              std::string::npos)
        << summary.error;
    EXPECT_NEAR(summary.simulatedSeconds, 20, 5);
    EXPECT_EQ(Lines("autoplay: 0 of"), std::vector<std::string>{"autoplay: 0 of 2 levels finished"});
}

TEST_F(AutoplayTest, TheFrameBudgetEndsTheRunBeforeTheLevelsAreDone) {
    HostOptions options;
    options.frames = 100;
    const RunSummary summary = Play(options);
    EXPECT_EQ(summary.frames, 100);
    EXPECT_FALSE(summary.ok);
    EXPECT_EQ(summary.error, "autoplay finished 0 of 2 levels");
    EXPECT_EQ(Lines("autoplay: 0 of"), std::vector<std::string>{"autoplay: 0 of 2 levels finished"});
}

TEST_F(AutoplayTest, ALevelNoPlannerCanPlayEndsTheRunAtOnceNamingIt) {
    HostOptions options;
    options.scene = "scenes/placeholder_level_1.json";
    const RunSummary summary = Play(options);
    EXPECT_FALSE(summary.ok);
    EXPECT_NE(summary.error.find("no planner can play the level \"placeholder_level_1\""), std::string::npos)
        << summary.error;
    EXPECT_NE(summary.error.find("test_button"), std::string::npos) << "it lists the planners there are";
    EXPECT_LT(summary.frames, 60);
}

TEST_F(AutoplayTest, ABadLevelCountRefusesTheRun) {
    for (const char* levels : {"0", "-2", "three", "2x"}) {
        HostOptions options;
        options.autoplayLevels = levels;
        const RunSummary summary = Play(options);
        EXPECT_FALSE(summary.ok) << levels;
        EXPECT_NE(summary.error.find("--autoplay expects a number of levels"), std::string::npos)
            << summary.error;
        EXPECT_EQ(summary.frames, 0) << levels;
    }
}

// What the game's input sees, frame by frame, of each gesture.
TEST(AutoplayGestures, PlayOneFrameAtATimeInTheOrderQueued) {
    autoplay::Gestures g;
    g.Tap({10, 20});
    g.Drag({{0, 0}, {30, 0}, {30, 30}}, 3);  // 60 px in 3 moves: 20 px each
    g.Tap({5, 5}, 2);
    struct Seen {
        bool down, held, up;
        float x, y;
    };
    std::vector<Seen> seen;
    engine::InputState input;
    while (g.Busy()) {
        g.EmitFrame(input);
        input.BeginFrame();
        seen.push_back({input.PointerDown(), input.PointerHeld(), input.PointerUp(),
                        input.PointerPosition().x, input.PointerPosition().y});
    }
    const std::vector<Seen> expected = {
        {true, false, true, 10, 20},  // a tap in one frame
        {true, true, false, 0, 0},    // the drag's press
        {false, true, false, 20, 0},  {false, true, false, 30, 10}, {false, true, false, 30, 30},
        {false, false, true, 30, 30},  // released at the end
        {true, true, false, 5, 5},    {false, true, false, 5, 5},   {false, false, true, 5, 5},
    };
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].down, expected[i].down) << "frame " << i;
        EXPECT_EQ(seen[i].held, expected[i].held) << "frame " << i;
        EXPECT_EQ(seen[i].up, expected[i].up) << "frame " << i;
        EXPECT_NEAR(seen[i].x, expected[i].x, 1e-4) << "frame " << i;
        EXPECT_NEAR(seen[i].y, expected[i].y, 1e-4) << "frame " << i;
    }

    // Cancelling in the middle of a drag releases the pointer, never leaves it held.
    g.Drag({{0, 0}, {100, 0}}, 10);
    g.EmitFrame(input);
    g.EmitFrame(input);
    g.Cancel();
    g.EmitFrame(input);
    input.BeginFrame();
    EXPECT_FALSE(input.PointerHeld());
    EXPECT_FALSE(g.Busy());
}

}  // namespace
