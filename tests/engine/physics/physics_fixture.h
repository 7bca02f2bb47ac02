/*
 * Gives each test its own engine context, and SetUp creates the active scene that the other
 * helpers work on. Ball and Box put entities into that scene, StepFixed advances the runtime, and
 * World returns the scene's physics world. A derived fixture that overrides SetUp has to call this
 * one before it uses Scene or the builders.
 */
#pragma once
// A code-built scene in its own engine context, stepped one fixed step per
// frame, with small builders for bodies and colliders.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace limber::testing {

class PhysicsTest : public ::testing::Test {
  protected:
    static constexpr double kFixed = 0.02;

    engine::Runtime& Runtime() { return engine_.GetRuntime(); }
    // Looked up on each call, so after another CreateScene the builders work on the new active
    // scene. Don't keep the reference across such a call.
    engine::Scene& Scene() { return *Runtime().Scenes().ActiveScene(); }

    void SetUp() override { Runtime().Scenes().CreateScene("physics"); }

    // Frames of exactly one fixed step each.
    void StepFixed(int steps = 1) {
        for (int i = 0; i < steps; ++i)
            Runtime().Step(kFixed);
    }

    engine::Entity* Ball(const std::string& name, const engine::Vec3& position, float radius, bool body,
                         engine::Transform* parent = nullptr) {
        engine::Entity* e =
            parent ? engine::Entity::Create(name, parent) : engine::Entity::Create(name, &Scene());
        // World position, even under a parent: a part given {5, 0, 1} below a root at {5, 0, 0}
        // lies 1 m from it.
        e->GetTransform().SetPosition(position);
        // Without a body, a ball under a parent with a Rigidbody becomes a part of that body.
        if (body)
            e->AddComponent<engine::Rigidbody>();
        e->AddComponent<engine::SphereCollider>()->SetRadius(radius);
        return e;
    }

    engine::Entity* Box(const std::string& name, const engine::Vec3& position, const engine::Vec3& size) {
        engine::Entity* e = engine::Entity::Create(name, &Scene());
        e->GetTransform().SetPosition(position);
        e->AddComponent<engine::BoxCollider>()->SetSize(size);
        return e;
    }

    engine::PhysicsWorld& World() { return engine::PhysicsWorld::For(Scene()); }

  private:
    engine::EngineContext engine_;
};

}  // namespace limber::testing
