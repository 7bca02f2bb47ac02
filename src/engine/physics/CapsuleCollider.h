#pragma once
// A capsule: radius, height end to end (at least twice the radius), along
// the entity's x (direction 0), y (1, the default) or z (2) axis.
#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider final : public Collider {
  public:
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    float Height() const { return height_; }
    void SetHeight(float height);
    int Direction() const { return direction_; }
    void SetDirection(int axis);  // clamped to 0..2

    float Volume(const Vec3& scale) const override;
    btCollisionShape* MakeShape(const Vec3& scale) const override;

    static void Reflect(reflect::Registrar<CapsuleCollider>& r);

  private:
    float radius_ = 0.5f;
    float height_ = 2.f;
    int direction_ = 1;
};

}  // namespace engine
