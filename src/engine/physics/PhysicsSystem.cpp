#include "engine/physics/PhysicsSystem.h"

#include <algorithm>

#include "engine/core/EngineContext.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

PhysicsSystem::PhysicsSystem() : runtime_(Runtime::Current()) {
    fixedHook_ =
        runtime_.AddHook(FramePhase::FixedStep, [this] { FixedStep(runtime_.Time().fixedDeltaTime); });
    writeHook_ = runtime_.AddHook(
        FramePhase::Update, [this] { WriteTransforms(runtime_.Time().fixedInterpolation); }, kWriteBackOrder);
}

PhysicsSystem::~PhysicsSystem() {
    // Worlds go before the hooks that step them; members left in a world
    // (entities outside any scene teardown) are told their world is gone.
    worlds_.clear();
    if (Runtime* runtime = Runtime::Find()) {
        runtime->RemoveHook(fixedHook_);
        runtime->RemoveHook(writeHook_);
    }
}

PhysicsSystem& PhysicsSystem::Current() {
    return EngineContext::Require().Get<PhysicsSystem>();
}

PhysicsSystem* PhysicsSystem::Find() {
    EngineContext* context = EngineContext::Current();
    return context ? context->Find<PhysicsSystem>() : nullptr;
}

PhysicsWorld& PhysicsSystem::WorldFor(Scene& scene) {
    if (PhysicsWorld* found = FindWorld(scene))
        return *found;
    worlds_.push_back(std::make_unique<PhysicsWorld>(*this, scene));
    return *worlds_.back();
}

PhysicsWorld* PhysicsSystem::FindWorld(const Scene& scene) const {
    for (const auto& w : worlds_) {
        if (&w->GetScene() == &scene)
            return w.get();
    }
    return nullptr;
}

void PhysicsSystem::DropEmptyWorlds() {
    // A world is not dropped under its own step: the caller is inside it.
    if (stepping_)
        return;
    std::erase_if(worlds_, [](const auto& w) { return w->Empty(); });
}

void PhysicsSystem::FixedStep(float dt) {
    stepping_ = true;
    // By index: a substep hook may make the world of another scene.
    for (size_t i = 0; i < worlds_.size(); ++i)
        worlds_[i]->Step(dt);
    stepping_ = false;
    DropEmptyWorlds();
}

void PhysicsSystem::WriteTransforms(float fraction) {
    for (const auto& w : worlds_)
        w->WriteTransforms(fraction);
}

}  // namespace engine
