/*
 * Works out a field of view from the frame's size, its distance and the camera's aspect, and
 * writes it to the Camera on the same entity, overwriting any value set there earlier.
 */
#include "engine/render/CameraFit.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"

namespace engine {

LIMBER_REFLECT_CLASS(CameraFit, engine::Behaviour);

void CameraFit::Reflect(reflect::Registrar<CameraFit>& r) {
    r.Field("frameWidth", &CameraFit::frameWidth);
    r.Field("frameHeight", &CameraFit::frameHeight);
    r.Field("frameDistance", &CameraFit::frameDistance);
}

float CameraFit::FieldOfViewFor(float aspect) const {
    const float distance = std::max(frameDistance, 1e-3f);
    const float halfHeight = std::max(frameHeight, 0.f) * 0.5f;
    // The height the view needs so the width fits at this aspect.
    const float halfHeightForWidth = std::max(frameWidth, 0.f) * 0.5f / std::max(aspect, 1e-3f);
    // For the default 8 x 12 frame at aspect 0.5, the width needs a half height of 8, more than 6,
    // giving about 77 degrees.
    const float half = std::atan(std::max(halfHeight, halfHeightForWidth) / distance);
    return std::min(2.f * half * math::Rad2Deg, 170.f);
}

void CameraFit::LateUpdate() {
    if (Camera* camera = GetComponent<Camera>())
        camera->fieldOfView = FieldOfViewFor(camera->Aspect());
}

}  // namespace engine
