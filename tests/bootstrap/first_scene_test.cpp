// The first scene's start-up through a headless host: the wait for the
// publisher SDK, the SDKs it starts, the version choice and the hand-over.
#include <gtest/gtest.h>

#include "bootstrap/BootContent.h"
#include "bootstrap/FirstScene.h"
#include "engine/core/Time.h"
#include "engine/render/QualitySettings.h"
#include "engine/sdk/Attribution.h"

namespace bootstrap::testing {
namespace {

using FirstSceneStartUp = BootFixture;

int64_t FrameOf(engine::sdk::Journal& journal, const std::string& sdk, const std::string& call) {
    const auto entries = journal.Of(sdk, call);
    return entries.empty() ? -1 : entries.front().frame;
}

TEST_F(FirstSceneStartUp, WaitsForThePublisherAtMostThreeSeconds) {
    struct Case {
        Json delay;
        int64_t sdksStartedAt;  // frame of the social SDK's start-up
    };
    // Frames are 1/8 s; the scene's first frame is frame 1 and the wait
    // starts at frame 2.
    const Case cases[] = {
        {0, 2},         // ready before the first check: no waiting
        {1.0, 8},       // ready at 1 s: the check of that frame goes on
        {"never", 27},  // 3.0 s after frame 2 is frame 26; more than 3.0 s first at 27
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay.dump());
        TearDown();
        SetUp();
        engine::QualitySettings::SetShadows(engine::ShadowQuality::Disable);
        DataSettings({{"publisher", {{"init_delay", c.delay}}}});
        ASSERT_TRUE(Boot());
        engine::Time::SetTargetFrameRate(-1);  // so only the first scene can set it
        ASSERT_TRUE(StepUntilScene("a1"));
        EXPECT_EQ(FrameOf(Journal(), "social", "Init"), c.sdksStartedAt);
        EXPECT_EQ(FrameOf(Journal(), "game_analytics", "Initialize"), c.sdksStartedAt);
        // One frame later the remote value is read and the version chosen.
        EXPECT_EQ(FrameOf(Journal(), "publisher", "LoadRemoteData"), c.sdksStartedAt + 1);
        EXPECT_EQ(engine::Time::TargetFrameRate(), 60);
        EXPECT_EQ(engine::QualitySettings::Shadows(), engine::ShadowQuality::All);
    }
}

TEST_F(FirstSceneStartUp, AppVersionChoosesTheSequence) {
    struct Case {
        std::vector<std::string> remote;
        Json publisher;  // data-folder publisher settings
        const char* scene;
        const char* segment;
        const char* logged;
    };
    const Json ready = Json::object();
    const Json noMediation = {{"initialises_mediation", false}};
    const Case cases[] = {
        {{"AppVersion=0"}, ready, "b1", "OldVersion", "remoteData.AppVersion: 0"},
        {{"AppVersion=1"}, ready, "a1", "NewVersion", "remoteData.AppVersion: 1"},
        {{"AppVersion=00"}, ready, "a1", "NewVersion", "remoteData.AppVersion: 00"},
        {{"AppVersion= 0"}, ready, "a1", "NewVersion", "remoteData.AppVersion:  0"},
        {{"AppVersion="}, ready, "a1", "NewVersion", "remoteData.AppVersion: "},
        {{}, ready, "a1", "NewVersion", "remoteData.AppVersion: 1"},
        // No record comes back: its default "1" decides.
        {{"AppVersion=0"}, noMediation, "a1", "NewVersion", "remoteData.AppVersion: 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remote.empty() ? "(none)" : c.remote[0]);
        TearDown();
        SetUp();
        DataSettings({{"publisher", c.publisher}});
        ASSERT_TRUE(Boot(c.remote));
        ASSERT_TRUE(StepUntilScene(c.scene));
        EXPECT_EQ(engine::sdk::Sdks::Current().mediation.UserSegmentName(), c.segment);
        EXPECT_EQ(Log().Count(engine::LogLevel::Info, c.logged), 1);
        EXPECT_EQ(StoredInt(SceneProgression::CurrentSceneKey, -1), 0);
    }
}

TEST_F(FirstSceneStartUp, JournalShowsTheStartUpCallsInOrder) {
    DataSettings({{"account", {{"attribution_app_token", "abcdef123456"}}}});
    ASSERT_TRUE(Boot({"AppVersion=0"}));
    ASSERT_TRUE(StepUntilScene("b1"));
    Step(2);
    const std::vector<std::string> expected = {
        "publisher.AddInitializedHandler",  // the static start-up hook, before any scene
        "publisher.Initialized",
        "mediation.Initialize",
        "publisher.AddEventLoggedHandler",
        "publisher.AddUaEventLoggedHandler",
        "social.Init",
        "game_analytics.Initialize",
        "attribution.AddComponent",
        "attribution.Start",
        "publisher.LoadRemoteData",
        "mediation.SetUserSegmentName",
        // the level scene: advert set-up, then its start report
        "publisher.Rewarded.Load",
        "publisher.LevelStarted",
        "social.LogAppEvent",  // forwarded by the start-up's listener
        "game_analytics.AddProgressionEvent",
    };
    EXPECT_EQ(CallsFrom("publisher.AddInitializedHandler"), expected);
    const auto start = Journal().Of("attribution", "Start").at(0).args;
    EXPECT_EQ(start["environment"], "production");
    EXPECT_EQ(start["logLevel"], "info");
    EXPECT_EQ(start["sendInBackground"], true);
    EXPECT_EQ(start["allowSuppressLogLevel"], true);
    EXPECT_TRUE(engine::sdk::Sdks::Current().attribution.IsStarted());
    EXPECT_EQ(engine::sdk::Journal::ReadFile(DataDir() / "events.jsonl").size(), Journal().Entries().size());
    EXPECT_EQ(ReadDataFile("events.jsonl").find("abcdef123456"), std::string::npos);
}

TEST_F(FirstSceneStartUp, EmptyTokenLeavesAttributionUnstarted) {
    ASSERT_TRUE(Boot());
    ASSERT_TRUE(StepUntilScene("a1"));
    auto& sdks = engine::sdk::Sdks::Current();
    EXPECT_FALSE(sdks.attribution.IsStarted());
    EXPECT_TRUE(Journal().Of("attribution", "Start").empty());
    EXPECT_TRUE(Journal().Of("attribution", "AddComponent").empty());
    EXPECT_TRUE(sdks.social.IsInitialized());
    EXPECT_TRUE(sdks.analyticsSdk.IsInitialized());
}

TEST_F(FirstSceneStartUp, PublisherEventsAreForwardedOnlyAfterItsInitialisation) {
    DataSettings({{"publisher", {{"init_delay", 1.0}}}});
    ASSERT_TRUE(Boot());  // frame 1 ran; the publisher comes up at frame 8
    auto& sdks = engine::sdk::Sdks::Current();
    sdks.publisher.LevelCompleted(41);
    EXPECT_TRUE(Journal().Of("social", "LogAppEvent").empty());
    EXPECT_TRUE(Journal().Of("attribution", "TrackEvent").empty());
    EXPECT_FALSE(FirstScene::CalledFromBrelm());

    ASSERT_TRUE(StepUntilScene("a1"));
    Journal().Clear();
    sdks.publisher.LevelCompleted(42);  // a user-acquisition event
    sdks.publisher.LogEvent("custom");  // not one
    const auto social = Journal().Of("social", "LogAppEvent");
    ASSERT_EQ(social.size(), 2u);
    EXPECT_EQ(social[0].args["name"], "level_complete");
    EXPECT_EQ(social[0].args["parameters"]["level"], 42);
    EXPECT_TRUE(social[0].args["valueToSum"].is_null());
    EXPECT_EQ(social[1].args["name"], "custom");
    const auto tracked = Journal().Of("attribution", "TrackEvent");
    ASSERT_EQ(tracked.size(), 1u);
    EXPECT_EQ(tracked[0].args["eventToken"], "level_complete");
}

TEST_F(FirstSceneStartUp, EventWhileSocialIsDownStillReachesAttribution) {
    ASSERT_TRUE(Boot());  // the publisher came up in frame 1; the SDKs start in frame 2
    auto& sdks = engine::sdk::Sdks::Current();
    ASSERT_TRUE(FirstScene::CalledFromBrelm());
    ASSERT_FALSE(sdks.social.IsInitialized());
    sdks.publisher.LevelCompleted(5);
    EXPECT_TRUE(Journal().Of("social", "LogAppEvent").empty());
    ASSERT_EQ(Journal().Of("attribution", "TrackEvent").size(), 1u);
}

}  // namespace
}  // namespace bootstrap::testing
