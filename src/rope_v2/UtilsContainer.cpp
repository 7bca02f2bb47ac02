/*
 * Projects points between the world and the screen through whichever camera is main at the moment
 * of the call. No camera is kept between calls, so each helper looks it up again and handles its
 * absence itself.
 */
#include "rope_v2/UtilsContainer.h"

#include "engine/input/Input.h"
#include "engine/render/Camera.h"

namespace rope_v2 {

LIMBER_REFLECT_CLASS(UtilsContainer, engine::Behaviour);

void UtilsContainer::Reflect(engine::reflect::Registrar<UtilsContainer>&) {}

engine::Camera* UtilsContainer::MainCamera() {
    return engine::Camera::Main();
}

engine::Transform* UtilsContainer::CameraTransform() {
    engine::Camera* camera = MainCamera();
    return camera ? &camera->GetTransform() : nullptr;
}

engine::Vec3 UtilsContainer::CameraWorldToScreenPoint(const engine::Vec3& position) {
    engine::Camera* camera = MainCamera();
    return camera ? camera->WorldToScreenPoint(position) : engine::Vec3(0);
}

engine::Vec3 UtilsContainer::ScreenToWorldPoint(const engine::Vec3& targetPosition) {
    engine::Camera* camera = MainCamera();
    if (!camera)
        return targetPosition;
    // The pointer has no depth of its own, so the target's is borrowed: a point 5 units ahead of
    // the camera comes back 5 units ahead, under the pointer.
    const float depth = camera->WorldToScreenPoint(targetPosition).z;
    const engine::Vec3 pointer = engine::Input::MousePosition();
    return camera->ScreenToWorldPoint({pointer.x, pointer.y, depth});
}

}  // namespace rope_v2
