// The dressing of a won level: the finish particles, the diamond shower and
// count-up of the balance on collect, and the tutorial's rope and hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/ParticleSystem.h"
#include "engine/timeline/TimelinePlayer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "rope_v2/ParticleHandler.h"
#include "rope_v2/RopeTest.h"
#include "rope_v2/TutorialHandler.h"
#include "rope_v2/UiAnimation.h"

namespace rope_v2::testing {
namespace {

// Holds one scene with all the finishing pieces, so each test builds everything and drives only
// its own part. Timed checks count frames of 1/60 s and mostly stop a frame short of the moment
// and then a frame past it, to keep clear of rounding at the exact boundary.
class FinishEffectsTest : public RopeTest {
  protected:
    // `money` is pasted into the JSON text unescaped, so it must not hold quotes or backslashes.
    // Without particles the handler's child list is empty. The burst and the rope have
    // `playOnAwake` off and the hand starts inactive, so whatever plays or shows later was started
    // by the code under test.
    void Build(const std::string& money = "100", bool withParticles = true) {
        const std::string burst =
            withParticles
                ? R"({"name": "Burst", "components": [{"type": "ParticleSystem", "fields": {"playOnAwake": false}}]})"
                : "";
        Load(
            R"({"name": "Particles", "components": [{"type": "ParticleHandler", "fields": {"playingDelay": 0.5}}],
                  "children": [)" +
            burst + R"(]},
            {"name": "Hud", "components": [{"type": "Canvas"}], "children": [
              {"id": "money", "name": "Money", "components": [{"type": "RectTransform"},
                {"type": "Text", "fields": {"text": ")" +
            money + R"("}}]},
              {"id": "shower", "name": "Shower", "components": [{"type": "RectTransform"}]},
              {"name": "Reward", "components": [{"type": "UiAnimation", "fields": {
                "diamondTemplate": {"template": "templates/ui_diamond.json"}, "root": {"ref": "shower"},
                "diamondsCount": 3, "waitingTime": 0.25, "moneyText": {"ref": "money", "component": "Text"},
                "spreadWidth": 300}}]}]},
            {"id": "rope", "name": "TutorialRope", "components": [{"type": "SpriteRenderer"},
              {"type": "TimelinePlayer", "fields": {"playableAsset": {"asset": "sequences/tutorial_rope_pulse.json"},
                                                     "playOnAwake": false, "wrapMode": "Loop"}}]},
            {"id": "hand", "name": "Hand", "active": false},
            {"name": "Tutorial", "components": [{"type": "TutorialHandler", "fields": {
              "changeRopeTimeLine": {"ref": "rope", "component": "TimelinePlayer"},
              "ropeInitialColor": {"asset": "sequences/rope_initial_color.json"}, "tutorialHand": {"ref": "hand"}}}]})");
        label = Find<engine::Text>("Money");
        shower = &Named("Shower")->GetTransform();
        reward = Find<UiAnimation>("Reward");
    }
    std::string Label() { return label->GetText(); }

