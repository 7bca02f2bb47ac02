// Grabbing and pulling a rope with the pointer, and the limb ends the ropes
// hold: snapping onto a target, freezing and releasing the figure.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rope/Rope.h"
#include "rope_v2/CharacterRigidBodyComponent.h"
#include "rope_v2/ListsContainer.h"
#include "rope_v2/RigidBodiesUtils.h"
#include "rope_v2/RopeAttach.h"
#include "rope_v2/RopeLevelTest.h"
#include "rope_v2/RopeMover.h"

namespace rope_v2::testing {
namespace {

using engine::Vec3;

// A limb end hanging 2 m below a fixed point on one rope, 10 m in front of
// the camera, and a second body of the figure that is not an attach.
Json OneRopeScene(float radius) {
    return Json::array({
        SystemEntity(),
        CameraEntity(),
        {{"id", "lists"},
         {"name", "Lists"},
         {"components", Json::array({{{"type", "ListsContainer"}},
                                     {{"type", "RigidBodiesUtils"}},
                                     {{"type", "CharacterRigidBodyComponent"}}})}},
        {{"id", "anchor"}, {"name", "Anchor"}, {"transform", {{"position", {0, 3, 0}}}}},
        {{"id", "attach"},
         {"name", "LeftHandAttach"},
         {"tag", "Attach"},
         {"transform", {{"position", {0, 1, 0}}}},
         {"components",
          Json::array({{{"type", "Rigidbody"}, {"fields", {{"mass", 1}}}},
                       {{"type", "SphereCollider"}, {"fields", {{"radius", 0.1}}}},
                       {{"type", "RopeAttach"}, {"fields", {{"currentBodyPart", "LeftArm"}}}}})}},
        {{"id", "torso"},
         {"name", "Torso"},
         {"transform", {{"position", {3, 0, 0}}}},
         {"components",
          Json::array({{{"type", "Rigidbody"}, {"fields", {{"mass", 1}, {"useGravity", false}}}},
                       {{"type", "SphereCollider"}, {"fields", {{"radius", 0.1}}}}})}},
        {{"id", "rope"},
         {"name", "Rope"},
         {"components", Json::array({{{"type", "Rope"},
                                      {"fields",
                                       {{"particleCount", 20},
                                        {"startAttachment", {{"ref", "anchor"}}},
                                        {"endAttachment", {{"ref", "attach"}}}}}},
                                     {{"type", "RopeMover"},
                                      {"fields",
                                       {{"ropeActor", {{"ref", "rope"}, {"component", "Rope"}}},
                                        {"radius", radius},
                                        {"movingSpeed", 10}}}}})}},
    });
}

class RopeMoverTest : public RopeLevelTest {
  protected:
    void SetUpScene(float radius = 10.5f) {
        Load(OneRopeScene(radius));
        rope = Find<engine::Rope>("Rope");
        mover = Find<RopeMover>("Rope");
        attach = Find<RopeAttach>("LeftHandAttach");
        ASSERT_TRUE(rope && mover && attach);
        Step(30);  // the rope settles
        mover->Initialize();
        mover->OnStartMovingRopes();
    }
    Vec3 Particle(int i) const { return rope->ToWorld(Vec3(rope->Positions()[static_cast<size_t>(i)])); }

