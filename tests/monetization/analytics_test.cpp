// The analytics fan-out: what reaches the publisher and game-analytics SDKs,
// in which order, and the one closing event per scene.
#include <gtest/gtest.h>

#include <limits>

#include "monetization/BrelmStudioProviderV2.h"
#include "monetization/BrelmStudioProviderV4.h"
#include "monetization/LoggerAnalytics.h"
#include "monetization/MonetizationTest.h"
#include "monetization/ProgressionAnalyticsProvider.h"

namespace monetization::testing {
namespace {

using Analytics = MonetizationTest;

// The analytics calls of the journal, one compact line each.
std::vector<std::string> Sent(const engine::sdk::Journal& journal) {
    // Keeps journal order and skips entries that match no branch, so advert or start-up calls
    // between the events do not disturb the comparisons.
    std::vector<std::string> out;
    for (const auto& e : journal.Entries()) {
        // Searching backwards from position 0 is a prefix test: "LevelStarted" matches, while
        // "LogEvent" does not and falls through to the next branch.
        if (e.sdk == "publisher" && e.call.rfind("Level", 0) == 0)
            out.push_back("publisher " + e.call + " " + e.args["level"].dump());
        else if (e.sdk == "publisher" && e.call == "LogEvent")
            out.push_back("publisher LogEvent " + e.args["name"].get<std::string>());
        else if (e.sdk == "game_analytics" && e.call == "AddProgressionEvent")
            out.push_back("ga " + e.args["status"].get<std::string>() + " " +
                          e.args["progression"].get<std::string>());
        else if (e.sdk == "game_analytics" && e.call == "AddDesignEvent")
            out.push_back("ga design " + e.args["eventName"].get<std::string>());
    }
    return out;
}

TEST_F(Analytics, OrdersOfTheLevelEvents) {
    struct Case {
        const char* name;
        std::string steps;  // s start, f finish, l lose, r restart, c custom; all for level 3
        std::vector<std::string> sent;
    };
    // Finish, fail and restart share one closing event per scene, and the first of them wins. In
    // "lr" the failure takes it, so the restart sends nothing, not even its design event. In "ffr"
    // the second finish and the restart are both silent. Starts neither use it up nor are held
    // back by it, as "sfs" shows.
    const Case cases[] = {
        {"completing", "f", {"publisher LevelCompleted 3", "ga Complete 0003"}},
        {"restarting", "r", {"publisher LevelRestarted 3", "ga design Restart_0003", "ga Fail 0003"}},
        {"lose then replay", "lr", {"publisher LevelFailed 3", "ga Fail 0003"}},
        {"one closing event", "ffr", {"publisher LevelCompleted 3", "ga Complete 0003"}},
        {"starts are not limited",
         "sfs",
         {"publisher LevelStarted 3", "ga Start 0003", "publisher LevelCompleted 3", "ga Complete 0003",
          "publisher LevelStarted 3", "ga Start 0003"}},
        {"custom reaches nobody", "c", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case takes a new scene because the handler remembers that its closing event was
        // sent. With a shared handler, the cases after the first would lose theirs.
        AnalyticsHandler* analytics = LevelScene().analytics;
        // Drops what the scene start itself journalled, so that only the steps of the case are
        // compared.
        Journal().Clear();
        for (char step : c.steps) {
            switch (step) {
                case 's':
                    analytics->LevelStart(3);
                    break;
                case 'f':
                    analytics->LevelFinish(3);
                    break;
                case 'l':
                    analytics->LevelFail(3);
                    break;
                case 'r':
                    analytics->Restart(3);
                    break;
                case 'c':
                    analytics->CustomEvent("shop");
                    break;
            }
        }
        EXPECT_EQ(Sent(Journal()), c.sent);
    }
    // A new scene's handler lets a closing event through again.
    AnalyticsHandler* next = LevelScene().analytics;
    Journal().Clear();
    next->Restart(4);
    // A restart that is let through makes three lines: the publisher's restart, the design event
    // and the progression failure.
    EXPECT_EQ(Sent(Journal()).size(), 3u);
}

TEST_F(Analytics, AttemptCountsStartsUntilACompletion) {
    // The count lives in the preferences and not in the handler. Three starts give 3, a restart
    // leaves 3, a start in the next scene gives 4, and a finish stores 0.
    AnalyticsHandler* analytics = LevelScene().analytics;
    for (int i = 0; i < 3; ++i)
        analytics->LevelStart(3);
    EXPECT_EQ(BrelmStudioProviderV4::Attempt(), 3);
    EXPECT_EQ(prefs.GetInt("Attempt", -1), 3);
    analytics->Restart(3);  // a restart keeps the count
    EXPECT_EQ(BrelmStudioProviderV4::Attempt(), 3);

    AnalyticsHandler* nextScene = LevelScene().analytics;
    nextScene->LevelStart(3);
    EXPECT_EQ(BrelmStudioProviderV4::Attempt(), 4);
    nextScene->LevelFinish(3);
    // The default of -1 tells a stored 0 from a missing key, so this passes only if the completion
    // wrote the reset.
    EXPECT_EQ(prefs.GetInt("Attempt", -1), 0);
}

TEST_F(Analytics, AFailingProviderDoesNotSilenceTheOthers) {
    // Throws from a start and from a finish, which covers both an ordinary event and the closing
    // one.
    struct Throwing : IAnalytics {
        void CustomEvent(const std::string&) override {}
        void LevelStart(int) override { throw std::runtime_error("provider down"); }
        void LevelFinish(int) override { throw std::runtime_error("provider down"); }
        void FailLevel(int) override {}
        void Restart(int) override {}
    };
    AnalyticsHandler* analytics = LevelScene().analytics;
    std::vector<std::unique_ptr<IAnalytics>> providers;
    // The throwing provider goes first on purpose. If its exception were not caught for that
    // provider alone, the one behind it would never be called.
    providers.push_back(std::make_unique<Throwing>());
    providers.push_back(std::make_unique<ProgressionAnalyticsProvider>());
    // Replaces the providers the scene start had set up, which is why no publisher lines are
    // expected below.
    analytics->SetProviders(std::move(providers));
    Journal().Clear();
    analytics->LevelStart(2);
    analytics->LevelFinish(2);
    EXPECT_EQ(Sent(Journal()), (std::vector<std::string>{"ga Start 0002", "ga Complete 0002"}));
    // One error for each of the two events: the provider stays in the list after its first
    // exception and is called again.
    EXPECT_EQ(log->Count(engine::LogLevel::Error, "provider down"), 2);
    // The closing event counts as sent even though one provider threw during it, so a later
    // restart in this scene would stay silent.
    EXPECT_TRUE(analytics->WasSentTransition());
}

TEST(ProgressionName, AtLeastFourDigits) {
    // The sign is not part of the four digits: -7 becomes "-0007", five characters. Longer numbers
    // are not cut. The smallest int is here because its magnitude, 2147483648, does not fit in an
    // int, so negating it before formatting would overflow.
    const std::pair<int, const char*> cases[] = {
        {7, "0007"},
        {12, "0012"},
        {0, "0000"},
        {9999, "9999"},
        {12345, "12345"},
        {-7, "-0007"},
        {std::numeric_limits<int>::min(), "-2147483648"},
    };
    for (const auto& [level, name] : cases)
        EXPECT_EQ(ProgressionAnalyticsProvider::ProgressionName(level), name) << level;
}

TEST_F(Analytics, SocialProviderSendsEveryLevelEventTwice) {
    ASSERT_FALSE(Sdks().social.IsInitialized());
    // Constructing the provider is what initialises the social SDK, as the checks on either side
    // show.
    BrelmStudioProviderV2 provider;
    EXPECT_TRUE(Sdks().social.IsInitialized());
    provider.LevelFinish(4);
    provider.CustomEvent("hint");
    const auto events = Journal().Of("social", "LogAppEvent");
    // The finish gives two events and the custom event one. Both finish events carry the level as
    // a parameter, but the first sums 1 and the second sums the level number, 4.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].args["name"], "fb_mobile_spent_credits");
    EXPECT_EQ(events[0].args["valueToSum"], 1.0);
    EXPECT_EQ(events[0].args["parameters"], engine::sdk::Json({{"level", 4}}));
    EXPECT_EQ(events[1].args["name"], "level_finish");
    EXPECT_EQ(events[1].args["valueToSum"], 4.0);
    EXPECT_EQ(events[1].args["parameters"], engine::sdk::Json({{"level", 4}}));
    EXPECT_EQ(events[2].args["parameters"], engine::sdk::Json({{"param", "hint"}}));
}

TEST(LoggerAnalyticsLines, OneLinePerEvent) {
    // This test runs without the fixture, so it needs a capture of its own, in place before the
    // first line is logged.
    engine::ScopedLogCapture log;
    LoggerAnalytics logger;
    logger.CustomEvent("shop");
    logger.LevelStart(1);
    logger.LevelFinish(2);
    logger.FailLevel(3);
    logger.Restart(4);
    EXPECT_EQ(log->Lines(engine::LogLevel::Info),
              (std::vector<std::string>{"<color=red>Custom_shop</color>", "<color=red>LevelStart_1</color>",
                                        "<color=red>LevelFinish_2</color>", "<color=red>FailLevel_3</color>",
                                        "<color=red>Restart_4</color>"}));
}

}  // namespace
}  // namespace monetization::testing