    engine::Text* label = nullptr;
    engine::Transform* shower = nullptr;
    UiAnimation* reward = nullptr;
};

TEST_F(FinishEffectsTest, TheFinishParticlesPlayAfterTheirDelayOrSayThereAreNone) {
    for (const bool withParticles : {true, false}) {
        Build("100", withParticles);
        Find<ParticleHandler>("Particles")->PlayParticle();
        // Null in the case without particles, which the `burst &&` checks below read as not
        // playing.
        engine::ParticleSystem* burst = withParticles ? Find<engine::ParticleSystem>("Burst") : nullptr;
        // The delay of 0.5 s is 30 frames: 29 frames is still too early for both the burst and the
        // message, and 31 is past it.
        Step(29);
        EXPECT_FALSE(burst && burst->IsPlaying());
        EXPECT_EQ(log->Count(engine::LogLevel::Info, "There is no particles in scene."), 0);
        Step(2);
        EXPECT_EQ(burst && burst->IsPlaying(), withParticles);
        EXPECT_EQ(log->Count(engine::LogLevel::Info, "There is no particles in scene."),
                  withParticles ? 0 : 1);
        // Count covers everything captured so far, so the log is emptied between the cases.
        log->Clear();
    }
}

TEST_F(FinishEffectsTest, CollectCountsTheBalanceUpBy1200AndShowersDiamonds) {
    Build("100");
    // Three diamonds at 0.25 s each plus 1.5 s give 2.25 s.
    EXPECT_FLOAT_EQ(reward->ReturnWaitingTime(), 0.25f * 3 + 1.5f);
    reward->PlayAnimation();
    EXPECT_EQ(Label(), "120") << "the first step runs at once";
    EXPECT_EQ(shower->ChildCount(), 0);
    Step();
    EXPECT_EQ(shower->ChildCount(), 1) << "the first diamond after a zero wait";
    // The wait of 0.25 s is 15 frames, and the sixteenth absorbs rounding in the clock. The next
    // diamond gets the same margin.
    Step(16);  // 0.25 s later, give or take a frame
    EXPECT_EQ(shower->ChildCount(), 2);
    Step(16);
    EXPECT_EQ(shower->ChildCount(), 3);
    const engine::Transform* first = shower->GetChild(0);
    // The flight moves a child of the diamond, not the diamond itself, so the diamond's own
    // position can still be read below as its starting place.
    const auto* flight = first->Find("Flight")->GetEntity()->GetComponent<engine::RectTransform>();
    EXPECT_GT(flight->anchoredPosition.y, 100.f) << "the first diamond flies up";
    // A shower across the spread, not a column: each starts somewhere else.
    std::vector<float> across;
    for (int i = 0; i < shower->ChildCount(); ++i) {
        const engine::Vec2 at =
            shower->GetChild(i)->GetEntity()->GetComponent<engine::RectTransform>()->anchoredPosition;
        // Half of the `spreadWidth` of 300 set in the scene.
        EXPECT_LE(std::abs(at.x), 150.f);
        for (const float other : across)
            EXPECT_GT(std::abs(at.x - other), 50.f) << "diamond " << i;
        across.push_back(at.x);
    }
    // 33 frames have passed since the first step: 120 + 33 * 20 = 780. Another 25 frames bring
    // 1280, and one more reaches the bound of 100 + 1200 = 1300.
    EXPECT_EQ(Label(), "780") << "20 a frame";
    Step(25);
    EXPECT_EQ(Label(), "1280");
    Step();
    EXPECT_EQ(Label(), "1300");
    Step(200);
    EXPECT_EQ(Label(), "1300") << "the bound is the start value + 1200";
    EXPECT_EQ(shower->ChildCount(), 3);

    // With the step that ran at once and the 259 frames before this line, the total is 1260 steps,
    // past the 1201 available.
    Step(1000);  // the count-up's 1201 steps are spent, once per scene
    // A low value makes any further step visible: a count-up that still ran would show 25 at once.
    label->SetText("5");
    reward->PlayAnimation();
    Step(5);
    EXPECT_EQ(Label(), "5");
}

// The shower's starting places: every one of the count's evenly spaced
// places across the width once, in an order that jumps about, a little up
// or down; one diamond, or no width, starts at the root.
TEST(UiAnimationSpread, EveryDiamondStartsAtAPlaceOfItsOwnAcrossTheWidth) {
    // Two and three are the smallest counts with a spread, and the larger ones also test the
    // jumping order.
    for (const int count : {2, 3, 8, 12}) {
        SCOPED_TRACE(count);
        std::vector<float> across;
        for (int i = 0; i < count; ++i) {
            const engine::Vec2 at = UiAnimation::SpreadOffset(i, count, 400.f);
            EXPECT_LE(std::abs(at.y), 40.f + 1e-3f);
            across.push_back(at.x);
        }
        // A distance over one and a half gaps means at least two places away. For 8 diamonds the
        // gap is about 57.1 and the limit about 85.7. Two diamonds have no such place, and with
        // three a start in the middle has none either, so both counts are left out.
        if (count > 3) {
            EXPECT_GT(std::abs(across[1] - across[0]), 400.f / static_cast<float>(count - 1) * 1.5f)
                << "the second diamond starts far from the first";
        }
        // Sorting removes the order, after which the values have to match the even grid one by
        // one: for three diamonds -200, 0 and 200. A place used twice would leave another empty
        // and fail here.
        std::sort(across.begin(), across.end());
        for (int i = 0; i < count; ++i)
            EXPECT_NEAR(across[static_cast<size_t>(i)], -200.f + 400.f * static_cast<float>(i) / (count - 1),
                        1e-3f);
    }
    // The grid formula divides by count - 1, so a single diamond needs this case of its own.
    EXPECT_EQ(UiAnimation::SpreadOffset(0, 1, 400.f), engine::Vec2(0.f));
    EXPECT_EQ(UiAnimation::SpreadOffset(3, 8, 0.f), engine::Vec2(0.f));
}

TEST_F(FinishEffectsTest, ALabelThatIsNoWholeNumberEndsTheCountUpWithAWarning) {
    // Two of these begin with digits, so reading just a leading number is not enough: the whole
    // label has to be one.
    for (const char* shown : {"1.2K", "", "12 coins"}) {
        Build(shown);
        reward->PlayAnimation();
        Step(10);
        EXPECT_EQ(Label(), shown);
        // Exactly one warning over ten frames shows that the count-up ended and does not try again
        // each frame.
        EXPECT_EQ(log->Count(engine::LogLevel::Warning, "is not a whole number"), 1) << shown;
        log->Clear();
    }
    // A label that changes into text in the middle of the count.
    Build("100");
    reward->PlayAnimation();
    // The label stands at 120 + 3 * 20 = 180 here. The text set next is noticed because a running
    // count-up reads the label again and does not rely on a total of its own.
    Step(3);
    label->SetText("1.2K");
    Step(10);
    EXPECT_EQ(Label(), "1.2K");
    EXPECT_EQ(log->Count(engine::LogLevel::Warning, "the money label '1.2K' is not a whole number"), 1);
}

TEST_F(FinishEffectsTest, TheTutorialRunsTheRopeSequenceAndShowsTheHandUntilTheLevelIsWon) {
    Build();
    auto* tutorial = Find<TutorialHandler>("Tutorial");
    auto* rope = Find<engine::timeline::TimelinePlayer>("TutorialRope");
    ASSERT_EQ(rope->State(), engine::timeline::PlayState::Stopped);
    tutorial->Subscribe();
    ASSERT_TRUE(tutorial->tutorialHand->ActiveSelf());
    // A full second later the rope is still playing, as its player loops.
    Step(60);
    EXPECT_EQ(rope->State(), engine::timeline::PlayState::Playing);
    EXPECT_TRUE(tutorial->tutorialHand->ActiveSelf());

    tutorial->Unsubscribe();
    // Winning swaps the looping pulse for the sequence with the rope's initial colour and plays
    // that on the same player.
    EXPECT_EQ(rope->PlayableAsset(), tutorial->ropeInitialColor.Get());
    EXPECT_EQ(rope->State(), engine::timeline::PlayState::Playing);
    // 0.1 s is 6 frames, so the checks fall after 5 and after 7.
    Step(5);
    EXPECT_TRUE(tutorial->tutorialHand->ActiveSelf()) << "the hand goes 0.1 s after the win";
    Step(2);
    EXPECT_FALSE(tutorial->tutorialHand->ActiveSelf());
}

}  // namespace
}  // namespace rope_v2::testing
