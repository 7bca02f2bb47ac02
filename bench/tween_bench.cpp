// Tween costs. Baseline: a bare loop that eases and writes the world
// positions of the same 64 000 transforms, the least any tween system does
// per frame; BM_Tweens64k advances as many position tweens through the
// service. The allocation counter shows that a steady-state frame
// allocates nothing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tweens.h"

namespace {
std::atomic<long> g_allocations{0};
}

// Out of line: inlined into a caller, the replaced pair reads to the
// compiler as malloc memory handed to a mismatched free.
[[gnu::noinline]] void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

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
    const long before = g_allocations.load();
    long frames = 0;
    for (auto _ : state) {
        tweens.Advance(kFrame);
        ++frames;
        benchmark::ClobberMemory();
    }
    // Read before the counters below allocate their own entries.
    const long allocated = g_allocations.load() - before;
    state.counters["tweens"] = tweens.ActiveCount();
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(allocated) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_Tweens64k)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
