// Limb IK for one figure. Baseline: the bare two-bone math for the same four
// limbs (solve and bone turns) on plain vectors, without reading the
// skeleton's world pose or writing its local rotations; the difference is
// what the transforms cost.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <string>

#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/ik/FullBodyIK.h"
#include "engine/ik/TwoBoneIk.h"

using namespace engine;
using namespace engine::ik;

namespace {

struct BoneSpec {
    const char* name;
    const char* parent;
    Vec3 position;
};

const BoneSpec kBones[] = {
    {"Hips", nullptr, {0, 0.95f, 0}},
    {"Spine", "Hips", {0, 0.10f, 0}},
    {"Chest", "Spine", {0, 0.20f, 0}},
    {"Neck", "Chest", {0, 0.27f, 0}},
    {"Head", "Neck", {0, 0.08f, 0}},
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

const char* const kEnds[] = {
    "Hips/Spine/Chest/LeftUpperArm/LeftLowerArm/LeftHand",
    "Hips/Spine/Chest/RightUpperArm/RightLowerArm/RightHand",
    "Hips/LeftUpperLeg/LeftLowerLeg/LeftFoot",
    "Hips/RightUpperLeg/RightLowerLeg/RightFoot",
};

// Goals that wander within reach (and, for the left hand, beyond it, which
// keeps the body follow working) as `t` runs.
Vec3 GoalAt(int limb, const Vec3& rest, float t) {
    const float s = std::sin(t + static_cast<float>(limb)), c = std::cos(1.3f * t);
    if (limb == 0)
        return rest + Vec3{0.3f + 0.2f * s, 0.4f + 0.3f * c, -0.1f};
    return rest + Vec3{0.1f * s, 0.2f + 0.1f * c, -0.1f * s};
}

struct Figure {
    EngineContext engine;
    Entity* root = nullptr;
    FullBodyIK* ik = nullptr;
    Entity* goals[kBodyPartCount] = {};
    Vec3 rest[kBodyPartCount];

    explicit Figure(bool bodyFollow) {
        engine.GetRuntime().Scenes().CreateScene("bench");
        Runtime::ActivationBatch batch(engine.GetRuntime());
        root = Entity::Create("Figure");
        std::map<std::string, Transform*> bones;
        for (const BoneSpec& b : kBones) {
            Entity* bone = Entity::Create(b.name, b.parent ? bones.at(b.parent) : &root->GetTransform());
            bone->GetTransform().SetLocalPosition(b.position);
            bones[b.name] = &bone->GetTransform();
        }
        ik = root->AddComponent<FullBodyIK>();
        for (int i = 0; i < kBodyPartCount; ++i) {
            IkLimb& limb = ik->Limb(static_cast<BodyPart>(i));
            limb.end = kEnds[i];
            limb.bendHint = i < 2 ? Vec3{0, -0.6f, 0.8f} : Vec3{0, 0, -1};
            goals[i] = Entity::Create("Goal");
            rest[i] = root->GetTransform().Find(kEnds[i])->Position();
            limb.goal = Ref<Entity>(goals[i]);
        }
        ik->bodyFollow = bodyFollow ? 0.5f : 0.f;
    }
};

void SolveFigure(benchmark::State& state, bool bodyFollow) {
    Figure figure(bodyFollow);
    float t = 0.f;
    for (auto _ : state) {
        t += 0.01f;
        for (int i = 0; i < kBodyPartCount; ++i)
            figure.goals[i]->GetTransform().SetPosition(GoalAt(i, figure.rest[i], t));
        figure.ik->Solve(1.f / 60.f);
    }
    benchmark::DoNotOptimize(figure.root->GetTransform().Find(kEnds[0])->Position());
}

// One figure's four limbs through the component, goal moves included (four
// position writes on entities with no children), body follow off and on.
void BM_IkFigure(benchmark::State& state) {
    SolveFigure(state, false);
}
BENCHMARK(BM_IkFigure);

void BM_IkFigureBodyFollow(benchmark::State& state) {
    SolveFigure(state, true);
}
BENCHMARK(BM_IkFigureBodyFollow);

// The same four solves and bone turns on plain values: what the IK costs
// with nothing read from or written to the skeleton.
void BM_TwoBoneMathFourLimbs(benchmark::State& state) {
    const Vec3 roots[] = {{0.21f, 1.50f, 0}, {-0.21f, 1.50f, 0}, {0.09f, 0.89f, 0}, {-0.09f, 0.89f, 0}};
    const float lengths[][2] = {{0.27f, 0.25f}, {0.27f, 0.25f}, {0.42f, 0.40f}, {0.42f, 0.40f}};
    float t = 0.f;
    Quat sink{1, 0, 0, 0};
    for (auto _ : state) {
        t += 0.01f;
        for (int i = 0; i < kBodyPartCount; ++i) {
            TwoBoneInput in;
            in.root = roots[i];
            in.upperLength = lengths[i][0];
            in.lowerLength = lengths[i][1];
            in.goal = GoalAt(i, roots[i] + Vec3{0, -lengths[i][0] - lengths[i][1], 0}, t);
            in.bendHint = i < 2 ? Vec3{0, -0.6f, 0.8f} : Vec3{0, 0, -1};
            const TwoBonePose pose = SolveTwoBone(in);
            const Vec3 upper = (pose.middle - in.root) / in.upperLength;
            const Quat upperTurn = AlignFrames(math::Down, math::Left, upper, pose.hinge);
            const Quat lowerTurn = AlignFrames(upperTurn * math::Down, pose.hinge,
                                               (pose.end - pose.middle) / in.lowerLength, pose.hinge);
            sink = sink * upperTurn * lowerTurn;
        }
        benchmark::DoNotOptimize(sink);
    }
}
BENCHMARK(BM_TwoBoneMathFourLimbs);

}  // namespace

BENCHMARK_MAIN();
