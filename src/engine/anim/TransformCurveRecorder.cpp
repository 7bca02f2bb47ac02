/*
 * Samples a transform's local pose into ten parallel float curves, created by the constructor and
 * extended by TakeSnapshot.
 */
#include "engine/anim/TransformCurveRecorder.h"

#include "engine/anim/AnimationClip.h"
#include "engine/core/Transform.h"

namespace engine::anim {

TransformCurveRecorder::TransformCurveRecorder(std::string path, Transform& transform)
    : path_(std::move(path)), transform_(&transform) {
    for (int p = 0; p <= static_cast<int>(CurveProperty::ScaleZ); ++p)
        curves_.push_back(RecordedCurve{PropertyName(static_cast<CurveProperty>(p)), {}});
}

bool TransformCurveRecorder::TakeSnapshot(float time) {
    const Transform* t = transform_.Get();
    if (!t)
        return false;
    const Vec3 p = t->LocalPosition();
    const Quat q = t->LocalRotation();
    const Vec3 s = t->LocalScale();
    // The order must match CurveProperty from its first value to ScaleZ, as curves_ was filled
    // that way; swapping two values would record them under each other's names.
    const float values[] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z};
    for (size_t i = 0; i < curves_.size(); ++i)
        curves_[i].curve.AddKey(time, values[i]);
    return true;
}

void TransformCurveRecorder::ResetRecording() {
    for (RecordedCurve& c : curves_)
        c.curve = AnimationCurve();
}

}  // namespace engine::anim
