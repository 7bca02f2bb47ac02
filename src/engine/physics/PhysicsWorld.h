#pragma once
// One scene's rigid-body world.
//
// A world is made for a scene when the scene's first body, collider, joint
// or substep hook asks for it, and goes once it holds none of them (which
// is at the latest when the scene is unloaded: every member goes with its
// entity). The PhysicsSystem steps every world once per fixed step.
//
// A fixed step of dt (0.02 s by default) runs, in this order:
//   1. pending changes (bodies, colliders and joints added, removed or
//      edited) are built into the simulation;
//   2. each kinematic body takes its Transform's pose (or its MovePosition /
//      MoveRotation target) as the pose to reach by the end of the step; a
//      dynamic body whose Transform was set by someone else since physics
//      last wrote it is moved there (a teleport, no interpolation smear);
//   3. the simulation runs in internal steps of kSubstep (0.005 s): before
//      each one, kinematic bodies advance their share of the way to their
//      target, then the substep hooks run with dt = kSubstep;
//   4. each dynamic body's pose at the end of the step becomes its latest
//      simulated pose; the one before is kept for interpolation.
// Every frame the system writes each dynamic body's pose, interpolated
// between its last two simulated poses by Time::FixedInterpolation(), into
// its Transform, parents before children.
//
// Substep hooks are where couplings that need the short internal step live
// (ropes): inside one, Rigidbody::SimulatedPosition/Rotation, WorldPointOf,
// VelocityAtPoint and ApplyImpulseAtPoint read and act on the state of that
// substep. A hook added during a substep's dispatch is first called at the
// next substep; a removed one is not called from then on, also not later in
// the running dispatch; a hook may remove itself.
//
// Deterministic: the same members added in the same order, stepped with the
// same inputs, give bit-identical poses on one build. Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Ray.h"

class btTypedConstraint;

namespace engine {

class Collider;
class Entity;
struct PhysicsBody;
class Joint;
class PhysicsSystem;
class Rigidbody;
class Scene;

class PhysicsWorld {
  public:
    static constexpr float kSubstep = 0.005f;

    // The scene's world, made when it has none (needs an engine context).
    static PhysicsWorld& For(Scene& scene);
    // The scene's world, or null when it has none (nothing is made).
    static PhysicsWorld* Find(const Scene& scene);
    // The world of the entity's scene, or null.
    static PhysicsWorld* Of(const Entity& entity);

    PhysicsWorld(PhysicsSystem& system, Scene& scene);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Scene& GetScene() const { return scene_; }

    using SubstepHookId = int;
    // Ids are never reused; removing one that is gone (or 0) does nothing.
    SubstepHookId AddSubstepHook(std::function<void(float dt)> hook);
    void RemoveSubstepHook(SubstepHookId id);

    Vec3 Gravity() const { return gravity_; }
    void SetGravity(const Vec3& gravity);

    // One fixed step of `dt` seconds (see the top of this file).
    void Step(float dt);
    // Writes interpolated poses of dynamic bodies into their Transforms.
    void WriteTransforms(float fraction);

    // The nearest collider the ray meets within maxDistance on a layer of
    // `mask`. Disabled colliders and those of inactive entities are never
    // met. False (hit untouched) when nothing is.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = 1e30f,
                 LayerMask mask = LayerMask::Everything(),
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Whether nothing can move `body` but its owner: it is kinematic or has
    // every axis frozen, or a built FixedJoint holds it to the world or to
    // a body that is held still so (through any chain of fixed joints).
    // A rope end on such a body is a fixed point: the rope's pull would only
    // fight the joint (see Rope.h).
    bool IsHeldStill(const Rigidbody& body) const;
    // Whether nothing but its owner can move the point of `body` at
    // `localPoint` (the body's local space, as Joint anchors are given):
    // the body is held still, or a built joint on its entity, anchored at
    // that point, holds it to the world or to a body held still. Every
    // joint holds its anchor in place; a ball or hinge joint there leaves
    // the body free to turn about the point.
    bool IsPointHeldStill(const Rigidbody& body, const Vec3& localPoint) const;

    // Steps so far; simulated time is StepCount() * the fixed step.
    long StepCount() const { return stepCount_; }
    bool Empty() const;

    // Membership, called by the components.
    void AddBody(Rigidbody* body);
    void RemoveBody(Rigidbody* body);
    void AddCollider(Collider* collider);
    void RemoveCollider(Collider* collider);
    void AddJoint(Joint* joint);
    void RemoveJoint(Joint* joint);
    // Something about the members changed (a collider's shape, which body a
    // collider belongs to): rebuild before the next step or query.
    void MarkDirty() { dirty_ = true; }

    struct Impl;
    Impl& GetImpl() { return *impl_; }
    // The built constraint of a joint, or null.
    btTypedConstraint* ConstraintOf(const Joint& joint) const;
    // Builds what changed since the last step or query.
    void Refresh();

    // Pushes a body's mass, drag, gravity, kinematic flag and constraints
    // into the simulation.
    void ApplyBodySettings(PhysicsBody& body);

  private:
    Rigidbody* OwnerOf(const Collider& collider) const;
    void BuildStandalone(Collider& collider);
    void RemoveStandalone(Collider* collider);
    void BuildBodyShape(PhysicsBody& body);
    void BuildJoint(Joint& joint);
    void RemoveBuiltJoint(Joint* joint);
    void RunSubstepHooks(float dt);
    static void PreTick(void* world, float timeStep);
    friend struct Impl;

    PhysicsSystem& system_;
    Scene& scene_;
    std::unique_ptr<Impl> impl_;
    Vec3 gravity_{0, -9.81f, 0};
    bool dirty_ = true;
    long stepCount_ = 0;

    std::vector<Rigidbody*> bodies_;  // in the order they were added
    std::vector<Collider*> colliders_;
    std::vector<Joint*> joints_;

    struct SubstepHook {
        SubstepHookId id;  // 0 once removed
        std::function<void(float)> fn;
    };
    std::vector<SubstepHook> hooks_;
    std::vector<SubstepHook> pendingHooks_;
    int dispatching_ = 0;
    SubstepHookId nextHookId_ = 1;

    // Kinematic advance inside the running step.
    int substepIndex_ = 0;
    int substepCount_ = 0;
    float localTime_ = 0.f;    // mirrors the simulation's own step accumulator
    std::vector<bool> moved_;  // WriteTransforms' scratch, kept to spare the allocation
};

}  // namespace engine
