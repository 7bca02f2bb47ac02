#pragma once
// Draws a procedural mesh (capsule, sphere, box, quad, cylinder) or a mesh
// set in code, sized by its fields and the transform's scale.
#include <memory>

#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"

namespace engine {

class MeshRenderer final : public Renderer {
  public:
    PrimitiveType mesh = PrimitiveType::Capsule;
    // Capsule, sphere and cylinder radius; capsule and cylinder height
    // (end to end, along local y).
    float radius = 0.5f;
    float height = 2.f;
    // Box size; a quad uses x and y.
    Vec3 size{1, 1, 1};
    // Multiplies the material colour for this renderer only, so many
    // renderers can share one material in different colours.
    Color color = Color::White();

    // Replaces the procedural mesh (null goes back to it).
    void SetCustomMesh(std::shared_ptr<const Mesh> custom) { custom_ = std::move(custom); }
    const Mesh& GetMesh() const;

    Bounds WorldBounds() const override;

    // The segment (world end points) and radius this renderer's blob shadow
    // is cast from; false for shapes that cast none (boxes and quads, which
    // are floors and backdrops far more often than casters).
    bool ShadowCapsule(Vec3& a, Vec3& b, float& r) const;
    // The half sizes of the built-in box this renderer draws (in its local
    // frame); false for any other shape.
    bool BoxHalfExtents(Vec3& halfExtents) const;

    static void Reflect(reflect::Registrar<MeshRenderer>& r);

  protected:
    const Material& DefaultMaterial() const override;

  private:
    std::shared_ptr<const Mesh> custom_;
    mutable std::shared_ptr<const Mesh> cached_;
    mutable PrimitiveType cachedType_ = PrimitiveType::Capsule;
    mutable Vec4 cachedParams_{-1, -1, -1, -1};
};

template <>
struct reflect::EnumNames<PrimitiveType> {
    static const std::vector<std::pair<std::string, int>>* Get();
};

}  // namespace engine
