/*
 * Both methods start a linear tween on the entity's own transform and differ in angle, duration
 * and looping: one turn that ends, or a spin that repeats.
 */
#include "pose_v1/RotationsManager.h"

#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace pose_v1 {

LIMBER_REFLECT_CLASS(RotationsManager, framework::InjectedMono);

void RotationsManager::Reflect(engine::reflect::Registrar<RotationsManager>& r) {
    r.Field("withinStatesRotationSpeed", &RotationsManager::withinStatesRotationSpeed);
}

void RotationsManager::OnRotateAfterChangeState() {
    using engine::tween::RotateMode;
    // A full turn ends facing the way it began, so the mode has to allow angles of 360 and more.
    engine::tween::Tweens::Current()
        .Rotate(&GetTransform(), {0, 360, 0}, withinStatesRotationSpeed, RotateMode::Beyond360)
        .SetEase(engine::tween::Ease::Linear);
}

void RotationsManager::OnRotateAtFinish() {
    using engine::tween::RotateMode;
    // 3600 degrees in 20 s is a steady 180 degrees a second; a curved ease would change the speed
    // around each restart.
    engine::tween::Tweens::Current()
        .Rotate(&GetTransform(), {0, kFinishSpinDegrees, 0}, kFinishSpinSeconds, RotateMode::Beyond360)
        .SetEase(engine::tween::Ease::Linear)
        .SetLoops(-1, engine::tween::LoopType::Restart);
}

}  // namespace pose_v1
