/*
 * Runs the silhouette handler on a figure template and checks its pose change, its opacity pulse
 * and its behaviour with an empty list. Build loads the scene and then records each ChangeState
 * signal in a list, which shows when play resumes and how often. The timed checks count frames
 * from the call that starts an effect, so an added or removed frame shifts what they measure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Entity.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "pose_v1/LevelState.h"
#include "pose_v1/PoseContentTest.h"
#include "pose_v1/SilhouettesHandler.h"

namespace pose_v1::testing {
namespace {

// Tests call Build first: until then the handler is null and the helpers have nothing to read.
class SilhouettesTest : public PoseContentTest {
  protected:
    // The second argument is pasted straight after the silhouette list inside the fields object,
    // so a non-empty one has to begin with a comma.
    void Build(const std::string& silhouetteList = R"([{"ref": "silhouette"}])",
               const std::string& more = "") {
        Load(R"([{"template": "templates/figure_silhouette.json", "id": "silhouette", "name": "Silhouette"},
                 {"name": "Silhouettes", "components": [
                   {"type": "SilhouettesHandler", "fields": {"silhouettes": )" +
             silhouetteList + more + R"(}}]}])");
        handler = First<SilhouettesHandler>();
        ASSERT_NE(handler, nullptr);
        // Subscribed after Load, so the list holds only states fired from here on.
        Bus().Sub<ChangeState>(nullptr, [this](ChangeState s) { states.push_back(s.State); });
    }
    engine::Entity* Silhouette() { return handler->CurrentSilhouette(); }
    engine::anim::Animator* Animator() { return Silhouette()->GetComponent<engine::anim::Animator>(); }
    // Also read after UnSubscribe has deactivated the silhouette, so the renderer lookup must work
    // on an inactive entity.
    float Alpha() {
        return Silhouette()->GetComponentInChildren<engine::MeshRenderer>(true)->GetMaterial()->GetColor().a;
    }

    SilhouettesHandler* handler = nullptr;
    std::vector<LevelState> states;
};

TEST_F(SilhouettesTest, APoseChangeTurnsAndBlendsThenResumesPlayOnce) {
    Build();
    ASSERT_NE(Silhouette(), nullptr);
    EXPECT_FALSE(Animator()->Enabled()) << "frozen in the first pose from start-up";
    engine::Transform* arm = Silhouette()->GetTransform().Find("Hips/Spine/Chest/LeftUpperArm");
    ASSERT_NE(arm, nullptr);
    // Kept as values before the change starts, to compare with the pose and place at its end.
    const engine::Quat firstPose = arm->LocalRotation();
    const engine::Vec3 position = Silhouette()->GetTransform().Position();

    handler->RotateAndChangeSilhouetteAnimation();
    EXPECT_TRUE(Animator()->Enabled());
    // After 45 frames the blend is only at about 0.42 while the turn is half done, so the two
    // advance at their own rates.
    Frames(45);
    EXPECT_NEAR(Silhouette()->GetTransform().EulerAngles().y, 179.5f, 1.f)
        << "half of 359 degrees, turned through the angle";
    // At 60 frames a second and 0.55 a second, the blend first reaches 1
    // after 110 increments: the 111th step, which is frame 110 after the
    // call (the first step runs at once).
    Frames(109 - 45);
    EXPECT_TRUE(states.empty());
    EXPECT_LT(Animator()->GetFloat(SilhouettesHandler::Blend), 1.f);
    Frames(1);
    ASSERT_EQ(states, std::vector<LevelState>{LevelState::GamePlay});
    // 109 increments of 0.55 / 60 give about 0.999 and 110 give about 1.008, so an exact 1 shows
    // the value is capped and not left at the overshoot.
    EXPECT_EQ(Animator()->GetFloat(SilhouettesHandler::Blend), 1.f);
    EXPECT_FALSE(Animator()->Enabled()) << "frozen again, holding the second pose";
    EXPECT_GT(engine::math::Angle(firstPose, arm->LocalRotation()), 10.f) << "the arm took the second pose";
    EXPECT_NEAR(Silhouette()->GetTransform().EulerAngles().y, 359.f, 0.01f);
    EXPECT_TRUE(engine::math::Approximately(Silhouette()->GetTransform().Position(), position))
        << "no second-pose placement: no slide";

    // Another second of frames shows that the finished change does not fire GamePlay again.
    Frames(60);
    EXPECT_EQ(states.size(), 1u);
}

TEST_F(SilhouettesTest, WithASecondPosePlacementTheSilhouetteEasesTowardsIt) {
    Build(R"([{"ref": "silhouette"}])",
          R"(, "idealPositionForSecondPose": [1, 0, 0], "idealRotationForSecondPose": [0, 90, 0])");
    const engine::Vec3 start = Silhouette()->GetTransform().LocalPosition();
    handler->RotateAndChangeSilhouetteAnimation();
    Frames(20);
    const float early = Silhouette()->GetTransform().LocalPosition().x - start.x;
    // 20 + 90 makes the 110 frames at which the blend completes, so the end position is read just
    // as play resumes.
    Frames(90);
    ASSERT_EQ(states.size(), 1u);
    const engine::Vec3 end = Silhouette()->GetTransform().LocalPosition();
    // The factor grows with the blend: little at first, most of the way by
    // the end (the sum of blend x frame time x 1.5 over the change is about
    // 1.4, so about three quarters of the gap is closed).
    EXPECT_LT(early, 0.1f) << "a constant factor would have gone eight times as far";
    // The start is 1 - x away from its target; about three quarters of that is expected, and 0.6
    // leaves room for the frame-wise sum.
    EXPECT_GT(end.x, start.x + 0.6f * (1.f - start.x));
    EXPECT_LT(end.x, 1.f);
    // The target y is 0, so about a quarter of the starting height remains. The tolerance scales
    // with that height, and the small constant keeps it above zero when the start is at 0.
    EXPECT_NEAR(end.y, start.y + 0.25f * (0.f - start.y), std::abs(start.y) * 0.2f + 1e-3f)
        << "every axis eases towards its target";
}

TEST_F(SilhouettesTest, TheOpacityPulsesUntilUnSubscribeHidesTheSilhouettes) {
    Build();
    handler->Subscribe();
    EXPECT_TRUE(Silhouette()->ActiveSelf());
    // The samples at frames 57 and 117 fall shortly before the half-pulses end, near the low of
    // 0.2 and the high of 0.5.
    Frames(57);
    EXPECT_NEAR(Alpha(), 0.2f, 0.01f);
    Frames(60);
    EXPECT_NEAR(Alpha(), 0.5f, 0.01f);

    handler->UnSubscribe();
    EXPECT_FALSE(Silhouette()->ActiveSelf());
    Frames(5);  // the running half-pulse ends at 0.5
    const float settled = Alpha();
    Frames(120);
    EXPECT_NEAR(Alpha(), settled, 1e-6f) << "the latest pulse is stopped";
    EXPECT_NEAR(settled, 0.5f, 1e-3f);
}

TEST_F(SilhouettesTest, WithoutSilhouettesEachOperationSaysSoAndThePoseChangeStillResumes) {
    Build("[]");
    handler->Subscribe();
    handler->UnSubscribe();
    // The error count adds up over the test: one from each of the two calls so far, then a third
    // from the pose change.
    EXPECT_EQ(Errors("There is no silhouette in scene."), 2);
    handler->RotateAndChangeSilhouetteAnimation();
    EXPECT_EQ(Errors("There is no silhouette in scene."), 3);
    // No frame has run since the call: with nothing to animate, GamePlay is fired at once, so a
    // level does not stay stuck waiting for a blend.
    EXPECT_EQ(states, std::vector<LevelState>{LevelState::GamePlay});
}

}  // namespace
}  // namespace pose_v1::testing
