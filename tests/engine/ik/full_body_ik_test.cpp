// The limb IK on a figure built in code with the shared skeleton, turned and
// moved off the origin so world and local spaces differ: reach and bend side
// through the real transforms, limbs it must leave alone, the body follow,
// its place in the frame and a pose that holds still under still goals.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/ik/FullBodyIK.h"
#include "engine/ik/IkSystem.h"

using namespace engine;
using namespace engine::ik;

namespace {

// kBones lists a parent before its children, since SetUp looks the parent up by name among the
// bones already made, and std::map::at throws if it is not there yet. The order also fixes the
// indices LocalRotations returns.
struct BoneSpec {
    const char* name;
    const char* parent;  // null: the figure's root
    Vec3 position;
};

// The figure's skeleton (joint positions relative to the parent bone).
const BoneSpec kBones[] = {
    {"Hips", nullptr, {0, 0.95f, 0}},
    {"Spine", "Hips", {0, 0.10f, 0}},
    {"Chest", "Spine", {0, 0.20f, 0}},
    {"LeftUpperArm", "Chest", {0.21f, 0.25f, 0}},
    {"LeftLowerArm", "LeftUpperArm", {0, -0.27f, 0}},
    {"LeftHand", "LeftLowerArm", {0, -0.25f, 0}},
    {"RightUpperArm", "Chest", {-0.21f, 0.25f, 0}},
    {"RightLowerArm", "RightUpperArm", {0, -0.27f, 0}},
    {"RightHand", "RightLowerArm", {0, -0.25f, 0}},
    {"LeftUpperLeg", "Hips", {0.09f, -0.06f, 0}},
    {"LeftLowerLeg", "LeftUpperLeg", {0, -0.42f, 0}},
    {"LeftFoot", "LeftLowerLeg", {0, -0.40f, 0}},
    {"RightUpperLeg", "Hips", {-0.09f, -0.06f, 0}},
    {"RightLowerLeg", "RightUpperLeg", {0, -0.42f, 0}},
    {"RightFoot", "RightLowerLeg", {0, -0.40f, 0}},
};

// Paths from the figure's root, indexed by BodyPart cast to int: left arm, right arm, left leg,
// right leg. The goals array, the goal names and the bone length table use the same order, and
// SetUp takes the first two as arms.
const char* const kEnds[] = {
    "Hips/Spine/Chest/LeftUpperArm/LeftLowerArm/LeftHand",
    "Hips/Spine/Chest/RightUpperArm/RightLowerArm/RightHand",
    "Hips/LeftUpperLeg/LeftLowerLeg/LeftFoot",
    "Hips/RightUpperLeg/RightLowerLeg/RightFoot",
};

// False if one component is NaN or infinite. A plain distance check could miss this, because
// comparisons with NaN come out false.
bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

struct FullBodyIkTest : ::testing::Test {
    EngineContext engine_;
    // Initialised from engine_, so it must stay declared after it.
    Runtime& rt = engine_.GetRuntime();
    Entity* figure = nullptr;
    FullBodyIK* ik = nullptr;
    // Borrowed pointers to the bones' transforms, keyed by the names in kBones; the entities
    // themselves belong to the scene.
    std::map<std::string, Transform*> bones;
    Entity* goals[kBodyPartCount] = {};

