#pragma once
// Easing curves: a fraction of a tween's duration in, a fraction of the way
// from the start value to the end value out. Every curve maps 0 to 0 and 1
// to 1; back and elastic overshoot in between, and the value then leaves
// the start-to-end range.
#include <string>
#include <utility>
#include <vector>

#include "engine/reflect/Codec.h"

namespace engine::tween {

enum class Ease : int {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// The ease of every tween that names none, and of content that says
// "default": the one place to change the engine's default feel.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The eased fraction for `t` in [0, 1] (values outside are clamped).
float Evaluate(Ease ease, float t);

// Content spelling of each ease ("Linear", "OutQuad", ...), plus "default"
// read as kDefaultEase.
const std::vector<std::pair<std::string, int>>& EaseNames();

}  // namespace engine::tween

namespace engine::reflect {
template <>
struct EnumNames<tween::Ease> {
    static const std::vector<std::pair<std::string, int>>* Get() { return &tween::EaseNames(); }
};
}  // namespace engine::reflect
