#pragma once
// Procedural meshes, shared per shape and size.
//   Capsule: along local y, total height (at least 2 * radius) end to end.
//   Round shapes (capsule, sphere, cylinder) are divided around finely
//   enough that no facet strays more than RoundTolerance (world units) from
//   the true surface, with at least MinRoundSegments and at most the
//   BuildCapsule / BuildCylinder defaults (32 around a sphere): thin limbs
//   get fewer, equally accurate, triangles than thick ones.
//   Sphere, Box: centred on the origin.
//   Quad: in the local x-y plane, facing -z (towards a default camera).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

namespace engine {

enum class PrimitiveType { Capsule, Sphere, Box, Quad, Cylinder };

namespace primitives {

std::shared_ptr<const Mesh> Capsule(float radius, float height);
std::shared_ptr<const Mesh> Sphere(float radius);
std::shared_ptr<const Mesh> Box(const Vec3& size);
std::shared_ptr<const Mesh> Quad(const Vec2& size);
std::shared_ptr<const Mesh> Cylinder(float radius, float height);

inline constexpr float RoundTolerance = 0.001f;
inline constexpr int MinRoundSegments = 12;
// Segments around a round shape of `radius` (see above), at most `most`.
int RoundSegments(float radius, int most);

// Builds without caching (tests, custom meshes).
std::unique_ptr<Mesh> BuildCapsule(float radius, float height, int segments = 24, int rings = 8);
std::unique_ptr<Mesh> BuildBox(const Vec3& size);
std::unique_ptr<Mesh> BuildQuad(const Vec2& size);
std::unique_ptr<Mesh> BuildCylinder(float radius, float height, int segments = 24);

// Drops the shared meshes (their GPU copies with them).
void ClearCache();

}  // namespace primitives
}  // namespace engine
