/*
 * Turns a transform a step towards a point; the transform overload passes on the target's world
 * position.
 */
#include "utils/LookAtMyTarget.h"

namespace utils {

void LookAtMyTarget::LookAtThis(engine::Transform& lookingTransform, const engine::Transform& target,
                                float rotationDeltaTime) {
    LookAtThis(lookingTransform, target.Position(), rotationDeltaTime);
}

void LookAtMyTarget::LookAtThis(engine::Transform& lookingTransform, const engine::Vec3& target,
                                float rotationDeltaTime) {
    const engine::Quat look = engine::math::LookRotation(target - lookingTransform.Position());
    // The fraction applies to the angle still left: with 0.1 and a fixed target, 90 degrees
    // shrinks to 81, then 72.9.
    lookingTransform.SetRotation(engine::math::Slerp(lookingTransform.Rotation(), look, rotationDeltaTime));
}

}  // namespace utils
