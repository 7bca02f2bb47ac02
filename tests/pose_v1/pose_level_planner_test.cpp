// The autoplay's planner on the sample level, fed frame by frame as the
// autoplay session feeds it: it plays the level to the finish only through
// the pointer, every attempt it costs is a placement or a miss it meant,
// the seed decides the misses, and in a tutorial level the right foot goes
// first.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "autoplay/Gestures.h"
#include "engine/core/Random.h"
#include "pose_v1/Effector.h"
#include "pose_v1/EffectorSystem.h"
#include "pose_v1/LevelController.h"
#include "pose_v1/PoseLevelFixture.h"
#include "pose_v1/PoseLevelPlanner.h"
#include "pose_v1/SavableManager.h"

namespace pose_v1 {
namespace {

using testing::PoseLevelTest;

constexpr BodyPart kLimbs[] = {BodyPart::LeftArm, BodyPart::RightArm, BodyPart::LeftFoot,
                               BodyPart::RightFoot};

class PoseLevelPlannerTest : public PoseLevelTest {
  protected:
    // Plays from the first tap until the level enters Finish (or the
    // frames run out); records the order in which limbs were first placed
    // by a drag.
    void Play(uint64_t seed, int maxFrames = 60 * 120) {
        engine::Random random(seed);
        autoplay::Gestures gestures;
        TapToStart();
        ASSERT_TRUE(planner.CanPlay(*ActiveScene()));
        std::set<BodyPart> saved;
        for (BodyPart part : kLimbs)
            if (EffectorOf(part)->state == EffectorState::Saved)
                saved.insert(part);  // placed before any drag (the tutorial's hold)
        for (int frame = 1; frame <= maxFrames && Flow().state != LevelState::Finish; ++frame) {
            autoplay::PlanFrame plan{*ActiveScene(), gestures, random, frame, frame / 60.0};
            planner.OnFrame(plan);
            gestures.EmitFrame(Host().Input());
            Step();
            for (BodyPart part : kLimbs)
                if (EffectorOf(part)->state == EffectorState::Saved && saved.insert(part).second)
                    placedByDrag.push_back(part);
        }
        gestures.Cancel();
    }

    PoseLevelPlanner planner;
    std::vector<BodyPart> placedByDrag;
};

TEST_F(PoseLevelPlannerTest, PlaysToTheFinishAndEveryAttemptIsAPlacementOrAMeantMiss) {
    std::set<int> attempts;
    for (uint64_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        StartSample();
        planner = PoseLevelPlanner();
        Play(seed);
        ASSERT_EQ(Flow().state, LevelState::Finish);
        const int placements = 4 * Savable().totalSilhouettesCount;
        EXPECT_EQ(planner.Attempts(), Checker().Attempts());
        EXPECT_EQ(Checker().Attempts(), placements + planner.Misses())
            << planner.Drags() << " drags, " << planner.Misses() << " misses";
        attempts.insert(Checker().Attempts());
        TearDown();
        SetUp();
    }
    EXPECT_GE(attempts.size(), 2u) << "the seed decides how often a drag misses";
}

TEST_F(PoseLevelPlannerTest, InATutorialLevelTheRightFootIsDraggedFirst) {
    StartSample([](nlohmann::json& scene) { OverrideSystem(scene, "EffectorSystem", {{"tutorial", true}}); });
    Play(5);
    ASSERT_EQ(Flow().state, LevelState::Finish);
    ASSERT_FALSE(placedByDrag.empty());
    EXPECT_EQ(placedByDrag.front(), BodyPart::RightFoot);
    EXPECT_EQ(Checker().Attempts(), 4 * Savable().totalSilhouettesCount + planner.Misses());
}

}  // namespace
}  // namespace pose_v1
