/*
 * Answers ray casts by handing them to the PhysicsWorld of one scene, or of each loaded scene in
 * turn. Worlds are only looked up, not made, so a scene without one gives no hit. The trigger
 * setting is kept by the current context's PhysicsSystem.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Entity.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Entity* RaycastHit::GetEntity() const {
    return collider ? collider->GetEntity() : nullptr;
}

Transform* RaycastHit::GetTransform() const {
    return collider ? &collider->GetTransform() : nullptr;
}

bool Physics::QueriesHitTriggers() {
    return PhysicsSystem::Current().queriesHitTriggers;
}

void Physics::SetQueriesHitTriggers(bool hit) {
    PhysicsSystem::Current().queriesHitTriggers = hit;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask,
                      QueryTriggerInteraction triggers) {
    bool found = false;
    for (const auto& scene : Runtime::Current().Scenes().Scenes()) {
        PhysicsWorld* world = PhysicsWorld::Find(*scene);
        // Each world fills its own candidate, so hit holds the nearest so far: distances 5, 3 and
        // 4 leave 3. On a tie the earlier scene wins.
        RaycastHit candidate;
        if (world && world->Raycast(ray, candidate, maxDistance, mask, triggers) &&
            (!found || candidate.distance < hit.distance)) {
            hit = candidate;
            found = true;
        }
    }
    return found;
}

bool Physics::Raycast(const Ray& ray, float maxDistance, LayerMask mask, QueryTriggerInteraction triggers) {
    // The hit is worked out all the same.
    RaycastHit ignored;
    return Raycast(ray, ignored, maxDistance, mask, triggers);
}

bool Physics::Raycast(Scene& scene, const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask,
                      QueryTriggerInteraction triggers) {
    PhysicsWorld* world = PhysicsWorld::Find(scene);
    return world && world->Raycast(ray, hit, maxDistance, mask, triggers);
}

}  // namespace engine