    void SetUp() override {
        rt.Scenes().CreateScene("test");
        // The batch stays open until SetUp returns, so the skeleton, the IK component, its limbs
        // and the goals' start positions are all set up within it.
        Runtime::ActivationBatch batch(rt);
        figure = Entity::Create("Figure");
        figure->GetTransform().SetLocalPosition({0.5f, 0.f, 0.3f});
        figure->GetTransform().SetLocalEulerAngles({0, 30, 0});
        for (const BoneSpec& b : kBones) {
            Transform* parent = b.parent ? bones.at(b.parent) : &figure->GetTransform();
            Entity* bone = Entity::Create(b.name, parent);
            bone->GetTransform().SetLocalPosition(b.position);
            bones[b.name] = &bone->GetTransform();
        }
        ik = figure->AddComponent<FullBodyIK>();
        const char* goalNames[] = {"LeftHandGoal", "RightHandGoal", "LeftFootGoal", "RightFootGoal"};
        for (int i = 0; i < kBodyPartCount; ++i) {
            goals[i] = Entity::Create(goalNames[i]);
            IkLimb& limb = ik->Limb(static_cast<BodyPart>(i));
            limb.end = kEnds[i];
            limb.goal = Ref<Entity>(goals[i]);
            // Elbows bend back (+z: the figure faces -z), knees forward.
            limb.bendHint = i < 2 ? Vec3{0, 0, 1} : Vec3{0, 0, -1};
        }
        // Off by default, so the shoulders and hips stay put and a test can take Root() once and
        // reuse it; the body follow tests turn it on.
        ik->bodyFollow = 0.f;
        // The goals start where the hands and feet are.
        for (int i = 0; i < kBodyPartCount; ++i)
            goals[i]->GetTransform().SetPosition(End(static_cast<BodyPart>(i)));
    }

    // Back to the skeleton's rest pose, captured afresh.
    void ResetPose() {
        // Positions go back as well as rotations, because the body follow shifts the hips. Goals
        // and limb weights are not touched, so the caller sets those again.
        for (const BoneSpec& b : kBones) {
            bones.at(b.name)->SetLocalPosition(b.position);
            bones.at(b.name)->SetLocalRotation(math::Identity);
        }
        ik->Bind();
    }
    Transform& Bone(const std::string& name) { return *bones.at(name); }
    // World position of the hand or foot, found by the same path the limb is given. The result of
    // Find is used unchecked, so the path has to exist in the skeleton.
    Vec3 End(BodyPart part) { return figure->GetTransform().Find(kEnds[static_cast<int>(part)])->Position(); }
    // The elbow or knee: the parent of the limb's end bone.
    Vec3 Middle(BodyPart part) {
        return figure->GetTransform().Find(kEnds[static_cast<int>(part)])->Parent()->Position();
    }
    // The shoulder or hip joint: two levels above the end bone. It moves with the body when
    // bodyFollow is on.
    Vec3 Root(BodyPart part) {
        return figure->GetTransform().Find(kEnds[static_cast<int>(part)])->Parent()->Parent()->Position();
    }
    // Moves the goal entity alone; the limb answers at the next Step.
    void SetGoal(BodyPart part, const Vec3& world) {
        goals[static_cast<int>(part)]->GetTransform().SetPosition(world);
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            rt.Step(1.0 / 60.0);
    }
    // One rotation per bone in kBones order, so an index here also names the bone in kBones. Joint
    // positions are not covered, so a shift of the hips has to be checked separately.
    std::vector<Quat> LocalRotations() {
        std::vector<Quat> out;
        for (const BoneSpec& b : kBones)
            out.push_back(bones.at(b.name)->LocalRotation());
        return out;
    }
};

}  // namespace

