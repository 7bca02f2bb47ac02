#pragma once
// Records one transform's local pose into curves, one per float: local
// position x/y/z, local rotation x/y/z/w and local scale x/y/z, each named
// by its clip property ("localPosition.x", ...), so that a clip takes them
// as they are:
//
//   for (const RecordedCurve& c : recorder.Curves())
//       clip.SetCurve(recorder.PathName(), typeid(Transform), c.property, c.curve);
//   clip.EnsureQuaternionContinuity();
//
// Rotations are recorded as read, signs and all; the clip mends them.
#include <string>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}

namespace engine::anim {

struct RecordedCurve {
    std::string property;
    AnimationCurve curve;
};

class TransformCurveRecorder {
  public:
    // `path` is what the curves will be bound to in a clip (HierarchyPath
    // from the clip's root); the transform is watched weakly.
    TransformCurveRecorder(std::string path, Transform& transform);

    // Adds the transform's present local pose as keys at `time` seconds (a
    // time already recorded is overwritten). False, recording nothing, once
    // the transform is destroyed.
    bool TakeSnapshot(float time);
    // Drops what was recorded; the path and the transform stay.
    void ResetRecording();

    const std::vector<RecordedCurve>& Curves() const { return curves_; }
    const std::string& PathName() const { return path_; }
    Transform* Target() const { return transform_.Get(); }

  private:
    std::string path_;
    Ref<Transform> transform_;
    std::vector<RecordedCurve> curves_;
};

}  // namespace engine::anim
