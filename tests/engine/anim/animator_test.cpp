/*
 * Tests how an Animator turns a controller's states and parameters into bone poses. The fixture
 * puts an animator on the rig with a two-pose blend controller; a test sets the blend parameter,
 * steps the runtime and reads the bones back. Other tests swap controllers, clips or bones during
 * play, switch animators off, or call Evaluate directly to control the exact time.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "anim_fixture.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorOverrideController.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"

using namespace engine;
using namespace engine::anim;
using anim_test::PoseClip;
using anim_test::SameRotation;

namespace {

constexpr float kFrame = 1.f / 60.f;
// Usable before main, as a static member of game code would be.
constexpr int kBlend = Animator::StringToHash("Blend");
static_assert(kBlend == Animator::StringToHash("Blend") && kBlend != Animator::StringToHash("blend"));

// Builds a state that blends by the parameter "Blend", so the controller it is added to must have
// a parameter of that name. Callers list the thresholds in ascending order.
AnimatorState BlendState(std::vector<std::pair<AnimationClip*, float>> motions) {
    AnimatorState state;
    state.name = "Poses";
    state.blendParameter = "Blend";
    for (auto [clip, threshold] : motions)
        state.motions.push_back(BlendMotion{clip, threshold});
    return state;
}

// Three poses of the spine (z 20, 80, 140 degrees); the first two also move
// the hips and bend the leg, the third has no leg curve at all.
struct AnimatorTest : anim_test::RigTest {
    std::unique_ptr<AnimationClip> a = PoseClip("A", {{"Hips/Spine", {0, 0, 20}}, {"Hips/Leg", {30, 0, 0}}});
    std::unique_ptr<AnimationClip> b = PoseClip("B", {{"Hips/Spine", {0, 0, 80}}, {"Hips/Leg", {-30, 0, 0}}});
    std::unique_ptr<AnimationClip> c = PoseClip("C", {{"Hips/Spine", {0, 0, 140}}});
    AnimatorController twoPoses;
    Animator* animator = nullptr;

    void SetUp() override {
        RigTest::SetUp();
        a->SetCurve("Hips", CurveProperty::PositionY, AnimationCurve({{0, 0.9f}}));
        b->SetCurve("Hips", CurveProperty::PositionY, AnimationCurve({{0, 1.1f}}));
        twoPoses.AddParameter("Blend", 0.f);
        twoPoses.AddState(BlendState({{a.get(), 0.f}, {b.get(), 1.f}}));
        animator = rig->AddComponent<Animator>();
        animator->SetRuntimeController(&twoPoses);
    }
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            runtime.Step(kFrame);
    }
};

}  // namespace

TEST_F(AnimatorTest, TheBlendParameterPicksAndMixesThePoses) {
    AnimatorController threePoses;
    threePoses.AddParameter("Blend", 0.f);
    threePoses.AddState(BlendState({{a.get(), 0.f}, {b.get(), 1.f}, {c.get(), 3.f}}));
    struct Case {
        AnimatorController* controller;
        float blend, spineZ, hipsY;
    };
    // With two poses, 0.5 gives 20 + 0.5 x 60 = 50 degrees, and values outside 0 to 1 hold the
    // nearest end. With three, 2 lies halfway between the thresholds 1 and 3: 110 degrees, and a
    // height of (1.1 + 0.95) / 2 = 1.025, where 0.95 is the rest height used for C's missing
    // curve.
    const Case cases[] = {
        {&twoPoses, 0.f, 20, 0.9f},     {&twoPoses, 0.5f, 50, 1.0f}, {&twoPoses, 1.f, 80, 1.1f},
        {&twoPoses, -1.f, 20, 0.9f},    {&twoPoses, 2.f, 80, 1.1f},  {&threePoses, 2.f, 110, 1.025f},
        {&threePoses, 3.f, 140, 0.95f},
    };
    for (const Case& k : cases) {
        // The controller goes in before the value, since switching to a different one resets the
        // parameters to its defaults.
        animator->SetRuntimeController(k.controller);
        animator->SetFloat(kBlend, k.blend);
        Frames();
        EXPECT_TRUE(SameRotation(spine->LocalRotation(), math::Euler(0, 0, k.spineZ)))
            << "blend " << k.blend << " over " << k.controller->States()[0].motions.size() << " motions";
        EXPECT_NEAR(hips->LocalPosition().y, k.hipsY, 1e-5f) << "blend " << k.blend;
    }
    // C has no leg or hips curve: what it leaves alone blends towards the
    // rest pose (the hips above, at 1.025 and 0.95; the leg here).
    animator->SetFloat(kBlend, 2.f);
    // The last case left threePoses in place. At 2 the leg is half of B's -30 degrees and half
    // rest, so -15; at 3 C has all the weight and only rest remains.
    Frames();
    EXPECT_TRUE(SameRotation(leg->LocalRotation(), math::Euler(-15, 0, 0)));
    animator->SetFloat(kBlend, 3.f);
    Frames();
    EXPECT_TRUE(SameRotation(leg->LocalRotation(), Quat(1, 0, 0, 0)));
}

TEST_F(AnimatorTest, ADisabledAnimatorLeavesThePoseWhereItIs) {
    animator->SetFloat(kBlend, 1.f);
    Frames();
    ASSERT_TRUE(SameRotation(spine->LocalRotation(), math::Euler(0, 0, 80)));

    animator->SetEnabled(false);
    const Quat moved = math::Euler(0, 0, -45);
    spine->SetLocalRotation(moved);
    animator->SetFloat(kBlend, 0.f);  // taken, not applied
    Frames(3);
    EXPECT_TRUE(SameRotation(spine->LocalRotation(), moved));
    EXPECT_TRUE(SameRotation(leg->LocalRotation(), math::Euler(-30, 0, 0)));

    animator->SetEnabled(true);
    // One frame after enabling, the value set meanwhile takes effect: blend 0 shows pose A at 20
    // degrees, not the 80 from before.
    Frames();
    EXPECT_TRUE(SameRotation(spine->LocalRotation(), math::Euler(0, 0, 20)));
}

TEST_F(AnimatorTest, AnAnimatorDisabledBeforeItsFirstFrameNeverWrites) {
    auto* other = Entity::Create("Other");
    Transform* bone = &Entity::Create("Hips", &other->GetTransform())->GetTransform();
    auto* held = other->AddComponent<Animator>();
    held->SetRuntimeController(&twoPoses);
    held->SetEnabled(false);
    // Blend 0 would lift this bone to 0.9, so a position still at zero shows that nothing was
    // written, not even on the first frame.
    Frames(2);
    EXPECT_TRUE(SameRotation(bone->LocalRotation(), Quat(1, 0, 0, 0)));
    EXPECT_EQ(bone->LocalPosition(), Vec3(0.f));
}

TEST_F(AnimatorTest, AnOverrideReplacesExactlyTheNamedClip) {
    AnimatorOverrideController overrides(&twoPoses);
    animator->SetRuntimeController(&overrides);
    EXPECT_FLOAT_EQ(animator->GetFloat("Blend"), 0.f) << "the base's parameters";
    // Keyed by the base clip's name: only the motion at threshold 1 changes, from B's 80 degrees
    // to C's 140.
    overrides["B"] = c.get();
    EXPECT_EQ(static_cast<AnimationClip*>(overrides["B"]), c.get());

    animator->SetFloat(kBlend, 1.f);
    Frames();
    EXPECT_TRUE(SameRotation(spine->LocalRotation(), math::Euler(0, 0, 140)));
    animator->SetFloat(kBlend, 0.f);
    Frames();
    EXPECT_TRUE(SameRotation(spine->LocalRotation(), math::Euler(0, 0, 20))) << "A is not replaced";

    // A change while playing is picked up without a reset of the parameters.
    animator->SetFloat(kBlend, 1.f);
    // Plays the replacement for a frame first, so that clearing it changes a clip already in use.
    // A null entry means the base clip again, and Blend has to stay at 1 for B's 80 degrees to
    // appear.
    Frames();
    overrides["B"] = nullptr;
    Frames();
    EXPECT_TRUE(SameRotation(spine->LocalRotation(), math::Euler(0, 0, 80)));

    ScopedLogCapture log;
    EXPECT_FALSE(overrides.Set("Female Pose", c.get()));
    EXPECT_EQ(overrides.Get("Female Pose"), nullptr);
    EXPECT_EQ(log->Count(LogLevel::Warning, "no clip named 'Female Pose'"), 1);
}

TEST_F(AnimatorTest, AReplacementClipDestroyedWhileItStandsInPlaysTheOriginal) {
    AnimatorOverrideController overrides(&twoPoses);
    animator->SetRuntimeController(&overrides);
    auto recorded = PoseClip("recorded", {{"Hips/Spine", {0, 0, -60}}});
    overrides["B"] = recorded.get();
    animator->SetFloat(kBlend, 1.f);
    Frames();
    ASSERT_TRUE(SameRotation(spine->LocalRotation(), math::Euler(0, 0, -60)));
    // The override entry is not cleared here; destroying the clip alone must bring B back. The
    // frame before it matters, as the animator has by then used the clip that goes away.
    recorded.reset();
    Frames();
    EXPECT_TRUE(SameRotation(spine->LocalRotation(), math::Euler(0, 0, 80)));
}

TEST_F(AnimatorTest, ParametersAnswerToNameAndIdAndResetWithTheController) {
    animator->SetFloat(kBlend, 0.3f);
    EXPECT_FLOAT_EQ(animator->GetFloat("Blend"), 0.3f);
    animator->SetFloat("Blend", 0.7f);
    EXPECT_FLOAT_EQ(animator->GetFloat(kBlend), 0.7f);

    ScopedLogCapture log;
    for (int i = 0; i < 5; ++i)
        animator->SetFloat("Speed", 1.f);
    EXPECT_FALSE(animator->HasParameter(Animator::StringToHash("Speed")));
    EXPECT_EQ(log->Count(LogLevel::Warning, "no parameter"), 1) << "warned once, not every frame";

    AnimatorController other;
    other.AddParameter("Blend", 0.25f);
    other.AddState(BlendState({{a.get(), 0.f}, {b.get(), 1.f}}));
    animator->SetRuntimeController(&other);
    EXPECT_FLOAT_EQ(animator->GetFloat(kBlend), 0.25f);
    // The controller is already in place, so neither this call nor the one after SetFloat may
    // bring back the default 0.25.
    animator->SetRuntimeController(&other);
    animator->SetFloat(kBlend, 0.5f);
    animator->SetRuntimeController(&other);
    EXPECT_FLOAT_EQ(animator->GetFloat(kBlend), 0.5f) << "the same controller again keeps the values";
}

TEST_F(AnimatorTest, BindingsAreMadeOnceAndFollowChangesOfClipsAndBones) {
    // The capture starts before the first frame because that is when the bones are looked up; the
    // rig has no Tail, so that lookup must warn.
    ScopedLogCapture log;
    a->SetCurve("Hips/Tail", CurveProperty::RotationZ, AnimationCurve({{0, 1}}));
    Frames(10);
    EXPECT_EQ(log->Count(LogLevel::Warning, "Hips/Tail"), 1) << "bones are looked up once, not per frame";

    // Curves added to a bound clip move its storage; the animator must not
    // read the old one.
    for (int i = 0; i < 40; ++i)
        a->SetCurve("Hips/Extra" + std::to_string(i), CurveProperty::PositionX, AnimationCurve({{0, 1}}));
    // An empty curve removes the channel. With all four gone from A and Blend still 0, the spine
    // has no curve with any weight and returns to the rest rotation.
    a->SetCurve("Hips/Spine", CurveProperty::RotationZ, AnimationCurve());
    a->SetCurve("Hips/Spine", CurveProperty::RotationW, AnimationCurve());
    a->SetCurve("Hips/Spine", CurveProperty::RotationX, AnimationCurve());
    a->SetCurve("Hips/Spine", CurveProperty::RotationY, AnimationCurve());
    Frames();
    EXPECT_TRUE(SameRotation(spine->LocalRotation(), Quat(1, 0, 0, 0)));

    Object::Destroy(leg->GetEntity());
    Frames(2);  // destroyed at the end of the first; skipped from then on
    EXPECT_TRUE(SameRotation(spine->LocalRotation(), Quat(1, 0, 0, 0)));
}

namespace anim_test {

class BlendDriver : public Behaviour {
  public:
    Animator* animator = nullptr;
    Transform* watched = nullptr;
    float blend = 0.f;
    // Starts as no rotation, so a LateUpdate that does not run cannot pass for pose B.
    Quat seenInLateUpdate{1, 0, 0, 0};
    void Update() override { animator->SetFloat(kBlend, blend); }
    void LateUpdate() override { seenInLateUpdate = watched->LocalRotation(); }
};

}  // namespace anim_test

// One frame is enough to tell: the driver sets the parameter in Update, and the same frame's
// LateUpdate must already see 80 degrees. Animating before Update would give pose A's 20, and
// animating after LateUpdate would leave the rest rotation.
TEST_F(AnimatorTest, TheFrameAnimatesAfterUpdateAndBeforeLateUpdate) {
    auto* driver = rig->AddComponent<anim_test::BlendDriver>();
    driver->animator = animator;
    driver->watched = spine;
    driver->blend = 1.f;
    Frames();
    EXPECT_TRUE(SameRotation(driver->seenInLateUpdate, math::Euler(0, 0, 80)));
}

TEST_F(AnimatorTest, AnimatorsSwitchedOffByAClipDuringTheFrameStopCleanly) {
    // The rig's clip switches off a second figure and then the rig itself.
    auto* second = Entity::Create("Second");
    Transform* secondBone = &Entity::Create("Hips", &second->GetTransform())->GetTransform();
    auto* secondAnimator = second->AddComponent<Animator>();
    secondAnimator->SetRuntimeController(&twoPoses);

    auto* rigRoot = Entity::Create("Stage");
    // Both figures become children of the stage, so its clip reaches the second by the path
    // "Second", and switching the stage off takes the rig with it.
    rig->GetTransform().SetParent(&rigRoot->GetTransform());
    second->GetTransform().SetParent(&rigRoot->GetTransform());
    auto switching = PoseClip("switching", {});
    switching->SetCurve("Second", CurveProperty::Active, AnimationCurve({{0, 0}}));
    AnimatorController stage;
    AnimatorState state;
    state.name = "Off";
    state.clip = switching.get();
    stage.AddState(state);
    auto* stageAnimator = rigRoot->AddComponent<Animator>();
    stageAnimator->SetRuntimeController(&stage);
    Frames();  // the second animator ran before the stage's switched it off
    ASSERT_FALSE(second->ActiveSelf());
    secondBone->SetLocalPosition({5, 5, 5});
    Frames(2);
    EXPECT_EQ(secondBone->LocalPosition(), Vec3(5, 5, 5));
    EXPECT_EQ(AnimatorSystem::Current().Count(), 2u) << "the rig's and the stage's";

    // The empty path is the stage itself, so the clip now switches off the object of the animator
    // that is playing it. The rig's animator goes with its parent, and the count falls from 2 to
    // 0.
    switching->SetCurve("", CurveProperty::Active, AnimationCurve({{0, 0}}));
    Frames(2);
    EXPECT_FALSE(rigRoot->ActiveSelf());
    EXPECT_EQ(AnimatorSystem::Current().Count(), 0u);
}

TEST_F(AnimatorTest, AClipStateRunsAtItsSpeedAndPlayJumpsWithinIt) {
    AnimationClip moving("moving");
    // The position runs from 0 to 1 in one second, so x reads out the clip time directly.
    moving.SetCurve("Hips", CurveProperty::PositionX, AnimationCurve({{0, 0}, {1, 1}}));
    moving.SetWrap(WrapMode::Loop);
    AnimatorController controller;
    AnimatorState poses = BlendState({{a.get(), 0.f}, {b.get(), 1.f}});
    AnimatorState walk;
    walk.name = "Walk";
    walk.clip = &moving;
    walk.speed = 2.f;
    controller.AddParameter("Blend");
    controller.AddState(poses);
    controller.AddState(walk);
    animator->SetRuntimeController(&controller);
    EXPECT_EQ(animator->CurrentStateName(), "Poses");
    ASSERT_TRUE(animator->Play("Walk", 0.25f));
    animator->SetSpeed(0.5f);
    animator->Evaluate(0.5f);  // 0.25 + 0.5 x 0.5 x 2
    EXPECT_NEAR(hips->LocalPosition().x, 0.75f, 1e-5f);
    animator->Evaluate(0.5f);  // 1.25 wraps to 0.25
    EXPECT_NEAR(hips->LocalPosition().x, 0.25f, 1e-5f);
    ScopedLogCapture log;
    EXPECT_FALSE(animator->Play("Run"));
    EXPECT_EQ(animator->CurrentStateName(), "Walk");
}
