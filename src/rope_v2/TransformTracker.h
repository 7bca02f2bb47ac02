#pragma once
// Samples one transform's local pose frame by frame into plain lists, for
// the channels asked for at construction; the lists of the channels not
// tracked stay empty. A tool for looking at motion; the level does not use
// it.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}

namespace rope_v2 {

class TransformTracker {
  public:
    TransformTracker(engine::Transform& targetObj, bool trackPos, bool trackRot, bool trackScale);

    // Appends the target's present local position, rotation and scale to
    // the tracked lists. False, recording nothing, once the target is gone.
    bool recordFrame();

    engine::Ref<engine::Transform> targetTransform;
    bool recordPos = false;
    bool recordRot = false;
    bool recordScale = false;
    std::vector<engine::Vec3> posDataList;
    std::vector<engine::Quat> rotDataList;
    std::vector<engine::Vec3> scaleDataList;
};

}  // namespace rope_v2
