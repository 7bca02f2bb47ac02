// An advert covers the game while it plays, says which kind it is and how
// long it has left, and goes away when it ends.
#include <gtest/gtest.h>

#include "engine/core/Entity.h"
#include "engine/ui/Text.h"
#include "monetization/AdsSystem.h"
#include "support/SceneFixture.h"

namespace {

class AdvertOverlayTest : public limber::testing::SceneFixture {};

TEST_F(AdvertOverlayTest, RewardedAdvertCoversTheLevelUntilItEnds) {
    engine::app::HostOptions options;
    // The two seconds set here are what the label counts down from, and the reward outcome is what
    // makes the callback report success.
    options.ads = "available=true,outcome=reward,seconds=2";
    ASSERT_TRUE(Start("scenes/placeholder_level_1.json", {}, options));
    engine::Entity* panel =
        ActiveScene()->FindEntity("AdvertCanvas")
            ? ActiveScene()->FindEntity("AdvertCanvas")->GetTransform().Find("AdvertPanel")->GetEntity()
            : nullptr;
    ASSERT_NE(panel, nullptr);
    auto* ads = static_cast<monetization::AdsSystem*>(
        ActiveScene()->FindActive(engine::Entity::IsA<monetization::AdsSystem>()));
    ASSERT_NE(ads, nullptr);
    ASSERT_TRUE(StepUntil([&] { return ads->IsAvailable(); }, 600));
    Step(2);
    EXPECT_FALSE(panel->ActiveSelf()) << "nothing shows before an advert is asked for";

    int results = 0;
    bool rewarded = false;
    // The count shows that the callback ran and the flag keeps what it said, so an advert that
    // ends without a reward is not mistaken for one still playing.
    ads->ShowAds("ExtraReward", [&](bool success) {
        ++results;
        rewarded = success;
    });
    Step(2);
    EXPECT_TRUE(panel->ActiveSelf());
    auto* label = panel->GetComponentInChildren<engine::Text>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "Rewarded advert\n2 s");
    // Sixty frames later the label has gone down by one second, yet no result may have arrived:
    // the callback belongs to the end of the advert.
    Step(60);
    EXPECT_EQ(label->text, "Rewarded advert\n1 s");
    EXPECT_EQ(results, 0);

    ASSERT_TRUE(StepUntil([&] { return results > 0; }, 120));
    // One more frame lets the panel react to the end before its state is checked.
    Step(1);
    EXPECT_TRUE(rewarded);
    EXPECT_FALSE(panel->ActiveSelf());
}

}  // namespace
