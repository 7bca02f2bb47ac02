// A frame in which nothing changes allocates nothing: behaviours updating,
// hooks dispatched, time advancing. This executable counts allocations
// (support/CountingAllocator.h), so it stays apart from the other suites.
#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "support/CountingAllocator.h"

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

    const long before = limber_support::AllocationCount();
    for (int i = 0; i < 30; ++i)
        rt.Step(1.0 / 60.0);
    const long allocated = limber_support::AllocationCount() - before;

    EXPECT_EQ(allocated, 0);
    EXPECT_EQ(behaviours.front()->updates, 35);
    EXPECT_GE(hookCalls, 35 * (kFramePhaseCount - 1));
}