TEST_F(FullBodyIkTest, EveryLimbReachesReachableGoalsAndKeepsItsBendSide) {
    // A fixed seed, so a failing goal comes up again on the next run.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(-1.f, 1.f);
    // Upper and lower bone length of each limb, matching the child offsets in kBones.
    const float lengths[][2] = {{0.27f, 0.25f}, {0.27f, 0.25f}, {0.42f, 0.40f}, {0.42f, 0.40f}};
    for (int part = 0; part < kBodyPartCount; ++part) {
        SCOPED_TRACE(kEnds[part]);
        const BodyPart p = static_cast<BodyPart>(part);
        const Vec3 root = Root(p);
        // Two bones reach distances from the difference of their lengths to the sum. For an arm
        // that is 0.02 to 0.52, and the 1e-3 margin makes it 0.021 to 0.519, clear of the fully
        // folded and fully straight poses.
        const float lo = std::abs(lengths[part][0] - lengths[part][1]) + 1e-3f;
        const float hi = lengths[part][0] + lengths[part][1] - 1e-3f;
        const Vec3 hintWorld = figure->GetTransform().TransformDirection(ik->Limb(p).bendHint);
        int misses = 0, flips = 0;
        for (int i = 0; i < 1000; ++i) {
            Vec3 d;
            // Points outside the unit ball are thrown away so directions do not crowd towards the
            // cube's corners, and points near the centre because normalising them is inaccurate.
            do {
                d = {unit(rng), unit(rng), unit(rng)};
            } while (glm::length(d) < 0.1f || glm::length(d) > 1.f);
            const Vec3 goal = root + glm::normalize(d) * (lo + (hi - lo) * (0.5f + 0.5f * unit(rng)));
            SetGoal(p, goal);
            Step();
            misses += glm::length(End(p) - goal) > 1e-4f;
            const Vec3 dir = glm::normalize(goal - root);
            // The part of the bend hint at right angles to the line from root to goal, which is
            // the side the joint should bend to. When it is nearly zero the hint points along the
            // limb and names no side, so the goal is not counted.
            const Vec3 across = hintWorld - dir * glm::dot(hintWorld, dir);
            if (glm::length(across) > 1e-2f) {
                const Vec3 elbow = Middle(p) - root;
                // Negative means the joint lies on the far side from the hint. The small tolerance
                // covers nearly straight limbs, where the joint's sideways offset is close to
                // zero.
                flips += glm::dot(elbow - dir * glm::dot(elbow, dir), across) < -1e-5f;
            }
        }
        EXPECT_EQ(misses, 0);
        EXPECT_EQ(flips, 0);
    }
}

TEST_F(FullBodyIkTest, DegenerateGoalsGiveFinitePosesAndFarGoalsAStraightLimb) {
    const BodyPart arm = BodyPart::LeftArm;
    const Vec3 shoulder = Root(arm);
    const Vec3 hintWorld = figure->GetTransform().TransformDirection(ik->Limb(arm).bendHint);
    struct Case {
        const char* name;
        Vec3 goal;
        bool straight;
    };
    const Case cases[] = {
        {"goal on the shoulder", shoulder, false},
        {"goal on the bend hint's line", shoulder + 0.3f * hintWorld, false},
        {"goal straight down the rest line", shoulder + Vec3{0, -0.3f, 0}, false},
        {"goal far away", shoulder + Vec3{3e4f, 1e4f, -2e4f}, true},
        {"goal just out of reach, straight up", shoulder + Vec3{0, 0.6f, 0}, true},
        {"goal out of reach behind the hint", shoulder + 2.f * hintWorld, true},
    };
    // The pose is not reset between cases, so each solve starts from what the previous goal left
    // behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetGoal(arm, c.goal);
        Step();
        // Forward is checked too, because a broken rotation on an end bone such as the hand would
        // not show in any joint's position.
        for (const BoneSpec& b : kBones)
            ASSERT_TRUE(Finite(Bone(b.name).Position()) && Finite(Bone(b.name).Forward())) << b.name;
        if (c.straight) {
            // A straight arm puts the elbow 0.27 and the hand 0.27 + 0.25 = 0.52 from the
            // shoulder, both on the line to the goal.
            const Vec3 dir = glm::normalize(c.goal - shoulder);
            EXPECT_LT(glm::length(End(arm) - (shoulder + 0.52f * dir)), 1e-4f);
            EXPECT_LT(glm::length(Middle(arm) - (shoulder + 0.27f * dir)), 1e-4f);
        }
    }
}

