#pragma once
// Clips bound to the transforms below one root. Bind resolves every path
// once (and may allocate); Sample, Blend and Apply then run on indices and
// curve pointers alone, with no lookup and no allocation.
//
// Validity: the curve pointers point into the clips as they were at Bind. A
// change of a clip's curves (its Revision) or a clip's destruction means the
// binding must be made again before the next Sample; the animator checks
// both every frame. Transforms are held weakly: a bone destroyed after Bind
// is skipped by Apply.
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}

namespace engine::anim {

struct BonePose {
    Vec3 position{0.f};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1.f};
    bool active = true;
};

// The pose a bone had before any clip was bound to it, by instance id: what
// a channel one clip animates and another does not falls back to. Kept by
// the owner across re-binds, so that binding again mid-motion does not take
// an animated pose for the rest pose.
using RestPoses = std::unordered_map<int64_t, BonePose>;

class HierarchyBinding {
  public:
    // Paths no transform answers to are skipped with one warning each.
    // Null clips bind nothing (their poses are the rest pose).
    void Bind(Transform& root, std::span<const AnimationClip* const> clips, RestPoses& rest);
    void Bind(Transform& root, std::span<const AnimationClip* const> clips);

    size_t TargetCount() const { return targets_.size(); }
    size_t ClipCount() const { return clipCount_; }

    // Clip `clip`'s pose at `time` (already wrapped into the clip) into
    // `out`, which holds TargetCount() entries.
    void Sample(size_t clip, float time, std::vector<BonePose>& out) const;
    // out = a blended towards b by w: positions and scales lerped, rotations
    // normalised-lerped the short way round, the active flag of the nearer.
    static void Blend(const std::vector<BonePose>& a, const std::vector<BonePose>& b, float w,
                      std::vector<BonePose>& out);
    // Writes the channels some bound clip animates; leaves the others alone.
    void Apply(const std::vector<BonePose>& pose) const;

    // Pose buffers sized by Bind, for the owner's samples and blends.
    std::vector<BonePose>& Scratch(int index) { return scratch_[index]; }

  private:
    enum Channel : uint8_t { kPosition = 1, kRotation = 2, kScale = 4, kActive = 8 };
    struct Target {
        Ref<Transform> transform;
        BonePose rest;
        uint8_t channels = 0;
    };
    std::vector<Target> targets_;
    size_t clipCount_ = 0;
    // [clip][target][property]; null where the clip leaves the channel at rest.
    std::vector<const AnimationCurve*> curves_;
    std::vector<BonePose> scratch_[3];
};

}  // namespace engine::anim
