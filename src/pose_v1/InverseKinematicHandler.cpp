/*
 * Turns pointer input into movement of one limb handle at a time. Each frame runs press, hold and
 * release in that order, sharing `_currentEffector`: the press picks it, the hold moves it and the
 * release lets it go. The state and `touchHeld` written here are what the pose checker reads.
 */
#include "pose_v1/InverseKinematicHandler.h"

#include "engine/core/Entity.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "pose_v1/Effector.h"
#include "pose_v1/MovingPoint.h"

namespace pose_v1 {

LIMBER_REFLECT_CLASS(InverseKinematicHandler, framework::InjectedMono);

void InverseKinematicHandler::Reflect(engine::reflect::Registrar<InverseKinematicHandler>& r) {
    r.Field("ikLerpSpeed", &InverseKinematicHandler::ikLerpSpeed);
    r.Field("bodyPartLayer", &InverseKinematicHandler::bodyPartLayer);
}

void InverseKinematicHandler::OnSyncStart() {
    _mainCamera = engine::Camera::Main();
}

void InverseKinematicHandler::Update() {
    InputResearch();
}

void InverseKinematicHandler::InputResearch() {
    if (engine::Input::GetMouseButtonDown(0)) {
        // The pick must come first: the tap position is worked out at the depth of the picked
        // effector, and is zero without one.
        OnRayCastTarget();
        _firstTapPosition = ShowScreenPointInSpaceForEffector();
    }
    Effector* effector = _currentEffector.Get();
    if (!effector)
        return;
    if (engine::Input::GetMouseButton(0)) {
        const engine::Vec3 p = ShowScreenPointInSpaceForEffector();
        _targetPosition = p;
        // Measured from the touch-down point, not from the last frame, so bringing the finger back
        // inside the zone pauses the movement.
        if (engine::math::Distance(p, _firstTapPosition) > kDeadZone) {
            // At the default speed of 5, a 0.02 s frame gives t = 0.1, so a handle 2 units away
            // moves 0.2. Frames of 0.2 s or longer clamp to 1 and land on the finger without
            // overshooting.
            const float t = engine::math::Clamp(engine::Time::DeltaTime() * ikLerpSpeed, 0.f, 1.f);
            const engine::Vec3 position = effector->Position();
            effector->SetPosition(position + (_targetPosition - position) * t);
            effector->state = EffectorState::Held;
            // Keeps the pose checker from snapping the handle while it is still being dragged over
            // its target.
            effector->touchHeld = true;
        }
    }
    if (engine::Input::GetMouseButtonUp(0)) {
        effector->touchHeld = false;
        // Applies to a tap inside the dead zone too, so the pose checker then treats it like a
        // finished drag.
        effector->state = EffectorState::Lost;
        _currentEffector = nullptr;
    }
}

void InverseKinematicHandler::OnRayCastTarget() {
    engine::Camera* camera = _mainCamera.Get();
    if (!camera)
        return;
    const engine::Vec3 pointer = engine::Input::MousePosition();
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(camera->ScreenPointToRay(pointer), hit, kRayLength, bodyPartLayer))
        return;
    engine::Entity* entity = hit.GetEntity();
    MovingPoint* point = entity ? entity->GetComponent<MovingPoint>() : nullptr;
    if (!point)
        return;
    Effector* effector = point->effector.Get();
    _currentEffector = effector && effector->state != EffectorState::Saved ? effector : nullptr;
}

engine::Vec3 InverseKinematicHandler::ShowScreenPointInSpaceForEffector() const {
    Effector* effector = _currentEffector.Get();
    engine::Camera* camera = _mainCamera.Get();
    if (!effector || !camera)
        return {0, 0, 0};
    // The z of a screen point is its depth from the camera; handing it back to ScreenToWorldPoint
    // keeps the handle at its present depth.
    const float depth = camera->WorldToScreenPoint(effector->Position()).z;
    const engine::Vec3 pointer = engine::Input::MousePosition();
    return camera->ScreenToWorldPoint({pointer.x, pointer.y, depth});
}

}  // namespace pose_v1
