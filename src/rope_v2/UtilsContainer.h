#pragma once
// Screen and camera helpers of the second version, all over the scene's main
// camera (the first enabled camera tagged "MainCamera"). Without a main
// camera there is no screen: the screen point is the zero vector and the
// world point under the pointer is the point asked about, so a drag moves
// nothing instead of flinging a particle.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/reflect/Reflect.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

namespace rope_v2 {

class UtilsContainer final : public engine::Behaviour {
  public:
    // Null without a main camera.
    static engine::Transform* CameraTransform();
    // x and y in pixels from the bottom left, z the depth in front of the
    // camera in world units.
    static engine::Vec3 CameraWorldToScreenPoint(const engine::Vec3& position);
    // The world point under the pointer, at the depth `targetPosition` has
    // in front of the camera.
    static engine::Vec3 ScreenToWorldPoint(const engine::Vec3& targetPosition);

    static void Reflect(engine::reflect::Registrar<UtilsContainer>& r);

  private:
    static engine::Camera* MainCamera();
};

}  // namespace rope_v2
