#pragma once
// Base of the collision shapes. A collider belongs to the nearest Rigidbody
// on its entity or above it (its attachedRigidbody) and is part of that
// body's shape; with none it is static: it stays where its Transform puts
// it (moving one costs a rebuild of its bounds at the next fixed step).
//
// A trigger is met by ray casts that ask for triggers and pushes nothing.
// A disabled collider, or one on an inactive entity, is in no world.
//
// Sizes are in the entity's local units: the Transform's scale when the
// collider is built applies. Change sizes through the setters (or call
// MarkChanged after writing fields), so the shape is rebuilt.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/reflect/Reflect.h"

class btCollisionShape;

namespace engine {

class PhysicsWorld;
class Rigidbody;

class Collider : public Behaviour {
  public:
    ~Collider() override;
    bool IsBuiltIn() const override { return true; }

    Vec3 Center() const { return center_; }
    void SetCenter(const Vec3& center);
    bool IsTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);

    // The body this collider is part of, or null for a static collider.
    Rigidbody* AttachedRigidbody() const;

    // Volume in world units, for spreading a body's mass.
    virtual float Volume(const Vec3& scale) const = 0;
    // A new shape in world units for the given lossy scale, centred on the
    // collider's centre (the caller places it).
    virtual btCollisionShape* MakeShape(const Vec3& scale) const = 0;

    void MarkChanged();

    PhysicsWorld* World() const { return world_; }
    static void Reflect(reflect::Registrar<Collider>& r);

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class PhysicsWorld;
    void Leave();

    Vec3 center_{0, 0, 0};
    bool isTrigger_ = false;

    PhysicsWorld* world_ = nullptr;
    Rigidbody* attached_ = nullptr;  // valid while in a world; resolved by the world
    bool attachResolved_ = false;
    bool changed_ = true;  // the shape or trigger flag changed since it was built
};

}  // namespace engine
