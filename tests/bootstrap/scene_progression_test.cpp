// Scene progression through a headless host on a first-version sequence of
// three scenes (a1..a3): the counters, the scene loaded, and the reports.
#include <gtest/gtest.h>

#include "bootstrap/BootContent.h"
#include "bootstrap/SceneProgression.h"
#include "engine/core/EngineContext.h"
#include "framework/di/MonoDI.h"
#include "monetization/AnalyticsHandler.h"

namespace bootstrap::testing {
namespace {

using SceneProgressionRun = BootFixture;

// Publisher level reports as "Call level", in journal order.
std::vector<std::string> LevelReports(engine::sdk::Journal& journal) {
    std::vector<std::string> out;
    for (const auto& e : journal.Entries()) {
        // The prefix test keeps only calls whose name begins with "Level", so LoadRemoteData and
        // Rewarded.Load drop out. A level argument of 1 gives "LevelStarted 1".
        if (e.sdk == "publisher" && e.call.rfind("Level", 0) == 0)
            out.push_back(e.call + " " + e.args["level"].dump());
    }
    return out;
}

TEST_F(SceneProgressionRun, CountersScenesAndReports) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> stored;  // from earlier runs
        std::string steps;                                // n: moves on, r: replays
        const char* scene;
        // This counter may run one past the last index: after "nnn" it is 3 although the sequence
        // ends at index 2, and the scene shown is still a3.
        int currentScene;
        int totalFinished;
        std::vector<std::string> reports;
    };
    // In "nnn" the index goes 0, 1, 2, 3 and the total 1, 2, 3, 4; the third move finds no fourth
    // scene, so a3 loads again, now as level 4. The "r" after it brings the index back to 2 but
    // leaves the total at 4, so the same level number is reported again.
    const Case cases[] = {
        {"first run ever", {}, "", "a1", 0, 1, {"LevelStarted 1"}},
        {"finishing level 1", {}, "n", "a2", 1, 2, {"LevelStarted 1", "LevelCompleted 1", "LevelStarted 2"}},
        {"past the end",
         {},
         "nnn",
         "a3",
         3,
         4,
         {"LevelStarted 1", "LevelCompleted 1", "LevelStarted 2", "LevelCompleted 2", "LevelStarted 3",
          "LevelCompleted 3", "LevelStarted 4"}},
        {"replay past the end",
         {},
         "nnnr",
         "a3",
         2,
         4,
         {"LevelStarted 1", "LevelCompleted 1", "LevelStarted 2", "LevelCompleted 2", "LevelStarted 3",
          "LevelCompleted 3", "LevelStarted 4", "LevelRestarted 4", "LevelStarted 4"}},
        {"replay keeps the level",
         {},
         "r",
         "a1",
         0,
         1,
         {"LevelStarted 1", "LevelRestarted 1", "LevelStarted 1"}},
        {"quit mid-sequence",
         {{"CurrentScene", 2}, {"TotalFinishedScenes", 5}},
         "",
         "a1",
         0,
         5,
         {"LevelStarted 5"}},
        {"stored index past the end",
         {{"CurrentScene", 9}, {"TotalFinishedScenes", 12}},
         "",
         "a1",
         0,
         12,
         {"LevelStarted 12"}},
        {"stored index at the end", {{"CurrentScene", 3}}, "", "a1", 0, 1, {"LevelStarted 1"}},
        {"negative stored index",
         {{"CurrentScene", -4}},
         "n",
         "a2",
         1,
         2,
         {"LevelStarted 1", "LevelCompleted 1", "LevelStarted 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest has already run SetUp before the body, so each row undoes the previous set-up
        // and makes its own; the last one is left for GoogleTest's closing TearDown.
        TearDown();
        SetUp();
        // This has to come before Boot, so that the host finds the values in its data folder as if
        // an earlier run had left them.
        StoredInts(c.stored);
        ASSERT_TRUE(Boot());
        // Waiting for a1 suits every row, because even a stored index of 2 or 9 starts the
        // sequence from its first scene.
        ASSERT_TRUE(StepUntilScene("a1"));
        Step();
        for (char step : c.steps) {
            // Looked up again for every step, since each load replaces the scene and with it the
            // progression object of the step before.
            SceneProgression* progression = Progression();
            ASSERT_NE(progression, nullptr);
            // The scene name cannot show that a load took place, because a replay or a move past
            // the end loads the same scene again. The count taken before the move can.
            const int loads = Runtime().Scenes().LoadCount();
            if (step == 'n')
                progression->LoadNextScene(true);
            else
                progression->ReloadScene();
            // The load happens at the next frame; the start report with the container's start.
            ASSERT_TRUE(StepUntil([&] { return Runtime().Scenes().LoadCount() > loads; }, 3));
            Step(2);
        }
        EXPECT_EQ(SceneName(), c.scene);
        EXPECT_EQ(Progression()->CurrentScene(), c.currentScene);
        EXPECT_EQ(Progression()->TotalFinishedScenes(), c.totalFinished);
        EXPECT_EQ(LevelReports(Journal()), c.reports);
        EXPECT_EQ(Log().Count(engine::LogLevel::Error, ""), 0);
    }
}

// The guards of a sequence that cannot be played: logged, nothing loaded,
// the game goes on.
TEST(SceneProgressionGuards, NoSequenceToLoadFromIsLoggedAndNothingLoads) {
    engine::EngineContext engine_;
    engine::Runtime& rt = engine_.GetRuntime();
    rt.Scenes().CreateScene("level");
    // Neither config is given any scenes. SetVersion on one of them makes a choice, so its active
    // sequence exists but is empty, while the other has no active sequence at all; the two must be
    // told apart in the log.
    SceneConfigData chosenEmpty, unchosen;
    chosenEmpty.SetVersion(true);
    struct Case {
        const char* name;
        SceneConfigData* config;
        const char* error;
    };
    const Case cases[] = {
        {"no config", nullptr, "no SceneConfigData is set"},
        {"no version chosen", &unchosen, "has no active sequence"},
        {"empty sequence", &chosenEmpty, "the active sequence of"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each row keeps the errors of earlier rows out of the count below.
        engine::ScopedLogCapture log;
        engine::Entity* system = engine::Entity::Create("System");
        system->AddComponent<framework::MonoDI>();
        auto* progression = system->AddComponent<SceneProgression>();
        progression->SetConfig(c.config);
        progression->LoadNextSceneFromFirstScene();
        progression->LoadNextScene(true);
        progression->ReloadScene();
        EXPECT_FALSE(rt.Scenes().HasPendingLoad());
        // Each of the three calls above must log the error once, hence 3; a guard missing from one
        // of them would give 2.
        EXPECT_EQ(log->Count(engine::LogLevel::Error, c.error), 3);
        engine::Object::Destroy(system);
        rt.Step(0.125);
    }
    // Unloaded while the configs on the stack still exist; at the closing brace they are destroyed
    // before the engine context, which was declared first.
    rt.Scenes().UnloadAll();
}

}  // namespace
}  // namespace bootstrap::testing
