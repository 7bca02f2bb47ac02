#pragma once
// The engine's physics service: one PhysicsWorld per scene that has bodies,
// stepped in the frame's fixed step, and the pose write-back of dynamic
// bodies each frame.
//
// Made on first use in the current engine context
// (`EngineContext::Get<PhysicsSystem>()`, which any body or collider does
// when it is enabled); it installs its frame hooks then and removes them
// when the context drops it. Frame hooks:
//   FixedStep  every world steps once (Time::FixedDeltaTime), after the
//              behaviours' FixedUpdate;
//   Update     (first of the phase's hooks) every world writes its dynamic
//              bodies' interpolated poses into their Transforms, so the
//              rest of the frame (animation, IK, rendering) sees them.
#include <memory>
#include <vector>

#include "engine/core/Runtime.h"

namespace engine {

class PhysicsWorld;
class Scene;

class PhysicsSystem {
  public:
    PhysicsSystem();
    ~PhysicsSystem();
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    // The current context's service, made when there is none.
    static PhysicsSystem& Current();
    // The same, or null outside a context or when none was made yet.
    static PhysicsSystem* Find();

    PhysicsWorld& WorldFor(Scene& scene);
    PhysicsWorld* FindWorld(const Scene& scene) const;
    int WorldCount() const { return static_cast<int>(worlds_.size()); }

    // Drops worlds that hold nothing any more.
    void DropEmptyWorlds();

    void FixedStep(float dt);
    void WriteTransforms(float fraction);

    static constexpr int kWriteBackOrder = -1000000;

    // See Physics::QueriesHitTriggers.
    bool queriesHitTriggers = true;

  private:
    Runtime& runtime_;
    Runtime::HookId fixedHook_ = 0;
    Runtime::HookId writeHook_ = 0;
    std::vector<std::unique_ptr<PhysicsWorld>> worlds_;  // in creation order
    bool stepping_ = false;
};

}  // namespace engine
