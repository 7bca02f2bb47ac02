/*
 * Both queries start from the camera's ray through a screen point. Picking walks the active
 * hierarchy depth first, tests the world box of each enabled renderer and carries one best
 * candidate along, ranked by entry distance and then by box size. The plane query intersects the
 * ray with a plane through an anchor point. Nothing is kept between calls.
 */
#include "editor/ScenePicking.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace editor {
namespace {

// Slab test; the entry distance, or none (a ray starting inside gives 0).
std::optional<float> Hit(const engine::Ray& ray, const engine::Bounds& box) {
    // Starting near at 0 rejects boxes behind the origin: their exit distance is negative, so near
    // ends up above far.
    float near = 0.f, far = std::numeric_limits<float>::max();
    for (int axis = 0; axis < 3; ++axis) {
        const float lo = box.center[axis] - box.extents[axis], hi = box.center[axis] + box.extents[axis];
        const float d = ray.direction[axis], o = ray.origin[axis];
        // A ray parallel to this slab has no crossing to divide out; it can only hit if its origin
        // already lies between the two faces.
        if (std::fabs(d) < 1e-8f) {
            if (o < lo || o > hi)
                return std::nullopt;
            continue;
        }
        float t0 = (lo - o) / d, t1 = (hi - o) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
        if (near > far)
            return std::nullopt;
    }
    return near;
}

// Built from half extents, so an eighth of the real volume, which is enough for comparing boxes.
float Volume(const engine::Bounds& box) {
    return box.extents.x * box.extents.y * box.extents.z;
}

}  // namespace

engine::Entity* PickEntity(const engine::Scene& scene, const engine::Camera& camera,
                           engine::Vec2 screenPoint) {
    const engine::Ray ray = camera.ScreenPointToRay(screenPoint);
    engine::Entity* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max(), bestVolume = 0.f;
    // Pushed in reverse so that the first root is popped first; on a full tie the entity earlier
    // in the hierarchy therefore stays.
    std::vector<engine::Entity*> stack(scene.RootEntities().rbegin(), scene.RootEntities().rend());
    while (!stack.empty()) {
        engine::Entity* e = stack.back();
        stack.pop_back();
        if (!e->ActiveInHierarchy())
            continue;
        if (const auto* renderer = e->GetComponent<engine::Renderer>(); renderer && renderer->Enabled()) {
            const engine::Bounds box = renderer->WorldBounds();
            if (const std::optional<float> distance = Hit(ray, box)) {
                const float volume = Volume(box);
                const bool nearer = *distance < bestDistance - 1e-4f;
                // With boxes of extents 1 and 0.5 both entered at 5, the volumes are 1 and 0.125,
                // so the smaller one wins.
                const bool tie = std::fabs(*distance - bestDistance) <= 1e-4f && volume < bestVolume;
                if (!best || nearer || tie) {
                    best = e;
                    bestDistance = *distance;
                    bestVolume = volume;
                }
            }
        }
        const auto& children = e->GetTransform().Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back((*it)->GetEntity());
    }
    return best;
}

std::optional<engine::Vec3> PointInCameraPlane(const engine::Camera& camera, engine::Vec2 screenPoint,
                                               engine::Vec3 anchor) {
    const engine::Ray ray = camera.ScreenPointToRay(screenPoint);
    const engine::Vec3 normal = camera.GetTransform().Forward();
    const float facing = glm::dot(ray.direction, normal);
    if (std::fabs(facing) < 1e-6f)
        return std::nullopt;
    // Depth along the normal divided by the ray's share of it: an anchor 4 deep with facing 0.8
    // gives t = 5.
    const float t = glm::dot(anchor - ray.origin, normal) / facing;
    return ray.GetPoint(t);
}

}  // namespace editor
