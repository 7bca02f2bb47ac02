// Physics costs: one fixed step of the hanging-free ragdoll, and a ray cast
// among 200 colliders beside a plain ray-sphere loop over the same spheres.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/content/ContentLibrary.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"

using namespace engine;

namespace {

// Steps one world over and over without resetting it, so each iteration continues from the state
// the last one left and the time is an average over the whole motion.
void BM_RagdollStep(benchmark::State& state) {
    EngineContext engine;
    auto& library = engine.Provide(std::make_unique<content::ContentLibrary>(LIMBER_CONTENT_DIR));
    Scene& scene = engine.GetRuntime().Scenes().CreateScene("bench");
    Entity* figure = library.Instantiate("templates/figure_ragdoll.json", nullptr);
    // Leaves before the timed loop, as the benchmark library requires after SkipWithError.
    if (!figure) {
        state.SkipWithError("the ragdoll template did not load");
        return;
    }
    figure->GetTransform().SetPosition({0, 2, 0});
    PhysicsWorld& world = PhysicsWorld::For(scene);
    for (auto _ : state)
        world.Step(0.02f);
    state.SetLabel("0.02 s simulated per iteration");
}
BENCHMARK(BM_RagdollStep);

struct Spheres {
    std::vector<Vec3> centres;
    float radius = 0.3f;
};

// A grid of 20 columns and 10 rows, with depth cycling through 10 to 16. Sphere 47 lands at (-3,
// -3, 15). `i / 20` is integer division on purpose, giving the row. Neighbours are at least 1
// apart, so spheres of radius 0.3 don't overlap.
Spheres Layout() {
    Spheres s;
    for (int i = 0; i < 200; ++i)
        s.centres.push_back({float(i % 20) - 10.f, float(i / 20) - 5.f, 10.f + float(i % 7)});
    return s;
}

void BM_Raycast200(benchmark::State& state) {
    EngineContext engine;
    Scene& scene = engine.GetRuntime().Scenes().CreateScene("bench");
    const Spheres spheres = Layout();
    for (const Vec3& c : spheres.centres) {
        Entity* e = Entity::Create("s", &scene);
        e->GetTransform().SetPosition(c);
        e->AddComponent<SphereCollider>()->SetRadius(spheres.radius);
    }
    PhysicsWorld& world = PhysicsWorld::For(scene);
    int i = 0;
    for (auto _ : state) {
        // Aims at each centre in turn, so the time averages over 200 directions.
        const Vec3& target = spheres.centres[static_cast<size_t>(i++ % 200)];
        RaycastHit hit;
        // The ray starts at the origin, so the centre itself serves as its direction.
        benchmark::DoNotOptimize(world.Raycast(Ray({0, 0, 0}, target), hit, 100.f));
    }
}
BENCHMARK(BM_Raycast200);

// Baseline: the nearest of the same 200 spheres by a plain loop.
void BM_RaySphereLoop200(benchmark::State& state) {
    const Spheres spheres = Layout();
    int i = 0;
    for (auto _ : state) {
        // Unit length makes `t` below a distance and drops the quadratic's leading coefficient.
        const Vec3 d = glm::normalize(spheres.centres[static_cast<size_t>(i++ % 200)]);
        float best = 100.f;
        for (const Vec3& c : spheres.centres) {
            const float b = glm::dot(c, d);
            // For the sphere at (0, 0, 15) hit head on, `b` is 15, `disc` is 0.09 and `t` is 14.7,
            // the near surface. A negative `disc` is a miss.
            const float disc = b * b - (glm::dot(c, c) - spheres.radius * spheres.radius);
            if (disc >= 0.f) {
                const float t = b - std::sqrt(disc);
                // Rejects hits behind the origin and keeps the nearest; `best` starts at 100, the
                // reach given to Raycast.
                if (t >= 0.f && t < best)
                    best = t;
            }
        }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_RaySphereLoop200);

}  // namespace

BENCHMARK_MAIN();
