// The animator's blend of two pose clips over the figure's 17 bones, per
// frame. Baseline: the bare blend of the same two poses held in arrays
// (position lerp, rotation nlerp the short way) written to the same 17
// transforms; the difference is the animator's curve sampling and
// bookkeeping. Allocations per frame are counted, since the steady state
// must make none.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "support/CountingAllocator.h"

using namespace engine;
using namespace engine::anim;

namespace {

// One row of the skeleton table. A parent's row must come before its children's, since Figure
// builds the bones in a single pass and looks each parent up among those already made.
struct Bone {
    const char* name;
    int parent;  // index into kBones, -1 for the root's child
    // Offset from the parent, not from the root: Hips 0.95, Spine 0.1 and Chest 0.2 put the chest
    // 1.25 above the root.
    Vec3 position;
};
// The figure's skeleton.
const Bone kBones[] = {
    {"Hips", -1, {0, 0.95f, 0}},
    {"Spine", 0, {0, 0.1f, 0}},
    {"Chest", 1, {0, 0.2f, 0}},
    {"Neck", 2, {0, 0.27f, 0}},
    {"Head", 3, {0, 0.08f, 0}},
    {"LeftUpperArm", 2, {0.21f, 0.25f, 0}},
    {"LeftLowerArm", 5, {0, -0.27f, 0}},
    {"LeftHand", 6, {0, -0.25f, 0}},
    {"RightUpperArm", 2, {-0.21f, 0.25f, 0}},
    {"RightLowerArm", 8, {0, -0.27f, 0}},
    {"RightHand", 9, {0, -0.25f, 0}},
    {"LeftUpperLeg", 0, {0.09f, -0.06f, 0}},
    {"LeftLowerLeg", 11, {0, -0.42f, 0}},
    {"LeftFoot", 12, {0, -0.4f, 0}},
    {"RightUpperLeg", 0, {-0.09f, -0.06f, 0}},
    {"RightLowerLeg", 14, {0, -0.42f, 0}},
    {"RightFoot", 15, {0, -0.4f, 0}},
};
constexpr int kBoneCount = static_cast<int>(sizeof(kBones) / sizeof(kBones[0]));

// The skeleton as live entities. `bones` and `paths` run parallel to kBones, so one index serves
// all three. `engine` is declared first because the constructor body needs a running context to
// create the scene and entities in.
struct Figure {
    EngineContext engine;
    Entity* root = nullptr;
    std::vector<Transform*> bones;
    std::vector<std::string> paths;
    Figure() {
        engine.GetRuntime().Scenes().CreateScene("bench");
        root = Entity::Create("Figure");
        for (const Bone& b : kBones) {
            Transform* parent = b.parent < 0 ? &root->GetTransform() : bones[static_cast<size_t>(b.parent)];
            Transform* t = &Entity::Create(b.name, parent)->GetTransform();
            t->SetLocalPosition(b.position);
            bones.push_back(t);
            // The path starts below the root, so LeftHand becomes
            // "Hips/Spine/Chest/LeftUpperArm/LeftLowerArm/LeftHand". PoseClip names its curves by
            // these strings.
            paths.push_back(b.parent < 0 ? b.name : paths[static_cast<size_t>(b.parent)] + "/" + b.name);
        }
    }
};

// Pose `seed`: every bone turned a little differently, the hips moved.
Quat PoseRotation(int seed, int bone) {
    // Angles differ by bone and by seed: bone 7 gets (21, -7, 35) for seed 0 and (28, 4, 55) for
    // seed 1.
    return math::Euler(static_cast<float>(seed * 7 + bone * 3), static_cast<float>(seed * 11 - bone),
                       static_cast<float>(seed * 20 + bone * 5));
}

// A still pose as a clip: each curve has one key at time 0, four rotation curves per bone and one
// for the height of the hips, 69 in all.
std::unique_ptr<AnimationClip> PoseClip(const Figure& f, int seed) {
    auto clip = std::make_unique<AnimationClip>("pose" + std::to_string(seed));
    for (int b = 0; b < kBoneCount; ++b) {
        const Quat q = PoseRotation(seed, b);
        const float values[] = {q.x, q.y, q.z, q.w};
        // Adding `c` to RotationX relies on the enum listing the four rotation components
        // consecutively, in the x, y, z, w order of `values`.
        for (int c = 0; c < 4; ++c)
            clip->SetCurve(f.paths[static_cast<size_t>(b)],
                           static_cast<CurveProperty>(static_cast<int>(CurveProperty::RotationX) + c),
                           AnimationCurve({{0.f, values[c]}}));
    }
    // 0.9 for seed 0 and 1.0 for seed 1, the range the bare loops write by hand.
    clip->SetCurve("Hips", CurveProperty::PositionY,
                   AnimationCurve({{0.f, 0.9f + 0.1f * static_cast<float>(seed)}}));
    return clip;
}

void BM_AnimatorBlend(benchmark::State& state) {
    Figure figure;
    auto first = PoseClip(figure, 0), second = PoseClip(figure, 1);
    AnimatorController controller;
    controller.AddParameter("Blend");
    AnimatorState poses;
    poses.name = "Poses";
    poses.blendParameter = "Blend";
    // The motions hold raw pointers, so `first` and `second` must outlive the loop. Their
    // positions 0 and 1 bracket every blend value used below.
    poses.motions = {BlendMotion{first.get(), 0.f}, BlendMotion{second.get(), 1.f}};
    controller.AddState(poses);
    auto* animator = figure.root->AddComponent<Animator>();
    animator->SetRuntimeController(&controller);
    // Hashed at compile time, so the timed loop passes an integer and no string.
    static constexpr int kBlend = Animator::StringToHash("Blend");
    animator->SetFloat(kBlend, 0.37f);
    // Must run before `before` is read, or the allocations of the first evaluation would be
    // charged to the frames.
    animator->Evaluate(1.f / 60.f);  // binds
    const long before = limber_support::AllocationCount();
    float blend = 0.f;
    for (auto _ : state) {
        // Climbs by 0.01 and drops back to 0.01 once past 0.98, so the blend stays strictly
        // between the poses and neither clip falls out of the mix.
        blend = blend > 0.98f ? 0.01f : blend + 0.01f;
        animator->SetFloat(kBlend, blend);
        animator->Evaluate(1.f / 60.f);
        benchmark::DoNotOptimize(figure.bones[7]->LocalRotation());
    }
    // kAvgIterations divides the total by the iterations, so a single allocation in 1000 frames
    // still shows, as 0.001.
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(limber_support::AllocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AnimatorBlend);

// The same blend with the poses already in arrays: no curves, no lookups.
void BM_BareBlend17(benchmark::State& state) {
    // The same hierarchy as the animator's run, so the transform writes cost alike in both.
    Figure figure;
    std::vector<Quat> from, to;
    for (int b = 0; b < kBoneCount; ++b) {
        from.push_back(PoseRotation(0, b));
        to.push_back(PoseRotation(1, b));
    }
    float blend = 0.f;
    for (auto _ : state) {
        blend = blend > 0.98f ? 0.01f : blend + 0.01f;
        for (int b = 0; b < kBoneCount; ++b) {
            const Quat& qa = from[static_cast<size_t>(b)];
            // q and -q are the same rotation. A negative dot product means the sum would go the
            // long way round, so the second pose is negated first.
            const Quat qb = glm::dot(qa, to[static_cast<size_t>(b)]) < 0.f ? -to[static_cast<size_t>(b)]
                                                                           : to[static_cast<size_t>(b)];
            // A weighted sum of unit quaternions is shorter than one: with a dot product of 0 and
            // a blend of 0.5 its length is about 0.71. Normalizing makes it a rotation again.
            figure.bones[static_cast<size_t>(b)]->SetLocalRotation(
                glm::normalize(qa * (1.f - blend) + qb * blend));
        }
        figure.bones[0]->SetLocalPosition({0, 0.9f + 0.1f * blend, 0});
        benchmark::DoNotOptimize(figure.bones[7]->LocalRotation());
    }
}
BENCHMARK(BM_BareBlend17);

// Slerp in place of nlerp, for scale: what the exact arc would cost.
void BM_BareSlerp17(benchmark::State& state) {
    // Poses, blend ramp and hips write match BM_BareBlend17, leaving the interpolation as the
    // difference.
    Figure figure;
    std::vector<Quat> from, to;
    for (int b = 0; b < kBoneCount; ++b) {
        from.push_back(PoseRotation(0, b));
        to.push_back(PoseRotation(1, b));
    }
    float blend = 0.f;
    for (auto _ : state) {
        blend = blend > 0.98f ? 0.01f : blend + 0.01f;
        for (int b = 0; b < kBoneCount; ++b)
            figure.bones[static_cast<size_t>(b)]->SetLocalRotation(
                math::Slerp(from[static_cast<size_t>(b)], to[static_cast<size_t>(b)], blend));
        figure.bones[0]->SetLocalPosition({0, 0.9f + 0.1f * blend, 0});
        benchmark::DoNotOptimize(figure.bones[7]->LocalRotation());
    }
}
BENCHMARK(BM_BareSlerp17);

}  // namespace

BENCHMARK_MAIN();
