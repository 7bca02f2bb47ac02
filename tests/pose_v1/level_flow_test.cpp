// The level flow's entry steps, state by state, on the sample level: each
// ChangeState is fired on the bus as the pose checker, the silhouettes or
// the keyboard would, and what the other parts of the level show is read
// at entry and after the delays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/ParticleSystem.h"
#include "framework/signals/SignalBus.h"
#include "pose_v1/CollectionsHandler.h"
#include "pose_v1/EffectorSystem.h"
#include "pose_v1/LevelController.h"
#include "pose_v1/MovingPoint.h"
#include "pose_v1/PoseLevelFixture.h"
#include "pose_v1/SilhouettesHandler.h"

namespace pose_v1 {
namespace {

using testing::PoseLevelTest;

class LevelFlowTest : public PoseLevelTest {
  protected:
    void Enter(LevelState state) {
        ChangeState change;
        change.State = state;
        Bus().Fire(change);
    }
    // Frames of `seconds` at the headless 60 per second.
    void Wait(float seconds) { Step(static_cast<int>(seconds * 60.f + 0.5f)); }

    bool CirclesShown() {
        for (BodyPart limb : {BodyPart::LeftArm, BodyPart::RightArm, BodyPart::LeftFoot, BodyPart::RightFoot})
            if (!MarkerOf(limb)->GetEntity()->ActiveSelf())
                return false;
        return true;
    }
    bool SilhouetteShown() { return Named("Silhouette")->ActiveSelf(); }
};

TEST_F(LevelFlowTest, EachStateRunsItsEntryStepsInOrderAndAfterItsDelays) {
    StartSample();
    const float d = Flow().delayForRotation;
    EXPECT_FALSE(CirclesShown()) << "Start hides the circles";

    Enter(LevelState::GamePlay);
    EXPECT_TRUE(CirclesShown());
    EXPECT_TRUE(SilhouetteShown());

    // A silhouette change: the silhouettes go at once and come back after d,
    // together with the pose change and touchable markers; the circles stay.
    MarkerOf(BodyPart::LeftArm)->DisableCollider();
    Enter(LevelState::ChangeCurrentSilhouette);
    EXPECT_FALSE(SilhouetteShown());
    EXPECT_TRUE(CirclesShown());
    Wait(d - 0.1f);
    EXPECT_FALSE(SilhouetteShown());
    EXPECT_FALSE(MarkerOf(BodyPart::LeftArm)->GetComponent<engine::SphereCollider>()->Enabled());
    Wait(0.1f);
    EXPECT_TRUE(SilhouetteShown());
    EXPECT_TRUE(Named("Silhouettes")->GetComponent<SilhouettesHandler>()->IsChangingPose());
    EXPECT_TRUE(MarkerOf(BodyPart::LeftArm)->GetComponent<engine::SphereCollider>()->Enabled());
    ASSERT_TRUE(StepUntil([&] { return !heard.empty() && heard.back() == "state GamePlay"; }, 300));
    EXPECT_EQ(Flow().state, LevelState::GamePlay);

    // Start again gathers again (appending) and hides the circles.
    Enter(LevelState::Start);
    EXPECT_FALSE(CirclesShown());
    EXPECT_EQ(Collections().listsAndArrays.allMovingPoints.size(), 8u);

    // Finish: checking ends, silhouettes hidden, particles at once; the spin
    // after d; the finish signal after 2d; the rewards step 2 s after that.
    heard.clear();
    engine::Transform& stage = Named("Stage")->GetTransform();
    Enter(LevelState::Finish);
    EXPECT_TRUE(Checker().FinishState());
    EXPECT_FALSE(CirclesShown());
    EXPECT_FALSE(SilhouetteShown());
    EXPECT_TRUE(Named("Confetti")->GetComponent<engine::ParticleSystem>()->IsPlaying());
    Wait(d - 0.05f);
    EXPECT_EQ(stage.Rotation(), engine::math::Identity) << "the spin starts after d";
    Wait(0.1f);
    EXPECT_NE(stage.Rotation(), engine::math::Identity);
    Wait(d - 0.1f);
    EXPECT_EQ(heard, (std::vector<std::string>{"state Finish"}));
    Wait(0.1f);
    EXPECT_EQ(heard, (std::vector<std::string>{"state Finish", "finish win 0"}));
    Wait(1.9f);
    EXPECT_FALSE(Named("KeysStep")->ActiveSelf());
    Wait(0.15f);
    EXPECT_TRUE(Named("KeysStep")->ActiveSelf());

    // Entering Finish again runs every step again: a second signal goes out.
    Enter(LevelState::Finish);
    Wait(2 * d + 0.1f);
    EXPECT_EQ(heard.back(), "finish win 0");
    EXPECT_EQ(heard.size(), 4u);
}

}  // namespace
}  // namespace pose_v1
