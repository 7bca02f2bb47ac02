#pragma once
// What the scene view's pointer means: the entity under a screen point, and
// where a dragged entity goes in the camera's plane. Screen points are in
// the camera's screen pixels, origin at the bottom left.
#include <optional>

#include "engine/core/Math.h"

namespace engine {
class Camera;
class Entity;
class Scene;
}  // namespace engine

namespace editor {

// The active entity whose renderer's world bounds the pointer's ray meets
// nearest to the camera; an entity inside a bigger one's box wins over it
// when both are hit at the same distance. Null when the ray hits none.
engine::Entity* PickEntity(const engine::Scene& scene, const engine::Camera& camera,
                           engine::Vec2 screenPoint);

// The world point under `screenPoint` on the plane through `anchor` facing
// the camera; none when the ray runs parallel to the plane.
std::optional<engine::Vec3> PointInCameraPlane(const engine::Camera& camera, engine::Vec2 screenPoint,
                                               engine::Vec3 anchor);

}  // namespace editor