TEST_F(FullBodyIkTest, ZeroLengthBonesStayFinite) {
    // An elbow on the shoulder and a hand on the elbow: one bone left each.
    Bone("LeftLowerArm").SetLocalPosition({0, 0, 0});
    Bone("RightHand").SetLocalPosition({0, 0, 0});
    // The bone offsets changed after SetUp, so the chains are bound again before solving.
    ik->Bind();
    // Relative to the shoulder: about 0.23 away, right on it, and 2 above, beyond reach. The right
    // arm gets the same offsets from its own shoulder.
    const Vec3 targets[] = {Root(BodyPart::LeftArm) + Vec3{0.1f, -0.2f, 0.05f}, Root(BodyPart::LeftArm),
                            Root(BodyPart::LeftArm) + Vec3{0, 2, 0}};
    for (const Vec3& g : targets) {
        SetGoal(BodyPart::LeftArm, g);
        SetGoal(BodyPart::RightArm, Root(BodyPart::RightArm) + (g - Root(BodyPart::LeftArm)));
        Step();
        for (const BoneSpec& b : kBones)
            ASSERT_TRUE(Finite(Bone(b.name).Position())) << b.name;
    }
    // A goal within the one bone's length is still reached.
    SetGoal(BodyPart::LeftArm, Root(BodyPart::LeftArm) + Vec3{0.15f, -0.2f, 0});
    // The offset (0.15, -0.2, 0) is 0.25 long, exactly the lower arm that is left, so the hand can
    // land on the goal.
    Step();
    EXPECT_LT(glm::length(End(BodyPart::LeftArm) - (Root(BodyPart::LeftArm) + Vec3{0.15f, -0.2f, 0})), 1e-4f);
}

TEST_F(FullBodyIkTest, LimbsWithoutAUsableGoalAreLeftAlone) {
    ScopedLogCapture log;
    // Each limb is put out of action in a different way: the left leg's goal is destroyed, the
    // left arm's reference is empty, the right arm has weight 0 and the right leg's path names a
    // bone that does not exist.
    Object::Destroy(goals[static_cast<int>(BodyPart::LeftLeg)]);
    rt.FlushDestroyed();
    // An animated pose the IK must not overwrite where it has nothing to do.
    Bone("LeftUpperArm").SetLocalEulerAngles({0, 0, 40});
    Bone("RightUpperArm").SetLocalEulerAngles({0, 0, -40});
    Bone("LeftUpperLeg").SetLocalEulerAngles({20, 0, 0});
    Bone("RightUpperLeg").SetLocalEulerAngles({-20, 0, 0});
    const std::vector<Quat> before = LocalRotations();
    ik->leftArm.goal = Ref<Entity>();
    ik->rightArm.weight = 0.f;
    ik->rightLeg.end = "Hips/RightUpperLeg/NoSuchShin/RightFoot";
    ik->Bind();
    // About 0.42 from the hip joint and so within the leg's reach of 0.82: if the broken path were
    // solved after all, the leg would visibly bend.
    SetGoal(BodyPart::RightLeg, Root(BodyPart::RightLeg) + Vec3{0, -0.3f, -0.3f});
    Step(3);
    const std::vector<Quat> after = LocalRotations();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_LT(math::Angle(before[i], after[i]), 1e-3f) << kBones[i].name;
    // A goal that is no position at all (a NaN from a broken drag) is
    // ignored, not spread through the skeleton.
    ik->rightArm.weight = 1.f;
    SetGoal(BodyPart::RightArm, Vec3{std::nanf(""), 1.f, 0.f});
    Step();
    // Index 6 is RightUpperArm in kBones, so reordering that table breaks this check.
    EXPECT_LT(math::Angle(before[6], Bone("RightUpperArm").LocalRotation()), 1e-3f);
    EXPECT_TRUE(Finite(End(BodyPart::RightArm)));
    EXPECT_FALSE(ik->HasChain(BodyPart::RightLeg));
    EXPECT_TRUE(
        log->Contains("rightLeg has no two-bone chain ending at 'Hips/RightUpperLeg/NoSuchShin/RightFoot'"));
}

