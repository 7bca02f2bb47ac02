// Tween costs. Baseline: a bare loop that eases and writes the world
// positions of the same 64 000 transforms, the least any tween system does
// per frame; BM_Tweens64k advances as many position tweens through the
// service. The allocation counter shows that a steady-state frame
// allocates nothing.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tweens.h"
#include "support/CountingAllocator.h"

using namespace engine;

namespace {

constexpr int kCount = 64'000;
constexpr float kFrame = 1.f / 60.f;

struct Scene64k {
    EngineContext engine;
    std::vector<Transform*> transforms;
    std::vector<Vec3> from;
    std::vector<Vec3> to;
    Scene64k() {
        engine.GetRuntime().Scenes().CreateScene("bench");
        transforms.reserve(kCount);
        for (int i = 0; i < kCount; ++i) {
            Transform& t = Entity::Create("e")->GetTransform();
            const auto f = static_cast<float>(i);
            t.SetPosition({f, 0, 0});
            transforms.push_back(&t);
            from.push_back({f, 0, 0});
            to.push_back({f, 10, 5});
        }
    }
};

void BM_LerpLoop64k(benchmark::State& state) {
    Scene64k scene;
    float elapsed = 0;
    const float duration = 1.0e6f;
    for (auto _ : state) {
        elapsed += kFrame;
        const float eased = tween::Evaluate(tween::kDefaultEase, elapsed / duration);
        for (int i = 0; i < kCount; ++i)
            scene.transforms[i]->SetPosition(scene.from[i] + (scene.to[i] - scene.from[i]) * eased);
        benchmark::ClobberMemory();
    }
    state.counters["positions"] = kCount;
}
BENCHMARK(BM_LerpLoop64k)->Unit(benchmark::kMicrosecond);

void BM_Tweens64k(benchmark::State& state) {
    Scene64k scene;
    tween::Tweens& tweens = tween::Tweens::Current();
    for (int i = 0; i < kCount; ++i)
        tweens.Move(scene.transforms[i], scene.to[i], 1.0e6f).SetLoops(-1);
    tweens.Advance(kFrame);  // every tween reads its start once
    const long before = limber_support::AllocationCount();
    long frames = 0;
    for (auto _ : state) {
        tweens.Advance(kFrame);
        ++frames;
        benchmark::ClobberMemory();
    }
    // Read before the counters below allocate their own entries.
    const long allocated = limber_support::AllocationCount() - before;
    state.counters["tweens"] = tweens.ActiveCount();
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(allocated) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_Tweens64k)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
