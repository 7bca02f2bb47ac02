#pragma once
// What a ray cast reports about the nearest thing it met.
#include "engine/core/Math.h"

namespace engine {

class Collider;
class Entity;
class Rigidbody;
class Transform;

struct RaycastHit {
    Vec3 point{0, 0, 0};   // world
    Vec3 normal{0, 0, 0};  // world, unit, facing the ray
    float distance = 0.f;  // from the ray's origin, world units
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's attached body; null for a static collider

    Entity* GetEntity() const;
    Transform* GetTransform() const;
};

// Whether a query meets trigger colliders; UseGlobal follows
// Physics::queriesHitTriggers.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

}  // namespace engine