TEST_F(FullBodyIkTest, BodyFollowMovesTheHipsABoundedStepTowardsAGoalOutOfReach) {
    ik->bodyFollow = 0.5f;
    ik->bodyMaxOffset = 0.12f;
    const Vec3 hipsRest = Bone("Hips").Position();
    const Vec3 shoulder = Root(BodyPart::LeftArm);
    struct Case {
        const char* name;
        Vec3 reach;  // from the shoulder
        bool feetPlanted;
        float minOffset, maxOffset;
    };
    const Case cases[] = {
        {"reachable: the body stays", {0.2f, -0.2f, 0}, false, 0.f, 1e-6f},
        // Following closes bodyFollow / (1 + bodyFollow) of a 0.1 gap: 0.05.
        {"a little out of reach", {0.62f, 0, 0}, false, 0.045f, 0.055f},
        {"a little out of reach, straight up", {0, 0.62f, 0}, false, 0.045f, 0.055f},
        // Straight legs pull back as hard as the body rises: 0.025.
        {"straight up, feet planted pull back", {0, 0.62f, 0}, true, 0.02f, 0.03f},
        {"far out of reach: held at the bound", {5.f, 1.f, 0}, false, 0.12f - 1e-5f, 0.12f + 1e-5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from rest, so an offset left by the previous case cannot count towards
        // this one.
        ResetPose();
        // The foot goals still sit at the rest position of the feet, so weight 1 makes the legs
        // resist the rise and weight 0 takes them out of the balance.
        ik->leftLeg.weight = ik->rightLeg.weight = c.feetPlanted ? 1.f : 0.f;
        ik->rightArm.weight = 0.f;
        SetGoal(BodyPart::LeftArm, shoulder + c.reach);
        Step(240);
        const Vec3 offset = Bone("Hips").Position() - hipsRest;
        EXPECT_GE(glm::length(offset), c.minOffset);
        EXPECT_LE(glm::length(offset), c.maxOffset);
        EXPECT_LT(glm::length(offset - ik->BodyOffset()), 1e-5f);
        // Skipped when the body should stay, as a zero offset has no direction. Otherwise the
        // offset must lie within about 26 degrees of the reach (cosine 0.9), and the hand must
        // gain at least half of minOffset: for a reach of 0.62 the remaining gap must be under 0.1
        // - 0.0225 = 0.0775.
        if (c.minOffset > 0.f) {
            EXPECT_GT(glm::dot(offset, glm::normalize(c.reach)), 0.9f * glm::length(offset));
            // Moving the body brings the hand nearer than the arm alone gets.
            EXPECT_LT(glm::length(End(BodyPart::LeftArm) - (shoulder + c.reach)),
                      glm::length(c.reach) - 0.52f - 0.5f * c.minOffset);
        }
    }
}

TEST_F(FullBodyIkTest, BodyFollowIsSmoothedAndReturnsWhenTheGoalComesBack) {
    ik->bodyFollow = 1.f;
    ik->bodyMaxOffset = 0.2f;
    ik->bodySmoothing = 0.2f;
    // Leaves the left arm as the one limb that can pull on the body.
    ik->rightArm.weight = ik->leftLeg.weight = ik->rightLeg.weight = 0.f;
    const Vec3 hipsRest = Bone("Hips").Position();
    SetGoal(BodyPart::LeftArm, Root(BodyPart::LeftArm) + Vec3{0.7f, 0, 0});
    Step();
    const float first = glm::length(Bone("Hips").Position() - hipsRest);
    EXPECT_GT(first, 0.f);
    EXPECT_LT(first, 0.05f);  // a frame's step, not the whole way
    Step(300);
    // The goal is 0.7 away and the arm spans 0.52, so with bodyFollow at 1 the body closes the
    // whole gap of 0.18, still under the bound of 0.2.
    EXPECT_NEAR(glm::length(Bone("Hips").Position() - hipsRest), 0.18f, 2e-3f);
    SetGoal(BodyPart::LeftArm, End(BodyPart::LeftArm) - Vec3{0.2f, 0.1f, 0});
    ik->bodyFollow = 0.f;
    Step(300);
    EXPECT_LT(glm::length(Bone("Hips").Position() - hipsRest), 1e-5f);
}

namespace {
// Moves a goal in LateUpdate: the last script to touch it before the IK.
class LateMover : public Behaviour {
  public:
    // Borrowed, and used unchecked in LateUpdate, so it must be set before the first Step.
    Transform* goal = nullptr;
    Vec3 base{0, 0, 0};
    int frame = 0;
    void LateUpdate() override {
        ++frame;
        goal->SetPosition(base + Vec3{0.15f * std::sin(0.3f * frame), -0.1f, 0.1f * std::cos(0.2f * frame)});
    }
};
}  // namespace

TEST_F(FullBodyIkTest, GoalsMovedInLateUpdateAreReachedInTheSameFramesRender) {
    auto* mover = Entity::Create("Mover")->AddComponent<LateMover>();
    mover->goal = &goals[0]->GetTransform();
    // With the mover's sway the goal stays between about 0.35 and 0.44 from the shoulder, within
    // the arm's reach, so an error can only come from a late or missed solve.
    mover->base = Root(BodyPart::LeftArm) + Vec3{0.1f, -0.25f, 0};
    std::vector<float> errors;
    rt.AddHook(FramePhase::Render,
               [&] { errors.push_back(glm::length(End(BodyPart::LeftArm) - mover->goal->Position())); });
    Step(30);
    // Proves the hook ran once per frame; with no samples the loop below would pass without
    // checking anything.
    ASSERT_EQ(errors.size(), 30u);
    for (float e : errors)
        EXPECT_LT(e, 1e-4f);
}

TEST_F(FullBodyIkTest, StillGoalsGiveTheSamePoseEveryFrame) {
    ik->bodyFollow = 0.5f;
    SetGoal(BodyPart::LeftArm, Root(BodyPart::LeftArm) + Vec3{0.4f, 0.5f, -0.1f});    // out of reach
    SetGoal(BodyPart::RightArm, Root(BodyPart::RightArm) + Vec3{-0.1f, 0.3f, 0.1f});  // overhead, bent
    SetGoal(BodyPart::LeftLeg, End(BodyPart::LeftLeg) + Vec3{0.05f, 0.2f, -0.1f});
    Step(300);  // the body settles
    // Later frames are compared with this one pose and not with the frame before, so a slow drift
    // adds up and is caught.
    const std::vector<Quat> settled = LocalRotations();
    const Vec3 hips = Bone("Hips").Position();
    for (int i = 0; i < 600; ++i) {
        Step();
        const std::vector<Quat> now = LocalRotations();
        for (size_t b = 0; b < now.size(); ++b)
            ASSERT_LT(math::Angle(settled[b], now[b]), 1e-3f) << kBones[b].name << " at frame " << i;
    }
    EXPECT_LT(glm::length(Bone("Hips").Position() - hips), 1e-6f);
}

TEST_F(FullBodyIkTest, TheContextsSystemSolvesEnabledComponentsOnly) {
    EXPECT_EQ(IkSystem::Current().SolverCount(), 1);
    ik->SetEnabled(false);
    EXPECT_EQ(IkSystem::Current().SolverCount(), 0);
    const std::vector<Quat> before = LocalRotations();
    SetGoal(BodyPart::LeftArm, Root(BodyPart::LeftArm) + Vec3{0.2f, 0.2f, 0});
    Step();
    // Exact equality, with no tolerance: a disabled component must not write to the bones at all,
    // even though the goal is within reach.
    EXPECT_EQ(LocalRotations(), before);
    ik->SetEnabled(true);
    Step();
    EXPECT_LT(glm::length(End(BodyPart::LeftArm) - (Root(BodyPart::LeftArm) + Vec3{0.2f, 0.2f, 0})), 1e-4f);
}
