// Snapping limbs onto their targets on release, the attempts reported for
// the hints, and the completion of a pose.
#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "rope_v2/Circles.h"
#include "rope_v2/ListsContainer.h"
#include "rope_v2/Point.h"
#include "rope_v2/RopeLevelScene.h"
#include "rope_v2/UVUtils.h"

namespace rope_v2::testing {
namespace {

using pose_v1::BodyPart;

class AttachmentDetectionTest : public RopeLevelSceneTest {
  protected:
    // The start-up and start steps the level controller takes, without its
    // reaction to a completed pose.
    void SetUp() override {
        LoadLevel(2, 0, "");
        FindOne<ListsContainer>()->Initialize();
        FindOne<UVUtils>()->Subscribe();
        detection->Subscribe();
        manager->Initialize();
        framework::MonoDI::Instance()->Signals().Sub<ChangeState>([this](ChangeState c) {
            if (c.ChangeableState == State::StatesChange)
                manager->ChangeCurrentSilhouette();
        });
        FindOne<Circles>()->MakeAllCirclesVisible();
        detection->StartDetection();
        Step();
        ASSERT_TRUE(detection->IsDetecting());
    }
    Point* CircleOf(BodyPart part) { return Find<Point>(pose_v1::BodyPartName(part) + "Circle"); }
};

TEST_F(AttachmentDetectionTest, NothingSnapsBeforeTheFirstGrabOfTheLevel) {
    const engine::Vec3 t = Target(BodyPart::LeftArm, 0);
    Place(BodyPart::LeftArm, {t.x, t.y, 0});
    Step(2);
    ReleasePointer();
    EXPECT_FALSE(AttachOf(BodyPart::LeftArm)->inPlace);
    EXPECT_EQ(hints, std::vector<bool>{false});
}

// Only x and y count: the limb snaps at its own depth, far from the
// target's.
TEST_F(AttachmentDetectionTest, AReleaseSnapsEachLimbInRangeAndMissesOnceWhenNothingIs) {
    Grab();
    Step(5);
    EXPECT_TRUE(hints.empty()) << "a frame without a release is no attempt";

    ReleasePointer();
    EXPECT_EQ(hints, std::vector<bool>{false});

    const engine::Vec3 arm = Target(BodyPart::LeftArm, 0);
    const engine::Vec3 foot = Target(BodyPart::RightFoot, 0);
    Place(BodyPart::LeftArm, {arm.x + 0.1f, arm.y - 0.1f, -3.f});
    Place(BodyPart::RightFoot, {foot.x, foot.y + 0.19f, 2.f});
    Place(BodyPart::RightArm, Target(BodyPart::RightArm, 0) + engine::Vec3(0.2f, 0, 0));  // just outside
    Step(2);
    hints.clear();
    ReleasePointer();
    EXPECT_EQ(hints, (std::vector<bool>{true, true}));
    EXPECT_TRUE(AttachOf(BodyPart::LeftArm)->inPlace);
    EXPECT_TRUE(AttachOf(BodyPart::RightFoot)->inPlace);
    EXPECT_FALSE(AttachOf(BodyPart::RightArm)->inPlace);
    EXPECT_TRUE(CircleOf(BodyPart::LeftArm)->placed);
    EXPECT_EQ(CircleOf(BodyPart::LeftArm)->GetAlpha(), 0);
    EXPECT_EQ(detection->PlacedCount(), 2);

    Step(40);  // the snap tween ends on the target, at the target's own depth
    EXPECT_NEAR(glm::length(AttachOf(BodyPart::LeftArm)->CurrentPosition() - arm), 0.f, 1e-3f);

    // Placed limbs are out of the snap test: a release near them alone misses.
    hints.clear();
    ReleasePointer();
    EXPECT_EQ(hints, std::vector<bool>{false});
    EXPECT_EQ(detection->PlacedCount(), 2);
}

TEST_F(AttachmentDetectionTest, TheLastSnapCompletesThePoseFreezesTheFigureAndReleasesTheLimbs) {
    Grab();
    CompletePose();
    EXPECT_EQ(hints, std::vector<bool>(4, true));
    EXPECT_EQ(states, std::vector<State>{State::StatesChange});
    EXPECT_EQ(detection->PlacedCount(), 0);
    engine::Rigidbody* torso = Find<engine::Rigidbody>("Torso");
    EXPECT_FALSE(torso->IsKinematic());

    Step(33);  // past the snap time
    EXPECT_TRUE(torso->IsKinematic());
    EXPECT_EQ(torso->Constraints(), engine::RigidbodyConstraints::FreezeAll);
    for (BodyPart part : kParts) {
        EXPECT_FALSE(AttachOf(part)->inPlace);
        EXPECT_EQ(AttachOf(part)->idealPosition, Target(part, 1)) << "the next pose's targets";
    }
    EXPECT_TRUE(detection->IsDetecting()) << "detection runs on between poses";
}

}  // namespace
}  // namespace rope_v2::testing
