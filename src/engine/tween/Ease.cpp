/*
 * Maps a tween's progress from 0 to 1 onto an eased fraction, and lists the curve names with their
 * numbers for content. Evaluate clamps its input and settles both ends before it picks a formula,
 * so the formulas need only be right strictly between 0 and 1. Results may leave that range for
 * the back and elastic curves.
 */
#include "engine/tween/Ease.h"

#include <cmath>

namespace engine::tween {

namespace {

constexpr float kPi = 3.14159265358979323846f;
// Overshoot of the back curves (about 10 %), and its in-out variant.
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;

float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.f / d)
        return n * t * t;
    if (t < 2.f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float Pow4(float v) {
    return v * v * v * v;
}

}  // namespace

float Evaluate(Ease ease, float t) {
    t = t < 0.f ? 0.f : (t > 1.f ? 1.f : t);
    // The ends are exact for every curve, so a finished tween lands on its
    // end value bit for bit whatever rounding the formula has.
    if (t == 0.f)
        return 0.f;
    if (t == 1.f)
        return 1.f;
    // Time left. The Out curves are their In curves turned around, 1 - In(u).
    const float u = 1.f - t;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.f - std::cos(t * kPi / 2.f);
        case Ease::OutSine:
            return std::sin(t * kPi / 2.f);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1.f) / 2.f;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.f - u * u;
        case Ease::InOutQuad:
            // Each half is the curve at double speed and half height, and they meet at 0.5. At t =
            // 0.75, u is 0.25 and the result 1 - 0.25 / 2 = 0.875.
            return t < 0.5f ? 2.f * t * t : 1.f - (2.f * u) * (2.f * u) / 2.f;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1.f - u * u * u;
        case Ease::InOutCubic:
            return t < 0.5f ? 4.f * t * t * t : 1.f - (2.f * u) * (2.f * u) * (2.f * u) / 2.f;
        case Ease::InQuart:
            return Pow4(t);
        case Ease::OutQuart:
            return 1.f - Pow4(u);
        case Ease::InOutQuart:
            return t < 0.5f ? 8.f * Pow4(t) : 1.f - Pow4(2.f * u) / 2.f;
        case Ease::InExpo:
            // The formula alone would give 2^-10 at t = 0, not 0; the early return covers that.
            return std::exp2(10.f * t - 10.f);
        case Ease::OutExpo:
            return 1.f - std::exp2(-10.f * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::exp2(20.f * t - 10.f) / 2.f : (2.f - std::exp2(-20.f * t + 10.f)) / 2.f;
        case Ease::InBack:
            // Dips below 0 before it rises: t = 0.5 gives about 0.338 - 0.425 = -0.088.
            return (kBack + 1.f) * t * t * t - kBack * t * t;
        case Ease::OutBack:
            return 1.f - (kBack + 1.f) * u * u * u + kBack * u * u;
        case Ease::InOutBack: {
            const float s = 2.f * t;
            if (t < 0.5f)
                return s * s * ((kBackInOut + 1.f) * s - kBackInOut) / 2.f;
            // Runs from -1 to 0 over the second half, mirroring the first.
            const float r = s - 2.f;
            return (r * r * ((kBackInOut + 1.f) * r + kBackInOut) + 2.f) / 2.f;
        }
        case Ease::InElastic:
            // The sine repeats every 0.3 of t while the power of two makes the swings grow towards
            // the end.
            return -std::exp2(10.f * t - 10.f) * std::sin((t * 10.f - 10.75f) * (2.f * kPi / 3.f));
        case Ease::OutElastic:
            return std::exp2(-10.f * t) * std::sin((t * 10.f - 0.75f) * (2.f * kPi / 3.f)) + 1.f;
        case Ease::InOutElastic: {
            const float s = std::sin((20.f * t - 11.125f) * (2.f * kPi / 4.5f));
            return t < 0.5f ? -(std::exp2(20.f * t - 10.f) * s) / 2.f
                            : std::exp2(-20.f * t + 10.f) * s / 2.f + 1.f;
        }
        case Ease::InBounce:
            return 1.f - OutBounce(u);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1.f - OutBounce(1.f - 2.f * t)) / 2.f : (1.f + OutBounce(2.f * t - 1.f)) / 2.f;
    }
    // Reached only by a value that matches no case, which then eases linearly.
    return t;
}

const std::vector<std::pair<std::string, int>>& EaseNames() {
    static const std::vector<std::pair<std::string, int>> names = [] {
        // The numbers are Ease values cast to int, so they must keep step with the enum.
        std::vector<std::pair<std::string, int>> n = {
            {"Linear", 0},       {"InSine", 1},        {"OutSine", 2},    {"InOutSine", 3},
            {"InQuad", 4},       {"OutQuad", 5},       {"InOutQuad", 6},  {"InCubic", 7},
            {"OutCubic", 8},     {"InOutCubic", 9},    {"InQuart", 10},   {"OutQuart", 11},
            {"InOutQuart", 12},  {"InExpo", 13},       {"OutExpo", 14},   {"InOutExpo", 15},
            {"InBack", 16},      {"OutBack", 17},      {"InOutBack", 18}, {"InElastic", 19},
            {"OutElastic", 20},  {"InOutElastic", 21}, {"InBounce", 22},  {"OutBounce", 23},
            {"InOutBounce", 24},
        };
        // Last, so that writing content back names the ease itself.
        n.emplace_back("default", static_cast<int>(kDefaultEase));
        return n;
    }();
    return names;
}

}  // namespace engine::tween
