// Headless runs of the shipped content from build index 0: the start-up
// hands over to the chosen version's first level, and the event journal in
// the data folder shows the start-up calls in order.
#include <gtest/gtest.h>

#include <algorithm>

#include "bootstrap/SceneProgression.h"
#include "engine/core/Entity.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"
#include "engine/sdk/Journal.h"
#include "monetization/AdsSystem.h"
#include "support/SceneFixture.h"

namespace {

using engine::sdk::Journal;

class StartupRun : public limber::testing::SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        monetization::AdsSystem::SetProvider(nullptr);  // a process-wide provider; each test is a run
    }
    // Gives an empty name when no scene is active, so the StepUntil conditions can call it on any
    // frame, even between scenes.
    std::string SceneName() {
        engine::Scene* scene = ActiveScene();
        return scene ? scene->Name() : std::string();
    }
};

TEST_F(StartupRun, RemoteAppVersionPicksTheSequence) {
    struct Case {
        std::vector<std::string> remote;
        const char* firstLevel;
        const char* segment;
    };
    // With AppVersion=0 the run must reach placeholder_level_3 under the segment OldVersion. With
    // no remote value at all it must reach placeholder_level_1 under NewVersion.
    const Case cases[] = {
        {{"AppVersion=0"}, "placeholder_level_3", "OldVersion"},
        {{}, "placeholder_level_1", "NewVersion"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstLevel);
        // Each case runs on a newly set up fixture, as if it were a test of its own. The calls
        // stay paired with the framework's: its SetUp is closed by the first TearDown here, and
        // its final TearDown closes the last SetUp.
        TearDown();
        SetUp();
        engine::app::HostOptions options;
        options.remote = c.remote;
        ASSERT_TRUE(Start({}, PlaceholderContent(), options));
        EXPECT_EQ(SceneName(), "first");
        ASSERT_TRUE(StepUntil([&] { return SceneName() == c.firstLevel; }, 5 * 60));
        Step(3);

        // The journal as written to the data folder, start-up calls in order.
        const auto entries = Journal::ReadFile(DataDir() / "events.jsonl");
        // Each entry becomes one name, so the SDK publisher with the call Rewarded.Load reads
        // publisher.Rewarded.Load.
        std::vector<std::string> calls;
        for (const auto& e : entries)
            calls.push_back(e.sdk + "." + e.call);
        const std::vector<std::string> startUp = {
            "publisher.AddInitializedHandler",
            "publisher.Initialized",
            "mediation.Initialize",
            "publisher.AddEventLoggedHandler",
            "publisher.AddUaEventLoggedHandler",
            "social.Init",
            "game_analytics.Initialize",
            "publisher.LoadRemoteData",
            "mediation.SetUserSegmentName",
            "publisher.Rewarded.Load",
            "publisher.LevelStarted",
        };
        // The comparison below copies the first eleven calls, and a shorter journal would send
        // that range past the end, so the length must stop the test here. Calls after the eleventh
        // are not compared.
        ASSERT_GE(calls.size(), startUp.size());
        EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + startUp.size()), startUp);
        const auto segment = std::find_if(entries.begin(), entries.end(),
                                          [](const auto& e) { return e.call == "SetUserSegmentName"; });
        ASSERT_NE(segment, entries.end());
        EXPECT_EQ(segment->args["name"], c.segment);
        const auto started = std::find_if(entries.begin(), entries.end(),
                                          [](const auto& e) { return e.call == "LevelStarted"; });
        // The reported level is 1 in both cases, even where the scene is placeholder_level_3: the
        // number does not follow the scene's name.
        EXPECT_EQ(started->args["level"], 1);
        // Account values are empty in the shipped settings and the attribution SDK stays down.
        EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                                [](const auto& e) { return e.sdk == "attribution"; }),
                  0);
        // The fallback of -1 tells a key that was never written from a stored 0.
        EXPECT_EQ(Host().GetPrefs().GetInt(bootstrap::SceneProgression::CurrentSceneKey, -1), 0);
        EXPECT_EQ(Log().Count(engine::LogLevel::Error, ""), 0);
    }
}

// Starts with no remote value, and so plays the sequence that begins at placeholder_level_1. It
// then ends that level by calling the progression directly instead of playing it.
TEST_F(StartupRun, LevelEndLoadsTheNextPlaceholder) {
    ASSERT_TRUE(Start({}, PlaceholderContent()));
    ASSERT_TRUE(StepUntil([&] { return SceneName() == "placeholder_level_1"; }, 5 * 60));
    Step();
    // The progression is looked up in the level's own scene, so this has to come after that level
    // has become active.
    auto* progression = dynamic_cast<bootstrap::SceneProgression*>(
        ActiveScene()->FindActive(engine::Entity::IsA<bootstrap::SceneProgression>()));
    ASSERT_NE(progression, nullptr);
    progression->LoadNextScene(true);
    ASSERT_TRUE(StepUntil([&] { return SceneName() == "placeholder_level_2"; }, 3));
    Step(2);
    EXPECT_EQ(Host().GetPrefs().GetInt(bootstrap::SceneProgression::TotalFinishedScenesKey, -1), 2);
    const auto entries = Journal::ReadFile(DataDir() / "events.jsonl");
    std::vector<std::string> levels;
    for (const auto& e : entries) {
        // Matching at position 0 keeps only calls that begin with Level. The list is compared
        // whole and in journal order, so a repeated start, or level 2 starting before level 1 is
        // completed, fails the test.
        if (e.sdk == "publisher" && e.call.rfind("Level", 0) == 0)
            levels.push_back(e.call + " " + e.args["level"].dump());
    }
    EXPECT_EQ(levels, (std::vector<std::string>{"LevelStarted 1", "LevelCompleted 1", "LevelStarted 2"}));
}

}  // namespace
