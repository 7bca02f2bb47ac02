// The adverts facade over the SDK stand-ins: provider set-up once per
// process, what a rewarded request carries, its outcomes, and a result that
// arrives after its scene is gone.
#include <gtest/gtest.h>

#include "monetization/BrelmAdsProvider.h"
#include "monetization/FakeAdsProvider.h"
#include "monetization/MonetizationTest.h"

namespace monetization::testing {
namespace {

using Ads = MonetizationTest;

// What the callback heard, as "true"/"false" joined by commas.
struct Heard {
    // Results in the order they arrived. A result tagged "first:" followed by one tagged "second:"
    // reads "first:true,second:true", so one comparison checks order, count and values, and an
    // empty string means nothing was heard.
    std::string text;
    std::function<void(bool)> Callback(std::string tag = {}) {
        // The returned function points back at this object and holds its own copy of the tag. The
        // Heard must therefore outlive any frame in which the result can still arrive.
        return [this, tag](bool success) {
            if (!text.empty())
                text += ",";
            text += tag + (success ? "true" : "false");
        };
    }
};

TEST_F(Ads, ProviderIsMadeOncePerProcess) {
    struct Case {
        bool mediationUpBefore;  // the publisher already brought mediation up
        std::vector<std::string> setUp;
    };
    // With mediation down, the first scene brings it up, loads both advert kinds and makes the
    // banner before the publisher's rewarded load. With mediation already up, only that last load
    // remains.
    const Case cases[] = {
        {false,
         {"mediation.SetSdkKey", "mediation.Initialize", "mediation.LoadInterstitial",
          "mediation.LoadRewardedAd", "mediation.CreateBanner", "mediation.SetBannerBackgroundColor",
          "publisher.Rewarded.Load"}},
        {true, {"publisher.Rewarded.Load"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mediationUpBefore);
        // The provider is static and survives scenes and runs. Without this reset the second case
        // would find the provider of the first one and journal no set-up at all.
        AdsSystem::SetProvider(nullptr);
        engine::sdk::Settings settings;
        settings.account.bannerAdUnitId = "00ff00ff00ff00ff";
        Begin(settings);
        if (c.mediationUpBefore)
            Sdks().mediation.InitializeFromPublisher();
        // Cleared after the publisher's own initialisation, so the list compared below holds only
        // what the scene start caused.
        Journal().Clear();
        LevelScene("one");
        IAdsProvider* made = AdsSystem::Provider();
        ASSERT_NE(dynamic_cast<BrelmAdsProvider*>(made), nullptr);
        EXPECT_EQ(Journal().Calls(), c.setUp);
        if (!c.mediationUpBefore) {
            const auto banner = Journal().Of("mediation", "CreateBanner").at(0).args;
            EXPECT_EQ(banner["position"], "TopCenter");
            // The ad unit id in the settings is made of repeated "00ff" groups. Finding none of
            // them here shows that the banner call does not carry that text as it was given.
            EXPECT_EQ(banner["adUnitId"].get<std::string>().find("00ff"), std::string::npos);
            EXPECT_EQ(Journal().Of("mediation", "SetBannerBackgroundColor").at(0).args["color"],
                      engine::sdk::Json({0.0, 0.0, 0.0, 1.0}));
        }
        // From here the journal covers the second scene alone. The same provider pointer and an
        // empty journal together show that set-up is not repeated.
        Journal().Clear();
        LevelScene("two");
        EXPECT_EQ(AdsSystem::Provider(), made);
        EXPECT_TRUE(Journal().Calls().empty());
    }
}

TEST_F(Ads, RewardedRequestCarriesLevelAndPlacement) {
    // Stored before the scene is built, so the count is in place whenever the system components
    // read it.
    prefs.SetInt(bootstrap::SceneProgression::TotalFinishedScenesKey, 7);
    AdsSystem* ads = LevelScene().ads;
    ASSERT_TRUE(ads->IsAvailable());
    Heard heard;
    ads->ShowAds("ExtraReward", heard.Callback());
    EXPECT_EQ(log->Count(engine::LogLevel::Info, "Show Ads"), 1);
    const auto shows = Journal().Of("publisher", "Rewarded.Show");
    ASSERT_EQ(shows.size(), 1u);
    // The two kinds differ in the outer level: a rewarded show passes -1 there and puts the 7
    // inside the request, while the interstitial below passes 7 as the outer level itself.
    EXPECT_EQ(shows[0].args["level"], -1);
    EXPECT_EQ(shows[0].args["request"]["level"], 7);
    EXPECT_EQ(shows[0].args["request"]["placement"], "ExtraReward");

    ads->ShowInter("NextLevel");
    const auto inter = Journal().Of("publisher", "Interstitial.Show");
    ASSERT_EQ(inter.size(), 1u);
    EXPECT_EQ(inter[0].args["level"], 7);
    EXPECT_EQ(inter[0].args["request"]["placement"], "NextLevel");
}

TEST_F(Ads, RewardedOutcomes) {
    struct Case {
        bool available;
        engine::sdk::RewardOutcome outcome;
        const char* heardAtOnce;
        const char* heardLater;
        int loadsAfterShow;  // new adverts asked for after the result
    };
    using engine::sdk::RewardOutcome;
    // A reward and a failure both answer the callback and ask for one new advert. A closed advert
    // does neither, so a caller must not wait for an answer. Without an advert the answer is false
    // inside ShowAds itself, and the configured outcome plays no part.
    const Case cases[] = {
        {true, RewardOutcome::Reward, "", "true", 1},
        {true, RewardOutcome::Close, "", "", 0},
        {true, RewardOutcome::Fail, "", "false", 1},
        {false, RewardOutcome::Reward, "false", "false", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(engine::sdk::ToString(c.outcome)) + (c.available ? "" : " unavailable"));
        AdsSystem::SetProvider(nullptr);
        engine::sdk::Settings settings;
        settings.ads.available = c.available;
        settings.ads.outcome = c.outcome;
        // Half a second is four frames of 1/8 s, so the eight frames stepped below run well past
        // the end of the advert.
        settings.ads.seconds = 0.5;
        Begin(settings);
        AdsSystem* ads = LevelScene().ads;
        log->Clear();
        // Start-up has already asked for a rewarded advert, so the loads are counted here and only
        // the difference is compared with the table.
        const size_t loads = Journal().Of("publisher", "Rewarded.Load").size();
        Heard heard;
        ads->ShowAds("HintPlace", heard.Callback());
        // Checked before any frame runs, which separates an immediate refusal from a result that
        // comes with the advert.
        EXPECT_EQ(heard.text, c.heardAtOnce);
        EXPECT_EQ(log->Count(engine::LogLevel::Info, "IsAvailable false"), c.available ? 0 : 1);
        Step(8);
        EXPECT_EQ(heard.text, c.heardLater);
        EXPECT_EQ(Journal().Of("publisher", "Rewarded.Load").size() - loads, size_t(c.loadsAfterShow));
    }
}

// The second call comes one frame after the first, while that advert is still pending. The first
// callback is dropped without hearing even false, and the one result goes to the second callback.
TEST_F(Ads, SecondShowAdsTakesOverThePendingResult) {
    AdsSystem* ads = LevelScene().ads;
    Heard heard;
    ads->ShowAds("ExtraReward", heard.Callback("first:"));
    Step();
    ads->ShowAds("ExtraReward", heard.Callback("second:"));
    Step(40);
    EXPECT_EQ(heard.text, "second:true");
}

TEST_F(Ads, ACallbackThatShowsTheNextAdvertGetsThatAdvertsResult) {
    AdsSystem* ads = LevelScene().ads;
    Heard heard;
    // The callback asks for another advert while its own result is being delivered. The stored
    // callback has to be released before it is called: clearing it afterwards would wipe the
    // second one, and "second:true" would never be heard.
    ads->ShowAds("ExtraReward", [&](bool success) {
        heard.Callback("first:")(success);
        ads->ShowAds("ExtraReward", heard.Callback("second:"));
    });
    // Eighty frames are ten seconds, which leaves time for two adverts one after the other.
    Step(80);
    EXPECT_EQ(heard.text, "first:true,second:true");
    EXPECT_EQ(Journal().Of("publisher", "Rewarded.Show").size(), 2u);
}

TEST_F(Ads, FakeProviderRewardsAtOnceAndCallsNoSdk) {
    engine::sdk::Settings quiet;
    quiet.publisher.initDelay.reset();  // the publisher's own start-up stays out of the journal
    Begin(quiet);
    AdsSystem::SetProvider(std::make_unique<FakeAdsProvider>());
    IAdsProvider* fake = AdsSystem::Provider();
    Journal().Clear();
    AdsSystem* ads = LevelScene().ads;
    EXPECT_EQ(AdsSystem::Provider(), fake);  // start-up keeps a provider in place
    Heard heard;
    ads->ShowAds("ExtraReward", heard.Callback());
    // No frame is stepped between the call and this check, so the result must have come from
    // within ShowAds.
    EXPECT_EQ(heard.text, "true");
    ads->ShowInter("NextLevel");
    Step(3);
    EXPECT_TRUE(Journal().Calls().empty());
}

TEST_F(Ads, ResultAfterTheSceneIsGoneIsDropped) {
    AdsSystem* ads = LevelScene("one").ads;
    bool called = false;
    ads->ShowAds("ExtraReward", [&called](bool) { called = true; });
    // Replaces the scene that owns the first AdsSystem, so that pointer must not be used from here
    // on. The provider outlives the scene, and the advert still finishes once in the journal below
    // although the callback stays silent.
    LevelScene("two");  // the advert is still on screen
    Step(40);
    EXPECT_FALSE(called);
    EXPECT_EQ(Journal().Of("publisher", "Rewarded.Finished").size(), 1u);

    // A callback that throws is logged; the provider goes on.
    ASSERT_FALSE(Sdks().publisher.Showing().has_value());
    AdsSystem* next = LevelScene("three").ads;
    next->ShowAds("ExtraReward", [](bool) { throw std::runtime_error("panel gone"); });
    Step(40);
    EXPECT_EQ(log->Count(engine::LogLevel::Error, "panel gone"), 1);
    Heard heard;
    // The same AdsSystem is used again, to show that the exception left neither it nor the
    // provider stuck with a pending advert.
    next->ShowAds("ExtraReward", heard.Callback());
    Step(40);
    EXPECT_EQ(heard.text, "true");
}

}  // namespace
}  // namespace monetization::testing
