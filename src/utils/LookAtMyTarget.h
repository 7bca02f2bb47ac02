#pragma once
#include "engine/core/Transform.h"

namespace utils {

class LookAtMyTarget {
  public:
    // Turns `lookingTransform` part of the way towards facing `target`: the
    // spherical interpolation from its rotation to the look rotation of
    // target - position, by `rotationDeltaTime` (clamped to 0..1). A target
    // at the transform's own position looks along the identity rotation.
    static void LookAtThis(engine::Transform& lookingTransform, const engine::Transform& target,
                           float rotationDeltaTime);
    static void LookAtThis(engine::Transform& lookingTransform, const engine::Vec3& target,
                           float rotationDeltaTime);
};

}  // namespace utils
