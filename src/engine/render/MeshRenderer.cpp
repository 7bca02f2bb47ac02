/*
 * Chooses the mesh to draw: a custom one if set, otherwise a primitive built on demand from the
 * public fields. GetMesh compares those fields with the ones last built from, so they can be
 * changed freely without notifying the renderer. Bounds come from the same mesh, while the box and
 * shadow queries work from the fields and therefore refuse custom meshes.
 */
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"

namespace engine {

LIMBER_REFLECT_CLASS(MeshRenderer, engine::Renderer);

const std::vector<std::pair<std::string, int>>* reflect::EnumNames<PrimitiveType>::Get() {
    static const std::vector<std::pair<std::string, int>> names = {
        {"Capsule", 0}, {"Sphere", 1}, {"Box", 2}, {"Quad", 3}, {"Cylinder", 4}};
    return &names;
}

void MeshRenderer::Reflect(reflect::Registrar<MeshRenderer>& r) {
    r.Field("mesh", &MeshRenderer::mesh);
    r.Field("radius", &MeshRenderer::radius);
    r.Field("height", &MeshRenderer::height);
    r.Field("size", &MeshRenderer::size);
    r.Field("color", &MeshRenderer::color);
}

const Material& MeshRenderer::DefaultMaterial() const {
    return engine::DefaultMaterial("Lit");
}

const Mesh& MeshRenderer::GetMesh() const {
    if (custom_)
        return *custom_;
    // The key holds the fields for the shape's group, so changing radius on a box rebuilds
    // nothing. The type is compared separately because a capsule and a cylinder can share the same
    // radius and height.
    const Vec4 params = mesh == PrimitiveType::Box || mesh == PrimitiveType::Quad
                            ? Vec4(size, 0)
                            : Vec4(radius, height, 0, 0);
    if (!cached_ || cachedType_ != mesh || cachedParams_ != params) {
        switch (mesh) {
            case PrimitiveType::Capsule:
                cached_ = primitives::Capsule(radius, height);
                break;
            case PrimitiveType::Sphere:
                cached_ = primitives::Sphere(radius);
                break;
            case PrimitiveType::Box:
                cached_ = primitives::Box(size);
                break;
            case PrimitiveType::Quad:
                cached_ = primitives::Quad(Vec2(size));
                break;
            case PrimitiveType::Cylinder:
                cached_ = primitives::Cylinder(radius, height);
                break;
            default:
                cached_ = primitives::Box(size);
                break;
        }
        cachedType_ = mesh;
        cachedParams_ = params;
    }
    return *cached_;
}

Bounds MeshRenderer::WorldBounds() const {
    return Bounds::Transformed(GetMesh().LocalBounds(), GetTransform().LocalToWorldMatrix());
}

bool MeshRenderer::BoxHalfExtents(Vec3& halfExtents) const {
    if (custom_ || mesh != PrimitiveType::Box)
        return false;
    // Local size only; the transform's scale is not applied, unlike in ShadowCapsule.
    halfExtents = size * 0.5f;
    return true;
}

bool MeshRenderer::ShadowCapsule(Vec3& a, Vec3& b, float& r) const {
    if (custom_ || mesh == PrimitiveType::Box || mesh == PrimitiveType::Quad)
        return false;
    const Transform& t = GetTransform();
    // The absolute value keeps the radius positive under mirrored scales.
    const Vec3 scale = glm::abs(t.LossyScale());
    // A capsule has one radius, so uneven scaling takes the wider of x and z.
    const float across = std::max(scale.x, scale.z);
    r = radius * across;
    float half = 0.f;
    // The round ends add r beyond the segment, so it is shortened by r: height 2 and radius 0.5 at
    // scale 1 give half = 0.5, reaching 1 from the centre. A cylinder gives up only half of r,
    // here 0.75. Clamping at 0 turns squat shapes into a sphere, as a sphere already is.
    if (mesh == PrimitiveType::Capsule)
        half = std::max(height * 0.5f * scale.y - r, 0.f);
    else if (mesh == PrimitiveType::Cylinder)
        half = std::max(height * 0.5f * scale.y - r * 0.5f, 0.f);
    const Vec3 centre = t.Position();
    const Vec3 up = t.Up();
    a = centre - up * half;
    b = centre + up * half;
    // With a zero radius the outputs are already written, but the result is false and the caller
    // should ignore them.
    return r > 0.f;
}

}  // namespace engine
