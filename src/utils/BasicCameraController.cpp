/*
 * Turns the pointer's movement between frames into a camera move. Start caches the transform that
 * Update works on, and `_previousPos` carries the pointer from one frame to the next.
 */
#include "utils/BasicCameraController.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "utils/InputNormalized.h"

namespace utils {

LIMBER_REFLECT_CLASS(BasicCameraController, engine::Behaviour);

void BasicCameraController::Reflect(engine::reflect::Registrar<BasicCameraController>& r) {
    r.Field("Speed", &BasicCameraController::Speed);
}

void BasicCameraController::Start() {
    _previousPos = InputNormalized::GetMousePos();
    _tr = &GetTransform();
}

void BasicCameraController::Update() {
    // A press sets a new starting point, so pointer travel while the button was up does not count
    // as a drag.
    if (engine::Input::GetMouseButtonDown(0))
        _previousPos = InputNormalized::GetMousePos();
    if (!engine::Input::GetMouseButton(0))
        return;
    const engine::Vec2 now = InputNormalized::GetMousePos();
    const engine::Vec2 d = now - _previousPos;
    engine::Vec3 direction = -_tr->Right() * d.x - _tr->Up() * d.y;
    // Dropped before normalizing, so a tilted camera still moves over the ground at full Speed.
    direction.y = 0.f;
    // A still pointer gives a zero vector, which stays zero.
    direction = engine::math::Normalized(direction);
    _tr->SetPosition(_tr->Position() + direction * engine::Time::DeltaTime() * Speed);
    _previousPos = now;
}

}  // namespace utils
