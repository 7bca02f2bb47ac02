#pragma once
// A data asset holding one colour gradient, for effects that a designer
// tunes in content. Nothing in the game reads it yet.
//
// Content: {"type": "GradientObject", "fields": {"gradient": {"colorKeys":
// [{"color": "#ff0000", "time": 0}, ...], "alphaKeys": [{"alpha": 1, "time": 0}, ...]}}}.
#include <vector>

#include "engine/content/DataAsset.h"
#include "engine/core/Math.h"
#include "engine/reflect/Reflect.h"

namespace pose_v1 {

struct GradientColorKey {
    engine::Color color = engine::Color::White();
    float time = 0.f;
    static void Reflect(engine::reflect::Registrar<GradientColorKey>& r);
};

struct GradientAlphaKey {
    float alpha = 1.f;
    float time = 0.f;
    static void Reflect(engine::reflect::Registrar<GradientAlphaKey>& r);
};

// Colour and alpha keyed separately over 0..1, linear between keys and held
// beyond the first and last. Keys are read in time order whatever order
// content gives them in. A new gradient is opaque white throughout.
struct Gradient {
    std::vector<GradientColorKey> colorKeys{{engine::Color::White(), 0.f}, {engine::Color::White(), 1.f}};
    std::vector<GradientAlphaKey> alphaKeys{{1.f, 0.f}, {1.f, 1.f}};

    engine::Color Evaluate(float time) const;
    static void Reflect(engine::reflect::Registrar<Gradient>& r);
};

class GradientObject : public engine::content::DataAsset {
  public:
    Gradient gradient;

    static void Reflect(engine::reflect::Registrar<GradientObject>& r);
};

}  // namespace pose_v1
