// Rope cost per fixed step of 0.02 s (four internal steps of 0.005 s): four
// 20-particle ropes alone, the rope-hung ragdoll of the demo scene, and the
// same ragdoll with no ropes as the baseline.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/content/ContentLibrary.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/rope/RopeSolver.h"

namespace {

using engine::Vec3;
using engine::rope::RopeEnd;
using engine::rope::RopeSolver;

constexpr float kFixedStep = 0.02f;

void BM_RopesStep(benchmark::State& state) {
    RopeSolver ropes[4];
    for (int i = 0; i < 4; ++i) {
        const Vec3 top{static_cast<float>(i), 3, 0};
        ropes[i].Build(top, top + Vec3(0.5f, -1.5f, 0), 20, 1.7f, 0.05f);
        RopeSolver::EndState fixed;
        fixed.kind = RopeSolver::EndState::Kind::Fixed;
        fixed.position = top;
        ropes[i].SetEnd(RopeEnd::Start, fixed);
        fixed.position = top + Vec3(0.5f, -1.5f, 0);
        ropes[i].SetEnd(RopeEnd::End, fixed);
    }
    const RopeSolver::Settings settings;
    for (auto _ : state) {
        for (int sub = 0; sub < 4; ++sub)
            for (RopeSolver& r : ropes)
                r.Step(engine::PhysicsWorld::kSubstep, settings);
        benchmark::DoNotOptimize(ropes[0].Positions().data());
    }
}
BENCHMARK(BM_RopesStep);

// The demo scene (ragdoll and four ropes), or the ragdoll template alone.
void StepScene(benchmark::State& state, bool withRopes) {
    engine::EngineContext engine;
    auto& content = engine.Provide(std::make_unique<engine::content::ContentLibrary>(LIMBER_CONTENT_DIR));
    engine::Runtime& runtime = engine.GetRuntime();
    engine::Scene& scene = runtime.Scenes().CreateScene("bench");
    if (withRopes) {
        if (!content.LoadSceneInto("scenes/physics_demo.json", scene)) {
            state.SkipWithError("the demo scene does not load");
            return;
        }
    } else if (!content.Instantiate("templates/figure_ragdoll.json", nullptr)) {
        state.SkipWithError("the ragdoll template does not load");
        return;
    }
    engine::PhysicsWorld& world = engine::PhysicsWorld::For(scene);
    for (int i = 0; i < 50; ++i)
        world.Step(kFixedStep);  // let it hang first
    for (auto _ : state)
        world.Step(kFixedStep);
}

void BM_RagdollStep(benchmark::State& state) {
    StepScene(state, false);
}
BENCHMARK(BM_RagdollStep);

void BM_RagdollRopesStep(benchmark::State& state) {
    StepScene(state, true);
}
BENCHMARK(BM_RagdollRopesStep);

}  // namespace

BENCHMARK_MAIN();
