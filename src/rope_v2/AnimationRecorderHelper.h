#pragma once
// Hierarchy paths for recorded curves: the names from just below the root
// down to the target, joined with '/', outermost first, and empty for the
// root itself. The same paths the animator binds clips by, so a pose
// recorded on one copy of the figure plays on any other.
#include <string>

namespace engine {
class Transform;
}

namespace rope_v2 {

class AnimationRecorderHelper {
  public:
    // `targetTransform` must be `rootTransform` or lie below it; a target
    // elsewhere is logged as an error and gives the empty path.
    static std::string GetTransformPathName(const engine::Transform& rootTransform,
                                            const engine::Transform& targetTransform);
};

}  // namespace rope_v2
