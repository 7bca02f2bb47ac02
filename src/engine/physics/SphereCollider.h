#pragma once
// A ball of radius around the centre.
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider final : public Collider {
  public:
    float Radius() const { return radius_; }
    void SetRadius(float radius);

    float Volume(const Vec3& scale) const override;
    btCollisionShape* MakeShape(const Vec3& scale) const override;

    static void Reflect(reflect::Registrar<SphereCollider>& r);

  private:
    float radius_ = 0.5f;
};

}  // namespace engine
