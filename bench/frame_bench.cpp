// The fixed cost of a frame. Baseline: a plain loop of 1 000 virtual calls
// on the very behaviours the frame updates, the least any engine does to
// update them where they live in memory. A loop over 1 000 small objects
// packed side by side is shown beside it: the gap between the two is the
// cost of scripts being real objects, not of the frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"

using namespace engine;

namespace {

class Empty : public Behaviour {
  public:
    void Update() override {}
};

struct Script {
    virtual ~Script() = default;
    virtual void Update() = 0;
};
struct EmptyScript final : Script {
    void Update() override { benchmark::ClobberMemory(); }
};

// 1 000 active behaviours with an empty Update, half of them two levels
// deep so the activity test has parents to look at.
struct Scene1000 {
    EngineContext engine;
    std::vector<Behaviour*> behaviours;
    Scene1000() {
        for (int i = 0; i < 500; ++i) {
            Entity* root = Entity::Create("root", static_cast<Scene*>(nullptr));
            behaviours.push_back(root->AddComponent<Empty>());
            Entity* child =
                Entity::Create("child", &Entity::Create("mid", &root->GetTransform())->GetTransform());
            behaviours.push_back(child->AddComponent<Empty>());
        }
        engine.GetRuntime().Step(1.0 / 60.0);
    }
};

void BM_Frame1000Behaviours(benchmark::State& state) {
    Scene1000 scene;
    Runtime& rt = scene.engine.GetRuntime();
    for (auto _ : state)
        rt.Step(1.0 / 60.0);
}
BENCHMARK(BM_Frame1000Behaviours);

void BM_VirtualCalls1000(benchmark::State& state) {
    Scene1000 scene;
    for (auto _ : state) {
        for (Behaviour* b : scene.behaviours)
            b->Update();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_VirtualCalls1000);

void BM_VirtualCalls1000Packed(benchmark::State& state) {
    std::vector<std::unique_ptr<Script>> scripts;
    for (int i = 0; i < 1000; ++i)
        scripts.push_back(std::make_unique<EmptyScript>());
    for (auto _ : state) {
        for (auto& s : scripts)
            s->Update();
    }
}
BENCHMARK(BM_VirtualCalls1000Packed);

}  // namespace

BENCHMARK_MAIN();
