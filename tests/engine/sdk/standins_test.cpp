// Timed behaviour of the SDK stand-ins: the publisher's initialisation, remote
// data, advert outcomes; and that account values stay out of the journal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/core/Clock.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/sdk/Sdks.h"

namespace engine::sdk {
namespace {

namespace fs = std::filesystem;

class SdkStandIns : public ::testing::Test {
  protected:
    // Engine and runtime are given the same clock; a step then moves the one time that both see.
    void SetUp() override {
        engine_.SetClock(clock_);
        rt_.SetVirtualClock(clock_);
    }
    Sdks& Begin(Settings settings, const fs::path& dataDir = {}) {
        // Noted before the run begins, so frame numbers restart from zero for each case of a test.
        firstFrame_ = rt_.Time().frameCount;
        return Sdks::BeginRun(std::move(settings), dataDir);
    }
    // Frames since Begin: the first frame stepped after it is 1.
    int64_t Frame() const { return rt_.Time().frameCount - firstFrame_; }
    // Frames of 0.1 s: timings read off directly.
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            rt_.Step(0.1);
    }

    engine::EngineContext engine_;

    // A reference into engine_, which therefore has to be declared first.
    engine::Runtime& rt_ = engine_.GetRuntime();
    int64_t firstFrame_ = 0;
    std::shared_ptr<VirtualClock> clock_ = std::make_shared<VirtualClock>();
};

TEST_F(SdkStandIns, PublisherReportsInitialisationAfterItsDelay) {
    struct Case {
        std::optional<double> delay;
        bool initialisesMediation;
        int expectedFrame;  // 0: never within the run
    };
    // Steps end at 0.1, 0.2 and so on, so a delay of 0.45 is first passed by the fifth. A delay of
    // zero still waits for frame 1 and does not fire inside Begin, while an empty delay means that
    // initialisation never comes.
    const Case cases[] = {{0.0, true, 1}, {0.45, true, 5}, {std::nullopt, true, 0}, {0.0, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay ? *c.delay : -1);
        Settings s;
        s.publisher.initDelay = c.delay;
        s.publisher.initialisesMediation = c.initialisesMediation;
        Sdks& sdks = Begin(s);
        int64_t firedAt = 0;
        sdks.publisher.AddInitializedHandler([&] { firedAt = Frame(); });
        // The exception has to be caught and logged as an error, not carried out through Step into
        // the test.
        sdks.publisher.AddInitializedHandler([] { throw std::runtime_error("listener fault"); });
        ScopedLogCapture log;
        // Fifty frames are 5 s, far beyond the longest delay of 0.45, so a firedAt still at 0
        // means never and not merely late.
        Frames(50);
        EXPECT_EQ(firedAt, c.expectedFrame);
        EXPECT_EQ(sdks.publisher.IsInitialized(), c.expectedFrame != 0);
        EXPECT_EQ(sdks.mediation.IsInitialized(), c.expectedFrame != 0 && c.initialisesMediation);
        EXPECT_EQ(log->Count(LogLevel::Error, "listener fault"), c.expectedFrame != 0 ? 1 : 0);
    }
}

TEST_F(SdkStandIns, RemoteDataNeedsMediation) {
    Settings s;
    s.remote["AppVersion"] = "0";
    // Keeps mediation down until the test initialises it by hand below.
    s.publisher.initialisesMediation = false;
    Sdks& sdks = Begin(s);
    ScopedLogCapture log;
    EXPECT_FALSE(sdks.publisher.LoadRemoteData("RemoteData").has_value());
    EXPECT_EQ(log->Lines(LogLevel::Warning).size(), 1u);

    // Takes effect at once: no frame is stepped between this call and the load that now succeeds.
    sdks.mediation.Initialize();
    const auto values = sdks.publisher.LoadRemoteData("RemoteData");
    // Fatal on failure, because the next check reads through the optional.
    ASSERT_TRUE(values.has_value());
    EXPECT_EQ(values->at("AppVersion"), "0");
    // The latest entry is the one wanted, whatever the refused load may have left before it.
    EXPECT_EQ(sdks.journal.Of("publisher", "LoadRemoteData").back().args["values"]["AppVersion"], "0");
}

TEST_F(SdkStandIns, RewardedAdvertOutcomes) {
    struct Case {
        bool available;
        RewardOutcome outcome;
        const char* expected;  // what the request heard, and when
    };
    // The reward comes when the advert ends: frame 1 plus three frames of 0.1 s is 4. Failures do
    // not wait for that length and arrive on the frame after the show, with code 2 for an advert
    // that fails and 1 for none available. Close calls neither handler.
    const Case cases[] = {
        {true, RewardOutcome::Reward, "reward@4"},  // shown at frame 1 for 0.3 s
        {true, RewardOutcome::Close, ""},
        {true, RewardOutcome::Fail, "fail 2@2"},
        {false, RewardOutcome::Reward, "fail 1@2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Settings s;
        s.ads.available = c.available;
        s.ads.outcome = c.outcome;
        s.ads.seconds = 0.3;
        s.account.rewardedAdUnitId = "0123456789abcdef";
        Sdks& sdks = Begin(s);
        sdks.publisher.Rewarded().Load();
        // Load settles readiness immediately, with no frame in between.
        EXPECT_EQ(sdks.publisher.Rewarded().IsReady(), c.available);

        std::string heard;
        auto request = std::make_shared<ShowAdRequest>();
        // The request says 7 and the show call says -1, so the journal checks below can tell the
        // two levels apart.
        request->SetLevel(7);
        request->SetPlacement("ExtraReward");
        request->AddReceivedRewardHandler([&](const std::string& unit, const MediationReward&) {
            EXPECT_EQ(unit, "0123456789abcdef");
            heard += "reward@" + std::to_string(Frame());
        });
        request->AddFailedToDisplayHandler([&](const std::string&, int code) {
            heard += "fail " + std::to_string(code) + "@" + std::to_string(Frame());
        });
        Frames(1);
        sdks.publisher.Rewarded().Show(request, -1);
        EXPECT_EQ(heard, "");  // never inside the show call
        // Outlasts the three-frame advert, so a second or late callback would also end up in
        // heard.
        Frames(10);
        EXPECT_EQ(heard, c.expected);
        EXPECT_FALSE(sdks.publisher.Showing().has_value());
        const auto shows = sdks.journal.Of("publisher", "Rewarded.Show");
        ASSERT_EQ(shows.size(), 1u);
        EXPECT_EQ(shows[0].args["level"], -1);
        EXPECT_EQ(shows[0].args["request"]["level"], 7);
        EXPECT_EQ(shows[0].args["request"]["placement"], "ExtraReward");
    }
}

TEST_F(SdkStandIns, NewAdvertReplacesTheOneOnScreen) {
    Settings s;
    s.ads.seconds = 0.3;
    s.ads.interstitialSeconds = 0.2;
    Sdks& sdks = Begin(s);
    sdks.publisher.Rewarded().Load();
    int firstHeard = 0, secondHeard = 0;
    auto first = std::make_shared<ShowAdRequest>();
    first->AddReceivedRewardHandler([&](const std::string&, const MediationReward&) { ++firstHeard; });
    auto second = std::make_shared<ShowAdRequest>();
    second->AddReceivedRewardHandler([&](const std::string&, const MediationReward&) { ++secondHeard; });
    // Shown at frame 0 and due to pay out at frame 3; the second show at frame 1 comes before
    // that, and its own reward falls at frame 4.
    sdks.publisher.Rewarded().Show(first, -1);
    Frames(1);
    sdks.publisher.Rewarded().Show(second, -1);
    Frames(10);
    EXPECT_EQ(firstHeard, 0);
    EXPECT_EQ(secondHeard, 1);

    // An interstitial counts as showing from the call itself. Its 0.2 s are over after two frames,
    // so three steps are enough to see it closed.
    sdks.publisher.Interstitial().Show(std::make_shared<ShowAdRequest>(), 3);
    ASSERT_TRUE(sdks.publisher.Showing().has_value());
    EXPECT_EQ(sdks.publisher.Showing()->kind, AdKind::Interstitial);
    Frames(3);
    EXPECT_FALSE(sdks.publisher.Showing().has_value());
    EXPECT_EQ(sdks.journal.Of("publisher", "Interstitial.Closed").size(), 1u);
}

TEST_F(SdkStandIns, AccountValuesNeverReachTheJournalFile) {
    std::string pattern = (fs::temp_directory_path() / "limber-sdk-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the path is copied into dir only after this
    // call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    Settings s;
    s.account.mediationSdkKey = "KEY-abcdefghijklmnopqrstuvwxyz";
    s.account.bannerAdUnitId = "feedfacefeedface";
    s.account.attributionAppToken = "tok123tok123";
    Sdks& sdks = Begin(s, dir);
    sdks.mediation.SetSdkKey(s.account.mediationSdkKey);
    sdks.mediation.CreateBanner(s.account.bannerAdUnitId, BannerPosition::TopCenter);
    sdks.mediation.SetBannerBackgroundColor(s.account.bannerAdUnitId, Color::Black());
    AttributionConfig config(s.account.attributionAppToken, AttributionEnvironment::Production, true);
    sdks.attribution.Start(config);
    EXPECT_TRUE(sdks.attribution.IsStarted());
    // A new run's set replaces this one, which closes its journal file.
    Sdks::BeginRun({}, {});

    // Read only after the new run has closed the file; earlier, lines could still be waiting in a
    // buffer.
    std::ifstream in(dir / "events.jsonl");
    std::stringstream text;
    text << in.rdbuf();
    // Shows that the journal was really written. Without it an empty or absent file would satisfy
    // the three checks that follow.
    EXPECT_NE(text.str().find("CreateBanner"), std::string::npos);
    // Fragments are searched for instead of whole values, so a shortened value that still holds
    // the fragment fails too.
    EXPECT_EQ(text.str().find("abcdefghij"), std::string::npos);
    EXPECT_EQ(text.str().find("feedface"), std::string::npos);
    EXPECT_EQ(text.str().find("tok123"), std::string::npos);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace engine::sdk
