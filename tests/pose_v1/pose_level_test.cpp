// The sample level played through the pointer: a drag moves the limb's
// effector after the finger and the IK limb after it; a release inside the
// target radius places the limb, one outside sends it back; placing every
// limb moves the level through its silhouettes to the finish.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "pose_v1/CollectionsHandler.h"
#include "pose_v1/Effector.h"
#include "pose_v1/EffectorSystem.h"
#include "pose_v1/InverseKinematicHandler.h"
#include "pose_v1/LevelController.h"
#include "pose_v1/MovingPoint.h"
#include "pose_v1/MovingPointsPresets.h"
#include "pose_v1/PoseLevelFixture.h"
#include "pose_v1/SavableManager.h"

namespace pose_v1 {
namespace {

using engine::Vec3;
using testing::PoseLevelTest;

constexpr BodyPart kLimbs[] = {BodyPart::LeftArm, BodyPart::RightArm, BodyPart::LeftFoot,
                               BodyPart::RightFoot};

bool Near(const Vec3& a, const Vec3& b, float tolerance) {
    return engine::math::Distance(a, b) <= tolerance;
}

TEST_F(PoseLevelTest, DraggedEffectorLagsBehindTheFingerAndTheLimbFollowsIt) {
    StartSample();
    TapToStart();
    Effector& hand = *EffectorOf(BodyPart::RightArm);
    const Vec3 start = hand.Position();
    const Vec3 goal = start + Vec3(-0.25f, 0.3f, 0.f);

    // Touch-down alone moves nothing; the first held frame covers
    // frame time x ikLerpSpeed of the way.
    Drag(BodyPart::RightArm, goal, 1, false);
    EXPECT_EQ(DragHandler().CurrentEffector(), &hand);
    EXPECT_EQ(hand.state, EffectorState::Held);
    EXPECT_TRUE(hand.touchHeld);
    const float t = engine::Time::DeltaTime() * DragHandler().ikLerpSpeed;
    EXPECT_TRUE(Near(hand.Position(), start + (goal - start) * t, 2e-3f))
        << engine::math::ToString(hand.Position());

    Step(90);
    EXPECT_TRUE(Near(hand.Position(), goal, 0.01f)) << engine::math::ToString(hand.Position());
    const Vec3 wrist = Named("Figure")
                           ->GetTransform()
                           .Find("Hips/Spine/Chest/RightUpperArm/RightLowerArm/RightHand")
                           ->Position();
    EXPECT_TRUE(Near(wrist, hand.Position(), 0.02f)) << "the IK hand at " << engine::math::ToString(wrist);

    // Let go far from the target: one attempt, and the hand slides back.
    ASSERT_GT(engine::math::Distance(goal, TargetOf(BodyPart::RightArm)), 0.3f);
    Release(ScreenPointOf(goal));
    EXPECT_EQ(DragHandler().CurrentEffector(), nullptr);
    EXPECT_EQ(hand.state, EffectorState::Free);
    EXPECT_FALSE(hand.touchHeld);
    EXPECT_EQ(Checker().Attempts(), 1);
    Step(40);
    EXPECT_TRUE(Near(hand.Position(), start, 1e-4f));

    // A touch that never moves the finger leaves the hand where it is, but
    // its release still counts as a return.
    const engine::Vec2 here = ScreenPointOf(MarkerOf(BodyPart::RightArm)->Position());
    PointerDown(here.x, here.y);
    Step(10);
    EXPECT_EQ(hand.state, EffectorState::Free);
    Release(here);
    EXPECT_TRUE(Near(hand.Position(), start, 1e-4f));
    EXPECT_EQ(Checker().Attempts(), 2);

    // A touch that hits no marker drags nothing.
    PointerDown(5, 5);
    Step();
    PointerMove(300, 300);
    Step(10);
    PointerUp(300, 300);
    Step();
    EXPECT_EQ(Checker().Attempts(), 2);
}

TEST_F(PoseLevelTest, ReleaseInsideTheRadiusPlacesTheLimbOnceTheFingerLifts) {
    StartSample();
    TapToStart();
    Effector& foot = *EffectorOf(BodyPart::LeftFoot);
    MovingPoint& marker = *MarkerOf(BodyPart::LeftFoot);
    // Only x and y of a target count: one 5 units behind the figure still
    // matches, and the limb stays at its own depth.
    for (Preset& preset : Savable().Presets()->levels[0].silhouettes[0].girlsID[0].bodyPresetParts)
        if (preset.bodyPart == BodyPart::LeftFoot)
            preset.positionPreset.z += 5.f;
    const Vec3 target = TargetOf(BodyPart::LeftFoot);
    ASSERT_GT(target.z, 4.f);
    // Stop a little off the target, well inside the radius.
    const Vec3 nearTarget{target.x + 0.06f, target.y - 0.04f, marker.Position().z};

    Drag(BodyPart::LeftFoot, nearTarget, 90, false);
    EXPECT_EQ(foot.state, EffectorState::Held);
    EXPECT_EQ(marker.circle->color, engine::Color::Green());
    EXPECT_EQ(Checker().Attempts(), 0) << "no snap while the finger is on it";
    EXPECT_EQ(Checker().PointsToPlace().size(), 4u);
    // The circle faces the camera (degrees).
    const Vec3 toCamera = engine::math::Normalized(Camera().GetTransform().Position() - marker.Position());
    EXPECT_LT(engine::math::Angle(marker.GetTransform().Forward(), toCamera), 0.5f);

    Release(ScreenPointOf(nearTarget));
    EXPECT_EQ(foot.state, EffectorState::Saved);
    EXPECT_TRUE(foot.moving);
    EXPECT_EQ(Checker().Attempts(), 1);
    EXPECT_EQ(Checker().PointsToPlace().size(), 3u);
    EXPECT_FALSE(marker.GetComponent<engine::SphereCollider>()->Enabled());
    EXPECT_EQ(marker.circle->color.a, 0.f);
    Step(40);
    // Snapped onto the target's x and y, at the marker's own depth.
    EXPECT_TRUE(Near(foot.Position(), {target.x, target.y, nearTarget.z}, 1e-4f))
        << engine::math::ToString(foot.Position());

    // A placed limb cannot be picked again.
    Drag(BodyPart::LeftFoot, target + Vec3(0.5f, 0.5f, 0.f), 20);
    EXPECT_EQ(foot.state, EffectorState::Saved);
    EXPECT_TRUE(Near(foot.Position(), {target.x, target.y, nearTarget.z}, 1e-4f));
    EXPECT_EQ(Checker().Attempts(), 1);
}

TEST_F(PoseLevelTest, EveryLimbPlacedAdvancesTheSilhouettesThenFinishesOnce) {
    StartSample();
    TapToStart();
    // Two misses first: attempts count returns as well as placements.
    Drag(BodyPart::LeftArm, MarkerOf(BodyPart::LeftArm)->Position() + Vec3(0.3f, -0.3f, 0.f), 30);
    Drag(BodyPart::LeftArm, MarkerOf(BodyPart::LeftArm)->Position() + Vec3(0.3f, -0.3f, 0.f), 30);
    Step(40);
    for (BodyPart limb : kLimbs)
        Place(limb);
    ASSERT_EQ(heard, (std::vector<std::string>{"state ChangeCurrentSilhouette"}));
    EXPECT_EQ(Checker().CurrentSilhouetteNumber(), 1);
    EXPECT_EQ(Checker().PointsToPlace().size(), 4u);
    for (BodyPart limb : kLimbs) {
        EXPECT_EQ(EffectorOf(limb)->state, EffectorState::Free);
        EXPECT_FALSE(EffectorOf(limb)->moving);
        // The next start is where the limb was left.
        EXPECT_EQ(EffectorOf(limb)->initialPosition, MarkerOf(limb)->Position());
    }

    // The next pose blends in and play resumes; the markers can be touched again.
    ASSERT_TRUE(StepUntil([&] { return heard.size() == 2; }, 400));
    EXPECT_EQ(heard.back(), "state GamePlay");
    for (BodyPart limb : kLimbs)
        EXPECT_TRUE(MarkerOf(limb)->GetComponent<engine::SphereCollider>()->Enabled());

    for (BodyPart limb : kLimbs)
        Place(limb);
    EXPECT_EQ(heard, (std::vector<std::string>{"state ChangeCurrentSilhouette", "state GamePlay",
                                               "state Finish", "score 10"}));
    Step(5);
    EXPECT_EQ(heard.size(), 4u) << "the finish is signalled once";
    // The finish signal follows 2 x delayForRotation later with the score's reward.
    ASSERT_TRUE(StepUntil([&] { return heard.size() == 5; }, 120));
    EXPECT_EQ(heard.back(), "finish win 880");
}

TEST_F(PoseLevelTest, KeyAFinishesAtOnceWithNoReward) {
    StartSample();
    Host().Input().OnKeyDown("a");
    Step();
    Host().Input().OnKeyUp("a");
    EXPECT_EQ(Flow().state, LevelState::Finish);
    EXPECT_TRUE(Checker().FinishState());
    ASSERT_TRUE(StepUntil([&] { return heard.size() == 2; }, 120));
    EXPECT_EQ(heard, (std::vector<std::string>{"state Finish", "finish win 0"}));
}

TEST_F(PoseLevelTest, AFinishWithoutParticlesSaysSo) {
    StartSample([](nlohmann::json& scene) {
        for (nlohmann::json& entity : scene["entities"])
            if (entity.value("id", "") == "finishParticles")
                entity.erase("children");
    });
    Host().Input().OnKeyDown("a");
    Step();
    EXPECT_EQ(Log().Count(engine::LogLevel::Error, "There is no particles for level finish"), 1);
}

TEST_F(PoseLevelTest, MarkersWithoutPresetsAreSkippedAndReportedOnce) {
    StartSample([](nlohmann::json& scene) { OverrideSystem(scene, "SavableManager", {{"levelIndex", 9}}); });
    TapToStart();
    Drag(BodyPart::LeftArm, MarkerOf(BodyPart::LeftArm)->Position() + Vec3(0.2f, 0.2f, 0.f), 30);
    Step(30);
    EXPECT_EQ(Log().Count(engine::LogLevel::Error, "no presets for level 8"), 4) << "one line per marker";
    EXPECT_EQ(EffectorOf(BodyPart::LeftArm)->state, EffectorState::Lost) << "neither placed nor returned";
    EXPECT_EQ(Checker().Attempts(), 0);
}

TEST_F(PoseLevelTest, EditModeNeitherSnapsNorReturnsNorCounts) {
    StartSample([](nlohmann::json& scene) { OverrideSystem(scene, "EffectorSystem", {{"editMode", true}}); });
    TapToStart();
    Drag(BodyPart::RightArm, TargetOf(BodyPart::RightArm), 90);
    const Vec3 left = EffectorOf(BodyPart::LeftArm)->Position() + Vec3(0.2f, 0.2f, 0.f);
    Drag(BodyPart::LeftArm, left, 90);
    Step(40);
    EXPECT_EQ(MarkerOf(BodyPart::RightArm)->circle->color, engine::Color::Green());
    EXPECT_EQ(MarkerOf(BodyPart::LeftArm)->circle->color, engine::Color::White());
    EXPECT_TRUE(Near(EffectorOf(BodyPart::LeftArm)->Position(), left, 0.01f));
    EXPECT_NE(EffectorOf(BodyPart::RightArm)->state, EffectorState::Saved);
    EXPECT_EQ(Checker().Attempts(), 0);
    EXPECT_EQ(Checker().PointsToPlace().size(), 4u);
}

TEST_F(PoseLevelTest, CollectingTwiceListsEverythingTwice) {
    StartSample();
    ListsAndArrays& lists = Collections().listsAndArrays;
    EXPECT_EQ(lists.allEffectors.size(), 4u);
    EXPECT_EQ(lists.allMovingPoints.size(), 4u);
    TapToStart();  // the markers are shown, so a second search finds them
    Collections().Initialize();
    EXPECT_EQ(lists.allEffectors.size(), 8u);
    EXPECT_EQ(lists.allMovingPoints.size(), 8u);
    EXPECT_EQ(lists.allMovingPoints[0].Get(), lists.allMovingPoints[4].Get());
}

}  // namespace
}  // namespace pose_v1
