/*
 * Copies the chosen local channels of one transform into their lists, one entry per recordFrame
 * call, so the caller sets the sampling rate.
 */
#include "rope_v2/TransformTracker.h"

#include "engine/core/Transform.h"

namespace rope_v2 {

TransformTracker::TransformTracker(engine::Transform& targetObj, bool trackPos, bool trackRot,
                                   bool trackScale)
    : targetTransform(&targetObj), recordPos(trackPos), recordRot(trackRot), recordScale(trackScale) {}

bool TransformTracker::recordFrame() {
    engine::Transform* target = targetTransform.Get();
    if (!target)
        return false;
    // Index i means the same frame in each tracked list only while these flags stay unchanged
    // between calls.
    if (recordPos)
        posDataList.push_back(target->LocalPosition());
    if (recordRot)
        rotDataList.push_back(target->LocalRotation());
    if (recordScale)
        scaleDataList.push_back(target->LocalScale());
    return true;
}

}  // namespace rope_v2
