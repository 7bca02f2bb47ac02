#pragma once
// One animated float: keys sorted by time, interpolated linearly between
// neighbours; before the first key the first value holds, after the last key
// the last value holds. Linear on purpose: clips are sampled poses and
// recordings, where the keys are the data and tangents would only invent
// motion between them (and overshoot a rotation component past its range).
#include <cstddef>
#include <vector>

namespace engine::anim {

struct Keyframe {
    float time = 0.f;
    float value = 0.f;
    bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
  public:
    AnimationCurve() = default;
    // Keys in any order; equal times keep the last one given.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // Inserts in time order; a key at a time already present replaces it.
    void AddKey(float time, float value);
    const std::vector<Keyframe>& Keys() const { return keys_; }
    std::vector<Keyframe>& MutableKeys() { return keys_; }  // caller keeps the time order
    size_t KeyCount() const { return keys_.size(); }
    bool Empty() const { return keys_.empty(); }
    // Time of the last key (0 for an empty curve).
    float EndTime() const { return keys_.empty() ? 0.f : keys_.back().time; }

    // No allocation: a binary search and one lerp. An empty curve gives 0.
    float Evaluate(float time) const;

    bool operator==(const AnimationCurve&) const = default;

  private:
    std::vector<Keyframe> keys_;
};

}  // namespace engine::anim
