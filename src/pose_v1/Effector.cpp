/*
 * Moves a limb handle's transform, either directly for the drag or by tween for the snap and the
 * return, and keeps its state in step.
 */
#include "pose_v1/Effector.h"

#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace pose_v1 {

LIMBER_REFLECT_CLASS(Effector, framework::InjectedMono);

void Effector::Reflect(engine::reflect::Registrar<Effector>& r) {
    r.Field("part", &Effector::part);
    r.Field("girlID", &Effector::girlID);
    r.Field("state", &Effector::state);
}

void Effector::OnSyncStart() {
    initialPosition = Position();
}

engine::Vec3 Effector::Position() const {
    return GetTransform().Position();
}

void Effector::SetPosition(const engine::Vec3& world) {
    GetTransform().SetPosition(world);
}

void Effector::MoveToTargetPosition(const engine::Vec3& targetPosition, float duration) {
    // The return tween neither reads nor sets `moving`, so a handle sent back can still snap
    // later.
    if (moving)
        return;
    state = EffectorState::Saved;
    engine::tween::Tweens::Current().Move(&GetTransform(), targetPosition, duration);
    moving = true;
}

void Effector::ReturnToInitialPosition(float duration) {
    // Free also keeps the pose checker from sending the handle back again next frame.
    state = EffectorState::Free;
    engine::tween::Tweens::Current().Move(&GetTransform(), initialPosition, duration);
}

}  // namespace pose_v1
