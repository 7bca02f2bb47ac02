/*
 * Registers the gradient types for content loading and evaluates a gradient at a given time.
 * Evaluate runs the same sampling helper twice, over the colour keys and over the alpha keys, and
 * joins the two results.
 */
#include "pose_v1/GradientObject.h"

#include <algorithm>

namespace pose_v1 {

LIMBER_REFLECT_STRUCT_AS(GradientColorKey, "pose_v1::GradientColorKey");
LIMBER_REFLECT_STRUCT_AS(GradientAlphaKey, "pose_v1::GradientAlphaKey");
LIMBER_REFLECT_STRUCT_AS(Gradient, "pose_v1::Gradient");
LIMBER_REFLECT_CLASS(GradientObject, engine::content::DataAsset);

void GradientColorKey::Reflect(engine::reflect::Registrar<GradientColorKey>& r) {
    r.Field("color", &GradientColorKey::color);
    r.Field("time", &GradientColorKey::time);
}

void GradientAlphaKey::Reflect(engine::reflect::Registrar<GradientAlphaKey>& r) {
    r.Field("alpha", &GradientAlphaKey::alpha);
    r.Field("time", &GradientAlphaKey::time);
}

void Gradient::Reflect(engine::reflect::Registrar<Gradient>& r) {
    r.Field("colorKeys", &Gradient::colorKeys);
    r.Field("alphaKeys", &Gradient::alphaKeys);
}

void GradientObject::Reflect(engine::reflect::Registrar<GradientObject>& r) {
    r.Field("gradient", &GradientObject::gradient);
}

namespace {
// The keyed value at `time`: linear between the keys around it, held
// beyond the ends; `fallback` with no keys.
template <typename Key, typename Value, typename Get>
Value Sample(std::vector<Key> keys, float time, Value fallback, Get get) {
    if (keys.empty())
        return fallback;
    // Stable, so keys with equal times keep their content order. Two keys at 0.5 make a hard step:
    // the first gives the value at 0.5, the second starts the blend after it.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    if (time <= keys.front().time)
        return get(keys.front());
    for (size_t i = 1; i < keys.size(); ++i) {
        if (time <= keys[i].time) {
            const float span = keys[i].time - keys[i - 1].time;
            // Alpha 0 at 0.2 and 1 at 0.6, sampled at 0.3, gives t = 0.1 / 0.4 = 0.25 and so alpha
            // 0.25.
            const float t = span > 0.f ? (time - keys[i - 1].time) / span : 1.f;
            return engine::math::Lerp(get(keys[i - 1]), get(keys[i]), t);
        }
    }
    return get(keys.back());
}
}  // namespace

engine::Color Gradient::Evaluate(float time) const {
    engine::Color color =
        Sample(colorKeys, time, engine::Color::White(), [](const GradientColorKey& k) { return k.color; });
    // Replaces whatever alpha the colour keys carried.
    color.a = Sample(alphaKeys, time, 1.f, [](const GradientAlphaKey& k) { return k.alpha; });
    return color;
}

}  // namespace pose_v1