    engine::Rope* rope = nullptr;
    RopeMover* mover = nullptr;
    RopeAttach* attach = nullptr;
};

// The camera is 10 m away, so with a radius of 10.5 only a press within a
// few pixels of a particle reaches it; the depth counts in the distance.
TEST_F(RopeMoverTest, APressGrabsTheNearestParticleWithinTheRadiusAndNothingFarther) {
    SetUpScene();
    Press(ScreenOf(Particle(7)));
    Step();
    EXPECT_EQ(mover->ParticleIndex(), 7);
    EXPECT_EQ(touched, 1);
    Release();
    Step(3);

    Press(ScreenOf(Particle(7)) + engine::Vec2(40, 0));
    Step();
    EXPECT_EQ(mover->ParticleIndex(), -1);
    EXPECT_EQ(touched, 1);
    Release();
    Step();
}

TEST_F(RopeMoverTest, AFlatPixelRadiusBelowTheCameraDistanceNeverGrabs) {
    SetUpScene(9.5f);
    Press(ScreenOf(Particle(7)));
    Step();
    EXPECT_EQ(mover->ParticleIndex(), -1);
    EXPECT_EQ(touched, 0);
}

// Shortened, the rope keeps inactive particles behind its active ones; the
// grab names the touched particle by its solver index, the index the pull
// writes, and never an inactive one.
TEST_F(RopeMoverTest, OnAShortenedRopeThePressedParticleIsTheOneGrabbed) {
    SetUpScene();
    rope->ChangeLength(rope->RestLength() * 0.6f, 0.5f);
    Step(30);
    const int active = rope->ActiveParticleCount();
    ASSERT_LT(active, static_cast<int>(rope->Positions().size()));
    const int target = active - 3;
    Press(ScreenOf(Particle(target)));
    Step();
    EXPECT_EQ(mover->ParticleIndex(), target);
    EXPECT_TRUE(rope->IsParticleActive(mover->ParticleIndex()));
    EXPECT_EQ(touched, 1);
}

TEST_F(RopeMoverTest, HoldingAndMovingThePointerPullsTheLimbAlong) {
    SetUpScene();
    const Vec3 before = attach->GetTransform().Position();
    const engine::Vec2 grab = ScreenOf(Particle(15));
    Press(grab);
    Step();
    ASSERT_EQ(mover->ParticleIndex(), 15);
    // One metre to the left on screen is about 62 pixels at 10 m.
    for (int i = 1; i <= 30; ++i) {
        MoveTo(grab + engine::Vec2(-2.f * static_cast<float>(i), 0));
        Step();
    }
    Step(60);
    const Vec3 pulled = attach->GetTransform().Position();
    EXPECT_LT(pulled.x, before.x - 0.3f) << "the limb follows the rope towards the pointer";
    EXPECT_LT(Particle(15).x, before.x - 0.6f) << "the grabbed particle follows the pointer";

    // Released, the rope hangs back by itself; a stopped mover never pulls.
    Release();
    Step();
    mover->OnEndMovingRopes();
    Press(ScreenOf(Particle(15)));
    Step(60);
    EXPECT_EQ(touched, 1);
    EXPECT_GT(attach->GetTransform().Position().x, pulled.x + 0.1f);
}

TEST_F(RopeMoverTest, AMoveToTweensTheLimbOntoItsTargetFrozenUntilReleased) {
    SetUpScene();
    const Vec3 target{0.5f, 1.2f, 0.f};
    attach->MoveTo(target, 0.5f);
    EXPECT_TRUE(attach->inPlace);
    EXPECT_EQ(attach->Body()->Constraints(), engine::RigidbodyConstraints::FreezeAll);
    Step(45);
    EXPECT_NEAR(glm::length(attach->CurrentPosition() - target), 0.f, 1e-3f);
    Step(60);
    EXPECT_NEAR(glm::length(attach->CurrentPosition() - target), 0.f, 1e-3f) << "a placed limb stays put";
    const Position record = attach->CreateIdealPosition();
    EXPECT_EQ(record.bodyPart, pose_v1::BodyPart::LeftArm);
    EXPECT_NEAR(glm::length(record.pointPosition - target), 0.f, 1e-3f);

    FindOne<ListsContainer>()->Initialize();
    FindOne<RigidBodiesUtils>()->UnFreezeRopeAttaches();
    EXPECT_FALSE(attach->inPlace);
    EXPECT_EQ(attach->Body()->Constraints(), engine::RigidbodyConstraints::None);
    Step(30);
    EXPECT_GT(glm::length(attach->CurrentPosition() - target), 0.05f) << "released, the limb swings back";
}

TEST_F(RopeMoverTest, TheFigureFreezesAndThawsAsAGroupWithoutTheAttaches) {
    SetUpScene();
    ListsContainer* lists = FindOne<ListsContainer>();
    lists->Initialize();
    ASSERT_EQ(lists->AttachesCount(), 1);
    ASSERT_EQ(lists->AllRigidbodies.size(), 1u);
    engine::Rigidbody* torso = Find<engine::Rigidbody>("Torso");
    EXPECT_EQ(lists->AllRigidbodies[0].Get(), torso);

    RigidBodiesUtils* utils = FindOne<RigidBodiesUtils>();
    utils->ChangeDepenetrationVelocity(CharacterRigidBodyComponent::DepenetrationVelocity);
    EXPECT_EQ(torso->MaxDepenetrationVelocity(), 80.f);
    utils->FreezeAllRigidBodies();
    EXPECT_TRUE(torso->IsKinematic());
    EXPECT_EQ(torso->Constraints(), engine::RigidbodyConstraints::FreezeAll);
    EXPECT_FALSE(attach->Body()->IsKinematic());
    utils->UnFreezeAllRigidBodies();
    EXPECT_FALSE(torso->IsKinematic());
    EXPECT_EQ(torso->Constraints(), engine::RigidbodyConstraints::None);
}

}  // namespace
}  // namespace rope_v2::testing
