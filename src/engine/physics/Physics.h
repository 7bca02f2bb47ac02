#pragma once
// Scene-wide physics queries over the loaded scenes' worlds.
#include "engine/physics/LayerMask.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Ray.h"

namespace engine {

class Scene;

class Physics {
  public:
    // Whether queries that say UseGlobal meet trigger colliders, in the
    // current engine context (true until set).
    static bool QueriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);

    // The nearest hit over every loaded scene's world (see
    // PhysicsWorld::Raycast). False, hit untouched, when nothing is met.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = 1e30f,
                        LayerMask mask = LayerMask::Everything(),
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, float maxDistance = 1e30f, LayerMask mask = LayerMask::Everything(),
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The same in one scene's world only.
    static bool Raycast(Scene& scene, const Ray& ray, RaycastHit& hit, float maxDistance = 1e30f,
                        LayerMask mask = LayerMask::Everything(),
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
};

}  // namespace engine
