/*
 * Keeps keys ordered by time as they are inserted, which lets evaluation find the segment around a
 * time by binary search.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>

namespace engine::anim {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    for (const Keyframe& key : keys)
        AddKey(key.time, key.value);
}

void AnimationCurve::AddKey(float time, float value) {
    const auto at = std::lower_bound(keys_.begin(), keys_.end(), time,
                                     [](const Keyframe& k, float t) { return k.time < t; });
    // lower_bound stops at the first key not before `time`, so a key with an equal time can only
    // be here.
    if (at != keys_.end() && at->time == time) {
        at->value = value;
        return;
    }
    keys_.insert(at, Keyframe{time, value});
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty())
        return 0.f;
    if (time <= keys_.front().time)
        return keys_.front().value;
    if (time >= keys_.back().time)
        return keys_.back().value;
    // First key strictly after `time`; the one before it is at or before.
    const auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                       [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    const float span = b.time - a.time;
    // Keys (1, 10) and (3, 20) at time 1.5 give f = 0.25 and the value 12.5.
    const float f = span > 0.f ? (time - a.time) / span : 0.f;
    return a.value + (b.value - a.value) * f;
}

}  // namespace engine::anim
