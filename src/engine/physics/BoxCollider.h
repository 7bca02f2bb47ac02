#pragma once
// A box of size (full edge lengths) around the centre, along the entity's axes.
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider final : public Collider {
  public:
    Vec3 Size() const { return size_; }
    void SetSize(const Vec3& size);

    float Volume(const Vec3& scale) const override;
    btCollisionShape* MakeShape(const Vec3& scale) const override;

    static void Reflect(reflect::Registrar<BoxCollider>& r);

  private:
    Vec3 size_{1, 1, 1};
};

}  // namespace engine
