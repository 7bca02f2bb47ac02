// A frame in which nothing changes allocates nothing: behaviours updating,
// hooks dispatched, time advancing. This executable replaces the global
// allocation functions to count, so it stays apart from the other suites.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/Behaviour.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

using namespace engine;

namespace {

class Idle : public Behaviour {
  public:
    void Update() override { ++updates; }
    void LateUpdate() override {}
    void FixedUpdate() override {}
    int updates = 0;
};

}  // namespace

TEST(FrameAllocation, AFrameThatChangesNothingAllocatesNothing) {
    EngineContext engine;
    Runtime& rt = engine.GetRuntime();
    std::vector<Idle*> behaviours;
    for (int i = 0; i < 50; ++i) {
        Entity* root = Entity::Create("root" + std::to_string(i), static_cast<Scene*>(nullptr));
        Entity* child = Entity::Create("child", &root->GetTransform());
        behaviours.push_back(child->AddComponent<Idle>());
    }
    int hookCalls = 0;
    for (int phase = 0; phase < kFramePhaseCount; ++phase)
        rt.AddHook(static_cast<FramePhase>(phase), [&hookCalls] { ++hookCalls; });
    // Warm-up: starts run, lists reach their sizes.
    for (int i = 0; i < 5; ++i)
        rt.Step(1.0 / 60.0);

    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 30; ++i)
        rt.Step(1.0 / 60.0);
    g_counting = false;

    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_EQ(behaviours.front()->updates, 35);
    EXPECT_GE(hookCalls, 35 * (kFramePhaseCount - 1));
}
