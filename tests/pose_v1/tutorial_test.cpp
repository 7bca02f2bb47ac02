// A tutorial level: only the right foot can be dragged until it is placed;
// the tutorial hand shows from the first tap and goes when the foot is in.
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/timeline/TimelinePlayer.h"
#include "pose_v1/Effector.h"
#include "pose_v1/EffectorSystem.h"
#include "pose_v1/InverseKinematicHandler.h"
#include "pose_v1/MovingPoint.h"
#include "pose_v1/PoseLevelFixture.h"

namespace pose_v1 {
namespace {

using engine::Vec3;
using testing::PoseLevelTest;

void AddTutorial(nlohmann::json& scene) {
    scene["entities"].push_back(nlohmann::json::parse(R"({
      "name": "Tutorial",
      "components": [{"type": "TutorialHandling", "fields": {"tutorialHand": {"ref": "tutorialHand"}}}],
      "children": [{
        "id": "tutorialHand", "name": "TutorialHand", "transform": {"position": [-0.4, 0.3, -0.3]},
        "components": [{"type": "TimelinePlayer", "fields": {
          "playableAsset": {"asset": "sequences/tutorial_hand.json"}, "wrapMode": "Loop", "playOnAwake": false,
          "bindings": [{"track": "handLook", "target": {"ref": "pointer"}},
                       {"track": "handPath", "target": {"ref": "pointer"}}]}}],
        "children": [{"id": "pointer", "name": "Pointer", "components": [{"type": "MeshRenderer",
          "fields": {"mesh": "Capsule", "radius": 0.03, "height": 0.17,
                     "material": {"asset": "assets/motion_demo/tutorial_hand.json"}}}]}]
      }]
    })"));
}

TEST_F(PoseLevelTest, OnlyTheRightFootMovesUntilItIsPlaced) {
    StartSample([](nlohmann::json& scene) {
        OverrideSystem(scene, "EffectorSystem", {{"tutorial", true}});
        AddTutorial(scene);
    });
    engine::Entity* hand = Named("TutorialHand");
    EXPECT_FALSE(hand->ActiveSelf());
    // In the first pose the feet stand on their targets already. The left
    // foot, held Saved by the tutorial, counts as not Free and is placed on
    // the first pass; the right foot, Free, waits for the player.
    EXPECT_EQ(EffectorOf(BodyPart::LeftFoot)->state, EffectorState::Saved);
    EXPECT_EQ(Checker().PointsToPlace().size(), 3u);
    EXPECT_EQ(Checker().Attempts(), 1);

    TapToStart();
    EXPECT_TRUE(hand->ActiveSelf());
    EXPECT_EQ(hand->GetComponent<engine::timeline::TimelinePlayer>()->State(),
              engine::timeline::PlayState::Playing);

    // A hand cannot be picked while the tutorial holds it.
    Effector& left = *EffectorOf(BodyPart::LeftArm);
    const Vec3 leftStart = left.Position();
    Drag(BodyPart::LeftArm, leftStart + Vec3(0.2f, 0.3f, 0.f), 30);
    EXPECT_EQ(left.state, EffectorState::Saved);
    EXPECT_EQ(left.Position(), leftStart);

    Place(BodyPart::RightFoot);
    // The tutorial pass sees the foot placed on the next frame; a hand listed
    // before the foot's check in that pass is freed on the one after.
    Step(2);
    EXPECT_FALSE(hand->ActiveSelf()) << "the hand goes with the foot in place";
    EXPECT_EQ(left.state, EffectorState::Free);
    EXPECT_TRUE(Checker().tutorial) << "tutorial mode ends half a second later";
    Step(40);
    EXPECT_FALSE(Checker().tutorial);

    Place(BodyPart::LeftArm);
}

}  // namespace
}  // namespace pose_v1
